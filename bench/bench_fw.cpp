// Fetching 1,000,000 rows of (INTEGER, VARCHAR(40), DOUBLE) through Query
// against a bare loop on the Firebird object API, in the same binary; and the
// time from open to the first row, against the bare prepare, open and first fetch.
#include "BenchDb.h"
#include "fw/db/Database.h"
#include "fw/db/FbApi.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>

namespace {

// The items-processed figure in both fetch benchmarks assumes the SELECT returns exactly this many
// rows.
constexpr int kRows = 1000000;

struct Fixture {
    QTemporaryDir dir;
    QString path;
    Fixture()
    {
        // Row 7 holds ID 7, NOME 'articolo numero 7' and V 10.5.
        path = CreaDatabaseBench(dir.path(),
            QStringLiteral("ID INTEGER, NOME VARCHAR(40), V DOUBLE PRECISION"),
            QStringLiteral(":I, 'articolo numero ' || :I, :I * 1.5"),
            kRows);
    }
};

// A static built on first call, so the million-row insert happens once per run and all four
// benchmarks share the file.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_QueryFetch(benchmark::State& state)
{
    fw::Database db(fixture().path);
    db.connect();
    fw::Transaction tr(&db);
    // The transaction lives across iterations, but a new Query is built each time, so prepare and
    // open are timed along with the fetch.
    for (auto _ : state) {
        fw::Query q(&db, &tr);
        q.sql().add(QStringLiteral("SELECT ID, NOME, V FROM B"));
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
        q.close();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_BareApiFetch(benchmark::State& state)
{
    using namespace Firebird;
    fw::Database db(fixture().path);
    db.connect();
    fw::fb::Status st;
    for (auto _ : state) {
        // Each iteration starts and commits its own transaction, so that cost is timed on this
        // side too.
        ITransaction* tr = db.handle()->startTransaction(&st.wrapper, 0, nullptr);
        // A length of 0 means the SQL is null-terminated, and 3 is the SQL dialect. Prefetching
        // metadata lets getOutputMetadata answer without another round trip.
        IStatement* stmt = db.handle()->prepare(&st.wrapper, tr, 0, "SELECT ID, NOME, V FROM B", 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* meta = stmt->getOutputMetadata(&st.wrapper);
        std::vector<unsigned char> buf(meta->getMessageLength(&st.wrapper));
        unsigned offs[3];
        // Column offsets are read once per statement from the output metadata. They locate each
        // value inside the message buffer that fetchNext fills.
        for (unsigned i = 0; i < 3; ++i) offs[i] = meta->getOffset(&st.wrapper, i);
        IResultSet* rs = stmt->openCursor(&st.wrapper, tr, nullptr, nullptr, meta, 0);
        long long sum = 0;
        while (rs->fetchNext(&st.wrapper, buf.data()) == IStatus::RESULT_OK) {
            int id;
            // Raw copies at the message offsets: 4 bytes of INTEGER, the 2-byte length that leads
            // a VARCHAR, and 8 bytes of DOUBLE. Null indicators are not read.
            std::memcpy(&id, buf.data() + offs[0], 4);
            unsigned short len;
            std::memcpy(&len, buf.data() + offs[1], 2);
            double v;
            std::memcpy(&v, buf.data() + offs[2], 8);
            // The sum depends on every fetched row, so with DoNotOptimize the loop can't be
            // dropped. Only the VARCHAR's length is used, not its characters.
            sum += id + len + long(v);
        }
        benchmark::DoNotOptimize(sum);
        // Released in reverse of acquisition: cursor, metadata, statement, then the commit that
        // ends the transaction.
        rs->close(&st.wrapper);
        meta->release();
        stmt->free(&st.wrapper);
        tr->commit(&st.wrapper);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_QueryFirstRow(benchmark::State& state)
{
    fw::Database db(fixture().path);
    db.connect();
    fw::Transaction tr(&db);
    // Started once outside the loop, so each iteration times only prepare, open and the first row.
    tr.start();
    for (auto _ : state) {
        fw::Query q(&db, &tr);
        q.sql().add(QStringLiteral("SELECT ID, NOME, V FROM B"));
        q.open();
        benchmark::DoNotOptimize(q.field(0)->asInteger());
        q.close();
    }
}

void BM_BareApiFirstRow(benchmark::State& state)
{
    using namespace Firebird;
    fw::Database db(fixture().path);
    db.connect();
    fw::fb::Status st;
    // One transaction serves every iteration and is committed after the loop, matching the Query
    // side.
    ITransaction* tr = db.handle()->startTransaction(&st.wrapper, 0, nullptr);
    for (auto _ : state) {
        IStatement* stmt = db.handle()->prepare(&st.wrapper, tr, 0, "SELECT ID, NOME, V FROM B", 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* meta = stmt->getOutputMetadata(&st.wrapper);
        std::vector<unsigned char> buf(meta->getMessageLength(&st.wrapper));
        const unsigned off = meta->getOffset(&st.wrapper, 0);
        IResultSet* rs = stmt->openCursor(&st.wrapper, tr, nullptr, nullptr, meta, 0);
        int id = 0;
        // id stays 0 when no row comes back.
        if (rs->fetchNext(&st.wrapper, buf.data()) == IStatus::RESULT_OK) std::memcpy(&id, buf.data() + off, 4);
        benchmark::DoNotOptimize(id);
        rs->close(&st.wrapper);
        meta->release();
        stmt->free(&st.wrapper);
    }
    tr->commit(&st.wrapper);
}

BENCHMARK(BM_QueryFetch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareApiFetch)->Unit(benchmark::kMillisecond)->Iterations(3);
// No fixed iteration count here: each run is short, so the library chooses how many to time.
BENCHMARK(BM_QueryFirstRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareApiFirstRow)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
