// The query tool's engine over 1,000,000 rows (three shown fields and one
// search text) against the same SELECT opened directly with Query, and the
// time until the answer's first screen can be drawn.
#include "BenchDb.h"
#include "querytool/engine/IBFquer.h"
#include "querytool/form/IBLquery.h"
#include "querytool/form/IBLqueryView.h"
#include "foundation/MemDS.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Row count of table B in the fixture database; each benchmark's "rows" counter reports how many
// of these its query matched.
constexpr int kRows = 1000000;

// Holds the database file in a temporary folder; it lives as long as the static in fixture(), so
// the same file serves every benchmark of the run.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    Fixture()
    {
        path = CreaDatabaseArticoliBench(dir.path(), kRows);
    }
};

Fixture& fixture()
{
    // Built on the first call only, and each benchmark first calls it before its timed loop, so
    // creating the kRows rows is never measured.
    static Fixture f;
    return f;
}

// The query definition: the three entries marked 1 are the ID, NOME and V that BM_DirectQuery
// selects, and NOME's text "numero 9" is the one it searches with UPPER(...) LIKE UPPER('%NUMERO
// 9%').
TRigheDefinizione definizione()
{
    return {{1, QStringLiteral("ID"), 1, QString()},
            {2, QStringLiteral("NOME"), 1, QStringLiteral("numero 9")},
            {3, QStringLiteral("V"), 1, QString()},
            {4, QStringLiteral("NOTA"), 0, QString()}};
}

void BM_EngineRun(benchmark::State& state)
{
    fw::Database db(fixture().path);
    db.connect();
    fw::Transaction tr(&db);
    // The engine is handed the database but not tr, so tr is made the database's default before
    // the table and the engine are created.
    db.setDefaultTransaction(&tr);
    TMemoryData righe;
    DefinisciTabIntTmp(righe);
    righe.open();
    ScriviRighe(righe, definizione());
    fw::Table tabella(&db, &tr);   // the main table, open as the query form has it
    tabella.setTableName(QStringLiteral("B"));
    tabella.open();
    TIBFQuerForm motore(nullptr, 0, &db, &righe, &tabella, QString(), QString(), QString(), 0);
    fw::Query risposta(&db, &tr);
    int n = 0;
    for (auto _ : state) {
        motore.EseguiInterrogazione(0, righe, QStringLiteral("B"), risposta, false);
        // n keeps only the last iteration's count, reported once. Closing risposta lets the next
        // EseguiInterrogazione open it again.
        n = risposta.recordCount();
        risposta.close();
    }
    state.counters["rows"] = n;
}

// A new Query is built in each iteration, so setting its SQL lines is timed too.
void BM_DirectQuery(benchmark::State& state)
{
    fw::Database db(fixture().path);
    db.connect();
    fw::Transaction tr(&db);
    int n = 0;
    for (auto _ : state) {
        fw::Query q(&db, &tr);
        // Table B is aliased XX. NOME is cast to CHARACTER(256), and both sides are upper-cased,
        // so the match ignores case.
        q.sql().setLines({QStringLiteral("SELECT"), QStringLiteral("XX.ID,"), QStringLiteral("XX.NOME,"),
                          QStringLiteral("XX.V"), QStringLiteral("FROM "), QStringLiteral("\"B\" XX "),
                          QStringLiteral("WHERE"),
                          QStringLiteral("((UPPER (CAST(XX.NOME AS CHARACTER(256)) ) LIKE UPPER('%NUMERO 9%')))")});
        q.open();
        // The same counter as BM_EngineRun, so the two row counts can be compared.
        n = q.recordCount();
        q.close();
    }
    state.counters["rows"] = n;
}

// From the run command to the cells of the first 30 rows of the answer view.
void BM_FirstScreen(benchmark::State& state)
{
    fw::Database db(fixture().path);
    db.connect();
    fw::Transaction tr(&db);
    db.setDefaultTransaction(&tr);
    fw::Table t(&db, &tr);
    t.setTableName(QStringLiteral("B"));
    t.open();
    TIBLQueryForm form(nullptr, 0, &db, QStringLiteral("BENCH"), QString(), QString(), &t);
    // The form's rows are emptied first, so the definition's four rows are the only ones.
    form.ModificaRighe([&] {
        form.TabIntTmp->EmptyData();
        ScriviRighe(*form.TabIntTmp, definizione());
    });
    // Built once over the form. aggiorna() brings it up to date after each run.
    TModelloRisposta modello(form);
    for (auto _ : state) {
        form.ButtonEseguiInterrogazioneClick();
        // Fetches batches until at least 30 rows are loaded. When the answer has fewer rows,
        // canFetchMore() ends the loop.
        modello.aggiorna();
        while (modello.rowCount() < 30 && modello.canFetchMore()) modello.fetchMore();
        // Reads every cell of the first 30 rows, or of all rows if fewer. DoNotOptimize keeps each
        // read from being dropped.
        for (int r = 0; r < 30 && r < modello.rowCount(); ++r)
            for (int c = 0; c < modello.columnCount(); ++c) benchmark::DoNotOptimize(modello.index(r, c).data());
        // Goes back to the query page, so every iteration starts its run from the same state.
        form.ButtonRitornaQueryClick();
    }
}

} // namespace

// Three repetitions, with only their mean, median and spread reported, in milliseconds.
BENCHMARK(BM_DirectQuery)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineRun)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_FirstScreen)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // Set before QApplication is created, so the form's widgets need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
