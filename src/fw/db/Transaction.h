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
    // statement writes, each of them that shows what the write may reach
    // reads its remaining rows (the writer itself keeps track of its own
    // rows). target: the table or view written, empty when not known (then
    // every one reads on).
    void addReading(Table* t);
    void removeReading(Table* t);
    bool hasReading() const { return !m_reading.isEmpty(); }
    void beforeWrite(const QString& target, const DataSet* writer);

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
    QHash<QString, QSet<QString>> m_reach;   // what a write to a relation reaches, asked once
};

// The transaction a dataset works in: tr, or db's default one; connects db
// and starts the transaction when needed. Throws DbError when either is missing.
Transaction* readyTransaction(Database* db, Transaction* tr);

} // namespace fw
