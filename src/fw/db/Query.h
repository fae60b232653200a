#pragma once
// A dataset over one SQL statement. The SQL is a list of lines; ":NAME"
// parameters are bound by name. open() reads the first rows and keeps the
// cursor for the rest, which navigation reads into the cache as it needs them
// (all of them for recordCount and last); once the answer is read to its end
// the statement is freed.
// Opening or executing starts the transaction when it is not active and
// connects the database when it is not connected.
#include "fw/data/DataSet.h"
#include "fw/db/Param.h"
#include "fw/db/SqlText.h"
#include <memory>

namespace fw {

class Database;
class Transaction;
class UpdateSql;
class Statement;

class Query : public DataSet {
public:
    explicit Query(Database* db = nullptr, Transaction* tr = nullptr);
    ~Query() override;

    SqlText& sql() { return m_sql; }
    const SqlText& sql() const { return m_sql; }
    QString sqlText() const { return m_sql.text(); }

    Database* database() const { return m_db; }
    void setDatabase(Database* db);
    Transaction* transaction() const;
    void setTransaction(Transaction* tr);

    // Parameters, parsed from the SQL text
    Param& paramByName(const QString& name);
    Param* findParam(const QString& name);
    int paramCount();
    QList<Param>& params();

    void execSQL();
    qint64 rowsAffected() const;
    // Values returned by EXECUTE PROCEDURE or RETURNING in execSQL, by column.
    QVariant returnValue(const QString& name) const;
    const QVector<QVariant>& returnValues() const { return m_returned; }

    // Forward only: rows already passed are dropped and the query cannot move back.
    bool unidirectional = false;
    // ":NAME" in the text is a parameter. Off, the text goes to the server as
    // written (PSQL blocks whose ":X" are their own variables).
    bool paramCheck = true;
    bool cachedUpdates = false;      // edits stay in memory only
    // execSQL keeps its prepared statement for the next call while the text,
    // database and transaction stay the same (a statement run once per row).
    // It is freed by a change of text, database or transaction and with the
    // query; while kept it holds its tables in use, so only short-lived
    // queries set this.
    bool keepPrepared = false;
    void setUpdateObject(UpdateSql* u) { m_update = u; }
    UpdateSql* updateObject() const { return m_update; }
    bool canModify() const override { return cachedUpdates || m_update; }

    void transactionGone(Transaction* t) override;

protected:
    void internalOpen() override;
    void internalClose() override;
    void internalPost(Record& rec, bool inserting, const Record* old) override;
    void internalDelete(const Record& rec) override;
    void fetchRecords(int count) override;
    // The primary key of the one table the answer comes from, when every
    // column of that key is in the answer.
    QVariant recordKey(int i) const override;

private:
    void ensureParams();
    void sqlChanged();
    QVariantList boundValues(const QStringList& names) const;
    void prepareConnection(Transaction*& tr);
    void runUpdate(const SqlText& text, const Record* rec, const Record* old);
    SqlText m_sql;
    Database* m_db = nullptr;
    Transaction* m_tr = nullptr;
    Transaction* m_boundTr = nullptr;
    QList<Param> m_params;
    QStringList m_paramOrder;
    QString m_positional;
    bool m_paramsParsed = false;
    bool m_parsedWithCheck = true;
    mutable qint64 m_rowsAffected = 0;
    mutable bool m_rowsPending = false;     // asked of the kept statement when wanted
    void dropPrepared();
    QVector<QVariant> m_returned;
    FieldDefs m_returnedDefs;
    UpdateSql* m_update = nullptr;
    std::unique_ptr<Statement> m_cursor;   // while rows remain to be read
    std::unique_ptr<Statement> m_prepared; // kept by execSQL (keepPrepared)
    const void* m_preparedFor[2] = {nullptr, nullptr};   // its attachment and transaction
    void resolveKey() const;
    mutable bool m_keyResolved = false;
    mutable QVector<int> m_keyFields;
};

// The three statements that write a query's edits (":FIELD" new value,
// ":OLD_FIELD" value before the edit).
class UpdateSql {
public:
    SqlText modifySQL, insertSQL, deleteSQL;
    SqlText& sql(int kind) { return kind == 0 ? modifySQL : kind == 1 ? insertSQL : deleteSQL; }
};

} // namespace fw
