/*
 * Reads and writes an INI file through SimpleIni, holding section, key and value text as
 * Windows-1252 bytes. The path is resolved case-insensitively once, in the constructor. Every read
 * reloads the whole file from disk first. Every write reloads, changes one entry and saves the
 * whole file back, so changes made by others between calls are kept.
 */
#include "fw/platform/IniFile.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Win1252.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace fw::platform {

struct IniFile::Impl {
    // Values stay raw bytes, with no UTF-8 handling, one value per key and no multi-line values.
    CSimpleIniA ini{false, false, false};   // not UTF-8, no multi-keys, no multi-line
};

IniFile::IniFile(const QString& path) : m_path(findCaseInsensitive(path)), d(std::make_unique<Impl>()) {}
IniFile::~IniFile() = default;

void IniFile::reload() const
{
    // Reset comes first, so entries removed on disk disappear. A missing or unreadable file reads
    // as empty.
    d->ini.Reset();
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) return;
    QByteArray data = f.readAll();
    d->ini.LoadData(data.constData(), size_t(data.size()));
}

void IniFile::save()
{
    QFileInfo fi(m_path);
    // Missing folders above the file are created before writing.
    if (!fi.absoluteDir().exists()) QDir().mkpath(fi.absolutePath());
    std::string out;
    d->ini.Save(out);
    QFile f(m_path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(out.data(), qint64(out.size()));
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    reload();
    const char* v = d->ini.GetValue(toWin1252(section).constData(), toWin1252(key).constData(), nullptr);
    // An absent key gives def; a key present with an empty value gives an empty string.
    return v ? fromWin1252(QByteArray(v)) : def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const
{
    bool ok = false;
    // A missing key or non-numeric text gives def.
    int n = readString(section, key).trimmed().toInt(&ok);
    return ok ? n : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    // Any nonzero integer is true, and text that is not a number gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    reload();
    d->ini.SetValue(toWin1252(section).constData(), toWin1252(key).constData(), toWin1252(value).constData());
    save();
}

QStringList IniFile::readSections() const
{
    reload();
    CSimpleIniA::TNamesDepend names;
    d->ini.GetAllSections(names);
    // Sorting by load order returns names in the order the file lists them.
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto& e : names) out << fromWin1252(QByteArray(e.pItem));
    return out;
}

QStringList IniFile::readSection(const QString& section) const
{
    reload();
    CSimpleIniA::TNamesDepend names;
    d->ini.GetAllKeys(toWin1252(section).constData(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto& e : names) out << fromWin1252(QByteArray(e.pItem));
    return out;
}

bool IniFile::sectionExists(const QString& section) const
{
    reload();
    return d->ini.GetSection(toWin1252(section).constData()) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    reload();
    return d->ini.GetValue(toWin1252(section).constData(), toWin1252(key).constData(), nullptr) != nullptr;
}

void IniFile::eraseSection(const QString& section)
{
    reload();
    // A null key deletes the whole section.
    d->ini.Delete(toWin1252(section).constData(), nullptr);
    save();
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    reload();
    d->ini.Delete(toWin1252(section).constData(), toWin1252(key).constData());
    save();
}

} // namespace fw::platform
