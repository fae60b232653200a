#include "fw/platform/Shell.h"
#include "fw/platform/Paths.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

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

// Runs in the child between fork and exec (async-signal-safe calls only):
// every descriptor above the standard three is closed by the exec, so the
// program holds nothing of ours open: the embedded engine's database and
// lock files above all, which would otherwise stay locked for as long as
// the program runs. Marked rather than closed here: Qt's own pipe that
// reports a failed exec must live up to the exec.
void nienteEreditato()
{
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    // Kernels without close_range: every descriptor up to the limit.
    rlimit limite{};
    rlim_t fine = 65536;
    if (::getrlimit(RLIMIT_NOFILE, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY) fine = limite.rlim_cur;
    for (rlim_t fd = 3; fd < fine; ++fd) {
        const int flag = ::fcntl(int(fd), F_GETFD);
        if (flag >= 0 && !(flag & FD_CLOEXEC)) ::fcntl(int(fd), F_SETFD, flag | FD_CLOEXEC);
    }
}

// The one way a program is started: its own input empty, its output ours.
// Null when it could not be started.
std::unique_ptr<QProcess> avvia(const QString& programma, const QStringList& argomenti)
{
    auto p = std::make_unique<QProcess>();
    p->setProgram(programma);
    p->setArguments(argomenti);
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->setStandardInputFile(QProcess::nullDevice());
    p->setChildProcessModifier(nienteEreditato);
    p->start();
    if (!p->waitForStarted()) return nullptr;
    return p;
}

// A process still running, left to end on its own: not ended with the
// program (Qt's detached start would run it without the descriptor
// cleanup). fallitoDopo, when given, is called when it ends with an error.
void lascia(std::unique_ptr<QProcess> p, const std::function<void()>& fallitoDopo)
{
    QProcess* corrente = p.release();
    QObject::connect(corrente, &QProcess::finished, corrente, [corrente, fallitoDopo](int codice, QProcess::ExitStatus stato) {
        corrente->deleteLater();
        if ((stato != QProcess::NormalExit || codice != 0) && fallitoDopo) fallitoDopo();
    });
}

// xdg-open answers at once when it finds no program for the file (or the
// program does not start); with a program it may stay until the program
// ends. A program named by the settings is treated alike. Waited for this
// long: an answer by then is its verdict, no answer means the program is
// running.
constexpr int AttesaApertura = 2000;

bool avviaEAttendi(const QString& programma, const QStringList& argomenti, const std::function<void()>& fallitoDopo)
{
    std::unique_ptr<QProcess> p = avvia(programma, argomenti);
    if (!p) return false;
    // Waited in short steps, the windows repainting between them (no input
    // taken meanwhile).
    QElapsedTimer atteso;
    atteso.start();
    while (!p->waitForFinished(50) && p->state() != QProcess::NotRunning && atteso.elapsed() < AttesaApertura)
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (p->state() == QProcess::NotRunning) return p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
    lascia(std::move(p), fallitoDopo);
    return true;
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
    // Not waited for: a mail program started by it may stay open as long as the person likes.
    std::unique_ptr<QProcess> p = avvia(programma, c);
    if (!p) return false;
    lascia(std::move(p), {});
    return true;
}

bool Shell::open(const QString& file, const QString& program, std::function<void()> failedLater)
{
    if (opener()) return opener()(file, program);
    QString f = findCaseInsensitive(file);
    if (!program.isEmpty() && avviaEAttendi(toLocalPath(program), {f}, failedLater)) return true;
    // Started by Qt, xdg-open would count as opened even when it finds
    // nothing to open the file with: its own answer is waited for instead.
    // Without it there is no desktop program to ask.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (xdgOpen.isEmpty()) return false;
    return avviaEAttendi(xdgOpen, {f}, failedLater);
}

} // namespace fw::platform
