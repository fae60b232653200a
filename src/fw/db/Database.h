#pragma once
// A connection to one Firebird database. The name is a file path (embedded
// engine, in-process) or "host:path" (passed to the client as it is).
// Parameter lines are "user_name=...", "password=...", "lc_ctype=...".
#include <QString>
#include <QStringList>
#include <QList>

namespace Firebird { class IAttachment; }

namespace fw {

class Transaction;

class Database {
public:
    Database() = default;
    explicit Database(const QString& name) : m_name(name) {}
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString databaseName() const { return m_name; }
    void setDatabaseName(const QString& name) { m_name = name; }
    QStringList& params() { return m_params; }
    const QStringList& params() const { return m_params; }
    bool loginPrompt = false;          // kept for callers that set it; never prompts here
    int sqlDialect = 3;
    QString objectName;

    void connect();                    // throws DbError
    void disconnect();                 // rolls back what is still open
    bool connected() const { return m_att != nullptr; }
    void setConnected(bool on) { on ? connect() : disconnect(); }
    void createDatabase();             // page size 4096, dialect 3; leaves it connected

    Transaction* defaultTransaction() const { return m_defaultTr; }
    void setDefaultTransaction(Transaction* t) { m_defaultTr = t; }

    // Runs one statement outside any dataset (DDL, EXECUTE BLOCK ...).
    void executeImmediate(const QString& sql, Transaction* tr = nullptr);

    Firebird::IAttachment* handle() const { return m_att; }
    QList<Transaction*> transactions() const { return m_transactions; }

private:
    friend class Transaction;
    QByteArray buildDpb(bool forCreate) const;
    QString m_name;
    QStringList m_params;
    Firebird::IAttachment* m_att = nullptr;
    Transaction* m_defaultTr = nullptr;
    QList<Transaction*> m_transactions;
};

} // namespace fw
