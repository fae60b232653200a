/*
 * Writes a print's PDF through a raw file descriptor, so that a failed write keeps the system's
 * errno rather than a generic error. apri makes the folder and claims a name by opening
 * "<base>.pdf.parziale" and taking an exclusive flock on it. It checks that the locked file is
 * still the one at that path. Bytes then go through Descrittore into that descriptor, and scritto
 * turns a stored errno into a message. The calls run apri, then writes through file(), then either
 * completa (rename to ".pdf", optional ".txt", lock released) or scarta, which the destructor also
 * runs. Only the first failure's message is ever kept.
 */
#include "Uscita.h"
#include "fw/platform/Cartelle.h"
#include "Intero.h"
#include <QDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cm32l6 {

namespace {

constexpr int Nomi = 1000;   // prints of one project at the same time, and more

QString sistema(int numero)
{
    return fw::platform::motivoSistema(numero);
}

// Writes go to the file as they come; a failure keeps the system's reason.
class Descrittore : public QIODevice {
public:
    // Unbuffered, so every write reaches writeData at once. Descrittore never closes m_fd:
    // closing, and with it the lock, stays with Uscita::chiudi.
    explicit Descrittore(int fd) : m_fd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    // The errno of the first failed write. Once it is set, every later write does nothing and
    // answers -1.
    int errore = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* dati, qint64 n) override
    {
        qint64 fatto = 0;
        // Loops until all n bytes are out and retries EINTR. A write returning 0 is taken as
        // ENOSPC: with n=100, writes of 60 then 0 leave errore=ENOSPC and answer -1.
        while (fatto < n && errore == 0) {
            const ssize_t w = ::write(m_fd, dati + fatto, size_t(n - fatto));
            if (w > 0) fatto += w;
            else if (w < 0 && errno == EINTR) continue;
            else errore = w < 0 ? errno : ENOSPC;
        }
        return errore ? -1 : n;
    }

private:
    int m_fd;
};

} // namespace

Uscita::~Uscita()
{
    scarta();
}

bool Uscita::fallito(const QString& percorso, const QString& motivo)
{
    // Only the first failure is recorded; the false return lets callers write "return
    // fallito(...)".
    if (m_errore.isEmpty()) m_errore = intero::impossibileScrivere(percorso, motivo);
    return false;
}

bool Uscita::apri(const QString& cartella, const QString& nome)
{
    // The folder, and every missing one above it, one by one: the first that
    // cannot be made is the one named.
    const QString assoluta = QDir::cleanPath(QDir(cartella).absolutePath());
    // The path is rebuilt from the root, one part at a time: "/a/b" checks "/a", then "/a/b".
    const QStringList parti = assoluta.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString tratto;
    for (const QString& p : parti) {
        tratto += QLatin1Char('/') + p;
        const QByteArray t = QFile::encodeName(tratto);
        struct stat s {};
        if (::stat(t.constData(), &s) == 0) {
            if (!S_ISDIR(s.st_mode)) return fallito(tratto, sistema(ENOTDIR));
            continue;
        }
        // EEXIST is tolerated because another process may make the same folder between stat and
        // mkdir.
        if (::mkdir(t.constData(), 0777) != 0 && errno != EEXIST) return fallito(tratto, sistema(errno));
    }
    int ritenti = 0;
    // Tries nome, then nome-2, up to nome-1000.
    for (int n = 1; n <= Nomi; ++n) {
        const QString questo = n == 1 ? nome : nome + QStringLiteral("-%1").arg(n);
        const QString base = assoluta + QLatin1Char('/') + questo;
        const QString parziale = base + QStringLiteral(".pdf.parziale");
        const QByteArray p = QFile::encodeName(parziale);
        // No O_TRUNC, so a file another print holds is never emptied before the lock is tested;
        // truncation waits until the lock is held.
        const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return fallito(base + QStringLiteral(".pdf"), sistema(errno));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);   // another print writes under this name
            continue;
        }
        struct stat aperto {}, ora {};
        if (::fstat(fd, &aperto) != 0 || ::stat(p.constData(), &ora) != 0 || aperto.st_ino != ora.st_ino ||
            aperto.st_dev != ora.st_dev) {
            // Put in its place by its print meanwhile: this name is free again.
            ::close(fd);
            // Decrementing n retries the same name. At most 9 such retries are allowed across all
            // names, after which a moved name is skipped.
            if (++ritenti < 10) --n;
            continue;
        }
        if (::ftruncate(fd, 0) != 0) {
            const int e = errno;
            ::close(fd);
            return fallito(base + QStringLiteral(".pdf"), sistema(e));
        }
        m_file = std::make_unique<Descrittore>(fd);
        m_fd = fd;
        m_nome = questo;
        m_base = base;
        m_parziale = parziale;
        // An earlier finished copy and its status line go as soon as the name is claimed.
        QFile::remove(base + QStringLiteral(".pdf"));
        QFile::remove(base + QStringLiteral(".txt"));
        return true;
    }
    // Every candidate name was locked, so the plain name is reported with EBUSY.
    return fallito(assoluta + QLatin1Char('/') + nome + QStringLiteral(".pdf"), sistema(EBUSY));
}

QIODevice* Uscita::file()
{
    return m_file.get();
}

bool Uscita::scritto()
{
    // Answers false without a message when apri never succeeded, or after completa or scarta.
    if (m_fd < 0 || !m_file) return false;
    const int e = static_cast<Descrittore*>(m_file.get())->errore;
    return e == 0 || fallito(pdf(), sistema(e));
}

bool Uscita::completa(const QString& avviso)
{
    // A second call after success does nothing and answers true.
    if (m_completa) return true;
    if (!scritto()) return false;
    // The device goes before the rename, but the descriptor stays open, so the lock holds until
    // chiudi runs after the ".txt".
    m_file.reset();
    if (::rename(QFile::encodeName(m_parziale).constData(), QFile::encodeName(pdf()).constData()) != 0)
        return fallito(pdf(), sistema(errno));
    m_parziale.clear();
    m_completa = true;
    // The preview's status line, where a window would show it.
    if (!avviso.isEmpty()) {
        QFile stato(m_base + QStringLiteral(".txt"));
        // A failed status line records the error but leaves the PDF in place; the return then
        // answers false.
        if (!stato.open(QIODevice::WriteOnly) || stato.write(avviso.toUtf8() + '\n') < 0 || !stato.flush())
            fallito(stato.fileName(), fw::platform::motivoFile(stato));
    }
    chiudi();
    return m_errore.isEmpty();
}

void Uscita::scarta()
{
    // Nothing to do when nothing was claimed. After completa, m_fd is -1, so the destructor keeps
    // the finished PDF.
    if (m_fd < 0) return;
    m_file.reset();
    if (!m_parziale.isEmpty()) ::unlink(QFile::encodeName(m_parziale).constData());
    m_parziale.clear();
    chiudi();
}

void Uscita::chiudi()
{
    // Closing the descriptor releases the flock.
    if (m_fd >= 0) ::close(m_fd);   // the name is free for the next print
    m_fd = -1;
}

} // namespace cm32l6
