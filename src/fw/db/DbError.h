#pragma once
// A database error: the server's own text and its codes, so that callers can
// tell an update conflict or a lock conflict from any other failure.
#include <QString>
#include <QVector>
#include <stdexcept>

namespace fw {

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int sqlCode = 0, QVector<long> gdsCodes = {}, int systemError = 0);
    const QString& message() const { return m_message; }
    int sqlCode() const { return m_sqlCode; }
    const QVector<long>& gdsCodes() const { return m_gds; }
    long gdsCode() const { return m_gds.isEmpty() ? 0 : m_gds.first(); }
    bool hasCode(long code) const { return m_gds.contains(code); }
    bool isUpdateConflict() const;   // concurrent update of the same record
    bool isLockConflict() const;     // any lock/deadlock conflict (update conflict included)
    // The system's error number (errno) the server met on a file, such as a
    // full disk under a table it writes; 0 when the error is none of those.
    int systemError() const { return m_system; }
private:
    QString m_message;
    int m_sqlCode;
    QVector<long> m_gds;
    int m_system;
};

} // namespace fw
