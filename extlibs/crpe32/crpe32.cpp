// Report engine calls: open, table locations, window output, start, close.
//
//   int16  PEOpenEngine()                                  1
//   int16  PEOpenPrintJob(path)                            job number, 0 when the
//                                                          file is missing or not ours
//   int16  PESetNthTableLocation(job, n, location*)        1 done, 0 refused
//          location: {uint16 size = 258, char text[256]}, "folder\file"
//   int16  PEOutputToWindow(job, title, left, top, width, height, style, parent)
//   int16  PEStartPrintJob(job, wait)                      1 drawn, 0 failed
//   int16  PEClosePrintJob(job)
//
// Texts are zero-terminated Windows-1252. With a real display the report
// opens in a print preview under the window title; without one (unattended
// runs, tests) it is written to "crpe32Spool/<report name>.pdf" beside the
// program, replacing the previous copy.
#include "crpe32.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Win1252.h"
#include <QDir>
#include <QFileInfo>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

namespace {

struct Lavoro {
    QString report, disegno, titolo;
    QString tabelle[2];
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
        const QString disegno = crpe::leggiDisegno(file);
        if (disegno.isEmpty()) return 0;
        std::lock_guard<std::mutex> g(blocco);
        if (prossimo > 32767) prossimo = 1;
        const int job = prossimo++;
        lavori[job] = Lavoro{file, disegno, QString(), {}};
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

int16_t PEOutputToWindow(int16_t printJob, const char* title, int32_t left, int32_t top, int32_t width,
                         int32_t height, uint32_t style, int32_t parentWindow)
{
    (void)left, (void)top, (void)width, (void)height, (void)style, (void)parentWindow;
    try {
        std::lock_guard<std::mutex> g(blocco);
        Lavoro* l = trova(printJob);
        if (!l) return 0;
        l->titolo = testo(title, 4096);
        return 1;
    } catch (...) {
        return 0;
    }
}

int16_t PEStartPrintJob(int16_t printJob, int16_t waitUntilDone)
{
    (void)waitUntilDone;   // the drawing is always finished on return
    try {
        Lavoro l;
        {
            std::lock_guard<std::mutex> g(blocco);
            Lavoro* p = trova(printJob);
            if (!p) return 0;
            l = *p;
        }
        QList<crpe::Pagina> pagine;
        QString errore;
        if (!crpe::leggiTesto(l.tabelle[0], l.tabelle[1], pagine, errore)) return 0;
        if (crpe::schermoReale()) {
            crpe::testoAnteprima(l.titolo, pagine);
            return 1;
        }
        const QString cartella = crpe::cartellaLibreria() + QStringLiteral("/crpe32Spool");
        QDir().mkpath(cartella);
        return crpe::testoPdf(cartella + QLatin1Char('/') + QFileInfo(l.report).completeBaseName() +
                                  QStringLiteral(".pdf"),
                              pagine) >= 0
                   ? 1
                   : 0;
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
