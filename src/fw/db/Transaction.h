#pragma once
// A transaction with explicit parameters ("isc_tpb_concurrency",
// "isc_tpb_nowait", "read_committed", ...). Datasets opened on it start it
// when needed. Commit and rollback close those datasets; the retaining
// variants keep them and keep the snapshot.
#include <QString>
#include <QStringList>
#include <QHash>
#include <QList>
#include <QSet>
#include "fw/db/Catalog.h"

namespace Firebird { class ITransaction; }

namespace fw {

class Database;
class DataSet;
class Table;

class Transaction {
public:
    explicit Transaction(Database* db = nullptr);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    QStringList& params() { return m_params; }
    Database* defaultDatabase() const { return m_db; }
    void setDefaultDatabase(Database* db);
    QString objectName;

    void start();                 // StartTransaction
    void startTransaction() { start(); }
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    bool inTransaction() const { return m_tr != nullptr; }
    bool active() const { return inTransaction(); }
    void setActive(bool on);      // off commits (closing the datasets)

    Firebird::ITransaction* handle();   // starts when not yet started
    Firebird::ITransaction* rawHandle() const { return m_tr; }

    // Datasets bound to this transaction, closed when it ends.
    void registerDataSet(DataSet* ds);
    void unregisterDataSet(DataSet* ds);

    // Tables on this transaction whose answer is still being read: their
    // cursor goes on through the table as it is now. A row that another
    // statement moves behind such a cursor would never be shown, so before a
    // statement runs that may write, each of them that shows what the write
    // may reach reads its remaining rows; the writer itself does too when
    // its own triggers may move other rows. Where it cannot be told what is
    // written (routines whose writes the catalogue cannot follow, packaged
    // code, dynamic SQL, statements of unknown kind) every one reads on.
    void addReading(Table* t);
    void removeReading(Table* t);
    bool hasReading() const { return !m_reading.isEmpty(); }
    // A statement about to run: select when it answers rows (it writes only
    // through the routines it calls).
    void beforeStatement(const QString& sql, bool select, const DataSet* writer);
    // writer is about to write target with an INSERT, UPDATE or DELETE of its own.
    void beforeWrite(const QString& target, const DataSet* writer);
    // reader is about to read relation, whose rows may come from routines.
    void beforeRead(const QString& relation, const DataSet* reader);

    bool readCommitted() const;
    // Whether a table opened now may read on a snapshot: read committed, and
    // no statement that may write ran since the transaction started or last
    // committed or rolled back its work.
    bool readsOnSnapshot() const { return !m_wrote && readCommitted(); }

private:
    friend class Database;
    void closeDataSets();
    void detachFromDatabase();
    QByteArray buildTpb() const;
    Database* m_db = nullptr;
    QStringList m_params;
    Firebird::ITransaction* m_tr = nullptr;
    QList<DataSet*> m_dataSets;
    QList<Table*> m_reading;
    void readOn(const QString& target, const QSet<QString>& routines, const DataSet* writer, bool all);
    // Adds to called the routines that names call, directly or through the
    // relations they read; false when the catalogue could not be read.
    bool routinesCalled(const QStringList& names, QSet<QString>& called);
    bool knowCode();   // reads m_code once; false when the catalogue could not be read
    void forgetCatalog();
    void workEnded();
    bool m_wrote = false;
    QHash<QString, Reach> m_reach;           // what a write to a relation or a call of a routine reaches, asked once
    bool m_codeKnown = false;
    Code m_code;                             // the catalogue's code, read once
};

// The transaction a dataset works in: tr, or db's default one; connects db
// and starts the transaction when needed. Throws DbError when either is missing.
Transaction* readyTransaction(Database* db, Transaction* tr);

} // namespace fw
