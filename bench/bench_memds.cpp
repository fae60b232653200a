// The in-memory dataset on 1,000,000 records: sorting on a text and an
// integer key, locating the last record and loading from another in-memory
// dataset, each beside the same work on a plain std::vector in this binary.
#include "foundation/MemDS.h"
#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QRandomGenerator>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr int kRows = 1000000;

// size defaults to 0 for types with no length, such as Integer.
fw::FieldDef def(const QString& name, fw::FieldType t, int size = 0)
{
    fw::FieldDef d;
    d.name = name;
    d.type = t;
    d.size = size;
    return d;
}

struct Row {
    QString text;
    int num;
    int shuffle;
};

QCollator collator()
{
    // Italian collation, case sensitive, so "Articolo 000009" and "articolo 000009" differ and are
    // not treated as ties.
    QCollator c(QLocale(QLocale::Italian, QLocale::Italy));
    c.setCaseSensitivity(Qt::CaseSensitive);
    return c;
}

// The same values for every benchmark: text from 200,000 codes (so that the
// integer key breaks ties), a random integer, a random shuffle key; the last
// row's text is unique.
struct Data {
    std::vector<Row> rows;
    TMemoryData md;
    Data()
    {
        // A fixed seed makes the rows identical on every run and across all benchmarks.
        QRandomGenerator rng(20240601);
        rows.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            // Codes lie in [0, 200000), so across 1,000,000 rows each text repeats about five
            // times, and N breaks those ties.
            const int code = int(rng.bounded(200000));
            // Codes divisible by 3 are capitalised: 9 gives "Articolo 000009", while 10 gives
            // "articolo 000010".
            QString t = (code % 3 == 0 ? QStringLiteral("Articolo ") : QStringLiteral("articolo "))
                + QString::number(code).rightJustified(6, QLatin1Char('0'));
            // Masking the top bit keeps the shuffle key a non-negative int.
            rows.push_back({t, int(rng.bounded(1000)), int(rng.generate() & 0x7fffffff)});
        }
        // "zzz ultimo" can't match any other row, since all others begin with "Articolo " or
        // "articolo ".
        rows.back().text = QStringLiteral("zzz ultimo");
        md.fieldDefs() = {def(QStringLiteral("T"), fw::FieldType::String, 40), def(QStringLiteral("N"), fw::FieldType::Integer),
                          def(QStringLiteral("R"), fw::FieldType::Integer)};
        md.open();
        // Capacity is set to the full count before the bulk append, with controls disabled around
        // it.
        md.SetCapacity(kRows);
        md.disableControls();
        for (const Row& r : rows) md.appendRecord({r.text, r.num, r.shuffle});
        md.enableControls();
    }
};

Data& data()
{
    static Data d;
    return d;
}

void BM_MemSortByFields(benchmark::State& state)
{
    TMemoryData& md = data().md;
    for (auto _ : state) {
        state.PauseTiming();
        // Reshuffled on R outside timing, so each timed sort starts from random order rather than
        // from data already sorted by T;N.
        md.SortByFields(QStringLiteral("R"), false, false);   // back to a random order
        state.ResumeTiming();
        md.SortByFields(QStringLiteral("T;N"), false, false);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The plain equivalent: stable sort (ties keep their order) comparing with
// the same collation on every comparison.
void BM_VectorStableSortCollator(benchmark::State& state)
{
    const QCollator c = collator();
    for (auto _ : state) {
        state.PauseTiming();
        // The copy is made outside timing, so only the sort is measured.
        std::vector<Row> v = data().rows;
        state.ResumeTiming();
        std::stable_sort(v.begin(), v.end(), [&](const Row& a, const Row& b) {
            const int r = c.compare(a.text, b.text);
            // On equal text the integer decides, matching the "T;N" key order.
            return r != 0 ? r < 0 : a.num < b.num;
        });
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The fastest plain equivalent: collation keys made once per row (counted),
// then a stable sort on them.
void BM_VectorStableSortKeys(benchmark::State& state)
{
    const QCollator c = collator();
    struct Keyed {
        QCollatorSortKey key;
        int num;
        int row;
    };
    for (auto _ : state) {
        std::vector<Keyed> v;
        v.reserve(kRows);
        const auto& rows = data().rows;
        // The sort keys are built inside the timed loop, once per row, and the original row index
        // is kept beside them.
        for (int i = 0; i < kRows; ++i) v.push_back({c.sortKey(rows[size_t(i)].text), rows[size_t(i)].num, i});
        std::stable_sort(v.begin(), v.end(), [](const Keyed& a, const Keyed& b) {
            const int r = a.key.compare(b.key);
            return r != 0 ? r < 0 : a.num < b.num;
        });
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_MemLocateLast(benchmark::State& state)
{
    TMemoryData& md = data().md;
    // Shuffled on R so the unique row lands at a random position. If it happens to be first, the
    // start moves one record on so locate must search.
    md.SortByFields(QStringLiteral("R"), false, false);
    const QString last = data().rows.back().text;
    md.first();
    if (md.fieldByName(QStringLiteral("T"))->asString() == last) md.next();
    const int start = md.recNo();
    for (auto _ : state) {
        // Each iteration locates from the same start record.
        md.setRecNo(start);
        benchmark::DoNotOptimize(md.locate(QStringLiteral("T"), last, 0));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_VectorScan(benchmark::State& state)
{
    const auto& rows = data().rows;
    const QString last = rows.back().text;
    for (auto _ : state) {
        // The target is the last element, so the scan compares all 1,000,000 texts.
        auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.text == last; });
        benchmark::DoNotOptimize(it);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_MemLoadRecordsFromDataSet(benchmark::State& state)
{
    TMemoryData& src = data().md;
    for (auto _ : state) {
        TMemoryData dst;
        benchmark::DoNotOptimize(dst.LoadRecordsFromDataSet(&src, 0, 0));
        state.PauseTiming();
        // close is untimed, but dst's destructor runs at the end of the loop body, after timing
        // resumes.
        dst.close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_VectorCopy(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<Row> v = data().rows;
        benchmark::DoNotOptimize(v.data());
        state.PauseTiming();
        // Freed outside timing, so only the copy is measured.
        v = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

BENCHMARK(BM_MemSortByFields)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_VectorStableSortCollator)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VectorStableSortKeys)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MemLocateLast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemLoadRecordsFromDataSet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VectorCopy)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
