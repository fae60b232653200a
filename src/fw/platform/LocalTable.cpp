/*
 * Manages one scratch table file: its path, an advisory lock on a sibling ".lck" file, and an
 * embedded database connection with one transaction and the table dataset. attach() builds these
 * in the order database, transaction, table. close() tears them down in reverse, commits any open
 * transaction and drops the lock last. Only openExclusive, createTable, deleteTable and rename
 * take the lock. open() is shared and takes none, so those calls fail only against a handle that
 * opened exclusively.
 */
#include "fw/platform/LocalTable.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Paths.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fw::platform {

LocalTable::LocalTable() = default;
LocalTable::LocalTable(const QString& filePath) : m_path(toLocalPath(filePath)) {}

LocalTable::~LocalTable()
{
    // close() can throw from the table's own close; a destructor must not let that escape.
    try { close(); } catch (...) {}
}

QString LocalTable::databaseName() const { return QFileInfo(m_path).path(); }
QString LocalTable::tableName() const { return QFileInfo(m_path).fileName(); }

void LocalTable::setFilePath(const QString& path)
{
    close();
    m_path = toLocalPath(path);
}

// Keeps the file name: folder "C:\\Tmp" with table "R01.DB" gives "C:/Tmp/R01.DB".
void LocalTable::setDatabaseName(const QString& folder) { setFilePath(toLocalPath(folder) + QLatin1Char('/') + tableName()); }
void LocalTable::setTableName(const QString& name) { setFilePath(databaseName() + QLatin1Char('/') + name); }

bool LocalTable::exists() const { return fileExists(m_path); }

// Returns true at once while the lock is held. The lock path follows the table file's on-disk case
// when the file exists, else the path as given. The ".lck" file is created when missing.
bool LocalTable::lockFile()
{
    if (m_lockFd >= 0) return true;
    QString lockPath = findCaseInsensitive(m_path) + QStringLiteral(".lck");
    int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT, 0666);
    if (fd < 0) return false;
    // flock locks belong to the open file description, so a second handle of
    // this same process conflicts too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    return true;
}

void LocalTable::unlockFile()
{
    if (m_lockFd < 0) return;
    ::flock(m_lockFd, LOCK_UN);
    ::close(m_lockFd);
    m_lockFd = -1;
}

bool LocalTable::attach()
{
    m_db = std::make_unique<fw::Database>(findCaseInsensitive(m_path));
    m_tr = std::make_unique<fw::Transaction>(m_db.get());
    // Firebird's concurrency (snapshot) and nowait parameters: a lock conflict raises an error at
    // once rather than waiting.
    m_tr->params() << QStringLiteral("isc_tpb_concurrency") << QStringLiteral("isc_tpb_nowait");
    m_db->setDefaultTransaction(m_tr.get());
    try {
        m_db->connect();
    } catch (const fw::DbError&) {
        // The transaction refers to the database, so it is dropped first.
        m_tr.reset();
        m_db.reset();
        return false;
    }
    m_table = std::make_unique<fw::Table>(m_db.get(), m_tr.get());
    m_table->setTableName(innerTableName());
    // Only whether the file holds the table: its rows are read when table()
    // is first asked for, so probing or emptying a large table reads none.
    bool esiste = false;
    try {
        esiste = m_table->exists();
    } catch (const fw::DbError&) {
    }
    // A failed existence check counts as missing; close() also drops any lock openExclusive took.
    if (!esiste) {
        close();
        return false;
    }
    return true;
}

fw::DbError LocalTable::busyError() const
{
    return fw::DbError(QStringLiteral("La tabella %1 è in uso da un altro utente o programma").arg(m_path));
}

void LocalTable::createTable(const FieldDefs& fields, const IndexDefs& indexes)
{
    close();
    // The lock file lives beside the table: its folder must exist first.
    QDir().mkpath(QFileInfo(m_path).path());
    // The lock is held across the whole rebuild and released on both the normal and the exception
    // path.
    if (!lockFile()) throw busyError();
    try {
        QString file = findCaseInsensitive(m_path);
        // Any existing file is replaced: the database is made new rather than altered.
        QFile::remove(file);
        fw::Database db(file);
        // A scratch table is rebuilt on every use: no sync to disk on each write.
        db.params() << QStringLiteral("force_write=0");
        db.createDatabase();
        fw::Transaction tr(&db);
        fw::Table t(&db, &tr);
        t.setTableName(innerTableName());
        t.fieldDefs() = fields;
        t.indexDefs() = indexes;
        t.createTable();
        tr.commit();
        db.disconnect();
    } catch (...) {
        unlockFile();
        throw;
    }
    unlockFile();
}

bool LocalTable::openExclusive()
{
    // Only an exclusive open is reused; a shared one is closed and opened again with the lock.
    if (active() && m_lockFd >= 0) return true;
    close();
    if (!exists()) return false;
    if (!lockFile()) return false;
    if (!attach()) {
        unlockFile();
        return false;
    }
    return true;
}

bool LocalTable::open()
{
    // An exclusive open also counts as open here.
    if (active()) return true;
    if (!exists()) return false;
    return attach();
}

void LocalTable::close()
{
    if (m_table) {
        m_table->close();
        m_table.reset();
    }
    if (m_tr) {
        if (m_tr->inTransaction()) {
            // Pending changes are committed, not rolled back; failures are swallowed so the
            // teardown always finishes.
            try { m_tr->commit(); } catch (...) {}
        }
        m_tr.reset();
    }
    if (m_db) {
        try { m_db->disconnect(); } catch (...) {}
        m_db.reset();
    }
    unlockFile();
}

bool LocalTable::active() const { return m_table != nullptr; }

void LocalTable::emptyTable()
{
    if (!active()) throw fw::DbError(QStringLiteral("Table is not open: %1").arg(m_path));
    m_table->emptyTable();
    // Commits while the transaction stays active, so the dataset remains usable.
    m_tr->commitRetaining();
}

bool LocalTable::deleteTable()
{
    close();
    // A missing file counts as deleted.
    if (!exists()) return true;
    if (!lockFile()) return false;
    QString file = findCaseInsensitive(m_path);
    bool ok = QFile::remove(file);
    QString lock = file + QStringLiteral(".lck");
    unlockFile();
    QFile::remove(lock);
    return ok;
}

bool LocalTable::rename(const QString& newFilePath)
{
    close();
    if (!lockFile()) return false;
    QString from = findCaseInsensitive(m_path);
    QString to = toLocalPath(newFilePath);
    bool ok = QFile::rename(from, to);
    unlockFile();
    // On failure the path stays as it was. On success the old name's lock file is removed and the
    // object follows the new path.
    if (ok) {
        QFile::remove(from + QStringLiteral(".lck"));
        m_path = to;
    }
    return ok;
}

fw::Table& LocalTable::table()
{
    if (!m_table) throw fw::DbError(QStringLiteral("Table is not open: %1").arg(m_path));
    // Rows are read here on first use, not in attach().
    if (!m_table->active()) m_table->open();
    return *m_table;
}

fw::Database& LocalTable::database()
{
    if (!m_db) throw fw::DbError(QStringLiteral("Table is not open: %1").arg(m_path));
    return *m_db;
}

fw::Transaction& LocalTable::transaction()
{
    if (!m_tr) throw fw::DbError(QStringLiteral("Table is not open: %1").arg(m_path));
    return *m_tr;
}

} // namespace fw::platform
