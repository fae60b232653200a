// Spreadsheet export library, loaded by name as the query tool loads it;
// the files it writes are read back by independent readers (openpyxl for
// ".xlsx", xlrd for ".xls").
#include "TestDb.h"
#include "fw/db/Query.h"
#include "fw/platform/Library.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Win1252.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using ExportFn = int (*)(const char*, const char*, const char*, const char*, const char*);

// Prints the sheet as JSON rows of "T:text", "N:number", "D:date" or "E".
const char* readerScript = R"PY(
import sys, json, datetime
path = sys.argv[1]
rows = []
def num(v): return "N:" + repr(float(v))
def dt(v): return "D:" + v.strftime("%Y-%m-%d %H:%M:%S")
if path.lower().endswith(".xlsx"):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    for r in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column):
        out = []
        for c in r:
            v = c.value
            if v is None: out.append("E")
            elif isinstance(v, datetime.datetime): out.append(dt(v))
            elif isinstance(v, (int, float)): out.append(num(v))
            else: out.append("T:" + str(v))
        rows.append(out)
else:
    import xlrd
    book = xlrd.open_workbook(path)
    sh = book.sheet_by_index(0)
    for i in range(sh.nrows):
        out = []
        for c in sh.row(i):
            if c.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK): out.append("E")
            elif c.ctype == xlrd.XL_CELL_DATE: out.append(dt(xlrd.xldate.xldate_as_datetime(c.value, book.datemode)))
            elif c.ctype == xlrd.XL_CELL_NUMBER: out.append(num(c.value))
            else: out.append("T:" + c.value)
        rows.append(out)
print(json.dumps(rows))
)PY";

// Each test gets its own temporary folder, a database built there from export_answer.sql, and the
// export library loaded. tmp must stay declared before dbPath, because dbPath is built from it.
struct StExport : ::testing::Test {
    testsupport::TempFolder tmp;
    QString dbPath = tmp.file(QStringLiteral("ditta.fdb"));
    fw::platform::Library lib;

    void SetUp() override
    {
        // The program folder is set before the load, which is given the library's bare name.
        testsupport::createDatabase(dbPath, {QStringLiteral("export_answer.sql")});
        fw::platform::setProgramFolder(testsupport::binDir());
        ASSERT_TRUE(lib.load(QStringLiteral("StExport.dll"))) << lib.errorString().toStdString();
    }

    // Looks the entry point up by name on each call and passes every argument as Windows-1252
    // bytes, with the fifth one empty. The temporary byte arrays last until the end of the full
    // expression, so their pointers stay valid during the call. The result is the record count, or
    // a negative number on failure.
    int run(const char* fn, const QString& sql, const QString& db, const QString& folder, const QString& name)
    {
        auto f = lib.function<ExportFn>(fn);
        if (!f) return -1000;
        return f(fw::toWin1252(sql).constData(), fw::toWin1252(db).constData(), fw::toWin1252(folder).constData(),
                 fw::toWin1252(name).constData(), "");
    }

    // Runs the embedded reader script with the file as its argument and waits up to 120 s. If the
    // script fails, stderr is reported. Its output is then not a JSON array, so an empty array
    // comes back and the comparison fails as well.
    QJsonArray readBack(const QString& path)
    {
        QProcess p;
        // The distribution's interpreter, where the Debian readers are installed.
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
        p.start(python, {QStringLiteral("-c"), QString::fromUtf8(readerScript), path});
        p.waitForFinished(120000);
        const QByteArray out = p.readAllStandardOutput();
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(out).array();
    }

    // Counts the user attachments to the test database other than this check's own. A count above
    // zero after an export means the library's connection is still open. The transaction only
    // reads, so it is rolled back.
    int otherAttachments()
    {
        fw::Database db(dbPath);
        db.connect();
        fw::Transaction tr(&db);
        fw::Query q(&db, &tr);
        q.sql().setText(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS "
                                       "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"));
        q.open();
        const int n = q.field(0)->asInteger();
        q.close();
        tr.rollback();
        db.disconnect();
        return n;
    }
};

// Builds an expected row from cells coded the way readerScript prints them.
QJsonArray row(const QStringList& cells) { return QJsonArray::fromStringList(cells); }

TEST_F(StExport, BothFormatsCarryTheAnswerIntact)
{
    // The CRLF inside the SQL is part of the case.
    const QString sql = QStringLiteral("SELECT CODICE, DESCRIZIONE, PREZZO, QTA, DATA, ISTANTE, NOTE FROM ARTICOLI\r\nORDER BY CODICE");
    // The heading row comes first, so the return value 3 counts records only. NULLs read back as
    // "E" and a DATE column reads as midnight. The accented letters and the euro sign must survive
    // the Windows-1252 round trip.
    const QJsonArray expected{
        row({"T:CODICE", "T:DESCRIZIONE", "T:PREZZO", "T:QTA", "T:DATA", "T:ISTANTE", "T:NOTE"}),
        row({"T:A1", QStringLiteral("T:L'ultimo caffè €"), "N:12.34", "N:3.0", "D:2024-02-29 00:00:00",
             "D:2024-02-29 13:45:30", QStringLiteral("T:nota: 1/2 € \"x\"")}),
        row({"T:B2", QStringLiteral("T:Però"), "N:-0.5", "N:0.0", "D:1999-12-31 00:00:00", "E", "E"}),
        row({"T:C3", "E", "E", "E", "E", "E", "E"}),
    };
    // The folder given without its trailing separator, as a person types it.
    EXPECT_EQ(run("ExportXlsAnsi", sql, dbPath, tmp.path(), QStringLiteral("ARTICOLI.xls")), 3);
    EXPECT_EQ(readBack(tmp.file(QStringLiteral("ARTICOLI.xls"))), expected);
    // The same answer is exported again, this time with a trailing separator on the folder, so
    // both ways of giving the folder are covered.
    EXPECT_EQ(run("ExportXlsXAnsi", sql, dbPath, tmp.path() + QLatin1Char('/'), QStringLiteral("ARTICOLI.xlsx")), 3);
    EXPECT_EQ(readBack(tmp.file(QStringLiteral("ARTICOLI.xlsx"))), expected);
    // No side file named ".part" may be left next to the finished workbook.
    EXPECT_FALSE(QFile::exists(tmp.file(QStringLiteral("ARTICOLI.xlsx.part"))));
    // Its own attachment is gone once the call returns.
    EXPECT_EQ(otherAttachments(), 0);
}

// Long texts and many rows push the legacy workbook past one record of
// shared strings and past the smallest compound-file layout.
TEST_F(StExport, LegacyWorkbookWithLongTextsAndManyRows)
{
    {
        // The long note is committed and the connection closed before the export, so the library's
        // own attachment sees it.
        fw::Database db(dbPath);
        db.connect();
        fw::Transaction tr(&db);
        const QString longText = QString(QStringLiteral("àé€x")).repeated(2500);   // 10000 characters
        db.executeImmediate(QStringLiteral("UPDATE ARTICOLI SET NOTE = '") + longText + QStringLiteral("' WHERE CODICE = 'B2'"), &tr);
        tr.commit();
        db.disconnect();
    }
    // N gives 0..59 and M = X*60+Y+1 gives 1..3600. The WHERE keeps 1..3000, and each is joined to
    // the single B2 article, so there are 3000 records that all carry the same 10000-character
    // note.
    const QString sql = QStringLiteral(
        "WITH RECURSIVE N AS (SELECT 0 AS I FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM N WHERE I < 59), "
        "M AS (SELECT X.I * 60 + Y.I + 1 AS I FROM N X CROSS JOIN N Y) "
        "SELECT M.I, A.CODICE || '-' || M.I AS TESTO, A.NOTE FROM M JOIN ARTICOLI A ON A.CODICE = 'B2' "
        "WHERE M.I <= 3000 ORDER BY M.I");
    ASSERT_EQ(run("ExportXlsAnsi", sql, dbPath, tmp.path(), QStringLiteral("LUNGO.xls")), 3000);
    const QJsonArray rows = readBack(tmp.file(QStringLiteral("LUNGO.xls")));
    // 3001 rows, the heading plus 3000 records.
    ASSERT_EQ(rows.size(), 3001);
    EXPECT_EQ(rows.at(0), row({"T:I", "T:TESTO", "T:NOTE"}));
    const QString longCell = QStringLiteral("T:") + QString(QStringLiteral("àé€x")).repeated(2500);
    // Checks the first, a middle and the last record. Numbers read back as floats, so 1500 appears
    // as "N:1500.0".
    for (int i : {1, 1500, 3000}) {
        EXPECT_EQ(rows.at(i), row({QStringLiteral("N:%1.0").arg(i), QStringLiteral("T:B2-%1").arg(i), longCell})) << i;
    }
}

// For each format a file holding "previous" already sits at the target name. A missing database,
// an unknown column, empty SQL and a folder that does not exist must each give a negative result
// and leave that file unchanged.
TEST_F(StExport, FailuresAreNegativeAndLeaveTheFileAsItWas)
{
    const QString sql = QStringLiteral("SELECT CODICE FROM ARTICOLI");
    for (const char* fn : {"ExportXlsAnsi", "ExportXlsXAnsi"}) {
        SCOPED_TRACE(fn);
        // OLD.xls for the legacy entry point, OLD.xlsx for the other.
        const QString name = QStringLiteral("OLD.") + (QByteArray(fn) == "ExportXlsAnsi" ? "xls" : "xlsx");
        QFile old(tmp.file(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("previous");
        old.close();
        EXPECT_LT(run(fn, sql, tmp.file(QStringLiteral("missing.fdb")), tmp.path(), name), 0);
        EXPECT_LT(run(fn, QStringLiteral("SELECT NOPE FROM ARTICOLI"), dbPath, tmp.path(), name), 0);
        EXPECT_LT(run(fn, QString(), dbPath, tmp.path(), name), 0);
        EXPECT_LT(run(fn, sql, dbPath, tmp.file(QStringLiteral("no/such/folder")), name), 0);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "previous");
        old.close();
    }
    // After all eight failed calls, no attachment may be left open.
    EXPECT_EQ(otherAttachments(), 0);
}

// An answer that does not fit the legacy sheet is refused, not cut.
TEST_F(StExport, LegacyWorkbookRefusesMoreRowsThanASheetHolds)
{
    // N gives 256 values, 0..255, and the cross join gives 256*256 = 65536 records. With the
    // heading that is one row more than the 65536 a legacy sheet holds.
    const QString sql = QStringLiteral(
        "WITH RECURSIVE N AS (SELECT 0 AS I FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM N WHERE I < 255) "
        "SELECT X.I * 256 + Y.I FROM N X CROSS JOIN N Y");   // 65536 records and the heading row
    EXPECT_LT(run("ExportXlsAnsi", sql, dbPath, tmp.path(), QStringLiteral("TROPPO.xls")), 0);
    // A refused export leaves no file at all, not even a cut one.
    EXPECT_FALSE(QFile::exists(tmp.file(QStringLiteral("TROPPO.xls"))));
}

} // namespace
