#include "fw/db/Table.h"
#include "fw/db/Catalog.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/FbApi.h"
#include "fw/db/Identifier.h"
#include "fw/db/Statement.h"
#include "fw/db/Transaction.h"
#include <QRegularExpression>
#include <algorithm>

namespace fw {

namespace {
// A read-only snapshot of what is committed now.
Firebird::ITransaction* startSnapshot(Database* db)
{
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};
    return fb::call([&] {
        fb::Status st;
        return db->handle()->startTransaction(&st.wrapper, sizeof tpb, tpb);
    });
}
} // namespace

Table::Table(Database* db, Transaction* tr) : m_db(db), m_tr(tr) {}

Table::~Table()
{
    try { close(); } catch (...) {}
    if (m_boundTr) m_boundTr->unregisterDataSet(this);
}

void Table::setTableName(const QString& n)
{
    close();
    m_name = n;
    m_kindResolved = false;
}

Transaction* Table::transaction() const
{
    if (m_tr) return m_tr;
    return m_db ? m_db->defaultTransaction() : nullptr;
}

void Table::transactionGone(Transaction* t)
{
    if (m_tr == t) m_tr = nullptr;
    if (m_boundTr == t) m_boundTr = nullptr;
}

bool Table::showsAnyOf(const QSet<QString>& relations)
{
    if (!m_shownResolved) {
        try {
            m_shown = relationsReadBy(m_db, m_boundTr ? m_boundTr : ready(), m_name);
        } catch (const DbError&) {
            return true;   // not known what it shows: it may be anything
        }
        m_shownResolved = true;
    }
    return m_shown.intersects(relations);
}

void Table::resolveKind()
{
    if (m_kindResolved) return;
    Transaction* tr = ready();
    m_view = isView(m_db, tr, m_name);
    m_keys = m_view ? rowKeys(m_db, tr, m_name) : QList<QStringList>();
    m_kindResolved = true;
}

// Every column of the view's keys, each once: what an insert gives back.
QStringList Table::keyColumns() const
{
    QStringList columns;
    for (const QStringList& key : m_keys)
        for (const QString& k : key)
            if (!columns.contains(k)) columns << k;
    return columns;
}

// The rows whose key columns hold values: each with its database key first,
// then (whole) every column.
QList<QVector<QVariant>> Table::rowsByKey(const QStringList& key, const QVariantList& values, bool whole)
{
    QStringList where;
    for (const QString& k : key) where << quoteName(k) + QStringLiteral(" = ?");
    Transaction* tr = ready();
    Statement st(m_db->handle(), tr->handle());
    st.prepare(QStringLiteral("SELECT T.RDB$DB_KEY%1 FROM %2 T WHERE %3")
                   .arg(whole ? QStringLiteral(", T.*") : QString(), quoteName(m_name), where.join(QStringLiteral(" AND "))),
               m_db->sqlDialect);
    QList<QVector<QVariant>> found;
    st.openAndFetch(values, [&](QVector<QVariant>&& r) { found << std::move(r); });
    return found;
}

// A row inserted through a view whose trigger gave no database key back.
// The values the view echoes back are what was typed, not always what the
// trigger stored: a key value identifies the new row only when the row it
// picks now is one that the key values written did not pick before the
// insert. The row found is shown as stored.
void Table::identifyNewRow(Record& rec, const QVector<QVariant>& returned, const QSet<QByteArray>& before)
{
    const QStringList echoed = keyColumns();
    for (const QStringList& key : m_keys) {
        QVariantList values;
        for (const QString& k : key) values << returned.value(1 + echoed.indexOf(k));
        if (std::any_of(values.cbegin(), values.cend(), [](const QVariant& v) { return v.isNull(); })) continue;
        const auto found = rowsByKey(key, values, true);
        if (found.size() != 1 || before.contains(found.first().value(0).toByteArray())) continue;
        const QVector<QVariant>& row = found.first();
        rec.key = row.value(0);
        for (int i = 0; i < m_fieldDefs.size() && i + 1 < row.size(); ++i) rec.values[i] = row[i + 1];
        return;
    }
}

QString Table::quoteName(const QString& n)
{
    return quoteIdentifier(n);
}

QString Table::sqlType(const FieldDef& d)
{
    switch (d.type) {
    case FieldType::String:
    case FieldType::WideString: return QStringLiteral("VARCHAR(%1)").arg(qMax(1, d.size));
    case FieldType::FixedChar: return QStringLiteral("CHAR(%1)").arg(qMax(1, d.size));
    case FieldType::Smallint: return QStringLiteral("SMALLINT");
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc: return QStringLiteral("INTEGER");
    case FieldType::Largeint: return QStringLiteral("BIGINT");
    case FieldType::Boolean: return QStringLiteral("BOOLEAN");
    case FieldType::Float: return QStringLiteral("DOUBLE PRECISION");
    case FieldType::Currency: return QStringLiteral("NUMERIC(18,4)");
    case FieldType::BCD:
    case FieldType::FMTBcd: return QStringLiteral("NUMERIC(%1,%2)").arg(d.precision > 0 ? d.precision : 18).arg(d.size);
    case FieldType::Date: return QStringLiteral("DATE");
    case FieldType::Time: return QStringLiteral("TIME");
    case FieldType::DateTime: return QStringLiteral("TIMESTAMP");
    case FieldType::Memo:
    case FieldType::FmtMemo: return QStringLiteral("BLOB SUB_TYPE 1");
    case FieldType::Bytes:
    case FieldType::VarBytes: return QStringLiteral("VARCHAR(%1) CHARACTER SET OCTETS").arg(qMax(1, d.size));
    default: return QStringLiteral("BLOB");
    }
}

Transaction* Table::ready() { return readyTransaction(m_db, m_tr); }

void Table::run(const QString& sql, const QVariantList& vals, QVector<QVariant>* out)
{
    Transaction* tr = ready();
    tr->beforeWrite(m_name, this);
    Statement st(m_db->handle(), tr->handle());
    st.prepare(sql, m_db->sqlDialect);
    st.execute(vals, out);
}

bool Table::exists()
{
    Transaction* tr = ready();
    Statement st(m_db->handle(), tr->handle());
    st.prepare(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?"), 3);
    QVector<QVariant> out;
    st.execute({m_name}, &out);
    return !out.isEmpty() && out[0].toLongLong() > 0;
}

void Table::createTable()
{
    QStringList cols;
    for (const FieldDef& d : m_fieldDefs) {
        if (d.kind != FieldKind::Data) continue;
        cols << quoteName(d.name) + QLatin1Char(' ') + sqlType(d) + (d.required ? QStringLiteral(" NOT NULL") : QString());
    }
    for (const IndexDef& ix : m_indexDefs) {
        if (!ix.primary) continue;
        QStringList f;
        for (const QString& n : ix.fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) f << quoteName(n.trimmed());
        cols << QStringLiteral("PRIMARY KEY (%1)").arg(f.join(QStringLiteral(", ")));
    }
    Transaction* tr = ready();
    m_db->executeImmediate(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(m_name), cols.join(QStringLiteral(", "))), tr);
    tr->commitRetaining();
    for (const IndexDef& ix : m_indexDefs) {
        if (ix.primary) continue;
        QStringList f;
        for (const QString& n : ix.fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) f << quoteName(n.trimmed());
        QString name = ix.name.isEmpty() ? m_name + QStringLiteral("_IX") : ix.name;
        m_db->executeImmediate(QStringLiteral("CREATE %1%2INDEX %3 ON %4 (%5)")
                                   .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(),
                                        ix.descending ? QStringLiteral("DESCENDING ") : QString(), quoteName(name),
                                        quoteName(m_name), f.join(QStringLiteral(", "))),
                               tr);
        tr->commitRetaining();
    }
}

void Table::deleteTable()
{
    close();
    Transaction* tr = ready();
    m_db->executeImmediate(QStringLiteral("DROP TABLE ") + quoteName(m_name), tr);
    tr->commitRetaining();
}

void Table::emptyTable()
{
    bool wasActive = active();
    close();
    run(QStringLiteral("DELETE FROM ") + quoteName(m_name), {});
    if (wasActive) open();
}

namespace {
// What a view shows at once and more: a small table is read whole at open,
// a large one costs no more than this.
constexpr int kRowsAtOpen = 512;
}

void Table::internalOpen()
{
    if (m_name.isEmpty()) throw DbError(QStringLiteral("Table name not assigned"));
    Transaction* tr = ready();
    tr->beforeRead(m_name, this);
    const bool readCommitted = tr->readCommitted();
    endSnapshot();
    if (tr->readsOnSnapshot()) m_snapshot = startSnapshot(m_db);
    try {
        auto st = std::make_unique<Statement>(m_db->handle(), m_snapshot ? m_snapshot : tr->handle());
        QString sql = QStringLiteral("SELECT T.RDB$DB_KEY, T.* FROM %1 T").arg(quoteName(m_name));
        if (!orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy;
        st->prepare(sql, m_db->sqlDialect);
        FieldDefs defs = st->outputDefs();
        defs.removeFirst();
        m_fieldDefs = defs;
        st->setSpareColumns(m_calcDefs.size());
        st->openCursor({});
        m_cursor = std::move(st);
    } catch (...) {
        endSnapshot();
        throw;
    }
    m_written.clear();
    m_shownResolved = false;
    m_fetchedAll = false;
    if (m_boundTr != tr) {
        if (m_boundTr) {
            m_boundTr->removeReading(this);
            m_boundTr->unregisterDataSet(this);
        }
        m_boundTr = tr;
    }
    tr->registerDataSet(this);
    // Its own uncommitted work hides from a snapshot: on a read-committed
    // transaction that wrote, what others commit could move rows past the
    // cursor, so the whole answer is read now.
    fetchRecords(readCommitted && !m_snapshot ? -1 : kRowsAtOpen);
    if (m_cursor) tr->addReading(this);
}

void Table::stopReading()
{
    m_written.clear();
    if (m_boundTr) m_boundTr->removeReading(this);
    endSnapshot();
}

void Table::endSnapshot()
{
    if (!m_snapshot) return;
    Firebird::ITransaction* t = m_snapshot;
    m_snapshot = nullptr;
    fb::Status st;
    try { t->commit(&st.wrapper); } catch (...) { t->release(); }
}

void Table::fetchRecords(int count)
{
    const int width = m_fieldDefs.size() + m_calcDefs.size();
    const size_t before = m_records.size();
    // a batch made only of rows written here brings nothing: read on
    do {
        fetchKept(m_cursor, m_fetchedAll, count, [&](QVector<QVariant>&& row) {
            QVariant key = row.takeFirst();
            if (!m_written.isEmpty() && !key.isNull() && m_written.contains(key.toByteArray())) return;
            Record r;
            r.id = nextRecordId();
            r.key = std::move(key);
            if (row.size() < width) row.resize(width);
            r.values = std::move(row);
            m_records.push_back(std::move(r));
        });
    } while (m_records.size() == before && m_cursor);
    if (!m_cursor) stopReading();
}

void Table::internalClose()
{
    m_cursor.reset();
    stopReading();
}

void Table::internalPost(Record& rec, bool inserting, const Record* old)
{
    QStringList names, marks;
    QVariantList vals;
    for (const auto& f : m_fields) {
        if (f->calculated()) continue;
        const QVariant& v = rec.values[f->index()];
        if (inserting && v.isNull()) continue;
        // an update writes only what changed, so other columns keep their stored value exactly
        if (!inserting && old && v == old->values.value(f->index()) && v.isNull() == old->values.value(f->index()).isNull())
            continue;
        names << quoteName(f->fieldName());
        vals << v;
    }
    QVector<QVariant> out;
    if (inserting) {
        // Through a view the insert may run in a trigger, which gives no
        // database key back: the new row is then looked for by the view's keys.
        resolveKind();
        QString returning = QStringLiteral("RDB$DB_KEY");
        QSet<QByteArray> before;   // rows the key values written pick already
        if (m_view) {
            // The trigger may store the row elsewhere in the order than the
            // values tell, or where no key finds it: the cursor would bring
            // it again, so the rest is read first.
            if (m_cursor) fetchAll();
            for (const QStringList& key : m_keys) {
                QVariantList written;
                for (const QString& k : key) {
                    Field* f = findField(k);
                    written << (f ? rec.values.value(f->index()) : QVariant());
                }
                if (std::none_of(written.cbegin(), written.cend(), [](const QVariant& v) { return v.isNull(); }))
                    for (const auto& r : rowsByKey(key, written, false)) before.insert(r.value(0).toByteArray());
            }
            for (const QString& k : keyColumns()) returning += QStringLiteral(", ") + quoteName(k);
        }
        for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
        QString sql = names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(quoteName(m_name), returning)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                  .arg(quoteName(m_name), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), returning);
        run(sql, vals, &out);
        rec.key = out.value(0);
        if (rec.key.isNull() && m_view) identifyNewRow(rec, out, before);
        if (m_cursor && !rec.key.isNull()) m_written.insert(rec.key.toByteArray());
    } else {
        rec.key = old->key;
        if (names.isEmpty()) return;
        checkKey(rec);
        QStringList sets;
        for (const QString& n : names) sets << n + QStringLiteral(" = ?");
        vals << old->key;
        run(QStringLiteral("UPDATE %1 SET %2 WHERE RDB$DB_KEY = ?").arg(quoteName(m_name), sets.join(QStringLiteral(", "))), vals);
        // an index-ordered cursor may meet the changed row again further on
        if (m_cursor && !rec.key.isNull()) m_written.insert(rec.key.toByteArray());
    }
}

// A row inserted through a view that neither gave its database key back nor
// was found again by a key cannot be written again: said, not silently
// written somewhere else.
void Table::checkKey(const Record& rec) const
{
    if (rec.key.isNull())
        throw DbError(QStringLiteral("La riga inserita attraverso la vista %1 non si può ritrovare tra quelle salvate: "
                                     "per modificarla o cancellarla aggiornare i dati.")
                          .arg(m_name));
}

void Table::internalDelete(const Record& rec)
{
    checkKey(rec);
    run(QStringLiteral("DELETE FROM %1 WHERE RDB$DB_KEY = ?").arg(quoteName(m_name)), {rec.key});
}

} // namespace fw
