#pragma once
// A dataset over a whole table or view ("SELECT * FROM"). Edits are written
// at once as INSERT, UPDATE or DELETE on the row's database key. Like a
// query, open() reads the first rows and keeps the cursor for the rest, which
// navigation reads as it needs them (all of them for recordCount and last).
// What it shows is the table as it was when opened plus its own changes, as
// if it had read everything at open: its own rows are told apart when the
// cursor meets them, and a write of another statement on the same
// transaction that may reach the table makes it read the rest first. On a
// read-committed transaction the rest is read on a snapshot taken at open.
#include "fw/data/DataSet.h"
#include <QSet>
#include <memory>

namespace Firebird { class ITransaction; }

namespace fw {

class Database;
class Transaction;
class Statement;

class Table : public DataSet {
public:
    explicit Table(Database* db = nullptr, Transaction* tr = nullptr);
    ~Table() override;

    QString tableName() const { return m_name; }
    void setTableName(const QString& n);
    Database* database() const { return m_db; }
    void setDatabase(Database* db)
    {
        close();
        m_db = db;
        m_kindResolved = false;
    }
    Transaction* transaction() const;
    void setTransaction(Transaction* tr) { close(); m_tr = tr; }
    QString orderBy;                   // optional "A, B" for the opening select
    IndexDefs& indexDefs() { return m_indexDefs; }

    bool exists();
    void createTable();                // from fieldDefs() and indexDefs()
    void deleteTable();
    void emptyTable();

    static QString quoteName(const QString& n);  // plain upper-case names stay bare, reserved words are quoted
    static QString sqlType(const FieldDef& d);

    void transactionGone(Transaction* t) override;
    // Whether a write reaching these relations may change what it shows.
    bool showsAnyOf(const QSet<QString>& relations);

protected:
    void internalOpen() override;
    void internalClose() override;
    void fetchRecords(int count) override;
    void internalPost(Record& rec, bool inserting, const Record* old) override;
    void internalDelete(const Record& rec) override;
    QVariant recordKey(int i) const override { return m_records[size_t(i)].key; }   // the row's database key

private:
    Transaction* ready();
    void run(const QString& sql, const QVariantList& vals, QVector<QVariant>* out = nullptr);
    void stopReading();
    void checkKey(const Record& rec) const;
    void resolveKind();
    QStringList keyColumns() const;
    QList<QVector<QVariant>> rowsByKey(const QStringList& key, const QVariantList& values, bool whole);
    void identifyNewRow(Record& rec, const QVector<QVariant>& returned, const QSet<QByteArray>& before);
    void endSnapshot();
    bool m_kindResolved = false;
    bool m_view = false;
    QList<QStringList> m_keys;             // a view's sets of columns that pick one row (resolved with the kind)
    bool m_shownResolved = false;
    QSet<QString> m_shown;                 // the relations its rows come from
    Database* m_db = nullptr;
    Transaction* m_tr = nullptr;
    Transaction* m_boundTr = nullptr;
    QString m_name;
    IndexDefs m_indexDefs;
    std::unique_ptr<Statement> m_cursor;   // while rows remain to be read
    // On a read-committed transaction that has not written, the rest is read
    // on a snapshot taken at open, so that what others commit meanwhile
    // neither hides a row nor brings one twice.
    Firebird::ITransaction* m_snapshot = nullptr;
    // Database keys of the rows this table wrote while its cursor was open:
    // the cursor may still come across them, and they are already here.
    // (Through a view the rest is read before an insert instead: the
    // trigger may store the row elsewhere than the values tell.)
    QSet<QByteArray> m_written;
};

} // namespace fw
