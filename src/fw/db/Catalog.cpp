#include "fw/db/Catalog.h"
#include "fw/db/Database.h"
#include "fw/db/Statement.h"
#include "fw/db/Transaction.h"
#include <QRegularExpression>

namespace fw {

namespace {

// Catalogue names are fixed-width: the blanks after the name are padding.
QString name(const QVariant& v)
{
    QString s = v.toString();
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

QList<QVector<QVariant>> rows(Database* db, Transaction* tr, const QString& sql, const QVariantList& args)
{
    Statement st(db->handle(), tr->handle());
    st.prepare(sql, 3);
    QList<QVector<QVariant>> out;
    st.openAndFetch(args, [&](QVector<QVariant>&& r) { out.append(std::move(r)); });
    return out;
}

// Object kinds in RDB$DEPENDENCIES that hold rows or run code that may
// write them: tables, views, procedures, functions, packages.
const QString kKinds = QStringLiteral("(0, 1, 5, 15, 18, 19)");
const QString kCodeKinds = QStringLiteral("(1, 5, 15, 18, 19)");

QSet<QString> closure(Database* db, Transaction* tr, const QString& start, bool throughTriggers)
{
    const QString own = QStringLiteral("SELECT RDB$DEPENDED_ON_NAME FROM RDB$DEPENDENCIES WHERE RDB$DEPENDENT_NAME = ?"
                                       " AND RDB$DEPENDENT_TYPE IN ")
                        + kCodeKinds + QStringLiteral(" AND RDB$DEPENDED_ON_TYPE IN ") + kKinds;
    const QString triggers = QStringLiteral("SELECT D.RDB$DEPENDED_ON_NAME FROM RDB$TRIGGERS T JOIN RDB$DEPENDENCIES D"
                                            " ON D.RDB$DEPENDENT_NAME = T.RDB$TRIGGER_NAME AND D.RDB$DEPENDENT_TYPE = 2"
                                            " WHERE T.RDB$RELATION_NAME = ? AND D.RDB$DEPENDED_ON_TYPE IN ")
                             + kKinds;
    const QString sql = throughTriggers ? own + QStringLiteral(" UNION ") + triggers : own;
    QSet<QString> seen{start};
    QStringList work{start};
    while (!work.isEmpty()) {
        const QString n = work.takeLast();
        const QVariantList args = throughTriggers ? QVariantList{n, n} : QVariantList{n};
        for (const auto& r : rows(db, tr, sql, args)) {
            const QString d = name(r.value(0));
            if (d.isEmpty() || seen.contains(d)) continue;
            seen.insert(d);
            work.append(d);
        }
    }
    return seen;
}

QStringList keyOf(Database* db, Transaction* tr, const QString& relation, int depth)
{
    if (depth > 16) return {};   // views over views this deep are not followed
    if (!isView(db, tr, relation)) {
        // every unique index on plain columns is a key; the primary key first
        const auto r = rows(db, tr,
                            QStringLiteral("SELECT I.RDB$INDEX_NAME, S.RDB$FIELD_NAME FROM RDB$INDICES I"
                                           " JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME"
                                           " LEFT JOIN RDB$RELATION_CONSTRAINTS C ON C.RDB$INDEX_NAME = I.RDB$INDEX_NAME"
                                           " WHERE I.RDB$RELATION_NAME = ? AND I.RDB$UNIQUE_FLAG = 1"
                                           " AND I.RDB$EXPRESSION_BLR IS NULL AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0"
                                           " ORDER BY CASE WHEN C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' THEN 0 ELSE 1 END,"
                                           " I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"),
                            {relation});
        QStringList key;
        const QString index = r.isEmpty() ? QString() : name(r.first().value(0));
        for (const auto& x : r) {
            if (name(x.value(0)) != index) break;
            key << name(x.value(1));
        }
        return key;
    }
    // A view row is one row of each table it joins: their keys together,
    // each shown by a column of the view, pick it.
    const auto contexts = rows(db, tr,
                               QStringLiteral("SELECT RDB$VIEW_CONTEXT, RDB$RELATION_NAME, COALESCE(RDB$CONTEXT_TYPE, 0)"
                                              " FROM RDB$VIEW_RELATIONS WHERE RDB$VIEW_NAME = ?"),
                               {relation});
    const auto columns = rows(db, tr,
                              QStringLiteral("SELECT RDB$FIELD_NAME, RDB$BASE_FIELD, RDB$VIEW_CONTEXT FROM RDB$RELATION_FIELDS"
                                             " WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
                              {relation});
    if (contexts.isEmpty()) return {};
    QStringList key;
    for (const auto& c : contexts) {
        if (c.value(2).toInt() > 1) return {};   // a procedure's rows have no key
        const QStringList base = keyOf(db, tr, name(c.value(1)), depth + 1);
        if (base.isEmpty()) return {};
        for (const QString& k : base) {
            QString shown;
            for (const auto& col : columns)
                if (col.value(2).toInt() == c.value(0).toInt() && name(col.value(1)) == k) {
                    shown = name(col.value(0));
                    break;
                }
            if (shown.isEmpty()) return {};
            if (!key.contains(shown)) key << shown;
        }
    }
    return key;
}

} // namespace

QString writeTarget(const QString& sql)
{
    static const QRegularExpression dml(
        QStringLiteral("^\\s*(?:UPDATE\\s+OR\\s+INSERT\\s+INTO|INSERT\\s+INTO|MERGE\\s+INTO|DELETE\\s+FROM|UPDATE)\\s+"
                       "(?:\"((?:[^\"]|\"\")+)\"|([A-Za-z][A-Za-z0-9_$]*))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = dml.match(sql);
    if (!m.hasMatch()) return QString();
    if (!m.captured(1).isEmpty()) return m.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return m.captured(2).toUpper();
}

QSet<QString> relationsWrittenThrough(Database* db, Transaction* tr, const QString& target)
{
    return closure(db, tr, target, true);
}

QSet<QString> relationsReadBy(Database* db, Transaction* tr, const QString& relation)
{
    return closure(db, tr, relation, false);
}

bool isView(Database* db, Transaction* tr, const QString& relation)
{
    const auto r = rows(db, tr,
                        QStringLiteral("SELECT CASE WHEN RDB$VIEW_BLR IS NULL THEN 0 ELSE 1 END FROM RDB$RELATIONS"
                                       " WHERE RDB$RELATION_NAME = ?"),
                        {relation});
    return !r.isEmpty() && r.first().value(0).toInt() == 1;
}

QStringList rowKey(Database* db, Transaction* tr, const QString& relation) { return keyOf(db, tr, relation, 0); }

} // namespace fw
