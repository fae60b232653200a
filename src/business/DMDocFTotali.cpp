// Totals of invoices, purchase invoices and retail receipts, recomputed from
// their lines and written into the header.
#include "business/DMDittaF.h"
#include "business/DMDocF.h"
#include "business/ModuliComuni.h"
#include "foundation/QyxClass.h"
#include "foundation/SqlLiterals.h"
#include "foundation/TabX.h"
#include "fw/db/Database.h"
#include "fw/ui/Messages.h"
#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

namespace {

// One VAT group of a document: the rate and the taxable amount are kept with
// two decimals, the short description with at most 18 characters.
struct GruppoIva {
    // Each group is one row of LeggiGruppi's query: with the VAT hook on, one per CODIVA;
    // otherwise one per CODIVA together with its CODIVA-table rate (and short description when
    // asked).
    int CodIva = 0;
    // The invoice totals treat a rate of 0 or less as an exemption, and a positive rate as taxed.
    double Aliquota = 0;
    QString DescrizioneRidotta;
    // Sum of the lines' IMPORTO for the group before header discounts and charges, already passed
    // through round2.
    double Imponibile = 0;
};

// The invoice header has five numbered sets of VAT columns (IMPONIBILE1..5 and the rest). A
// document with more groups is refused before anything is written.
const int MaxGruppi = 5;
// Name of the file that receives the text of the UPDATE that failed in ScriviTestata.
const QString FileErrore = QStringLiteral("errore.sql");

// Every amount below goes through ArrotondaDecimali with 2 decimals, so later sums are built from
// already rounded figures.
double round2(double v) { return ArrotondaDecimali(2, v); }

// A number between apostrophes, with a decimal point.
QString Numero(double v) { return QLatin1Char('\'') + SqlNumero(v) + QLatin1Char('\''); }

// A text between apostrophes, an apostrophe inside doubled; empty stays ''.
QString Testo(const QString& v) { return v.isEmpty() ? QStringLiteral("''") : SqlTestoQuotato(v); }

// The rate a VAT hook answers, as text. Empty means no rate; a text that is
// not a number raises EConversioneNumero before anything is written.
double AliquotaDaTesto(const QString& testo) { return testo.trimmed().isEmpty() ? 0.0 : TestoInNumero(testo); }

// False when the module has no PDittaF, so the CODIVA join is used then; true only when PDittaF
// reports FunzDecodificaCodIva as an enabled external function.
bool GancioIvaAbilitato(TDataModuleDocF& d)
{
    return d.PDittaF && d.PDittaF->FunzioneEsternaAbilitata(d.PDittaF->FunzDecodificaCodIva);
}

// Closes before clearing, so the old cursor is not left open under new text. Each item becomes one
// line of the statement, in order.
void NuovaQuery(fw::Query& q, std::initializer_list<QString> righe)
{
    q.close();
    q.sql().clear();
    for (const QString& r : righe) q.sql().add(r);
}

// The VAT groups of a document's lines. Tabella is the lines table,
// Collegamento its column holding the header ID. With the VAT hook on, rates
// and short descriptions come from the hook, otherwise from CODIVA.
std::vector<GruppoIva> LeggiGruppi(TDataModuleDocF& d, const QString& Tabella, const QString& Collegamento,
                                   const QString& ID, bool ConDescrizione)
{
    // Decided once, so the query shape and the decoding pass after it agree on where rates come
    // from.
    const bool Gancio = GancioIvaAbilitato(d);
    // Shares QueryAux1 with the header read in CalcolaTotaliFattura, which closes it before
    // calling here.
    fw::Query& q = d.QueryAux1;
    const QString id = SqlTestoQuotato(ID);
    // The hook path selects only the code and the sum; rates and descriptions are filled in per
    // code after the cursor is closed.
    if (Gancio) {
        // RIGHE and RIGHEFATTURECAR are always linked by CODICEFATTURA, whatever Collegamento
        // says; other tables use Collegamento.
        if (Tabella == QLatin1String("RIGHE"))
            NuovaQuery(q, {QStringLiteral("SELECT CODIVA,SUM(IMPORTO) AS IMPONIBILE FROM RIGHE"),
                           QStringLiteral("WHERE (CODICEFATTURA=") + id + QStringLiteral(")AND(CODIVA IS NOT NULL)")});
        else if (Tabella == QLatin1String("RIGHEFATTURECAR"))
            NuovaQuery(q, {QStringLiteral("SELECT CODIVA,SUM(IMPORTO) AS IMPONIBILE"),
                           QStringLiteral("FROM RIGHEFATTURECAR"),
                           QStringLiteral("WHERE (CODICEFATTURA=") + id + QStringLiteral(")AND(CODIVA IS NOT NULL)")});
        else
            NuovaQuery(q, {QStringLiteral("SELECT CODIVA,SUM(IMPORTO) AS IMPONIBILE FROM ") + Tabella,
                           QStringLiteral("WHERE (") + Collegamento + QStringLiteral("=") + id + QStringLiteral(")"),
                           QStringLiteral("AND(CODIVA IS NOT NULL)")});
        // GROUP BY and ORDER BY go after whichever WHERE lines the branch built.
        q.sql().add(QStringLiteral("GROUP BY CODIVA"));
        // Largest taxable amount first; the stable sort in CalcolaTotaliFattura keeps this order
        // among equal rates.
        q.sql().add(QStringLiteral("ORDER BY IMPONIBILE DESC"));
    } else {
        // With ConDescrizione the select list spans two lines and ends in a comma, so the SUM line
        // added next completes it.
        NuovaQuery(q, {ConDescrizione ? QStringLiteral("SELECT A.CODIVA,B.ALIQUOTA,B.DESCRIZIONERIDOTTA,")
                                      : QStringLiteral("SELECT A.CODIVA,B.ALIQUOTA,SUM(A.IMPORTO) AS IMPONIBILE")});
        if (ConDescrizione) q.sql().add(QStringLiteral("SUM(A.IMPORTO) AS IMPONIBILE"));
        // LEFT JOIN keeps lines whose code has no CODIVA row, so their amounts still count in a
        // group.
        q.sql().add(QStringLiteral("FROM ") + Tabella + QStringLiteral(" A LEFT JOIN CODIVA B ON"));
        q.sql().add(QStringLiteral("(A.CODIVA=B.CODICE)"));
        q.sql().add(QStringLiteral("WHERE (A.") + Collegamento + QStringLiteral("=") + id + QStringLiteral(")"));
        q.sql().add(QStringLiteral("AND(A.CODIVA IS NOT NULL)"));
        // The GROUP BY lists exactly the non-aggregated columns of the matching select list.
        q.sql().add(ConDescrizione ? QStringLiteral("GROUP BY A.CODIVA,B.ALIQUOTA,B.DESCRIZIONERIDOTTA")
                                   : QStringLiteral("GROUP BY A.CODIVA,B.ALIQUOTA"));
        q.sql().add(QStringLiteral("ORDER BY IMPONIBILE DESC"));
    }
    // A database error here is not caught in this file, so it leaves the function before any
    // header write.
    q.open();
    std::vector<GruppoIva> gruppi;
    for (q.first(); !q.eof(); q.next()) {
        GruppoIva g;
        g.CodIva = q.fieldByName(QStringLiteral("CODIVA"))->asInteger();
        // Each group's sum is rounded once here; every later figure is derived from this rounded
        // value.
        g.Imponibile = round2(q.fieldByName(QStringLiteral("IMPONIBILE"))->asFloat());
        if (!Gancio) {
            g.Aliquota = round2(q.fieldByName(QStringLiteral("ALIQUOTA"))->asFloat());
            if (ConDescrizione) g.DescrizioneRidotta = q.fieldByName(QStringLiteral("DESCRIZIONERIDOTTA"))->asString();
        }
        gruppi.push_back(g);
    }
    // Closed before the hook calls, leaving QueryAux1 free for the caller's next statement.
    q.close();
    // A hook answer that is not a number makes AliquotaDaTesto throw, so the header is left
    // untouched.
    if (Gancio) {
        for (GruppoIva& g : gruppi) {
            // The code is passed as decimal text, e.g. 22 becomes "22".
            const QString codice = QString::number(g.CodIva);
            g.Aliquota = round2(AliquotaDaTesto(d.PDittaF->DecodificaAliquotaCodIvaEst(codice)));
            if (ConDescrizione) g.DescrizioneRidotta = d.PDittaF->DecodificaDescrizioneRidottaCodIvaEst(codice);
        }
    }
    // Applies to both sources; shorter or empty descriptions are unchanged.
    for (GruppoIva& g : gruppi) g.DescrizioneRidotta.truncate(18);
    return gruppi;
}

// Runs the header update on QueryAux2; with Commit the transaction is
// committed, or rolled back on failure. A failure leaves its statement in
// "errore.sql" and shows Messaggio.
bool ScriviTestata(TDataModuleDocF& d, bool Commit, const QString& Messaggio)
{
    // IBTransaction1 of PTabX is the transaction committed or rolled back here.
    fw::Transaction& tr = *d.PTabX->IBTransaction1;
    try {
        d.QueryAux2.execSQL();
        // Without Commit neither commit nor rollback is issued here, not even on failure; the
        // caller settles the transaction.
        if (Commit) tr.commitRetaining();
        return true;
    } catch (const std::exception&) {
        // Saved before the rollback so the failing statement text is kept.
        d.QueryAux2.sql().saveToFile(FileErrore);
        if (Commit) {
            // A failing rollback is swallowed so that the message is still shown and false
            // returned.
            try {
                tr.rollbackRetaining();
            } catch (const std::exception&) {
            }
        }
        fw::ui::Messages::show(Messaggio, QString(), fw::ui::Icon::Error, fw::ui::Buttons::Ok);
        return false;
    }
}

// Invoices and purchase invoices. Acquisto: purchase invoice (no
// ARTICOLO15A/B, charges always in the last group).
bool CalcolaTotaliFattura(TDataModuleDocF& d, bool Acquisto, const QString& ID, bool Commit)
{
    // Header table that receives the UPDATE; the lines table is chosen the same way below.
    const QString Testata = Acquisto ? QStringLiteral("FATTURECAR") : QStringLiteral("FATTURE");

    fw::Query& h = d.QueryAux1;
    NuovaQuery(h, {QStringLiteral("SELECT PERCSCONTO,SCONTO2,SPESEBANCARIE,SPESETRASPORTO,")});
    if (Acquisto) {
        h.sql().add(QStringLiteral("SPESEIMBALLO,RITACC,ENASARCO FROM FATTURECAR"));
    } else {
        h.sql().add(QStringLiteral("SPESEIMBALLO,RITACC,ENASARCO,ARTICOLO15A,ARTICOLO15B"));
        h.sql().add(QStringLiteral("FROM FATTURE"));
    }
    h.sql().add(QStringLiteral("WHERE ID=") + SqlTestoQuotato(ID));
    h.open();
    // With no header row every value reads 0, so totals are still computed and the UPDATE then
    // matches no row. A NULL column also reads 0.
    auto valore = [&h](const char* campo) {
        if (h.isEmpty()) return 0.0;
        fw::Field* f = h.fieldByName(QString::fromLatin1(campo));
        return f->isNull() ? 0.0 : f->asFloat();
    };
    if (!h.isEmpty()) h.first();
    const double PercSconto = valore("PERCSCONTO");
    const double Sconto2 = valore("SCONTO2");
    // The three charges are summed into one amount that only GruppoSpese receives.
    const double Spese = valore("SPESEBANCARIE") + valore("SPESETRASPORTO") + valore("SPESEIMBALLO");
    const double RitAcc = valore("RITACC");
    const double Enasarco = valore("ENASARCO");
    // The purchase header query selects no ARTICOLO15A/B, so they are zero there.
    const double Art15A = Acquisto ? 0.0 : valore("ARTICOLO15A");
    const double Art15B = Acquisto ? 0.0 : valore("ARTICOLO15B");
    // Closed before LeggiGruppi reopens QueryAux1 with its own statement.
    h.close();
    // Combined discount percentage: the second discount applies to what is left after the first.
    // E.g. PercSconto 10 and Sconto2 5 give 10 + 90*5/100 = 14.5.
    const double D = PercSconto + (100 - PercSconto) * Sconto2 / 100;

    std::vector<GruppoIva> gruppi =
        LeggiGruppi(d, Acquisto ? QStringLiteral("RIGHEFATTURECAR") : QStringLiteral("RIGHE"),
                    QStringLiteral("CODICEFATTURA"), ID, true);
    // Checked before any SQL is built, so nothing is written for such a document.
    if (int(gruppi.size()) > MaxGruppi) {
        fw::ui::Messages::show(QStringLiteral("Superato il numero massimo di codici IVA gestibili"), QString(),
                               fw::ui::Icon::Error, fw::ui::Buttons::Ok);
        return false;
    }

    // Highest rate first; groups of equal rate keep the order of the query
    // (largest taxable amount first).
    std::stable_sort(gruppi.begin(), gruppi.end(),
                     [](const GruppoIva& a, const GruppoIva& b) { return a.Aliquota > b.Aliquota; });

    // The group that takes the charges: a purchase invoice's last group; an
    // invoice's last group with a VAT code above 0 (none: no group takes them).
    int GruppoSpese = -1;
    // Keeps the last qualifying index. Invoice groups with codes 22, 10, 0 after sorting give
    // index 1; a purchase invoice takes the last index, or -1 with no groups.
    for (int i = 0; i < int(gruppi.size()); ++i)
        if (Acquisto || gruppi[i].CodIva > 0) GruppoSpese = i;

    fw::Query& u = d.QueryAux2;
    // "ID=ID" changes nothing; it lets every later assignment start with a comma.
    NuovaQuery(u, {QStringLiteral("UPDATE ") + Testata + QStringLiteral(" SET"), QStringLiteral("ID=ID")});
    double TotaleMerce = 0, TotaleImponibile = 0, TotaleIva = 0;
    // All five slots are always written; slots beyond the groups are set to NULL, clearing values
    // from any earlier calculation.
    for (int i = 0; i < MaxGruppi; ++i) {
        const QString n = QString::number(i + 1);
        // E.g. slot 2 and IMPOSTA produce the line ",IMPOSTA2=<value>".
        auto riga = [&u, &n](const char* colonna, const QString& valore) {
            u.sql().add(QLatin1Char(',') + QString::fromLatin1(colonna) + n + QLatin1Char('=') + valore);
        };
        const QString Null = QStringLiteral("NULL");
        if (i >= int(gruppi.size())) {
            for (const char* c : {"IMPONIBILE", "CODIVA", "PERCIVA", "IMPOSTA", "ESENZIONE"}) riga(c, Null);
            continue;
        }
        const GruppoIva& g = gruppi[i];
        TotaleMerce += g.Imponibile;
        // Discount applied per group, e.g. Imponibile 200 with D 14.5 gives 200 - 2*14.5 = 171;
        // the charge group then adds Spese, e.g. 10 gives 181.
        double T = round2(g.Imponibile - g.Imponibile / 100 * D);
        if (i == GruppoSpese) T = round2(T + Spese);
        TotaleImponibile += T;
        riga("IMPONIBILE", Numero(T));
        // The VAT code is written as a quoted text literal.
        riga("CODIVA", QLatin1Char('\'') + QString::number(g.CodIva) + QLatin1Char('\''));
        // Tax is taken on the group's amount after discount and charges, e.g. 22 on 181 gives
        // 39.82. A rate of 0 or less writes no rate or tax and puts the short description in
        // ESENZIONE.
        if (g.Aliquota > 0) {
            const double I = round2(g.Aliquota * (T / 100));
            TotaleIva += I;
            riga("PERCIVA", Numero(round2(g.Aliquota)));
            riga("IMPOSTA", Numero(I));
            riga("ESENZIONE", Null);
        } else {
            QString esenzione = g.DescrizioneRidotta;
            // Commas in the description become points before it is quoted.
            esenzione.replace(QLatin1Char(','), QLatin1Char('.'));
            riga("PERCIVA", Null);
            riga("IMPOSTA", Null);
            riga("ESENZIONE", Testo(esenzione));
        }
    }
    // Built from sums of per-group values that were already rounded; rounded once more when
    // written.
    const double Documento = TotaleImponibile + TotaleIva + Art15A - Art15B;
    u.sql().add(QStringLiteral(",TOTALEMERCE=") + Numero(round2(TotaleMerce)));
    // NETTOMERCE applies D to the total goods in one step, so rounding can make it differ from the
    // sum of the per-group amounts.
    u.sql().add(QStringLiteral(",NETTOMERCE=") + Numero(round2(TotaleMerce - TotaleMerce / 100 * D)));
    u.sql().add(QStringLiteral(",TOTALEIMPONIBILE=") + Numero(round2(TotaleImponibile)));
    u.sql().add(QStringLiteral(",TOTALEIVA=") + Numero(round2(TotaleIva)));
    u.sql().add(QStringLiteral(",TOTALEDOCUMENTO=") + Numero(round2(Documento)));
    // Withholding and ENASARCO are subtracted as read from the header, not recomputed.
    u.sql().add(QStringLiteral(",TOTNETTODAPAGARE=") + Numero(round2(Documento - RitAcc - Enasarco)));
    u.sql().add(QStringLiteral("WHERE ID=") + SqlTestoQuotato(ID));

    return ScriviTestata(d, Commit, QStringLiteral("Errore interno durante il calcolo degli imponibili e delle imposte"));
}

} // namespace

// Sales invoice: header FATTURE, lines RIGHE; charges go to the last group with a VAT code above
// 0.
bool TDataModuleDocF::CalcolaImportiTotaliFattura(const QString& ID, bool Commit)
{
    return CalcolaTotaliFattura(*this, false, ID, Commit);
}

// Purchase invoice: header FATTURECAR, lines RIGHEFATTURECAR; no ARTICOLO15 amounts, and charges
// go to the last group.
bool TDataModuleDocF::CalcolaImportiTotaliFatturaCar(const QString& ID, bool Commit)
{
    return CalcolaTotaliFattura(*this, true, ID, Commit);
}

// Retail receipts: groups from RCORRISP linked by CODICEDOCUMENTO, with no header discounts or
// charges and no limit on the number of groups; only two header totals of CORRISP are written.
bool TDataModuleDocF::CalcolaTotIvatoCorrisp(const QString& ID, bool Commit)
{
    const std::vector<GruppoIva> gruppi =
        LeggiGruppi(*this, QStringLiteral("RCORRISP"), QStringLiteral("CODICEDOCUMENTO"), ID, false);
    double TotaleImponibile = 0, TotaleIva = 0;
    for (const GruppoIva& g : gruppi) {
        TotaleImponibile += g.Imponibile;
        // Only a rate whose integer part is not negative adds tax. Each group's tax is rounded on
        // its own, e.g. 100 at 10 adds 10.00.
        if (std::trunc(g.Aliquota) >= 0) TotaleIva += round2(g.Imponibile / 100 * g.Aliquota);
    }
    // TOTALEIVATO is the taxable total plus the summed tax.
    NuovaQuery(QueryAux2, {QStringLiteral("UPDATE CORRISP SET"), QStringLiteral("ID=ID"),
                           QStringLiteral(",TOTALEIMPONIBILE=") + Numero(round2(TotaleImponibile)),
                           QStringLiteral(",TOTALEIVATO=") + Numero(round2(TotaleImponibile + TotaleIva)),
                           QStringLiteral("WHERE ID=") + SqlTestoQuotato(ID)});
    return ScriviTestata(*this, Commit, QStringLiteral("Errore interno durante il calcolo dei totali"));
}
