#pragma once
// A folder on a small file system of its own, filled to the last byte, so
// that writing into it fails as on a full disk ("No space left on device").
// Mounting needs the right to (root in the test containers); without it
// valido() is false and the test skips the case.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

namespace testsupport {

class DiscoPieno {
public:
    // cartella: made when missing; what is already in it is hidden by the
    // mount. dimensione: the room of the file system ("64k", "3m"), for a
    // disk that fills while a large file is written.
    explicit DiscoPieno(const QString& cartella, const QString& dimensione = QStringLiteral("64k")) : m_cartella(cartella)
    {
        QDir().mkpath(cartella);
        m_montato = QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                                QStringLiteral("-o"), QStringLiteral("size=") + dimensione,
                                                                QStringLiteral("tmpfs"), cartella}) == 0;
    }
    ~DiscoPieno()
    {
        if (m_montato) QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), m_cartella});
    }
    DiscoPieno(const DiscoPieno&) = delete;
    DiscoPieno& operator=(const DiscoPieno&) = delete;

    bool valido() const { return m_montato; }
    // Fills what is left, after the files the test put there first.
    void riempi()
    {
        QFile f(m_cartella + QStringLiteral("/riempimento"));
        if (!f.open(QIODevice::WriteOnly)) return;
        const QByteArray blocco(1024, 'x');
        while (f.write(blocco) == blocco.size() && f.flush()) {
        }
    }

private:
    QString m_cartella;
    bool m_montato = false;
};

} // namespace testsupport
