#pragma once
// The text print through the report engine (crpe32.dll): open the report,
// point it at the two text tables, show it in a window titled "STAMPA QUERY".
#include "querytool/print/MessaggioGuasto.h"
#include <QString>
#include <cstdint>

class TGenTabStForm;
namespace fw::platform {
class LocalTable;
class Library;
}

// Location of a report table as the engine takes it.
struct PETableLocation {
    uint16_t StructSize;   // 258
    char Location[256];    // "folder\file", zero-terminated Windows-1252
};

namespace crpe32 {
using TPEOpenEngine = int16_t (*)();
using TPEOpenPrintJob = int16_t (*)(const char* ReportFilePath);
using TPESetNthTableLocation = int16_t (*)(int16_t PrintJob, int16_t TableN, const PETableLocation* Location);
using TPESetFormula = int16_t (*)(int16_t PrintJob, const char* FormulaName, const char* FormulaString);
using TPEOutputToWindow = int16_t (*)(int16_t PrintJob, const char* Title, int32_t Left, int32_t Top, int32_t Width,
                                      int32_t Height, uint32_t Style, int32_t ParentWindow);
using TPEStartPrintJob = int16_t (*)(int16_t PrintJob, int16_t WaitUntilDone);
using TPEClosePrintJob = int16_t (*)(int16_t PrintJob);
// Words on the last failure of PEStartPrintJob, zero-terminated into Buffer;
// their length, 0 when there are none (as after the person's stop).
using TPEGetErrorText = int16_t (*)(int16_t PrintJob, char* Buffer, int16_t Size);
constexpr int32_t CW_USEDEFAULT = INT32_MIN;   // default window position and size
}

// The location of a scratch table as the engine takes it: "folder\file".
PETableLocation PosizioneTabella(const fw::platform::LocalTable& Tabella);

// Prints the text tables with the report DirBin + "report\" + NomeReport + ".rpt".
// A job that does not open shows the message and stops there; a print that
// fails is told. True when printed.
bool StampaCrystal(const QString& DirBin, const QString& NomeReport, const TGenTabStForm& Tabelle,
                   int32_t FinestraPadre = 0);

// After PEStartPrintJob answered 0: the failure told in an error box with
// the engine's words on what, where and why. A print the person stopped
// has none, and is not told.
void SegnalaGuastoCrystal(fw::platform::Library& Motore, int16_t Job, const QString& Report);
inline QString MessaggioStampaCrystalFallita(const QString& Report, const QString& Motivo)
{
    return MessaggioGuasto(QStringLiteral("Impossibile completare la stampa del report "), Report, Motivo);
}

inline QString MessaggioCrystalNonAperto()
{
    return QStringLiteral("ATTENZIONE: directory bin errata o CRW non inizializzato");
}
