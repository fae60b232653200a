// A reception run importing and committing 1,000 web orders of 5 lines each
// (program, web-import and warehouse libraries loaded by name), against the
// same inserts and updates issued directly through the framework in one
// transaction per order. Reported: time per run, orders per second and the
// ratio of the two.
#include "TestDb.h"
#include "foundation/QyxDB.h"
#include "foundation/Qyxin2.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Messages.h"
#include "reception/OrdiniWeb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// Orders per run; each has five lines, so 5,000 order lines per run. Both benchmarks also use it
// for the ordini/s counter.
const int kOrdini = 1000;
// One article code per line index r. Index 3 ("ART004") is the one given the extension "ROS" in
// both benchmarks.
const char* const kArticoli[] = {"ART001", "ART002", "ART003", "ART004", "LIB001"};

// Built once through ambiente(): a program folder with a user database, PARAMETRI.INI, the two
// libraries and the JSON of every order held in memory. Each iteration then calls nuovaDitta()
// and, for the reception, riempiArrivo().
struct Ambiente {
    std::unique_ptr<testsupport::TempFolder> temp;
    QString programma, fileUser, fileDitta;
    QList<QByteArray> ordini;   // JSON of each order
    Ambiente()
    {
        testsupport::ensureApp();
        temp = std::make_unique<testsupport::TempFolder>();
        programma = temp->path() + QStringLiteral("/programma");
        fileUser = programma + QStringLiteral("/user/user.fdb");
        fileDitta = programma + QStringLiteral("/archivio.fdb");
        QDir().mkpath(programma);
        // The user database gets ARCHIVIO pointing at the company file, and BINDIR and TMPDIR
        // inside the program folder, both ending in a slash.
        testsupport::createDatabase(fileUser, {QStringLiteral("user_db.sql"), QStringLiteral("demo_user.sql")},
                                    {{QStringLiteral("ARCHIVIO"), fileDitta},
                                     {QStringLiteral("BINDIR"), programma + QLatin1Char('/')},
                                     {QStringLiteral("TMPDIR"), programma + QStringLiteral("/tmp/")}});
        // User 1 and company DEMO, with CRLF line ends.
        QFile f(programma + QStringLiteral("/PARAMETRI.INI"));
        f.open(QIODevice::WriteOnly);
        f.write("UTENTE=1\r\nDITTA=DEMO\r\n");
        f.close();
        // Copied into the program folder that BM_Ricezione passes to setProgramFolder.
        for (const char* n : {"VelkoWeb.so", "VelkoElab.so"})
            QFile::copy(testsupport::binDir() + QLatin1Char('/') + QLatin1String(n), programma + QLatin1Char('/') + QLatin1String(n));
        // Example for r == 3: the first arg fills %1 with ART004 and %2 with the extension, and
        // the second fills %3. The result is
        // {"articolo":"ART004","estensione":"ROS","descrizione":"Articolo
        // ART004","udm":"PZ","quantita":4,"prezzo":1.25,"codiceIva":22}.
        for (int i = 0; i < kOrdini; ++i) {
            QStringList righe;
            for (int r = 0; r < 5; ++r)
                righe << QStringLiteral("{\"articolo\":\"%1\"%2,\"descrizione\":\"Articolo %1\",\"udm\":\"PZ\",\"quantita\":%3,"
                                        "\"prezzo\":1.25,\"codiceIva\":22}")
                             .arg(QLatin1String(kArticoli[r]), r == 3 ? QStringLiteral(",\"estensione\":\"ROS\"") : QString())
                             .arg(r + 1);
            // Order numbers run from 100000 to 100999. The five lines are joined with commas into
            // the "righe" array.
            ordini << QStringLiteral("{\"numero\":%1,\"data\":\"2026-03-03T10:00:00\",\"cliente\":\"C001\",\"righe\":[%2]}")
                          .arg(100000 + i)
                          .arg(righe.join(QLatin1Char(',')))
                          .toUtf8();
        }
    }
    // A fresh demo company: printing off, nothing imported yet. Each one in
    // a file of its own, named to the user as "Archivio": the warehouse
    // library keeps its attachment to the previous one, as it does for the
    // life of a program.
    int ditte = 0;
    void nuovaDitta()
    {
        // The counter makes each call's file new: the first call gives archivio1.fdb, the second
        // archivio2.fdb.
        fileDitta = programma + QStringLiteral("/archivio%1.fdb").arg(++ditte);
        testsupport::createDatabase(fileDitta, {QStringLiteral("company_db.sql"), QStringLiteral("demo_data.sql")});
        {
            fw::Database utenti(fileUser);
            utenti.connect();
            fw::Transaction tu(&utenti);
            // Points the user database's Archivio parameter at the new file. This is committed and
            // disconnected before the company file is opened.
            utenti.executeImmediate(QStringLiteral("UPDATE TABQUINDAL SET VALORE='") + fileDitta
                                        + QStringLiteral("' WHERE PARAMETRO='Archivio'"),
                                    &tu);
            tu.commit();
            utenti.disconnect();
        }
        fw::Database db(fileDitta);
        db.connect();
        fw::Transaction tr(&db);
        db.executeImmediate(QStringLiteral("UPDATE TABX SET TESTO='0' WHERE NOME='WEBSTAMPAORDINI'"), &tr);
        tr.commit();
        db.disconnect();
    }
    // Removes the whole OrdiniWeb folder, so nothing from the previous run stays there, then
    // writes one file per order into Arrivo.
    void riempiArrivo() const
    {
        const QString arrivo = programma + QStringLiteral("/OrdiniWeb/Arrivo");
        QDir(programma + QStringLiteral("/OrdiniWeb")).removeRecursively();
        QDir().mkpath(arrivo);
        for (int i = 0; i < ordini.size(); ++i) {
            // The index is zero-padded to five digits, so name order equals order index: i = 7
            // gives ordine-00007.json.
            QFile f(arrivo + QStringLiteral("/ordine-%1.json").arg(i, 5, 10, QLatin1Char('0')));
            f.open(QIODevice::WriteOnly);
            f.write(ordini[i]);
        }
    }
};

Ambiente& ambiente()
{
    // Built on the first call, which in both benchmarks comes before the timed loop.
    static Ambiente a;
    return a;
}

// Average seconds per run of BM_Ricezione and BM_Diretto. BM_Rapporto, registered after them,
// divides one by the other.
double g_secondiRicezione = 0;
double g_secondiDiretto = 0;

void BM_Ricezione(benchmark::State& state)
{
    Ambiente& a = ambiente();
    fw::platform::setProgramFolder(a.programma);
    // Collects the message boxes raised while it lives. They are checked after each run.
    fw::ui::MessageRecorder messaggi;
    // Every TQyxIn2Form dialog is answered at once by setting its Risultato to 2.
    SetEsecuzioneDialogoServer([](TQyxIn2Form& d) { d.Risultato = 2; });
    double totale = 0;
    for (auto _ : state) {
        // Making the company and filling the arrival folder are left out of the library's timing.
        state.PauseTiming();
        a.nuovaDitta();
        a.riempiArrivo();
        state.ResumeTiming();
        // A separate steady_clock total covers only the form's life. It gives the per-run seconds
        // used for the ratio.
        const auto inizio = std::chrono::steady_clock::now();
        {
            // Building and destroying the form is the whole reception run; the block makes its
            // destruction part of the measured time.
            TOrdiniWebForm form;
        }
        totale += std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
        state.PauseTiming();
        // Any box recorded so far stops the benchmark, with all their texts joined by newlines.
        if (!messaggi.boxes.isEmpty()) state.SkipWithError(messaggi.texts().join(QLatin1Char('\n')).toStdString().c_str());
        // Queued calls posted to the application object during the run are discarded, so none is
        // delivered in a later iteration.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        state.ResumeTiming();
    }
    // With Iterations(3), the three runs' seconds summed and divided by 3.
    g_secondiRicezione = totale / double(state.iterations());
    // kIsRate divides by the measured time. For example, 3,000 orders in 30 s of wall time gives
    // 100 ordini/s.
    state.counters["ordini/s"] = benchmark::Counter(double(kOrdini) * double(state.iterations()), benchmark::Counter::kIsRate);
    // Clears the dialog handler once the benchmark ends.
    SetEsecuzioneDialogoServer({});
}

// The same rows written straight through the framework, one transaction per order.
void BM_Diretto(benchmark::State& state)
{
    Ambiente& a = ambiente();
    double totale = 0;
    for (auto _ : state) {
        state.PauseTiming();
        a.nuovaDitta();
        state.ResumeTiming();
        const auto inizio = std::chrono::steady_clock::now();
        fw::Database db(a.fileDitta);
        db.connect();
        fw::Transaction tr(&db);
        // With concurrency and nowait, a lock conflict gives an error instead of a wait.
        tr.params() << QStringLiteral("isc_tpb_concurrency") << QStringLiteral("isc_tpb_nowait");
        // Five statements on one transaction, set up once per run and reused for every order with
        // new parameter values.
        fw::Query id(&db, &tr), testata(&db, &tr), riga(&db, &tr), progressivo(&db, &tr), movimento(&db, &tr);
        // Each open takes the next value of the order counter, once per order.
        id.sql() << QStringLiteral("SELECT GEN_ID(IDORDCCOUNTER,1) FROM RDB$DATABASE");
        testata.sql() << QStringLiteral("INSERT INTO ORDC (ID,LINEA,DATADOCUMENTO,NDOCUMENTO,TIPODOCUMENTO,CODICECLIENTE,")
                      << QStringLiteral("CODICEPAGAMENTO,FATTURATO,STAMPATO,SCARICATO,OPERATORE,TOTALEIMPONIBILE,RIFNUMWEB,RIFDATAWEB)")
                      << QStringLiteral("VALUES (:ID,'WEB',:DATA,:NUMERO,'OW','C001','RD',0,0,0,1,:TOTALE,:WEB,:DATAWEB)");
        riga.sql() << QStringLiteral("INSERT INTO RIGHEORDC (CODICEDOCUMENTO,NRIGA,CODICEARTICOLO,ESTENSIONECODICE,DESCRIZIONE,UDM,")
                   << QStringLiteral("QUANTITAINCIFRE,PREZZOUNITARIO,SCONTO,SCONTO2,SCONTO3,IMPORTO,CODIVA)")
                   << QStringLiteral("VALUES (:ID,:NRIGA,:ARTICOLO,:EST,:DESCR,'PZ',:Q,1.25,0,0,0,:IMPORTO,22)");
        progressivo.sql() << QStringLiteral("UPDATE PROGMAG SET ORDINICLI=COALESCE(ORDINICLI,0)+:Q")
                          << QStringLiteral("WHERE (MAGAZZINO=1)AND(IDAPERTURA=1)AND(CODICE=:ARTICOLO)AND(COALESCE(ESTENSIONE,'')=:EST)");
        movimento.sql() << QStringLiteral("INSERT INTO MOVORD (ID,MAGAZZINO,CODICEARTICOLO,ESTENSIONECODICEART,CAUSALE,DATA,")
                        << QStringLiteral("QUANTITAORDINATA,QUANTITAEVASA,QUANTITAANNULLATA,RIFLINEADOC,RIFDATADOC,RIFNUMDOC,RIFNRIGADOC,RIFIDDOC)")
                        << QStringLiteral("VALUES (GEN_ID(IDMOVORDCOUNTER,1),1,:ARTICOLO,:EST,'OC',:DATA,:Q,0,0,'WEB',:DATA2,:NUMERO,:NRIGA,:ID)");
        const QDate oggi = QDate::currentDate();
        for (int i = 0; i < kOrdini; ++i) {
            id.open();
            const int n = id.field(0)->asInteger();
            id.close();
            // Zero-padded to four digits: n = 42 gives "0042/W". Values above 9999 keep all their
            // digits.
            const QString numero = QStringLiteral("%1/W").arg(n, 4, 10, QLatin1Char('0'));
            double totale = 0;
            // Lines are written before the header, because the header needs their total. IMPORTO
            // is 1.25, 2.5, 3.75, 5 and 6.25, so totale is 18.75 for every order.
            for (int r = 0; r < 5; ++r) {
                const QString art = QLatin1String(kArticoli[r]);
                // A null value for lines with no extension, "ROS" for r == 3.
                const QVariant est = r == 3 ? QVariant(QStringLiteral("ROS")) : QVariant();
                riga.paramByName(QStringLiteral("ID")).setValue(n);
                riga.paramByName(QStringLiteral("NRIGA")).setValue(r + 1);
                riga.paramByName(QStringLiteral("ARTICOLO")).setValue(art);
                riga.paramByName(QStringLiteral("EST")).setValue(est);
                riga.paramByName(QStringLiteral("DESCR")).setValue(QStringLiteral("Articolo ") + art);
                riga.paramByName(QStringLiteral("Q")).setValue(double(r + 1));
                riga.paramByName(QStringLiteral("IMPORTO")).setValue(1.25 * (r + 1));
                riga.execSQL();
                totale += 1.25 * (r + 1);
            }
            testata.paramByName(QStringLiteral("ID")).setValue(n);
            testata.paramByName(QStringLiteral("DATA")).setValue(oggi);
            testata.paramByName(QStringLiteral("NUMERO")).setValue(numero);
            testata.paramByName(QStringLiteral("TOTALE")).setValue(totale);
            testata.paramByName(QStringLiteral("WEB")).setValue(100000 + i);
            // The same date and time that the JSON orders carry.
            testata.paramByName(QStringLiteral("DATAWEB")).setValue(QDateTime(QDate(2026, 3, 3), QTime(10, 0)));
            testata.execSQL();
            for (int r = 0; r < 5; ++r) {
                const QString art = QLatin1String(kArticoli[r]);
                progressivo.paramByName(QStringLiteral("Q")).setValue(double(r + 1));
                progressivo.paramByName(QStringLiteral("ARTICOLO")).setValue(art);
                // An empty string rather than null, because the WHERE compares
                // COALESCE(ESTENSIONE,'') with :EST, and a null parameter would match no row.
                progressivo.paramByName(QStringLiteral("EST")).setValue(r == 3 ? QStringLiteral("ROS") : QString(""));
                progressivo.execSQL();
                movimento.paramByName(QStringLiteral("ARTICOLO")).setValue(art);
                movimento.paramByName(QStringLiteral("EST")).setValue(r == 3 ? QVariant(QStringLiteral("ROS")) : QVariant());
                movimento.paramByName(QStringLiteral("DATA")).setValue(oggi);
                movimento.paramByName(QStringLiteral("DATA2")).setValue(oggi);
                movimento.paramByName(QStringLiteral("Q")).setValue(double(r + 1));
                movimento.paramByName(QStringLiteral("NUMERO")).setValue(numero);
                movimento.paramByName(QStringLiteral("NRIGA")).setValue(r + 1);
                movimento.paramByName(QStringLiteral("ID")).setValue(n);
                movimento.execSQL();
            }
            // One commit per order, so 1,000 commits per run.
            tr.commit();
        }
        db.disconnect();
        // The total includes connecting, setting up the statements and disconnecting.
        totale += std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
    }
    g_secondiDiretto = totale / double(state.iterations());
    state.counters["ordini/s"] = benchmark::Counter(double(kOrdini) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Not a measurement: the ratio of the two above (run time / direct time).
void BM_Rapporto(benchmark::State& state)
{
    // The loop is left empty, so nothing is timed. The benchmark only reports the counter.
    for (auto _ : state) {
    }
    // If BM_Diretto did not run, no counter is set and there is no division by zero. For example,
    // 12 s against 4 s gives 3.
    if (g_secondiDiretto > 0) state.counters["ricezione/diretto"] = g_secondiRicezione / g_secondiDiretto;
}

} // namespace

// UseRealTime makes both the reported time and the rate counter use wall-clock time.
BENCHMARK(BM_Ricezione)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Diretto)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// Registered last, so it runs after both globals are set.
BENCHMARK(BM_Rapporto)->Iterations(1);

BENCHMARK_MAIN();
