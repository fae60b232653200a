#pragma once
// A private Firebird server for one test: the Debian package's server binary
// started on a free loopback port with a root folder of its own (FIREBIRD,
// FIREBIRD_LOCK): copies of the package's firebird.conf and plugins.conf, a
// security database made with the embedded engine that holds SYSDBA with the
// program's default password, the message file and a real copy of the
// character-set library. Nothing of the machine's own server is touched.
// The destructor stops it by its process id; it also dies with the test.
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <sys/types.h>

class QProcess;

namespace testsupport {

class ServerFirebird {
public:
    ServerFirebird();
    ~ServerFirebird();
    ServerFirebird(const ServerFirebird&) = delete;
    ServerFirebird& operator=(const ServerFirebird&) = delete;

    bool avviato() const { return m_pid > 0; }
    QString errore() const { return m_errore; }   // why it did not start
    int porta() const { return m_porta; }
    pid_t pid() const { return m_pid; }
    // The connection name of a database file served by it.
    QString nome(const QString& file) const;
    // Stops it (SIGTERM, then SIGKILL); bounded; done once.
    void ferma();

private:
    bool preparaRadice();
    bool avvia(int porta);
    QTemporaryDir m_radice;
    QString m_errore;
    int m_porta = 0;
    pid_t m_pid = -1;
    std::unique_ptr<QProcess> m_processo;
};

} // namespace testsupport
