#pragma once
// The user profile's "windows" section (default printer "device" entry),
// kept in one INI file of ours instead of the Windows profile.
#include <QString>

namespace fw::platform {

class Profile {
public:
    static QString getProfileString(const QString& section, const QString& key, const QString& def = QString());
    static bool writeProfileString(const QString& section, const QString& key, const QString& value);
    static QString fileName();                   // programFolder()/"win.ini" unless set
    static void setFileName(const QString& path);
};

} // namespace fw::platform
