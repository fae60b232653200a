// Prices: the customer price through the stored procedures, the dated price
// lists of LISTSCDTNET, the sale and public price histories kept in them,
// the re-pricing of ANAMAG and articles created from the supplier price list.
#include "business/DMMagF.h"
#include "business/ModuliComuni.h"
#include "foundation/SqlLiterals.h"
#include "foundation/TabX.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Clock.h"
#include "fw/platform/FormatSettings.h"
#include "fw/ui/Messages.h"
#include <cmath>

namespace {

// A number in a statement: general format, decimal point, between apostrophes.
QString N(double v)
{
    // A NaN or an infinity is written as 0, so the statement never carries their text.
    if (!std::isfinite(v)) v = 0;
    return QLatin1Char('\'') + SqlNumero(v) + QLatin1Char('\'');
}

// A number typed as text, decimal comma turned to point, between apostrophes.
QString NT(const QString& v)
{
    // For example, " 12,50 " becomes '12.50'. The text is passed through as is apart from trimming
    // and the comma.
    QString t = v.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return SqlTestoQuotato(t);
}

// The short date text of the current format settings. SettaPrezzoInListSc reads such text back
// with strToDate of the same settings.
QString TestoData(const QDate& d) { return fw::FormatSettings::current().dateToStr(d); }

void Errore(const QString& Testo)
{
    fw::ui::Messages::show(Testo, QString(), fw::ui::Icon::Error, fw::ui::Buttons::Ok);
}

// A field missing from the row, or one that is NULL, reads as 0.
double Campo(fw::Query& q, const char* n)
{
    fw::Field* f = q.findField(QString::fromLatin1(n));
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

} // namespace

double TDataModuleMagF::ApplicaSconto(double Valore, double Sconto)
{
    // The discount is a percentage: 200 with 10 gives 180. A discount of zero or less returns the
    // value unchanged.
    return Sconto > 0 ? Valore * (100 - Sconto) / 100 : Valore;
}

// ---------------------------------------------------------------------------
// Customer price
// ---------------------------------------------------------------------------

bool TDataModuleMagF::PrezzoArticolo(const QString& Cliente, const QString& Data, const QString& Quantita,
                                     const QString& Agente, TArticolo& Articolo)
{
    // The price bands must be enabled in TabX and a customer must be given. Otherwise the method
    // returns false and Articolo is left as it was.
    bool ok = ValoreTabX(QStringLiteral("DocAbilitaFasce"), false) == QLatin1String("1") && !Cliente.isEmpty();
    double Qta = 1.0;
    // An empty quantity or the exact text "0" means one unit.
    if (!Quantita.isEmpty() && Quantita != QLatin1String("0")) Qta = TestoInNumero(Quantita);
    if (!ok) return false;

    // The band defaults to "0". It takes the customer's TIPOPREZZO when that is not empty, and
    // falls back to the invoice holder's TIPOPREZZO only while it is still "0".
    QString Fascia = QStringLiteral("0");
    QString Intestatario;
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT TIPOPREZZO,INTESTATARIOFATTURA FROM CLIENTI"));
    QueryAux1.sql().add(QStringLiteral("WHERE CODICE=") + SqlTestoQuotato(Cliente));
    QueryAux1.open();
    if (!QueryAux1.isEmpty()) {
        QueryAux1.first();
        Intestatario = QueryAux1.fieldByName(QStringLiteral("INTESTATARIOFATTURA"))->asString();
        const QString t = QueryAux1.fieldByName(QStringLiteral("TIPOPREZZO"))->asString();
        if (!t.isEmpty()) Fascia = t;
    }
    QueryAux1.close();
    if (Fascia == QLatin1String("0") && !Intestatario.isEmpty()) {
        QueryAux1.sql().clear();
        QueryAux1.sql().add(QStringLiteral("SELECT TIPOPREZZO FROM CLIENTI"));
        QueryAux1.sql().add(QStringLiteral("WHERE CODICE=") + SqlTestoQuotato(Intestatario));
        QueryAux1.open();
        if (!QueryAux1.isEmpty()) {
            QueryAux1.first();
            const QString t = QueryAux1.field(0)->asString();
            if (!t.isEmpty()) Fascia = t;
        }
        QueryAux1.close();
    }

    // The Firebird/InterBase system table tells whether the agent-aware procedure exists, and that
    // decides which procedure runs and whether the AGENTE parameter is set.
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT *"));
    QueryAux1.sql().add(QStringLiteral("FROM RDB$PROCEDURES"));
    QueryAux1.sql().add(QStringLiteral("WHERE RDB$PROCEDURE_NAME='TROVAPREZZICONSCONTIAGE'"));
    QueryAux1.open();
    const bool ConAgente = !QueryAux1.isEmpty();
    QueryAux1.close();

    // Transazione2 is restarted just before the procedure call.
    Transazione2.setActive(false);
    Transazione2.setActive(true);
    StoProc1.setStoredProcName(ConAgente ? QStringLiteral("TROVAPREZZICONSCONTIAGE")
                                         : QStringLiteral("TROVAPREZZICONSCONTI"));
    StoProc1.paramByName(QStringLiteral("FASCIA")).setAsString(Fascia);
    StoProc1.paramByName(QStringLiteral("ARTICOLO")).setAsString(Articolo.Codice);
    StoProc1.paramByName(QStringLiteral("ESTENSIONE"))
        .setAsString(Articolo.Estensione.isEmpty() ? QStringLiteral("0") : Articolo.Estensione);
    StoProc1.paramByName(QStringLiteral("QUANTITA")).setAsFloat(Qta);
    StoProc1.paramByName(QStringLiteral("DATA")).setAsString(Data);
    if (ConAgente) {
        // With no agent, the procedure receives -1.
        if (Agente.isEmpty())
            StoProc1.paramByName(QStringLiteral("AGENTE")).setAsInteger(-1);
        else
            StoProc1.paramByName(QStringLiteral("AGENTE")).setAsString(Agente);
    }
    StoProc1.execProc();
    // Each output parameter is read as a float and widened to long double for the TArticolo
    // fields.
    auto u = [this](const char* n) {
        return static_cast<long double>(StoProc1.paramByName(QString::fromLatin1(n)).asFloat());
    };
    Articolo.PrezzoVendita = u("PREZZONETTO");
    Articolo.Sconto1 = u("SCONTOUNO");
    Articolo.Sconto2 = u("SCONTODUE");
    Articolo.Sconto3 = u("SCONTOTRE");
    Articolo.Provvigione = u("PROVVIGIONE");
    // true means the procedure ran. An exception from execProc propagates to the caller.
    return true;
}

// ---------------------------------------------------------------------------
// Dated price lists
// ---------------------------------------------------------------------------

QStringList TDataModuleMagF::FiltroListino(const QString& Articolo, const QString& Estensione,
                                           const QString& IDListino)
{
    // Three lines, beginning with WHERE, for a statement head on LISTSCDTNET. An empty extension
    // matches ESTCODICE '0', which is the value SettaPrezzoInListSc stores for it.
    return {QStringLiteral("WHERE (IDLISTSC=") + SqlTestoQuotato(IDListino) + QStringLiteral(")"),
            QStringLiteral("AND(CODICEARTICOLO=") + SqlTestoQuotato(Articolo) + QStringLiteral(")"),
            Estensione.isEmpty() ? QStringLiteral("AND(ESTCODICE='0')")
                                 : QStringLiteral("AND(ESTCODICE=") + SqlTestoQuotato(Estensione) + QStringLiteral(")")};
}

// Two AND lines keeping the rows valid on Data. A NULL start or end date counts as open on that
// side.
QStringList TDataModuleMagF::ValidoAl(const QDate& Data)
{
    const QString d = SqlData(Data);
    return {QStringLiteral("AND((DATAINIZIOVALIDITA<=") + d + QStringLiteral(")OR(DATAINIZIOVALIDITA IS NULL))"),
            QStringLiteral("AND((DATAFINEVALIDITA>=") + d + QStringLiteral(")OR(DATAFINEVALIDITA IS NULL))")};
}

// The article's row; an empty extension means the row without one.
QStringList TDataModuleMagF::FiltroAnaMag(const QString& Articolo, const QString& Estensione)
{
    // ANAMAG stores "no extension" as NULL, unlike LISTSCDTNET, which uses '0'.
    return {QStringLiteral("WHERE (CODICE=") + SqlTestoQuotato(Articolo) + QStringLiteral(")"),
            Estensione.isEmpty() ? QStringLiteral("AND(ESTENSIONE IS NULL)")
                                 : QStringLiteral("AND(ESTENSIONE=") + SqlTestoQuotato(Estensione) + QStringLiteral(")")};
}

// Only closes QueryAux1 and loads Righe as its statement. The caller then opens it or hands it to
// EseguiOSalva.
void TDataModuleMagF::ApriAux1(const QStringList& Righe)
{
    QueryAux1.close();
    QueryAux1.sql().clear();
    for (const QString& r : Righe) QueryAux1.sql().add(r);
}

// Takes the first column of the first row as a date, shifts it by Giorni days and formats it as
// text. The result is empty when there is no row or the value is NULL.
QString TDataModuleMagF::PrimaDataListino(const QStringList& Righe, int Giorni)
{
    ApriAux1(Righe);
    QueryAux1.open();
    QString Result;
    if (!QueryAux1.isEmpty()) {
        QueryAux1.first();
        fw::Field* f = QueryAux1.field(0);
        if (!f->isNull()) Result = TestoData(f->asDate().addDays(Giorni));
    }
    QueryAux1.close();
    return Result;
}

// Among the rows valid on Data, the one that started latest gives the price. The result is 0 when
// there is none.
double TDataModuleMagF::PrezzoDaListSc(const QString& Articolo, const QString& Estensione, const QString& IDListino,
                                       const QDate& Data)
{
    ApriAux1(QStringList{QStringLiteral("SELECT PREZZO FROM LISTSCDTNET")} +
             FiltroListino(Articolo, Estensione, IDListino) + ValidoAl(Data) +
             QStringList{QStringLiteral("ORDER BY DATAINIZIOVALIDITA DESC")});
    QueryAux1.open();
    double Result = 0;
    if (!QueryAux1.isEmpty()) {
        QueryAux1.first();
        Result = Campo(QueryAux1, "PREZZO");
    }
    QueryAux1.close();
    return Result;
}

// Sets DataInizio to the start date of a row valid on Data and also returns it. Both are empty
// when no row is valid or its start is open.
QString TDataModuleMagF::VerificaDataInizioValiditaListSc(const QString& Articolo, const QString& Estensione,
                                                          const QString& IDListino, const QDate& Data,
                                                          QString& DataInizio)
{
    DataInizio = PrimaDataListino(QStringList{QStringLiteral("SELECT DATAINIZIOVALIDITA FROM LISTSCDTNET")} +
                                      FiltroListino(Articolo, Estensione, IDListino) + ValidoAl(Data),
                                  0);
    return DataInizio;
}

// Takes the earliest start strictly after Data, minus one day, so a new row ends just before the
// next one begins: a next start on day 20 gives day 19. The result is empty when no later row
// exists.
QString TDataModuleMagF::ProponiDataFineValiditaListSc(const QString& Articolo, const QString& Estensione,
                                                       const QString& IDListino, const QDate& Data,
                                                       QString& DataFine)
{
    DataFine = PrimaDataListino(QStringList{QStringLiteral("SELECT DATAINIZIOVALIDITA FROM LISTSCDTNET")} +
                                    FiltroListino(Articolo, Estensione, IDListino) +
                                    QStringList{QStringLiteral("AND(DATAINIZIOVALIDITA>") + SqlData(Data) +
                                                    QStringLiteral(")"),
                                                QStringLiteral("ORDER BY DATAINIZIOVALIDITA")},
                                -1);
    return DataFine;
}

bool TDataModuleMagF::SettaPrezzoInListSc(const QString& Articolo, const QString& Estensione,
                                          const QString& IDListino, const QString& Prezzo, const QString& DataInizio,
                                          const QString& DataFine)
{
    // Dates come as short date text; one that is not a date is refused
    // rather than stored as an open end.
    QDate Inizio, Fine;
    // An empty text leaves its QDate null. Only non-empty text that fails to parse makes the
    // method return false.
    const auto& fs = fw::FormatSettings::current();
    if ((!DataInizio.isEmpty() && !fs.strToDate(DataInizio, Inizio)) ||
        (!DataFine.isEmpty() && !fs.strToDate(DataFine, Fine)))
        return false;
    // The scale quantity is always '0'. An empty extension and an empty price are both stored as
    // '0', the first to match FiltroListino.
    ApriAux1({QStringLiteral("INSERT INTO LISTSCDTNET (IDLISTSC,CODICEARTICOLO,ESTCODICE,"),
              QStringLiteral("PREZZO,DATAINIZIOVALIDITA,DATAFINEVALIDITA,QUANTITASCAGLIONE)"),
              QStringLiteral("VALUES("),
              SqlTestoQuotato(IDListino) + QStringLiteral(","),
              SqlTestoQuotato(Articolo) + QStringLiteral(","),
              (Estensione.isEmpty() ? QStringLiteral("'0'") : SqlTestoQuotato(Estensione)) + QStringLiteral(","),
              (Prezzo.isEmpty() ? QStringLiteral("'0'") : NT(Prezzo)) + QStringLiteral(","),
              SqlData(Inizio) + QStringLiteral(","),
              SqlData(Fine) + QStringLiteral(","),
              QStringLiteral("'0')")});
    // The result is whatever EseguiOSalva reports for the insert.
    return EseguiOSalva(QueryAux1);
}

bool TDataModuleMagF::SettaDataFineValiditaListSc(const QString& Articolo, const QString& Estensione,
                                                  const QString& IDListino, const QDate& Data, const QDate& DataFine)
{
    // Every row valid on Data gets the new end date, not just one of them.
    ApriAux1(QStringList{QStringLiteral("UPDATE LISTSCDTNET SET"),
                         QStringLiteral("DATAFINEVALIDITA=") + SqlData(DataFine)} +
             FiltroListino(Articolo, Estensione, IDListino) + ValidoAl(Data));
    return EseguiOSalva(QueryAux1);
}

bool TDataModuleMagF::ModificaPrezzoInListSc(const QString& Articolo, const QString& Estensione,
                                             const QString& IDListino, const QString& Prezzo, const QDate& DataInizio)
{
    QStringList r;
    // Only an empty price or the exact text "0" deletes the row that starts on DataInizio. Any
    // other text, including "0,00", updates its price.
    if (Prezzo.isEmpty() || Prezzo == QLatin1String("0"))
        r << QStringLiteral("DELETE FROM LISTSCDTNET");
    else
        r << QStringLiteral("UPDATE LISTSCDTNET SET") << QStringLiteral("PREZZO=") + NT(Prezzo);
    ApriAux1(r + FiltroListino(Articolo, Estensione, IDListino) +
             QStringList{QStringLiteral("AND(DATAINIZIOVALIDITA=") + SqlData(DataInizio) + QStringLiteral(")")});
    return EseguiOSalva(QueryAux1);
}

// ---------------------------------------------------------------------------
// Re-pricing of ANAMAG
// ---------------------------------------------------------------------------

bool TDataModuleMagF::RiassegnaPrezzoVendita(const QString& Articolo, const QString& Estensione,
                                             const QString& Prezzo)
{
    // Price text that fails to parse counts as 0.
    double P = 0;
    if (!fw::FormatSettings::current().strToFloat(Prezzo, P)) P = 0;

    ApriAux1(QStringList{QStringLiteral("SELECT NETTOPIUONERI FROM ANAMAG")} + FiltroAnaMag(Articolo, Estensione));
    QueryAux1.open();
    // When the article row is missing or its NETTOPIUONERI is NULL, the net falls back to P, which
    // makes the markup 0.
    double Netto = P;
    if (!QueryAux1.isEmpty()) {
        QueryAux1.first();
        if (!QueryAux1.field(0)->isNull()) Netto = QueryAux1.field(0)->asFloat();
    }
    QueryAux1.close();
    // The markup is a percentage of the net: P=120 with Netto=100 gives 20. A net of 0.01 or less
    // gives 0, which avoids dividing by zero.
    const double Ricarico = Netto > 0.01 ? (P - Netto) * 100 / Netto : 0;

    // NETTOPIUONERI is written back too, so a NULL one becomes P.
    ApriAux1(QStringList{QStringLiteral("UPDATE ANAMAG SET"),
                         QStringLiteral("NETTOPIUONERI=") + N(Netto) + QStringLiteral(","),
                         QStringLiteral("PERCRICARICOVENDITA=") + N(Ricarico) + QStringLiteral(","),
                         QStringLiteral("PREZZOVENDITA=") + N(P)} +
             FiltroAnaMag(Articolo, Estensione));
    return EseguiOSalva(QueryAux1);
}

bool TDataModuleMagF::RiassegnaPrezzoListinoForn(const QString& Articolo, const QString& Estensione,
                                                 const QString& Prezzo)
{
    // L is the new supplier list price from which the purchase chain is recomputed.
    const double L = TestoInNumero(Prezzo);

    ApriAux1(QStringList{QStringLiteral("SELECT * FROM ANAMAG")} + FiltroAnaMag(Articolo, Estensione));
    QueryAux1.open();
    // With no article row, every stored value read below is 0.
    if (!QueryAux1.isEmpty()) QueryAux1.first();
    const bool Trovato = !QueryAux1.isEmpty();
    auto v = [&](const char* n) { return Trovato ? Campo(QueryAux1, n) : 0.0; };
    const double R = v("PERCRICARICOVENDITA"), S1 = v("SCONTO1"), S2 = v("SCONTO2"), S3 = v("SCONTO3");
    const double O = v("PERCONERI"), V = v("PREZZOVENDITA");
    const double A0 = v("PREZZOACQUISTONETTO"), NO0 = v("NETTOPIUONERI");
    QueryAux1.close();

    // Each step needs a positive input; otherwise its output keeps the value
    // it had (0 for the intermediate steps, the stored price for the last).
    const double X1 = L > 0 ? ApplicaSconto(L, S1) : 0;
    // For example, L=100 with S1=10 and S2=5 gives X1=90 and X2=85.5. If S3 is 0, A is 85.5 as
    // well.
    const double X2 = X1 > 0 ? ApplicaSconto(X1, S2) : 0;
    const double A = X2 > 0 ? ApplicaSconto(X2, S3) : A0;
    // The charges are a percentage on top of the purchase price: A=80 with O=25 gives NO=100.
    const double NO = A > 0 ? (O > 0 ? A * (100 + O) / 100 : A) : NO0;

    ApriAux1(QStringList{QStringLiteral("UPDATE ANAMAG SET"),
                         QStringLiteral("PREZZOLISTINOFORNITORE=") + N(L) + QStringLiteral(","),
                         QStringLiteral("NETTOPIUONERI=") + N(NO) + QStringLiteral(","),
                         QStringLiteral("PREZZOACQUISTONETTO=") + N(A)} +
             FiltroAnaMag(Articolo, Estensione));
    if (!EseguiOSalva(QueryAux1)) return false;

    // Discounts of the base band.
    double D1 = 0, D2 = 0, D3 = 0;
    // The base-band procedure is queried for quantity 1 at 'NOW'. A PREZZOSCONTATO of -1 leaves
    // all three discounts at 0.
    ApriAux1({QStringLiteral("SELECT p.* FROM TROVAPREZZICONSCONTI(") +
              SqlTestoQuotato(ValoreTabX(QStringLiteral("IDFasciaScoBase"), false)) +
              QStringLiteral(", ") + SqlTestoQuotato(Articolo) + QStringLiteral(", ") +
              SqlTestoQuotato(Estensione.isEmpty() ? QStringLiteral("0") : Estensione) +
              QStringLiteral(", 1, 'NOW') p")});
    QueryAux1.open();
    if (!QueryAux1.isEmpty()) {
        QueryAux1.first();
        if (Campo(QueryAux1, "PREZZOSCONTATO") != -1) {
            D1 = Campo(QueryAux1, "SCONTOUNO");
            D2 = Campo(QueryAux1, "SCONTODUE");
            D3 = Campo(QueryAux1, "SCONTOTRE");
        }
    }
    QueryAux1.close();

    // With any base discount, the stored sale price stays and only the markup is recomputed from
    // the discounted list price. Otherwise, if both charges and markup are positive, the sale
    // price is recomputed from them.
    if (D1 > 0 || D2 > 0 || D3 > 0) {
        const double Y1 = L > 0 ? ApplicaSconto(L, D1) : 0;
        const double Y2 = Y1 > 0 ? ApplicaSconto(Y1, D2) : 0;
        // When L is not positive, B falls back to the stored sale price V.
        const double B = Y2 > 0 ? ApplicaSconto(Y2, D3) : V;
        // Without a net-plus-charges price there is no markup to compute:
        // the stored one stays.
        if (NO != 0) {
            // For example, L=100 with D1=20 gives B=80. With NO=64 that makes R1=25, which is
            // written only when it differs from the stored markup.
            const double R1 = (B - NO) * 100 / NO;
            if (R1 != R) {
                ApriAux1(QStringList{QStringLiteral("UPDATE ANAMAG SET"),
                                     QStringLiteral("PERCRICARICOVENDITA=") + N(R1)} +
                         FiltroAnaMag(Articolo, Estensione));
                if (!EseguiOSalva(QueryAux1)) return false;
            }
        }
    } else if (NO > 0 && R > 0) {
        // For example, NO=100 with R=30 gives a sale price of 130.
        ApriAux1(QStringList{QStringLiteral("UPDATE ANAMAG SET"),
                             QStringLiteral("PREZZOVENDITA=") + N(NO * (100 + R) / 100)} +
                 FiltroAnaMag(Articolo, Estensione));
        if (!EseguiOSalva(QueryAux1)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Price histories
// ---------------------------------------------------------------------------

bool TDataModuleMagF::SincStorico(Sinc Tipo, const QString& Articolo, const QString& Estensione,
                                  const QString& Prezzo, const QString& IDListino, bool Commit)
{
    // Sales or public-price list sync. If today has no list price, Prezzo is recorded from today,
    // provided it exceeds 0.01. If today has one and its text differs from Prezzo, it is copied
    // back into ANAMAG.
    bool ok = true;
    const QDate Oggi = fw::platform::Clock::today();
    // C is compared as text in floatToStr's format, and "0" stands for no valid row or a zero
    // price.
    const QString C =
        fw::FormatSettings::current().floatToStr(PrezzoDaListSc(Articolo, Estensione, IDListino, Oggi));
    if (C == QLatin1String("0")) {
        QString DataFine;
        ProponiDataFineValiditaListSc(Articolo, Estensione, IDListino, Oggi, DataFine);
        double P = 0;
        // The new row runs until the day before the next start. C keeps "0", so the copy-back step
        // below is skipped.
        if (!Prezzo.isEmpty() && fw::FormatSettings::current().strToFloat(Prezzo, P) && P > 0.01)
            ok = SettaPrezzoInListSc(Articolo, Estensione, IDListino, Prezzo, TestoData(Oggi), DataFine);
    }
    // The list wins over the article master.
    if (ok && C != QLatin1String("0") && C != Prezzo) {
        // Pubblico matches neither branch, so for it only the list is touched.
        if (Tipo == Sinc::Vendita)
            ok = RiassegnaPrezzoVendita(Articolo, Estensione, C);
        else if (Tipo == Sinc::Pubbl)
            ok = RiassegnaPrezzoListinoForn(Articolo, Estensione, C);
    }
    // The commit happens only when asked for, and only while IBTransaction1 is active.
    if (ok && Commit && PTabX->IBTransaction1->active()) PTabX->IBTransaction1->commitRetaining();
    return ok;
}

bool TDataModuleMagF::SincStoricoVendita(const QString& Articolo, const QString& Estensione, const QString& Prezzo,
                                         const QString& IDListino, bool Commit)
{
    return SincStorico(Sinc::Vendita, Articolo, Estensione, Prezzo, IDListino, Commit);
}

bool TDataModuleMagF::SincStoricoPubbl(const QString& Articolo, const QString& Estensione, const QString& Prezzo,
                                       const QString& IDListino, bool Commit)
{
    return SincStorico(Sinc::Pubbl, Articolo, Estensione, Prezzo, IDListino, Commit);
}

bool TDataModuleMagF::SincStoricoPubblico(const QString& Articolo, const QString& Estensione, const QString& Prezzo,
                                          const QString& IDListino, bool Commit)
{
    return SincStorico(Sinc::Pubblico, Articolo, Estensione, Prezzo, IDListino, Commit);
}

// Records Prezzo from today in the list. A failing step stops the rest and
// nothing is committed; nothing is rolled back either, because the caller's
// own pending writes share the transaction.
bool TDataModuleMagF::AggiornaStorico(Storico Tipo, const QString& Articolo, const QString& Estensione,
                                      const QString& IDListino, const QString& Prezzo, bool Conferma)
{
    const bool Pubblico = Tipo == Storico::Pubblico;
    const QString MsgInserimento =
        Pubblico ? QStringLiteral("Errore interno durante l'inserimento del prezzo al pubblico nel listino")
                 : QStringLiteral("Errore interno durante l'inserimento del prezzo vendita nel listino");
    const QString MsgChiusura =
        Pubblico ? QStringLiteral("Errore interno durante il settaggio della data fine validità per il prezzo al "
                                  "pubblico in vigore")
                 : QStringLiteral("Errore interno durante il settaggio della data fine validità per il prezzo "
                                  "vendita in vigore");
    const QString MsgRiassegnazione = QStringLiteral("Errore interno durante la riassegnazione del prezzo vendita");
    // Shows Messaggio when the step failed and passes the outcome on, so the caller can stop at
    // the first failure.
    auto passo = [](bool riuscito, const QString& Messaggio) {
        if (!riuscito) Errore(Messaggio);
        return riuscito;
    };

    bool ok = true;
    const QDate Oggi = fw::platform::Clock::today();
    const QString T = TestoData(Oggi);
    QString S;
    // S is the start date of the row valid today, as text in the same format as T. It is empty
    // when there is no such row.
    VerificaDataInizioValiditaListSc(Articolo, Estensione, IDListino, Oggi, S);

    // No row starting today: the current row, if any, is closed at yesterday, then Prezzo is
    // inserted from today until the day before the next start.
    if (S != T) {
        if (!S.isEmpty())
            ok = passo(SettaDataFineValiditaListSc(Articolo, Estensione, IDListino, Oggi, Oggi.addDays(-1)),
                       MsgChiusura);
        if (ok) {
            QString DataFine;
            ProponiDataFineValiditaListSc(Articolo, Estensione, IDListino, Oggi, DataFine);
            ok = passo(SettaPrezzoInListSc(Articolo, Estensione, IDListino, Prezzo, T, DataFine), MsgInserimento);
        }
    } else {
        const QString C =
            fw::FormatSettings::current().floatToStr(PrezzoDaListSc(Articolo, Estensione, IDListino, Oggi));
        switch (Tipo) {
        case Storico::Vendita:
            // Only with Conferma and a Yes is today's row changed to Prezzo. Otherwise ANAMAG's
            // sale price is set from the list price C instead.
            if (Conferma &&
                fw::ui::Messages::show(QStringLiteral("Nel listino è già presente il prezzo vendita ") + C +
                                           QStringLiteral(" con data inizio validità ") + T +
                                           QStringLiteral(". Confermi cambio prezzo?"),
                                       QString(), fw::ui::Icon::Warning,
                                       fw::ui::Buttons::YesNo) == fw::ui::Button::Yes)
                ok = passo(ModificaPrezzoInListSc(Articolo, Estensione, IDListino, Prezzo, Oggi), MsgInserimento);
            else
                ok = passo(RiassegnaPrezzoVendita(Articolo, Estensione, C), MsgRiassegnazione);
            break;
        case Storico::VenditaForza:
            ok = passo(ModificaPrezzoInListSc(Articolo, Estensione, IDListino, Prezzo, Oggi), MsgInserimento);
            break;
        case Storico::AssegnaVendita:
            ok = passo(RiassegnaPrezzoVendita(Articolo, Estensione, Prezzo), MsgRiassegnazione);
            break;
        // Without Conferma, a public price already starting today is left as it is.
        case Storico::Pubblico:
            if (Conferma)
                ok = passo(ModificaPrezzoInListSc(Articolo, Estensione, IDListino, Prezzo, Oggi), MsgInserimento);
            break;
        }
    }
    // The commit happens only when every step succeeded and the transaction is active.
    if (ok && PTabX->IBTransaction1->active()) PTabX->IBTransaction1->commitRetaining();
    return ok;
}

bool TDataModuleMagF::AggiornaStoricoPrezziVendita(const QString& Articolo, const QString& Estensione,
                                                   const QString& IDListino, const QString& Prezzo, bool Conferma)
{
    return AggiornaStorico(Storico::Vendita, Articolo, Estensione, IDListino, Prezzo, Conferma);
}

bool TDataModuleMagF::AggiornaStoricoPrezziVenditaForza(const QString& Articolo, const QString& Estensione,
                                                        const QString& IDListino, const QString& Prezzo,
                                                        bool Conferma)
{
    return AggiornaStorico(Storico::VenditaForza, Articolo, Estensione, IDListino, Prezzo, Conferma);
}

bool TDataModuleMagF::AssegnaStoricoPrezziVendita(const QString& Articolo, const QString& Estensione,
                                                  const QString& IDListino, const QString& Prezzo, bool Conferma)
{
    return AggiornaStorico(Storico::AssegnaVendita, Articolo, Estensione, IDListino, Prezzo, Conferma);
}

bool TDataModuleMagF::AggiornaStoricoPrezziPubblico(const QString& Articolo, const QString& Estensione,
                                                    const QString& IDListino, const QString& Prezzo, bool Conferma)
{
    return AggiornaStorico(Storico::Pubblico, Articolo, Estensione, IDListino, Prezzo, Conferma);
}

// ---------------------------------------------------------------------------
// Articles from the supplier price list
// ---------------------------------------------------------------------------

// Inserts the article of QueryListino's current row. On failure: the
// statement in "Errore.sql", the main transaction rolled back, Messaggio.
bool TDataModuleMagF::InserisciArticoloDaListino(const QString& Codice, const QString& Estensione,
                                                 const QString& TipoArticolo, QString& ID, QString& Messaggio)
{
    // The generator value is taken before the insert and is written back through ID.
    ID = PTabX->ValoreGeneratore(QStringLiteral("IDANAMAGCOUNTER"));
    // t quotes a LISTINO field as text, and n passes one through NT so a decimal comma becomes a
    // point. Every value line matches the column list by position, so a new column needs its value
    // at the same place.
    auto t = [this](const char* n) {
        return SqlTestoQuotato(QueryListino.fieldByName(QString::fromLatin1(n))->asString()) + QStringLiteral(",");
    };
    auto n = [this](const char* c) {
        return NT(QueryListino.fieldByName(QString::fromLatin1(c))->asString()) + QStringLiteral(",");
    };
    // Today's date fills both DATACREAZIONE and DATAULTIMAMODIFICA.
    const QString Oggi = SqlData(fw::platform::Clock::today());
    QStringList r{QStringLiteral("INSERT INTO ANAMAG (ID,CODICE,ESTENSIONE,CODICE2,"),
                  QStringLiteral("CODICE3,TIPOARTICOLO,FORNITORE,DESCRIZIONE1,"),
                  QStringLiteral("CLASSIFICAZIONE1,CLASSIFICAZIONE2,CLASSIFICAZIONE3,"),
                  QStringLiteral("CLASSIFICAZIONE4,CLASSIFICAZIONE5,CLASSIFICAZIONE6,"),
                  QStringLiteral("INFO1,INFO2,INFO3,INFO4,INFO5,INFO6,UDM,CODIVA,NOTE,"),
                  QStringLiteral("PREZZOLISTINOFORNITORE,SCONTO1,SCONTO2,SCONTO3,"),
                  QStringLiteral("PREZZOACQUISTONETTO,PERCONERI,NETTOPIUONERI,"),
                  QStringLiteral("PERCRICARICOVENDITA,PREZZOVENDITA,DATACREAZIONE,"),
                  QStringLiteral("DATAULTIMAMODIFICA) VALUES("),
                  SqlTestoQuotato(ID) + QStringLiteral(","),
                  SqlTestoQuotato(Codice) + QStringLiteral(","),
                  SqlTestoQuotato(Estensione) + QStringLiteral(","),
                  t("CODICEART2"), t("CODICEART3"),
                  SqlTestoQuotato(TipoArticolo) + QStringLiteral(","),
                  t("CODICEFORN"), t("DESCRIZIONE"),
                  t("CLASSIFICAZIONE1"), t("CLASSIFICAZIONE2"), t("CLASSIFICAZIONE3"),
                  t("CLASSIFICAZIONE4"), t("CLASSIFICAZIONE5"), t("CLASSIFICAZIONE6"),
                  t("INFO1"), t("INFO2"), t("INFO3"), n("INFO4"), n("INFO5"), n("INFO6"),
                  t("UDM"), t("CODIVA"), t("NOTE"),
                  n("PRLISTINO"), n("SCONTO1"), n("SCONTO2"), n("SCONTO3"),
                  n("PRACQNETTO"), n("PERCONERI"), n("NETPIUONER"), n("PERCRICVEN"), n("PREZZOVEN"),
                  Oggi + QStringLiteral(","),
                  Oggi + QStringLiteral(")")};
    ApriAux1(r);
    if (EseguiOSalva(QueryAux1)) return true;
    // An error from the rollback is dropped, so Messaggio carries the failure to the caller.
    try {
        PTabX->IBTransaction1->rollbackRetaining();
    } catch (const std::exception&) {
    }
    Messaggio = QStringLiteral("Errore interno SQL. Ribaltamento articolo fallito.");
    return false;
}

bool TDataModuleMagF::RiversaArtListinoInAnaMag(const QString& IDRiga, const QString& Codice,
                                                const QString& TipoArticolo, QString& Estensione, QString& ID,
                                                QString& Messaggio)
{
    // Estensione is both input and output. When it is empty and the row has a supplier, it is
    // filled from CASEFORN.
    Messaggio.clear();
    QueryListino.close();
    QueryListino.sql().clear();
    QueryListino.sql().add(QStringLiteral("SELECT * FROM LISTINO WHERE ID=") + SqlTestoQuotato(IDRiga));
    QueryListino.open();
    if (QueryListino.isEmpty()) {
        // No such row: an article made of nothing but its code is not created.
        QueryListino.close();
        Messaggio = QStringLiteral("Errore interno SQL. Ribaltamento articolo fallito.");
        return false;
    }
    QueryListino.first();

    const QString Fornitore = QueryListino.fieldByName(QStringLiteral("CODICEFORN"))->asString();
    if (Estensione.isEmpty() && !Fornitore.isEmpty()) {
        ApriAux1({QStringLiteral("SELECT CASA FROM CASEFORN"),
                  QStringLiteral("WHERE CODICEFORNITORE=") + SqlTestoQuotato(Fornitore)});
        QueryAux1.open();
        if (!QueryAux1.isEmpty()) {
            QueryAux1.first();
            Estensione = QueryAux1.field(0)->asString();
        }
        QueryAux1.close();
    }
    // Both prices are read here because QueryListino is closed right after the insert.
    const QString PrezzoVendita = QueryListino.fieldByName(QStringLiteral("PREZZOVEN"))->asString();
    const QString PrezzoListino = QueryListino.fieldByName(QStringLiteral("PRLISTINO"))->asString();
    const bool ok = InserisciArticoloDaListino(Codice, Estensione, TipoArticolo, ID, Messaggio);
    QueryListino.close();
    if (!ok) return false;

    // The history calls run with Conferma false. Their outcome is not checked, so the method
    // reports true once the article is in.
    const QString ListinoVendita = ValoreTabX(QStringLiteral("IDListStoPrVen"), false);
    if (!ListinoVendita.isEmpty())
        AggiornaStoricoPrezziVendita(Codice, Estensione, ListinoVendita, PrezzoVendita, false);
    const QString ListinoPubblico = ValoreTabX(QStringLiteral("IDListStoPrPubl"), false);
    // The public price history is written only when its list is configured and
    // AbilitaScoBasePrVendita is "1".
    if (!ListinoPubblico.isEmpty() &&
        ValoreTabX(QStringLiteral("AbilitaScoBasePrVendita"), false) == QLatin1String("1"))
        AggiornaStoricoPrezziPubblico(Codice, Estensione, ListinoPubblico, PrezzoListino, false);
    return true;
}

bool TDataModuleMagF::RiversaArtMulListinoInAnaMag(const QString& IDPrima, const QString& IDUltima,
                                                   const QString& TipoArticolo, QString& ID, QString& Messaggio)
{
    Messaggio.clear();
    QueryListino.close();
    QueryListino.sql().clear();
    // Each row's own CODICE and ESTENSIONE are used as they stand. There is no CASEFORN lookup and
    // no price history, and ID ends holding the last article inserted.
    QueryListino.sql().add(QStringLiteral("SELECT * FROM LISTINO WHERE ID>=") + SqlTestoQuotato(IDPrima) +
                           QStringLiteral(" AND ID<=") + SqlTestoQuotato(IDUltima));
    QueryListino.open();
    bool ok = true;
    // Stops at the first row that cannot be inserted: the rollback has
    // undone the rows before it as well.
    for (QueryListino.first(); ok && !QueryListino.eof(); QueryListino.next())
        ok = InserisciArticoloDaListino(QueryListino.fieldByName(QStringLiteral("CODICE"))->asString(),
                                        QueryListino.fieldByName(QStringLiteral("ESTENSIONE"))->asString(),
                                        TipoArticolo, ID, Messaggio);
    QueryListino.close();
    return ok;
}
