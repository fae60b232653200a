#include "fw/db/Query.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Statement.h"
#include "fw/db/Transaction.h"

namespace fw {

Query::Query(Database* db, Transaction* tr) : m_db(db), m_tr(tr)
{
    m_sql.onChange = [this] { sqlChanged(); };
}

Query::~Query()
{
    try { close(); } catch (...) {}
    if (m_boundTr) m_boundTr->unregisterDataSet(this);
}

void Query::sqlChanged()
{
    if (active()) close();
    m_paramsParsed = false;
}

void Query::setDatabase(Database* db)
{
    if (db == m_db) return;
    close();
    m_db = db;
}

Transaction* Query::transaction() const
{
    if (m_tr) return m_tr;
    return m_db ? m_db->defaultTransaction() : nullptr;
}

void Query::setTransaction(Transaction* tr)
{
    if (tr == m_tr) return;
    close();
    m_tr = tr;
}

void Query::transactionGone(Transaction* t)
{
    if (m_tr == t) m_tr = nullptr;
    if (m_boundTr == t) m_boundTr = nullptr;
}

void Query::ensureParams()
{
    if (m_paramsParsed) return;
    QStringList names;
    m_positional = parseParams(m_sql.text(), &names);
    QList<Param> old = m_params;
    m_params.clear();
    m_paramOrder = names;
    for (const QString& n : names) {
        bool seen = false;
        for (const Param& p : m_params)
            if (p.name().compare(n, Qt::CaseInsensitive) == 0) seen = true;
        if (seen) continue;
        Param p(n);
        for (const Param& o : old)
            if (o.name().compare(n, Qt::CaseInsensitive) == 0) p.setValue(o.value());
        m_params.append(p);
    }
    m_paramsParsed = true;
}

Param* Query::findParam(const QString& name)
{
    ensureParams();
    for (Param& p : m_params)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

Param& Query::paramByName(const QString& name)
{
    Param* p = findParam(name);
    if (!p) throw DbError(QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

int Query::paramCount()
{
    ensureParams();
    return m_params.size();
}

QList<Param>& Query::params()
{
    ensureParams();
    return m_params;
}

QVariantList Query::boundValues(const QStringList& names) const
{
    QVariantList vals;
    for (const QString& n : names) {
        QVariant v;
        for (const Param& p : m_params)
            if (p.name().compare(n, Qt::CaseInsensitive) == 0) v = p.value();
        vals.append(v);
    }
    return vals;
}

void Query::prepareConnection(Transaction*& tr) { tr = readyTransaction(m_db, m_tr); }

void Query::internalOpen()
{
    if (m_sql.isEmpty()) throw DbError(QStringLiteral("Empty query"));
    ensureParams();
    Transaction* tr = nullptr;
    prepareConnection(tr);
    Statement st(m_db->handle(), tr->handle());
    st.prepare(m_positional, m_db->sqlDialect);
    m_fieldDefs = st.outputDefs();
    if (m_fieldDefs.isEmpty()) throw DbError(QStringLiteral("Statement does not return a result set"));
    const int width = m_fieldDefs.size() + m_calcDefs.size();
    st.setSpareColumns(m_calcDefs.size());
    st.openAndFetch(boundValues(m_paramOrder), [&](QVector<QVariant>&& row) {
        Record r;
        r.id = nextRecordId();
        if (row.size() < width) row.resize(width);
        r.values = std::move(row);
        m_records.push_back(std::move(r));
    });
    st.free();
    if (m_boundTr != tr) {
        if (m_boundTr) m_boundTr->unregisterDataSet(this);
        m_boundTr = tr;
    }
    tr->registerDataSet(this);
}

void Query::internalClose() {}

void Query::execSQL()
{
    if (m_sql.isEmpty()) throw DbError(QStringLiteral("Empty query"));
    if (active()) close();
    ensureParams();
    Transaction* tr = nullptr;
    prepareConnection(tr);
    Statement st(m_db->handle(), tr->handle());
    st.prepare(m_positional, m_db->sqlDialect);
    m_returnedDefs = st.outputDefs();
    m_returned.clear();
    st.execute(boundValues(m_paramOrder), &m_returned);
    m_rowsAffected = st.rowsAffected();
}

QVariant Query::returnValue(const QString& name) const
{
    for (int i = 0; i < m_returnedDefs.size() && i < m_returned.size(); ++i)
        if (m_returnedDefs[i].name.compare(name, Qt::CaseInsensitive) == 0) return m_returned[i];
    return QVariant();
}

void Query::runUpdate(const SqlText& text, const Record* rec, const Record* old)
{
    QStringList names;
    QString positional = parseParams(text.text(), &names);
    QVariantList vals;
    for (const QString& n : names) {
        const Record* src = rec;
        QString fname = n;
        if (n.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
            src = old ? old : rec;
            fname = n.mid(4);
        }
        Field* f = findField(fname);
        vals.append(f && src ? src->values.value(f->index()) : QVariant());
    }
    Transaction* tr = nullptr;
    prepareConnection(tr);
    Statement st(m_db->handle(), tr->handle());
    st.prepare(positional, m_db->sqlDialect);
    st.execute(vals);
}

void Query::internalPost(Record& rec, bool inserting, const Record* old)
{
    if (cachedUpdates) return;
    if (!m_update) throw DbError(QStringLiteral("Cannot modify a read-only dataset"));
    runUpdate(inserting ? m_update->insertSQL : m_update->modifySQL, &rec, old);
}

void Query::internalDelete(const Record& rec)
{
    if (cachedUpdates) return;
    if (!m_update) throw DbError(QStringLiteral("Cannot modify a read-only dataset"));
    runUpdate(m_update->deleteSQL, &rec, &rec);
}

} // namespace fw
