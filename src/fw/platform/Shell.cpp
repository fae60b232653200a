#include "fw/platform/Shell.h"
#include "fw/platform/Paths.h"
#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace fw::platform {

namespace {
Shell::Opener& opener()
{
    static Shell::Opener o;
    return o;
}
}

void Shell::setOpener(Opener o) { opener() = std::move(o); }

bool Shell::open(const QString& file, const QString& program)
{
    if (opener()) return opener()(file, program);
    QString f = findCaseInsensitive(file);
    if (!program.isEmpty()) {
        QString prog = toLocalPath(program);
        if (QProcess::startDetached(prog, {f})) return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(f));
}

} // namespace fw::platform
