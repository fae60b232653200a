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
    bool unknown = false;   // some of that code writes where the catalogue cannot tell (dynamic SQL, no source, a package)
};

// The code of a database that runs without a statement naming it, read from
// the whole catalogue at once.
struct Code {
    // What a statement can call by name: procedures, functions and packages
    // (legacy external functions run no SQL and are left out).
    QSet<QString> callable;
    // A relation -> the routines reading or writing it runs besides its
    // triggers: what its columns are computed by (a view's expressions
    // among them), its domains' checks, its expression indices; for a view,
    // also what the relations it reads run, at any depth. A packaged
    // routine is named by its package.
    QHash<QString, QSet<QString>> runBy;
};
Code codeOf(Database* db, Transaction* tr);

// A write to target: the target and a view's tables, and through their
// triggers (foreign-key actions and checks among them), the code in code's
// runBy and the routines all of these call, at any depth, what else may
// change. A package reached counts as unknown: what its routines touch is
// not told routine by routine.
Reach reachOfWrite(Database* db, Transaction* tr, const QString& target, const Code& code);
// A call of a procedure, function or package: what its code may change.
Reach reachOfCall(Database* db, Transaction* tr, const QString& routine, const Code& code);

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
