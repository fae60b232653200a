#pragma once
// EXECUTE PROCEDURE with parameters by name, read from the system tables.
#include "fw/db/Param.h"
#include <QList>
#include <QString>

namespace fw {

class Database;
class Transaction;

class StoredProc {
public:
    explicit StoredProc(Database* db = nullptr, Transaction* tr = nullptr) : m_db(db), m_tr(tr) {}
    QString storedProcName() const { return m_name; }
    void setStoredProcName(const QString& n) { m_name = n; m_prepared = false; }
    void setDatabase(Database* db) { m_db = db; m_prepared = false; }
    void setTransaction(Transaction* tr) { m_tr = tr; }
    void prepare();                       // reads the parameter lists
    Param& paramByName(const QString& name); // inputs and outputs
    QList<Param>& inputs() { return m_in; }
    QList<Param>& outputs() { return m_out; }
    void execProc();
private:
    Database* m_db;
    Transaction* m_tr;
    QString m_name;
    bool m_prepared = false;
    QList<Param> m_in, m_out;
};

} // namespace fw
