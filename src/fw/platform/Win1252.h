#pragma once
// Windows-1252 <-> QString. The databases and the libraries loaded by name
// speak single-byte Windows-1252; in memory everything is QString.
#include <QByteArray>
#include <QString>

namespace fw {
QString fromWin1252(const char* data, int len);
inline QString fromWin1252(const QByteArray& b) { return fromWin1252(b.constData(), int(b.size())); }
QByteArray toWin1252(const QString& s);   // characters outside the code page become '?'
} // namespace fw
