#pragma once
// Now and today, movable by tests.
#include <QDateTime>

namespace fw::platform {

class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    static void setFixed(const QDateTime& t);   // frozen time
    static void setOffset(qint64 seconds);      // shifted real time
    static void reset();
};

} // namespace fw::platform
