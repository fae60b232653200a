#pragma once
// Opening a file with its program (the original's ShellExecute). Tests may
// replace the opener to record the calls.
#include <QString>
#include <functional>

namespace fw::platform {

class Shell {
public:
    // Opens file (with program when given). True when it could be started.
    static bool open(const QString& file, const QString& program = QString());
    using Opener = std::function<bool(const QString& file, const QString& program)>;
    static void setOpener(Opener o);   // empty restores the desktop opener
};

} // namespace fw::platform
