// Measurement driver: the text print of a large answer as a person sees it,
// from the answer shown (its first rows read) to the first page of the report
// preview shown, on a real display (run it with DISPLAY set, e.g. on Xvfb).
// Prints the seconds to the tables filled and to the first page shown, and
// the peak memory (peak RSS) above the memory before the print, for two
// prints in a row (the second finds the tables of the first).
//
//   misura_stampa600k [rows [0|1|2]]  (600,000 rows when not given; 0: the tables
//                                      only; 2: the preview stays open for a person)
#include "BenchDb.h"
#include "Memoria.h"
#include "fw/ui/Traduzione.h"
#include "querytool/print/GenTabSt.h"
#include "querytool/print/StampaCrystal.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Paths.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace {

using misura::azzeraPicco;
using misura::memoria;

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    fw::ui::installaTraduzioneItaliana();   // as the program: Qt's own dialogs in Italian
    const int righe = argc > 1 ? std::atoi(argv[1]) : 600000;
    const int modo = argc > 2 ? std::atoi(argv[2]) : 1;
    const bool anteprima = modo != 0, resta = modo == 2;
    QTemporaryDir dir;
    // The program folder holds the report engine and its report files.
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    QFile::link(build + QStringLiteral("/crpe32.so"), dir.filePath(QStringLiteral("crpe32.so")));
    QDir().mkpath(dir.filePath(QStringLiteral("Report")));
    QFile::link(build + QStringLiteral("/Report/TEXT.rpt"), dir.filePath(QStringLiteral("Report/TEXT.rpt")));
    fw::platform::setProgramFolder(dir.path());

    const QString path = CreaDatabaseBench(dir.path(),
        QStringLiteral("ID INTEGER, CODICE VARCHAR(10), NOME VARCHAR(40), V DOUBLE PRECISION, "
                       "Q INTEGER, D DATE, NOTA VARCHAR(20), P DOUBLE PRECISION"),
        QStringLiteral(":I, 'A' || :I, 'articolo numero ' || :I, :I * 1.5, :I, CURRENT_DATE, 'x', :I / 3.0"), righe);
    fw::Database db(path);
    fw::Transaction tr(&db);
    db.setDefaultTransaction(&tr);
    db.connect();
    fw::Query q(&db, &tr);
    q.sql().setText(QStringLiteral("SELECT * FROM B ORDER BY ID"));
    q.open();   // the answer as the grid shows it: its first rows

    const QList<TColonnaTesto> colonne{{0, 8}, {1, 10}, {2, 40}, {3, 14}, {4, 8}, {5, 10}, {6, 20}, {7, 14}};
    TOpzioniTesto o;
    o.TipoRaggruppamento = [](int c) { return c == 3 ? 1 : c == 7 ? 2 : 0; };
    o.ControlloSuTotali = [](int c) { return c == 3; };

    // Two prints in a row: the second finds the tables of the first.
    const double prima = memoria("VmRSS");
    for (int giro = 1; giro <= 2; ++giro) {
        azzeraPicco();
        QElapsedTimer orologio;
        orologio.start();
        double riempite = -1, mostrata = -1, picco = -1;
        // The preview runs its own event loop: watch for its window, painted.
        QTimer guarda;
        QObject::connect(&guarda, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == QLatin1String("STAMPA QUERY")) {
                    w->repaint();
                    if (mostrata < 0) {
                        mostrata = orologio.elapsed() / 1000.0;
                        picco = memoria("VmHWM");
                    }
                    if (!resta) w->close();
                }
        });
        guarda.start(20);
        auto tab = GeneraTabelleTesto(q, colonne, dir.filePath(QStringLiteral("lavoro")), QStringLiteral("B"),
                                      QStringLiteral("Titolo"), QStringLiteral("Note"), o);
        riempite = orologio.elapsed() / 1000.0;
        if (tab && anteprima) StampaCrystal(dir.path() + QLatin1Char('/'), QStringLiteral("TEXT"), *tab);
        const double fine = orologio.elapsed() / 1000.0;
        if (picco < 0) picco = memoria("VmHWM");
        std::printf("stampa %d: righe risposta %d, pagine %d\n", giro, righe, tab ? tab->Pagina : 0);
        std::printf("  tabelle riempite      %8.2f s\n", riempite);
        std::printf("  prima pagina mostrata %8.2f s\n", mostrata);
        std::printf("  anteprima chiusa      %8.2f s\n", fine);
        std::printf("  memoria prima %.0f MB, picco %.0f MB: +%.0f MB\n", prima, picco, picco - prima);
        std::fflush(stdout);
    }
    return 0;
}
