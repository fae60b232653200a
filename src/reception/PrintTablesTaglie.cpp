// Size-grid layout: one row per article with up to 24 sizes, each a label
// and the quantity ordered in that size, and the article's total.
#include "reception/PrintTables.h"
#include "reception/PrintTablesSql.h"
#include "fw/ui/Messages.h"
#include <cmath>
#include <stdexcept>
#include <vector>

using namespace printtables;

namespace {

// Each failing insert reports its SQL to this file through EseguiRiga, while the text of each
// select run here is written to FileQuery.
const QString FileErrore = QStringLiteral("errore.sql");
const QString FileQuery = QStringLiteral("query.sql");
const QString MsgTestate = QStringLiteral("Errore interno durante il popolamento della tabella testate di appoggio per la stampa");
const QString MsgRighe = QStringLiteral("Errore interno durante il popolamento della tabella righe di appoggio per la stampa");

// One entry per article of the order, gathered in step 1 and read again in step 3, so every lookup
// of sizes is done before any row is inserted.
struct Articolo {
    QString codice;
    // Holds a SQL fragment that begins with a comma and is pasted after the DESCRIZIONE column of
    // the row query.
    QString colonne;          // the 24 size columns T1..T24 of the row query
    QStringList etichette;    // 24 labels
    // Stored ten times the printed size: 360 prints as 36 and 365 as the half that follows it.
    // Step 3 writes it divided by 10 into TAGLIA.
    int inizio = 0;           // first size of the half-size grid, 0 on operative sizes
};

void errore(const QString& testo)
{
    fw::ui::Messages::show(testo, QString(), fw::ui::Icon::Error, fw::ui::Buttons::Ok);
}

// Surrounding blanks are ignored, and n is written only when the text parses, so a failed parse
// leaves the caller's value as it was.
bool intero(const QString& s, int* n = nullptr)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    if (ok && n) *n = v;
    return ok;
}

// Unlike intero, it throws instead of returning false, and the error leaves PopolaTabelleTaglie
// without any row being inserted.
int comeIntero(const QString& s)
{
    int n = 0;
    if (!intero(s, &n)) throw std::runtime_error(("'" + s + "' is not a valid integer value").toStdString());
    return n;
}

// The subquery sums the quantities of this article in the same document whose ESTENSIONECODICE
// equals estensione, and names the result Tj so that step 3 can read it back by name.
QString colonnaTaglia(const QString& estensione, const QString& codice, int j)
{
    return QStringLiteral(",(SELECT SUM(S.QUANTITAINCIFRE) FROM RIGHEORDC AS S WHERE S.CODICEARTICOLO=R.CODICEARTICOLO ")
           + QStringLiteral("AND S.ESTENSIONECODICE=") + Letterale(estensione)
           + QStringLiteral(" AND S.CODICEDOCUMENTO=R.CODICEDOCUMENTO AND S.CODICEARTICOLO=") + Letterale(codice)
           + QStringLiteral(" GROUP BY S.ESTENSIONECODICE) AS T") + QString::number(j);
}

// A sum as a whole number, quoted; NULL (or the given text) when empty.
QString pezzi(const fw::Field* f, const QString& seVuoto)
{
    // An empty field, such as a size nobody ordered, gives seVuoto. Otherwise the sum is rounded
    // to the nearest whole number: 2.5 becomes '3'.
    if (f->asString().isEmpty()) return seVuoto;
    return Letterale(QString::number(std::llround(f->asFloat())));
}

} // namespace

bool TStampaOrdCTabelle::PopolaTabelleTaglie()
{
    // Clamps to at least 1 so that the page break in step 3 still moves forward when the setting
    // is zero or negative.
    const int R = RighePerPagina < 1 ? 1 : RighePerPagina;
    bool ok = true;
    fw::Query& q = QueryAux1;
    fw::Query& q3 = QueryAux3;

    // 1. The articles and their sizes.
    std::vector<Articolo> articoli;
    q.close();
    q.sql().clear();
    // Groups the order's lines by article. MIN and MAX of ESTENSIONECODICE give the smallest and
    // largest size ordered, which the half-size grid needs.
    q.sql() << QStringLiteral("SELECT MIN(ESTENSIONECODICE),MAX(ESTENSIONECODICE),CODICEARTICOLO FROM RIGHEORDC")
            << QStringLiteral("WHERE CODICEDOCUMENTO=") + Letterale(IDOrdine) + QStringLiteral(" AND CODICEARTICOLO is NOT NULL")
            << QStringLiteral("GROUP BY CODICEARTICOLO");
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString minimo = q.field(0)->asString();
        const QString massimo = q.field(1)->asString();
        Articolo a;
        a.codice = q.field(2)->asString();
        bool operativa = false;

        q3.close();
        q3.sql().clear();
        q3.sql() << QStringLiteral("SELECT CLASSIFICAZIONE5 FROM ANAMAG WHERE CODICE=") + Letterale(a.codice);
        q3.open();
        // An article missing from ANAMAG, or one with no CLASSIFICAZIONE5, falls through to the
        // half-size grid.
        const QString insieme = q3.isEmpty() ? QString() : q3.fieldByName(QStringLiteral("CLASSIFICAZIONE5"))->asString();
        q3.close();

        if (!insieme.isEmpty()) {
            q3.sql().clear();
            q3.sql() << QStringLiteral("SELECT CLASSIFICAZIONE5 FROM ANAMAG WHERE CODICE=") + Letterale(a.codice) + QLatin1Char(' ');
            q3.open();
            for (q3.first(); !q3.eof(); q3.next()) {
                if (q3.fieldByName(QStringLiteral("CLASSIFICAZIONE5"))->asString() != insieme) {
                    errore(QStringLiteral("Attenzione: l'articolo ") + a.codice
                           + QStringLiteral(" ha una taglia operativa non omogenea per tutte le taglie"));
                    break;
                }
            }
            q3.close();

            q3.sql().clear();
            // NRIGA fixes the column order: the n-th operative size goes into Tn and TAGLIAnn.
            q3.sql() << QStringLiteral("SELECT * FROM TAGLIEOPERATIVE WHERE CODICE=") + Letterale(insieme)
                            + QStringLiteral(" ORDER BY NRIGA");
            q3.open();
            int j = 1;
            // Sizes past the 24 columns of the row table are not printed.
            for (q3.first(); !q3.eof() && j <= MaxTaglie; q3.next()) {
                const QString est = q3.fieldByName(QStringLiteral("DESCRIZIONE2"))->asString();
                int e = 0, mn = 0;
                // Only the first operative size is compared with the smallest size ordered, and
                // only when both parse as integers. A mismatch gives a warning but the article is
                // still built.
                if (j == 1 && intero(est, &e) && intero(minimo, &mn) && e > mn)
                    errore(QStringLiteral("Attenzione: l'articolo ") + a.codice
                           + QStringLiteral(" ha una taglia operativa minima impostata più grande della taglia minima da stampare"));
                a.etichette << q3.fieldByName(QStringLiteral("DESCRIZIONE1"))->asString();
                a.colonne += colonnaTaglia(est, a.codice, j);
                ++j;
            }
            q3.close();
            // j > 1 means at least one operative size was found. The remaining columns up to
            // MaxTaglie get NULL and an empty label, so the row query always yields
            // T1..TMaxTaglie. An empty TAGLIEOPERATIVE set leads to the half-size grid instead.
            if (j > 1) {
                operativa = true;
                for (; j <= MaxTaglie; ++j) {
                    a.etichette << QString();
                    a.colonne += QStringLiteral(",NULL AS T") + QString::number(j);
                }
            }
        }

        if (!operativa) {
            a.colonne.clear();
            a.etichette.clear();
            // A non-integer minimum throws out of the whole fill. A half size is moved down to the
            // whole size before it: minimo 365 gives inizio 360.
            int inizio = minimo.isEmpty() ? 360 : comeIntero(minimo);
            if (inizio % 10 != 0) inizio -= 5;
            // 115 is 5 times 23, the distance from the first to the 24th column. With inizio 360,
            // a maximum of 480 warns, because 475 is the last size that fits.
            if (!massimo.isEmpty() && comeIntero(massimo) - inizio > 115)
                errore(QStringLiteral("Attenzione: l'articolo ") + a.codice
                       + QStringLiteral(" ha troppa differenza tra la taglia minima e massima quindi non comparirà interamente nel report!"));
            for (int j = 1; j <= MaxTaglie; ++j) {
                const int t = inizio + 5 * (j - 1);
                a.colonne += colonnaTaglia(QString::number(t), a.codice, j);
                // With inizio 360: column 1 is 360, labelled 36; column 2 is 365, labelled 1/2;
                // column 24 is 475, labelled 1/2.
                a.etichette << (t % 10 != 0 ? QStringLiteral("1/2") : QString::number(t / 10));
            }
            a.inizio = inizio;
        }
        articoli.push_back(std::move(a));
    }
    q.close();

    // EseguiRiga receives ok by reference. The header loop stops once ok is false, and the final
    // commit depends on it.
    auto esegui = [this, &ok](const QStringList& istruzione, const QString& messaggio) {
        EseguiRiga(istruzione, FileErrore, messaggio, ok);
    };

    // 2. The header.
    q.sql().clear();
    q.sql() << QStringLiteral("SELECT NDOCUMENTO,T.DATADOCUMENTO,T.NOTE AS NOTE1,V.DESCRIZIONE AS DESCRIZIONEVETTORE,CT.DESCRIZIONE AS CAUSALETRASPORTO,T.DATAINIZIOTRASP,T.ORAINIZIOTRASP,T.TRASPORTOACURA,P.DESCRIZIONE AS PORTO,T.PESO,T.COLLI,T.ASPETTOBENI,")
            << QStringLiteral("T.OPERATORE,O.DESCRIZIONE AS OPERATOREDESCRIZIONE,T.CODICECLIENTE,")
            << QStringLiteral("C.PI,C.RAGSOC,C.INDIRIZZO,C.CAP,C.CITTA,C.PROVINCIA,C.NAZIONE,T.RAGSOCDEST,T.INDIRIZZODEST,T.CAPDEST,T.CITTADEST,T.PROVINCIADEST,T.NAZIONEDEST,T.INFO1,T.INFO2")
            << QStringLiteral("FROM ORDC as T")
            << QStringLiteral("LEFT JOIN VETTORI as V ON T.VETTORE=V.CODICE")
            << QStringLiteral("LEFT JOIN CAUTRAS as CT ON T.CAUSALETRASPORTO=CT.CODICE")
            << QStringLiteral("LEFT JOIN PORTO as P ON T.PORTO=P.CODICE")
            << QStringLiteral("LEFT JOIN CLIENTI as C ON T.CODICECLIENTE=C.CODICE")
            << QStringLiteral("LEFT JOIN OPERATOR as O ON T.OPERATORE=O.CODICE")
            << QStringLiteral(" WHERE T.ID=") + Letterale(IDOrdine);
    q.sql().saveToFile(FileQuery);
    q.open();
    // Bound to q, so the same helper reads the fields of the row query in step 3 after q is
    // reopened.
    auto f = [&q](const char* nome) { return q.fieldByName(QLatin1String(nome)); };
    // One header row is written per row the query returns, each on its own page number starting at
    // 1.
    int pagina = 1;
    for (q.first(); !q.eof() && ok; q.next()) {
        const QString colli = f("COLLI")->asString();
        QStringList s;
        s << QStringLiteral("INSERT INTO ") + NomeTabellaTestate()
                 + QStringLiteral(" (NPAGINA,NDOCUMENTO,DATADOCUMENTO,NOTE1,DESCRIZIONEVETTORE,CAUSALETRASPORTO,DATAINIZIOTRASP,ORAINIZIOTRASP,TRASPORTOACURA,PORTO,PESO,COLLI,ASPETTOBENI,OPERATORE,OPERATOREDESCRIZIONE,")
          << QStringLiteral("INFO1,INFO2,CODICECLIENTE,")
          << QStringLiteral("PI,RAGSOC,INDIRIZZO,CAP,CITTA,PROVINCIA,NAZIONE,RAGSOCDEST,INDIRIZZODEST,CAPDEST,CITTADEST,PROVINCIADEST,NAZIONEDEST) VALUES(");
        // The order must match the column list above. COLLI becomes 0 when empty and goes through
        // testoN otherwise.
        const QStringList valori = {
            Letterale(QString::number(pagina)), valA(f("NDOCUMENTO")), valD(f("DATADOCUMENTO")), valA(f("NOTE1")),
            valA(f("DESCRIZIONEVETTORE")), valA(f("CAUSALETRASPORTO")), valD(f("DATAINIZIOTRASP")),
            valA(f("ORAINIZIOTRASP")), valA(f("TRASPORTOACURA")), valA(f("PORTO")), valN(f("PESO")),
            colli.isEmpty() ? QStringLiteral("0") : testoN(colli), valA(f("ASPETTOBENI")), valQ(f("OPERATORE")),
            valA(f("OPERATOREDESCRIZIONE")), valN(f("INFO1")), valN(f("INFO2")), valA(f("CODICECLIENTE")),
            valA(f("PI")), valA(f("RAGSOC")), valA(f("INDIRIZZO")), valA(f("CAP")), valA(f("CITTA")),
            valA(f("PROVINCIA")), valA(f("NAZIONE")), valA(f("RAGSOCDEST")), valA(f("INDIRIZZODEST")),
            valA(f("CAPDEST")), valA(f("CITTADEST")), valA(f("PROVINCIADEST")), valA(f("NAZIONEDEST")),
        };
        // Values are joined with commas, and the last one closes the VALUES parenthesis.
        for (int i = 0; i < valori.size(); ++i) s << valori[i] + (i + 1 == valori.size() ? QLatin1Char(')') : QLatin1Char(','));
        esegui(s, MsgTestate);
        ++pagina;
    }
    q.close();

    // 3. One row per article; a failed row does not stop the next ones.
    QStringList insRiga;
    {
        // Produces name pairs such as TAGLIA01,T01, with a trailing comma. The three ranges only
        // split the text across lines, and TOTALEPEZZI follows the last comma.
        auto coppie = [](int da, int a) {
            QString s;
            for (int j = da; j <= a; ++j) {
                const QString nn = QStringLiteral("%1").arg(j, 2, 10, QLatin1Char('0'));
                s += QStringLiteral("TAGLIA") + nn + QStringLiteral(",T") + nn + QLatin1Char(',');
            }
            return s;
        };
        insRiga << QStringLiteral("INSERT INTO ") + NomeTabellaRighe() + QStringLiteral(" (NPAGINA,NRIGA,")
                << QStringLiteral("CODICEARTICOLO,DESCRIZIONE,TAGLIA,") + coppie(1, 7) << coppie(8, 17)
                << coppie(18, 24) + QStringLiteral("TOTALEPEZZI) VALUES(");
    }
    pagina = 1;
    int riga = 1;
    for (const Articolo& a : articoli) {
        q.close();
        q.sql().clear();
        q.sql() << QStringLiteral("SELECT DISTINCT")
                << QStringLiteral(" R.CODICEARTICOLO,R.DESCRIZIONE AS DESCRIZIONE ") + a.colonne
                << QStringLiteral(",(SELECT SUM(S.QUANTITAINCIFRE) FROM RIGHEORDC AS S WHERE S.CODICEARTICOLO=R.CODICEARTICOLO AND S.CODICEDOCUMENTO=R.CODICEDOCUMENTO GROUP BY S.CODICEARTICOLO) AS TOTALEPEZZI")
                << QStringLiteral(" FROM RIGHEORDC as R")
                << QStringLiteral(" WHERE R.CODICEDOCUMENTO=") + Letterale(IDOrdine) + QStringLiteral(" AND R.CODICEARTICOLO=")
                       + Letterale(a.codice);
        q.sql().saveToFile(FileQuery);
        q.open();
        q.first();

        // The page break comes before the insert. With R = 25 the 26th article is written as page
        // 2, row 1.
        if (riga > R) {
            ++pagina;
            riga = 1;
        }
        QStringList valori;
        valori << Letterale(QString::number(pagina)) << Letterale(QString::number(riga)) << valA(f("CODICEARTICOLO"))
               << valA(f("DESCRIZIONE")) << Letterale(QString::number(a.inizio / 10.0, 'g', 12));
        // Each size adds its label and then its quantity, in the order of the TAGLIAnn,Tnn pairs
        // in insRiga.
        for (int j = 1; j <= MaxTaglie; ++j)
            valori << Letterale(a.etichette.value(j - 1))
                   << pezzi(q.fieldByName(QStringLiteral("T") + QString::number(j)), Null);
        // An article with no quantities gets a total of '0' rather than NULL.
        valori << pezzi(f("TOTALEPEZZI"), QStringLiteral("'0'"));
        QStringList s = insRiga;
        for (int i = 0; i < valori.size(); ++i) s << valori[i] + (i + 1 == valori.size() ? QLatin1Char(')') : QLatin1Char(','));
        esegui(s, MsgRighe);
        ++riga;
    }
    q.close();

    // A failed fill leaves its other rows pending until the next commit or
    // rollback of Transazione2.
    if (ok && Transazione2.active()) Transazione2.commitRetaining();
    return ok;
}
