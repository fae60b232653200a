#pragma once
// What the database's own catalogue tells about a table or view, for the
// datasets that must know where a write can land: which relations a write
// reaches (through triggers, foreign-key actions, the procedures they call, a
// view's tables), which relations a table or view shows, and which columns
// tell its rows apart. Every answer is read on the caller's transaction.
#include <QHash>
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

// Where the code a statement sets off may write.
struct Reach {
    QSet<QString> direct;   // where the write itself lands: the target, the tables of a view written
    QSet<QString> beyond;   // what the triggers and routines it runs may change (more than is written, never less)
    bool unknown = false;   // some of that code writes where the catalogue cannot tell (dynamic SQL, no source)
};

// A write to target: the target and a view's tables, and through their
// triggers (foreign-key actions among them) and the routines those call,
// at any depth, what else may change.
Reach reachOfWrite(Database* db, Transaction* tr, const QString& target);
// A call of a procedure, function or package: what its code may change.
Reach reachOfCall(Database* db, Transaction* tr, const QString& routine);

// The procedures, functions and packages a statement can call by name
// (legacy external functions run no SQL and are left out).
QSet<QString> routineNames(Database* db, Transaction* tr);
// The views whose rows come from running routines: each with those routines.
QHash<QString, QSet<QString>> routinesReadByViews(Database* db, Transaction* tr, const QSet<QString>& routines);

// The names a statement's text uses, outside literals and comments (a bare
// name upper-cased, as the server reads it), in order.
QStringList namesIn(const QString& sql);

// The relation and what its rows come from (a view's tables, views and
// procedures, at any depth).
QSet<QString> relationsReadBy(Database* db, Transaction* tr, const QString& relation);

bool isView(Database* db, Transaction* tr, const QString& relation);

// Each set of columns whose values pick exactly one row of the relation: its
// primary key first, then its unique keys; for a view, the keys of the tables
// it joins, through the view's columns that show them. Empty when the
// relation offers none.
QList<QStringList> rowKeys(Database* db, Transaction* tr, const QString& relation);

} // namespace fw
