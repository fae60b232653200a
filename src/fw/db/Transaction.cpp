/*
 * Wraps one Firebird transaction. It builds the parameter block from the words in m_params, then
 * starts, commits and rolls back through fb::call. It also keeps two lists: the datasets it closes
 * when its work ends, and the tables whose cursors are still reading. Before a statement, write or
 * read runs, readOn works out which reading tables may show rows that the statement reaches, and
 * has those tables fetch their remaining rows. m_wrote, the cached reaches in m_reach and the
 * catalogue code in m_code are shared state, and workEnded resets all of them when the work
 * commits or rolls back.
 */
#include "fw/db/Transaction.h"
#include "fw/db/Catalog.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Table.h"
#include "fw/db/FbApi.h"
#include "fw/data/DataSet.h"
#include <algorithm>

using namespace Firebird;

namespace fw {

// Going through setDefaultDatabase puts this transaction on the database's list from the start.
Transaction::Transaction(Database* db) { setDefaultDatabase(db); }

Transaction::~Transaction()
{
    // An open transaction is rolled back here. Any error is swallowed because a destructor must
    // not throw. Only then are the datasets told that the transaction is gone and the database
    // list is left.
    if (m_tr) {
        try { rollback(); } catch (...) {}
    }
    for (DataSet* ds : m_dataSets) ds->transactionGone(this);
    detachFromDatabase();
}

void Transaction::detachFromDatabase()
{
    if (m_db) m_db->m_transactions.removeAll(this);
}

void Transaction::setDefaultDatabase(Database* db)
{
    // Setting the same database again returns at once. The contains check keeps the database's
    // list free of duplicates.
    if (db == m_db) return;
    detachFromDatabase();
    m_db = db;
    if (m_db && !m_db->m_transactions.contains(this)) m_db->m_transactions.append(this);
}

namespace {
// A parameter as the words below spell it: "isc_tpb_" is optional.
QString tpbWord(QString w)
{
    w = w.trimmed().toLower();
    // Both "ISC_TPB_NoWait " and "nowait" become "nowait".
    if (w.startsWith(QLatin1String("isc_tpb_"))) w = w.mid(8);
    return w;
}
} // namespace

QByteArray Transaction::buildTpb() const
{
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
    // With no parameters the transaction is read-write, concurrency (snapshot) and waits on lock
    // conflicts.
    if (m_params.isEmpty()) {
        tpb.append(char(isc_tpb_write));
        tpb.append(char(isc_tpb_concurrency));
        tpb.append(char(isc_tpb_wait));
        return tpb;
    }
    static const struct { const char* word; int code; } words[] = {
        {"consistency", isc_tpb_consistency}, {"concurrency", isc_tpb_concurrency},
        {"shared", isc_tpb_shared}, {"protected", isc_tpb_protected}, {"exclusive", isc_tpb_exclusive},
        {"wait", isc_tpb_wait}, {"nowait", isc_tpb_nowait}, {"read", isc_tpb_read}, {"write", isc_tpb_write},
        {"read_committed", isc_tpb_read_committed}, {"rec_version", isc_tpb_rec_version},
        {"no_rec_version", isc_tpb_no_rec_version}, {"no_auto_undo", isc_tpb_no_auto_undo},
        {"autocommit", isc_tpb_autocommit}, {"ignore_limbo", isc_tpb_ignore_limbo},
    };
    // Each word adds its code in the order given. A word not in the table adds nothing, and a
    // repeated word is added again. For example {"read_committed", "rec_version", "nowait"} gives
    // version3, read_committed, rec_version, nowait.
    for (const QString& p : m_params) {
        const QString w = tpbWord(p);
        for (const auto& e : words)
            if (w == QLatin1String(e.word)) tpb.append(char(e.code));
    }
    return tpb;
}

void Transaction::start()
{
    if (m_tr) throw DbError(QStringLiteral("Transaction is active"));
    if (!m_db) throw DbError(QStringLiteral("Transaction has no database"));
    if (!m_db->connected()) throw DbError(QStringLiteral("Database not connected"));
    QByteArray tpb = buildTpb();
    // A fresh transaction has written nothing, so readsOnSnapshot can hold again.
    m_wrote = false;
    fb::call([&] {
        fb::Status st;
        // m_tr is only assigned once startTransaction returns. If the call throws, the transaction
        // stays inactive.
        m_tr = m_db->handle()->startTransaction(&st.wrapper, unsigned(tpb.size()),
                                                reinterpret_cast<const unsigned char*>(tpb.constData()));
    });
}

ITransaction* Transaction::handle()
{
    // The first caller that needs the server handle starts the transaction implicitly.
    if (!m_tr) start();
    return m_tr;
}

void Transaction::closeDataSets()
{
    // The loop runs over a copy, so it is not disturbed if closing a dataset changes m_dataSets. A
    // failing close does not stop the others.
    const auto list = m_dataSets;
    for (DataSet* ds : list) {
        try { ds->close(); } catch (...) {}
    }
}

void Transaction::commit()
{
    if (!m_tr) throw DbError(QStringLiteral("Transaction is not active"));
    // Datasets are closed and the cached catalogue dropped before the server commit. If the commit
    // throws, m_tr is still set and the transaction remains active.
    closeDataSets();
    workEnded();
    fb::call([&] {
        fb::Status st;
        m_tr->commit(&st.wrapper);
        m_tr = nullptr;
    });
}

void Transaction::rollback()
{
    if (!m_tr) throw DbError(QStringLiteral("Transaction is not active"));
    closeDataSets();
    workEnded();
    fb::call([&] {
        fb::Status st;
        try {
            // If the rollback fails, the handle is released and cleared anyway, then the error is
            // rethrown. Either way the transaction ends up inactive.
            m_tr->rollback(&st.wrapper);
            m_tr = nullptr;
        } catch (...) {
            m_tr->release();
            m_tr = nullptr;
            throw;
        }
    });
}

void Transaction::commitRetaining()
{
    if (!m_tr) throw DbError(QStringLiteral("Transaction is not active"));
    fb::call([&] {
        fb::Status st;
        // The handle and the open datasets are kept. The catalogue cache and m_wrote are reset
        // only after the server call succeeds.
        m_tr->commitRetaining(&st.wrapper);
    });
    workEnded();
}

void Transaction::rollbackRetaining()
{
    if (!m_tr) throw DbError(QStringLiteral("Transaction is not active"));
    fb::call([&] {
        fb::Status st;
        m_tr->rollbackRetaining(&st.wrapper);
    });
    workEnded();
}

void Transaction::setActive(bool on)
{
    // Switching off commits rather than rolls back.
    if (on && !m_tr) start();
    else if (!on && m_tr) commit();
}

void Transaction::registerDataSet(DataSet* ds)
{
    // Registering twice keeps one entry.
    if (!m_dataSets.contains(ds)) m_dataSets.append(ds);
}

void Transaction::unregisterDataSet(DataSet* ds) { m_dataSets.removeAll(ds); }

void Transaction::addReading(Table* t)
{
    if (!m_reading.contains(t)) m_reading.append(t);
}

void Transaction::removeReading(Table* t) { m_reading.removeAll(t); }

bool Transaction::readCommitted() const
{
    // Looks for read_committed in any letter case, with or without the isc_tpb_ prefix.
    return std::any_of(m_params.cbegin(), m_params.cend(),
                       [](const QString& p) { return tpbWord(p) == QLatin1String("read_committed"); });
}

void Transaction::forgetCatalog()
{
    // Cached reaches and code are dropped, so the next question reads the catalogue again.
    m_reach.clear();
    m_codeKnown = false;
    m_code = Code();
}

// Committed or rolled back: the catalogue may have changed, nothing is written yet.
void Transaction::workEnded()
{
    forgetCatalog();
    m_wrote = false;
}

bool Transaction::knowCode()
{
    // The code is read once. After a DbError, m_codeKnown stays false, so the next call tries
    // again.
    if (!m_codeKnown) {
        try {
            m_code = codeOf(m_db, this);
        } catch (const DbError&) {
            return false;
        }
        m_codeKnown = true;
    }
    return true;
}

bool Transaction::routinesCalled(const QStringList& names, QSet<QString>& called)
{
    if (!knowCode()) return false;
    for (const QString& n : names) {
        // A name that is itself a callable routine counts as called. Its runBy set adds the
        // routines that run when that name is used, for instance through a relation.
        if (m_code.callable.contains(n)) called.insert(n);
        auto it = m_code.runBy.constFind(n);
        if (it != m_code.runBy.constEnd()) called.unite(*it);
    }
    return true;
}

namespace {
bool executesBlock(const QStringList& names)
{
    // Looks for the two adjacent tokens EXECUTE BLOCK anywhere in the statement's names.
    for (int i = 0; i + 1 < names.size(); ++i)
        if (names[i] == QLatin1String("EXECUTE") && names[i + 1] == QLatin1String("BLOCK")) return true;
    return false;
}
} // namespace

void Transaction::beforeStatement(const QString& sql, bool select, const DataSet* writer)
{
    if (!m_tr) return;
    // a read-committed transaction that has not written lets a table read on
    // a snapshot: whether a select writes is asked for it too
    if (m_reading.isEmpty() && (!select || !readsOnSnapshot())) {
        if (!select) m_wrote = true;
        return;
    }
    const QString target = select ? QString() : writeTarget(sql);
    // A non-select with no single write target is of unknown kind. It may change triggers and
    // routines, so every reading table reads on.
    if (!select && target.isEmpty()) {
        m_wrote = true;
        forgetCatalog();   // a statement of any other kind may change triggers and routines
        readOn(QString(), {}, writer, true);
        return;
    }
    const QStringList names = namesIn(sql);
    QSet<QString> routines;
    // EXECUTE BLOCK or an unreadable catalogue means nobody can tell what is written, so
    // everything is treated as reached.
    const bool all = executesBlock(names) || !routinesCalled(names, routines);
    // A select that calls no routines writes nothing, so m_wrote stays as it was.
    if (select && routines.isEmpty() && !all) return;
    m_wrote = true;
    readOn(target, routines, writer, all);
}

void Transaction::beforeWrite(const QString& target, const DataSet* writer)
{
    if (!m_tr) return;
    // A dataset's own INSERT, UPDATE or DELETE always counts as a write, even when no table is
    // reading.
    m_wrote = true;
    readOn(target, {}, writer, false);
}

void Transaction::beforeRead(const QString& relation, const DataSet* reader)
{
    if (!m_tr || (m_reading.isEmpty() && !readsOnSnapshot())) return;
    QSet<QString> routines;
    const bool all = !routinesCalled({relation}, routines);
    // Reading a relation that runs no routines writes nothing.
    if (routines.isEmpty() && !all) return;
    m_wrote = true;
    readOn(QString(), routines, reader, all);
}

void Transaction::readOn(const QString& target, const QSet<QString>& routines, const DataSet* writer, bool all)
{
    // With no table reading, nothing needs to read on. The caller has already set m_wrote.
    if (m_reading.isEmpty()) return;
    // the writer keeps track of the rows it writes itself, not of what its
    // triggers and the routines do
    QSet<QString> direct, beyond;
    // Cache keys are prefixed "W:" or "C:", so a relation and a routine with the same name keep
    // separate entries. An unknown reach turns on every read.
    auto add = [&](const QString& key, const QString& n, bool call) {
        auto it = m_reach.constFind(key);
        if (it == m_reach.constEnd())
            it = m_reach.insert(key, call ? reachOfCall(m_db, this, n, m_code) : reachOfWrite(m_db, this, n, m_code));
        direct.unite(it->direct);
        beyond.unite(it->beyond);
        if (it->unknown) all = true;
    };
    // Without the catalogue's code no reach can be worked out, so every table reads on.
    if (!all && !knowCode()) all = true;
    if (!all) {
        try {
            if (!target.isEmpty()) add(QStringLiteral("W:") + target, target, false);
            for (const QString& r : routines) add(QStringLiteral("C:") + r, r, true);
        } catch (const DbError&) {
            all = true;   // not known where it lands: everything reads on
        }
    }
    // Other readers compare their rows against everything reached. The writer only compares
    // against what lies beyond its own rows.
    const QSet<QString> reached = direct + beyond;
    // The loop runs over a copy, and tables removed from m_reading meanwhile are skipped, since
    // fetchAll may change the list.
    const auto reading = m_reading;
    for (Table* t : reading) {
        if (!m_reading.contains(t)) continue;
        if (all || t->showsAnyOf(t == writer ? beyond : reached)) t->fetchAll();
    }
}

// The order matters: the database connects first, then the default transaction is taken. The
// database is attached only to a transaction that has none, and the transaction is started last.
Transaction* readyTransaction(Database* db, Transaction* tr)
{
    if (!db) throw DbError(QStringLiteral("Database not assigned"));
    if (!db->connected()) db->connect();
    if (!tr) tr = db->defaultTransaction();
    if (!tr) throw DbError(QStringLiteral("Transaction not assigned"));
    if (!tr->defaultDatabase()) tr->setDefaultDatabase(db);
    if (!tr->inTransaction()) tr->start();
    return tr;
}

} // namespace fw
