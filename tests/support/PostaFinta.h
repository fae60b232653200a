#pragma once
// A stand-in for the desktop's mail program: an "xdg-email" first on PATH
// that writes the arguments it was given, one per line, to a file. Without
// a program (senzaProgramma), PATH names only an empty folder. The previous
// PATH comes back when the object goes.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>

namespace testsupport {

class PostaFinta {
public:
    // cartella: an existing, empty folder of the test's own.
    explicit PostaFinta(const QString& cartella, bool senzaProgramma = false)
        : m_path(qgetenv("PATH")), m_argomenti(cartella + QStringLiteral("/argomenti.txt"))
    {
        if (!senzaProgramma) {
            QFile script(cartella + QStringLiteral("/xdg-email"));
            if (script.open(QIODevice::WriteOnly)) {
                script.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + QFile::encodeName(m_argomenti)
                             + ".tmp\" && /bin/mv \"" + QFile::encodeName(m_argomenti) + ".tmp\" \"" + QFile::encodeName(m_argomenti)
                             + "\"\n");
                script.close();
                script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        }
        qputenv("PATH", senzaProgramma ? QFile::encodeName(cartella) : QFile::encodeName(cartella) + ':' + m_path);
    }
    ~PostaFinta() { qputenv("PATH", m_path); }
    PostaFinta(const PostaFinta&) = delete;
    PostaFinta& operator=(const PostaFinta&) = delete;

    // The arguments of the call once the detached program has written them;
    // empty when it was not started.
    QStringList argomenti(int secondi = 30) const
    {
        QDeadlineTimer fine(secondi * 1000);
        while (!QFile::exists(m_argomenti) && !fine.hasExpired()) QThread::msleep(20);
        QFile f(m_argomenti);
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList a = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!a.isEmpty() && a.last().isEmpty()) a.removeLast();
        return a;
    }
    bool chiamato() const { return QFile::exists(m_argomenti); }

private:
    QByteArray m_path;
    QString m_argomenti;
};

} // namespace testsupport
