// Measurement driver: the two list-engine prints ("Avanzato personalizzabile",
// "Semplice personalizzabile") and the chart ("Grafico" on DATA/IMPORTO) of a
// large answer, as a person asks for them from the answer view, through the
// real stand-in engines beside the program.
//
//   BENCH_RIGHE=600000 misura_stampe_lst avanzata|semplice|grafico|finestra
//
// BENCH_MOTORE=nullo puts a list engine that does nothing in place of the
// stand-in: what the query tool's own side of a list print costs.
//
// "finestra" (with a display) opens the query tool on that table, its answer
// shown, for a person to print and chart by hand.
//
// Without a display (QT_QPA_PLATFORM=offscreen) the engines write their
// output (the print's PDF, the chart's PNG): the seconds to the output
// written. With a display (DISPLAY set, e.g. on Xvfb) the seconds to the
// first window that shows the result (the preview, the chart window), which
// is then closed. Both with the peak memory (peak RSS) above the memory
// before the command. The answer is the query form's own, its first rows read
// as the grid shows them.
#include "BenchDb.h"
#include "Memoria.h"
#include "fw/ui/Traduzione.h"
#include "querytool/ApriQuery.h"
#include "querytool/form/IBLquery.h"
#include "querytool/print/Grafico.h"
#include "querytool/print/StampaQuery.h"
#include "querytool/print/TitSt.h"
#include "fw/db/Database.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Library.h"
#include "fw/platform/Paths.h"
#include "CM32L6/CM32L6.h"
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>

namespace {

using misura::azzeraPicco;
using misura::memoria;

void collega(const QString& build, const QString& dir, const QString& nome)
{
    QFile::link(build + QLatin1Char('/') + nome, dir + QLatin1Char('/') + nome);
}

// A list engine that takes every call and prints nothing.
extern "C" {
int32_t nJob(int32_t) { return 1; }
int32_t nZero1(int32_t) { return 0; }
int32_t nOpzione(int32_t, int32_t, intptr_t) { return 0; }
intptr_t nGetOpzione(int32_t, int32_t) { return 0; }
int32_t nCallback(int32_t, CM32L6_CALLBACK) { return 0; }
int32_t nDlg(uint32_t) { return 0; }
int32_t nDefinisci(int32_t, const char*, const char*, int32_t, int32_t) { return 0; }
int32_t nAvvio(int32_t, int32_t, const char*, int32_t, int32_t, intptr_t, const char*) { return 0; }
int32_t nOpzioneStampa(int32_t, int32_t, int32_t) { return 0; }
int32_t nDialogo(int32_t, intptr_t, const char*) { return 0; }
int32_t nBox(int32_t, const char*, int32_t) { return 0; }
int32_t nFine(int32_t, int32_t) { return 0; }
int32_t nAnteprima(int32_t, const char*, const char*, intptr_t) { return 0; }
int32_t nCancella(int32_t, const char*, const char*) { return 0; }
}

void motoreNullo()
{
    fw::platform::FakeLibrary l;
    l.exports = {{"LlJobOpen", reinterpret_cast<void*>(&nJob)},
                 {"LlJobClose", reinterpret_cast<void*>(&nZero1)},
                 {"LlSetOption", reinterpret_cast<void*>(&nOpzione)},
                 {"LlGetOption", reinterpret_cast<void*>(&nGetOpzione)},
                 {"LlSetNotificationCallback", reinterpret_cast<void*>(&nCallback)},
                 {"LlSetDlgboxMode", reinterpret_cast<void*>(&nDlg)},
                 {"LlSetDebug", reinterpret_cast<void*>(&nZero1)},
                 {"LlDefineVariableStart", reinterpret_cast<void*>(&nZero1)},
                 {"LlDefineFieldStart", reinterpret_cast<void*>(&nZero1)},
                 {"LlDefineVariableExt", reinterpret_cast<void*>(&nDefinisci)},
                 {"LlDefineFieldExt", reinterpret_cast<void*>(&nDefinisci)},
                 {"LlPrintWithBoxStart", reinterpret_cast<void*>(&nAvvio)},
                 {"LlPrintSetOption", reinterpret_cast<void*>(&nOpzioneStampa)},
                 {"LlPrintOptionsDialog", reinterpret_cast<void*>(&nDialogo)},
                 {"LlPrint", reinterpret_cast<void*>(&nZero1)},
                 {"LlPrintFields", reinterpret_cast<void*>(&nZero1)},
                 {"LlPrintFieldsEnd", reinterpret_cast<void*>(&nZero1)},
                 {"LlPrintSetBoxText", reinterpret_cast<void*>(&nBox)},
                 {"LlPrintEnd", reinterpret_cast<void*>(&nFine)},
                 {"LlPreviewDisplay", reinterpret_cast<void*>(&nAnteprima)},
                 {"LlPreviewDeleteFiles", reinterpret_cast<void*>(&nCancella)}};
    fw::platform::Library::registerFake(QStringLiteral("CM32L6.DLL"), l);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    fw::ui::installaTraduzioneItaliana();   // as the program: Qt's own dialogs in Italian
    const QString cosa = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("semplice");
    const int righe = qEnvironmentVariableIsSet("BENCH_RIGHE") ? qEnvironmentVariableIntValue("BENCH_RIGHE") : 600000;
    const bool schermo = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                         QGuiApplication::platformName() != QLatin1String("minimal");
    QTemporaryDir dir;
    // The program folder holds the engines and their report files.
    const QString build = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/..")).absolutePath();
    collega(build, dir.path(), QStringLiteral("CM32L6.so"));
    collega(build, dir.path(), QStringLiteral("crpe32.so"));
    QDir().mkpath(dir.filePath(QStringLiteral("Report")));
    for (const QFileInfo& f : QDir(build + QStringLiteral("/Report")).entryInfoList(QDir::Files))
        QFile::link(f.absoluteFilePath(), dir.filePath(QStringLiteral("Report/") + f.fileName()));
    fw::platform::setProgramFolder(dir.path());
    const bool nullo = qEnvironmentVariable("BENCH_MOTORE") == QLatin1String("nullo");
    if (nullo) motoreNullo();

    const QString path = CreaDatabaseBench(dir.path(),
        QStringLiteral("ID INTEGER, CODICE VARCHAR(10), NOME VARCHAR(40), IMPORTO DOUBLE PRECISION, "
                       "Q INTEGER, DATA DATE, NOTA VARCHAR(20)"),
        QStringLiteral(":I, 'A' || :I, 'articolo numero ' || :I, :I * 1.5, :I, "
                       "DATEADD(MOD(:I, 3650) DAY TO DATE '2016-01-01'), 'x'"), righe);
    fw::Database db(path);
    fw::Transaction tr(&db);
    db.setDefaultTransaction(&tr);
    db.connect();
    fw::Table tabella(&db, &tr);
    tabella.setTableName(QStringLiteral("B"));
    tabella.open();
    if (cosa == QLatin1String("finestra")) {
        ApriInterrogazioneTabella(tabella, db, dir.path() + QLatin1Char('/'), dir.filePath(QStringLiteral("lavoro/")),
                                  QStringLiteral("BENCH"), true, QString(), 0);
        return 0;
    }
    TIBLQueryForm form(nullptr, 0, &db, QStringLiteral("BENCH"), dir.path(), dir.path(), &tabella);
    form.DirBin = dir.path() + QLatin1Char('/');
    form.DirLavoro = dir.filePath(QStringLiteral("lavoro/"));
    if (!form.ButtonEseguiInterrogazioneClick()) {
        std::fprintf(stderr, "the query did not run\n");
        return 1;
    }

    const double prima = memoria("VmRSS");
    azzeraPicco();
    QElapsedTimer orologio;
    orologio.start();
    double mostrata = -1, picco = -1;
    // The result's window runs its own event loop: watch for it, painted, then close it.
    QTimer guarda;
    QObject::connect(&guarda, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || qobject_cast<QProgressDialog*>(w)) continue;
            const QString t = w->windowTitle();
            if (t == QLatin1String("Elaborazione grafici") || t == QLatin1String("Dialog")) continue;
            w->repaint();
            if (mostrata < 0) {
                mostrata = orologio.elapsed() / 1000.0;
                picco = memoria("VmHWM");
                std::printf("  finestra \"%s\" mostrata %8.2f s\n", qPrintable(t), mostrata);
                std::fflush(stdout);
            }
            w->close();
        }
    });
    if (schermo) guarda.start(20);

    QString uscita;
    if (cosa == QLatin1String("grafico")) {
        uscita = dir.filePath(QStringLiteral("crpe32Spool/QGr01N.png"));
        ButtonGraficoClick(form, [&](TGraficoForm& d) {
            d.EditDescrizione1->setCurrentText(QStringLiteral("DATA"));
            d.EditValore->setCurrentText(QStringLiteral("IMPORTO"));
            d.TipoXY->button(0)->click();
            d.ButtonVisualizzaClick();
            // The chart window stays on its own: let it show.
            QElapsedTimer attesa;
            attesa.start();
            while (schermo && mostrata < 0 && attesa.elapsed() < 120000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        });
    } else {
        const bool avanzata = cosa == QLatin1String("avanzata");
        uscita = dir.filePath(QStringLiteral("CM32L6Spool/DGXTemp.pdf"));
        TStatoStampa stato;
        stato.MostraDialogo = [&](TTitStForm& d) {
            d.setTipoStampa(avanzata ? 0 : 1);
            d.OKBtnClick();
        };
        ButtonStampaClick(form, stato);
    }
    const double fine = orologio.elapsed() / 1000.0;
    if (picco < 0) picco = memoria("VmHWM");
    std::printf("%s: righe risposta %d, %s%s\n", qPrintable(cosa), righe, schermo ? "con schermo" : "senza schermo",
                nullo ? ", motore nullo" : "");
    if (!schermo && !nullo)
        std::printf("  %s scritto: %s (%lld byte)\n", qPrintable(QFileInfo(uscita).fileName()),
                    QFile::exists(uscita) ? "si" : "no", static_cast<long long>(QFileInfo(uscita).size()));
    std::printf("  comando finito        %8.2f s\n", fine);
    std::printf("  memoria prima %.0f MB, picco %.0f MB: +%.0f MB\n", prima, picco, picco - prima);
    std::printf("  memoria dopo %.0f MB\n", memoria("VmRSS"));
    return 0;
}
