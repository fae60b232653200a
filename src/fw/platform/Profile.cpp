/*
 * Reads and writes profile entries in one INI file, win.ini in windowsFolder() unless a path was
 * set.
 */
#include "fw/platform/Profile.h"
#include "fw/platform/IniFile.h"
#include "fw/platform/Paths.h"

namespace fw::platform {

namespace {
QString& fileSlot()
{
    static QString f;
    return f;
}
}

QString Profile::fileName() { return fileSlot().isEmpty() ? windowsFolder() + QStringLiteral("/win.ini") : fileSlot(); }
void Profile::setFileName(const QString& path) { fileSlot() = path; }

QString Profile::getProfileString(const QString& section, const QString& key, const QString& def)
{
    // Each call builds its own IniFile for the current fileName(), so a new setFileName takes
    // effect on the next call.
    return IniFile(fileName()).readString(section, key, def);
}

bool Profile::writeProfileString(const QString& section, const QString& key, const QString& value)
{
    IniFile(fileName()).writeString(section, key, value);
    // Always true: writeString reports no failure.
    return true;
}

} // namespace fw::platform
