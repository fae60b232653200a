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
const QString kRoutineKinds = QStringLiteral("(5, 15, 18, 19)");
constexpr int kView = 1;
constexpr int kRoutine = 5;

// What a relation or view reads, at any depth.
QSet<QString> readClosure(Database* db, Transaction* tr, const QString& start)
{
    const QString sql = QStringLiteral("SELECT RDB$DEPENDED_ON_NAME FROM RDB$DEPENDENCIES WHERE RDB$DEPENDENT_NAME = ?"
                                       " AND RDB$DEPENDENT_TYPE IN ")
                        + kCodeKinds + QStringLiteral(" AND RDB$DEPENDED_ON_TYPE IN ") + kKinds;
    QSet<QString> seen{start};
    QStringList work{start};
    while (!work.isEmpty()) {
        const QString n = work.takeLast();
        for (const auto& r : rows(db, tr, sql, {n})) {
            const QString d = name(r.value(0));
            if (d.isEmpty() || seen.contains(d)) continue;
            seen.insert(d);
            work.append(d);
        }
    }
    return seen;
}

// Code whose text runs SQL composed at run time writes where no catalogue
// tells; so does code the server keeps no source of (an external engine's).
bool writesUntold(const QVariant& source)
{
    static const QRegularExpression dynamic(QStringLiteral("\\bEXECUTE\\s+STATEMENT\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return source.isNull() || dynamic.match(source.toString()).hasMatch();
}

// A dependency on a packaged routine names the routine and, apart, its
// package: the package stands for it.
QString dependedOn(const QVector<QVariant>& r, int nameAt, int packageAt)
{
    const QString package = name(r.value(packageAt));
    return package.isEmpty() ? name(r.value(nameAt)) : package;
}

// Walks from a written relation or a called routine through views written,
// triggers fired, the code the relations reached run and routines called. A
// name reached through code counts in beyond; a relation reached only by the
// write itself (the target, the tables of a view written) in direct.
Reach walk(Database* db, Transaction* tr, const QString& start, bool routine, const Code& code)
{
    const QString own = QStringLiteral("SELECT RDB$DEPENDED_ON_NAME, RDB$DEPENDED_ON_TYPE, RDB$DEPENDENT_TYPE, RDB$PACKAGE_NAME"
                                       " FROM RDB$DEPENDENCIES WHERE RDB$DEPENDENT_NAME = ? AND RDB$DEPENDENT_TYPE IN ")
                        + kCodeKinds + QStringLiteral(" AND RDB$DEPENDED_ON_TYPE IN ") + kKinds;
    // A trigger's use of its own relation's NEW and OLD columns is named with
    // the column; a statement on that relation also without one.
    const QString triggers = QStringLiteral("SELECT D.RDB$DEPENDED_ON_NAME, D.RDB$DEPENDED_ON_TYPE, D.RDB$PACKAGE_NAME FROM RDB$TRIGGERS T"
                                            " JOIN RDB$DEPENDENCIES D ON D.RDB$DEPENDENT_NAME = T.RDB$TRIGGER_NAME"
                                            " AND D.RDB$DEPENDENT_TYPE = 2"
                                            " WHERE T.RDB$RELATION_NAME = ? AND D.RDB$DEPENDED_ON_TYPE IN ")
                             + kKinds
                             + QStringLiteral(" AND (D.RDB$DEPENDED_ON_NAME <> T.RDB$RELATION_NAME OR D.RDB$FIELD_NAME IS NULL)");
    const QString triggerSources = QStringLiteral("SELECT RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE RDB$RELATION_NAME = ?"
                                                  " AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(RDB$TRIGGER_INACTIVE, 0) = 0");
    // The code behind a name: 0 with its source, 1 code that runs no SQL of
    // ours (a legacy external function, a system package), 2 a package.
    const QString routineSources = QStringLiteral(
        "SELECT 0, RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ? AND RDB$PACKAGE_NAME IS NULL"
        " UNION ALL SELECT CASE WHEN COALESCE(RDB$LEGACY_FLAG, 0) = 0 THEN 0 ELSE 1 END, RDB$FUNCTION_SOURCE FROM RDB$FUNCTIONS"
        " WHERE RDB$FUNCTION_NAME = ? AND RDB$PACKAGE_NAME IS NULL"
        " UNION ALL SELECT CASE WHEN COALESCE(RDB$SYSTEM_FLAG, 0) = 0 THEN 2 ELSE 1 END, NULL FROM RDB$PACKAGES"
        " WHERE RDB$PACKAGE_NAME = ?");

    Reach reach;
    struct Step { QString name; bool code; bool viaCode; };
    QHash<QString, bool> done;   // name -> reached through code
    QList<Step> work{{start, routine, routine}};
    auto reached = [&](const QString& n, int type, bool viaCode) {
        if (n.isEmpty()) return;
        auto it = done.constFind(n);
        if (it != done.constEnd() && (*it || !viaCode)) return;
        work.append({n, type != 0 && type != kView, viaCode});
    };
    while (!work.isEmpty() && !reach.unknown) {
        const Step s = work.takeLast();
        done[s.name] = s.viaCode;
        (s.viaCode ? reach.beyond : reach.direct).insert(s.name);
        for (const auto& r : rows(db, tr, own, {s.name})) {
            // a view written passes the write on to its tables; code writes on its own
            const bool viaCode = s.viaCode || r.value(2).toInt() != kView;
            reached(dependedOn(r, 0, 3), r.value(1).toInt(), viaCode);
        }
        if (s.code) {
            // code not found (a packaged routine taken for a standalone one)
            // or a package's, whose routines the catalogue does not tell apart:
            // where it writes cannot be told
            const auto src = rows(db, tr, routineSources, {s.name, s.name, s.name});
            if (src.isEmpty()) reach.unknown = true;
            for (const auto& r : src)
                if (r.value(0).toInt() == 2 || (r.value(0).toInt() == 0 && writesUntold(r.value(1)))) reach.unknown = true;
            continue;
        }
        for (const QString& c : code.runBy.value(s.name)) reached(c, kRoutine, true);
        for (const auto& r : rows(db, tr, triggerSources, {s.name}))
            if (writesUntold(r.value(0))) reach.unknown = true;
        for (const auto& r : rows(db, tr, triggers, {s.name})) reached(dependedOn(r, 0, 2), r.value(1).toInt(), true);
    }
    reach.direct -= reach.beyond;
    return reach;
}

// Every unique index on plain columns of a table, the primary key first.
QList<QStringList> tableKeys(Database* db, Transaction* tr, const QString& table)
{
    const auto r = rows(db, tr,
                        QStringLiteral("SELECT I.RDB$INDEX_NAME, S.RDB$FIELD_NAME FROM RDB$INDICES I"
                                       " JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME"
                                       " LEFT JOIN RDB$RELATION_CONSTRAINTS C ON C.RDB$INDEX_NAME = I.RDB$INDEX_NAME"
                                       " WHERE I.RDB$RELATION_NAME = ? AND I.RDB$UNIQUE_FLAG = 1"
                                       " AND I.RDB$EXPRESSION_BLR IS NULL AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0"
                                       " ORDER BY CASE WHEN C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' THEN 0 ELSE 1 END,"
                                       " I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION"),
                        {table});
    QList<QStringList> keys;
    QString index;
    for (const auto& x : r) {
        if (name(x.value(0)) != index) {
            index = name(x.value(0));
            keys.append(QStringList());
        }
        keys.last() << name(x.value(1));
    }
    return keys;
}

QList<QStringList> keysOf(Database* db, Transaction* tr, const QString& relation, int depth)
{
    if (depth > 16) return {};   // views over views this deep are not followed
    if (!isView(db, tr, relation)) return tableKeys(db, tr, relation);
    // A view row is one row of each table it joins: a key of each, every
    // column of it shown by a column of the view, together pick it.
    const auto contexts = rows(db, tr,
                               QStringLiteral("SELECT RDB$VIEW_CONTEXT, RDB$RELATION_NAME, COALESCE(RDB$CONTEXT_TYPE, 0)"
                                              " FROM RDB$VIEW_RELATIONS WHERE RDB$VIEW_NAME = ?"),
                               {relation});
    const auto columns = rows(db, tr,
                              QStringLiteral("SELECT RDB$FIELD_NAME, RDB$BASE_FIELD, RDB$VIEW_CONTEXT FROM RDB$RELATION_FIELDS"
                                             " WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
                              {relation});
    if (contexts.isEmpty()) return {};
    QList<QStringList> keys{QStringList()};
    for (const auto& c : contexts) {
        if (c.value(2).toInt() > 1) return {};   // a procedure's rows have no key
        QList<QStringList> shownKeys;
        for (const QStringList& base : keysOf(db, tr, name(c.value(1)), depth + 1)) {
            QStringList shown;
            for (const QString& k : base) {
                for (const auto& col : columns)
                    if (col.value(2).toInt() == c.value(0).toInt() && name(col.value(1)) == k) {
                        shown << name(col.value(0));
                        break;
                    }
            }
            if (shown.size() == base.size()) shownKeys << shown;
        }
        if (shownKeys.isEmpty()) return {};
        QList<QStringList> joined;
        for (const QStringList& k : keys)
            for (const QStringList& s : shownKeys) {
                QStringList both = k;
                for (const QString& col : s)
                    if (!both.contains(col)) both << col;
                if (joined.size() < 16) joined << both;   // a few keys are enough to find a row by
            }
        keys = joined;
    }
    return keys;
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

Reach reachOfWrite(Database* db, Transaction* tr, const QString& target, const Code& code)
{
    return walk(db, tr, target, false, code);
}

Reach reachOfCall(Database* db, Transaction* tr, const QString& routine, const Code& code)
{
    return walk(db, tr, routine, true, code);
}

Code codeOf(Database* db, Transaction* tr)
{
    Code code;
    const auto names = rows(db, tr,
                            QStringLiteral("SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE RDB$PACKAGE_NAME IS NULL"
                                           " UNION SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS WHERE RDB$PACKAGE_NAME IS NULL"
                                           " AND COALESCE(RDB$LEGACY_FLAG, 0) = 0 AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0"
                                           " UNION SELECT RDB$PACKAGE_NAME FROM RDB$PACKAGES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
                            {});
    for (const auto& x : names) code.callable.insert(name(x.value(0)));

    // What each relation reads (a view: its relations) and the code it runs
    // itself. A computed column's expression, a view's expression column and
    // a domain's check are the dependencies of the column's domain (field
    // source); an expression index's, of the index.
    const auto edges = rows(db, tr,
                            QStringLiteral("SELECT RDB$DEPENDENT_NAME, RDB$DEPENDED_ON_NAME, RDB$DEPENDED_ON_TYPE, RDB$PACKAGE_NAME"
                                           " FROM RDB$DEPENDENCIES WHERE RDB$DEPENDENT_TYPE = %1 AND RDB$DEPENDED_ON_TYPE IN %2"
                                           " UNION SELECT F.RDB$RELATION_NAME, D.RDB$DEPENDED_ON_NAME, D.RDB$DEPENDED_ON_TYPE,"
                                           " D.RDB$PACKAGE_NAME FROM RDB$RELATION_FIELDS F JOIN RDB$DEPENDENCIES D"
                                           " ON D.RDB$DEPENDENT_NAME = F.RDB$FIELD_SOURCE AND D.RDB$DEPENDENT_TYPE IN (3, 4)"
                                           " WHERE COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0 AND D.RDB$DEPENDED_ON_TYPE IN %3"
                                           " UNION SELECT I.RDB$RELATION_NAME, D.RDB$DEPENDED_ON_NAME, D.RDB$DEPENDED_ON_TYPE,"
                                           " D.RDB$PACKAGE_NAME FROM RDB$INDICES I JOIN RDB$DEPENDENCIES D"
                                           " ON D.RDB$DEPENDENT_NAME = I.RDB$INDEX_NAME AND D.RDB$DEPENDENT_TYPE = 6"
                                           " WHERE D.RDB$DEPENDED_ON_TYPE IN %3")
                                .arg(kView)
                                .arg(kKinds, kRoutineKinds),
                            {});
    QHash<QString, QSet<QString>> reads;   // relation -> relations it reads
    QHash<QString, QSet<QString>> runs;    // relation -> code it runs itself
    for (const auto& x : edges) {
        const int type = x.value(2).toInt();
        if (type == 0 || type == kView) reads[name(x.value(0))].insert(name(x.value(1)));
        else runs[name(x.value(0))].insert(dependedOn(x, 1, 3));
    }
    QSet<QString> relations(runs.keyBegin(), runs.keyEnd());
    for (auto it = reads.cbegin(); it != reads.cend(); ++it) relations.insert(it.key());
    for (const QString& start : relations) {
        QSet<QString> seen{start};
        QStringList work{start};
        QSet<QString> found;
        while (!work.isEmpty()) {
            const QString v = work.takeLast();
            found.unite(runs.value(v));
            for (const QString& d : reads.value(v))
                if (!seen.contains(d)) {
                    seen.insert(d);
                    work.append(d);
                }
        }
        if (!found.isEmpty()) code.runBy.insert(start, found);
    }
    return code;
}

QStringList namesIn(const QString& sql)
{
    QStringList out;
    const int n = sql.size();
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            for (++i; i < n; ++i)
                if (sql[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && sql[i + 1] == QLatin1Char('\'')) ++i;
                    else break;
                }
            ++i;
        } else if (c == QLatin1Char('"')) {
            QString q;
            for (++i; i < n; ++i) {
                if (sql[i] == QLatin1Char('"')) {
                    if (i + 1 < n && sql[i + 1] == QLatin1Char('"')) ++i;
                    else break;
                }
                q += sql[i];
            }
            ++i;
            out << q;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            i = sql.indexOf(QLatin1Char('\n'), i);
            if (i < 0) i = n;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            i = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = i < 0 ? n : i + 2;
        } else if (c.isLetter()) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$'))) ++j;
            out << sql.mid(i, j - i).toUpper();
            i = j;
        } else {
            ++i;
        }
    }
    return out;
}

QSet<QString> relationsReadBy(Database* db, Transaction* tr, const QString& relation)
{
    return readClosure(db, tr, relation);
}

bool isView(Database* db, Transaction* tr, const QString& relation)
{
    const auto r = rows(db, tr,
                        QStringLiteral("SELECT CASE WHEN RDB$VIEW_BLR IS NULL THEN 0 ELSE 1 END FROM RDB$RELATIONS"
                                       " WHERE RDB$RELATION_NAME = ?"),
                        {relation});
    return !r.isEmpty() && r.first().value(0).toInt() == 1;
}

QList<QStringList> rowKeys(Database* db, Transaction* tr, const QString& relation) { return keysOf(db, tr, relation, 0); }

} // namespace fw
