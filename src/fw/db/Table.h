#pragma once
// A dataset over a whole table ("SELECT * FROM"). Edits are written at once
// as INSERT, UPDATE or DELETE on the row's database key.
#include "fw/data/DataSet.h"

namespace fw {

class Database;
class Transaction;

class Table : public DataSet {
public:
    explicit Table(Database* db = nullptr, Transaction* tr = nullptr);
    ~Table() override;

    QString tableName() const { return m_name; }
    void setTableName(const QString& n);
    Database* database() const { return m_db; }
    void setDatabase(Database* db) { close(); m_db = db; }
    Transaction* transaction() const;
    void setTransaction(Transaction* tr) { close(); m_tr = tr; }
    QString orderBy;                   // optional "A, B" for the opening select
    IndexDefs& indexDefs() { return m_indexDefs; }

    bool exists();
    void createTable();                // from fieldDefs() and indexDefs()
    void deleteTable();
    void emptyTable();

    static QString quoteName(const QString& n);  // plain upper-case names stay bare
    static QString sqlType(const FieldDef& d);

    void transactionGone(Transaction* t) override;

protected:
    void internalOpen() override;
    void internalPost(Record& rec, bool inserting, const Record* old) override;
    void internalDelete(const Record& rec) override;
    QVariant recordKey(int i) const override { return m_records[size_t(i)].key; }   // the row's database key

private:
    Transaction* ready();
    void run(const QString& sql, const QVariantList& vals, QVector<QVariant>* out = nullptr);
    Database* m_db = nullptr;
    Transaction* m_tr = nullptr;
    Transaction* m_boundTr = nullptr;
    QString m_name;
    IndexDefs m_indexDefs;
};

} // namespace fw
