/*
 * Supplies the program folder (a test override, else the executable's folder, else the working
 * folder), turns "\" into "/", and finds existing files whose names on disk differ in case.
 */
#include "fw/platform/Paths.h"
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace fw::platform {

namespace {
QString& folderSlot()
{
    static QString f;
    return f;
}
}

QString programFolder()
{
    if (!folderSlot().isEmpty()) return folderSlot();
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void setProgramFolder(const QString& folder) { folderSlot() = folder; }

QString programPath(const QString& relative) { return programFolder() + QLatin1Char('/') + toLocalPath(relative); }

QString windowsFolder() { return programFolder(); }

QString toLocalPath(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString findCaseInsensitive(const QString& path)
{
    QString p = toLocalPath(path);
    // An exact hit costs one check; only a miss walks the components.
    if (p.isEmpty() || QFileInfo::exists(p)) return p;
    const bool absolute = p.startsWith(QLatin1Char('/'));
    QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString cur = absolute ? QStringLiteral("/") : QString();
    // Each component is tried as written, then against its folder's entries without case.
    // "/data/Reports/r01.db" with "/data/reports/R01.DB" on disk returns the latter. The first
    // matching entry listed wins, and any unmatched component returns the normalized input.
    for (int i = 0; i < parts.size(); ++i) {
        QString base = cur.isEmpty() ? QStringLiteral(".") : cur;
        // cur ends with "/" only when it is the root.
        QString next = cur.isEmpty() || cur.endsWith(QLatin1Char('/')) ? cur + parts[i] : cur + QLatin1Char('/') + parts[i];
        if (!QFileInfo::exists(next)) {
            const QStringList entries = QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
            bool found = false;
            for (const QString& e : entries) {
                if (e.compare(parts[i], Qt::CaseInsensitive) == 0) {
                    next = cur.isEmpty() || cur.endsWith(QLatin1Char('/')) ? cur + e : cur + QLatin1Char('/') + e;
                    found = true;
                    break;
                }
            }
            if (!found) return p;
        }
        cur = next;
    }
    return cur;
}

bool fileExists(const QString& path) { return QFileInfo::exists(findCaseInsensitive(path)); }

QString currentFolder() { return QDir::currentPath(); }

} // namespace fw::platform
