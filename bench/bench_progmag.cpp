// Rebuilding the PROGMAG row of 1,000 articles with 100 movements each,
// against one hand-written aggregate SELECT per article over the same
// movements.
#include "TestDb.h"
#include "business/DMMagF.h"
#include "foundation/TabX.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/FormatSettings.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Messages.h"
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Articles are coded B0 to B999, each with 100 movements.
constexpr int Articoli = 1000;

struct Ambiente {
    testsupport::TempFolder tmp;
    fw::ui::MessageRecorder rec;
    QString archivio;
    std::unique_ptr<TTabXForm> tabx;
    std::unique_ptr<TDataModuleMagF> magF;

    Ambiente()
    {
        testsupport::ensureApp();
        fw::FormatSettings::resetItalian();
        // The program folder points at the temporary path, where user/user.fdb is created with
        // ARCHIVIO, BINDIR and TMPDIR given as values.
        fw::platform::setProgramFolder(tmp.path());
        archivio = tmp.file(QStringLiteral("archivio.fdb"));
        testsupport::createDatabase(archivio, {QStringLiteral("company_db.sql"), QStringLiteral("demo_data.sql")});
        const QString bin = tmp.path() + QLatin1Char('/');
        testsupport::createDatabase(tmp.file(QStringLiteral("user/user.fdb")),
                                    {QStringLiteral("user_db.sql"), QStringLiteral("demo_user.sql")},
                                    {{QStringLiteral("ARCHIVIO"), archivio},
                                     {QStringLiteral("BINDIR"), bin},
                                     {QStringLiteral("TMPDIR"), bin}});
        {
            // Per article: the opening, then loads and unloads on later days.
            fw::Database db(archivio);
            db.connect();
            fw::Transaction tr(&db);
            // For each article, J = 0 is an APE of 100 on 2026-01-01, odd J an ACQ of 5, and even
            // J an VEN of 3. J = 1 falls on 2026-01-02 at price 1.01. Ids run from 1000 to 100999.
            db.executeImmediate(
                QStringLiteral(
                    "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE J INTEGER; DECLARE N INTEGER = 1000; "
                    "BEGIN WHILE (I < %1) DO BEGIN J = 0; WHILE (J < 100) DO BEGIN "
                    "INSERT INTO MOVMAG (ID,MAGAZZINO,CODICEARTICOLO,CAUSALE,DATA,QUANTITA,PREZZO,RIFDATADOC,RIFNRIGADOC) "
                    "VALUES (:N, 1, 'B' || :I, IIF(:J = 0, 'APE', IIF(MOD(:J, 2) = 1, 'ACQ', 'VEN')), "
                    "DATEADD(:J DAY TO DATE '2026-01-01'), IIF(:J = 0, 100, IIF(MOD(:J, 2) = 1, 5, 3)), "
                    "1 + :J / 100.0, DATEADD(:J DAY TO DATE '2026-01-01'), :J); "
                    "N = N + 1; J = J + 1; END I = I + 1; END END")
                    .arg(Articoli),
                &tr);
            tr.commit();
            db.disconnect();
        }
        tabx = std::make_unique<TTabXForm>(nullptr, 0);
        tabx->SetUserPerNum(1);
        tabx->IBDatabase1->setDatabaseName(archivio);
        // Connected before TDataModuleMagF is built on tabx.
        tabx->IBDatabase1->connect();
        magF = std::make_unique<TDataModuleMagF>(nullptr, tabx.get());
    }
};

Ambiente& ambiente()
{
    static Ambiente a;
    return a;
}

void BM_RicalcoloProgMag(benchmark::State& state)
{
    Ambiente& a = ambiente();
    QString msg;
    for (auto _ : state)
        for (int i = 0; i < Articoli; ++i)
            if (!a.magF->RicalcoloProgMag(QStringLiteral("1"), QStringLiteral("1"), QDate(), QDate(),
                                          QStringLiteral("B%1").arg(i), QString(), msg))
                state.SkipWithError("rebuild failed");
    state.SetItemsProcessed(state.iterations() * Articoli);
}
BENCHMARK(BM_RicalcoloProgMag)->Unit(benchmark::kMillisecond)->Iterations(3);

// What a rebuild of one article must do whatever it computes: a fresh
// snapshot for its reads, its row written, and its own commit (each rebuild is
// one unit committed at its end). Run after the rebuild, so the rows exist.
void CommitPerArticolo(benchmark::State& state, bool NuovaLettura)
{
    Ambiente& a = ambiente();
    fw::Database* db = a.tabx->IBDatabase1.get();
    // Two transactions on the same connection. lettura only supplies the snapshot being restarted,
    // while scrittura carries the updates.
    fw::Transaction lettura(db);
    fw::Transaction scrittura(db);
    fw::Query u(db, &scrittura);
    u.sql() << QStringLiteral("UPDATE PROGMAG SET PREZZOMEDIO=:P WHERE (MAGAZZINO='1') AND (IDAPERTURA='1') AND (CODICE=:C)");
    // Kept prepared, so the UPDATE is prepared once and re-executed with new parameters for each
    // article.
    u.keepPrepared = true;
    for (auto _ : state)
        for (int i = 0; i < Articoli; ++i) {
            if (NuovaLettura) {
                // Deactivating and reactivating ends the read transaction and starts a new one,
                // giving a fresh snapshot for each article.
                lettura.setActive(false);
                lettura.setActive(true);
            }
            u.paramByName(QStringLiteral("P")).setValue(double(i));
            u.paramByName(QStringLiteral("C")).setValue(QStringLiteral("B%1").arg(i));
            u.execSQL();
            // commitRetaining commits each article's row but keeps scrittura open for the next
            // one. The plain commit after the loop ends it.
            scrittura.commitRetaining();
        }
    scrittura.commit();
    state.SetItemsProcessed(state.iterations() * Articoli);
}
void BM_CommitPerArticolo(benchmark::State& state) { CommitPerArticolo(state, true); }
BENCHMARK(BM_CommitPerArticolo)->Unit(benchmark::kMillisecond)->Iterations(3);
// The same without the fresh snapshot: what the restart alone costs.
void BM_CommitPerArticoloSenzaNuovaLettura(benchmark::State& state) { CommitPerArticolo(state, false); }
BENCHMARK(BM_CommitPerArticoloSenzaNuovaLettura)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same movements read by one aggregate per article.
void BM_SelectAggregataPerArticolo(benchmark::State& state)
{
    Ambiente& a = ambiente();
    // One transaction serves every query and is committed after the loop.
    fw::Transaction tr(a.tabx->IBDatabase1.get());
    for (auto _ : state) {
        double totale = 0;
        for (int i = 0; i < Articoli; ++i) {
            // A new Query per article, so each SELECT is prepared again, just as each rebuild
            // prepares its own.
            fw::Query q(a.tabx->IBDatabase1.get(), &tr);
            // The LEFT JOIN keeps movements whose causale has no CAUMAG1 row. Only the first sum
            // coalesces the missing multiplier to 0.
            q.sql() << QStringLiteral("SELECT SUM(A.QUANTITA*COALESCE(B.MOVIMENTAQPRESENTE,0)),")
                    << QStringLiteral("SUM(A.QUANTITA*B.MOVIMENTAQACQUISTATA),SUM(A.QUANTITA*B.MOVIMENTAQVENDUTA),")
                    << QStringLiteral("SUM(A.QUANTITA*B.MOVIMENTAQALTRICARICHI),SUM(A.QUANTITA*B.MOVIMENTAQALTRISCARICHI),")
                    << QStringLiteral("SUM(A.QUANTITA*B.MOVIMENTAQPRECARICATA),SUM(A.QUANTITA*B.MOVIMENTAQPRESCARICATA),")
                    << QStringLiteral("SUM(A.QUANTITA*B.MOVIMENTAQDIFETTOSA),MAX(A.DATA),MAX(A.RIFDATADOC)")
                    << QStringLiteral("FROM MOVMAG A LEFT JOIN CAUMAG1 B ON (A.CAUSALE=B.CODICE)")
                    << QStringLiteral("WHERE (A.MAGAZZINO='1') AND (A.CODICEARTICOLO='B%1')").arg(i)
                    << QStringLiteral("AND (A.ESTENSIONECODICEART IS NULL)");
            q.open();
            // The first sum is accumulated so DoNotOptimize has a result that depends on every
            // query.
            totale += q.field(0)->asFloat();
        }
        benchmark::DoNotOptimize(totale);
    }
    tr.commit();
    state.SetItemsProcessed(state.iterations() * Articoli);
}
BENCHMARK(BM_SelectAggregataPerArticolo)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
