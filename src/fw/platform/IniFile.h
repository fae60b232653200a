#pragma once
// INI files with the Windows profile semantics the program's files expect:
// sections and keys compared without case, keys may hold blanks, values are
// taken as they stand, the file is created on the first write. Windows-1252
// on disk.
#include <QString>
#include <QStringList>
#include <memory>

namespace fw::platform {

class IniFile {
public:
    explicit IniFile(const QString& path);
    ~IniFile();
    QString fileName() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& def = QString()) const;
    int readInteger(const QString& section, const QString& key, int def = 0) const;
    bool readBool(const QString& section, const QString& key, bool def = false) const;
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value) { writeString(section, key, QString::number(value)); }
    QStringList readSections() const;
    QStringList readSection(const QString& section) const;     // key names
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);

private:
    void reload() const;
    void save();
    QString m_path;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace fw::platform
