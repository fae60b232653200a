// Call sequence of the text print through the report engine.
#include "querytool/print/StampaCrystal.h"
#include "querytool/print/GenTabSt.h"
#include "fw/platform/Library.h"
#include "fw/platform/Win1252.h"
#include "fw/ui/Messages.h"
#include <cstring>

// l{} zero-fills Location, and the copy stops one byte short of its size, so a path of 256 bytes
// or more is cut and still ends in a zero.
PETableLocation PosizioneTabella(const fw::platform::LocalTable& Tabella)
{
    PETableLocation l{};
    l.StructSize = sizeof(PETableLocation);
    const QByteArray t = fw::toWin1252(Tabella.databaseName() + QLatin1Char('\\') + Tabella.tableName());
    std::memcpy(l.Location, t.constData(), size_t(std::min<qsizetype>(t.size(), sizeof(l.Location) - 1)));
    return l;
}

void SegnalaGuastoCrystal(fw::platform::Library& Motore, int16_t Job, const QString& Report)
{
    // Nothing is shown when the entry point is missing or the engine gives no text (n 0, as after
    // the person's stop). strnlen keeps the read within the 1024-byte buffer.
    auto testo = Motore.function<crpe32::TPEGetErrorText>("PEGetErrorText");
    if (!testo) return;
    char buffer[1024] = {};
    const int16_t n = testo(Job, buffer, int16_t(sizeof(buffer)));
    if (n <= 0) return;
    fw::ui::Messages::error(MessaggioStampaCrystalFallita(Report, fw::fromWin1252(buffer, int(strnlen(buffer, sizeof(buffer))))));
}

bool StampaCrystal(const QString& DirBin, const QString& NomeReport, const TGenTabStForm& Tabelle,
                   int32_t FinestraPadre)
{
    using namespace crpe32;
    fw::platform::Library motore;
    TPEOpenPrintJob apri = nullptr;
    TPESetNthTableLocation tabella = nullptr;
    TPEOutputToWindow finestra = nullptr;
    TPEStartPrintJob avvia = nullptr;
    TPEClosePrintJob chiudi = nullptr;
    // If the DLL does not load, all five pointers stay null, job stays 0 and only the message
    // below is shown.
    if (motore.load(QStringLiteral("crpe32.dll"))) {
        apri = motore.function<TPEOpenPrintJob>("PEOpenPrintJob");
        tabella = motore.function<TPESetNthTableLocation>("PESetNthTableLocation");
        finestra = motore.function<TPEOutputToWindow>("PEOutputToWindow");
        avvia = motore.function<TPEStartPrintJob>("PEStartPrintJob");
        chiudi = motore.function<TPEClosePrintJob>("PEClosePrintJob");
        if (auto inizia = motore.function<TPEOpenEngine>("PEOpenEngine")) inizia();
    }
    const QByteArray report = fw::toWin1252(DirBin + QStringLiteral("report\\") + NomeReport + QStringLiteral(".rpt"));
    const int16_t job = (apri && tabella && finestra && avvia && chiudi) ? apri(report.constData()) : 0;
    if (job == 0) {
        // Nothing can be printed without a job: the remaining calls would only fail.
        fw::ui::Messages::show(MessaggioCrystalNonAperto());
        return false;
    }
    const PETableLocation testate = PosizioneTabella(Tabelle.TestatT);
    const PETableLocation righe = PosizioneTabella(Tabelle.RigheT);
    // Table 0 is pointed at the header table, table 1 at the rows table.
    tabella(job, 0, &testate);
    tabella(job, 1, &righe);
    finestra(job, "STAMPA QUERY", CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, FinestraPadre);
    // WaitUntilDone is 1. The error text is read before chiudi, while the job is still open, and
    // the job is closed whether or not the print succeeded.
    const bool stampato = avvia(job, 1) != 0;
    if (!stampato) SegnalaGuastoCrystal(motore, job, fw::fromWin1252(report));
    chiudi(job);
    return stampato;
}
