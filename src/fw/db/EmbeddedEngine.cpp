#include "fw/db/EmbeddedEngine.h"

#include <firebird/Interface.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw::fb {

namespace {

// The files of the package's root the engine reads from its root folder.
// The character-set library is copied: the engine does not take it through
// a link (it follows the link back to the package folder and finds nothing).
const char* const kLinked[] = {"firebird.msg", "plugins.conf", "databases.conf", "fbtrace.conf"};
const char* const kCopied = "intl/libfbintl.so";

// The package's root: "firebird/3.0" beside the client library in use.
QString packageRoot()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&Firebird::fb_get_master_interface), &info) && info.dli_fname) {
        const QString lib = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
        const QString root = QFileInfo(lib).absolutePath() + QStringLiteral("/firebird/3.0");
        if (QFileInfo::exists(root + QStringLiteral("/firebird.msg"))) return root;
    }
    const QString debian = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
    return QFileInfo::exists(debian + QStringLiteral("/firebird.msg")) ? debian : QString();
}

// A folder of ours only: made with mode 0700, owned by us, not a link.
bool ownFolder(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    ::mkdir(p.constData(), 0700);
    struct stat st{};
    return ::lstat(p.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 022) == 0;
}

// Where the roots live: the user's cache folder, else the temp folder.
QString baseFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty() && QDir().mkpath(cache) && ownFolder(cache + QStringLiteral("/ordiniweb")))
        return cache + QStringLiteral("/ordiniweb");
    const QString tmp = QDir::tempPath() + QStringLiteral("/ordiniweb-%1").arg(::getuid());
    return ownFolder(tmp) ? tmp : QString();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A root is whole when its configuration is ours and its copy is the
// package's (a temp-folder cleaner may have taken files away).
bool whole(const QString& root, const QString& package)
{
    return readFile(root + QStringLiteral("/firebird.conf")) == embeddedEngineConf().toUtf8() &&
           QFileInfo(root + QLatin1Char('/') + QLatin1String(kCopied)).size() ==
               QFileInfo(package + QLatin1Char('/') + QLatin1String(kCopied)).size();
}

// Fills a new folder with the root's files.
bool fill(const QString& dir, const QString& package)
{
    if (!writeFile(dir + QStringLiteral("/firebird.conf"), embeddedEngineConf().toUtf8())) return false;
    for (const char* name : kLinked) {
        const QString target = package + QLatin1Char('/') + QLatin1String(name);
        if (QFileInfo::exists(target) && !QFile::link(target, dir + QLatin1Char('/') + QLatin1String(name))) return false;
    }
    QDir().mkpath(dir + QStringLiteral("/intl"));
    return QFile::copy(package + QLatin1Char('/') + QLatin1String(kCopied), dir + QLatin1Char('/') + QLatin1String(kCopied));
}

// Held while a program looks at the roots and makes one: a program started
// at the same moment waits, then finds the root made, never half made or
// being replaced.
class BaseLock {
public:
    explicit BaseLock(const QString& base)
        : m_fd(::open(QFile::encodeName(base + QStringLiteral("/.lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_fd >= 0) ::flock(m_fd, LOCK_EX);
    }
    ~BaseLock()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    BaseLock(const BaseLock&) = delete;
    BaseLock& operator=(const BaseLock&) = delete;

private:
    int m_fd;
};

// The root for this configuration and package, made when missing or no
// longer whole. It is filled under another name and renamed into place.
QString makeRoot()
{
    const QString package = packageRoot();
    const QString base = package.isEmpty() ? QString() : baseFolder();
    if (base.isEmpty()) return QString();
    const BaseLock lock(base);
    const QFileInfo intl(package + QLatin1Char('/') + QLatin1String(kCopied));
    QCryptographicHash key(QCryptographicHash::Sha1);
    key.addData(embeddedEngineConf().toUtf8());
    key.addData(package.toUtf8());
    key.addData(QByteArray::number(intl.size()) + ' ' + QByteArray::number(intl.lastModified().toSecsSinceEpoch()));
    const QString root = base + QStringLiteral("/firebird-") + QString::fromLatin1(key.result().toHex().left(12));
    if (whole(root, package)) return root;
    QDir(root).removeRecursively();

    QTemporaryDir work(base + QStringLiteral("/.firebird-XXXXXX"));
    if (!work.isValid() || !fill(work.path(), package)) return QString();
    if (std::rename(QFile::encodeName(work.path()).constData(), QFile::encodeName(root).constData()) == 0)
        work.setAutoRemove(false);
    return whole(root, package) ? root : QString();
}

} // namespace

QString embeddedEngineConf()
{
    return QStringLiteral(
        "# Written by ordiniweb for its embedded engine, in place of the system's firebird.conf.\n"
        "# Several processes open the same database files at once.\n"
        "ServerMode = SuperClassic\n"
        // Each attachment has its own page cache in this mode; as large as
        // the one cache of the default mode, so that large answers read as fast.
        "DefaultDbCachePages = 2048\n");
}

QString prepareEmbeddedEngine()
{
    if (!qEnvironmentVariableIsEmpty("FIREBIRD")) return qEnvironmentVariable("FIREBIRD");
    const QString root = makeRoot();
    if (!root.isEmpty()) ::setenv("FIREBIRD", QFile::encodeName(root).constData(), 1);
    return root;
}

} // namespace fw::fb
