/*
 * Gives the time of day from a process-wide setting. A fixed time always wins; otherwise the real
 * time is shifted by the offset. setOffset clears any fixed time.
 */
#include "fw/platform/Clock.h"

namespace fw::platform {

namespace {
QDateTime g_fixed;
qint64 g_offset = 0;
}

QDateTime Clock::now()
{
    if (g_fixed.isValid()) return g_fixed;
    QDateTime t = QDateTime::currentDateTime();
    return g_offset ? t.addSecs(g_offset) : t;
}

void Clock::setFixed(const QDateTime& t) { g_fixed = t; }
void Clock::setOffset(qint64 seconds) { g_offset = seconds; g_fixed = QDateTime(); }
void Clock::reset() { g_fixed = QDateTime(); g_offset = 0; }

} // namespace fw::platform
