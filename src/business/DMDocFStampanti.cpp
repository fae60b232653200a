// Printer check, field sequences of data-entry forms and small look-ups.
#include "business/DMDocF.h"
#include "foundation/SqlLiterals.h"
#include "foundation/TabX.h"
#include "fw/db/Database.h"
#include "fw/db/Identifier.h"
#include "fw/platform/Printers.h"
#include <QLineEdit>
#include <QWidget>

// Returns true when an installed printer's identity matches Stampante, ignoring case. If the
// printers cannot be listed, the result is false, the same as for a printer that is not installed.
bool TDataModuleDocF::VerificaEsistenzaStampante(const QString& Stampante)
{
    QList<fw::platform::PrinterInfo> Lista;
    try {
        Lista = fw::platform::Printers::installed();
    } catch (...) {
        return false;
    }
    for (const fw::platform::PrinterInfo& p : Lista) {
        // The driver as a file name without extension; the name at most 255 characters.
        const qsizetype punto = p.driver.indexOf(QLatin1Char('.'));
        // Each entry is normalised before its identity is compared. For example, the driver
        // "pscript5.dll" becomes "pscript5", a name longer than 255 characters is cut to 255, and
        // the port is kept as it is.
        const fw::platform::PrinterInfo voce{p.name.left(255), punto >= 0 ? p.driver.left(punto) : p.driver, p.port};
        if (voce.identity().compare(Stampante, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// Appends the field sequence of TipoLinea from SEQINVIO, ordered by source field. The lists are
// not cleared first, so calling this twice duplicates the entries. ListaOrigine and
// ListaDestinazione grow together, so matching indexes pair a source with its destination, which
// ImpostaFocus relies on. The other lists hold only the sources flagged "1". ListaEcc may be null.
void TDataModuleDocF::CaricaListeFocus(const QString& TipoLinea, QStringList& ListaOrigine,
                                       QStringList& ListaDestinazione, QStringList& ListaDecodifica,
                                       QStringList& ListaNuovoRecord, QStringList* ListaEcc)
{
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT CAMPOORIGINE,CAMPODESTINAZIONE,DECODIFICAARTICOLO,"));
    QueryAux1.sql().add(QStringLiteral("NUOVORECORD,ABILITAECC"));
    QueryAux1.sql().add(QStringLiteral("FROM SEQINVIO"));
    QueryAux1.sql().add(QStringLiteral("WHERE TIPOLINEA=") + SqlTestoQuotato(TipoLinea, SqlVuoto::TestoVuoto));
    QueryAux1.sql().add(QStringLiteral("ORDER BY CAMPOORIGINE"));
    QueryAux1.open();
    for (QueryAux1.first(); !QueryAux1.eof(); QueryAux1.next()) {
        const QString Origine = QueryAux1.fieldByName(QStringLiteral("CAMPOORIGINE"))->asString();
        ListaOrigine.append(Origine);
        ListaDestinazione.append(QueryAux1.fieldByName(QStringLiteral("CAMPODESTINAZIONE"))->asString());
        if (QueryAux1.fieldByName(QStringLiteral("DECODIFICAARTICOLO"))->asString() == QLatin1String("1"))
            ListaDecodifica.append(Origine);
        if (QueryAux1.fieldByName(QStringLiteral("NUOVORECORD"))->asString() == QLatin1String("1"))
            ListaNuovoRecord.append(Origine);
        if (ListaEcc && QueryAux1.fieldByName(QStringLiteral("ABILITAECC"))->asString() == QLatin1String("1"))
            ListaEcc->append(Origine);
    }
    QueryAux1.close();
}

namespace {

// A widget's data binding is the dynamic property "dataField"; it is empty when the property is
// not set.
QString CampoDati(const QWidget* w)
{
    return w->property("dataField").toString();
}

// Collects all descendant line edits, not only direct children, and keeps only those bound to a
// data field.
QList<QLineEdit*> EditDati(QWidget* Form)
{
    QList<QLineEdit*> r;
    for (QLineEdit* e : Form->findChildren<QLineEdit*>())
        if (!CampoDati(e).isEmpty()) r.append(e);
    return r;
}

// A widget can take focus here only when it accepts tab focus, is visible relative to the form,
// and is enabled.
bool Candidato(QWidget* Form, const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(Form) && w->isEnabled();
}

} // namespace

// With Primo set, focuses the first bound, focusable edit in the form's focus chain and returns
// true even when there is none. Otherwise it finds the edit named NomeControllo, looks up its data
// field in ListaOrigine, and focuses the edit bound to the destination at the same index.
bool TDataModuleDocF::ImpostaFocus(QWidget* Form, const QString& NomeControllo, bool Primo,
                                   const QStringList& ListaOrigine, const QStringList& ListaDestinazione)
{
    if (!Form) return false;
    const QList<QLineEdit*> Edit = EditDati(Form);

    if (Primo) {
        // Lowest tab order = first in the form's focus chain.
        QWidget* w = Form->nextInFocusChain();
        // The walk stops when it comes back to the form, reaches null, or has taken 100000 steps,
        // so a focus chain that never returns to Form cannot loop forever.
        for (int giri = 0; w && w != Form && giri < 100000; ++giri, w = w->nextInFocusChain()) {
            auto* e = qobject_cast<QLineEdit*>(w);
            if (e && Edit.contains(e) && Candidato(Form, e)) {
                e->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        return true;
    }

    QLineEdit* Corrente = nullptr;
    for (QLineEdit* e : Edit)
        if (e->objectName() == NomeControllo) {
            Corrente = e;
            break;
        }
    if (!Corrente) return false;

    // indexOf takes the first match, so a source listed twice always uses its first destination.
    // The bounds check covers lists of different lengths. Example: sources [CODICE, QTA] and
    // destinations [QTA, PREZZO]; from the edit bound to QTA, focus moves to the one bound to
    // PREZZO.
    const int i = ListaOrigine.indexOf(CampoDati(Corrente));
    if (i < 0 || i >= ListaDestinazione.size()) return false;
    const QString Destinazione = ListaDestinazione.at(i);
    // If the destination edit is hidden or disabled, nothing else is tried and false is returned.
    for (QLineEdit* e : Edit)
        if (Candidato(Form, e) && CampoDati(e) == Destinazione) {
            e->setFocus(Qt::TabFocusReason);
            return true;
        }
    return false;
}

// The settings are keyed by Contesto followed by Codice. For example, Contesto "DDT" with Codice
// "3" reads ChiamateEsterneAbilitaDDT3 and the three related values. Only "1" enables the call,
// and when false is returned the output strings are left untouched.
bool TDataModuleDocF::ProceduraEsternaPersonalizzata(const QString& Contesto, const QString& Codice,
                                                     QString& NomeDll, QString& NomeFunzione, QString& Etichetta)
{
    const QString Chiave = Contesto + Codice;
    if (ValoreTabX(QStringLiteral("ChiamateEsterneAbilita") + Chiave, false) != QLatin1String("1")) return false;
    NomeDll = ValoreTabX(QStringLiteral("ChiamateEsterneDLL") + Chiave, false);
    NomeFunzione = ValoreTabX(QStringLiteral("ChiamateEsterneFunzione") + Chiave, false);
    Etichetta = ValoreTabX(QStringLiteral("ChiamateEsterneEtichetta") + Chiave, false);
    return true;
}

// Takes the line name from Linea or, when that is empty, from the LINEA column of row ID in
// Tabella. It returns false only when no line name is found, leaving Magazzino empty and Collegato
// false. Otherwise Magazzino holds the warehouse linked to the line or, if there is none, MagF's
// current warehouse.
bool TDataModuleDocF::MagazzinoDellaLinea(const QString& Linea, const QString& Tabella, const QString& ID,
                                          QString& Magazzino, bool& Collegato)
{
    Magazzino.clear();
    Collegato = false;
    QString L = Linea;
    if (L.isEmpty()) {
        QueryAux2.close();
        QueryAux2.sql().clear();
        // The table name is a variable part of the statement, so it goes through quoteIdentifier
        // rather than being quoted as a text value.
        QueryAux2.sql().add(QStringLiteral("SELECT LINEA FROM ") + fw::quoteIdentifier(Tabella)
                            + QStringLiteral(" WHERE ID=") + SqlTestoQuotato(ID, SqlVuoto::TestoVuoto));
        QueryAux2.open();
        if (!QueryAux2.isEmpty()) {
            QueryAux2.first();
            L = QueryAux2.fieldByName(QStringLiteral("LINEA"))->asString();
        }
        QueryAux2.close();
    }
    if (L.isEmpty()) return false;

    QueryAux2.close();
    QueryAux2.sql().clear();
    QueryAux2.sql().add(QStringLiteral("SELECT MAGAZZINOCOLLEGATO FROM LINEE WHERE NOME=") +
                        SqlTestoQuotato(L, SqlVuoto::TestoVuoto));
    QueryAux2.open();
    if (!QueryAux2.isEmpty()) {
        QueryAux2.first();
        Magazzino = QueryAux2.field(0)->asString();
    }
    QueryAux2.close();
    Collegato = !Magazzino.isEmpty();
    // Collegato records whether the warehouse came from the line, before the empty value is
    // replaced by the current warehouse.
    if (!Collegato) Magazzino = MagF->MagazzinoCorrente;
    return true;
}

QString TDataModuleDocF::MagazzinoLinea(const QString& Linea, const QString& Tabella, const QString& ID)
{
    QString Magazzino;
    bool Collegato = false;
    // The success flag is ignored, so when no line is found the result is simply an empty string.
    MagazzinoDellaLinea(Linea, Tabella, ID, Magazzino, Collegato);
    return Magazzino;
}

// With a line the label is always given, even when the current warehouse is empty.
QString TDataModuleDocF::MagazzinoLineaLabel(const QString& Linea, const QString& Tabella, const QString& ID)
{
    QString Magazzino;
    bool Collegato = false;
    // When no line is found the result is empty rather than a label.
    if (!MagazzinoDellaLinea(Linea, Tabella, ID, Magazzino, Collegato)) return QString();
    return QStringLiteral("MAGAZZINO: ") + Magazzino + QStringLiteral(" ") +
           (Collegato ? QStringLiteral("(COLLEGATO ALLA LINEA)") : QStringLiteral("(MAGAZZINO CORRENTE)"));
}

// Three look-ups in turn: the code of the article's classification at the configured level, the
// code of the customer's zone, and then the agent set for that classification and zone in
// CLASSZONAAGE. The result is empty when any step yields nothing.
QString TDataModuleDocF::RicavaAgenteZona(const QString& CodiceArticolo, const QString& Estensione,
                                          const QString& CodiceCliente)
{
    QString Result;
    QString n = PTabX->GetV(QStringLiteral("ClassificazionePerZonaAgente"));
    // The level defaults to 1 and is pasted into table and column names; for example "2" joins the
    // table CLASSIFICAZIONE2 on A.CLASSIFICAZIONE2.
    if (n.isEmpty()) n = QStringLiteral("1");

    // Runs whatever SQL is currently loaded and returns the first column of the first row, or an
    // empty string. It always closes the query, so the next statement can be loaded at once.
    auto primo = [this]() {
        QueryAux1.open();
        QString v;
        if (!QueryAux1.isEmpty()) {
            QueryAux1.first();
            v = QueryAux1.field(0)->asString();
        }
        QueryAux1.close();
        return v;
    };

    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT B.CODICE"));
    // The join is on the description, because ANAMAG holds the classification's description and
    // B.CODICE turns it into a code. A description with no match gives a null code through the
    // LEFT JOIN.
    QueryAux1.sql().add(QStringLiteral("FROM ANAMAG A LEFT JOIN CLASSIFICAZIONE") + n + QStringLiteral(" B ON"));
    QueryAux1.sql().add(QStringLiteral("(A.CLASSIFICAZIONE") + n + QStringLiteral("=B.DESCRIZIONE)"));
    QueryAux1.sql().add(QStringLiteral("WHERE (A.CODICE=") +
                            SqlTestoQuotato(CodiceArticolo, SqlVuoto::TestoVuoto) + QStringLiteral(")"));
    QueryAux1.sql().add(Estensione.isEmpty() ? QStringLiteral("AND(A.ESTENSIONE IS NULL)")
                                             : QStringLiteral("AND(A.ESTENSIONE=") +
                                                   SqlTestoQuotato(Estensione, SqlVuoto::TestoVuoto) +
                                                   QStringLiteral(")"));
    const QString Classificazione = primo();

    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT B.CODICE"));
    QueryAux1.sql().add(QStringLiteral("FROM CLIENTI A LEFT JOIN ZONE B ON"));
    QueryAux1.sql().add(QStringLiteral("(A.ZONA=B.DESCRIZIONE)"));
    QueryAux1.sql().add(QStringLiteral("WHERE (A.CODICE=") +
                            SqlTestoQuotato(CodiceCliente, SqlVuoto::TestoVuoto) + QStringLiteral(")"));
    const QString Zona = primo();

    if (!Classificazione.isEmpty() && !Zona.isEmpty()) {
        QueryAux1.sql().clear();
        QueryAux1.sql().add(QStringLiteral("SELECT AGENTE"));
        QueryAux1.sql().add(QStringLiteral("FROM CLASSZONAAGE"));
        QueryAux1.sql().add(QStringLiteral("WHERE (CLASSIFICAZIONE=") +
                                SqlTestoQuotato(Classificazione, SqlVuoto::TestoVuoto) + QStringLiteral(")"));
        QueryAux1.sql().add(QStringLiteral("AND (ZONA=") +
                                SqlTestoQuotato(Zona, SqlVuoto::TestoVuoto) + QStringLiteral(")"));
        Result = primo();
    }
    return Result;
}

// Total bank charges are the number of instalments times the charge per instalment, with a null in
// either column taken as 0; for example 3 × 2.50 = 7.50. An unknown payment code gives 0.
double TDataModuleDocF::CalcolaSpeseBancarie(const QString& CodicePagamento)
{
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT COALESCE(NUMERORATE,0)*COALESCE(SPESEBANCARIE,0) AS TOT_SPESE"));
    QueryAux1.sql().add(QStringLiteral("FROM PAGAMENT"));
    QueryAux1.sql().add(QStringLiteral("WHERE CODICE=") + SqlTestoQuotato(CodicePagamento, SqlVuoto::TestoVuoto));
    QueryAux1.open();
    double r = 0;
    if (!QueryAux1.isEmpty()) {
        QueryAux1.first();
        r = QueryAux1.fieldByName(QStringLiteral("TOT_SPESE"))->asFloat();
    }
    QueryAux1.close();
    return r;
}

// Fills the TestoEsenzione template with the customer's exemption-letter data. An unknown customer
// gives an empty string, not the bare template.
QString TDataModuleDocF::ComponiDicituraLettEs(const QString& CodiceCliente)
{
    QString Result;
    QueryAux2.close();
    QueryAux2.sql().clear();
    QueryAux2.sql().add(QStringLiteral("SELECT NUMPROTLETTESIVA,DATALETTESIVA,NUMPROTINTLETTESIVA,"));
    QueryAux2.sql().add(QStringLiteral("DATAREGLETTESIVA"));
    QueryAux2.sql().add(QStringLiteral("FROM CLIENTI"));
    QueryAux2.sql().add(QStringLiteral("WHERE CODICE=") + SqlTestoQuotato(CodiceCliente, SqlVuoto::TestoVuoto));
    QueryAux2.open();
    if (!QueryAux2.isEmpty()) {
        QueryAux2.first();
        auto v = [this](const char* n) { return QueryAux2.fieldByName(QString::fromLatin1(n))->asString(); };
        Result = PTabX->GetM(QStringLiteral("TestoEsenzione"));
        // VSDATA and VSNR take the letter's own date and protocol number; NSDATA and NSNR take the
        // registration date and the internal protocol number.
        Result.replace(QStringLiteral("VSDATA"), v("DATALETTESIVA"));
        Result.replace(QStringLiteral("NSDATA"), v("DATAREGLETTESIVA"));
        Result.replace(QStringLiteral("VSNR"), v("NUMPROTLETTESIVA"));
        Result.replace(QStringLiteral("NSNR"), v("NUMPROTINTLETTESIVA"));
    }
    QueryAux2.close();
    return Result;
}
