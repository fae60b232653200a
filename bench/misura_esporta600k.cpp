// Measurement driver: the text export of a large answer that the grid has
// read only its first rows of, as the export command runs it. Prints the
// seconds until the progress box's first step and until the file is written,
// and the memory (RSS) before, at its peak and after the export.
//
//   misura_esporta600k [rows]                 (600,000 rows when not given)
//   misura_esporta600k rows finestra [file]   the query window on the answer,
//       for a person (run it with DISPLAY set); the database is made at file
//       (kept) unless it exists. While the window is open, the SQL lines of a
//       file "<file>.sql" are run and committed on another connection as soon
//       as it appears (then it is removed): another user's changes. The
//       report engines and the "Report" folder are looked for beside it.
#include "BenchDb.h"
#include "Memoria.h"
#include "querytool/export/EsportaTesto.h"
#include "querytool/ApriQuery.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Avanzamento.h"
#include "fw/ui/Traduzione.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

using misura::azzeraPicco;
using misura::memoria;

// The program's progress service, with the time of the first step noted.
class Orologio : public fw::ui::ProgressService {
public:
    Orologio() : m_prima(fw::ui::Avanzamento::current()) { fw::ui::Avanzamento::install(this); }
    ~Orologio() override { fw::ui::Avanzamento::install(nullptr); }
    void inizio(const QString& t, qint64 n) override { m_prima->inizio(t, n); }
    bool passo(qint64 f) override
    {
        if (primoPasso < 0) primoPasso = tempo.elapsed() / 1000.0;
        picco = std::max(picco, memoria("VmRSS"));
        return m_prima->passo(f);
    }
    void fine() override { m_prima->fine(); }
    QElapsedTimer tempo;
    double primoPasso = -1, picco = 0;
private:
    fw::ui::ProgressService* m_prima;
};

QString creaDatabase(const QString& Cartella, int Righe)
{
    return CreaDatabaseBench(Cartella,
        QStringLiteral("ID INTEGER, CODICE VARCHAR(10), NOME VARCHAR(40), V DOUBLE PRECISION, "
                       "Q INTEGER, D DATE, NOTA VARCHAR(20), P DOUBLE PRECISION"),
        QStringLiteral(":I, 'A' || :I, 'articolo numero ' || :I, :I * 1.5, :I, CURRENT_DATE, 'x', :I / 3.0"), Righe);
}

// Another user's statements, each line one, committed on a connection of its own.
void altroUtente(const QString& Db, const QString& File)
{
    QFile f(File);
    if (!f.open(QIODevice::ReadOnly)) return;
    const QStringList righe = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    f.remove();
    fw::Database altro(Db);
    altro.connect();
    fw::Transaction t(&altro);
    for (const QString& s : righe) altro.executeImmediate(s.trimmed(), &t);
    t.commit();
    altro.disconnect();
    std::printf("altro utente: %lld istruzioni eseguite\n", static_cast<long long>(righe.size()));
    std::fflush(stdout);
}

int finestra(const QString& File, int Righe)
{
    if (!QFile::exists(File)) {
        const QString fatto = creaDatabase(QFileInfo(File).path(), Righe);
        if (fatto != File) QFile::rename(fatto, File);
    }
    QTimer guarda;
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        if (QFile::exists(File + QStringLiteral(".sql"))) altroUtente(File, File + QStringLiteral(".sql"));
    });
    guarda.start(200);
    fw::Database db(File);
    fw::Transaction tr(&db);
    db.setDefaultTransaction(&tr);
    db.connect();
    fw::Table t(&db, &tr);
    t.setTableName(QStringLiteral("B"));
    t.open();
    // The database's folder is the program's too: the report engines and
    // their report files are looked for there, quindal.ini is kept there.
    const QString cartella = QFileInfo(File).path() + QLatin1Char('/');
    fw::platform::setProgramFolder(cartella);
    ApriInterrogazioneTabella(t, db, cartella, cartella, QStringLiteral("BENCH"), true, QString(), 0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    fw::ui::installaTraduzioneItaliana();
    const int righe = argc > 1 ? std::atoi(argv[1]) : 600000;
    if (argc > 2 && QByteArray(argv[2]) == "finestra")
        return finestra(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/tmp/esporta600k/bench.fdb"), righe);

    QTemporaryDir dir;
    const QString path = creaDatabase(dir.path(), righe);
    fw::Database db(path);
    fw::Transaction tr(&db);
    tr.params() << QStringLiteral("concurrency") << QStringLiteral("read") << QStringLiteral("nowait");
    db.connect();
    fw::Query q(&db, &tr);
    q.sql().setText(QStringLiteral("SELECT * FROM B ORDER BY ID"));
    q.open();   // the answer as the grid shows it: its first rows
    for (int c = 0; c < q.fieldCount(); ++c) q.field(c)->displayWidth = 20;

    const double prima = memoria("VmRSS");
    for (int giro = 1; giro <= 2; ++giro) {
        azzeraPicco();
        Orologio orologio;
        orologio.tempo.start();
        OpzioniEsportaTesto o;
        const bool ok = EsportaRispostaTesto(q, dir.filePath(QStringLiteral("ESPORTA.TXT")), o);
        const double fine = orologio.tempo.elapsed() / 1000.0;
        std::printf("esportazione %d (%s): righe %d\n", giro, ok ? "riuscita" : "fallita", righe);
        std::printf("  primo passo del riquadro %8.2f s\n", orologio.primoPasso);
        std::printf("  file scritto             %8.2f s\n", fine);
        std::printf("  memoria prima %.0f MB, picco %.0f MB, dopo %.0f MB\n", prima,
                    std::max(orologio.picco, memoria("VmHWM")), memoria("VmRSS"));
        std::fflush(stdout);
    }
    return 0;
}
