#include "fw/db/Table.h"
#include "fw/db/Catalog.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Identifier.h"
#include "fw/db/Statement.h"
#include "fw/db/Transaction.h"
#include <QRegularExpression>
#include <algorithm>

namespace fw {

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
    m_key = m_view ? rowKey(m_db, tr, m_name) : QStringList();
    m_kindResolved = true;
}

// The database key of the view row whose key columns hold keyValues; null
// when not exactly one row has them.
QVariant Table::keyOfRow(const QVariantList& keyValues)
{
    QStringList where;
    for (const QString& k : m_key) where << quoteName(k) + QStringLiteral(" = ?");
    Transaction* tr = ready();
    Statement st(m_db->handle(), tr->handle());
    st.prepare(QStringLiteral("SELECT RDB$DB_KEY FROM %1 WHERE %2").arg(quoteName(m_name), where.join(QStringLiteral(" AND "))),
               m_db->sqlDialect);
    QVariantList found;
    st.openAndFetch(keyValues, [&](QVector<QVariant>&& r) { found << r.value(0); });
    return found.size() == 1 ? found.first() : QVariant();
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
    auto st = std::make_unique<Statement>(m_db->handle(), tr->handle());
    QString sql = QStringLiteral("SELECT T.RDB$DB_KEY, T.* FROM %1 T").arg(quoteName(m_name));
    if (!orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy;
    st->prepare(sql, m_db->sqlDialect);
    FieldDefs defs = st->outputDefs();
    defs.removeFirst();
    m_fieldDefs = defs;
    st->setSpareColumns(m_calcDefs.size());
    st->openCursor({});
    m_cursor = std::move(st);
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
    fetchRecords(kRowsAtOpen);
    if (m_cursor) tr->addReading(this);
}

void Table::stopReading()
{
    m_written.clear();
    if (m_boundTr) m_boundTr->removeReading(this);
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
        // database key back: the new row is then found by the view's key.
        resolveKind();
        QString returning = QStringLiteral("RDB$DB_KEY");
        if (m_view) {
            bool known = !m_key.isEmpty();
            for (const QString& k : m_key) {
                returning += QStringLiteral(", ") + quoteName(k);
                Field* f = findField(k);
                if (!f || rec.values.value(f->index()).isNull()) known = false;
            }
            // A row that cannot be told apart would come twice from the
            // cursor: the rest is read before it is written.
            if (!known && m_cursor) fetchAll();
        }
        for (int i = 0; i < names.size(); ++i) marks << QStringLiteral("?");
        QString sql = names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(quoteName(m_name), returning)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                  .arg(quoteName(m_name), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), returning);
        run(sql, vals, &out);
        rec.key = out.value(0);
        if (rec.key.isNull() && m_view && !m_key.isEmpty()) {
            const QVariantList keyValues(out.begin() + 1, out.end());
            const bool whole = keyValues.size() == m_key.size()
                               && std::none_of(keyValues.begin(), keyValues.end(), [](const QVariant& v) { return v.isNull(); });
            if (whole) rec.key = keyOfRow(keyValues);
        }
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

// A row written through a view that neither gave its database key back nor
// has a key to find it by cannot be written again: said, not silently skipped.
void Table::checkKey(const Record& rec) const
{
    if (rec.key.isNull())
        throw DbError(QStringLiteral("Row of %1 not identified: it was written through a view that gives no key").arg(m_name));
}

void Table::internalDelete(const Record& rec)
{
    checkKey(rec);
    run(QStringLiteral("DELETE FROM %1 WHERE RDB$DB_KEY = ?").arg(quoteName(m_name)), {rec.key});
}

} // namespace fw
