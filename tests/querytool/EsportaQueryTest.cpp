// The export command from the answer view: the dialog driven by its widgets,
// then the answer in a text file, a new table and both spreadsheets (read
// back by independent readers), and the spreadsheet program started on it.
#include "TestDb.h"
#include "DiscoPieno.h"
#include "QueryDb.h"
#include "fw/platform/Cartelle.h"
#include "querytool/ComandiRisposta.h"
#include <cerrno>
#include "querytool/export/EsportaQuery.h"
#include "querytool/form/IBLquery.h"
#include "querytool/export/QIBEsp.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/platform/IniFile.h"
#include "fw/platform/Library.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Win1252.h"
#include "fw/ui/Messages.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Every cell of the first sheet as text ("" for empty), one list per row.
const char* lettore = R"PY(
import sys, json
p = sys.argv[1]
if p.lower().endswith(".xlsx"):
    import openpyxl
    ws = openpyxl.load_workbook(p).worksheets[0]
    righe = [["" if v is None else str(v) for v in r] for r in ws.iter_rows(values_only=True)]
else:
    import xlrd
    sh = xlrd.open_workbook(p).sheet_by_index(0)
    righe = [["" if c.ctype in (0, 6) else str(c.value) for c in sh.row(i)] for i in range(sh.nrows)]
print(json.dumps(righe))
)PY";

// Runs the embedded Python reader in a child process on the file and turns its JSON printout into
// one string list per row. A nonzero exit adds a failing expectation carrying the reader's error
// output. When the output isn't a JSON array, the result is empty, so callers' row counts fail.
// The reader formats numbers with Python's str(), so 12.34 comes back as "12.34" with a dot,
// unlike the comma in the text export.
QList<QStringList> foglio(const QString& file)
{
    QProcess p;
    // Uses /usr/bin/python3 when it exists; otherwise "python3" is looked up on the search path.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    p.start(python, {QStringLiteral("-c"), QString::fromUtf8(lettore), file});
    // Waits up to 120000 ms (two minutes), since loading a spreadsheet library in a fresh
    // interpreter can be slow.
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QList<QStringList> out;
    // A null document from bad JSON yields an empty array here, so the loop adds no rows.
    for (const QJsonValue& r : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList l;
        for (const QJsonValue& c : r.toArray()) l << c.toString();
        out << l;
    }
    return out;
}

// Fixture giving each test a connected database built from export_answer.sql, a query form over
// ARTICOLI with the answer already run, and a recorder that collects every message box shown. The
// program folder points at a private "bin" holding a copy of StExport.so, so a test may delete or
// replace the library without touching other tests.
class EsportaQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureApp();
        cartella = std::make_unique<testsupport::TempFolder>();
        // Saved so TearDown can restore the process-wide program folder.
        vecchia = fw::platform::programFolder();
        bin = cartella->file(QStringLiteral("bin"));
        QDir().mkpath(bin);
        // The library is copied, not linked, so removing it later affects only this test's folder.
        QFile::copy(testsupport::binDir() + QStringLiteral("/StExport.so"), bin + QStringLiteral("/StExport.so"));
        fw::platform::setProgramFolder(bin);
        // The blank in the folder name makes every export path contain a space.
        export_ = cartella->file(QStringLiteral("uscita con spazi"));
        QDir().mkpath(export_);

        file = cartella->file(QStringLiteral("ditta.fdb"));
        testsupport::createDatabase(file, {QStringLiteral("export_answer.sql")});
        db = std::make_unique<fw::Database>(file);
        tr = std::make_unique<fw::Transaction>(db.get());
        // The form and table work through this default transaction; TearDown rolls it back.
        db->setDefaultTransaction(tr.get());
        db->connect();
        tabella = std::make_unique<fw::Table>(db.get(), tr.get());
        tabella->setTableName(QStringLiteral("ARTICOLI"));
        tabella->open();
        // The form gets the temp folder as its working folder, which is where "queryib.sql" is
        // later expected.
        form = std::make_unique<TIBLQueryForm>(nullptr, 0, db.get(), QStringLiteral("DEMO"), cartella->path(), bin,
                                               tabella.get());
        // Hooks the answer view's commands, including the Esporta callable checked in
        // IlBottoneDellaRispostaApreIlDialogo.
        InstallaComandiRisposta(*form);
        // Created before the query runs, so any message from running it would also be recorded.
        messaggi = std::make_unique<fw::ui::MessageRecorder>();
        // Runs the query so that TabRispTmp holds the answer every test exports; a failure here
        // aborts the test.
        ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    }
    // Tears down in reverse order: the recorder, form and table go before the transaction and
    // connection they use. The program folder is restored before the temp folder is deleted.
    void TearDown() override
    {
        messaggi.reset();
        form.reset();
        tabella.reset();
        // Rolls back only if still active, since an error path may already have ended the
        // transaction.
        if (tr->active()) tr->rollback();
        db->disconnect();
        fw::platform::setProgramFolder(vecchia);
        cartella.reset();
    }
    // Opens the settings file anew on each call, so reads see what the dialog has just written.
    fw::platform::IniFile ini() { return fw::platform::IniFile(TIBLQueryForm::FileQuindal()); }
    // Runs the command with the dialog filled by f, then OK (or the button f pressed).
    void esporta(const std::function<void(TQIBEspForm&)>& f)
    {
        ButtonEsportaClick(*form, [&](TQIBEspForm& d) {
            d.show();
            f(d);
            if (d.Risultato == 0 && d.isVisible()) d.OKBtn->click();
        });
    }
    // Reads through a separate transaction that is committed at the end. It therefore sees data
    // committed by the export, independent of the fixture's own transaction. Every field comes
    // back through asString; no rows gives an empty list.
    QList<QStringList> righe(const QString& select)
    {
        fw::Transaction t(db.get());
        fw::Query q(db.get(), &t);
        q.sql().setText(select);
        q.open();
        QList<QStringList> out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList r;
            for (int i = 0; i < q.fieldCount(); ++i) r << q.field(i)->asString();
            out << r;
        }
        q.close();
        t.commit();
        return out;
    }
    // Looks the name up in RDB$RELATIONS ignoring case; the name is pasted into the SQL literal as
    // it stands.
    bool tabellaEsiste(const QString& nome)
    {
        return !righe(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE UPPER(RDB$RELATION_NAME) = UPPER('") + nome +
                      QStringLiteral("')")).isEmpty();
    }

    // Owns the temporary folder; resetting it deletes everything the test wrote.
    std::unique_ptr<testsupport::TempFolder> cartella;
    // vecchia holds the program folder from before SetUp, bin the private library folder, export_
    // the output folder with a blank, and file the database path.
    QString vecchia, bin, export_, file;
    std::unique_ptr<fw::Database> db;
    std::unique_ptr<fw::Transaction> tr;
    std::unique_ptr<fw::Table> tabella;
    std::unique_ptr<TIBLQueryForm> form;
    std::unique_ptr<fw::ui::MessageRecorder> messaggi;
};

// Names, folders and the text options follow the chosen type; the name
// remembered when the dialog was shown comes back with the right extension.
TEST_F(EsportaQuery, IlTipoGuidaNomeECampi)
{
    // Written before the dialog is built, because the checks right after construction show the
    // dialog reading these settings when it is created.
    ini().writeString(QStringLiteral("DEMO"), QStringLiteral("Directory tabelle temporanee"), QStringLiteral("/tmp/temp/"));
    ini().writeString(QStringLiteral("DEMO"), QStringLiteral("StampaMemoEstesi"), QStringLiteral("Si"));
    QString nome = QStringLiteral("ARTICOLI.TXT"), sep = QStringLiteral(";");
    // nome and sep are passed as variables because, after OK, they hold the full path and the
    // chosen separator, as checked at the end.
    TQIBEspForm d(nullptr, nome, sep, QString(), QString(), QStringLiteral("DEMO"), TIBLQueryForm::FileQuindal(), nullptr);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Esporta - Ditta: DEMO"));
    EXPECT_EQ(d.EditPercorso->text(), QStringLiteral("/tmp/temp/"));
    EXPECT_TRUE(d.CheckStampaMemoEstesi->isChecked());
    d.show();
    // The RTF box is shown only while the extended-memo box is checked.
    EXPECT_TRUE(d.CheckRTFInChiaro->isVisible());
    d.CheckStampaMemoEstesi->click();
    EXPECT_FALSE(d.CheckRTFInChiaro->isVisible());

    // The program chooser offers a program as this system names it (no extension).
    QString filtro;
    // Replaces the file chooser: it records the filter offered and returns a fixed program path.
    d.ScegliFile = [&](const QString&, const QString& f) {
        filtro = f;
        return QStringLiteral("/usr/bin/localc");
    };
    d.ButtonEsegExcel->click();
    EXPECT_EQ(d.EditEseguibileExcel->text(), QStringLiteral("/usr/bin/localc"));
    // Takes the text between the first "(" and the next ")" of the filter, then splits it at
    // blanks. For a filter "Name (a b)", the patterns are "a" and "b". One of them must match a
    // name with no extension.
    const QString modelli = filtro.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
    EXPECT_TRUE(QDir::match(modelli.split(QLatin1Char(' ')), QStringLiteral("localc"))) << filtro.toStdString();

    // A name typed now must not survive a type change: each type brings back the remembered
    // "ARTICOLI" with its own extension, or "EXPORT" for a table.
    d.EditNomeFile->setText(QStringLiteral("ALTRO.TXT"));
    struct Caso { int tipo; QString nome, bottone; bool separatore, cartella; };
    // Text comes last, so the separator and fixed-width steps below run with those widgets
    // visible. A table has no folder, so the path box is hidden and disabled.
    for (const Caso& c : {Caso{2, "ARTICOLI.xls", "Nome del File", false, true},
                          Caso{1, "EXPORT", "Nome Tabella", false, false},
                          Caso{3, "ARTICOLI.xlsx", "Nome del File", false, true},
                          Caso{0, "ARTICOLI.TXT", "Nome del File", true, true}}) {
        d.EditTipoExport->setCurrentIndex(c.tipo);
        EXPECT_EQ(d.EditNomeFile->text(), c.nome) << c.tipo;
        EXPECT_EQ(d.ButtonNomeFile->text(), c.bottone) << c.tipo;
        EXPECT_EQ(d.EditSeparatore->isVisible(), c.separatore) << c.tipo;
        EXPECT_EQ(d.ButtonLunghezzaFissa->isVisible(), c.separatore) << c.tipo;
        EXPECT_EQ(d.CheckStampaMemoEstesi->isVisible(), c.separatore) << c.tipo;
        EXPECT_EQ(d.EditPercorso->isVisible(), c.cartella) << c.tipo;
        EXPECT_EQ(d.EditPercorso->isEnabled(), c.cartella) << c.tipo;
    }

    // Fixed width swaps ";" and "|" only.
    d.ButtonLunghezzaFissa->click();
    EXPECT_EQ(d.EditSeparatore->text(), QStringLiteral("|"));
    d.ButtonLunghezzaFissa->click();
    EXPECT_EQ(d.EditSeparatore->text(), QStringLiteral(";"));
    // After "|" is typed, two presses still end at ";", so the text is not simply swapped on each
    // press. A "," is left alone.
    d.EditSeparatore->setText(QStringLiteral("|"));
    d.ButtonLunghezzaFissa->click();
    d.ButtonLunghezzaFissa->click();
    EXPECT_EQ(d.EditSeparatore->text(), QStringLiteral(";"));
    d.EditSeparatore->setText(QStringLiteral(","));
    d.ButtonLunghezzaFissa->click();
    EXPECT_EQ(d.EditSeparatore->text(), QStringLiteral(","));

    // The chosen folder gets its separator and is kept.
    d.ScegliCartella = [](const QString&) { return QStringLiteral("/dati/export"); };
    d.ButtonPercorso->click();
    EXPECT_EQ(d.EditPercorso->text(), QStringLiteral("/dati/export/"));
    EXPECT_EQ(ini().readString(QStringLiteral("DEMO"), QStringLiteral("Directory export Query")), QStringLiteral("/dati/export/"));

    // OK: the folder joined to the name, the settings written.
    d.EditEseguibileExcel->setText(QStringLiteral("/opt/foglio"));
    // OK joins folder and name into nome, leaves the last separator typed in sep, and writes the
    // memo box as "No" because it was unchecked earlier.
    d.OKBtn->click();
    EXPECT_EQ(d.Risultato, 1);
    EXPECT_EQ(nome, QStringLiteral("/dati/export/ARTICOLI.TXT"));
    EXPECT_EQ(sep, QStringLiteral(","));
    EXPECT_EQ(d.TipoExport, QStringLiteral("Testo"));
    EXPECT_EQ(ini().readString(QStringLiteral("DEMO"), QStringLiteral("StampaMemoEstesi")), QStringLiteral("No"));
    EXPECT_EQ(ini().readString(QStringLiteral("DEMO"), QStringLiteral("Programma riferimento Excel")), QStringLiteral("/opt/foglio"));
}

// The same answer, with a quote, accents, the euro sign and a decimal, to
// every destination through the dialog.
TEST_F(EsportaQuery, OgniDestinazioneConservaIDati)
{
    // All four types run in one test against the same database; the table case creates EXPORT, and
    // messages are cleared for each case.
    struct Caso { int tipo; QString nome, messaggio; };
    for (const Caso& c : {Caso{0, "ARTICOLI.TXT", "EXPORT SU FILE TERMINATO !!!"},
                          Caso{1, "EXPORT", "EXPORT SU TABELLA IN FORMATO INTERBASE TERMINATO !!!"},
                          Caso{2, "ARTICOLI.xls", "EXPORT SU FILE EXCEL TERMINATO !!!"},
                          Caso{3, "ARTICOLI.xlsx", "EXPORT SU FILE EXCEL TERMINATO !!!"}}) {
        messaggi->clear();
        esporta([&](TQIBEspForm& d) {
            d.EditTipoExport->setCurrentIndex(c.tipo);
            // No trailing separator, so the export itself must add "/" between folder and name.
            d.EditPercorso->setText(export_);   // no trailing separator
        });
        EXPECT_EQ(messaggi->texts(), QStringList{c.messaggio}) << c.tipo;
        const QString percorso = export_ + QLatin1Char('/') + c.nome;
        if (c.tipo == 0) {
            QFile f(percorso);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << percorso.toStdString();
            // Decoded as Windows-1252: the accents and euro sign match only if the file was
            // written in that code page.
            const QString testo = fw::fromWin1252(f.readAll());
            // The header ends with the separator before CRLF, so each field, the last included, is
            // followed by ";".
            EXPECT_TRUE(testo.startsWith(QStringLiteral("CODICE;DESCRIZIONE;PREZZO;QTA;DATA;ISTANTE;NOTE;\r\n"))) << testo.toStdString();
            // Decimals use a comma and dates appear as day/month/year.
            EXPECT_TRUE(testo.contains(QStringLiteral("A1;L'ultimo caffè €;12,34;3;29/02/2024;"))) << testo.toStdString();
            EXPECT_TRUE(testo.contains(QStringLiteral("B2;Però;-0,5;0;"))) << testo.toStdString();
        } else if (c.tipo == 1) {
            // The copied table is read back through asString, where 12.34 shows as "12,34" and
            // empty values show as "".
            EXPECT_EQ(righe(QStringLiteral("SELECT CODICE, DESCRIZIONE, PREZZO, NOTE FROM EXPORT ORDER BY CODICE")),
                      (QList<QStringList>{{"A1", QStringLiteral("L'ultimo caffè €"), "12,34", QStringLiteral("nota: 1/2 € \"x\"")},
                                          {"B2", QStringLiteral("Però"), "-0,5", ""},
                                          {"C3", "", "", ""}}));
        } else {
            // Four rows: the header plus the three answer rows. NOTE is the seventh column, at
            // index 6.
            const QList<QStringList> f = foglio(percorso);
            ASSERT_EQ(f.size(), 4) << c.tipo;
            EXPECT_EQ(f[0].mid(0, 3), (QStringList{"CODICE", "DESCRIZIONE", "PREZZO"})) << c.tipo;
            EXPECT_EQ(f[1].mid(0, 3), (QStringList{"A1", QStringLiteral("L'ultimo caffè €"), "12.34"})) << c.tipo;
            EXPECT_EQ(f[1].value(6), QStringLiteral("nota: 1/2 € \"x\"")) << c.tipo;
            EXPECT_EQ(f[2].mid(0, 3), (QStringList{"B2", QStringLiteral("Però"), "-0.5"})) << c.tipo;
        }
    }
}

// The text file follows the columns as the answer view shows them; with
// the memo box on, a memo goes out whole.
TEST_F(EsportaQuery, IlTestoSegueLeColonneMostrate)
{
    // F3 on a column index hides that column in the answer grid; the moved column then leads the
    // output.
    form->DBGrid2KeyUp(Qt::Key_F3, 4);   // DATA hidden
    form->DBGrid2KeyUp(Qt::Key_F3, 5);   // ISTANTE hidden
    form->ColonnaSpostata(1, 0);         // DESCRIZIONE first
    esporta([&](TQIBEspForm& d) {
        d.EditPercorso->setText(export_ + QLatin1Char('/'));
        // Clicked only when unchecked, since a click toggles the box.
        if (!d.CheckStampaMemoEstesi->isChecked()) d.CheckStampaMemoEstesi->click();
    });
    QFile f(export_ + QStringLiteral("/ARTICOLI.TXT"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Hidden columns are absent from the header and the rows, and C3's empty description gives a
    // row starting with ";".
    EXPECT_EQ(fw::fromWin1252(f.readAll()),
              QStringLiteral("DESCRIZIONE;CODICE;PREZZO;QTA;NOTE;\r\n"
                             "L'ultimo caffè €;A1;12,34;3;nota: 1/2 € \"x\";\r\n"
                             "Però;B2;-0,5;0;;\r\n"
                             ";C3;;;;\r\n"));
}

// The answer view's "&Esporta" reaches the real dialog, shown modally.
TEST_F(EsportaQuery, IlBottoneDellaRispostaApreIlDialogo)
{
    // Esporta is a callable on the form that must be set before it is called.
    ASSERT_TRUE(form->Esporta);
    bool visto = false;
    // A zero timer fires only once the event loop runs, which happens inside the dialog's modal
    // loop while Esporta blocks. If no TQIBEspForm is the active modal widget, visto stays false
    // and the test fails.
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<TQIBEspForm*>(QApplication::activeModalWidget());
        if (!d) return;
        visto = true;
        d->EditTipoExport->setCurrentIndex(3);
        d->EditPercorso->setText(export_ + QLatin1Char('/'));
        d->OKBtn->click();
    });
    form->Esporta();
    ASSERT_TRUE(visto);
    EXPECT_TRUE(QFile::exists(export_ + QStringLiteral("/ARTICOLI.xlsx")));
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("EXPORT SU FILE EXCEL TERMINATO !!!")});
}

// A table name goes into DDL and DML only when it is a plain identifier.
TEST_F(EsportaQuery, NomiDiTabellaNonValidiRifiutati)
{
    // Thirty-two characters, one past the length the valid name below uses.
    const QString lungo = QStringLiteral("A").repeated(32);
    for (const QString& n : {QStringLiteral("1ABC"), QStringLiteral("A B"), QStringLiteral("A;DROP"), lungo, QString()}) {
        messaggi->clear();
        esporta([&](TQIBEspForm& d) {
            d.EditTipoExport->setCurrentIndex(1);
            d.EditNomeFile->setText(n);
        });
        ASSERT_EQ(messaggi->boxes.size(), 1) << n.toStdString();
        EXPECT_TRUE(messaggi->texts().first().startsWith(QStringLiteral("Attenzione: nome tabella"))) << n.toStdString();
        EXPECT_EQ(messaggi->boxes.first().icon, fw::ui::Icon::Error);
        // Checks that no table was created under the name an unchecked export would have used: the
        // first 31 characters, cut at ";" and at a blank. For example, "A;DROP" and "A B" are both
        // checked as "A".
        EXPECT_FALSE(tabellaEsiste(n.left(31).section(QLatin1Char(';'), 0, 0).section(QLatin1Char(' '), 0, 0)))
            << n.toStdString();
    }
    // After every rejected name, ARTICOLI is still the only user table.
    EXPECT_EQ(righe(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0")),
              (QList<QStringList>{{"1"}}));   // ARTICOLI only
    // A valid name in lower case, 31 characters, "_" and "$".
    messaggi->clear();
    // 6 + 25 = 31 characters, in lower case, with "_" and "$".
    const QString valido = QStringLiteral("esp_2$") + QStringLiteral("x").repeated(25);
    esporta([&](TQIBEspForm& d) {
        d.EditTipoExport->setCurrentIndex(1);
        d.EditNomeFile->setText(valido);
    });
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("EXPORT SU TABELLA IN FORMATO INTERBASE TERMINATO !!!")});
    // The lower-case name works unquoted in the count, and all 3 answer rows were copied.
    EXPECT_EQ(righe(QStringLiteral("SELECT COUNT(*) FROM ") + valido).value(0).value(0), QStringLiteral("3"));
}

// The table changed after the answer ran: the insert fails, its statement
// goes to "queryib.sql", and no completion message follows the error.
TEST_F(EsportaQuery, InserimentoFallitoScriveQueryibSql)
{
    {
        // A second connection changes ARTICOLI after the answer was opened in SetUp. It widens
        // DESCRIZIONE and stores 60 characters for B2.
        fw::Database altro(file);
        altro.connect();
        fw::Transaction t(&altro);
        altro.executeImmediate(QStringLiteral("ALTER TABLE ARTICOLI ALTER DESCRIZIONE TYPE VARCHAR(80)"), &t);
        // The ALTER is committed before the UPDATE that relies on the wider column.
        t.commit();
        altro.executeImmediate(QStringLiteral("UPDATE ARTICOLI SET DESCRIZIONE = '") + QStringLiteral("x").repeated(60) +
                                   QStringLiteral("' WHERE CODICE = 'B2'"), &t);
        t.commit();
        altro.disconnect();
    }
    // Removed first, so the file checked below can only come from this export.
    QFile::remove(cartella->file(QStringLiteral("queryib.sql")));
    esporta([](TQIBEspForm& d) { d.EditTipoExport->setCurrentIndex(1); });
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("E' avvenuto un errore durante l'esportazione")});
    EXPECT_EQ(messaggi->boxes.value(0).icon, fw::ui::Icon::Error);
    QFile dump(cartella->file(QStringLiteral("queryib.sql")));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QString testo = fw::fromWin1252(dump.readAll());
    // The dump begins with "INSERT INTO EXPORT", a CRLF and then the answer's own SQL, so the copy
    // is one INSERT fed by that query.
    EXPECT_TRUE(testo.startsWith(QStringLiteral("INSERT INTO EXPORT \r\n") + form->TabRispTmp->sql().text())) << testo.toStdString();
    // EXPORT was created but holds no row: the failed insert left nothing behind.
    EXPECT_EQ(righe(QStringLiteral("SELECT COUNT(*) FROM EXPORT")), (QList<QStringList>{{"0"}}));
}

// A file that cannot be written and a table that already exists end with
// their error box and no completion message.
TEST_F(EsportaQuery, FileOTabellaImpossibili)
{
    // Points the text export at a folder that doesn't exist, given without a trailing "/".
    esporta([&](TQIBEspForm& d) { d.EditPercorso->setText(cartella->file(QStringLiteral("manca"))); });
    ASSERT_EQ(messaggi->boxes.size(), 1);
    // Which file and the system's reason.
    const QString testo = messaggi->texts().first();
    // The box names the file with "/" added, then "\r\r", then the system's reason, which must not
    // be empty.
    EXPECT_TRUE(testo.startsWith(QStringLiteral("Impossibile scrivere il file ") + cartella->file(QStringLiteral("manca/")) +
                                 QStringLiteral("ARTICOLI.TXT\r\r")))
        << testo.toStdString();
    EXPECT_FALSE(testo.section(QStringLiteral("\r\r"), 1).isEmpty()) << testo.toStdString();
    EXPECT_EQ(messaggi->boxes.first().icon, fw::ui::Icon::Error);

    // The first table export creates EXPORT. Clearing afterwards leaves only the second export's
    // messages to count.
    esporta([](TQIBEspForm& d) { d.EditTipoExport->setCurrentIndex(1); });
    messaggi->clear();
    esporta([](TQIBEspForm& d) { d.EditTipoExport->setCurrentIndex(1); });
    ASSERT_EQ(messaggi->boxes.size(), 1);
    EXPECT_TRUE(messaggi->texts().first().startsWith(QStringLiteral("Errore nella creazione della tabella EXPORT"))) << messaggi->texts().first().toStdString();
    // The failed second create left the first copy's 3 rows untouched.
    EXPECT_EQ(righe(QStringLiteral("SELECT COUNT(*) FROM EXPORT")), (QList<QStringList>{{"3"}}));   // the first copy only
    // After the failure, the answer is still open with its controls enabled, so the view remains
    // usable.
    EXPECT_TRUE(form->TabRispTmp->active());
    EXPECT_FALSE(form->TabRispTmp->controlsDisabled());
}

// "Apri Excel": the export runs without its completion message, then the
// configured program gets the file, blanks and all, as one argument.
TEST_F(EsportaQuery, ApriExcelPassaIlFileComeUnArgomento)
{
    // The fake program writes the argument count, then each argument on its own line, to a ".tmp"
    // file and then renames it. The log therefore appears only when complete, and the polling
    // below never reads half a file. Its own name contains a blank as well.
    const QString registro = cartella->file(QStringLiteral("argv.txt"));
    const QString programma = cartella->file(QStringLiteral("foglio finto.sh"));
    {
        QFile f(programma);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '%1.tmp'\nmv '%1.tmp' '%1'\n")
                    .arg(registro).toUtf8());
        // Without the owner's execute bit, the script could not be started.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    esporta([&](TQIBEspForm& d) {
        d.EditTipoExport->setCurrentIndex(3);
        d.EditPercorso->setText(export_);
        d.EditEseguibileExcel->setText(programma);
        d.BitBtnApriExcel->click();
    });
    // Opening the program replaces the completion message, so nothing at all is recorded.
    EXPECT_TRUE(messaggi->texts().isEmpty()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    QElapsedTimer attesa;
    attesa.start();
    while (!QFile::exists(registro) && attesa.elapsed() < 15000) QThread::msleep(50);
    QFile f(registro);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // "1" means a single argument: the full path, blank included, was not split.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("1\n") + export_ + QStringLiteral("/ARTICOLI.xlsx\n"));
    EXPECT_EQ(foglio(export_ + QStringLiteral("/ARTICOLI.xlsx")).size(), 4);

    // Without a program the dialog refuses and nothing is exported.
    QFile::remove(export_ + QStringLiteral("/ARTICOLI.xlsx"));
    messaggi->clear();
    esporta([&](TQIBEspForm& d) {
        d.EditTipoExport->setCurrentIndex(3);
        d.EditPercorso->setText(export_);
        d.EditEseguibileExcel->clear();
        d.BitBtnApriExcel->click();
    });
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("Impostare prima l'eseguibile Excel")});
    EXPECT_FALSE(QFile::exists(export_ + QStringLiteral("/ARTICOLI.xlsx")));
}

// Library failures: missing library or function, a negative result.
TEST_F(EsportaQuery, ErroriDellaLibreria)
{
    // With the library gone, two messages follow: the missing file, then the error for the
    // spreadsheet export.
    QFile::remove(bin + QStringLiteral("/StExport.so"));
    esporta([](TQIBEspForm& d) { d.EditTipoExport->setCurrentIndex(2); });
    EXPECT_EQ(messaggi->texts(), (QStringList{QStringLiteral("Non trovato il file StExport.dll"),
                                              QStringLiteral("ERRORE NELL' EXPORT SU FILE EXCEL!!!")}));
    messaggi->clear();
    // An empty fake is registered under the library's name: it loads, but has no ExportXlsXAnsi.
    // It is unregistered right after, so later exports use the real copy.
    fw::platform::Library::registerFake(QStringLiteral("StExport.dll"), fw::platform::FakeLibrary{});
    esporta([](TQIBEspForm& d) { d.EditTipoExport->setCurrentIndex(3); });
    fw::platform::Library::unregisterFake(QStringLiteral("StExport.dll"));
    EXPECT_EQ(messaggi->texts(), (QStringList{QStringLiteral("Non trovata funzione ExportXlsXAnsi nel file StExport.dll"),
                                              QStringLiteral("ERRORE NELL' EXPORT SU FILE EXCEL!!!")}));
    messaggi->clear();
    // The real library is restored, so the last failure comes from the folder, not the library.
    QFile::copy(testsupport::binDir() + QStringLiteral("/StExport.so"), bin + QStringLiteral("/StExport.so"));
    esporta([&](TQIBEspForm& d) {
        d.EditTipoExport->setCurrentIndex(3);
        d.EditPercorso->setText(cartella->file(QStringLiteral("manca")));
    });
    // A single box joins the export error, "\r\r" and the shared write-failure text for the file
    // in the missing folder.
    EXPECT_EQ(messaggi->texts(),
              QStringList{QStringLiteral("ERRORE NELL' EXPORT SU FILE EXCEL!!!\r\r") +
                          MessaggioScritturaFallita(cartella->file(QStringLiteral("manca/ARTICOLI.xlsx")),
                                                    QStringLiteral("la cartella ") + cartella->file(QStringLiteral("manca")) +
                                                        QStringLiteral(" non esiste"))});
}

// A folder missing, or a file in the way of it: the text export says so in
// the same words as the spreadsheet exports, never in the system's English.
TEST_F(EsportaQuery, CartellaImpossibileDettaComeLeAltre)
{
    const QString bloccata = cartella->file(QStringLiteral("bloccata"));
    // Puts a file where the folder should be, as its expected reason says; a failure inside the
    // helper stops the test here.
    ASSERT_NO_FATAL_FAILURE(querytest::bloccaCartella(bloccata));
    struct Cartella { QString percorso, motivo; };
    const QList<Cartella> cartelle{
        {cartella->file(QStringLiteral("manca")), QStringLiteral("la cartella %1 non esiste").arg(cartella->file(QStringLiteral("manca")))},
        {bloccata, bloccata + QStringLiteral(" è un file, non una cartella")}};
    struct Caso { int tipo; QString nome, prima; };
    // The text export's message has no heading, while the xlsx one starts with the export error
    // and "\r\r". Otherwise they share the same wording.
    const QList<Caso> casi{{0, "ARTICOLI.TXT", ""}, {3, "ARTICOLI.xlsx", "ERRORE NELL' EXPORT SU FILE EXCEL!!!\r\r"}};
    for (const Cartella& k : cartelle)
        for (const Caso& c : casi) {
            // Labels any failure with the folder and the type, among the four combinations.
            SCOPED_TRACE(k.percorso.toStdString() + " " + std::to_string(c.tipo));
            messaggi->clear();
            esporta([&](TQIBEspForm& d) {
                d.EditTipoExport->setCurrentIndex(c.tipo);
                d.EditPercorso->setText(k.percorso);
            });
            EXPECT_EQ(messaggi->texts(),
                      QStringList{c.prima + MessaggioScritturaFallita(k.percorso + QLatin1Char('/') + c.nome, k.motivo)});
        }
}

// A full disk: each file export tells which file and why, and a file of
// that name from before stays as it was, never replaced by a part.
TEST_F(EsportaQuery, DiscoPienoSiDiceEIlFileDiPrimaResta)
{
    // Mounts a small file system at the output folder; without the right to do so, the test is
    // skipped.
    testsupport::DiscoPieno disco(export_);
    if (!disco.valido()) GTEST_SKIP() << "no right to mount a small file system: the full disk is not tried";
    struct Caso { int tipo; QString nome, prima; };
    const QList<Caso> casi{{0, "ARTICOLI.TXT", ""}, {2, "ARTICOLI.xls", "ERRORE NELL' EXPORT SU FILE EXCEL!!!\r\r"},
                           {3, "ARTICOLI.xlsx", "ERRORE NELL' EXPORT SU FILE EXCEL!!!\r\r"}};
    // The old files are written before the disk is filled, since afterwards there would be no room
    // for them.
    for (const Caso& c : casi) {
        QFile vecchio(export_ + QLatin1Char('/') + c.nome);
        ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
        vecchio.write("di prima");
    }
    disco.riempi();
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.tipo);
        messaggi->clear();
        esporta([&](TQIBEspForm& d) {
            d.EditTipoExport->setCurrentIndex(c.tipo);
            d.EditPercorso->setText(export_);
        });
        const QString file = export_ + QLatin1Char('/') + c.nome;
        // The reason is the system's own text for ENOSPC.
        EXPECT_EQ(messaggi->texts(), QStringList{c.prima + MessaggioScritturaFallita(file, fw::platform::motivoSistema(ENOSPC))});
        QFile vecchio(file);
        ASSERT_TRUE(vecchio.open(QIODevice::ReadOnly));
        // The old content is unchanged, so a failed export neither truncates nor replaces an
        // existing file.
        EXPECT_EQ(vecchio.readAll(), QByteArray("di prima"));
    }
    // Only the filler and the three old files remain, so no partial or temporary file is left
    // behind.
    QStringList attesi{QStringLiteral("riempimento")};
    for (const Caso& c : casi) attesi << c.nome;
    attesi.sort();
    EXPECT_EQ(QDir(export_).entryList(QDir::Files, QDir::Name), attesi);
}

} // namespace

// Choosing another export type keeps the dialog's size: "OK" stays under the mouse.
TEST_F(EsportaQuery, IlTipoNonSpostaOK)
{
    QString nome = QStringLiteral("ARTICOLI.TXT"), sep = QStringLiteral(";");
    // Built directly, without the export command, since only its layout is checked.
    TQIBEspForm d(nullptr, nome, sep, QString(), QString(), QStringLiteral("DEMO"), TIBLQueryForm::FileQuindal(), nullptr);
    d.show();
    // Waits until the window is exposed, so positions and sizes come from a real layout.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QList<QRect> posti;
    // Goes through every type and back to text; processEvents lets the layout settle before OK's
    // position and the dialog's size are recorded.
    for (int tipo : {0, 1, 2, 3, 0}) {
        d.EditTipoExport->setCurrentIndex(tipo);
        QApplication::processEvents();
        posti << QRect(d.OKBtn->mapTo(&d, QPoint(0, 0)), d.size());
    }
    // All five records must equal the first, so no type moves OK or resizes the dialog.
    EXPECT_EQ(posti.count(posti.first()), posti.size());
}
