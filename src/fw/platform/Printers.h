#pragma once
// Installed printers as name, driver and port. From Qt/CUPS, or a fixed
// list set by tests.
#include <QList>
#include <QString>

namespace fw::platform {

struct PrinterInfo {
    QString name, driver, port;
    QString identity() const { return name + QLatin1Char(',') + driver + QLatin1Char(',') + port; }
};

class Printers {
public:
    static QList<PrinterInfo> installed();
    static void setFixedList(const QList<PrinterInfo>& list);
    static void useSystemList();
};

} // namespace fw::platform
