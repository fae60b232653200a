// Filling the standard print tables for an order of 500 lines, against the
// same INSERTs issued directly in one transaction.
#include "TestDb.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/FormatSettings.h"
#include "fw/ui/Messages.h"
#include "reception/PrintTables.h"
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The fill's environment answered from the benchmark database: user 1, store and opening "1",
// model "BASE", and lookups made by query on tr1.
class Moduli : public TStampaOrdCModuli {
public:
    explicit Moduli(fw::Database* db) : db(db), tr1(db)
    {
        // Concurrency and no-wait are set on tr1 in the constructor, before any lookup runs on it.
        tr1.params() << QStringLiteral("isc_tpb_concurrency") << QStringLiteral("isc_tpb_nowait");
    }
    fw::Database* db;
    fw::Transaction tr1;
    fw::Database* IBDatabase1() override { return db; }
    fw::Transaction* IBTransaction1() override { return &tr1; }
    int GetNumUser() override { return 1; }
    QString ValoreGeneratore(const QString& nome) override
    {
        fw::Query q(db, &tr1);
        // GEN_ID with step 1 advances the named generator on every call and returns the new value.
        q.sql() << QStringLiteral("SELECT GEN_ID(") + nome + QStringLiteral(",1) FROM RDB$DATABASE");
        q.open();
        return QString::number(q.field(0)->asLargeInt());
    }
    QString ValoreTabX(const QString& nome) override
    {
        fw::Query q(db, &tr1);
        q.sql() << QStringLiteral("SELECT TESTO FROM TABX") << QStringLiteral("WHERE (NOME='") + nome + QStringLiteral("')");
        q.open();
        // Empty string when TABX has no row with that NOME.
        return q.isEmpty() ? QString() : q.field(0)->asString();
    }
    QString ModelloPersonalizzazioni() override { return QStringLiteral("BASE"); }
    QString MagazzinoCorrente() override { return QStringLiteral("1"); }
    QString IDAperturaCorrente() override { return QStringLiteral("1"); }
    bool FunzioneEsternaAbilitata(int id) override
    {
        fw::Query q(db, &tr1);
        q.sql() << QStringLiteral("SELECT STATUS FROM CHIAMATEESTERNE") << QStringLiteral("WHERE ID='%1'").arg(id);
        q.open();
        // Enabled only when a row exists for the id and its STATUS is "1".
        return !q.isEmpty() && q.field(0)->asString() == QLatin1String("1");
    }
    QString DecodificaAliquotaCodIvaEst(const QString&) override { return QString(); }
    QString DecodificaDescrizionePagamentEst(const QString&) override { return QString(); }
};

struct Ambiente {
    testsupport::TempFolder tmp;
    fw::ui::MessageRecorder rec;
    std::unique_ptr<fw::Database> db;
    std::unique_ptr<Moduli> moduli;
    std::unique_ptr<TStampaOrdCTabelle> tabelle;
    // Filled by leggiIstruzioni from the first fill, then replayed by BM_InsertDiretti.
    QList<QStringList> istruzioni;   // the fill's INSERTs, as statements of their own

    Ambiente()
    {
        fw::FormatSettings::resetItalian();
        const QString path = tmp.file(QStringLiteral("archivio.fdb"));
        testsupport::createDatabase(path, {QStringLiteral("company_db.sql"), QStringLiteral("demo_data.sql")});
        db = std::make_unique<fw::Database>(path);
        db->connect();
        {
            fw::Transaction tr(db.get());
            // 500 lines for order 1, with NRIGA i + 3. For i = 1: NRIGA 4, ART002, quantity 1.5,
            // IMPORTO 1.25; even i use ART003.
            for (int i = 1; i <= 500; ++i) {
                fw::Query q(db.get(), &tr);
                q.sql() << QStringLiteral("INSERT INTO RIGHEORDC (CODICEDOCUMENTO, NRIGA, CODICEARTICOLO, DESCRIZIONE, UDM, QUANTITAINCIFRE, "
                                          "PREZZOUNITARIO, SCONTO, IMPORTO, CODIVA, NOTE, AGENTE) VALUES (1, %1, '%2', 'Riga d''ordine %1', 'PZ', %1.5, 0.8, 10, %1.25, 22, 'Nota', 1)")
                               .arg(i + 3)
                               .arg(i % 2 ? QStringLiteral("ART002") : QStringLiteral("ART003"));
                q.execSQL();
            }
            // Committed before the fill runs, so the fill's own transaction sees the lines.
            tr.commit();
        }
        moduli = std::make_unique<Moduli>(db.get());
        tabelle = std::make_unique<TStampaOrdCTabelle>(moduli.get());
        tabelle->IDOrdine = QStringLiteral("1");
        tabelle->RighePerPagina = 25;
        // Prepared and filled once during setup, so the tables exist and hold rows for
        // leggiIstruzioni to read.
        tabelle->PreparaTabelle();
        tabelle->PopolaTabelle();
        // Header rows are read before line rows, and BM_InsertDiretti replays them in that order.
        leggiIstruzioni(tabelle->NomeTabellaTestate());
        leggiIstruzioni(tabelle->NomeTabellaRighe());
    }

    // Each row of the filled table as an INSERT with one value per line.
    void leggiIstruzioni(const QString& tabella)
    {
        fw::Transaction tr(db.get());
        fw::Query q(db.get(), &tr);
        q.sql() << QStringLiteral("SELECT * FROM ") + tabella;
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            QStringList s;
            s << QStringLiteral("INSERT INTO ") + tabella + QStringLiteral(" (") + q.fieldNames().join(QLatin1Char(','))
                     + QStringLiteral(") VALUES(");
            for (int i = 0; i < q.fieldCount(); ++i) {
                const fw::Field* f = q.field(i);
                QString v;
                if (f->isNull()) v = QStringLiteral("NULL");
                else if (f->dataType() == fw::FieldType::Date) v = QLatin1Char('\'') + f->asDate().toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
                else if (f->dataType() == fw::FieldType::Time) v = QLatin1Char('\'') + f->asDateTime().time().toString(QStringLiteral("hh:mm")) + QLatin1Char('\'');
                else v = QLatin1Char('\'') + f->asString().replace(QLatin1Char(','), QLatin1Char('.')).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
                // The last value closes the VALUES list; the others end with a comma.
                s << v + (i + 1 == q.fieldCount() ? QLatin1Char(')') : QLatin1Char(','));
            }
            istruzioni << s;
        }
        q.close();
        tr.commit();
    }
};

Ambiente& ambiente()
{
    static Ambiente a;
    return a;
}

void BM_PopolaTabelle(benchmark::State& state)
{
    Ambiente& a = ambiente();
    for (auto _ : state)
        if (!a.tabelle->PopolaTabelle()) state.SkipWithError("fill failed");
    // Counts the order lines the fill covers.
    state.counters["righe"] = 500;
}

void BM_InsertDiretti(benchmark::State& state)
{
    Ambiente& a = ambiente();
    fw::Transaction tr(a.db.get());
    fw::Query q(a.db.get(), &tr);
    for (auto _ : state) {
        for (const QString& t : {a.tabelle->NomeTabellaTestate(), a.tabelle->NomeTabellaRighe()}) {
            // Both tables are emptied first, so every iteration inserts into empty tables.
            q.sql().setLines({QStringLiteral("DELETE FROM ") + t});
            q.execSQL();
        }
        for (const QStringList& s : a.istruzioni) {
            q.sql().setLines(s);
            q.execSQL();
        }
        // One commit per iteration, after all deletes and inserts. The same transaction and query
        // are reused with new SQL lines.
        tr.commit();
    }
    state.counters["insert"] = double(a.istruzioni.size());
}

BENCHMARK(BM_PopolaTabelle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertDiretti)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
