/*
 * Starts a private Firebird server process for one test, on a free loopback port, with its own
 * root folder inside a temporary directory. The constructor first builds that root with
 * preparaRadice: copied package files, an empty databases.conf, a firebird.conf that names a local
 * security database, and that database made by isql-fb. It then calls avvia with up to five
 * kernel-chosen ports until one answers. avvia rewrites the tail of firebird.conf for each port
 * and keeps the process in m_processo. A positive m_pid marks a running server, and any failure
 * leaves its reason in m_errore.
 */
#include "ServerFirebird.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

const char* const kCartellaPacchetto = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
const char* const kPassword = "plumtrail";   // the program's built-in password

QString pacchetto(const QString& nome) { return QLatin1String(kCartellaPacchetto) + QLatin1Char('/') + nome; }

// A loopback port nobody listens on now (the kernel's choice).
int portaLibera()
{
    // Binding to port 0 makes the kernel pick a port, which getsockname then reads back. The
    // socket is closed at once, so the port is only known to be free at that moment. Any failure
    // returns 0.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t l = sizeof a;
    int porta = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &l) == 0)
        porta = ntohs(a.sin_port);
    ::close(s);
    return porta;
}

// A successful connect means something is listening on the port; avvia polls this to know when the
// server is ready.
bool risponde(int porta)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(quint16(porta));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

bool copia(const QString& da, const QString& a, QString& errore)
{
    // QFile::copy does not overwrite an existing file, so the destination is removed first.
    QFile::remove(a);
    if (QFile::copy(da, a)) return true;   // the content, also through a symbolic link
    errore = QStringLiteral("copia non riuscita: ") + da;
    return false;
}

QProcessEnvironment ambiente(const QString& radice)
{
    // FIREBIRD points the engine at this root and FIREBIRD_LOCK keeps its lock files inside it.
    // Inherited ISC_USER and ISC_PASSWORD are dropped so they reach neither isql-fb nor the
    // server.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), radice);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), radice + QStringLiteral("/lock"));
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    return env;
}

} // namespace

ServerFirebird::ServerFirebird()
{
    if (!m_radice.isValid()) {
        m_errore = QStringLiteral("cartella temporanea non creata");
        return;
    }
    // When the root cannot be prepared, no port is tried and m_errore keeps the reason.
    if (!preparaRadice()) return;
    // Another process may take the port between the choice and the start.
    for (int tentativo = 0; tentativo < 5 && !avviato(); ++tentativo) {
        const int porta = portaLibera();
        // A port of 0 still uses up one of the five attempts. A failed avvia leaves m_pid at -1,
        // so the loop goes on.
        if (porta > 0) avvia(porta);
    }
}

ServerFirebird::~ServerFirebird() { ferma(); }

QString ServerFirebird::nome(const QString& file) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(m_porta).arg(file);
}

bool ServerFirebird::preparaRadice()
{
    const QString r = m_radice.path();
    QDir().mkpath(r + QStringLiteral("/intl"));
    QDir().mkpath(r + QStringLiteral("/lock"));
    if (!copia(pacchetto(QStringLiteral("plugins.conf")), r + QStringLiteral("/plugins.conf"), m_errore)) return false;
    if (!copia(pacchetto(QStringLiteral("firebird.msg")), r + QStringLiteral("/firebird.msg"), m_errore)) return false;
    // A real copy: the engine finds the character sets (WIN1252) beside the
    // library's real location, which a link would move back to the package.
    if (!copia(pacchetto(QStringLiteral("intl/libfbintl.so")), r + QStringLiteral("/intl/libfbintl.so"), m_errore)) return false;
    if (!copia(pacchetto(QStringLiteral("intl/fbintl.conf")), r + QStringLiteral("/intl/fbintl.conf"), m_errore)) return false;
    QFile databases(r + QStringLiteral("/databases.conf"));
    // Truncate empties the file, so databases.conf always exists and is empty.
    if (!databases.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_errore = QStringLiteral("databases.conf non scritto");
        return false;
    }
    databases.close();

    // The security database, made with the embedded engine under this root.
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
        m_errore = QStringLiteral("isql-fb non trovato");
        return false;
    }
    // The copy and the appended SecurityDatabase line come before isql-fb runs, so the embedded
    // engine, which runs with FIREBIRD set to this root, reads them.
    if (!copia(pacchetto(QStringLiteral("firebird.conf")), r + QStringLiteral("/firebird.conf"), m_errore)) return false;
    {
        QFile conf(r + QStringLiteral("/firebird.conf"));
        if (!conf.open(QIODevice::Append)) {
            m_errore = QStringLiteral("firebird.conf non scritto");
            return false;
        }
        conf.write(QStringLiteral("\nSecurityDatabase = %1/security3.fdb\n").arg(r).toUtf8());
    }
    QProcess p;
    p.setProcessEnvironment(ambiente(r));
    p.setWorkingDirectory(r);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(isql, {QStringLiteral("-q")});
    if (!p.waitForStarted(10000)) {
        m_errore = QStringLiteral("isql-fb non avviato");
        return false;
    }
    p.write(QStringLiteral("CREATE DATABASE '%1/security3.fdb' USER 'SYSDBA';\n"
                           "CREATE USER SYSDBA PASSWORD '%2' USING PLUGIN Srp;\n"
                           "COMMIT;\n")
                .arg(r, QLatin1String(kPassword))
                .toUtf8());
    // Closing standard input lets isql-fb exit after the last statement.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        m_errore = QStringLiteral("isql-fb non ha finito");
        return false;
    }
    const QByteArray out = p.readAll();
    // Success needs a normal exit, code 0 and the database file on disk. The merged output is
    // added to the error text.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !QFile::exists(r + QStringLiteral("/security3.fdb"))) {
        m_errore = QStringLiteral("database di sicurezza non creato: ") + QString::fromLocal8Bit(out);
        return false;
    }
    return true;
}

bool ServerFirebird::avvia(int porta)
{
    const QString r = m_radice.path();
    // The port and the loopback address go through the configuration: the
    // command line's port would make the server listen on every address.
    {
        QFile conf(r + QStringLiteral("/firebird.conf"));
        if (!conf.open(QIODevice::ReadOnly)) return false;
        QByteArray testo = conf.readAll();
        conf.close();
        // Everything from the marker on is cut before new lines are added, so each retry replaces
        // the previous port instead of stacking lines. The first call only appends; later calls
        // truncate at the marker, then append.
        const int segno = testo.indexOf("\n# test server\n");
        if (segno >= 0) testo.truncate(segno);
        testo += QStringLiteral("\n# test server\nRemoteBindAddress = 127.0.0.1\nRemoteServicePort = %1\n").arg(porta).toUtf8();
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
        conf.write(testo);
    }
    // The search is limited to /usr/sbin.
    QString server = QStandardPaths::findExecutable(QStringLiteral("firebird"), {QStringLiteral("/usr/sbin")});
    if (server.isEmpty()) {
        m_errore = QStringLiteral("/usr/sbin/firebird non trovato (firebird3.0-server)");
        return false;
    }
    m_processo = std::make_unique<QProcess>();
    QProcess& p = *m_processo;
    p.setProcessEnvironment(ambiente(r));
    p.setWorkingDirectory(r);
    // Both streams append to server.log, which is read into m_errore if the server never answers.
    p.setStandardOutputFile(r + QStringLiteral("/server.log"), QIODevice::Append);
    p.setStandardErrorFile(r + QStringLiteral("/server.log"), QIODevice::Append);
    // It dies with the test process, whatever ends it.
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    p.start(server, {});
    if (!p.waitForStarted(10000) || p.processId() <= 0) {
        m_errore = QStringLiteral("server non avviato");
        // m_pid is not set on this path, so avviato() stays false.
        m_processo.reset();
        return false;
    }
    // The process id is stored before polling so that ferma can stop the process if it never
    // answers.
    m_pid = pid_t(p.processId());
    m_porta = porta;
    for (int i = 0; i < 200; ++i) {   // at most 20 seconds
        if (risponde(porta)) return true;
        // waitForFinished returns true only when the process has ended. Each round therefore waits
        // at most about 100 ms unless the port answers first.
        if (p.waitForFinished(100)) break;   // ended: the port was taken
    }
    QFile log(r + QStringLiteral("/server.log"));
    m_errore = QStringLiteral("il server non risponde sulla porta %1").arg(porta);
    if (log.open(QIODevice::ReadOnly)) m_errore += QStringLiteral(": ") + QString::fromLocal8Bit(log.readAll());
    // ferma resets m_pid to -1, so the constructor moves on to another port.
    ferma();
    return false;
}

void ServerFirebird::ferma()
{
    if (m_pid <= 0) return;
    const pid_t pid = m_pid;
    // m_pid is cleared before stopping, so a second call, for example from the destructor after an
    // explicit ferma, returns at once.
    m_pid = -1;
    if (m_processo->state() != QProcess::NotRunning) {
        ::kill(pid, SIGTERM);
        if (!m_processo->waitForFinished(10000)) {
            ::kill(pid, SIGKILL);
            m_processo->waitForFinished(5000);
        }
    }
    m_processo.reset();
}

} // namespace testsupport
