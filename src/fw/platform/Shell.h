#pragma once
// Opening a file with its program (the original's ShellExecute), and
// handing a message to the desktop's mail program. Tests may replace the
// opener and the mailer to record the calls. Every program the system
// starts is started here, and holds none of our descriptors (database and
// lock files above all) once it runs.
#include <QString>
#include <QStringList>
#include <functional>

namespace fw::platform {

class Shell {
public:
    // Opens file (with program when given, else the desktop's program for
    // it). False when the program could not be started, ended with an error
    // within the first two seconds, or the desktop has none for the file.
    // A program still running after two seconds counts as opened; when it
    // later ends with an error, failedLater is called (from the event loop).
    static bool open(const QString& file, const QString& program = QString(),
                     std::function<void()> failedLater = {});
    using Opener = std::function<bool(const QString& file, const QString& program)>;
    static void setOpener(Opener o);   // empty restores the desktop opener

    // A message for the person to look at and send: recipients, subject,
    // body and files attached (local paths).
    struct Mail {
        QStringList to;
        QString subject, body;
        QStringList attachments;
    };
    // Hands the message to the desktop's mail program (xdg-email). False
    // when there is none or it could not be started.
    static bool email(const Mail& mail);
    using Mailer = std::function<bool(const Mail& mail)>;
    static void setMailer(Mailer m);   // empty restores the desktop's mail program
    // The command line email() starts (program first); empty without xdg-email.
    static QStringList emailCommand(const Mail& mail);
};

} // namespace fw::platform
