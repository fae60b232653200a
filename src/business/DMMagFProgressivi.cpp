// Stock progressives: the PROGMAG row of an article for a warehouse and an
// opening rebuilt from the stock and order movements, the two average-cost
// methods, and the stock per location.
#include "business/DMMagF.h"
#include "business/ModuliComuni.h"
#include "foundation/QyxClass.h"
#include "foundation/SqlLiterals.h"
#include "foundation/TabX.h"
#include "fw/platform/Clock.h"
#include "fw/ui/Messages.h"
#include <QSet>
#include <algorithm>

namespace {

// This string and the next form one condition, added as two consecutive SQL lines, that keeps only
// movements whose reason has NESSUNAOPERAZIONE null or '0'. A movement whose reason has no CAUMAG1
// row also passes, because the left join leaves every B column null.
const QString FiltroCausaliVive = QStringLiteral("AND((B.NESSUNAOPERAZIONE IS NULL)OR");
const QString FiltroCausaliVive2 = QStringLiteral("(B.NESSUNAOPERAZIONE='0'))");
// This and the next string form a left join, so movements whose reason code has no CAUMAG1 row are
// still read, with every B column null. The queries that multiply by B factors wrap them in
// COALESCE or rely on SUM skipping nulls, so such movements add nothing.
const QString JoinCausali1 = QStringLiteral("FROM MOVMAG A LEFT JOIN CAUMAG1 B ON");
const QString JoinCausali2 = QStringLiteral("(A.CAUSALE=B.CODICE)");

// Reads a named column of the current row as a double, with null giving 0. This matters for SUM
// and MAX, which return one row holding null when no movement matches.
double Valore(fw::Query& q, const char* n)
{
    fw::Field* f = q.fieldByName(QString::fromLatin1(n));
    return f->isNull() ? 0.0 : f->asFloat();
}

// Always begins with AND, so it must follow a WHERE clause. The value goes through
// SqlTestoQuotato, while Colonna is inserted as it stands and must be a column name.
QString Uguale(const QString& Colonna, const QString& v)
{
    return QStringLiteral("AND(") + Colonna + QStringLiteral("=") + SqlTestoQuotato(v) + QStringLiteral(")");
}

// Rounded to Decimali and between apostrophes, decimal point.
QString Arrotondato(int Decimali, double v) { return QLatin1Char('\'') + SqlNumero(ArrotondaDecimali(Decimali, v)) + QLatin1Char('\''); }

// The closing reason never counts as a movement.
QStringList CausaliContate(const QString& CausaleChiusura)
{
    // With no closing reason configured the list stays empty and every reason counts. Otherwise
    // the list holds one clause that drops movements of that reason.
    QStringList r;
    if (!CausaleChiusura.isEmpty())
        r << QStringLiteral("AND(A.CAUSALE<>") + SqlTestoQuotato(CausaleChiusura) + QStringLiteral(")");
    return r;
}

// A movement of the average cost with its date.
struct MovimentoDatato {
    QDate Data;
    TMovimentoCosto m;
};

// Movements in date order; within a day loads before unloads, then the lower
// price first, so that the order never depends on how the database returns
// rows of the same day.
bool PrimaDi(const MovimentoDatato& x, const MovimentoDatato& y)
{
    // Worked order for the same day: quantities 5 and -3 put 5 first, because the larger quantity
    // wins. Two movements of 5 at prices 4 and 6 put the price of 4 first.
    if (x.Data != y.Data) return x.Data < y.Data;
    if (x.m.Quantita != y.m.Quantita) return x.m.Quantita > y.m.Quantita;
    return x.m.Prezzo < y.m.Prezzo;
}

// Takes the vector by value, sorts it with PrimaDi and strips the dates. The averages depend only
// on the order of quantity and price, so the result is the same however the query orders rows
// within a day.
QVector<TMovimentoCosto> InOrdine(QVector<MovimentoDatato> v)
{
    // A stable sort keeps the read order only for rows equal in date, quantity and price, and such
    // rows give the same average in either order.
    std::stable_sort(v.begin(), v.end(), PrimaDi);
    QVector<TMovimentoCosto> r;
    r.reserve(v.size());
    for (const MovimentoDatato& x : v) r.append(x.m);
    return r;
}

// The opening among the opening movements of the day: the first in that order.
void ScegliApertura(const MovimentoDatato& candidato, bool& trovata, MovimentoDatato& scelta)
{
    // The first candidate is always taken. A later one replaces it only if it sorts before it, and
    // since all candidates share one date, the larger quantity wins, then the lower price.
    // Example: openings (10 at 3.0) and (12 at 2.5) give 12 at 2.5.
    if (!trovata || PrimaDi(candidato, scelta)) scelta = candidato;
    trovata = true;
}

} // namespace

// The settings of the stock rebuild in one read (the first row of each name).
TDataModuleMagF::ImpostazioniProgressivi TDataModuleMagF::LeggiImpostazioniProgressivi()
{
    // Voci pairs each setting name with a pointer to a QString. The matching TABX texts are
    // written through those pointers, then i is returned.
    ImpostazioniProgressivi i;
    const auto voci = i.Voci();
    QStringList nomi;
    for (const auto& v : voci) nomi << QStringLiteral("'") + QString::fromLatin1(v.first) + QStringLiteral("'");
    // QueryAux1 is closed and its SQL cleared before new text is added, because sql() accumulates
    // lines.
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT NOME,TESTO FROM TABX"));
    QueryAux1.sql().add(QStringLiteral("WHERE NOME IN (") + nomi.join(QLatin1Char(',')) + QStringLiteral(")"));
    QueryAux1.open();
    // The query has no ORDER BY, so when a name appears in several TABX rows, whichever the
    // database returns first is kept and the rest are skipped.
    QSet<QString> letti;
    for (; !QueryAux1.eof(); QueryAux1.next()) {
        const QString nome = QueryAux1.field(0)->asString();
        if (letti.contains(nome)) continue;
        letti.insert(nome);
        // A name with no TABX row leaves its setting at the value it had when i was built.
        for (const auto& v : voci)
            if (nome == QLatin1String(v.first)) *v.second = QueryAux1.field(1)->asString();
    }
    QueryAux1.close();
    return i;
}

// Replaces the whole SQL of QueryAux2 with the given lines, opens it and moves to the first row if
// there is one. Callers read fields straight after, and each one closes QueryAux2 before the next
// use, since every method here shares this one query.
void TDataModuleMagF::ApriAux2(const QStringList& Righe)
{
    QueryAux2.close();
    QueryAux2.sql().clear();
    for (const QString& r : Righe) QueryAux2.sql().add(r);
    QueryAux2.open();
    if (!QueryAux2.isEmpty()) QueryAux2.first();
}

// QueryAux2 is closed first so no open cursor remains when Transazione2 is switched off and on
// again.
void TDataModuleMagF::RiavviaTransazione2()
{
    QueryAux2.close();
    Transazione2.setActive(false);
    Transazione2.setActive(true);
}

bool TDataModuleMagF::ColonnaGiacenzaDifettosi()
{
    // Once the column has been found, the cached true is returned without a query. A false answer
    // is not cached, so the catalog is checked again on every call until the column appears.
    if (GiacenzaDifettosiNota) return ConGiacenzaDifettosi;
    // Looks in the Firebird system catalog for a GIACENZAINIZIALEDIF column in PROGMAG, where
    // names are stored in upper case.
    ApriAux2({QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS"),
              QStringLiteral("WHERE (RDB$RELATION_NAME='PROGMAG')"),
              QStringLiteral("AND(RDB$FIELD_NAME='GIACENZAINIZIALEDIF')")});
    ConGiacenzaDifettosi = !QueryAux2.isEmpty();
    QueryAux2.close();
    // Known for good only once present: an upgrade may add it later.
    GiacenzaDifettosiNota = ConGiacenzaDifettosi;
    return ConGiacenzaDifettosi;
}

QDate TDataModuleMagF::DataApertura(const QString& Magazzino, const QString& IDApertura)
{
    // Restarts the second transaction before the read, then returns an invalid QDate when
    // APERTUREMAG has no row for this warehouse and opening.
    RiavviaTransazione2();
    ApriAux2({QStringLiteral("SELECT DATAAPERTURA"), QStringLiteral("FROM APERTUREMAG"),
              QStringLiteral("WHERE (MAGAZZINO=") + SqlTestoQuotato(Magazzino) + QStringLiteral(")"),
              Uguale(QStringLiteral("IDAPERTURA"), IDApertura)});
    const QDate d = QueryAux2.isEmpty() ? QDate() : QueryAux2.field(0)->asDate();
    QueryAux2.close();
    return d;
}

// From-date: the caller's, else the opening's (none for opening "0");
// to-date: the caller's, else today.
void TDataModuleMagF::FinestraMovimenti(const QString& Magazzino, const QString& IDApertura, const QDate& DataDa,
                                        const QDate& DataA, QDate& Da, QDate& A)
{
    Da = DataDa;
    if (!Da.isValid() && IDApertura != QLatin1String("0")) Da = DataApertura(Magazzino, IDApertura);
    // The to-date is always valid, so Finestra always adds an upper bound and both bounds are
    // inclusive.
    A = DataA.isValid() ? DataA : fw::platform::Clock::today();
}

QStringList TDataModuleMagF::FiltroMovimenti(const QString& Magazzino, const QString& Articolo,
                                             const QString& Estensione, const QString& P)
{
    // Returns three lines: the WHERE with the warehouse, the article, and the extension, which
    // must be NULL when empty. P is the table alias prefix. Callers that already wrote their own
    // WHERE with the warehouse drop the first line with mid(1).
    return {QStringLiteral("WHERE (") + P + QStringLiteral("MAGAZZINO=") + SqlTestoQuotato(Magazzino) +
                QStringLiteral(")"),
            Uguale(P + QStringLiteral("CODICEARTICOLO"), Articolo),
            Estensione.isEmpty() ? QStringLiteral("AND(") + P + QStringLiteral("ESTENSIONECODICEART IS NULL)")
                                 : Uguale(P + QStringLiteral("ESTENSIONECODICEART"), Estensione)};
}

QStringList TDataModuleMagF::Finestra(const QDate& Da, const QDate& A)
{
    // The lower bound is added only for a valid from-date, so opening "0" with no caller date
    // reads the whole history up to A.
    QStringList r;
    if (Da.isValid()) r << QStringLiteral("AND(A.DATA>=") + SqlData(Da) + QStringLiteral(")");
    r << QStringLiteral("AND(A.DATA<=") + SqlData(A) + QStringLiteral(")");
    return r;
}

// ---------------------------------------------------------------------------
// Quantities
// ---------------------------------------------------------------------------

double TDataModuleMagF::CalcolaQuantitaPresente(const QString& Magazzino, const QString& IDApertura,
                                                const QDate& DataDa, const QDate& DataA, const QString& Articolo,
                                                const QString& Estensione)
{
    // Sums quantity times each reason's MOVIMENTAQPRESENTE factor, with a reason missing from
    // CAUMAG1 giving 0. Example: a load of 10 with factor 1 and an unload of 4 with factor -1 give
    // 6. Closing-reason and no-operation movements are left out, and only the date window counts.
    const ImpostazioniProgressivi imp = LeggiImpostazioniProgressivi();
    QDate Da, A;
    FinestraMovimenti(Magazzino, IDApertura, DataDa, DataA, Da, A);
    QStringList r{QStringLiteral("SELECT SUM(A.QUANTITA*"), QStringLiteral("COALESCE(B.MOVIMENTAQPRESENTE,0)) AS QTAPRES"),
                  JoinCausali1, JoinCausali2};
    r += FiltroMovimenti(Magazzino, Articolo, Estensione, QStringLiteral("A."));
    r += CausaliContate(imp.CausaleChiusura);
    r += Finestra(Da, A);
    r << FiltroCausaliVive << FiltroCausaliVive2;
    RiavviaTransazione2();
    ApriAux2(r);
    // The aggregate always returns one row; with no movements its value is null and Valore turns
    // it into 0.
    const double v = QueryAux2.isEmpty() ? 0 : Valore(QueryAux2, "QTAPRES");
    QueryAux2.close();
    return v;
}

void TDataModuleMagF::CalcoloQtaDaMovMag(const QString& Magazzino, const QString& IDApertura, const QDate& DataDa,
                                         const QDate& DataA, const QString& Articolo, const QString& Estensione,
                                         double& Acquistata, double& Venduta, double& AltriCarichi,
                                         double& AltriScarichi, double& Precaricata, double& Prescaricata,
                                         double& Difettosa)
{
    // Works out the seven quantity groups over the same window and filters as
    // CalcolaQuantitaPresente. Each column is the sum of quantity times that group's factor on the
    // reason.
    const ImpostazioniProgressivi imp = LeggiImpostazioniProgressivi();
    QDate Da, A;
    FinestraMovimenti(Magazzino, IDApertura, DataDa, DataA, Da, A);

    // Defective stock at the opening; a table without the column counts 0.
    double D0 = 0;
    // The read throws when PROGMAG lacks the column, and the catch leaves D0 at 0. QueryAux2 is
    // closed after either path.
    try {
        ApriAux2({QStringLiteral("SELECT COALESCE(GIACENZAINIZIALEDIF,0) AS GIAC_INI_DIF"), QStringLiteral("FROM PROGMAG"),
                  QStringLiteral("WHERE (MAGAZZINO=") + SqlTestoQuotato(Magazzino) + QStringLiteral(")"),
                  Uguale(QStringLiteral("IDAPERTURA"), IDApertura), Uguale(QStringLiteral("CODICE"), Articolo),
                  Estensione.isEmpty() ? QStringLiteral("AND(ESTENSIONE IS NULL)")
                                       : Uguale(QStringLiteral("ESTENSIONE"), Estensione)});
        if (!QueryAux2.isEmpty()) D0 = Valore(QueryAux2, "GIAC_INI_DIF");
    } catch (const std::exception&) {
        D0 = 0;
    }
    QueryAux2.close();

    // These factors have no COALESCE: for a movement without a reason row the product is null, and
    // SUM skips it, which is the same as counting 0.
    QStringList r{QStringLiteral("SELECT SUM(A.QUANTITA*B.MOVIMENTAQACQUISTATA) AS QTAACQ,"),
                  QStringLiteral("SUM(A.QUANTITA*B.MOVIMENTAQVENDUTA) AS QTAVEN,"),
                  QStringLiteral("SUM(A.QUANTITA*B.MOVIMENTAQALTRICARICHI) AS QTAALTRICAR,"),
                  QStringLiteral("SUM(A.QUANTITA*B.MOVIMENTAQALTRISCARICHI) AS QTAALTRISCA"),
                  QStringLiteral(",SUM(A.QUANTITA*B.MOVIMENTAQPRECARICATA) AS QTAPRECAR,"),
                  QStringLiteral("SUM(A.QUANTITA*B.MOVIMENTAQPRESCARICATA) AS QTAPRESCAR"),
                  QStringLiteral(",SUM(A.QUANTITA*B.MOVIMENTAQDIFETTOSA) AS QTADIFETT"),
                  JoinCausali1, JoinCausali2};
    r += FiltroMovimenti(Magazzino, Articolo, Estensione, QStringLiteral("A."));
    r += CausaliContate(imp.CausaleChiusura);
    r += Finestra(Da, A);
    r << FiltroCausaliVive << FiltroCausaliVive2;
    ApriAux2(r);
    const bool vuoto = QueryAux2.isEmpty();
    // When the result is empty every group is 0. Otherwise Valore maps a null sum, meaning no
    // matching movement, to 0.
    auto v = [&](const char* n) { return vuoto ? 0.0 : Valore(QueryAux2, n); };
    Acquistata = v("QTAACQ");
    Venduta = v("QTAVEN");
    AltriCarichi = v("QTAALTRICAR");
    AltriScarichi = v("QTAALTRISCA");
    Precaricata = v("QTAPRECAR");
    Prescaricata = v("QTAPRESCAR");
    // Defective stock is the opening defective stock from PROGMAG plus the window's defective
    // movements. The other groups start from 0.
    Difettosa = D0 + v("QTADIFETT");
    QueryAux2.close();
}

// Supplier (QTAACQ) and customer (QTAVEN) order quantities still open.
QStringList TDataModuleMagF::SommeOrdini(const QString& Magazzino, const QString& Articolo, const QString& Estensione,
                                         const QDate& Da, const QDate& A)
{
    // Open quantity per order row is ordered minus fulfilled minus cancelled, each null taken as
    // 0, times the reason's supplier or customer flag. Example: ordered 10, fulfilled 6, cancelled
    // 1, flag 1 gives 3. No no-operation or closing filter applies, and the SELECT returns one
    // aggregate row, so it also works as a subquery.
    QStringList r{QStringLiteral("SELECT SUM((COALESCE(A.QUANTITAORDINATA,0)-"),
                  QStringLiteral("COALESCE(A.QUANTITAEVASA,0)-COALESCE(A.QUANTITAANNULLATA,0))*"),
                  QStringLiteral("B.INCORDFORCONQORD) AS QTAACQ,"),
                  QStringLiteral("SUM((COALESCE(A.QUANTITAORDINATA,0)-"),
                  QStringLiteral("COALESCE(A.QUANTITAEVASA,0)-COALESCE(A.QUANTITAANNULLATA,0))*"),
                  QStringLiteral("B.INCORDCLICONQORD) AS QTAVEN"),
                  QStringLiteral("FROM MOVORD A LEFT JOIN CAUORD B ON"),
                  QStringLiteral("(A.CAUSALE=B.CODICE)")};
    r += FiltroMovimenti(Magazzino, Articolo, Estensione, QStringLiteral("A."));
    r += Finestra(Da, A);
    return r;
}

// The from-date argument is ignored. The lower bound is a fixed early date, so every order up to A
// counts.
void TDataModuleMagF::CalcoloQtaDaMovOrd(const QString& Magazzino, const QDate&, const QDate& DataA,
                                         const QString& Articolo, const QString& Estensione, double& OrdiniFor,
                                         double& OrdiniCli)
{
    // Order quantities are not bounded by the opening.
    const QDate Da(1990, 1, 1);
    const QDate A = DataA.isValid() ? DataA : fw::platform::Clock::today();
    ApriAux2(SommeOrdini(Magazzino, Articolo, Estensione, Da, A));
    OrdiniFor = QueryAux2.isEmpty() ? 0 : Valore(QueryAux2, "QTAACQ");
    OrdiniCli = QueryAux2.isEmpty() ? 0 : Valore(QueryAux2, "QTAVEN");
    QueryAux2.close();
}

// ---------------------------------------------------------------------------
// Last dates and price (whole history)
// ---------------------------------------------------------------------------

// The latest value of Colonna among the movements whose reason has Flag set.
QDate TDataModuleMagF::UltimaDataMovimenti(const QString& Colonna, const QString& Flag, const QString& RigaMagazzino,
                                           const QString& Magazzino, const QString& Articolo,
                                           const QString& Estensione)
{
    // Colonna and Flag are inserted unquoted, so callers pass column names. The subselect keeps
    // movements whose reason has Flag equal to '1'. RigaMagazzino opens the warehouse clause,
    // which stands in for the WHERE line dropped from FiltroMovimenti by mid(1).
    QStringList r{QStringLiteral("SELECT MAX(") + Colonna + QStringLiteral(") AS ULTIMADATA"), QStringLiteral("FROM MOVMAG"),
                  QStringLiteral("WHERE CAUSALE IN"), QStringLiteral("(SELECT CODICE FROM CAUMAG1"),
                  QStringLiteral("WHERE ") + Flag + QStringLiteral("='1')"),
                  RigaMagazzino + SqlTestoQuotato(Magazzino) + QStringLiteral(")")};
    r += FiltroMovimenti(Magazzino, Articolo, Estensione, QString()).mid(1);
    ApriAux2(r);
    // MAX over no rows gives one null row, and this returns an invalid QDate for it.
    const QDate d = QueryAux2.isEmpty() || QueryAux2.field(0)->isNull() ? QDate() : QueryAux2.field(0)->asDate();
    QueryAux2.close();
    return d;
}

void TDataModuleMagF::TrovaUltimaDataVendita(const QString& Magazzino, const QString& Articolo,
                                             const QString& Estensione, QDate& Data)
{
    // The last sale date is the movement date of any reason that updates the last-sale date, over
    // the whole history with no window.
    Data = UltimaDataMovimenti(QStringLiteral("DATA"), QStringLiteral("AGGIORNADATAULTIMAVEND"),
                               QStringLiteral("AND(MAGAZZINO="), Magazzino, Articolo, Estensione);
}

void TDataModuleMagF::TrovaUltimaDataAcquisto(const QString& Magazzino, const QString& Articolo,
                                              const QString& Estensione, QDate& Data)
{
    // The last purchase date is the referenced document date, RIFDATADOC, not the movement date.
    // Movements with a null reference date are ignored by MAX.
    Data = UltimaDataMovimenti(QStringLiteral("RIFDATADOC"), QStringLiteral("AGGIORNADATAULTIMOACQ"),
                               QStringLiteral("AND (MAGAZZINO="), Magazzino, Articolo, Estensione);
}

double TDataModuleMagF::TrovaUltimoPrezzoAcquisto(const QString& Magazzino, const QString& Articolo,
                                                  const QString& Estensione, const QDate& DataUltimoAcquisto)
{
    // With no purchase date there is nothing to look up and the price is 0.
    if (!DataUltimoAcquisto.isValid()) return 0;
    QStringList r{QStringLiteral("SELECT PREZZO FROM MOVMAG"), QStringLiteral("WHERE CAUSALE IN"),
                  QStringLiteral("(SELECT CODICE FROM CAUMAG1"), QStringLiteral("WHERE AGGIORNAULTIMOPACQ='1')"),
                  QStringLiteral("AND(MAGAZZINO=") + SqlTestoQuotato(Magazzino) + QStringLiteral(")")};
    r += FiltroMovimenti(Magazzino, Articolo, Estensione, QString()).mid(1);
    // GROUP BY collapses rows sharing price and document line. The descending line order makes the
    // first row that of the highest RIFNRIGADOC on the last purchase date, and its price is
    // returned.
    r << QStringLiteral("AND(RIFDATADOC=") + SqlData(DataUltimoAcquisto) + QStringLiteral(")")
      << QStringLiteral("GROUP BY PREZZO,RIFNRIGADOC") << QStringLiteral("ORDER BY RIFNRIGADOC DESC");
    ApriAux2(r);
    const double v = QueryAux2.isEmpty() ? 0 : Valore(QueryAux2, "PREZZO");
    QueryAux2.close();
    return v;
}

// ---------------------------------------------------------------------------
// Average cost
// ---------------------------------------------------------------------------

double TDataModuleMagF::MediaPerPeriodo(double Q0, double P0, const QVector<TMovimentoCosto>& Movimenti,
                                        bool& Negativo)
{
    // Total value divided by total quantity over the opening and every movement. Example: an
    // opening of 10 at 5 (value 50) plus a load of 10 at 8 (value 80) gives 130 / 20 = 6.5. A
    // total of 0.01 or less returns 0. Negativo is only ever set here, for a negative opening
    // quantity, and never cleared.
    double Q = Q0, V = Q0 * P0;
    if (Q0 < 0) Negativo = true;
    for (const TMovimentoCosto& m : Movimenti) {
        V += m.Quantita * m.Prezzo;
        Q += m.Quantita;
    }
    return Q > 0.01 ? V / Q : 0;
}

double TDataModuleMagF::MediaPerMovimento(double Q0, double P0, const QVector<TMovimentoCosto>& Movimenti,
                                          bool& Negativo)
{
    // A running average, updated one movement at a time. Example: 10 at 5, then a load of 10 at 8,
    // gives (80 + 50) / 20 = 6.5. An unload of 5 keeps 6.5 with 15 left. An unload of 20 would
    // leave -5, which sets Negativo and keeps the price. A following load of 10 at 9 restarts the
    // price at 9, since stock was negative.
    double Q = Q0, P = P0;
    for (const TMovimentoCosto& m : Movimenti) {
        const double q = m.Quantita, p = m.Prezzo;
        // A movement that leaves stock at 0.01 or below only flags Negativo. The price is kept,
        // and the quantity is still added.
        if (Q + q <= 0.01) {
            Negativo = true;
        } else if (Q < 0) {
            P = p;
            Negativo = true;
        } else if (q > 0.01) {
            P = (q * p + P * Q) / (q + Q);
        }
        Q += q;
    }
    return P;
}

double TDataModuleMagF::PrezzoMedio(bool PerMovimento, const QString& Magazzino, const QString& IDApertura,
                                    const QDate& DataDa, const QDate& DataA, const QString& Articolo,
                                    const QString& Estensione, bool& Negativo, bool ConCriteri)
{
    // Negativo is reset once here, because the two averages only ever set it.
    Negativo = false;
    const ImpostazioniProgressivi imp = LeggiImpostazioniProgressivi();
    QDate Da, A;
    FinestraMovimenti(Magazzino, IDApertura, DataDa, DataA, Da, A);

    double Q0 = 0, P0 = 0;
    // The opening is searched only when there is a from-date: movements of the opening reason on
    // exactly that date, picked with ScegliApertura. This read has no no-operation filter.
    if (Da.isValid()) {
        QStringList r{QStringLiteral("SELECT QUANTITA,PREZZO FROM MOVMAG"),
                      QStringLiteral("WHERE (MAGAZZINO=") + SqlTestoQuotato(Magazzino) + QStringLiteral(")"),
                      Uguale(QStringLiteral("CAUSALE"), imp.CausaleApertura),
                      QStringLiteral("AND(DATA=") + SqlData(Da) + QStringLiteral(")")};
        r += FiltroMovimenti(Magazzino, Articolo, Estensione, QString()).mid(1);
        ApriAux2(r);
        bool trovata = false;
        MovimentoDatato scelta;
        for (; !QueryAux2.eof(); QueryAux2.next())
            ScegliApertura({Da, {Valore(QueryAux2, "QUANTITA"), Valore(QueryAux2, "PREZZO")}}, trovata, scelta);
        QueryAux2.close();
        Q0 = scelta.m.Quantita;
        P0 = scelta.m.Prezzo;
    }

    QStringList r;
    // Per movement, the quantity is multiplied by the reason's factor, so unloads come in
    // negative. Per period, the raw quantity is read, and the filter below keeps only reasons with
    // a positive factor, so only loads count.
    if (PerMovimento)
        r << QStringLiteral("SELECT A.DATA,A.PREZZO,") << QStringLiteral("(A.QUANTITA*COALESCE(B.MOVIMENTAQPRESENTE,0)) AS QTA");
    else
        r << QStringLiteral("SELECT A.DATA,A.PREZZO,A.QUANTITA");
    r << JoinCausali1 << JoinCausali2;
    r += FiltroMovimenti(Magazzino, Articolo, Estensione, QStringLiteral("A."));
    r += Finestra(Da, A);
    // Per period always needs AGGIORNAPREZZOMEDIO. Per movement needs it unless criteria are
    // requested and the criteria setting is not "1", in which case every reason that moves the
    // stock counts.
    if (!PerMovimento || !ConCriteri || imp.CriteriCalcoloPrMedPonderato == QLatin1String("1"))
        r << QStringLiteral("AND(B.AGGIORNAPREZZOMEDIO='1')");
    // Opening and closing movements are excluded because the opening already enters as Q0 and P0.
    // Since B.CODICE <> x is not true for a null code, movements without a reason row are dropped
    // too.
    if (!imp.CausaleApertura.isEmpty())
        r << QStringLiteral("AND(B.CODICE<>") + SqlTestoQuotato(imp.CausaleApertura) + QStringLiteral(")");
    if (!imp.CausaleChiusura.isEmpty())
        r << QStringLiteral("AND(B.CODICE<>") + SqlTestoQuotato(imp.CausaleChiusura) + QStringLiteral(")");
    r << (PerMovimento ? QStringLiteral("AND(COALESCE(B.MOVIMENTAQPRESENTE,0)<>'0')")
                       : QStringLiteral("AND(COALESCE(B.MOVIMENTAQPRESENTE,0)>'0')"));
    r << FiltroCausaliVive << FiltroCausaliVive2 << QStringLiteral("ORDER BY A.DATA");
    ApriAux2(r);
    QVector<MovimentoDatato> Letti;
    // The fields are fetched once before the loop, and null quantity or price becomes 0.
    Letti.reserve(QueryAux2.recordCount());
    fw::Field* fd = QueryAux2.fieldByName(QStringLiteral("DATA"));
    fw::Field* fq = QueryAux2.fieldByName(PerMovimento ? QStringLiteral("QTA") : QStringLiteral("QUANTITA"));
    fw::Field* fp = QueryAux2.fieldByName(QStringLiteral("PREZZO"));
    for (; !QueryAux2.eof(); QueryAux2.next())
        Letti.append({fd->asDate(), {fq->isNull() ? 0 : fq->asFloat(), fp->isNull() ? 0 : fp->asFloat()}});
    QueryAux2.close();
    // Re-sorted even though the query orders by date, because the database's order within a day
    // would otherwise change the per-movement result.
    const QVector<TMovimentoCosto> Movimenti = InOrdine(std::move(Letti));
    return PerMovimento ? MediaPerMovimento(Q0, P0, Movimenti, Negativo) : MediaPerPeriodo(Q0, P0, Movimenti, Negativo);
}

double TDataModuleMagF::PrezzoMedioPerPeriodo(const QString& Magazzino, const QString& IDApertura,
                                              const QDate& DataDa, const QDate& DataA, const QString& Articolo,
                                              const QString& Estensione, bool& Negativo)
{
    return PrezzoMedio(false, Magazzino, IDApertura, DataDa, DataA, Articolo, Estensione, Negativo, false);
}

double TDataModuleMagF::PrezzoMedioPerMovimento(const QString& Magazzino, const QString& IDApertura,
                                                const QDate& DataDa, const QDate& DataA, const QString& Articolo,
                                                const QString& Estensione, bool& Negativo, bool ConCriteri)
{
    return PrezzoMedio(true, Magazzino, IDApertura, DataDa, DataA, Articolo, Estensione, Negativo, ConCriteri);
}

double TDataModuleMagF::CalcolaPrezzoMedioProdotto(const QString& Magazzino, const QString& IDApertura,
                                                   const QDate& DataDa, const QDate& DataA, const QString& Articolo,
                                                   const QString& Estensione, bool& Negativo)
{
    // The setting "1" selects the per-movement method; any other value, or none, selects the
    // per-period one. Criteria are not applied.
    const bool PerMovimento = LeggiImpostazioniProgressivi().MetodoCalcoloPrezzoMedio == QLatin1String("1");
    return PrezzoMedio(PerMovimento, Magazzino, IDApertura, DataDa, DataA, Articolo, Estensione, Negativo, false);
}

// ---------------------------------------------------------------------------
// Rebuild of one PROGMAG row
// ---------------------------------------------------------------------------

namespace {

// One stock movement with what its reason says about it.
struct Movimento {
    // RifData stays invalid when RIFDATADOC is null.
    QDate Data, RifData;
    double Quantita = 0, Prezzo = 0;
    QString Causale;
    bool SenzaCausale = false;   // CAUSALE NULL: equal to no reason code, not even an empty one
    bool ConRiga = false;   // RIFNRIGADOC not NULL
    int RifRiga = 0;
    // ConCausale is true when the reason exists in CAUMAG1. Viva follows the same rule as
    // FiltroCausaliVive.
    bool ConCausale = false, Viva = true;
    // The reason's factors, each 0 when the reason row or the value is missing, so such movements
    // add nothing to any sum.
    double MP = 0, MAcq = 0, MVen = 0, MAltriCar = 0, MAltriSca = 0, MPreCar = 0, MPreSca = 0, MDif = 0;
    bool AggPrezzoMedio = false, AggDataVend = false, AggDataAcq = false, AggUltimoPAcq = false;
};

// A reason flag counts as set only for the text "1". Null and any other value count as unset.
bool Uno(fw::Field* f) { return !f->isNull() && f->asString() == QLatin1String("1"); }

} // namespace

// The rebuild reads the article's whole movement history once and works out
// every figure from it, with the same rules as the single operations above.
bool TDataModuleMagF::RicalcoloProgMag(const QString& Magazzino, const QString& IDApertura, const QDate& DataDa,
                                       const QDate& DataA, const QString& Articolo, const QString& Estensione,
                                       QString& Messaggio)
{
    bool ok = true;
    // Unlike the single operations, the settings are filled from the combined query below, one
    // FIRST 1 subselect per setting name.
    ImpostazioniProgressivi imp;
    const QString FiltroEstensione = Estensione.isEmpty() ? QStringLiteral("AND(ESTENSIONE IS NULL)")
                                                          : Uguale(QStringLiteral("ESTENSIONE"), Estensione);
    const QDate A = DataA.isValid() ? DataA : fw::platform::Clock::today();

    // The settings, the row, the opening date and the order quantities in one read.
    const QString DoveRiga = QStringLiteral(" FROM PROGMAG WHERE (MAGAZZINO=") + SqlTestoQuotato(Magazzino) +
                             QStringLiteral(")") + Uguale(QStringLiteral("IDAPERTURA"), IDApertura) +
                             Uguale(QStringLiteral("CODICE"), Articolo) + FiltroEstensione + QStringLiteral(")");
    // The restart comes before ColonnaGiacenzaDifettosi, which also uses QueryAux2.
    RiavviaTransazione2();
    // Defective stock at the opening; a table without the column counts 0.
    const bool ConDifettosi = ColonnaGiacenzaDifettosi();
    // The select list holds the row's ID, location and opening defective stock, the opening date,
    // the two order sums and one column per setting. It is read FROM the one-row aggregate of
    // SommeOrdini, so it returns exactly one row even when PROGMAG has no row for the article.
    QStringList r{
        QStringLiteral("SELECT"),
        QStringLiteral("(SELECT FIRST 1 ID") + DoveRiga + QStringLiteral(" AS ID,"),
        QStringLiteral("(SELECT FIRST 1 UBICAZIONE") + DoveRiga + QStringLiteral(" AS UBICAZIONE,"),
        (ConDifettosi ? QStringLiteral("(SELECT FIRST 1 COALESCE(GIACENZAINIZIALEDIF,0)") + DoveRiga
                      : QStringLiteral("0")) +
            QStringLiteral(" AS GIAC_INI_DIF,"),
        QStringLiteral("(SELECT FIRST 1 DATAAPERTURA FROM APERTUREMAG WHERE (MAGAZZINO=") + SqlTestoQuotato(Magazzino) +
            QStringLiteral(")") + Uguale(QStringLiteral("IDAPERTURA"), IDApertura) + QStringLiteral(") AS DATAAPERTURA,"),
        QStringLiteral("O.QTAACQ,O.QTAVEN,")};
    const auto voci = imp.Voci();
    for (size_t i = 0; i < voci.size(); ++i)
        r << QStringLiteral("(SELECT FIRST 1 TESTO FROM TABX WHERE NOME='") + QString::fromLatin1(voci[i].first) +
                 QStringLiteral("') AS IMP") + QString::number(i) + (i + 1 < voci.size() ? QStringLiteral(",") : QString());
    r << QStringLiteral("FROM (");
    r += SommeOrdini(Magazzino, Articolo, Estensione, QDate(1990, 1, 1), A);
    r << QStringLiteral(") O");
    ApriAux2(r);
    QString ID = QueryAux2.fieldByName(QStringLiteral("ID"))->asString();
    // Only an existing row with an empty location counts as without location. A row about to be
    // inserted never triggers location recovery.
    const bool SenzaUbicazione = !ID.isEmpty() && QueryAux2.fieldByName(QStringLiteral("UBICAZIONE"))->asString().isEmpty();
    const double D0 = ID.isEmpty() ? 0 : Valore(QueryAux2, "GIAC_INI_DIF");
    // Opening "0" has no date, whatever APERTUREMAG holds.
    const QDate Apertura = IDApertura == QLatin1String("0") ? QDate()
                                                            : QueryAux2.fieldByName(QStringLiteral("DATAAPERTURA"))->asDate();
    // With no order rows the sums are null, and Valore turns them into 0.
    const double OrdFor = Valore(QueryAux2, "QTAACQ"), OrdCli = Valore(QueryAux2, "QTAVEN");
    for (size_t i = 0; i < voci.size(); ++i)
        *voci[i].second = QueryAux2.fieldByName(QStringLiteral("IMP") + QString::number(i))->asString();
    QueryAux2.close();
    const QDate Da = DataDa.isValid() ? DataDa : Apertura;

    // The article's whole history in this warehouse.
    QStringList m{QStringLiteral("SELECT A.DATA,A.QUANTITA,A.PREZZO,A.CAUSALE,A.RIFDATADOC,A.RIFNRIGADOC,B.CODICE,"),
                  QStringLiteral("B.MOVIMENTAQPRESENTE,B.MOVIMENTAQACQUISTATA,B.MOVIMENTAQVENDUTA,"),
                  QStringLiteral("B.MOVIMENTAQALTRICARICHI,B.MOVIMENTAQALTRISCARICHI,B.MOVIMENTAQPRECARICATA,"),
                  QStringLiteral("B.MOVIMENTAQPRESCARICATA,B.MOVIMENTAQDIFETTOSA,B.NESSUNAOPERAZIONE,"),
                  QStringLiteral("B.AGGIORNAPREZZOMEDIO,B.AGGIORNADATAULTIMAVEND,B.AGGIORNADATAULTIMOACQ,"),
                  QStringLiteral("B.AGGIORNAULTIMOPACQ"), JoinCausali1, JoinCausali2};
    m += FiltroMovimenti(Magazzino, Articolo, Estensione, QStringLiteral("A."));
    m << QStringLiteral("ORDER BY A.DATA");
    ApriAux2(m);
    QVector<Movimento> Storia;
    Storia.reserve(QueryAux2.recordCount());
    {
        fw::Query& q = QueryAux2;
        auto num = [](fw::Field* f) { return f->isNull() ? 0.0 : f->asFloat(); };
        // Fields are taken by position, and positions 0 to 19 follow the SELECT list order.
        // Changing the SELECT needs these indices changed with it.
        fw::Field *fData = q.field(0), *fQta = q.field(1), *fPrezzo = q.field(2), *fCausale = q.field(3),
                  *fRifData = q.field(4), *fRifRiga = q.field(5), *fCodice = q.field(6);
        for (; !q.eof(); q.next()) {
            Movimento v;
            v.Data = fData->asDate();
            v.Quantita = num(fQta);
            v.Prezzo = num(fPrezzo);
            v.Causale = fCausale->asString();
            v.SenzaCausale = fCausale->isNull();
            if (!fRifData->isNull()) v.RifData = fRifData->asDate();
            v.ConRiga = !fRifRiga->isNull();
            // RifRiga is compared later only together with ConRiga, so its value for a null column
            // is not used as a line number.
            v.RifRiga = fRifRiga->asInteger();
            v.ConCausale = !fCodice->isNull();
            v.MP = num(q.field(7));
            v.MAcq = num(q.field(8));
            v.MVen = num(q.field(9));
            v.MAltriCar = num(q.field(10));
            v.MAltriSca = num(q.field(11));
            v.MPreCar = num(q.field(12));
            v.MPreSca = num(q.field(13));
            v.MDif = num(q.field(14));
            v.Viva = q.field(15)->isNull() || q.field(15)->asString() == QLatin1String("0");
            v.AggPrezzoMedio = Uno(q.field(16));
            v.AggDataVend = Uno(q.field(17));
            v.AggDataAcq = Uno(q.field(18));
            v.AggUltimoPAcq = Uno(q.field(19));
            Storia.append(v);
        }
    }
    QueryAux2.close();

    const bool Apre = !imp.CausaleApertura.isEmpty(), Chiude = !imp.CausaleChiusura.isEmpty();
    double Presente = 0, Acq = 0, Ven = 0, AltriCar = 0, AltriSca = 0, PreCar = 0, PreSca = 0, Dif = D0;
    bool ConApertura = false;
    MovimentoDatato Iniziale;
    QDate UltimaVendita, UltimoAcquisto;
    QVector<MovimentoDatato> Periodo, PerMovimento, Ponderato;
    const bool CriteriPonderato = imp.CriteriCalcoloPrMedPonderato == QLatin1String("1");
    for (const Movimento& v : Storia) {
        // The last sale and purchase dates are taken before the window and no-operation test,
        // matching UltimaDataMovimenti, which has neither filter.
        if (v.AggDataVend && (!UltimaVendita.isValid() || v.Data > UltimaVendita)) UltimaVendita = v.Data;
        if (v.AggDataAcq && v.RifData.isValid() && (!UltimoAcquisto.isValid() || v.RifData > UltimoAcquisto))
            UltimoAcquisto = v.RifData;
        // The opening is also picked before that test, as PrezzoMedio's opening read has no
        // no-operation filter. SenzaCausale mirrors SQL, where a null CAUSALE never equals the
        // configured reason.
        if (Da.isValid() && !v.SenzaCausale && v.Causale == imp.CausaleApertura && v.Data == Da)
            ScegliApertura({v.Data, {v.Quantita, v.Prezzo}}, ConApertura, Iniziale);
        // The same window as Finestra, both bounds inclusive, and the same no-operation rule as
        // FiltroCausaliVive.
        if ((Da.isValid() && v.Data < Da) || v.Data > A || !v.Viva) continue;
        // Closing-reason movements are left out of every quantity group, as CausaliContate does in
        // the single queries.
        if (!(Chiude && v.Causale == imp.CausaleChiusura)) {
            Presente += v.Quantita * v.MP;
            Acq += v.Quantita * v.MAcq;
            Ven += v.Quantita * v.MVen;
            AltriCar += v.Quantita * v.MAltriCar;
            AltriSca += v.Quantita * v.MAltriSca;
            PreCar += v.Quantita * v.MPreCar;
            PreSca += v.Quantita * v.MPreSca;
            Dif += v.Quantita * v.MDif;
        }
        // Rows of the average: a known reason other than opening and closing.
        if (!v.ConCausale || (Apre && v.Causale == imp.CausaleApertura) || (Chiude && v.Causale == imp.CausaleChiusura))
            continue;
        // The per-period rows: reasons updating the average with a positive factor, taken with the
        // raw quantity.
        if (v.AggPrezzoMedio && v.MP > 0) Periodo.append({v.Data, {v.Quantita, v.Prezzo}});
        if (v.MP != 0) {
            // The per-movement rows use the signed quantity, and require AGGIORNAPREZZOMEDIO, as
            // PrezzoMedio does without criteria.
            if (v.AggPrezzoMedio) PerMovimento.append({v.Data, {v.Quantita * v.MP, v.Prezzo}});
            // The weighted rows match PrezzoMedioPerMovimento with criteria: AGGIORNAPREZZOMEDIO
            // is required only when the criteria setting is "1".
            if (v.AggPrezzoMedio || !CriteriPonderato) Ponderato.append({v.Data, {v.Quantita * v.MP, v.Prezzo}});
        }
    }
    // Last purchase price: the highest document line of the last purchase day.
    double PrezzoAcquisto = 0;
    if (UltimoAcquisto.isValid()) {
        bool trovato = false;
        int riga = 0;
        bool conRiga = false;
        for (const Movimento& v : Storia) {
            if (!v.AggUltimoPAcq || v.RifData != UltimoAcquisto) continue;
            if (!trovato || (v.ConRiga && (!conRiga || v.RifRiga > riga))) {
                trovato = true;
                conRiga = v.ConRiga;
                riga = v.RifRiga;
                PrezzoAcquisto = v.Prezzo;
            }
        }
    }
    const double Q0 = Iniziale.m.Quantita, P0 = Iniziale.m.Prezzo;
    bool Negativo = false;
    const bool MetodoMovimento = imp.MetodoCalcoloPrezzoMedio == QLatin1String("1");
    // The row's average follows the method setting, and each list is sorted with PrimaDi before
    // use.
    const double Medio = MetodoMovimento ? MediaPerMovimento(Q0, P0, InOrdine(std::move(PerMovimento)), Negativo)
                                         : MediaPerPeriodo(Q0, P0, InOrdine(std::move(Periodo)), Negativo);
    // The row keeps the weighted average's flag.
    Negativo = false;
    // Always per movement, so STATUSNEGATIVITA reflects only whether this average met negative
    // stock.
    const double MedioPonderato = MediaPerMovimento(Q0, P0, InOrdine(std::move(Ponderato)), Negativo);

    // Runs the given statement on QueryAux1 through EseguiOSalva. A failure clears ok and sets the
    // message, and the later update is skipped.
    auto esegui = [&](const QStringList& righe) {
        QueryAux1.close();
        QueryAux1.sql().clear();
        for (const QString& x : righe) QueryAux1.sql().add(x);
        if (!EseguiOSalva(QueryAux1)) {
            ok = false;
            Messaggio = QStringLiteral("Errore interno SQL. Ricalcolo fallito.");
        }
    };

    // With no PROGMAG row, a new ID is drawn from the IDPROGMAGCOUNTER generator and only the key
    // columns are inserted. The update below fills in every figure.
    if (ID.isEmpty()) {
        ID = PTabX->ValoreGeneratore(QStringLiteral("IDPROGMAGCOUNTER"));
        esegui({QStringLiteral("INSERT INTO PROGMAG (ID,MAGAZZINO,IDAPERTURA,CODICE,"),
                QStringLiteral("ESTENSIONE) VALUES(") + SqlTestoQuotato(ID) + QStringLiteral(",") +
                    SqlTestoQuotato(Magazzino) + QStringLiteral(",") + SqlTestoQuotato(IDApertura) +
                    QStringLiteral(",") + SqlTestoQuotato(Articolo) + QStringLiteral(",") +
                    SqlTestoQuotato(Estensione) + QStringLiteral(")")});
    }

    if (ok) {
        QString Ubicazione;
        // The location is recovered only when the setting is "1" and the existing row has none.
        // Apertura may be invalid, and RecuperaUbicazione then looks up the date itself.
        if (SenzaUbicazione && imp.RecuperoUbicazioni == QLatin1String("1"))
            RecuperaUbicazione(Magazzino, IDApertura, Apertura, Articolo, Estensione, Ubicazione);

        // Quantities are rounded to 2 decimals and prices to 3. Every SET item but the last ends
        // with a comma, so the optional location line starts with its own comma.
        auto q2 = [](const char* col, double v) {
            return QString::fromLatin1(col) + QStringLiteral("=") + Arrotondato(2, v) + QStringLiteral(",");
        };
        auto data = [](const char* col, const QDate& d) {
            return QString::fromLatin1(col) + QStringLiteral("=") + SqlData(d) + QStringLiteral(",");
        };
        QStringList u{QStringLiteral("UPDATE PROGMAG SET"),
                      q2("QUANTITAPRESENTE", Presente),
                      q2("QACQUISTATA", Acq),
                      q2("QVENDUTA", Ven),
                      q2("QALTRICARICHI", AltriCar),
                      q2("QALTRISCARICHI", AltriSca),
                      q2("QPRECARICATA", PreCar),
                      q2("QPRESCARICATA", PreSca),
                      q2("QUANTITADIFETT", Dif),
                      q2("ORDINICLI", OrdCli),
                      q2("ORDINIFOR", OrdFor),
                      QStringLiteral("ULTIMOPREZZOACQUISTO=") + Arrotondato(3, PrezzoAcquisto) + QStringLiteral(","),
                      data("ULTIMADATAACQUISTO", UltimoAcquisto),
                      data("ULTIMADATAVENDITA", UltimaVendita),
                      QStringLiteral("PREZZOMEDIO=") + Arrotondato(3, Medio) + QStringLiteral(","),
                      QStringLiteral("PREZZOMEDIOPONDERATO=") + Arrotondato(3, MedioPonderato) + QStringLiteral(","),
                      Negativo ? QStringLiteral("STATUSNEGATIVITA='1'") : QStringLiteral("STATUSNEGATIVITA='0'")};
        if (!Ubicazione.isEmpty()) u << QStringLiteral(",UBICAZIONE=") + SqlTestoQuotato(Ubicazione);
        u << QStringLiteral("WHERE (ID=") + SqlTestoQuotato(ID) + QStringLiteral(")");
        esegui(u);
    }

    // Both the insert and the update are committed or rolled back on IBTransaction1, with
    // retaining. A failing commit turns ok false and keeps any earlier message.
    try {
        if (ok)
            PTabX->IBTransaction1->commitRetaining();
        else
            PTabX->IBTransaction1->rollbackRetaining();
    } catch (const std::exception&) {
        if (ok) Messaggio = QStringLiteral("Errore interno SQL. Ricalcolo fallito.");
        ok = false;
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Locations
// ---------------------------------------------------------------------------

void TDataModuleMagF::RecuperaUbicazione(const QString& Magazzino, const QString& IDApertura, const QDate& DataDa,
                                         const QString& Articolo, const QString& Estensione, QString& Ubicazione)
{
    // Finds the location of this article's most recent PROGMAG row with a location whose opening
    // date comes before the given one. Ubicazione is left unchanged when no such row exists.
    const QDate Apertura = DataDa.isValid() ? DataDa : DataApertura(Magazzino, IDApertura);
    if (!Apertura.isValid()) return;   // no earlier opening to compare with
    ApriAux2({QStringLiteral("SELECT A.UBICAZIONE,B.DATAAPERTURA"),
              QStringLiteral("FROM PROGMAG A LEFT JOIN APERTUREMAG B ON"),
              QStringLiteral("(A.MAGAZZINO=B.MAGAZZINO)"),
              QStringLiteral("AND(A.IDAPERTURA=B.IDAPERTURA)"),
              QStringLiteral("WHERE (A.MAGAZZINO=") + SqlTestoQuotato(Magazzino) + QStringLiteral(")"),
              Uguale(QStringLiteral("A.CODICE"), Articolo),
              Estensione.isEmpty() ? QStringLiteral("AND(A.ESTENSIONE IS NULL)")
                                   : Uguale(QStringLiteral("A.ESTENSIONE"), Estensione),
              QStringLiteral("AND(A.UBICAZIONE IS NOT NULL)"),
              QStringLiteral("AND(B.DATAAPERTURA<") + SqlData(Apertura) + QStringLiteral(")"),
              QStringLiteral("ORDER BY B.DATAAPERTURA DESC")});
    if (!QueryAux2.isEmpty()) Ubicazione = QueryAux2.fieldByName(QStringLiteral("UBICAZIONE"))->asString();
    QueryAux2.close();
}

bool TDataModuleMagF::CalcoloGiacenze(const QString& Magazzino, const QString& Articolo, const QString& Estensione)
{
    RiavviaTransazione2();
    // All locations are collected first, because CalcoloUbicazioneGiacenze reuses QueryAux2 and
    // would close this cursor.
    ApriAux2({QStringLiteral("SELECT DISTINCT UBICAZIONE AS CODICEUBICAZIONE FROM MOVMAG WHERE MAGAZZINO=") +
                  SqlTestoQuotato(Magazzino),
              QStringLiteral("AND CODICEARTICOLO=") + SqlTestoQuotato(Articolo),
              Estensione.isEmpty() ? QStringLiteral("AND ESTENSIONECODICEART IS NULL")
                                   : QStringLiteral("AND ESTENSIONECODICEART=") + SqlTestoQuotato(Estensione)});
    QStringList Ubicazioni;
    for (; !QueryAux2.eof(); QueryAux2.next()) {
        // Movements without a location have no per-location stock.
        const QString u = QueryAux2.field(0)->asString();
        if (!u.isEmpty()) Ubicazioni << u;
    }
    QueryAux2.close();

    bool ok = true;
    // The first failing location stops the loop, and everything written so far is rolled back
    // together. A success commits all locations at once.
    for (const QString& u : Ubicazioni)
        if (!(ok = CalcoloUbicazioneGiacenze(Magazzino, u, Articolo, Estensione))) break;
    if (ok)
        PTabX->IBTransaction1->commitRetaining();
    else
        PTabX->IBTransaction1->rollbackRetaining();
    return ok;
}

// The latest date of a load (or unload) at the location.
QDate TDataModuleMagF::UltimaDataUbicazione(const QString& Magazzino, const QString& Ubicazione,
                                            const QString& Articolo, const QString& Estensione, bool Carico)
{
    // Load or unload is told by the sign of the reason's MOVIMENTAQPRESENTE factor, over the whole
    // history with no window or no-operation filter.
    QStringList r{QStringLiteral("SELECT MAX(A.DATA) AS DATA"), JoinCausali1, JoinCausali2};
    r += FiltroMovimenti(Magazzino, Articolo, Estensione, QStringLiteral("A."));
    r << Uguale(QStringLiteral("A.UBICAZIONE"), Ubicazione)
      << (Carico ? QStringLiteral("AND(B.MOVIMENTAQPRESENTE>0)") : QStringLiteral("AND(B.MOVIMENTAQPRESENTE<0)"));
    ApriAux2(r);
    const QDate d = QueryAux2.isEmpty() || QueryAux2.field(0)->isNull() ? QDate() : QueryAux2.field(0)->asDate();
    QueryAux2.close();
    return d;
}

bool TDataModuleMagF::CalcoloUbicazioneGiacenze(const QString& Magazzino, const QString& Ubicazione,
                                                const QString& Articolo, const QString& Estensione)
{
    const ImpostazioniProgressivi imp = LeggiImpostazioniProgressivi();
    // The stock at the location covers the whole history, with closing-reason and no-operation
    // movements left out and no date window.
    QStringList r{QStringLiteral("SELECT SUM(A.QUANTITA*"), QStringLiteral("COALESCE(B.MOVIMENTAQPRESENTE,0)) AS QTAPRES"),
                  JoinCausali1, JoinCausali2};
    r += FiltroMovimenti(Magazzino, Articolo, Estensione, QStringLiteral("A."));
    r << Uguale(QStringLiteral("A.UBICAZIONE"), Ubicazione);
    r += CausaliContate(imp.CausaleChiusura);
    r << FiltroCausaliVive << FiltroCausaliVive2;
    ApriAux2(r);
    const double Presente = QueryAux2.isEmpty() ? 0 : Valore(QueryAux2, "QTAPRES");
    QueryAux2.close();

    const QDate Carico = UltimaDataUbicazione(Magazzino, Ubicazione, Articolo, Estensione, true);
    const QDate Scarico = UltimaDataUbicazione(Magazzino, Ubicazione, Articolo, Estensione, false);

    // The committed quantity is the open customer-order quantity whose UBICAZIONEMERCE is this
    // location, counting only reasons with a positive customer flag.
    ApriAux2({QStringLiteral("SELECT SUM((A.QUANTITAORDINATA-COALESCE(A.QUANTITAEVASA,0)-COALESCE(A.QUANTITAANNULLATA,0))*"),
              QStringLiteral("COALESCE(B.INCORDCLICONQORD,0)) AS QTA"),
              QStringLiteral("FROM MOVORD A LEFT JOIN CAUORD B ON"),
              QStringLiteral("(A.CAUSALE=B.CODICE)"),
              QStringLiteral("WHERE (A.MAGAZZINO=") + SqlTestoQuotato(Magazzino) + QStringLiteral(")"),
              Uguale(QStringLiteral("A.CODICEARTICOLO"), Articolo),
              Uguale(QStringLiteral("A.UBICAZIONEMERCE"), Ubicazione),
              Estensione.isEmpty() ? QStringLiteral("AND(A.ESTENSIONECODICEART IS NULL)")
                                   : Uguale(QStringLiteral("A.ESTENSIONECODICEART"), Estensione),
              QStringLiteral("AND(B.INCORDCLICONQORD>0)")});
    const double Impegnata = QueryAux2.isEmpty() ? 0 : Valore(QueryAux2, "QTA");
    QueryAux2.close();

    QueryAux1.close();
    QueryAux1.sql().clear();
    // The Firebird UPDATE OR INSERT updates the row matching the four MATCHING columns, or inserts
    // one. Quantities are written unrounded, between apostrophes.
    QueryAux1.sql().add(QStringLiteral("UPDATE OR INSERT INTO UBICAZIONIGIACENZE(MAGAZZINO,CODICEUBICAZIONE,CODICEARTICOLO,"));
    QueryAux1.sql().add(QStringLiteral("ESTENSIONECODICE,QUANTITAPRESENTE,QUANTITAIMPEGNATA,DATAULTIMOCARICO,"
                                       "DATAULTIMOSCARICO) VALUES("));
    QueryAux1.sql().add(SqlTestoQuotato(Magazzino) + QStringLiteral(",") + SqlTestoQuotato(Ubicazione) +
                        QStringLiteral(",") + SqlTestoQuotato(Articolo) + QStringLiteral(",") +
                        SqlTestoQuotato(Estensione) + QStringLiteral(",'") + SqlNumero(Presente) + QStringLiteral("','") +
                        SqlNumero(Impegnata) + QStringLiteral("',") + SqlData(Carico) + QStringLiteral(",") +
                        SqlData(Scarico) + QStringLiteral(")"));
    QueryAux1.sql().add(QStringLiteral("MATCHING (MAGAZZINO,CODICEUBICAZIONE,CODICEARTICOLO,ESTENSIONECODICE)"));
    // On failure a message box is shown here and false returned, and CalcoloGiacenze then rolls
    // back.
    if (EseguiOSalva(QueryAux1)) return true;
    fw::ui::Messages::show(QStringLiteral("Errore interno SQL. Ricalcolo Ubicazioni Giacenze fallito."), QString(),
                           fw::ui::Icon::Error, fw::ui::Buttons::Ok);
    return false;
}

// ---------------------------------------------------------------------------
// Opening values and operation names
// ---------------------------------------------------------------------------

double TDataModuleMagF::ValoreIniziale(const QString& Colonna, const QString& Articolo, const QString& Estensione,
                                       const QString& Magazzino, const QString& IDApertura,
                                       const QDate& DataApertura_)
{
    // Reads one column of the opening-reason movement on the opening date. There is no ORDER BY,
    // so with several such movements the first row returned is used. Colonna is inserted unquoted.
    QDate Data = DataApertura_;
    if (!Data.isValid() && IDApertura != QLatin1String("0")) Data = DataApertura(Magazzino, IDApertura);
    // No caller date and opening "0", or an opening with no APERTUREMAG row, give 0 with no query.
    if (!Data.isValid()) return 0;
    QStringList r{QStringLiteral("SELECT ") + Colonna + QStringLiteral(" FROM MOVMAG"),
                  QStringLiteral("WHERE (MAGAZZINO=") + SqlTestoQuotato(Magazzino) + QStringLiteral(")"),
                  Uguale(QStringLiteral("CAUSALE"), LeggiImpostazioniProgressivi().CausaleApertura),
                  QStringLiteral("AND(DATA=") + SqlData(Data) + QStringLiteral(")")};
    r += FiltroMovimenti(Magazzino, Articolo, Estensione, QString()).mid(1);
    ApriAux2(r);
    const double v = QueryAux2.isEmpty() || QueryAux2.field(0)->isNull() ? 0 : QueryAux2.field(0)->asFloat();
    QueryAux2.close();
    return v;
}

double TDataModuleMagF::DecodificaGiacenzaIniziale(const QString& Articolo, const QString& Estensione,
                                                   const QString& Magazzino, const QString& IDApertura,
                                                   const QDate& DataApertura)
{
    // The quantity of the opening movement, which is 0 when there is none.
    return ValoreIniziale(QStringLiteral("QUANTITA"), Articolo, Estensione, Magazzino, IDApertura, DataApertura);
}

double TDataModuleMagF::DecodificaPrezzoMedioIniziale(const QString& Articolo, const QString& Estensione,
                                                      const QString& Magazzino, const QString& IDApertura,
                                                      const QDate& DataApertura)
{
    // The price of the opening movement, which is 0 when there is none.
    return ValoreIniziale(QStringLiteral("PREZZO"), Articolo, Estensione, Magazzino, IDApertura, DataApertura);
}

void TDataModuleMagF::ComponiNomeOperazione(const QString& Causale, const QString& NumeroDoc, const QString& DataDoc,
                                            QString& Nome)
{
    // A reason missing from CAUMAG1 gives an empty name. Otherwise both placeholders in the
    // template are replaced by the given document number and date.
    ApriAux2({QStringLiteral("SELECT NOMEOPERAZIONE FROM CAUMAG1 WHERE CODICE=") + SqlTestoQuotato(Causale)});
    Nome = QueryAux2.isEmpty() ? QString() : QueryAux2.field(0)->asString();
    QueryAux2.close();
    Nome.replace(QStringLiteral("<RifNumDoc>"), NumeroDoc);
    Nome.replace(QStringLiteral("<RifDataDoc>"), DataDoc);
}
