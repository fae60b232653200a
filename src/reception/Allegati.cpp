/*
 * Keeps the attachments of one record: each list line is a DOCESTERNICOLL link row, selected by
 * kind TipoCollegamento and reference RifID, that points to a DOCESTERNI file row. A file row's
 * path is built as a base folder from PERCORSIBASE (or the user's own path for it from
 * PERCORSIUTENTI), a partial folder and a file name. TAllegatiForm holds the state and the
 * handlers, and TAllegatiView shows it, redrawn through aggiorna. ImpostaRiferimento must run
 * first, since it sets the reference and opens the list. Every read and write goes through the
 * single transaction Transazione2, and most go through the shared QueryAux1, which each step
 * closes and refills before use. "Nuovo" writes a placeholder line at once, which "Memorizza"
 * completes and "Annulla" deletes.
 */
#include "reception/Allegati.h"
#include "reception/Letterali.h"
#include "foundation/QyxClass.h"
#include "foundation/SqlLiterals.h"
#include "foundation/TabX.h"
#include "foundation/TransazioneDitta.h"
#include "fw/db/Database.h"
#include "fw/platform/Clock.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Shell.h"
#include "fw/ui/Messages.h"
#include "reception/AllegatiView.h"
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>

using fw::ui::Messages;

const QString TAllegatiForm::Inserimento = QStringLiteral("INSERIMENTO");
const QString TAllegatiForm::Editazione = QStringLiteral("EDITAZIONE");

namespace {

// On a failed write, the text of the failing SQL is saved to this file before the message names
// it.
const QString FileErrore = QStringLiteral("errore.sql");
const QString MsgErroreRiferimenti =
    QStringLiteral("Errore nel aggiornamento riferimenti dell'allegato. Verifica il file errore.sql");
const QString MsgErroreDocEsterni =
    QStringLiteral("Errore nel salvataggio nella tabella DOCESTERNI. Consulta il file errore.sql");
const QString MsgErroreCollegamento =
    QStringLiteral("Errore nel salvataggio nella tabella DOCESTERNICOLL. Consulta il file errore.sql");
const QString MsgErroreCancellazione =
    QStringLiteral("Errore nella cancellazione dell'allegato. Verifica il file errore.sql");
const QString MsgFuoriPercorsiBase = QStringLiteral(
    "Il percorso scelto non appartiene ai percorsi base, inseriscilo nei percorsi base oppure verifica la "
    "correttezza del percorso. ");
const QString MsgFileInesistente = QStringLiteral("Attenzione: Il file non esiste");
const QString MsgFileNonApribile = QStringLiteral("Attenzione: Non è possibile aprire il file");
const QString MsgConfermaCancellazione = QStringLiteral("Vuoi cancellare il record selezionato?");
const QString OrdinePredefinito = QStringLiteral("ORDER BY NRIGA");

// Shows a warning box with only an OK button.
void avviso(const QString& testo) { Messages::show(testo, QString(), fw::ui::Icon::Warning, fw::ui::Buttons::Ok); }

// A typed text: apostrophes become "´"; an empty value stays an empty text.
QString accentato(const QString& v) { return SqlTesto(v, SqlVuoto::TestoVuoto); }

bool separatore(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

// A path as Windows compares it: either separator, any letter case.
QString chiave(const QString& p)
{
    QString k = p.toUpper();
    k.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return k;
}

// Length of the prefix Base covers in Percorso, -1 when Percorso is not
// inside Base (a whole folder name must match: D:\Doc is not D:\Documenti).
int lunghezzaBase(const QString& Percorso, const QString& Base)
{
    // An empty base, such as a user with no own path for a base folder, never matches.
    if (Base.isEmpty()) return -1;
    const QString p = chiave(Percorso);
    const QString b = chiave(Base);
    if (!p.startsWith(b)) return -1;
    // A base ending in "\" covers its own length: "D:\Doc\" over "D:\Doc\x.pdf" gives 7.
    if (b.endsWith(QLatin1Char('\\'))) return int(b.size());
    // Without a trailing "\", the next character must be a separator. "D:\Doc" over "D:\Doc\x.pdf"
    // also gives 7, so both spellings cover the same prefix, while "D:\Documenti\x" gives -1.
    if (p.size() > b.size() && p.at(b.size()) == QLatin1Char('\\')) return int(b.size()) + 1;
    return -1;
}

// A typed file path taken apart against the base folders.
struct TScomposizione {
    // Id of the PERCORSIBASE row whose common or user path matched.
    QString idBase;
    QString base;       // the matching folder as stored (common or the user's own)
    QString parziale;   // folder below the base, "\" separators, may be empty
    QString nomeFile;
};

} // namespace

// ---- Form ----

TAllegatiForm::TAllegatiForm(QObject* /*AOwner*/, TTabXForm* PTabX_) : PTabX(PTabX_)
{
    QueryAux1.objectName = QStringLiteral("QueryAux1");
    TableAllegati.objectName = QStringLiteral("TableAllegati");
    Transazione2.objectName = QStringLiteral("Transazione2");
    Caption = QStringLiteral("Gestione Allegati - Utente: ") + PTabX->GetNomeUser() + QStringLiteral(" - Ditta: ")
        + PTabX->GetDitta();
    PreparaTransazioneDitta(Transazione2, PTabX->IBDatabase1.get(), true);
    // Both data sets work in Transazione2, so a commitRetaining after a write keeps the list open.
    for (fw::Query* q : {&TableAllegati, &QueryAux1}) {
        q->setDatabase(PTabX->IBDatabase1.get());
        q->setTransaction(&Transazione2);
    }
    // Every move in the list refreshes the file path and, while the list is browsed, the edit
    // page.
    TableAllegati.afterScroll += [this](fw::DataSet&) { DBEditNRigaChange(); };
    InstallaOrdinePredefinito();
    Pagina = TPagina::Consultazione;
}

TAllegatiForm::~TAllegatiForm()
{
    // The view is destroyed before the data sets it shows are closed.
    m_view.reset();
    TableAllegati.close();
    QueryAux1.close();
}

QString TAllegatiForm::Utente() const { return QString::number(PTabX->GetNumUser()); }

// The list's SQL with the default order added as its last line.
QStringList TAllegatiForm::TestoLista() const
{
    return SQLIniziale + QStringList{OrdinePredefinito};
}

void TAllegatiForm::AggiungiOrdinePredefinito()
{
    // Only a line that starts with ORDER BY after trimming, in any case, counts, so an order
    // already set in the SQL is kept and no second one is added.
    for (const QString& l : TableAllegati.sql().lines())
        if (l.trimmed().startsWith(QLatin1String("ORDER BY"), Qt::CaseInsensitive)) return;
    TableAllegati.sql().add(OrdinePredefinito);
}

void TAllegatiForm::InstallaOrdinePredefinito()
{
    TableAllegati.beforeOpen = [this](fw::DataSet&) { AggiungiOrdinePredefinito(); };
    // Open hooks: every open of the list gets the default order, and any after-open handler is
    // removed.
    TableAllegati.afterOpen.clear();
}

void TAllegatiForm::ApriLista()
{
    const QString tipo = Letterale(TipoCollegamento);
    // The file is built as base || '\' || partial folder || '\' || name, once with the common base
    // and once with the user's own path for it. The LEFT JOINs keep the link lines that have no
    // file row yet, such as a placeholder from "Nuovo".
    SQLIniziale = {
        QStringLiteral("SELECT NRIGA,B.DESCRIZIONE,(C.PERCORSO || '\\' || PERCORSOPARZIALE || '\\' || NOMEFILE)AS FILE,"
                       "(D.PERCORSO || '\\' || PERCORSOPARZIALE || '\\' || NOMEFILE)AS FILEUTENTE,NOTE  FROM DOCESTERNICOLL B"),
        QStringLiteral("LEFT JOIN DOCESTERNI A ON (A.ID=B.IDDOCESTERNO AND B.TIPOCOLLEGAMENTO=") + tipo + QLatin1Char(')'),
        QStringLiteral("LEFT JOIN PERCORSIBASE C ON (C.ID=A.PERCORSOBASE)"),
        QStringLiteral("LEFT JOIN PERCORSIUTENTI D ON (D.IDPERCORSO=A.PERCORSOBASE AND D.IDUTENTE='") + Utente()
            + QStringLiteral("')"),
        // Only this kind of record: another kind may use the same ID.
        QStringLiteral("WHERE B.RIFCOLLEGAMENTO='") + QString::number(RifID) + QStringLiteral("' AND B.TIPOCOLLEGAMENTO=")
            + tipo,
    };
    TableAllegati.close();
    // The view is told before the list closes and reopens.
    if (m_view) m_view->listaDaAprire();
    TableAllegati.sql().setLines(SQLIniziale);
    TableAllegati.open();
}

void TAllegatiForm::RiapriLista(const QVariant& NRiga)
{
    ApriLista();
    // When the line is not found, or no line is given, the list stays where opening left it.
    if (!NRiga.isNull() && !TableAllegati.isEmpty()) TableAllegati.locate(QStringLiteral("NRIGA"), NRiga);
}

QString TAllegatiForm::NRigaCorrente() const
{
    // An empty text stands for "no current line" when the list is closed or empty.
    if (!TableAllegati.active() || TableAllegati.isEmpty()) return QString();
    return TableAllegati.fieldByName(QStringLiteral("NRIGA"))->asString();
}

bool TAllegatiForm::EseguiScrittura(fw::Query& q, const QString& Messaggio)
{
    // Any exception is caught: the caller gets false and decides between commit and rollback,
    // since nothing is undone here.
    try {
        q.execSQL();
        return true;
    } catch (const std::exception&) {
        q.sql().saveToFile(FileErrore);
        avviso(Messaggio);
        return false;
    }
}

void TAllegatiForm::ImpostaRiferimento(int ID, const QString& Tipo, const QString& Cliente, const QString& Fornitore,
                                       const QString& Descr, bool AggiornaCollegamenti)
{
    // The update runs with the new ID and Tipo before the fields are set, and applies the new
    // customer, supplier and description to the link rows already stored under them.
    if (AggiornaCollegamenti) AggiornaRiferimenti(QString::number(ID), Tipo, Cliente, Fornitore, Descr);
    RifID = ID;
    TipoCollegamento = Tipo;
    CodiceCliente = Cliente;
    CodiceFornitore = Fornitore;
    Descrizione = Descr;
    ApriLista();
}

void TAllegatiForm::AggiornaRiferimenti(const QString& ID, const QString& Tipo, const QString& Cliente,
                                        const QString& Fornitore, const QString& Descr)
{
    // Updates every link row of this reference and kind. The commit happens only when the update
    // succeeded.
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("UPDATE DOCESTERNICOLL SET TIPOCOLLEGAMENTO=") + Letterale(Tipo) + QLatin1Char(','));
    QueryAux1.sql().add(QStringLiteral("CODICECLIENTE=") + SqlTestoQuotato(Cliente) + QLatin1Char(','));
    QueryAux1.sql().add(QStringLiteral("CODICEFORNITORE=") + SqlTestoQuotato(Fornitore) + QLatin1Char(','));
    QueryAux1.sql().add(QStringLiteral("DESCRIZIONE=") + accentato(Descr) + QStringLiteral(" WHERE RIFCOLLEGAMENTO=")
                        + Letterale(ID) + QStringLiteral(" AND TIPOCOLLEGAMENTO=") + Letterale(Tipo));
    if (EseguiScrittura(QueryAux1, MsgErroreRiferimenti)) Transazione2.commitRetaining();
}

int TAllegatiForm::GeneraNRiga()
{
    fw::Query q(PTabX->IBDatabase1.get(), &Transazione2);
    q.sql().add(QStringLiteral("SELECT MAX(NRIGA) FROM DOCESTERNICOLL"));
    q.sql().add(QStringLiteral("WHERE TIPOCOLLEGAMENTO=") + Letterale(TipoCollegamento) + QStringLiteral(" AND RIFCOLLEGAMENTO=")
                + QString::number(RifID));
    q.open();
    const int riga = q.isEmpty() || q.field(0)->isNull() ? 1 : q.field(0)->asInteger() + 1;
    q.close();
    return riga;
}

// Loads the path and notes of line EditNRiga. Both are cleared first, and the inner JOINs find no
// row for a line that has no file yet, so such a line shows empty fields. The user's own path is
// preferred over the common one.
void TAllegatiForm::Decodifica()
{
    EditNomeFile.clear();
    MemoNote.clear();
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT (C.PERCORSO || '\\' || PERCORSOPARZIALE || '\\' || NOMEFILE)AS FILE,"
                                       "(D.PERCORSO || '\\' || PERCORSOPARZIALE || '\\' || NOMEFILE)AS FILEUTENTE, NOTE FROM DOCESTERNI A"));
    QueryAux1.sql().add(QStringLiteral("JOIN DOCESTERNICOLL B ON (A.ID=B.IDDOCESTERNO AND B.TIPOCOLLEGAMENTO=")
                        + Letterale(TipoCollegamento) + QLatin1Char(')'));
    QueryAux1.sql().add(QStringLiteral("JOIN PERCORSIBASE C ON (C.ID=A.PERCORSOBASE)"));
    QueryAux1.sql().add(QStringLiteral("LEFT JOIN PERCORSIUTENTI D ON (D.IDPERCORSO=A.PERCORSOBASE AND D.IDUTENTE='")
                        + Utente() + QStringLiteral("')"));
    QueryAux1.sql().add(QStringLiteral("WHERE B.RIFCOLLEGAMENTO='") + QString::number(RifID) + QStringLiteral("' AND NRIGA=")
                        + Letterale(EditNRiga));
    QueryAux1.open();
    if (!QueryAux1.isEmpty()) {
        const QString utente = QueryAux1.fieldByName(QStringLiteral("FILEUTENTE"))->asString();
        EditNomeFile = PercorsoLocale(utente.isEmpty() ? QueryAux1.fieldByName(QStringLiteral("FILE"))->asString() : utente);
        MemoNote = QueryAux1.fieldByName(QStringLiteral("NOTE"))->asString();
    }
    QueryAux1.close();
}

QStringList TAllegatiForm::FileDellaLista(fw::DataSet& Lista)
{
    QStringList file;
    // Walks the whole data set from its first row, so its cursor ends past the last row. The
    // user's path is preferred, and rows with neither path are skipped.
    for (Lista.first(); !Lista.eof(); Lista.next()) {
        QString f = Lista.fieldByName(QStringLiteral("FILEUTENTE"))->asString();
        if (f.isEmpty()) f = Lista.fieldByName(QStringLiteral("FILE"))->asString();
        if (!f.isEmpty()) file << f;
    }
    return file;
}

// The doubled separator of a file right in its base folder shows as one.
QString TAllegatiForm::PercorsoLocale(const QString& Percorso)
{
    // The search starts at index 1, so the two leading separators of a network path such as
    // "\\srv\doc" stay. After each removal the search restarts at the same place, so "\\\" also
    // collapses to one.
    QString l = QDir::toNativeSeparators(fw::platform::toLocalPath(Percorso));
    const QString doppio(2, QDir::separator());
    for (qsizetype i = l.indexOf(doppio, 1); i > 0; i = l.indexOf(doppio, i)) l.remove(i, 1);
    return l;
}

QString TAllegatiForm::NomeVisualizzato(const QString& Percorso)
{
    // Keeps the text after the last "\", "/" or ":": "C:\Doc\a.pdf" and "C:a.pdf" both give
    // "a.pdf"; a text without any of them is kept whole.
    int i = int(Percorso.size()) - 1;
    while (i >= 0 && !separatore(Percorso.at(i)) && Percorso.at(i) != QLatin1Char(':')) --i;
    return Percorso.mid(i + 1);
}

// ---- Handlers ----

void TAllegatiForm::DBEditNRigaChange()
{
    // The path comes from the current list row, the user's own first; it is empty when the list is
    // closed or empty.
    QString file;
    if (TableAllegati.active() && !TableAllegati.isEmpty()) {
        file = TableAllegati.fieldByName(QStringLiteral("FILEUTENTE"))->asString();
        if (file.isEmpty()) file = TableAllegati.fieldByName(QStringLiteral("FILE"))->asString();
    }
    EditFile = PercorsoLocale(file);
    // The edit page's line number follows the current line while the list
    // is browsed; an open edit page keeps the line "Nuovo" or "Edita" gave it
    // (and what was typed), wherever the list moves.
    if (Pagina == TPagina::Consultazione) SeguiRigaCorrente();
    if (m_view) m_view->aggiorna();
}

void TAllegatiForm::SeguiRigaCorrente()
{
    const QString riga = NRigaCorrente();
    // The line is reloaded only when the number changes, so moving within the same line does not
    // query again.
    if (riga != EditNRiga) {
        EditNRiga = riga;
        EditNRigaChange();
    }
}

void TAllegatiForm::TornaAllaConsultazione()
{
    // The edit page follows the list again and at once takes the current line.
    Pagina = TPagina::Consultazione;
    GrigliaAbilitata = true;
    DBEditNRigaChange();
}

void TAllegatiForm::EditNRigaChange()
{
    // An empty number, as for an empty list, reads nothing.
    if (!EditNRiga.isEmpty()) Decodifica();
}

void TAllegatiForm::ButtonNuovoClick()
{
    GrigliaAbilitata = false;
    Modo = Inserimento;
    // The edit page holds its line from here on: the list reopened below
    // does not move it.
    Pagina = TPagina::Inserimento;
    // Decodifica runs on the new number before the row exists, so it finds nothing and the page
    // starts with empty fields.
    EditNRiga = QString::number(GeneraNRiga());
    m_rigaNuova = EditNRiga;
    EditNRigaChange();

    // The placeholder holds only its ID, line number, kind and reference; "Memorizza" fills in the
    // rest on the same kind, reference and line.
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("INSERT INTO DOCESTERNICOLL(ID,NRIGA,TIPOCOLLEGAMENTO,RIFCOLLEGAMENTO)"));
    QueryAux1.sql().add(QStringLiteral("VALUES('") + PTabX->ValoreGeneratore(QStringLiteral("IDDOCESTERNICOLLCOUNTER"))
                        + QStringLiteral("',") + (EditNRiga.isEmpty() ? QStringLiteral("'1'") : Letterale(EditNRiga))
                        + QLatin1Char(',') + Letterale(TipoCollegamento) + QStringLiteral(",'") + QString::number(RifID)
                        + QStringLiteral("')"));
    if (EseguiScrittura(QueryAux1, MsgErroreCollegamento)) Transazione2.commitRetaining();
    // The new line becomes the current one, whatever order the list shows.
    const QString riga = EditNRiga;
    RiapriLista(riga.toInt());
    // The list is ordered by NRIGA, so the new, highest line is normally the last one; this covers
    // the case where the line was not found.
    if (NRigaCorrente() != riga && !TableAllegati.isEmpty()) TableAllegati.last();
}

void TAllegatiForm::ButtonEditaClick()
{
    Modo = Editazione;
    GrigliaAbilitata = false;
    // The line edited is the current one (the page already follows it).
    SeguiRigaCorrente();
    Pagina = TPagina::Inserimento;
}

void TAllegatiForm::ButtonAnnullaClick()
{
    // Only the placeholder that "Nuovo" wrote goes, whatever line the list shows.
    if (Modo == Inserimento && !m_rigaNuova.isEmpty()) {
        QueryAux1.close();
        QueryAux1.sql().clear();
        QueryAux1.sql().add(QStringLiteral("DELETE FROM DOCESTERNICOLL"));
        QueryAux1.sql().add(QStringLiteral("WHERE (RIFCOLLEGAMENTO='") + QString::number(RifID) + QStringLiteral("')"));
        QueryAux1.sql().add(QStringLiteral("AND (NRIGA=") + Letterale(m_rigaNuova) + QStringLiteral(") AND TIPOCOLLEGAMENTO=")
                            + Letterale(TipoCollegamento));
        if (EseguiScrittura(QueryAux1, MsgErroreCancellazione)) Transazione2.commitRetaining();
        m_rigaNuova.clear();
        ButtonAggiornaClick();
    } else {
        // What was typed and not saved is dropped: the page shows the stored line again.
        Decodifica();
    }
    // The page then follows the list's current line again, whichever branch ran.
    TornaAllaConsultazione();
}

void TAllegatiForm::ButtonEliminaClick()
{
    // Nothing happens without a current line, or when the person does not answer Yes.
    if (!TableAllegati.active() || TableAllegati.isEmpty()) return;
    if (Messages::show(MsgConfermaCancellazione, QString(), fw::ui::Icon::Information, fw::ui::Buttons::YesNo)
        != fw::ui::Button::Yes)
        return;
    const QString riga = NRigaCorrente();
    // The same condition selects the file row's id and then deletes the link.
    const QStringList condizione = {
        QStringLiteral("WHERE (RIFCOLLEGAMENTO='") + QString::number(RifID) + QStringLiteral("')"),
        QStringLiteral("AND (NRIGA=") + Letterale(riga) + QStringLiteral(") AND TIPOCOLLEGAMENTO=") + Letterale(TipoCollegamento)
            + QLatin1Char(' '),
    };
    try {
        QueryAux1.close();
        QueryAux1.sql().clear();
        QueryAux1.sql().add(QStringLiteral("SELECT IDDOCESTERNO FROM DOCESTERNICOLL"));
        for (const QString& l : condizione) QueryAux1.sql().add(l);
        QueryAux1.open();
        const QString idDocumento = QueryAux1.isEmpty() ? QString() : QueryAux1.field(0)->asString();
        QueryAux1.close();

        QueryAux1.sql().clear();
        QueryAux1.sql().add(QStringLiteral("DELETE FROM DOCESTERNICOLL"));
        for (const QString& l : condizione) QueryAux1.sql().add(l);
        QueryAux1.execSQL();
        // The link's deletion is committed on its own, so an error in the later steps rolls back
        // only those steps.
        Transazione2.commitRetaining();

        // The file's own row goes with its last link.
        if (!idDocumento.isEmpty()) {
            QueryAux1.sql().clear();
            QueryAux1.sql().add(QStringLiteral("SELECT ID FROM DOCESTERNICOLL WHERE (IDDOCESTERNO=") + Letterale(idDocumento)
                                + QLatin1Char(')'));
            QueryAux1.open();
            // Any remaining link from another line or another record keeps the file row.
            const bool usato = !QueryAux1.isEmpty();
            QueryAux1.close();
            if (!usato) {
                QueryAux1.sql().clear();
                QueryAux1.sql().add(QStringLiteral("DELETE FROM DOCESTERNI"));
                QueryAux1.sql().add(QStringLiteral("WHERE (ID=") + Letterale(idDocumento) + QLatin1Char(')'));
                QueryAux1.execSQL();
                Transazione2.commitRetaining();
            }
        }
    } catch (const std::exception&) {
        // The SQL of whichever step failed is saved. An error raised by the rollback itself is
        // ignored so that the message still shows.
        QueryAux1.close();
        QueryAux1.sql().saveToFile(FileErrore);
        try {
            Transazione2.rollbackRetaining();
        } catch (...) {
        }
        avviso(MsgErroreCancellazione);
    }
    // The path is cleared and the list reloaded whether or not the delete succeeded.
    EditFile.clear();
    ButtonAggiornaClick();
}

void TAllegatiForm::ButtonAggiornaClick()
{
    // The current line number is taken before the transaction is ended and started again, and that
    // line is located again after the reopen.
    const QString riga = NRigaCorrente();
    Transazione2.setActive(false);
    Transazione2.setActive(true);
    RiapriLista(riga.isEmpty() ? QVariant() : QVariant(riga.toInt()));
}

void TAllegatiForm::ButtonChiudiClick()
{
    // The view's closing runs FormClose; without a visible view it is called directly.
    if (m_view && m_view->isVisible()) m_view->close();   // its closing runs FormClose
    else FormClose();
}

void TAllegatiForm::ButtonMemorizzaClick()
{
    bool ok = true;
    const QString percorso = EditNomeFile;

    // The base folder the file lies in: the longest that covers the path,
    // the user's own path of a base folder included, compared as Windows does.
    TScomposizione s;
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT ID,A.PERCORSO,B.PERCORSO AS PERCORSOUTENTE FROM PERCORSIBASE A LEFT JOIN "
                                       "PERCORSIUTENTI B ON (B.IDPERCORSO=A.ID AND B.IDUTENTE='")
                        + Utente() + QStringLiteral("')"));
    QueryAux1.open();
    int coperto = -1;
    for (QueryAux1.first(); !QueryAux1.eof(); QueryAux1.next()) {
        for (const QString& nome : {QStringLiteral("PERCORSOUTENTE"), QStringLiteral("PERCORSO")}) {
            const QString base = QueryAux1.fieldByName(nome)->asString();
            const int n = lunghezzaBase(percorso, base);
            // The check is strictly greater and the user path is tested first, so on a tie the
            // user's own path and the earlier row win.
            if (n > coperto) {
                coperto = n;
                s.idBase = QueryAux1.fieldByName(QStringLiteral("ID"))->asString();
                s.base = base;
            }
        }
    }
    QueryAux1.close();
    if (coperto >= 0) {
        QString resto = percorso.mid(coperto);
        int ultimo = int(resto.size()) - 1;
        while (ultimo >= 0 && !separatore(resto.at(ultimo))) --ultimo;
        s.nomeFile = resto.mid(ultimo + 1);
        // A file right under the base has no separator left (ultimo -1) and gets an empty partial
        // folder, which the list's path then shows as a doubled separator.
        s.parziale = ultimo > 0 ? resto.left(ultimo) : QString();
        s.parziale.replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    // A path that ends in a separator leaves an empty name and is refused like a path outside
    // every base.
    if (coperto < 0 || s.nomeFile.isEmpty()) {
        avviso(MsgFuoriPercorsiBase);
        ok = false;
    }

    QString idDocumento;
    if (ok) {
        // The file's row, under this base folder, as the list composes its path.
        const QString composto = s.base + QLatin1Char('\\') + s.parziale + QLatin1Char('\\') + s.nomeFile;
        QueryAux1.sql().clear();
        QueryAux1.sql().add(QStringLiteral("SELECT A.ID FROM DOCESTERNI A"));
        QueryAux1.sql().add(QStringLiteral("WHERE (") + Letterale(s.base)
                            + QStringLiteral(" || '\\' || PERCORSOPARZIALE || '\\' || NOMEFILE)=") + Letterale(composto)
                            + QStringLiteral(" AND A.PERCORSOBASE=") + Letterale(s.idBase));
        QueryAux1.open();
        if (!QueryAux1.isEmpty()) idDocumento = QueryAux1.field(0)->asString();
        QueryAux1.close();

        if (idDocumento.isEmpty()) {
            // A new file row gets its id from the IDDOCESTERNICOUNTER generator, the current time,
            // the user's number and TIPO 1.
            idDocumento = PTabX->ValoreGeneratore(QStringLiteral("IDDOCESTERNICOUNTER"));
            QueryAux1.sql().clear();
            QueryAux1.sql().add(QStringLiteral("INSERT INTO DOCESTERNI(ID,PERCORSOBASE,PERCORSOPARZIALE,NOMEFILE,"
                                               "DATAORAINSERIMENTO,OPERATOREINSERIMENTO,TIPO)"));
            QueryAux1.sql().add(QStringLiteral("VALUES('") + idDocumento + QStringLiteral("',") + Letterale(s.idBase)
                                + QLatin1Char(',') + Letterale(s.parziale) + QLatin1Char(','));
            QueryAux1.sql().add(Letterale(s.nomeFile) + QLatin1Char(',') + SqlDataOra(fw::platform::Clock::now())
                                + QStringLiteral(",'") + Utente() + QStringLiteral("',1)"));
            // No link to a file row that was not written.
            ok = EseguiScrittura(QueryAux1, MsgErroreDocEsterni);
        }
    }

    if (ok) {
        QueryAux1.sql().clear();
        // The MATCHING columns kind, reference and line make this complete the placeholder from
        // "Nuovo", or overwrite the line being edited, instead of adding a second row.
        QueryAux1.sql().add(QStringLiteral("UPDATE OR INSERT INTO DOCESTERNICOLL(ID,IDDOCESTERNO,NRIGA,TIPOCOLLEGAMENTO,"
                                           "CODICECLIENTE,CODICEFORNITORE,RIFCOLLEGAMENTO,DESCRIZIONE,NOTE)"));
        QueryAux1.sql().add(QStringLiteral("VALUES('") + PTabX->ValoreGeneratore(QStringLiteral("IDDOCESTERNICOLLCOUNTER"))
                            + QStringLiteral("','") + idDocumento + QStringLiteral("',"));
        QueryAux1.sql().add((EditNRiga.isEmpty() ? QStringLiteral("'1'") : Letterale(EditNRiga)) + QLatin1Char(','));
        QueryAux1.sql().add(Letterale(TipoCollegamento) + QLatin1Char(','));
        QueryAux1.sql().add(SqlTestoQuotato(CodiceCliente) + QLatin1Char(','));
        QueryAux1.sql().add(SqlTestoQuotato(CodiceFornitore) + QLatin1Char(','));
        QueryAux1.sql().add(QLatin1Char('\'') + QString::number(RifID) + QStringLiteral("',") + accentato(Descrizione)
                            + QLatin1Char(','));
        QueryAux1.sql().add(SqlTesto(MemoNote) + QLatin1Char(')'));
        QueryAux1.sql().add(QStringLiteral("MATCHING (TIPOCOLLEGAMENTO,RIFCOLLEGAMENTO,NRIGA)"));
        ok = EseguiScrittura(QueryAux1, MsgErroreCollegamento);
    }

    if (ok) {
        // Both writes are committed together only here, so on a refusal the rollback also removes
        // a file row inserted just before.
        Transazione2.commitRetaining();
        m_rigaNuova.clear();   // saved: no longer a placeholder
        TornaAllaConsultazione();
        ButtonAggiornaClick();
    } else {
        // Refused: the edit page stays open on its line with what was typed,
        // the list stays locked until it is saved or cancelled.
        Transazione2.rollbackRetaining();
        // Pagina is still Inserimento, so the reload does not move the page's line or the typed
        // values.
        ButtonAggiornaClick();
    }
}

void TAllegatiForm::ButtonApriClick()
{
    const QString file = EditFile;
    // The stored path is made local and then looked up on disk ignoring case; locale is empty when
    // nothing matches.
    const QString locale = fw::platform::findCaseInsensitive(fw::platform::toLocalPath(file));
    // Each box tells which file, on the line below its text.
    auto avvisoFile = [locale](const QString& testo) {
        avviso(locale.isEmpty() ? testo : testo + QStringLiteral("\r\n") + QDir::toNativeSeparators(locale));
    };
    if (file.isEmpty() || !QFileInfo(locale).isFile()) {
        avvisoFile(MsgFileInesistente);
        return;
    }
    // PDF files go to the configured viewer; without one, and for every other
    // file, the desktop's program for the file's type.
    QString programma;
    // The check is a case-insensitive search for ".PDF" anywhere in the path. An empty viewer
    // setting leaves the choice to the desktop.
    if (file.toUpper().contains(QLatin1String(".PDF"))) programma = PTabX->GetV(QStringLiteral("VisualizzatorePDF"));
    // No program for the file, or one that does not start or ends with an
    // error, also after the wait: the person is told which file.
    if (!fw::platform::Shell::open(locale, programma, [avvisoFile] { avvisoFile(MsgFileNonApribile); }))
        avvisoFile(MsgFileNonApribile);
}

void TAllegatiForm::SpeedButton4Click()
{
    QString corrente;
    // The start uses the common path (FILE) of the current line, not the user's own path.
    if (TableAllegati.active() && !TableAllegati.isEmpty())
        corrente = TableAllegati.fieldByName(QStringLiteral("FILE"))->asString();
    const QString locale = fw::platform::toLocalPath(corrente);
    OpenDialog1.FileName = NomeVisualizzato(corrente);
    // The dialog opens in that file's folder, found on disk ignoring case, with its name already
    // entered; without a current line it opens at Qt's default.
    OpenDialog1.InitialDir = corrente.isEmpty() ? QString() : fw::platform::findCaseInsensitive(QFileInfo(locale).path());
    if (OpenDialog1.Execute(m_view.get()))
        EditNomeFile = OpenDialog1.FileName;
}

bool TAllegatiForm::TOpenDialog::Execute(QWidget* parent)
{
    // Esegui replaces the dialog entirely when set.
    if (Esegui) return Esegui(*this);
    const QString piattaforma = QGuiApplication::platformName();
    // Without a widget application, or on the offscreen and minimal platforms, no dialog is shown
    // and the result is false.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || piattaforma == QLatin1String("offscreen")
        || piattaforma == QLatin1String("minimal"))
        return false;
    // "Description|pattern" pairs become Qt's "Description (pattern)" entries.
    QStringList filtri;
    const QStringList parti = Filter.split(QLatin1Char('|'));
    // "PDF|*.pdf|Tutti|*.*" gives "PDF (*.pdf);;Tutti (*)". A last part without a partner is
    // dropped.
    for (int i = 0; i + 1 < parti.size(); i += 2)
        filtri << parti[i] + QStringLiteral(" (") + QString(parti[i + 1]).replace(QStringLiteral("*.*"), QStringLiteral("*"))
                      + QLatin1Char(')');
    const QString scelto = QFileDialog::getOpenFileName(
        parent, QString(), InitialDir.isEmpty() ? QString() : InitialDir + QLatin1Char('/') + FileName,
        filtri.join(QStringLiteral(";;")));
    // A cancelled dialog leaves FileName as it was.
    if (scelto.isEmpty()) return false;
    FileName = scelto;
    return true;
}

void TAllegatiForm::FormActivate()
{
    // The view's saved position is loaded only when a view exists; FormClose saves it the same
    // way.
    if (m_view)
        CaricaPosizioneForm(m_view.get(), PTabX->GetNumUser(), Situazione,
                            PTabX->IBDatabase1.get(), CodiceProgetto);
}

void TAllegatiForm::FormClose()
{
    if (m_view)
        SalvaPosizioneForm(m_view.get(), PTabX->GetNumUser(), Situazione,
                           PTabX->IBDatabase1.get(), CodiceProgetto);
}

// ---- View ----

void TAllegatiForm::Show()
{
    // The view is created on the first Show and then reused; it is refreshed before it is shown.
    if (!m_view) m_view = std::make_unique<TAllegatiView>(this);
    m_view->aggiorna();
    m_view->show();
}
