/*
 * Lists printers from Qt, unless tests set a fixed list, which then stays in force until
 * useSystemList().
 */
#include "fw/platform/Printers.h"
#include <QPrinterInfo>
#include <optional>

namespace fw::platform {

namespace {
std::optional<QList<PrinterInfo>>& fixed()
{
    static std::optional<QList<PrinterInfo>> f;
    return f;
}
}

QList<PrinterInfo> Printers::installed()
{
    if (fixed()) return *fixed();
    QList<PrinterInfo> out;
    for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
        out.append(PrinterInfo{p.printerName(), p.makeAndModel(), p.printerName()});
    return out;
}

void Printers::setFixedList(const QList<PrinterInfo>& list) { fixed() = list; }
void Printers::useSystemList() { fixed().reset(); }

} // namespace fw::platform
