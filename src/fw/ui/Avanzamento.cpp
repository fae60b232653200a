/*
 * Progress reporting goes through a service that can be swapped. An Avanzamento takes the
 * installed service, or the built-in Qt one, when it is built. It calls inizio once, passo for
 * each step, and fine from its destructor. The Qt service opens one dialog for the outermost piece
 * of work only, and only with a QApplication and a display; it counts nesting so inner work reuses
 * that dialog. ProgressRecorder puts itself over the service that was installed and restores it
 * when destroyed, so recorders must end in the reverse order of their creation.
 */
#include "fw/ui/Avanzamento.h"
#include "fw/ui/Terminazione.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <algorithm>

namespace fw::ui {

namespace {
// Holds the installed service; nullptr means the default Qt service, which is built on first use.
ProgressService*& slot()
{
    static ProgressService* s = nullptr;
    return s;
}
QtProgressService& qtService()
{
    static QtProgressService s;
    return s;
}
// Windows need a real QApplication, not only a core application, and a display reported by
// displayDisponibile().
bool conFinestre() { return qobject_cast<QApplication*>(QCoreApplication::instance()) && displayDisponibile(); }
}

CursoreAttesa::CursoreAttesa()
{
    // Without windows m_attivo stays false and the destructor restores nothing. Nested objects
    // each push and pop Qt's override-cursor stack, so the cursor shown is the same.
    if (!conFinestre()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_attivo = true;
}

CursoreAttesa::~CursoreAttesa()
{
    if (m_attivo) QApplication::restoreOverrideCursor();
}

ProgressService* Avanzamento::current() { return slot() ? slot() : &qtService(); }
void Avanzamento::install(ProgressService* s) { slot() = s; }

// The service is fixed here, so a later install() does not reach work already begun. m_cursore is
// declared before m_servizio, so the cursor is set before inizio runs.
Avanzamento::Avanzamento(const QString& testo, qint64 totale) : m_servizio(current())
{
    m_servizio->inizio(testo, totale);
}

Avanzamento::~Avanzamento() { m_servizio->fine(); }

bool Avanzamento::passo(qint64 fatto)
{
    if (m_annullato) return false;
    // After a cancel the service is not asked again. A termination request cancels as well, even
    // when the service would go on.
    if (!m_servizio->passo(fatto) || terminazioneRichiesta()) m_annullato = true;
    return !m_annullato;
}

// The dialog repaints at most every 100 ms: asking for events on every row
// of a large answer would cost more than the work itself.
class QtProgressService::Dialogo : public QProgressDialog {
public:
    Dialogo(const QString& testo) : QProgressDialog(testo, QStringLiteral("Annulla"), 0, 0)
    {
        setWindowTitle(QStringLiteral("Attendere"));
        setWindowModality(Qt::ApplicationModal);
        setMinimumDuration(500);
        setAutoClose(false);
        setAutoReset(false);
        orologio.start();
    }
    QElapsedTimer orologio;
    // Starts one second in the past so the first passo always updates: 0 - (-1000) >= 100.
    qint64 ultimo = -1000;
};

QtProgressService::~QtProgressService() { delete m_dialogo; }

void QtProgressService::inizio(const QString& testo, qint64 totale)
{
    // Work inside work keeps the outer dialog.
    if (m_livello++ > 0 || !conFinestre()) return;
    // m_livello has already counted this call even when no dialog is made, so each fine() still
    // balances its inizio.
    m_totale = totale;
    m_dialogo = new Dialogo(testo);
    // QProgressDialog counts in int: large totals are shown in thousandths.
    m_dialogo->setRange(0, totale > 0 ? 1000 : 0);
    m_dialogo->setValue(0);
}

bool QtProgressService::passo(qint64 fatto)
{
    if (!m_dialogo) return true;
    const qint64 ora = m_dialogo->orologio.elapsed();
    if (ora - m_dialogo->ultimo >= 100) {
        m_dialogo->ultimo = ora;
        // Example: a total of 10,000,000 with fatto 5,000,000 gives 500, half the bar. Steps past
        // the total are held at 1000. An unknown total leaves the busy bar at 0.
        const int valore = m_totale > 0 ? int(std::clamp<qint64>(fatto * 1000 / m_totale, 0, 1000)) : 0;
        m_dialogo->setValue(valore);   // also shows the dialog once its delay has passed
        QCoreApplication::processEvents();
    }
    return !m_dialogo->wasCanceled();
}

void QtProgressService::fine()
{
    // A fine() with no open work still deletes, which is harmless on a null dialog.
    if (m_livello > 0 && --m_livello > 0) return;
    delete m_dialogo;
    m_dialogo = nullptr;
}

// Keeps the previous slot as it stood, nullptr included, so the destructor can put back the
// default service.
ProgressRecorder::ProgressRecorder() : m_prev(slot()) { Avanzamento::install(this); }
ProgressRecorder::~ProgressRecorder() { Avanzamento::install(m_prev); }

void ProgressRecorder::inizio(const QString& testo, qint64 totale)
{
    testi << testo;
    ++aperti;
}

bool ProgressRecorder::passo(qint64 fatto)
{
    ultimoPasso = fatto;
    ++passi;
    // With annullaAlPasso 5, steps below 5 go on and step 5 or any later one cancels.
    return annullaAlPasso < 0 || fatto < annullaAlPasso;
}

void ProgressRecorder::fine() { --aperti; }

} // namespace fw::ui
