#include "fw/ui/Terminazione.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <ibase.h>
#include <unistd.h>

namespace fw::ui {

namespace {

bool g_nonPresidiato = false;
Display g_display = Display::Reale;
volatile std::sig_atomic_t g_segnale = 0;
int g_pipe[2] = {-1, -1};

// Only async-signal-safe work here: record the signal, wake the loop.
extern "C" void gestoreSegnale(int segnale)
{
    g_segnale = segnale;
    if (g_pipe[1] >= 0) {
        const int salvato = errno;
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &c, 1);
        errno = salvato;
    }
}

// Every modal window ends as cancelled, so the code that waited goes on
// along its cancelled path to its next safe point.
void chiudiFinestreModali()
{
    QList<QWidget*> chiuse;
    while (QWidget* w = QApplication::activeModalWidget()) {
        if (chiuse.contains(w)) break;   // it would not close: do not spin
        chiuse << w;
        if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
        else w->close();
    }
}

// The Firebird client reacts to SIGTERM/SIGINT too: a thread of its own shuts
// every attachment down while the program is still ending its work (or already
// unloading), which can crash the exit. The program ends cleanly by itself, so
// that shutdown is refused; the normal exit closes the client.
extern "C" int rifiutaChiusuraPerSegnale(const int motivo, const int, void*)
{
    return motivo == fb_shutrsn_signal ? 1 : 0;
}

void svuotaPipe()
{
    char buf[16];
    while (g_pipe[0] >= 0 && ::read(g_pipe[0], buf, sizeof buf) > 0) {
    }
}

} // namespace

void setNonPresidiato(bool on) { g_nonPresidiato = on; }
void setDisplayPerProva(Display d) { g_display = d; }

bool displayDisponibile()
{
    if (g_display != Display::Reale) return g_display == Display::Presente;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const QString p = QGuiApplication::platformName();
    return p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

bool boxInterattivi() { return displayDisponibile() && !terminazioneRichiesta(); }
bool dialoghiInterattivi() { return boxInterattivi() && !g_nonPresidiato; }

bool terminazioneRichiesta() { return g_segnale != 0; }
int segnaleTerminazione() { return int(g_segnale); }
void azzeraTerminazione()
{
    svuotaPipe();
    g_segnale = 0;
}

void installaGestoreTerminazione()
{
    if (g_pipe[0] < 0) {
        if (::pipe(g_pipe) != 0) {
            g_pipe[0] = g_pipe[1] = -1;
        } else {
            for (int fd : g_pipe) {
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
                ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            }
        }
    }
    if (g_pipe[0] >= 0 && QCoreApplication::instance()) {
        static QSocketNotifier* notifier = nullptr;
        if (!notifier) {
            notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
            QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
                svuotaPipe();
                if (terminazioneRichiesta()) chiudiFinestreModali();
            });
            QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] { notifier = nullptr; });
        }
    }
    static const bool rifiuto = [] {
        ISC_STATUS stato[ISC_STATUS_LENGTH] = {};
        return fb_shutdown_callback(stato, rifiutaChiusuraPerSegnale, fb_shut_confirmation, nullptr) == 0;
    }();
    (void)rifiuto;
    struct sigaction sa = {};
    sa.sa_handler = gestoreSegnale;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

} // namespace fw::ui
