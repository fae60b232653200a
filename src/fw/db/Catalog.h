#pragma once
// What the database's own catalogue tells about a table or view, for the
// datasets that must know where a write can land: which relations a write
// reaches (through triggers, foreign-key actions, the procedures they call, a
// view's tables), which relations a table or view shows, and which columns
// tell its rows apart. Every answer is read on the caller's transaction.
#include <QSet>
#include <QString>
#include <QStringList>

namespace fw {

class Database;
class Transaction;

// The table or view an INSERT, UPDATE, DELETE, UPDATE OR INSERT or MERGE
// statement writes, as the catalogue names it; empty for any other statement
// (what it writes is not known).
QString writeTarget(const QString& sql);

// The relations a write to target may change, target included: its triggers
// (foreign-key actions among them) and what they, and the procedures they
// call, depend on; a view's own tables. More than is written, never less.
QSet<QString> relationsWrittenThrough(Database* db, Transaction* tr, const QString& target);

// The relation and what its rows come from (a view's tables, views and
// procedures, at any depth).
QSet<QString> relationsReadBy(Database* db, Transaction* tr, const QString& relation);

bool isView(Database* db, Transaction* tr, const QString& relation);

// Columns whose values pick exactly one row of the relation: its primary key,
// else a unique key; for a view, the keys of the tables it joins, through the
// view's columns that show them. Empty when the relation offers none.
QStringList rowKey(Database* db, Transaction* tr, const QString& relation);

} // namespace fw
