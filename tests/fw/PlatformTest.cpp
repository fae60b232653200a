// Stand-ins for the Windows platform: INI files, libraries by name,
// scratch tables, paths and the code page.
#include "TestDb.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/platform/Cartelle.h"
#include "fw/platform/IniFile.h"
#include "fw/platform/Library.h"
#include "fw/platform/LocalTable.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Shell.h"
#include "PostaFinta.h"
#include "QtPrint.h"
#include <QTemporaryDir>
#include "fw/platform/Win1252.h"
#include "fw/platform/FormatSettings.h"
#include "fw/ui/Messages.h"
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <QCoreApplication>
#include <QThread>
#include "fw/db/Transaction.h"
#include <gtest/gtest.h>

using namespace fw;
using namespace fw::platform;

namespace {

// Reads the file at p as raw bytes with no decoding, so the checks can compare the encoded
// contents; a file that does not open gives an empty array.
QByteArray readAll(const QString& p)
{
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST(IniFileTest, WindowsProfileSemantics)
{
    testsupport::TempFolder tmp;
    QFile f(tmp.file(QStringLiteral("dati.ini")));
    f.open(QIODevice::WriteOnly);
    // CRLF line ends, spaces around a key and after a value, and a single non-UTF-8 byte as a
    // value, which the read below expects to come back as è.
    f.write("[CONFIG]\r\nNome Server = srv01 \r\nPercorsoDatabase=C:\\Dati\\archivio.fdb\r\n[Altro]\r\nX=\xe8\r\n");
    f.close();
    IniFile ini(tmp.file(QStringLiteral("DATI.INI")));   // found whatever the case
    // Section and key are matched regardless of case, and the spaces around "Nome Server" and
    // after "srv01" are dropped from both the key and the value.
    EXPECT_EQ(ini.readString(QStringLiteral("config"), QStringLiteral("NOME SERVER")), QStringLiteral("srv01"));
    // Backslashes in a value are kept as written, with no escape handling.
    EXPECT_EQ(ini.readString(QStringLiteral("CONFIG"), QStringLiteral("PercorsoDatabase")), QStringLiteral("C:\\Dati\\archivio.fdb"));
    EXPECT_EQ(ini.readString(QStringLiteral("Altro"), QStringLiteral("X")), QStringLiteral("\u00E8"));
    // A key that is not in the section gives back the third argument.
    EXPECT_EQ(ini.readString(QStringLiteral("CONFIG"), QStringLiteral("Manca"), QStringLiteral("def")), QStringLiteral("def"));
    // Sections come back in file order, each spelt as in the file rather than as asked.
    EXPECT_EQ(ini.readSections(), (QStringList{"CONFIG", "Altro"}));

    // Building an IniFile on a path whose folder does not exist creates nothing yet.
    IniFile fresh(tmp.file(QStringLiteral("sub/nuovo.ini")));
    EXPECT_FALSE(QFile::exists(tmp.file(QStringLiteral("sub/nuovo.ini"))));
    // The first write creates the missing "sub" folder and the file; a key with a space in it is
    // allowed.
    fresh.writeString(QStringLiteral("S"), QStringLiteral("Chiave Lunga"), QStringLiteral("gi\u00E0"));
    // The value is stored as one byte per character rather than as UTF-8.
    EXPECT_TRUE(readAll(tmp.file(QStringLiteral("sub/nuovo.ini"))).contains("gi\xe0"));
    // A new instance reads the value back with section and key in another case.
    EXPECT_EQ(IniFile(tmp.file(QStringLiteral("sub/nuovo.ini"))).readString(QStringLiteral("s"), QStringLiteral("chiave lunga")), QStringLiteral("gi\u00E0"));
}

// Its address is handed to the fake library as the "Risposta" symbol.
int answer42() { return 42; }

TEST(LibraryTest, EachStepFailsOnItsOwn)
{
    // Registered as "Prova.dll" and loaded as "PROVA.DLL", so fake names match whatever the case;
    // the second flag, set for "Rotta" below, makes release report failure.
    Library::registerFake(QStringLiteral("Prova.dll"), FakeLibrary{{{"Risposta", reinterpret_cast<void*>(&answer42)}}, false, false});
    Library lib;
    ASSERT_TRUE(lib.load(QStringLiteral("PROVA.DLL")));
    // A name the fake does not hold gives a null pointer, not an error.
    EXPECT_EQ(lib.symbol("Manca"), nullptr);
    // function<T> returns the symbol cast to the given function type, so the call below runs
    // answer42.
    auto fn = lib.function<int (*)()>("Risposta");
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 42);
    EXPECT_TRUE(lib.release());

    // Registered without the extension, yet found when loaded as "Rotta.dll".
    Library::registerFake(QStringLiteral("Rotta"), FakeLibrary{{}, false, true});
    Library bad;
    ASSERT_TRUE(bad.load(QStringLiteral("Rotta.dll")));
    EXPECT_FALSE(bad.release());
    // Clears the fakes so the loads that follow look for real files.
    Library::clearFakes();

    testsupport::TempFolder tmp;
    // An empty temporary program folder, so "NonCe.dll" cannot be found.
    setProgramFolder(tmp.path());
    Library none;
    EXPECT_FALSE(none.load(QStringLiteral("NonCe.dll")));
    // A failed load leaves a reason behind.
    EXPECT_FALSE(none.errorString().isEmpty());
    // resolve keeps the base name, puts it in the program folder and swaps ".dll" for ".so".
    EXPECT_EQ(Library::resolve(QStringLiteral("VelkoWeb.dll")), tmp.path() + QStringLiteral("/VelkoWeb.so"));
    // Resets the program folder so later tests do not resolve into a temporary folder that is
    // about to be removed.
    setProgramFolder(QString());
}

TEST(LocalTableTest, ExclusiveOpenConflictsBetweenHandlesAndDataKeepsTypes)
{
    testsupport::TempFolder tmp;
    // The name is upper case, and the file does not exist until createTable.
    LocalTable a(tmp.file(QStringLiteral("R01.DB")));
    EXPECT_FALSE(a.exists());
    // Each field is name, type and, for strings, a length.
    a.createTable({{QStringLiteral("CODICE"), FieldType::String, 10}, {QStringLiteral("IMPORTO"), FieldType::Float},
                   {QStringLiteral("DATA"), FieldType::Date}});
    EXPECT_TRUE(a.exists());
    ASSERT_TRUE(a.openExclusive());
    // Values go in field order: code, amount, date.
    a.table().appendRecord({QStringLiteral("A1"), 1.5, QDate(2026, 12, 12)});
    a.table().appendRecord({QStringLiteral("B2"), 2.5, QDate(2026, 1, 2)});
    // commitRetaining makes the two rows durable while a keeps its transaction, so b sees them
    // after a closes.
    a.transaction().commitRetaining();

    // Same file under a lower-case name: the lock is seen across handles of one process even when
    // the spelling differs.
    LocalTable b(tmp.file(QStringLiteral("r01.db")));
    EXPECT_FALSE(b.openExclusive()) << "a second handle of the same process is refused";
    // Deleting a table that another handle holds is refused.
    EXPECT_FALSE(b.deleteTable());
    try {
        b.createTable({{QStringLiteral("CODICE"), FieldType::String, 10}});
        ADD_FAILURE() << "a table another handle holds was made again";
    } catch (const fw::DbError& e) {
        // The refusal of createTable is a DbError naming the handle's own file path.
        EXPECT_EQ(e.message(), QStringLiteral("La tabella %1 è in uso da un altro utente o programma").arg(b.filePath()));
    }
    // Once a closes, the lock is released and b can take the table exclusively.
    a.close();
    ASSERT_TRUE(b.openExclusive());
    EXPECT_EQ(b.table().recordCount(), 2);

    // The local table can be queried with SQL through its own database and transaction; its inner
    // table is named T.
    Query q(&b.database(), &b.transaction());
    q.sql().add(QStringLiteral("SELECT * FROM T ORDER BY IMPORTO DESC"));
    q.open();
    // Ordered by amount descending, B2 (2.5) comes before A1 (1.5).
    EXPECT_EQ(q.fieldByName(QStringLiteral("CODICE"))->asString(), QStringLiteral("B2"));
    // The Date type survives the SQL round trip.
    EXPECT_EQ(q.fieldByName(QStringLiteral("DATA"))->dataType(), FieldType::Date);
    q.close();
    // emptyTable removes the rows but keeps the table.
    b.emptyTable();
    EXPECT_TRUE(b.table().isEmpty());
    // After the rename b refers to R02.DB, which is the file deleteTable then removes.
    EXPECT_TRUE(b.rename(tmp.file(QStringLiteral("R02.DB"))));
    EXPECT_TRUE(QFile::exists(tmp.file(QStringLiteral("R02.DB"))));
    EXPECT_TRUE(b.deleteTable());
    EXPECT_FALSE(b.exists());
}

// A scratch table in a folder that does not exist yet, and a creation that
// fails: neither leaves the table locked for the next handle.
TEST(LocalTableTest, CreatedInANewFolderAndUnlockedAfterAFailure)
{
    testsupport::TempFolder tmp;
    // The folder "Lavoro" does not exist yet; createTable makes it.
    LocalTable a(tmp.file(QStringLiteral("Lavoro/Q01.DB")));
    a.createTable({{QStringLiteral("CODICE"), FieldType::String, 10}});
    EXPECT_TRUE(a.exists());

    LocalTable b(tmp.file(QStringLiteral("Lavoro/Q02.DB")));
    // A repeated field name makes creation throw.
    EXPECT_THROW(b.createTable({{QStringLiteral("CODICE"), FieldType::String, 10}, {QStringLiteral("CODICE"), FieldType::String, 10}}),
                 std::exception);
    // A new handle on the same path as the failed creation can create and open it exclusively.
    LocalTable c(tmp.file(QStringLiteral("Lavoro/Q02.DB")));
    c.createTable({{QStringLiteral("CODICE"), FieldType::String, 10}});
    EXPECT_TRUE(c.openExclusive());
}

TEST(PathsTest, BackslashesAndCaseInsensitiveLookup)
{
    testsupport::TempFolder tmp;
    // On disk the folder is "Report" and the file "ordc.lst".
    QDir().mkpath(tmp.file(QStringLiteral("Report")));
    QFile f(tmp.file(QStringLiteral("Report/ordc.lst")));
    f.open(QIODevice::WriteOnly);
    f.close();
    // Backslashes become separators, each part is matched regardless of case, and the result uses
    // the spelling found on disk.
    EXPECT_EQ(findCaseInsensitive(tmp.path() + QStringLiteral("\\REPORT\\ORDC.LST")), tmp.file(QStringLiteral("Report/ordc.lst")));
    // fileExists uses the same lookup; a name with no match on disk gives false.
    EXPECT_TRUE(fileExists(tmp.path() + QStringLiteral("/report/ORDC.lst")));
    EXPECT_FALSE(fileExists(tmp.path() + QStringLiteral("/report/ORDU.lst")));
}

TEST(FormatTest, ItalianNumbersDatesAndCodePage)
{
    // Resets to the Italian settings so changes made elsewhere do not affect these results.
    FormatSettings::resetItalian();
    const FormatSettings& fs = FormatSettings::current();
    // Dot for thousands, comma for decimals, and the given number of decimals padded with zeros.
    EXPECT_EQ(fs.formatNumber(1234.5, 2), QStringLiteral("1.234,50"));
    // With zero decimals no decimal separator is written; the minus sign goes before the groups.
    EXPECT_EQ(fs.formatNumber(-1234567.0, 0), QStringLiteral("-1.234.567"));
    // floatToStr gives the shortest form, 0,1, not a long binary expansion.
    EXPECT_EQ(fs.floatToStr(0.1), QStringLiteral("0,1"));
    // Day, month and four-digit year, with two-digit day and month.
    EXPECT_EQ(fs.dateToStr(QDate(2003, 12, 25)), QStringLiteral("25/12/2003"));
    QDate d;
    // Parsing accepts one-digit day and month, day first: "5/3/2024" is the fifth of March.
    ASSERT_TRUE(fs.strToDate(QStringLiteral("5/3/2024"), d));
    EXPECT_EQ(d, QDate(2024, 3, 5));
    const QString s = QStringLiteral("\u20AC\u00B4\u00E8\u2019x");
    // Each of the five characters becomes exactly one byte.
    EXPECT_EQ(toWin1252(s), QByteArray("\x80\xb4\xe8\x92x"));
    // Converting back gives the same string, so the conversion loses nothing for these characters.
    EXPECT_EQ(fromWin1252(toWin1252(s)), s);
}

TEST(MessagesTest, RecorderAnswersFromScriptAndKeepsBoxes)
{
    ui::MessageRecorder rec;
    // Scripts the answer to the first question only.
    rec.answer(ui::Button::No);
    EXPECT_FALSE(ui::Messages::askYesNo(QStringLiteral("Salvare?")));
    // With the scripted answers used up, the next question returns true.
    EXPECT_TRUE(ui::Messages::askYesNo(QStringLiteral("Ancora?")));
    ui::Messages::error(QStringLiteral("Errore interno"), QStringLiteral("Titolo"));
    // Every box is recorded in order, the two questions as well as the error.
    ASSERT_EQ(rec.boxes.size(), 3);
    EXPECT_EQ(rec.boxes[2].icon, ui::Icon::Error);
    EXPECT_EQ(rec.boxes[2].caption, QStringLiteral("Titolo"));
    // texts() lists the recorded boxes' texts in the order they were shown.
    EXPECT_EQ(rec.texts(), (QStringList{"Salvare?", "Ancora?", "Errore interno"}));
}

} // namespace

// The mail hand-off starts the desktop's mail program with the subject, the
// body, each attachment and the recipients; without one it says so.
TEST(ShellTest, MailAlProgrammaDiPosta)
{
    // Recipients, subject, body, attachments; the blank recipient and the accented body check
    // filtering and encoding.
    const fw::platform::Shell::Mail mail{{QStringLiteral("a@es.it"), QStringLiteral(" "), QStringLiteral("b@es.it")},
                                         QStringLiteral("Ordine 15"),
                                         QStringLiteral("Però allegato"),
                                         {QStringLiteral("/tmp/ordine 15.pdf"), QStringLiteral("/tmp/x.dwg")}};
    {
        QTemporaryDir dir;
        testsupport::PostaFinta posta(dir.path());
        ASSERT_TRUE(fw::platform::Shell::email(mail));
        // Order: --utf8, subject, body, one --attach per attachment with spaces kept in the path,
        // then the recipients with the blank one left out.
        EXPECT_EQ(posta.argomenti(),
                  (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Ordine 15"),
                               QStringLiteral("--body"), QStringLiteral("Però allegato"), QStringLiteral("--attach"),
                               QStringLiteral("/tmp/ordine 15.pdf"), QStringLiteral("--attach"), QStringLiteral("/tmp/x.dwg"),
                               QStringLiteral("a@es.it"), QStringLiteral("b@es.it")}));
    }
    {
        QTemporaryDir dir;
        testsupport::PostaFinta posta(dir.path(), true);
        EXPECT_TRUE(fw::platform::Shell::emailCommand(mail).isEmpty());
        EXPECT_FALSE(fw::platform::Shell::email(mail));
        EXPECT_FALSE(posta.chiamato());
    }
    // A recorder installed by a test takes the call.
    QList<fw::platform::Shell::Mail> registrate;
    // An installed mailer takes the place of the program; its return value becomes email's result.
    fw::platform::Shell::setMailer([&](const fw::platform::Shell::Mail& m) {
        registrate << m;
        return true;
    });
    EXPECT_TRUE(fw::platform::Shell::email(mail));
    // An empty mailer removes the recorder, so later calls go to the program again.
    fw::platform::Shell::setMailer({});
    ASSERT_EQ(registrate.size(), 1);
    // The recorder receives the attachments unchanged.
    EXPECT_EQ(registrate[0].attachments, mail.attachments);
}

// Opening a file with the desktop's program: xdg-open's own answer decides,
// so a file that no program takes is reported as not opened.
TEST(ShellTest, AperturaRiportaIlFallimento)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("disegno.xyz"));
    QFile(file).open(QIODevice::WriteOnly);
    // PATH is saved so each case can restore it.
    const QByteArray path = qgetenv("PATH");
    struct Caso {
        const char* nome;
        int uscita;      // xdg-open's exit status
        bool aperto;
    };
    // Only exit status 0 counts as opened; 3 and 4 both mean failure.
    for (const Caso& c : {Caso{"aperto", 0, true}, Caso{"nessun_programma", 3, false}, Caso{"programma_fallito", 4, false}}) {
        SCOPED_TRACE(c.nome);
        const QString cartella = dir.filePath(QString::fromLatin1(c.nome));
        QDir().mkpath(cartella);
        const QString argomenti = cartella + QStringLiteral("/argomenti.txt");
        QFile script(cartella + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + QFile::encodeName(argomenti) + "\"\nexit "
                     + QByteArray::number(c.uscita) + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Puts the case's folder first so its xdg-open is found before any installed one.
        qputenv("PATH", QFile::encodeName(cartella) + ':' + path);
        const bool aperto = Shell::open(file);
        // PATH is restored before any check, so a failed expectation never leaves it changed.
        qputenv("PATH", path);
        EXPECT_EQ(aperto, c.aperto);
        // xdg-open gets exactly one argument, the file's path.
        EXPECT_EQ(readAll(argomenti), QFile::encodeName(file) + '\n');
    }
}

namespace {

// A stand-in program at cartella/nome that writes, one per line, where each
// of its own descriptors above the standard three points to, into
// cartella/fd.txt (written whole, then moved in place), and exits 0.
QString programmaCheElencaIDescrittori(const QString& cartella, const QString& nome)
{
    const QByteArray fd = QFile::encodeName(cartella + QStringLiteral("/fd.txt"));
    QFile script(cartella + QLatin1Char('/') + nome);
    script.open(QIODevice::WriteOnly);
    // Descriptors 0 to 2 are skipped by number; mv is called by absolute path so the altered PATH
    // does not change which program moves the file.
    script.write("#!/bin/sh\nfor f in /proc/$$/fd/*; do n=${f##*/}; [ \"$n\" -gt 2 ] && readlink \"$f\"; done > \"" + fd
                 + ".tmp\"\n/bin/mv \"" + fd + ".tmp\" \"" + fd + "\"\n");
    script.close();
    // Owner-only execute permission is enough for the program to be run through PATH.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The full path is what the list must show, since the shell keeps its own script open.
    return script.fileName();
}

} // namespace

// A program started for the person (the file's viewer, the configured
// program, the mail program) holds nothing of ours open: with a real
// embedded database open, the only file it has open above the standard
// three is the script the shell itself is reading.
TEST(ShellTest, IlProgrammaAvviatoNonTieneNullaDiNostro)
{
    testsupport::TempFolder tmp;
    const QString archivio = tmp.file(QStringLiteral("archivio.fdb"));
    // A real database with an open query, so the engine holds file descriptors during each case.
    Database db(archivio);
    db.createDatabase();
    db.executeImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER)"));
    Transaction tr(&db);
    Query q(&db, &tr);
    q.sql().add(QStringLiteral("SELECT * FROM T"));
    q.open();
    // Descriptors of ours that a child would otherwise inherit.
    QFile nostro(tmp.file(QStringLiteral("nostro.txt")));
    // Stays open across every case as a plain file descriptor of the test's own.
    ASSERT_TRUE(nostro.open(QIODevice::WriteOnly));

    const QString file = tmp.file(QStringLiteral("ordine.pdf"));
    QFile(file).open(QIODevice::WriteOnly);
    const QByteArray path = qgetenv("PATH");
    struct Caso {
        const char* nome;
        const char* programma;   // the stand-in's name
        std::function<bool(const QString& programma)> avvia;
    };
    const Caso casi[] = {
        {"programma_configurato", "visualizzatore", [&](const QString& p) { return Shell::open(file, p); }},
        {"xdg_open", "xdg-open", [&](const QString&) { return Shell::open(file); }},
        {"xdg_email", "xdg-email",
         [&](const QString&) { return Shell::email(Shell::Mail{{QStringLiteral("a@es.it")}, {}, {}, {file}}); }},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const QString cartella = tmp.file(QString::fromLatin1(c.nome));
        QDir().mkpath(cartella);
        const QString programma = programmaCheElencaIDescrittori(cartella, QString::fromLatin1(c.programma));
        qputenv("PATH", QFile::encodeName(cartella) + ':' + path);
        const bool avviato = c.avvia(programma);
        qputenv("PATH", path);
        ASSERT_TRUE(avviato);
        // The mail program runs detached: its list is waited for.
        QDeadlineTimer limite(20000);
        while (!QFile::exists(cartella + QStringLiteral("/fd.txt")) && !limite.hasExpired()) QThread::msleep(20);
        // Reads the list one target per line, dropping empty lines.
        const QStringList aperti = QString::fromLocal8Bit(readAll(cartella + QStringLiteral("/fd.txt")))
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_FALSE(aperti.isEmpty()) << "the program wrote no list";
        // The shell's own pipes aside, only the script it is reading: not
        // the database, the engine's lock files or any file of ours.
        for (const QString& a : aperti) {
            // Pipes are the shell's own, so only named targets are compared.
            if (!a.startsWith(QLatin1String("pipe:"))) {
                // Any other descriptor must be the script itself, held open by the shell that runs
                // it.
                EXPECT_EQ(a.toStdString(), programma.toStdString());
            }
        }
    }
    // The query and transaction stay open until every case has run, so their descriptors exist
    // throughout.
    q.close();
    tr.commit();
}

// A program that is still running when the wait ends counts as opened; its
// later end with an error is told through the given call, its normal end is not.
TEST(ShellTest, FallimentoDopoLAttesa)
{
    // An application object is needed for the event loop that delivers the process's end.
    testsupport::ensureApp();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("foglio.xlsx"));
    QFile(file).open(QIODevice::WriteOnly);
    const QString fine = dir.filePath(QStringLiteral("fine"));
    const QString pid = dir.filePath(QStringLiteral("pid"));
    const QByteArray path = qgetenv("PATH");
    // Exit 4 must reach the failure call once; exit 0 must not.
    for (int uscita : {4, 0}) {
        SCOPED_TRACE(uscita);
        // The files of the previous round are removed, so the new script does not end at once or
        // leave a stale pid.
        QFile::remove(fine);
        QFile::remove(pid);
        QFile script(dir.filePath(QStringLiteral("xdg-open")));
        // Truncate overwrites the previous round's script.
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Stays until the test tells it to end.
        script.write("#!/bin/sh\necho $$ > \"" + QFile::encodeName(pid) + "\"\nwhile [ ! -e \"" + QFile::encodeName(fine)
                     + "\" ]; do sleep 0.05; done\nexit " + QByteArray::number(uscita) + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", QFile::encodeName(dir.path()) + ':' + path);
        int fallimenti = 0;
        // The third argument is called if the program later ends with an error.
        const bool aperto = Shell::open(file, QString(), [&] { ++fallimenti; });
        qputenv("PATH", path);
        EXPECT_TRUE(aperto);
        // Nothing is reported while the program is still running.
        EXPECT_EQ(fallimenti, 0);
        // The script wrote its own pid; its /proc entry shows whether it is alive.
        const QString processo = QStringLiteral("/proc/") + QString::fromLatin1(readAll(pid).trimmed());
        ASSERT_TRUE(QFileInfo::exists(processo));
        // Creating "fine" lets the script's loop end and the script exit with its status.
        QFile(fine).open(QIODevice::WriteOnly);
        // Its end reaches the event loop once the process is gone.
        QDeadlineTimer limite(20000);
        // Events run until the failure call arrives, the process is gone, or 20 seconds pass.
        while (fallimenti == 0 && QFileInfo::exists(processo) && !limite.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // Up to ten more rounds of 50 ms, since the end can reach the event loop after the /proc
        // entry has gone.
        for (int i = 0; i < 10 && fallimenti == 0; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(fallimenti, uscita == 0 ? 0 : 1);
    }
}

namespace {

// A file that cannot be opened or put in place: the reason is the system's,
// in the words of motivoSistema, whichever of Qt's file classes met it.
TEST(MotivoFileTest, LaRagioneDelSistemaInItaliano)
{
    QTemporaryDir dir;
    const QString blocco = dir.filePath(QStringLiteral("blocco"));
    {
        // "blocco" is a plain file, so any path below it fails with ENOTDIR.
        QFile f(blocco);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile semplice(blocco + QStringLiteral("/a.txt"));
    EXPECT_FALSE(semplice.open(QIODevice::WriteOnly));
    // motivoFile turns the QFile's failure into the system's reason.
    EXPECT_EQ(motivoFile(semplice), motivoSistema(ENOTDIR));
    QSaveFile intero(blocco + QStringLiteral("/b.txt"));
    EXPECT_FALSE(intero.open(QIODevice::WriteOnly));
    // QSaveFile's failure gives the same reason as QFile's.
    EXPECT_EQ(motivoFile(intero), motivoSistema(ENOTDIR));
    EXPECT_EQ(motivoSistema(ENOTDIR), QStringLiteral("non è una cartella"));
    // A reason that is none of the system's stays Qt's own.
    QFile nessuno;
    // An empty file name fails with no system error, so motivoFile falls back to Qt's own text.
    nessuno.setFileName(QString());
    EXPECT_FALSE(nessuno.open(QIODevice::ReadOnly));
    EXPECT_EQ(motivoFile(nessuno), nessuno.errorString());
}

} // namespace
