// Answer export of 100,000 rows of 10 columns: the .xlsx through the export
// library against a direct libxlsxwriter loop over the same query, and the
// text export against writing the same lines directly.
#include "BenchDb.h"
#include "TestDb.h"
#include "querytool/export/EsportaTesto.h"
#include "foundation/QyxClass.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Library.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Win1252.h"
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {

// Row count for the fill and for the throughput figures. The library export's return value is
// checked against it, so it must equal the rows the query returns.
constexpr int kRighe = 100000;
// All four benchmarks run this one SELECT. ORDER BY ID gives every export its rows in the same
// order, which the file comparison at the end of BM_TestoDiretto relies on.
const QString kSql = QStringLiteral("SELECT * FROM B ORDER BY ID");

// Built once, on the first call to fixture(). The temporary directory holds the database and every
// output file, and it is removed when the static fixture is destroyed at exit.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    Fixture()
    {
        fw::platform::setProgramFolder(testsupport::binDir());
        // Ten columns give each export branch work: integers, NUMERIC, DOUBLE, BIGINT, DATE,
        // TIMESTAMP, and text with an apostrophe ('l''ultimo' is the SQL escape for one) and an
        // accented letter. For example, row 5 gets CODICE 'A5', PREZZO 6.25, Q 5 and D 2020-01-06.
        path = CreaDatabaseBench(dir.path(),
            QStringLiteral("ID INTEGER, CODICE VARCHAR(10), NOME VARCHAR(40), PREZZO NUMERIC(15,2), "
                           "Q INTEGER, D DATE, T TIMESTAMP, NOTA VARCHAR(20), V DOUBLE PRECISION, "
                           "K BIGINT"),
            QStringLiteral(":I, 'A' || :I, 'l''ultimo caffè numero ' || :I, :I * 1.25, MOD(:I, 97), "
                           "DATEADD(MOD(:I, 3000) DAY TO DATE '2020-01-01'), "
                           "TIMESTAMP '2024-02-29 13:45:30', 'nota ' || MOD(:I, 13), :I / 7.0, "
                           ":I * 1000"),
            kRighe);
    }
};

// A function-local static, so the 100,000-row database is built on first use rather than at
// program start, and all benchmarks here share it.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

using ExportFn = int (*)(const char*, const char*, const char*, const char*, const char*);

// Times one call of the library's xlsx export per iteration. When the library can't be loaded the
// benchmark is marked skipped and returns, and the others still run.
void BM_XlsxLibreria(benchmark::State& state)
{
    Fixture& f = fixture();
    fw::platform::Library lib;
    if (!lib.load(QStringLiteral("StExport.dll"))) {
        state.SkipWithError("StExport not found");
        return;
    }
    // ExportFn must match the exported function. It is passed the SQL, the database path, the
    // output folder, the file name and an empty string.
    auto esporta = lib.function<ExportFn>("ExportXlsXAnsi");
    // The byte arrays live for the whole function, so the constData pointers passed in every
    // iteration stay valid.
    const QByteArray sql = kSql.toLatin1(), db = fw::toWin1252(f.path), cartella = fw::toWin1252(f.dir.path());
    for (auto _ : state) {
        // The return value is taken as the number of rows written. Any other value marks the run
        // as failed, but iterations continue.
        if (esporta(sql.constData(), db.constData(), cartella.constData(), "LIB.xlsx", "") != kRighe)
            state.SkipWithError("export failed");
    }
    // Items are rows, so the reported rate is rows per second of export.
    state.SetItemsProcessed(state.iterations() * kRighe);
}
BENCHMARK(BM_XlsxLibreria)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the same query, its own attachment, cells straight to libxlsxwriter.
void BM_XlsxDiretto(benchmark::State& state)
{
    Fixture& f = fixture();
    // encodeName turns the path into the local 8-bit encoding for the C API.
    const QByteArray file = QFile::encodeName(f.dir.path() + QStringLiteral("/DIRETTO.xlsx"));
    for (auto _ : state) {
        // The database is connected and the query opened inside the timed loop, so this floor pays
        // for its own attachment on every run.
        fw::Database db(f.path);
        db.connect();
        {
            // The inner block destroys the query and transaction before disconnect, while the
            // connection is still open.
            fw::Transaction tr(&db);
            fw::Query q(&db, &tr);
            q.sql().setText(kSql);
            q.open();
            lxw_workbook_options opt{};
            // In constant-memory mode libxlsxwriter flushes each row as it goes, so rows must be
            // written in increasing order, as this loop does.
            opt.constant_memory = LXW_TRUE;
            lxw_workbook* wb = workbook_new_opt(file.constData(), &opt);
            lxw_worksheet* ws = workbook_add_worksheet(wb, "Foglio1");
            lxw_format* data = workbook_add_format(wb);
            format_set_num_format(data, "dd/mm/yyyy");
            const int n = q.fieldCount();
            // Row 0 is a header of field names, so data rows start at 1.
            for (int c = 0; c < n; ++c) worksheet_write_string(ws, 0, lxw_col_t(c), q.field(c)->fieldName().toUtf8().constData(), nullptr);
            lxw_row_t r = 1;
            for (q.first(); !q.eof(); q.next(), ++r) {
                for (int c = 0; c < n; ++c) {
                    const fw::Field* fld = q.field(c);
                    const fw::FieldType t = fld->dataType();
                    // NULL fields leave their cell empty.
                    if (fld->isNull()) continue;
                    if (fw::isIntegerType(t) || fw::isFloatType(t)) {
                        // Every integer and float type, NUMERIC and BIGINT included, is written as
                        // a number through asFloat.
                        worksheet_write_number(ws, r, lxw_col_t(c), fld->asFloat(), nullptr);
                    } else if (t == fw::FieldType::Date || t == fw::FieldType::DateTime) {
                        // Dates and timestamps share the dd/mm/yyyy format. The time part is still
                        // stored, down to whole seconds, so 13:45:30 goes in as seconds 30.0.
                        const QDateTime d = fld->asDateTime();
                        lxw_datetime dt{d.date().year(), d.date().month(), d.date().day(), d.time().hour(),
                                        d.time().minute(), double(d.time().second())};
                        worksheet_write_datetime(ws, r, lxw_col_t(c), &dt, data);
                    } else {
                        // Any other type is written as UTF-8 text.
                        worksheet_write_string(ws, r, lxw_col_t(c), fld->asString().toUtf8().constData(), nullptr);
                    }
                }
            }
            // Closing the workbook writes the file and frees wb, ws and the format; none may be
            // used afterwards.
            workbook_close(wb);
            q.close();
            // The SELECT changed nothing, so the transaction is rolled back.
            tr.rollback();
        }
        db.disconnect();
    }
    state.SetItemsProcessed(state.iterations() * kRighe);
}
BENCHMARK(BM_XlsxDiretto)->Unit(benchmark::kMillisecond)->Iterations(3);

// The answer is open and read, as when a person presses "&Esporta".
struct Risposta {
    // Members are built in declaration order: the database, then the transaction on it, then the
    // query on both. The destructor body closes them in reverse.
    fw::Database db{fixture().path};
    fw::Transaction tr{&db};
    fw::Query q{&db, &tr};
    Risposta()
    {
        db.connect();
        q.sql().setText(kSql);
        q.open();
        // last() walks the cursor to the end before any timing, so the text benchmarks measure
        // writing rather than fetching.
        q.last();
        for (int c = 0; c < q.fieldCount(); ++c) q.field(c)->displayWidth = 40;
    }
    ~Risposta()
    {
        q.close();
        tr.rollback();
        db.disconnect();
    }
};

void BM_TestoEsporta(benchmark::State& state)
{
    // The answer is built before the loop, so opening and reading the 100,000 rows is not timed.
    Risposta r;
    const QString file = fixture().dir.path() + QStringLiteral("/ESPORTA.TXT");
    OpzioniEsportaTesto o;
    for (auto _ : state) {
        // ESPORTA.TXT is overwritten on every iteration. The last copy is the one BM_TestoDiretto
        // compares against.
        if (!EsportaRispostaTesto(r.q, file, o)) state.SkipWithError("export failed");
    }
    state.SetItemsProcessed(state.iterations() * kRighe);
}
BENCHMARK(BM_TestoEsporta)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the same lines (field text, trailing blanks removed, ";" after
// each, CR LF), written straight to a file.
void BM_TestoDiretto(benchmark::State& state)
{
    Risposta r;
    const QString file = fixture().dir.path() + QStringLiteral("/DIRETTO.TXT");
    for (auto _ : state) {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        // The whole text is built as one QString and converted to Windows-1252 once, so each
        // iteration makes a single write.
        QString righe;
        const int n = r.q.fieldCount();
        // Header line: each field name followed by ";", for example "ID;CODICE;...;K;" and then CR
        // LF.
        for (int c = 0; c < n; ++c) righe += r.q.field(c)->fieldName() + QLatin1Char(';');
        righe += QStringLiteral("\r\n");
        for (r.q.first(); !r.q.eof(); r.q.next()) {
            // TrimDestro drops trailing blanks, so a padded value such as "nota 3   " is written
            // as "nota 3;".
            for (int c = 0; c < n; ++c) righe += TrimDestro(r.q.field(c)->asString()) + QLatin1Char(';');
            righe += QStringLiteral("\r\n");
        }
        out.write(fw::toWin1252(righe));
        out.close();
    }
    state.SetItemsProcessed(state.iterations() * kRighe);
    // ESPORTA.TXT comes from BM_TestoEsporta, which is registered and so runs first. If either
    // file can't be opened, no comparison is made.
    QFile a(fixture().dir.path() + QStringLiteral("/ESPORTA.TXT")), b(file);
    if (a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() != b.readAll())
        state.SkipWithError("the two files differ");
}
BENCHMARK(BM_TestoDiretto)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
