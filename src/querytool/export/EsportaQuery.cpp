// Export command of the answer view.
#include "querytool/export/EsportaQuery.h"
#include "querytool/export/EsportaTesto.h"
#include "querytool/engine/IBFquer.h"
#include "querytool/engine/LetturaInAvanti.h"
#include "querytool/engine/TabelleAppoggio.h"
#include "querytool/form/IBLquery.h"
#include "querytool/export/QIBEsp.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Identifier.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Cartelle.h"
#include "fw/platform/Library.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Shell.h"
#include "fw/platform/Win1252.h"
#include "fw/ui/Avanzamento.h"
#include "fw/ui/Messages.h"
#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

using ExportFn = int (*)(const char*, const char*, const char*, const char*, const char*);
constexpr int FileNonScritto = -3;   // the export library's result for a file it could not write

void errore(const QString& testo) { fw::ui::Messages::error(testo); }

// The person pressed "Annulla" of the progress dialog.
struct Annullata {};

} // namespace

// One letter, then up to 30 letters, digits, "_" or "$", so 1 to 31 characters in all:
// "Vendite_2$" passes, while "_Tab", "9ABC" and "MY-TAB" fail. The expression is compiled once and
// reused on every call.
bool NomeTabellaValido(const QString& Nome)
{
    static const QRegularExpression valido(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    return valido.match(Nome).hasMatch();
}

// Builds a table from the answer's data columns and then fills it. When the answer is in the
// form's database, one INSERT ... SELECT runs on the server; otherwise a prepared insert with
// parameters is run row by row. A Tipo other than "IB", or a missing or closed answer, gives false
// with no message. The answer's grid is frozen during the copy and afterwards returns to its
// former record, whatever the outcome.
bool CreaCopiaTabellaExport(TIBLQueryForm& Form, const QString& Tipo, const QString& NomeTabella)
{
    fw::Query* risposta = Form.TabRispTmp.get();
    if (Tipo != QLatin1String("IB") || !risposta || !risposta->active()) return false;
    // The name goes into DDL and DML as it is typed: only a plain identifier.
    if (!NomeTabellaValido(NomeTabella)) {
        errore(QStringLiteral("Attenzione: nome tabella \"") + NomeTabella +
               QStringLiteral("\" non valido: sono ammessi lettere, cifre, \"_\" e \"$\", il primo carattere deve "
                              "essere una lettera, al massimo 31 caratteri"));
        return false;
    }
    // Unquoted in the insert, the name means its upper-case spelling: the table gets that one too.
    const QString nome = NomeTabella.toUpper();
    // The answer's snapshot only reads: the table is made and filled in a
    // transaction of its own, committed at the end.
    fw::Transaction scrittura(Form.Database);
    ImpostaLetturaConfermata(scrittura);
    // Every statement below, including the rollback helper, uses this one transaction through the
    // pointer.
    fw::Transaction* tr = &scrittura;

    fw::Table tabella(Form.Database, tr);
    tabella.setTableName(nome);
    // Only data-kind fields become columns, and each loses its not-null requirement, so answer
    // rows that hold nulls can still be inserted.
    for (fw::FieldDef d : risposta->fieldDefs()) {
        if (d.kind != fw::FieldKind::Data) continue;
        d.required = false;
        tabella.fieldDefs() << d;
    }
    // A creation error returns before the table is opened or the grid frozen, so the grid has
    // nothing to undo.
    try {
        tabella.createTable();
    } catch (const fw::DbError& e) {
        errore(QStringLiteral("Errore nella creazione della tabella ") + nome + QStringLiteral(":\r\r") + e.message());
        return false;
    }
    tabella.open();
    risposta->disableControls();
    // Remembered so the grid can go back to the same record after the copy has walked or re-read
    // the answer.
    const fw::Bookmark posizione = risposta->bookmark();
    bool ok = true;
    {
        fw::Query inserimento(Form.Database, tr);
        // A local answer (computed columns) is a scratch table the company
        // database cannot read: its rows go one by one through parameters.
        const bool locale = risposta->database() != Form.Database;
        if (locale) {
            QStringList campi;
            for (const fw::FieldDef& d : tabella.fieldDefs()) campi << d.name;
            // The field names come from the table just built, in the order of its columns.
            // keepPrepared keeps the statement prepared, so every row reuses it.
            inserimento.sql().add(IstruzioneInserimento(nome, campi, QStringLiteral("C")));
            inserimento.keepPrepared = true;
        } else {
            // The new table's quoted name is followed by the answer's own query lines. For an
            // answer "SELECT A, B FROM CLIENTI" the server runs an INSERT INTO the new table
            // followed by SELECT A, B FROM CLIENTI.
            inserimento.sql().add(QStringLiteral("INSERT INTO ") + fw::quoteIdentifier(nome) + QLatin1Char(' '));
            for (const QString& riga : risposta->sql().lines()) inserimento.sql().add(riga);
        }
        // Undoes the rows copied since the savepoint. If that rollback also fails,
        // rollbackRetaining drops all uncommitted work of the transaction instead.
        auto togliRighe = [&] {
            try {
                Form.Database->executeImmediate(QStringLiteral("ROLLBACK TO SAVEPOINT ESPORTA_RIGHE"), tr);
            } catch (const fw::DbError&) {
                tr->rollbackRetaining();
            }
        };
        try {
            if (locale) {
                // Row by row, a failure half-way must not leave the rows
                // already copied: the table stays empty, as a failed
                // INSERT ... SELECT leaves it.
                Form.Database->executeImmediate(QStringLiteral("SAVEPOINT ESPORTA_RIGHE"), tr);
                QList<int> campi;
                // One entry per insert parameter, numbered 0 to n-1 in parameter order.
                for (int i = 0; i < inserimento.params().size(); ++i) campi << i;
                // Stopped: the rows already copied go, as after a failure.
                if (!CopiaRighe(*risposta, campi, inserimento, QStringLiteral("Esportazione in corso..."))) throw Annullata();
            } else {
                // One statement on the server: it cannot be stopped half-way.
                fw::ui::CursoreAttesa attesa;
                inserimento.execSQL();
            }
            // The rows become durable here, while the transaction stays open for the closing steps
            // and the final commit.
            tr->commitRetaining();
        } catch (const Annullata&) {
            ok = false;
            // A stop by the person shows no message: the copied rows go and false is returned.
            togliRighe();
        } catch (const fw::DbError&) {
            ok = false;
            // Only the row-by-row path set the savepoint; a failed single server statement has no
            // rows of its own to undo.
            if (locale) togliRighe();
            // The failing statement's text is written to queryib.sql in the current folder before
            // the message is shown.
            inserimento.sql().saveToFile(fw::platform::currentFolder() + QStringLiteral("/queryib.sql"));
            errore(QStringLiteral("E' avvenuto un errore durante l'esportazione"));
        }
    }
    tabella.close();
    // The bookmark is used only if its record still exists after the copy.
    if (risposta->bookmarkValid(posizione)) risposta->gotoBookmark(posizione);
    risposta->enableControls();
    // Runs after success and failure alike and ends the write transaction.
    tr->commit();
    return ok;
}

// With File "C:/exp/A.TXT" and an empty Motivo, the result is just "Impossibile scrivere il file
// C:/exp/A.TXT"; a non-empty Motivo follows after two carriage returns.
QString MessaggioScritturaFallita(const QString& File, const QString& Motivo)
{
    return QStringLiteral("Impossibile scrivere il file ") + File + (Motivo.isEmpty() ? QString() : QStringLiteral("\r\r") + Motivo);
}

// The export library is loaded anew on each call, and Tipo chooses the function: "ExcelX" takes
// the .xlsx entry point and any other Tipo the .xls one. The answer's SQL text and database name
// are passed as Windows-1252, along with the folder, the file name and the preset file. A negative
// result counts as a failure. The library is released before return on every path that loaded it,
// and a failed release also makes the result false.
bool EsportaExcel(TIBLQueryForm& Form, const QString& Tipo, const QString& Cartella, const QString& NomeFile,
                  const QString& Preimpostato, QString* Motivo)
{
    const bool xlsx = Tipo == QLatin1String("ExcelX");
    const char* funzione = xlsx ? "ExportXlsXAnsi" : "ExportXlsAnsi";
    const QString estensione = xlsx ? QStringLiteral("xlsx") : QStringLiteral("xls");
    bool ok = true;
    fw::platform::Library lib;
    if (!lib.load(QStringLiteral("StExport.dll"))) {
        errore(QStringLiteral("Non trovato il file StExport.dll"));
        return false;
    }
    auto f = lib.function<ExportFn>(funzione);
    if (!f) {
        ok = false;
        errore(QStringLiteral("Non trovata funzione ") + QLatin1String(funzione) + QStringLiteral(" nel file StExport.dll"));
    } else {
        try {
            // The answer's own database: a local answer names its scratch table's file.
            fw::Database* database = Form.TabRispTmp ? Form.TabRispTmp->database() : Form.Database;
            // With no answer query, the library gets an empty SQL string.
            const QByteArray sql = fw::toWin1252(Form.TabRispTmp ? Form.TabRispTmp->sql().text() : QString());
            const QByteArray db = fw::toWin1252(database ? database->databaseName() : QString());
            // The Windows-1252 temporaries built inside the call live until the call returns, so
            // the pointers passed stay valid for the whole call.
            const int r = f(sql.constData(), db.constData(), fw::toWin1252(Cartella).constData(),
                            fw::toWin1252(NomeFile).constData(), fw::toWin1252(Preimpostato).constData());
            // Only FileNonScritto fills Motivo. Any other negative result leaves Motivo as it was,
            // so the caller shows only its generic message.
            if (r < 0) ok = false;
            if (r == FileNonScritto && Motivo) {
                // The library says only that it could not: where and why are found by trying.
                const QString file = TQIBEspForm::UnisciPercorso(fw::platform::toLocalPath(Cartella.trimmed()),
                                                                 fw::platform::toLocalPath(NomeFile.trimmed()));
                *Motivo = MessaggioScritturaFallita(file, fw::platform::motivoScrittura(file));
            }
        } catch (const std::exception& e) {
            ok = false;
            errore(QStringLiteral("Errore nell'accesso alla DLL esterna per la creazione del file ") + estensione +
                   QStringLiteral("\r\r") + QString::fromUtf8(e.what()));
        }
    }
    // Released even after a missing function or an exception, so the library is not left loaded.
    if (!lib.release()) {
        ok = false;
        errore(QStringLiteral("Errore interno nella DLL esterna per la creazione del file ") + estensione);
    }
    return ok;
}

// Shows the dialog and then runs the chosen export. Only result 1 (OK) and 8 (open with the
// spreadsheet program) go on; any other code, such as 2 from Annulla or 0 when no program was set,
// returns at once. After a successful export with code 8, the file is opened with the program
// named in the settings.
void ButtonEsportaClick(TIBLQueryForm& Form, const TMostraEsporta& Mostra)
{
    fw::Query* risposta = Form.TabRispTmp.get();
    if (!risposta || !risposta->active()) return;
    const QString tabella = Form.TabellaSorgente ? Form.TabellaSorgente->tableName() : Form.NomeTabellaPrincipale;
    // The default name is the source table's name in upper case with .TXT added: clienti gives
    // CLIENTI.TXT.
    QString nomeFile = tabella.toUpper() + QStringLiteral(".TXT");
    QString separatore = QStringLiteral(";");

    TQIBEspForm dialogo(QApplication::activeWindow(), nomeFile, separatore, Form.DirLavoro, Form.DirBin, Form.Ditta,
                        TIBLQueryForm::FileQuindal(), Form.PTabX);
    if (Mostra) Mostra(dialogo);
    else dialogo.exec();
    const int esito = dialogo.Risultato;
    if (esito != 1 && esito != 8) return;

    bool ok = true;
    if (dialogo.TipoExport == QLatin1String("Testo")) {
        OpzioniEsportaTesto o;
        o.separatore = separatore;
        o.lunghezzaFissa = dialogo.LunghezzaFissa;
        o.memoEstesi = dialogo.ParametroMemoEstesi == QLatin1String("Si");
        o.rtfInChiaro = dialogo.RTFInChiaro;
        TIBFQuerForm* motore = Form.Motore.get();
        // Called for each field index while the rows are written; without an engine, every field
        // reports group 0.
        o.raggruppamento = [motore](int c) { return motore ? motore->TipoRaggruppamento(c) : 0; };
        // Only visible columns go to the file, in the form's column order, each with its Dim as
        // width.
        for (const TColonnaRisposta& k : Form.Colonne)
            if (k.Vis) o.colonne.append({k.Campo, k.Dim});
        QString motivo;
        bool annullata = false;
        ok = EsportaRispostaTesto(*risposta, nomeFile, o, &motivo, &annullata);
        // A stopped export ends silently, with no error message and no opening of the file.
        if (annullata) return;
        // After a success, only code 1 shows a message; with code 8 the file is opened further
        // down instead.
        if (!ok) errore(MessaggioScritturaFallita(nomeFile, motivo));
        else if (esito == 1) fw::ui::Messages::show(QStringLiteral("EXPORT SU FILE TERMINATO !!!"));
    } else if (dialogo.TipoExport == QLatin1String("IB")) {
        // The table name is the edit's text as typed, with no folder joined to it.
        ok = CreaCopiaTabellaExport(Form, QStringLiteral("IB"), dialogo.EditNomeFile->text());
        if (ok && esito == 1) fw::ui::Messages::show(QStringLiteral("EXPORT SU TABELLA IN FORMATO INTERBASE TERMINATO !!!"));
    } else {
        fw::ui::CursoreAttesa attesa;
        QString motivo;
        // The folder and the name reach the library as two separate strings.
        ok = EsportaExcel(Form, dialogo.TipoExport, dialogo.EditPercorso->text(), dialogo.EditNomeFile->text(),
                          dialogo.EditExcelPreimpostato->text(), &motivo);
        if (!ok)
            errore(QStringLiteral("ERRORE NELL' EXPORT SU FILE EXCEL!!!") +
                   (motivo.isEmpty() ? QString() : QStringLiteral("\r\r") + motivo));
        else if (esito == 1) fw::ui::Messages::show(QStringLiteral("EXPORT SU FILE EXCEL TERMINATO !!!"));
    }

    // A failed export leaves nothing new to open.
    if (esito == 8 && ok) {
        // An empty setting stops here with a message, although the export itself has already
        // succeeded.
        const QString programma = Form.CaricaParametro(QStringLiteral("Programma riferimento Excel"));
        if (programma.isEmpty()) {
            fw::ui::Messages::show(
                QStringLiteral("Errore: specificare parametro \"Programma riferimento Excel\" nel quindal.ini"));
            return;
        }
        // The file goes to the program as one argument, blanks and all.
        fw::platform::Shell::open(fw::platform::toLocalPath(nomeFile), programma);
    }
}

void InstallaEsporta(TIBLQueryForm& Form)
{
    // Form is captured by reference, so the command is usable only while that form exists.
    Form.Esporta = [&Form] { ButtonEsportaClick(Form); };
}
