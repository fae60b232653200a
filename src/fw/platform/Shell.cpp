#include "fw/platform/Shell.h"
#include "fw/platform/Paths.h"
#include <QDesktopServices>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace fw::platform {

namespace {
Shell::Opener& opener()
{
    static Shell::Opener o;
    return o;
}
Shell::Mailer& mailer()
{
    static Shell::Mailer m;
    return m;
}
} // namespace

void Shell::setOpener(Opener o) { opener() = std::move(o); }
void Shell::setMailer(Mailer m) { mailer() = std::move(m); }

QStringList Shell::emailCommand(const Mail& mail)
{
    const QString programma = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (programma.isEmpty()) return {};
    QStringList c{programma, QStringLiteral("--utf8")};
    if (!mail.subject.isEmpty()) c << QStringLiteral("--subject") << mail.subject;
    if (!mail.body.isEmpty()) c << QStringLiteral("--body") << mail.body;
    for (const QString& a : mail.attachments) c << QStringLiteral("--attach") << a;
    for (const QString& t : mail.to)
        if (!t.trimmed().isEmpty()) c << t.trimmed();
    return c;
}

bool Shell::email(const Mail& mail)
{
    if (mailer()) return mailer()(mail);
    QStringList c = emailCommand(mail);
    if (c.isEmpty()) return false;
    const QString programma = c.takeFirst();
    // Detached: a mail program started by it may stay open as long as the person likes.
    return QProcess::startDetached(programma, c);
}

// xdg-open answers at once when it finds no program for the file (or the
// program does not start); with a program it may stay until the program
// ends. Waited for this long: an answer by then is its verdict, no answer
// means the program is running.
static constexpr int AttesaXdgOpen = 2000;

bool Shell::open(const QString& file, const QString& program)
{
    if (opener()) return opener()(file, program);
    QString f = findCaseInsensitive(file);
    if (!program.isEmpty()) {
        QString prog = toLocalPath(program);
        if (QProcess::startDetached(prog, {f})) return true;
    }
    // Started by Qt, xdg-open would count as opened even when it finds
    // nothing to open the file with: its own answer is waited for instead.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) return QDesktopServices::openUrl(QUrl::fromLocalFile(f));
    auto* p = new QProcess;
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->setStandardInputFile(QProcess::nullDevice());
    p->start(xdgOpen, {f});
    if (!p->waitForStarted()) {
        delete p;
        return false;
    }
    // Waited in short steps, the windows repainting between them (no input
    // taken meanwhile).
    QElapsedTimer atteso;
    atteso.start();
    while (!p->waitForFinished(50) && p->state() != QProcess::NotRunning && atteso.elapsed() < AttesaXdgOpen)
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (p->state() == QProcess::NotRunning) {
        const bool aperto = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
        delete p;
        return aperto;
    }
    // Still running with the program it started: left to end on its own.
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    return true;
}

} // namespace fw::platform
