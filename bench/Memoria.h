#pragma once
// Memory of this process as the measurement drivers report it.
#include <QByteArray>
#include <QFile>

namespace misura {

// "VmRSS" or "VmHWM" of this process, in MB; -1 when it cannot be read.
inline double memoria(const char* voce)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& r : f.readAll().split('\n'))
        if (r.startsWith(voce)) return r.mid(int(qstrlen(voce)) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Starts the peak ("VmHWM") again from the memory in use now.
inline void azzeraPicco()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

} // namespace misura
