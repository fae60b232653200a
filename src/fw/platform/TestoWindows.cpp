/*
 * Reads and writes whole text files as Windows-1252 with CR LF line ends, and holds them in memory
 * with "\n" ends.
 */
#include "fw/platform/TestoWindows.h"
#include "fw/platform/Cartelle.h"
#include "fw/platform/Win1252.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace fw::platform {

QString readWindowsText(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QString testo = fromWin1252(f.readAll());
    // Every CR is dropped, lone ones included.
    testo.remove(QLatin1Char('\r'));
    return testo;
}

bool writeWindowsText(const QString& file, const QString& text, QString& error)
{
    QString testo = text;
    // The text is expected with "\n" ends. An empty text stays empty, and "a\nb" is written as
    // "a\r\nb\r\n".
    if (!testo.isEmpty() && !testo.endsWith(QLatin1Char('\n'))) testo += QLatin1Char('\n');
    testo.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    const QByteArray dati = toWin1252(testo);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile f(file);
    // If any step fails, the old file is left as it was and error is filled from f.
    if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size() || !f.commit()) {
        error = motivoFile(f);
        return false;
    }
    return true;
}

} // namespace fw::platform
