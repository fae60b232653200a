/*
 * Runs one SQL text as a dataset, tying SqlText, the Param list and Statement together. Every edit
 * of the text closes the query, drops any kept statement and marks the parameters for reparsing,
 * which ensureParams does lazily into positional SQL plus an ordered list of names. internalOpen
 * prepares a Statement, opens its cursor, reads the first rows and keeps the statement in
 * m_cursor, and fetchRecords pulls later rows through fetchKept until the end frees it. execSQL
 * runs statements without a cursor, optionally keeping the prepared one, and runUpdate sends edits
 * through the UpdateSql texts.
 */
#include "fw/db/Query.h"
#include "fw/db/Catalog.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Statement.h"
#include "fw/db/Transaction.h"

namespace fw {

Query::Query(Database* db, Transaction* tr) : m_db(db), m_tr(tr)
{
    // SqlText calls this on every change, so an edited text closes an open query and forces the
    // parameters to be parsed again on next use.
    m_sql.onChange = [this] { sqlChanged(); };
}

Query::~Query()
{
    // The kept statement goes first, with its pending count read. close is wrapped because a
    // destructor must not throw, and unregistering last stops the transaction from calling back
    // into a destroyed query.
    dropPrepared();
    try { close(); } catch (...) {}
    if (m_boundTr) m_boundTr->unregisterDataSet(this);
}

void Query::dropPrepared()
{
    // A pending count must be read before the statement is freed, because afterwards rowsAffected
    // would report 0 for it.
    if (m_rowsPending) rowsAffected();
    m_prepared.reset();
}

qint64 Query::rowsAffected() const
{
    // execSQL with keepPrepared only raises the flag. The first call here asks the server once and
    // caches the answer, and later calls return the cached number.
    if (m_rowsPending) {
        m_rowsPending = false;
        m_rowsAffected = m_prepared ? m_prepared->rowsAffected() : 0;
    }
    return m_rowsAffected;
}

void Query::sqlChanged()
{
    if (active()) close();
    dropPrepared();
    m_paramsParsed = false;
}

void Query::setDatabase(Database* db)
{
    if (db == m_db) return;
    close();
    dropPrepared();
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
    dropPrepared();
    m_tr = tr;
}

// Called for a transaction that is going away. Both pointers are cleared so neither is used again,
// and the kept statement is dropped because it was prepared on that transaction's handle.
void Query::transactionGone(Transaction* t)
{
    if (m_tr == t) m_tr = nullptr;
    if (m_boundTr == t) m_boundTr = nullptr;
    dropPrepared();
}

void Query::ensureParams()
{
    // Parsing runs again only after a text change or after paramCheck has flipped since the last
    // parse.
    if (m_paramsParsed && m_parsedWithCheck == paramCheck) return;
    QStringList names;
    // With paramCheck off, the text is sent unchanged and names stays empty, so the query has no
    // parameters.
    m_positional = paramCheck ? parseParams(m_sql.text(), &names) : m_sql.text();
    m_parsedWithCheck = paramCheck;
    // Values survive a reparse by name. If ":A" was set to 1 and the text changes to one that uses
    // ":B" and ":A", the new A still holds 1.
    QList<Param> old = m_params;
    m_params.clear();
    // The order list keeps every occurrence, in text order, because each "?" needs its own value.
    // m_params holds each name once, so "WHERE X = :ID OR Y = :ID" gives order [ID, ID] and one
    // Param.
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

// Each name is looked up in turn. A name with no matching Param yields an invalid QVariant, which
// is bound as null.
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

namespace {
constexpr int kRowsAtOpen = 2;   // the first row, and the end of a one-row answer
}

void Query::internalOpen()
{
    if (m_sql.isEmpty()) throw DbError(QStringLiteral("Empty query"));
    ensureParams();
    Transaction* tr = nullptr;
    prepareConnection(tr);
    auto st = std::make_unique<Statement>(m_db->handle(), tr->handle());
    st->prepare(m_positional, m_db->sqlDialect);
    m_fieldDefs = st->outputDefs();
    // The check runs before any cursor is opened, so a statement with no output columns is refused
    // here and must go through execSQL.
    if (m_fieldDefs.isEmpty()) throw DbError(QStringLiteral("Statement does not return a result set"));
    // the routines a select calls run as its rows are read, and may write
    tr->beforeStatement(m_positional, true, this);
    // The count of calculated fields is passed to the statement so that decoded rows have room for
    // their slots.
    st->setSpareColumns(m_calcDefs.size());
    st->openCursor(boundValues(m_paramOrder));
    m_cursor = std::move(st);
    m_keyResolved = false;
    m_fetchedAll = false;
    setForwardOnly(unidirectional);
    // Reading two rows at once means that a one-row answer meets its end right away, so fetchKept
    // frees the statement straight after open.
    fetchRecords(kRowsAtOpen);
    if (m_boundTr != tr) {
        if (m_boundTr) m_boundTr->unregisterDataSet(this);
        m_boundTr = tr;
    }
    tr->registerDataSet(this);
}

void Query::fetchRecords(int count)
{
    // Each row is padded to the server columns plus the calculated ones. For example, 3 columns
    // and 2 calculated fields give rows of 5, with the last two invalid.
    const int width = m_fieldDefs.size() + m_calcDefs.size();
    fetchKept(m_cursor, m_fetchedAll, count, [&](QVector<QVariant>&& row) {
        Record r;
        r.id = nextRecordId();
        if (row.size() < width) row.resize(width);
        r.values = std::move(row);
        m_records.push_back(std::move(r));
    });
}

void Query::internalClose()
{
    m_cursor.reset();
    dropPrepared();
}

QVariant Query::recordKey(int i) const
{
    // The key is resolved at most once per open, because internalOpen clears m_keyResolved. With
    // no key the result is an invalid QVariant.
    if (!m_keyResolved) resolveKey();
    if (m_keyFields.isEmpty()) return QVariant();
    QVariantList key;
    for (int f : m_keyFields) key.append(m_records[size_t(i)].values.value(f));
    return key;
}

void Query::resolveKey() const
{
    m_keyResolved = true;
    m_keyFields.clear();
    // only an answer drawn from one table: a join may repeat a key
    QString table;
    // An origin is "RELATION.FIELD". Computed columns have an empty origin and are skipped, and a
    // second relation ends the search with no key.
    for (const FieldDef& d : m_fieldDefs) {
        const QString rel = d.origin.section(QLatin1Char('.'), 0, 0);
        if (rel.isEmpty()) continue;
        if (!table.isEmpty() && rel != table) return;
        table = rel;
    }
    if (table.isEmpty() || !m_db || !m_boundTr) return;
    // A second query on the same database and bound transaction reads the primary key's index
    // segments from the system tables, in key order.
    Query k(m_db, m_boundTr);
    k.sql().add(QStringLiteral("SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C"));
    k.sql().add(QStringLiteral("JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME"));
    k.sql().add(QStringLiteral("WHERE C.RDB$RELATION_NAME = :T AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"));
    k.sql().add(QStringLiteral("ORDER BY S.RDB$FIELD_POSITION"));
    k.paramByName(QStringLiteral("T")).setValue(table);
    QVector<int> fields;
    try {
        k.open();
        // Every key column must appear in the answer; otherwise no key is used rather than a
        // partial one. A key (A, B) with only A selected gives none.
        for (; !k.eof(); k.next()) {
            const QString origin = table + QLatin1Char('.') + k.field(0)->asString();
            int found = -1;
            for (int f = 0; f < m_fieldDefs.size() && found < 0; ++f)
                if (m_fieldDefs[f].origin == origin) found = f;
            if (found < 0) return;
            fields.append(found);
        }
    } catch (const DbError&) {
        return;   // no key: positions fall back to record numbers
    }
    m_keyFields = fields;
}

void Query::execSQL()
{
    if (m_sql.isEmpty()) throw DbError(QStringLiteral("Empty query"));
    if (active()) close();
    ensureParams();
    Transaction* tr = nullptr;
    prepareConnection(tr);
    // The attachment and transaction handles identify where a kept statement was prepared. It is
    // reused only when both match; otherwise it is prepared afresh and its output definitions are
    // kept for returnValue.
    const void* per[2] = {m_db->handle(), tr->handle()};
    // Moving the statement out means that if execute throws, no statement stays kept and the next
    // call prepares again.
    std::unique_ptr<Statement> st = std::move(m_prepared);
    if (!st || m_preparedFor[0] != per[0] || m_preparedFor[1] != per[1]) {
        st = std::make_unique<Statement>(m_db->handle(), tr->handle());
        st->prepare(m_positional, m_db->sqlDialect);
        m_returnedDefs = st->outputDefs();
    }
    m_returned.clear();
    m_rowsPending = false;
    tr->beforeStatement(m_positional, st->isSelect(), this);
    st->execute(boundValues(m_paramOrder), &m_returned);
    if (keepPrepared) {
        // A statement run once per row: its count is asked for only when wanted.
        m_prepared = std::move(st);
        m_preparedFor[0] = per[0];
        m_preparedFor[1] = per[1];
        m_rowsPending = true;
    } else {
        m_rowsAffected = st->rowsAffected();
    }
}

QVariant Query::returnValue(const QString& name) const
{
    // The loop is bounded by both sizes, so a name past the returned values, or a select that
    // returned no row, gives an invalid QVariant.
    for (int i = 0; i < m_returnedDefs.size() && i < m_returned.size(); ++i)
        if (m_returnedDefs[i].name.compare(name, Qt::CaseInsensitive) == 0) return m_returned[i];
    return QVariant();
}

// A ":FIELD" parameter takes the value from rec, and ":OLD_FIELD" takes it from old, or from rec
// when old is null. A name with no matching field binds null, and the statement is prepared anew
// on each call.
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
    tr->beforeStatement(positional, st.isSelect(), this);
    st.execute(vals);
}

void Query::internalPost(Record& rec, bool inserting, const Record* old)
{
    // With cachedUpdates the edit stays in the record cache and nothing is sent to the server.
    if (cachedUpdates) return;
    if (!m_update) throw DbError(QStringLiteral("Cannot modify a read-only dataset"));
    runUpdate(inserting ? m_update->insertSQL : m_update->modifySQL, &rec, old);
}

void Query::internalDelete(const Record& rec)
{
    if (cachedUpdates) return;
    if (!m_update) throw DbError(QStringLiteral("Cannot modify a read-only dataset"));
    // The record is passed as both new and old, so ":ID" and ":OLD_ID" bind the same value.
    runUpdate(m_update->deleteSQL, &rec, &rec);
}

} // namespace fw
