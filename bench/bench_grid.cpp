// The data grid's search on 200,000 rows, to the first result shown: an F5
// search through the grid (dialog road, text typed, Enter) against the same
// filter or SELECT written directly on a dataset shown by a plain table model.
#include "TestDb.h"
#include "foundation/MemDS.h"
#include "foundation/grid/DGXGrid.h"
#include "foundation/grid/RDGXGrid.h"
#include "foundation/grid/RadioGroup.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/ui/DataSetModel.h"
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kRighe = 200000;

// Zero-padded to six digits, so i = 42 gives "C000042" and the codes sort like their numbers.
QString codiceRiga(int i) { return QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')); }

// The grid's dialog answered at once: text, "LIKE %", no order change, Enter.
void rispondi(const QString& testo, int ordine)
{
    // Installs a hook that answers the grid's search dialog instead of showing it. testo and
    // ordine are captured by value, so the hook outlives rispondi.
    TDGXGrid::SetEsecuzioneDialogo([testo, ordine](QDialog& d) {
        // A dynamic_cast to a reference throws std::bad_cast if the dialog is of another class.
        auto& r = dynamic_cast<TRDGXGridForm&>(d);
        r.EditTipoRicerca->SetItemIndex(2);
        r.EditOrdinamento->SetItemIndex(ordine);
        // Signals are blocked while the text is set, so no text-changed handler runs; only the
        // Enter key below drives the search.
        r.EditStringa->blockSignals(true);
        r.EditStringa->setText(testo);
        r.EditStringa->blockSignals(false);
        QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // sendEvent delivers the key press synchronously, so the dialog's reaction to Enter has
        // run before the hook returns.
        QCoreApplication::sendEvent(r.EditStringa, &invio);
    });
}

// Rows hold CODICE from codiceRiga and QTA = i % 1000, so row 1234 has QTA 234.
struct Memoria {
    TMemoryData md;
    Memoria()
    {
        fw::FieldDef codice, qta;
        codice.name = QStringLiteral("CODICE");
        codice.type = fw::FieldType::String;
        codice.size = 20;
        qta.name = QStringLiteral("QTA");
        qta.type = fw::FieldType::Integer;
        md.fieldDefs() << codice << qta;
        md.open();
        // Controls stay disabled for the 200,000 appends and are enabled again before the cursor
        // goes to the first record.
        md.disableControls();
        for (int i = 0; i < kRighe; ++i) md.appendRecord({codiceRiga(i), i % 1000});
        md.enableControls();
        md.first();
    }
};

Memoria& memoria()
{
    // Built once and shared by both in-memory benchmarks, which each remove their filter after
    // every iteration.
    static Memoria m;
    return m;
}

void BM_FiltroMemoria_Griglia(benchmark::State& state)
{
    testsupport::ensureApp();
    TMemoryData& md = memoria().md;
    TDGXGrid g;
    g.Loaded();
    g.SetSorgenteDati(&md);
    g.SetColonnaCorrente(0);
    // "C19999" is a prefix of C199990 to C199999 only, so the search keeps 10 of the 200,000 rows.
    rispondi(QStringLiteral("C19999"), 0);
    for (auto _ : state) {
        g.RicercaCampoCorrente();
        benchmark::DoNotOptimize(g.Modello()->rowCount());
        state.PauseTiming();
        // The filter is removed outside timing, so each iteration starts again from all rows.
        md.SetFiltered(false);
        state.ResumeTiming();
    }
    // An empty hook is restored so later benchmarks receive no leftover answer.
    TDGXGrid::SetEsecuzioneDialogo({});
}

void BM_FiltroMemoria_Diretto(benchmark::State& state)
{
    testsupport::ensureApp();
    TMemoryData& md = memoria().md;
    fw::ui::DataSetModel m(&md);
    for (auto _ : state) {
        const QString t = QStringLiteral("C19999");
        // The same test the grid is asked for: upper-cased field text starting with the search
        // text, which gives the same 10 rows.
        md.SetOnFilterRecord([t](fw::DataSet& d, bool& a) { a = d.field(0)->asString().toUpper().startsWith(t); });
        md.SetFiltered(true);
        md.first();
        benchmark::DoNotOptimize(m.rowCount());
        state.PauseTiming();
        md.SetFiltered(false);
        state.ResumeTiming();
    }
}

struct Archivio {
    testsupport::TempFolder cartella;
    std::unique_ptr<fw::Database> db;
    Archivio()
    {
        const QString file = cartella.file(QStringLiteral("grande.fdb"));
        testsupport::createDatabase(file, {testsupport::fixturePath(QStringLiteral("company_db.sql"))});
        db = std::make_unique<fw::Database>(file);
        db->connect();
        // Three transactions in turn: the table is committed before the block inserts into it, and
        // the index on CODICE is built after the 200,000 rows are in.
        fw::Transaction t(db.get());
        db->executeImmediate(QStringLiteral("CREATE TABLE GRANDE (ID INTEGER NOT NULL PRIMARY KEY, CODICE VARCHAR(20),"
                                            " NOME VARCHAR(40))"), &t);
        t.commit();
        fw::Transaction t2(db.get());
        db->executeImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                                            "INSERT INTO GRANDE VALUES (:I, 'C' || LPAD(:I, 6, '0'), 'Nome ' || :I); "
                                            "I = I + 1; END END").arg(kRighe), &t2);
        t2.commit();
        fw::Transaction t3(db.get());
        db->executeImmediate(QStringLiteral("CREATE INDEX GRANDE_CODICE ON GRANDE (CODICE)"), &t3);
        t3.commit();
    }
};

Archivio& archivio()
{
    static Archivio a;
    return a;
}

const QString kIniziale = QStringLiteral("SELECT * FROM \"GRANDE\"");

void BM_RicercaSQL_Griglia(benchmark::State& state)
{
    testsupport::ensureApp();
    fw::Database* db = archivio().db.get();
    fw::Transaction tr(db);
    fw::Query q(db, &tr);
    TDGXGrid g;
    g.SQLIniziale = QStringList{kIniziale};
    g.CampiIndicizzati = QStringLiteral("ID;CODICE");
    g.Loaded();
    // The query takes the grid's initial SQL before it is attached and opened, so both start from
    // the same SELECT.
    q.sql().setLines(g.SQLIniziale);
    g.SetSorgenteDati(&q);
    q.open();
    // Column 1 is CODICE.
    g.SetColonnaCorrente(1);
    // Lower-case "c1999" with order index 1. The direct version upper-cases CODICE and orders by
    // it, matching C199900 to C199999, which is 100 rows.
    rispondi(QStringLiteral("c1999"), 1);
    for (auto _ : state) {
        g.RicercaCampoCorrente();
        benchmark::DoNotOptimize(g.Modello()->rowCount());
    }
    // The final row count is reported beside the time, so both SQL benchmarks can be checked to
    // return the same rows.
    state.counters["righe"] = g.Modello()->rowCount();
    TDGXGrid::SetEsecuzioneDialogo({});
    // The grid is detached from q before the locals go out of scope.
    g.SetSorgenteDati(nullptr);
}

void BM_RicercaSQL_Diretta(benchmark::State& state)
{
    testsupport::ensureApp();
    fw::Database* db = archivio().db.get();
    fw::Transaction tr(db);
    fw::Query q(db, &tr);
    fw::ui::DataSetModel m(&q);
    for (auto _ : state) {
        // Closed before the SQL changes. On the first iteration the query isn't open yet.
        q.close();
        q.sql().setLines({kIniziale, QStringLiteral("WHERE(UPPER(CODICE) LIKE 'C1999%')"),
                          QStringLiteral("ORDER BY UPPER(CODICE)")});
        q.open();
        benchmark::DoNotOptimize(m.rowCount());
    }
    state.counters["righe"] = m.rowCount();
}

} // namespace

BENCHMARK(BM_FiltroMemoria_Griglia)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiltroMemoria_Diretto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RicercaSQL_Griglia)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RicercaSQL_Diretta)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
