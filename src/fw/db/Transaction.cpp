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

Transaction::Transaction(Database* db) { setDefaultDatabase(db); }

Transaction::~Transaction()
{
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
    if (db == m_db) return;
    detachFromDatabase();
    m_db = db;
    if (m_db && !m_db->m_transactions.contains(this)) m_db->m_transactions.append(this);
}

QByteArray Transaction::buildTpb() const
{
    QByteArray tpb;
    tpb.append(char(isc_tpb_version3));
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
    for (QString w : m_params) {
        w = w.trimmed().toLower();
        if (w.startsWith(QLatin1String("isc_tpb_"))) w = w.mid(8);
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
    fb::call([&] {
        fb::Status st;
        m_tr = m_db->handle()->startTransaction(&st.wrapper, unsigned(tpb.size()),
                                                reinterpret_cast<const unsigned char*>(tpb.constData()));
    });
}

ITransaction* Transaction::handle()
{
    if (!m_tr) start();
    return m_tr;
}

void Transaction::closeDataSets()
{
    const auto list = m_dataSets;
    for (DataSet* ds : list) {
        try { ds->close(); } catch (...) {}
    }
}

void Transaction::commit()
{
    if (!m_tr) throw DbError(QStringLiteral("Transaction is not active"));
    closeDataSets();
    m_reach.clear();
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
    m_reach.clear();
    fb::call([&] {
        fb::Status st;
        try {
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
        m_tr->commitRetaining(&st.wrapper);
    });
    m_reach.clear();
}

void Transaction::rollbackRetaining()
{
    if (!m_tr) throw DbError(QStringLiteral("Transaction is not active"));
    fb::call([&] {
        fb::Status st;
        m_tr->rollbackRetaining(&st.wrapper);
    });
    m_reach.clear();
}

void Transaction::setActive(bool on)
{
    if (on && !m_tr) start();
    else if (!on && m_tr) commit();
}

void Transaction::registerDataSet(DataSet* ds)
{
    if (!m_dataSets.contains(ds)) m_dataSets.append(ds);
}

void Transaction::unregisterDataSet(DataSet* ds) { m_dataSets.removeAll(ds); }

void Transaction::addReading(Table* t)
{
    if (!m_reading.contains(t)) m_reading.append(t);
}

void Transaction::removeReading(Table* t) { m_reading.removeAll(t); }

void Transaction::beforeWrite(const QString& target, const DataSet* writer)
{
    // The writer keeps track of its own rows: when it is the only one
    // reading, the catalogue is not asked where the write lands.
    if (!m_tr || std::none_of(m_reading.cbegin(), m_reading.cend(), [writer](const Table* t) { return t != writer; }))
        return;
    bool all = target.isEmpty();
    if (all) m_reach.clear();   // a statement of any other kind may change the triggers
    QSet<QString> reached;
    if (!all) {
        auto it = m_reach.constFind(target);
        if (it == m_reach.constEnd()) {
            try {
                it = m_reach.insert(target, relationsWrittenThrough(m_db, this, target));
            } catch (const DbError&) {
                all = true;   // not known where it lands: everything reads on
            }
        }
        if (!all) reached = *it;
    }
    const auto reading = m_reading;
    for (Table* t : reading) {
        if (t == writer || !m_reading.contains(t)) continue;
        if (all || t->showsAnyOf(reached)) t->fetchAll();
    }
}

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
