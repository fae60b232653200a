// A grid over a large table to its first screen, and the query tool opened
// from it (F8) to the query form shown, each beside a plain Query opened to
// its first row. BENCH_RIGHE sets the table's size (1,000,000 by default);
// the "picco_mb" counter is the growth of the process's peak memory during
// the benchmark, meaningful when it runs alone (--benchmark_filter).
#include "BenchDb.h"
#include "TestDb.h"
#include "querytool/ApriQuery.h"
#include "querytool/form/IBLquery.h"
#include "querytool/form/IBLqueryView.h"
#include "foundation/grid/DGXGrid.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <memory>

namespace {

int righe()
{
    const int n = qEnvironmentVariableIntValue("BENCH_RIGHE");
    return n > 0 ? n : 1000000;
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    Fixture()
    {
        path = CreaDatabaseArticoliBench(dir.path(), righe());
        // the program's own tables: grid settings, query history
        fw::Database db(path);
        db.connect();
        testsupport::runScript(db, testsupport::fixturePath(QStringLiteral("company_db.sql")));
        db.disconnect();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

double piccoMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The cells of the rows the grid shows first.
void primaSchermata(TDGXGrid& g)
{
    QAbstractItemModel* m = g.model();
    for (int r = 0; r < 30 && r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c) benchmark::DoNotOptimize(m->index(r, c).data());
}

// The benchmark's own connection, made after the table, with the memory
// peak it starts from.
struct Connessione {
    Connessione() : prima((testsupport::ensureApp(), fixture(), piccoMb())), db(fixture().path)
    {
        db.connect();
    }
    double crescita() const { return piccoMb() - prima; }
    double prima;
    fw::Database db;
    fw::Transaction tr{&db};
};

// A grid showing table B, open.
struct Griglia {
    Griglia(Connessione& c, const QString& lavoro) : t(&c.db, &c.tr)
    {
        t.setTableName(QStringLiteral("B"));
        t.open();
        g.DirectoryLavoro = lavoro;
        g.DirectoryBin = lavoro;
        g.Loaded();
        g.SetSorgenteDati(&t);
    }
    ~Griglia() { g.SetSorgenteDati(nullptr); }
    fw::Table t;
    TDGXGrid g;
};

void BM_QueryPrimaRiga(benchmark::State& state)
{
    Connessione c;
    for (auto _ : state) {
        fw::Query q(&c.db, &c.tr);
        q.sql().add(QStringLiteral("SELECT * FROM B"));
        q.open();
        benchmark::DoNotOptimize(q.field(0)->value());
        q.close();
    }
    state.counters["picco_mb"] = c.crescita();
}

void BM_GrigliaPrimaSchermata(benchmark::State& state)
{
    Connessione c;
    QTemporaryDir lavoro;
    for (auto _ : state) {
        Griglia v(c, lavoro.path());
        v.g.resize(1000, 700);
        v.g.show();
        QCoreApplication::processEvents();
        primaSchermata(v.g);
        state.PauseTiming();
        v.g.SetSorgenteDati(nullptr);
        v.t.close();
        state.ResumeTiming();
    }
    state.counters["picco_mb"] = c.crescita();
}

// F8 on a grid already showing the table, to the query form drawn.
void BM_F8(benchmark::State& state)
{
    Connessione c;
    QTemporaryDir lavoro;
    RegistraQueryTool();
    Griglia v(c, lavoro.path());
    SetMostraQueryForm([](TIBLQueryForm& f) {
        TIBLQueryView vista(f);
        vista.show();
        QCoreApplication::processEvents();
        vista.close();
    });
    for (auto _ : state) v.g.Query();
    SetMostraQueryForm({});
    state.counters["picco_mb"] = c.crescita();
}

} // namespace

BENCHMARK(BM_QueryPrimaRiga)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GrigliaPrimaSchermata)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_F8)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
