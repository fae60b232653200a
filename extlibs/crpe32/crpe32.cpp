// Report engine calls: open, table locations, window output, start, close.
//
//   int16  PEOpenEngine()                                  1
//   int16  PEOpenPrintJob(path)                            job number, 0 when the
//                                                          file is missing or not ours
//   int16  PESetNthTableLocation(job, n, location*)        1 done, 0 refused
//          location: {uint16 size = 258, char text[256]}, "folder\file"
//   int16  PESetFormula(job, name, text)                   1 done, 0 refused
//          text: a quoted report text, 'like this'
//   int16  PEOutputToWindow(job, title, left, top, width, height, style, parent)
//   int16  PEStartPrintJob(job, wait)                      1 drawn, 0 failed or stopped
//   int16  PEGetErrorText(job, buffer, size)               length of the words on the
//          last failure of PEStartPrintJob (what, where, why; 0: none, as after
//          the person's stop), copied zero-terminated into buffer
//   int16  PEClosePrintJob(job)
//
// Texts are zero-terminated Windows-1252. With a real display the text
// report opens in a print preview under the window title and a chart report
// in a chart window of its own; without one (unattended runs, tests) they are
// written to "crpe32Spool/<report name>.pdf" (text) or ".png" (chart) beside
// the program, replacing the previous copy only once the new one is whole.
#include "crpe32.h"
#include "fw/platform/Cartelle.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Win1252.h"
#include <QDir>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

namespace {

struct Lavoro {
    QString report;
    crpe::Descrittore descrittore;
    crpe::Finestra finestra;
    crpe::Formule formule;
    QString tabelle[2];
    QString errore;   // words on the last failure of PEStartPrintJob
};

std::mutex blocco;
std::map<int, Lavoro> lavori;
int prossimo = 1;

Lavoro* trova(int job)
{
    auto it = lavori.find(job);
    return it == lavori.end() ? nullptr : &it->second;
}

QString testo(const char* s, size_t max)
{
    if (!s) return QString();
    return fw::fromWin1252(s, int(strnlen(s, max)));
}

} // namespace

extern "C" {

struct PETableLocation {
    uint16_t StructSize;
    char Location[256];
};

int16_t PEOpenEngine()
{
    return 1;
}

int16_t PEOpenPrintJob(const char* reportFilePath)
{
    try {
        const QString file = fw::platform::findCaseInsensitive(fw::platform::toLocalPath(testo(reportFilePath, 4096)));
        const crpe::Descrittore descrittore = crpe::leggiDescrittore(file);
        if (descrittore.isEmpty()) return 0;
        std::lock_guard<std::mutex> g(blocco);
        if (prossimo > 32767) prossimo = 1;
        const int job = prossimo++;
        lavori[job] = Lavoro{file, descrittore, {}, {}, {}, {}};
        return int16_t(job);
    } catch (...) {
        return 0;
    }
}

int16_t PESetNthTableLocation(int16_t printJob, int16_t tableN, const PETableLocation* location)
{
    try {
        std::lock_guard<std::mutex> g(blocco);
        Lavoro* l = trova(printJob);
        if (!l || !location || location->StructSize != sizeof(PETableLocation) || tableN < 0 || tableN > 1) return 0;
        l->tabelle[tableN] = fw::platform::toLocalPath(testo(location->Location, sizeof(location->Location)));
        return 1;
    } catch (...) {
        return 0;
    }
}

int16_t PESetFormula(int16_t printJob, const char* formulaName, const char* formulaString)
{
    try {
        std::lock_guard<std::mutex> g(blocco);
        Lavoro* l = trova(printJob);
        if (!l || !formulaName || !formulaString) return 0;
        l->formule.insert(testo(formulaName, 4096), testo(formulaString, 65536));
        return 1;
    } catch (...) {
        return 0;
    }
}

int16_t PEOutputToWindow(int16_t printJob, const char* title, int32_t left, int32_t top, int32_t width,
                         int32_t height, uint32_t style, int32_t parentWindow)
{
    (void)style, (void)parentWindow;
    try {
        std::lock_guard<std::mutex> g(blocco);
        Lavoro* l = trova(printJob);
        if (!l) return 0;
        l->finestra = crpe::Finestra{testo(title, 4096), left, top, width, height};
        return 1;
    } catch (...) {
        return 0;
    }
}

namespace {

int16_t avviaStampa(const Lavoro& l, QString& errore)
{
    const QString cartella = crpe::cartellaLibreria() + QStringLiteral("/crpe32Spool");
    const QString spool = cartella + QLatin1Char('/') + QFileInfo(l.report).completeBaseName();
    if (l.descrittore.value(QStringLiteral("Disegno")) == QLatin1String("Grafico")) {
        if (!crpe::schermoReale() && !fw::platform::creaCartella(cartella, &errore)) return 0;
        return crpe::grafico(l.descrittore, l.tabelle[0], l.formule, l.finestra, spool + QStringLiteral(".png"), errore)
                   ? 1
                   : 0;
    }
    std::unique_ptr<crpe::TestoReport> report;
    {
        // Sizing the pages reads every line once: a busy cursor meanwhile.
        const bool schermo = crpe::schermoReale();
        if (schermo) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        const bool letto = crpe::leggiTesto(l.tabelle[0], l.tabelle[1], report, errore);
        if (schermo) QGuiApplication::restoreOverrideCursor();
        if (!letto) return 0;
    }
    if (crpe::schermoReale()) {
        crpe::testoAnteprima(l.finestra.titolo, *report);
        return 1;
    }
    if (!fw::platform::creaCartella(cartella, &errore)) return 0;
    return crpe::testoPdf(spool + QStringLiteral(".pdf"), *report, errore) >= 0 ? 1 : 0;
}

} // namespace

int16_t PEStartPrintJob(int16_t printJob, int16_t waitUntilDone)
{
    (void)waitUntilDone;   // the text preview runs to its end; a chart window stays on its own
    QString errore;
    int16_t esito = 0;
    try {
        Lavoro l;
        {
            std::lock_guard<std::mutex> g(blocco);
            Lavoro* p = trova(printJob);
            if (!p) return 0;
            p->errore.clear();
            l = *p;
        }
        esito = avviaStampa(l, errore);
    } catch (const std::exception& e) {
        errore = QString::fromUtf8(e.what());
    } catch (...) {
        errore = QStringLiteral("errore interno del motore di stampa");
    }
    if (esito == 0 && !errore.isEmpty()) {
        std::lock_guard<std::mutex> g(blocco);
        if (Lavoro* p = trova(printJob)) p->errore = errore;
    }
    return esito;
}

int16_t PEGetErrorText(int16_t printJob, char* buffer, int16_t size)
{
    try {
        std::lock_guard<std::mutex> g(blocco);
        const Lavoro* l = trova(printJob);
        if (!l || !buffer || size <= 0) return 0;
        const QByteArray t = fw::toWin1252(l->errore).left(size - 1);
        std::memcpy(buffer, t.constData(), size_t(t.size()));
        buffer[t.size()] = '\0';
        return int16_t(t.size());
    } catch (...) {
        return 0;
    }
}

int16_t PEClosePrintJob(int16_t printJob)
{
    std::lock_guard<std::mutex> g(blocco);
    return lavori.erase(printJob) ? 1 : 0;
}

} // extern "C"
