// Text print tables for a 20,000-row answer of 8 columns, against writing
// the same lines to a plain file, and against the database's own floor: the
// same number of lines written into a table of the same shape by the engine
// alone (its index built at the end), with no answer read and no line built.
#include "BenchDb.h"
#include "querytool/engine/Definizione.h"
#include "querytool/print/GenTabSt.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/LocalTable.h"
#include "fw/platform/Paths.h"
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Rows in table B, and so in the answer that the text tables are built from.
constexpr int kRows = 20000;

// righe is filled by BM_TabelleTesto's first iteration. The other two benchmarks stop with an
// error while it is empty.
struct Fixture {
    QTemporaryDir dir;
    QString path;
    QStringList righe;   // the lines the tables hold, for the plain file
    Fixture()
    {
        fw::platform::setProgramFolder(dir.path());
        // Eight columns, each value derived from :I. For I = 7 the row is 7, 'A7', 'articolo
        // numero 7', 10.5, 7, the current date, 'x', 2.333….
        path = CreaDatabaseBench(dir.path(),
            QStringLiteral("ID INTEGER, CODICE VARCHAR(10), NOME VARCHAR(40), V DOUBLE PRECISION, "
                           "Q INTEGER, D DATE, NOTA VARCHAR(20), P DOUBLE PRECISION"),
            QStringLiteral(":I, 'A' || :I, 'articolo numero ' || :I, :I * 1.5, :I, CURRENT_DATE, 'x', "
                           ":I / 3.0"),
            kRows);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Opening the query and reading it to the end happen before the loop. Each iteration only builds
// the tables from the same answer.
void BM_TabelleTesto(benchmark::State& state)
{
    Fixture& f = fixture();
    fw::Database db(f.path);
    fw::Transaction tr(&db);
    db.setDefaultTransaction(&tr);
    db.connect();
    fw::Query q(&db, &tr);
    q.sql().setText(QStringLiteral("SELECT * FROM B ORDER BY ID"));
    q.open();
    q.last();   // the answer is read before a print
    const QList<TColonnaTesto> colonne{{0, 8}, {1, 10}, {2, 40}, {3, 14}, {4, 8}, {5, 10}, {6, 20}, {7, 14}};
    TOpzioniTesto o;
    // Column 3 (V) gets grouping kind 1, column 7 (P) gets 2, and every other column gets 0. Only
    // column 3 gets the check on totals.
    o.TipoRaggruppamento = [](int c) { return c == 3 ? 1 : c == 7 ? 2 : 0; };
    o.ControlloSuTotali = [](int c) { return c == 3; };
    int righe = 0;
    for (auto _ : state) {
        auto t = GeneraTabelleTesto(q, colonne, f.dir.path() + QStringLiteral("/lavoro"), QStringLiteral("B"),
                                    QStringLiteral("Titolo"), QStringLiteral("Note"), o);
        // The lines are read back only in the first iteration, by page and then by line. Of the
        // ten timed iterations, just that one pays for the read.
        if (f.righe.isEmpty()) {
            // Reads through RigheT's own database and transaction.
            fw::Query r(&t->RigheT.database(), &t->RigheT.transaction());
            r.sql().setText(QStringLiteral("SELECT \"Descrizione\" FROM T ORDER BY \"NumeroPagina\", \"NumeroRiga\""));
            r.open();
            for (; !r.eof(); r.next()) f.righe << r.field(0)->asString();
            r.close();
        }
        righe = int(f.righe.size());
    }
    state.counters["lines"] = righe;
}

// The same lines as Latin-1 with CRLF ends, into a file truncated in each iteration. The library
// chooses how many iterations to run.
void BM_FileSemplice(benchmark::State& state)
{
    Fixture& f = fixture();
    if (f.righe.isEmpty()) {
        state.SkipWithError("run BM_TabelleTesto first");
        return;
    }
    for (auto _ : state) {
        QFile file(f.dir.path() + QStringLiteral("/righe.txt"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const QString& r : f.righe) {
            file.write(r.toLatin1());
            file.write("\r\n");
        }
        file.close();
    }
    state.counters["lines"] = int(f.righe.size());
}

void BM_TabelleSoloMotore(benchmark::State& state)
{
    Fixture& f = fixture();
    if (f.righe.isEmpty()) {
        state.SkipWithError("run BM_TabelleTesto first");
        return;
    }
    // The same four fields as the text table, with an index on page and line.
    fw::platform::LocalTable t(f.dir.path() + QStringLiteral("/motore/RIGHET.DB"));
    fw::IndexDef indice;
    indice.name = QStringLiteral("IRIGHET");
    indice.fields = QStringLiteral("NumeroPagina;NumeroRiga");
    t.createTable({CampoDef("NumeroPagina", fw::FieldType::Smallint), CampoDef("NumeroRiga", fw::FieldType::Float),
                   CampoDef("TipoRiga", fw::FieldType::Smallint),
                   CampoDef("Descrizione", fw::FieldType::String, 136)},
                  {indice});
    t.openExclusive();
    // QStringList::value gives an empty string when fewer than 11 lines exist. Quotes become
    // spaces, so the text can sit inside the '%2' literal.
    const QString riga = f.righe.value(10).left(120).replace(QLatin1Char('\''), QLatin1Char(' '));
    const QString sql = QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                                       "INSERT INTO T (\"NumeroPagina\", \"NumeroRiga\", \"Descrizione\") "
                                       "VALUES (:I / 50, :I, '%2'); I = I + 1; END END")
                            .arg(f.righe.size())
                            .arg(riga);
    for (auto _ : state) {
        // Emptying the table and deactivating the index are untimed; the inserts and rebuilding
        // the index at the end are timed.
        state.PauseTiming();
        t.emptyTable();
        t.database().executeImmediate(QStringLiteral("ALTER INDEX IRIGHET INACTIVE"), &t.transaction());
        // commitRetaining keeps the transaction usable by the next statement.
        t.transaction().commitRetaining();
        state.ResumeTiming();
        t.database().executeImmediate(sql, &t.transaction());
        t.transaction().commitRetaining();
        t.database().executeImmediate(QStringLiteral("ALTER INDEX IRIGHET ACTIVE"), &t.transaction());
        t.transaction().commitRetaining();
    }
    t.close();
    state.counters["lines"] = int(f.righe.size());
}

// Registered first, so it fills righe before the two benchmarks that read it.
BENCHMARK(BM_TabelleTesto)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FileSemplice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabelleSoloMotore)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Only a core application is made, since no widget is shown.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
