/*
 * Loads a library either from the test fakes or from disk with dlopen, and answers symbol lookups
 * and releases from whichever one was used. Fakes live in one process-wide map keyed by fakeKey,
 * so a fake registered as "Foo.dll" also serves load("Foo") or load("x\\FOO.so"). Each load first
 * releases what the object held before.
 */
#include "fw/platform/Library.h"
#include "fw/platform/Paths.h"
#include <QFileInfo>
#include <dlfcn.h>

namespace fw::platform {

namespace {
std::map<QString, FakeLibrary>& fakes()
{
    static std::map<QString, FakeLibrary> f;
    return f;
}
// The lowercased file name without a trailing ".dll" or ".so": "C:\\Lib\\Foo.DLL" gives
// "C:/Lib/Foo.DLL", then "foo.dll", then "foo".
QString fakeKey(const QString& name)
{
    QString n = QFileInfo(toLocalPath(name)).fileName().toLower();
    if (n.endsWith(QLatin1String(".dll")) || n.endsWith(QLatin1String(".so"))) n = n.left(n.lastIndexOf(QLatin1Char('.')));
    return n;
}
}

Library::~Library()
{
    if (loaded()) release();
}

QString Library::resolve(const QString& name)
{
    QString n = toLocalPath(name);
    // "Calc.DLL" becomes "Calc.so" and "Calc" becomes "Calc.so"; a relative name is then put in
    // the program folder and matched on disk without case.
    if (n.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) n = n.left(n.size() - 4) + QStringLiteral(".so");
    else if (!n.endsWith(QLatin1String(".so"), Qt::CaseInsensitive)) n += QStringLiteral(".so");
    if (!n.startsWith(QLatin1Char('/'))) n = programFolder() + QLatin1Char('/') + n;
    return findCaseInsensitive(n);
}

bool Library::load(const QString& name)
{
    if (loaded()) release();
    m_error.clear();
    // A registered fake wins over any file of that name, so no dlopen is tried for it.
    auto it = fakes().find(fakeKey(name));
    if (it != fakes().end()) {
        if (it->second.failLoad) {
            m_error = QStringLiteral("cannot load %1").arg(name);
            return false;
        }
        m_fake = &it->second;
        return true;
    }
    QString file = resolve(name);
    m_handle = dlopen(file.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* e = dlerror();
        m_error = e ? QString::fromLocal8Bit(e) : QStringLiteral("cannot load %1").arg(file);
        return false;
    }
    return true;
}

void* Library::symbol(const char* exportName)
{
    if (m_fake) {
        auto it = m_fake->exports.find(exportName);
        return it == m_fake->exports.end() ? nullptr : it->second;
    }
    if (!m_handle) return nullptr;
    // Clears any earlier error so that a later dlerror() call reports only this lookup.
    dlerror();
    return dlsym(m_handle, exportName);
}

bool Library::release()
{
    if (m_fake) {
        bool ok = !m_fake->failRelease;
        m_fake = nullptr;
        return ok;
    }
    // Nothing loaded counts as a failed release.
    if (!m_handle) return false;
    int r = dlclose(m_handle);
    m_handle = nullptr;
    return r == 0;
}

void Library::registerFake(const QString& name, const FakeLibrary& fake) { fakes()[fakeKey(name)] = fake; }
void Library::unregisterFake(const QString& name) { fakes().erase(fakeKey(name)); }
void Library::clearFakes() { fakes().clear(); }

QString Library::folderOf(const void* address)
{
    Dl_info info{};
    // dladdr returns 0 when the address lies in no loaded object.
    if (dladdr(address, &info) == 0 || !info.dli_fname) return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace fw::platform
