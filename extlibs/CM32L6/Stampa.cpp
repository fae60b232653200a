/*
 * Runs one print to the screen or to a PDF. The layout reports each closed page to chiusa, which
 * stores it in a Raccolta for the preview or hands it to the ScrittorePdf. avvia must come before
 * the feeding calls (pagina, righe, fineTabella). Each feeding call first checks fermata, then
 * uses vivo to keep the windows responsive and to notice a cancel. fine closes the layout and the
 * PDF, and mostra then waits on the preview or completes the PDF output. A cancel or an error
 * tears everything down through smonta, and every later call returns the stored code.
 */
#include "Stampa.h"
#include "Avanzamento.h"
#include "CM32L6.h"
#include "FinestraAnteprima.h"
#include "Raccolta.h"
#include "ScrittorePdf.h"
#include "Uscita.h"
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

namespace cm32l6 {

namespace {

// vivo processes events only when at least this much time has passed since it last did.
constexpr int Respiro = 100;   // milliseconds between two looks at the windows

QString titoloAnteprima(const QString& nome)
{
    return QStringLiteral("Anteprima di stampa - ") + nome;
}

} // namespace

Stampa::Stampa(const Progetto& progetto, bool schermo, const QString& cartella, const QString& titoloBox, QWidget* finestra)
    : m_impaginazione(schermo ? progetto : caratteriPdf(progetto)), m_schermo(schermo), m_cartella(cartella), m_finestra(finestra)
{
    m_impaginazione.chiusa = [this](const Pagina& p, int numero) { chiusa(p, numero); };
    // Without a QApplication there is no box, and every use of m_box is guarded.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        m_box = new Avanzamento(titoloBox.isEmpty() ? QStringLiteral("Stampa in corso...") : titoloBox, finestra);
        // The caller's windows wait while the print runs.
        m_box->setWindowModality(Qt::ApplicationModal);
        m_box->show();
    }
}

Stampa::~Stampa()
{
    // The preview is deleted first because it holds a reference to *m_raccolta, which is destroyed
    // after this body runs.
    delete m_anteprima.data();   // before the pages it draws from
    delete m_box.data();
}

int32_t Stampa::avvia()
{
    if (m_schermo) {
        m_raccolta = std::make_unique<Raccolta>();
        if (!m_raccolta->aperta()) {
            m_errore = m_raccolta->errore();
            return OUTPUT_FAILED;
        }
    } else {
        const Progetto& p = m_impaginazione.progetto();
        m_uscita = std::make_unique<Uscita>();
        // On failure m_pdf stays null and the reason is kept in m_errore.
        if (!m_uscita->apri(m_cartella, QFileInfo(p.file).completeBaseName())) {
            m_errore = m_uscita->errore();
            return OUTPUT_FAILED;
        }
        m_pdf = std::make_unique<ScrittorePdf>(m_uscita->file(), QSizeF(p.larghezza, p.altezza), QFileInfo(p.file).completeBaseName());
    }
    QCoreApplication::processEvents();   // the box shows at once
    // This starts the clock that vivo measures Respiro against.
    m_orologio.start();
    return 0;
}

void Stampa::chiusa(const Pagina& pagina, int)
{
    if (m_pdf) {
        // Each page on its way to the disk, so that a full disk is told at the call that filled it.
        const bool scritta = m_pdf->pagina(pagina);
        // A page is treated as failed if either the writer or the Uscita reports a failure; guasto
        // keeps only the first error.
        if (!m_uscita->scritto() || !scritta) guasto(m_uscita->errore());
        return;
    }
    // After smonta, or before avvia in screen mode, pages are dropped.
    if (!m_raccolta) return;
    if (!m_raccolta->aggiungi(pagina)) {
        guasto(m_raccolta->errore());
        return;
    }
    // Only the first page creates the preview; later pages just refresh it.
    if (m_anteprima) {
        m_anteprima->aggiorna();
        return;
    }
    // Page 1 is there: the person may look at it while the rest is laid out.
    creaAnteprima();
    if (m_box) {
        // The box stays above the preview and answers while the preview is the modal window.
        const bool visibile = m_box->isVisible();
        m_box->hide();
        m_box->setParent(m_anteprima, m_box->windowFlags());
        m_box->setWindowModality(Qt::NonModal);
        m_anteprima->show();
        if (visibile) {
            m_box->show();
            m_box->raise();
        }
    } else {
        m_anteprima->show();
    }
}

void Stampa::creaAnteprima()
{
    const Progetto& p = m_impaginazione.progetto();
    // The preview reads its pages from *m_raccolta, so it can only be made in screen mode, after
    // avvia.
    m_anteprima = new FinestraAnteprima(titoloAnteprima(QFileInfo(p.file).completeBaseName()), impaginazione(p), *m_raccolta,
                                        m_finestra);
    m_anteprima->setWindowModality(Qt::ApplicationModal);
}

bool Stampa::vivo()
{
    // Once cancelled, events are no longer processed here.
    if (m_annullata) return false;
    if (m_orologio.elapsed() >= Respiro) {
        QCoreApplication::processEvents();
        m_orologio.restart();
    }
    // Closing the preview counts as a cancel.
    const bool chiusaAnteprima = m_anteprima && !m_anteprima->isVisible();
    if ((m_box && m_box->annullata()) || chiusaAnteprima) annulla();
    return !m_annullata;
}

int32_t Stampa::fermata() const
{
    // An error takes precedence over a cancel. After fine has run, any further feeding call gets
    // BAD_JOB.
    return m_guasto ? OUTPUT_FAILED : m_annullata ? CANCELLED : m_finita ? BAD_JOB : 0;
}

void Stampa::annulla()
{
    m_annullata = true;
    smonta();
}

void Stampa::guasto(const QString& errore)
{
    // Only the first error is kept.
    if (m_guasto) return;
    m_guasto = true;
    m_errore = errore;
    smonta();
}

// Once m_raccolta and m_pdf are gone, chiusa ignores any further pages. The Uscita is kept but
// discards its half-written file.
void Stampa::smonta()
{
    delete m_anteprima.data();
    delete m_box.data();
    m_raccolta.reset();
    m_pdf.reset();
    if (m_uscita) m_uscita->scarta();   // a half PDF is removed at once
}

int32_t Stampa::pagina(const Cerca& variabili)
{
    if (const int32_t fermo = fermata()) return fermo;
    m_impaginazione.nuovaPagina(variabili);
    // Starting a new page can close the previous one, and chiusa may then report a write failure.
    if (m_guasto) return OUTPUT_FAILED;
    return vivo() ? 0 : CANCELLED;
}

int32_t Stampa::righe(const Cerca& campi)
{
    if (const int32_t fermo = fermata()) return fermo;
    const bool dentro = m_impaginazione.righe(campi);
    if (m_guasto) return OUTPUT_FAILED;
    if (!vivo()) return CANCELLED;
    // PAGE_FULL means the lines did not fit on the page.
    return dentro ? 0 : PAGE_FULL;
}

int32_t Stampa::fineTabella()
{
    if (const int32_t fermo = fermata()) return fermo;
    // The table has no closing lines: its end always fits.
    return vivo() ? 0 : CANCELLED;
}

void Stampa::testoBox(const QString& testo, int percento)
{
    // Once cancelled or finished, the box text is no longer updated.
    if (m_annullata || m_finita) return;
    if (m_box) m_box->imposta(testo, percento);
    vivo();
}

int32_t Stampa::fine()
{
    // A repeated fine returns the same outcome without doing the work again.
    if (m_finita) return m_guasto ? OUTPUT_FAILED : 0;
    m_finita = true;
    // A cancelled print returns 0 here; mostra is the call that reports CANCELLED.
    if (m_annullata || m_guasto) return m_guasto ? OUTPUT_FAILED : 0;
    // Closing the layout can close the last page through chiusa, so this must come before the PDF
    // end is written.
    m_impaginazione.chiudi();
    if (m_pdf) {
        const bool finito = m_pdf->fine();
        if (!m_uscita->scritto() || !finito) guasto(m_uscita->errore());
    }
    if (m_guasto) return OUTPUT_FAILED;
    // The writer is dropped but the Uscita stays, so that mostra can complete the output.
    delete m_box.data();
    m_pdf.reset();
    if (m_schermo) {
        if (!m_anteprima) {
            // Nothing was printed: the preview shows the empty print as it is.
            creaAnteprima();
            m_anteprima->show();
        }
        m_anteprima->completa(m_impaginazione.avviso());
    }
    return 0;
}

int32_t Stampa::mostra(const QString& nome, QWidget*)
{
    if (m_guasto) return OUTPUT_FAILED;
    if (m_annullata) return CANCELLED;
    if (!m_finita) return BAD_JOB;
    if (m_schermo) {
        if (!m_anteprima) return BAD_JOB;
        m_anteprima->setWindowTitle(titoloAnteprima(nome));
        if (!m_anteprima->isVisible()) m_anteprima->show();
        // A local loop waits until the preview finishes or is destroyed. It does not run at all if
        // the preview is already hidden.
        QEventLoop attesa;
        QObject::connect(m_anteprima.data(), &QDialog::finished, &attesa, &QEventLoop::quit);
        QObject::connect(m_anteprima.data(), &QObject::destroyed, &attesa, &QEventLoop::quit);
        if (m_anteprima->isVisible()) attesa.exec();
        return 0;
    }
    // If completing the output fails, the error is kept and the file is discarded.
    if (!m_uscita->completa(m_impaginazione.avviso())) {
        m_guasto = true;
        m_errore = m_uscita->errore();
        m_uscita->scarta();
        return OUTPUT_FAILED;
    }
    return 0;
}

} // namespace cm32l6
