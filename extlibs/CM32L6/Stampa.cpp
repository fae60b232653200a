#include "Stampa.h"
#include "Avanzamento.h"
#include "CM32L6.h"
#include "FinestraAnteprima.h"
#include "Raccolta.h"
#include "ScrittorePdf.h"
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace cm32l6 {

namespace {

constexpr int Respiro = 100;   // milliseconds between two looks at the windows

QString titoloAnteprima(const QString& nome)
{
    return QStringLiteral("Anteprima di stampa - ") + nome;
}

} // namespace

Stampa::Stampa(const Progetto& progetto, bool schermo, const QString& cartella, const QString& titoloBox, QWidget* finestra)
    : m_impaginazione(progetto), m_schermo(schermo), m_cartella(cartella), m_finestra(finestra)
{
    m_impaginazione.chiusa = [this](const Pagina& p, int numero) { chiusa(p, numero); };
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        m_box = new Avanzamento(titoloBox.isEmpty() ? QStringLiteral("Stampa in corso...") : titoloBox, finestra);
        // The caller's windows wait while the print runs.
        m_box->setWindowModality(Qt::ApplicationModal);
        m_box->show();
    }
}

Stampa::~Stampa()
{
    delete m_anteprima.data();   // before the pages it draws from
    delete m_box.data();
}

int32_t Stampa::avvia()
{
    if (m_schermo) {
        m_raccolta = std::make_unique<Raccolta>();
        if (!m_raccolta->aperta()) return OUTPUT_FAILED;
    } else {
        QDir().mkpath(m_cartella);
        // Beside the final file, named after it, until the preview puts it in its place.
        m_file = std::make_unique<QTemporaryFile>(m_cartella + QLatin1Char('/') +
                                                  QFileInfo(m_impaginazione.progetto().file).completeBaseName() +
                                                  QStringLiteral("-XXXXXX.parziale"));
        if (!m_file->open()) return OUTPUT_FAILED;
        const Progetto& p = m_impaginazione.progetto();
        m_pdf = std::make_unique<ScrittorePdf>(m_file.get(), QSizeF(p.larghezza, p.altezza), QFileInfo(p.file).completeBaseName());
    }
    QCoreApplication::processEvents();   // the box shows at once
    m_orologio.start();
    return 0;
}

void Stampa::chiusa(const Pagina& pagina, int)
{
    if (m_pdf) {
        if (!m_pdf->pagina(pagina)) m_guasto = true;
        return;
    }
    if (!m_raccolta) return;
    if (!m_raccolta->aggiungi(pagina)) m_guasto = true;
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
    m_anteprima = new FinestraAnteprima(titoloAnteprima(QFileInfo(p.file).completeBaseName()), impaginazione(p), *m_raccolta,
                                        m_finestra);
    m_anteprima->setWindowModality(Qt::ApplicationModal);
}

bool Stampa::vivo()
{
    if (m_annullata) return false;
    if (m_orologio.elapsed() >= Respiro) {
        QCoreApplication::processEvents();
        m_orologio.restart();
    }
    const bool chiusaAnteprima = m_anteprima && !m_anteprima->isVisible();
    if ((m_box && m_box->annullata()) || chiusaAnteprima) annulla();
    return !m_annullata;
}

int32_t Stampa::fermata() const
{
    return m_annullata ? CANCELLED : m_finita ? BAD_JOB : 0;
}

void Stampa::annulla()
{
    m_annullata = true;
    delete m_anteprima.data();
    delete m_box.data();
    m_raccolta.reset();
    m_pdf.reset();
    m_file.reset();   // a half PDF is removed with it
}

int32_t Stampa::pagina(const Cerca& variabili)
{
    if (const int32_t fermo = fermata()) return fermo;
    m_impaginazione.nuovaPagina(variabili);
    return vivo() ? 0 : CANCELLED;
}

int32_t Stampa::righe(const Cerca& campi)
{
    if (const int32_t fermo = fermata()) return fermo;
    const bool dentro = m_impaginazione.righe(campi);
    if (!vivo()) return CANCELLED;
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
    if (m_annullata || m_finita) return;
    if (m_box) m_box->imposta(testo, percento);
    vivo();
}

int32_t Stampa::fine()
{
    if (m_finita) return 0;
    m_finita = true;
    if (m_annullata) return 0;
    m_impaginazione.chiudi();
    delete m_box.data();
    if (m_pdf) {
        if (!m_pdf->fine() || !m_file->flush()) m_guasto = true;
        m_pdf.reset();
    }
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
    if (m_annullata) return CANCELLED;
    if (!m_finita) return BAD_JOB;
    if (m_guasto) return OUTPUT_FAILED;
    if (m_schermo) {
        if (!m_anteprima) return BAD_JOB;
        m_anteprima->setWindowTitle(titoloAnteprima(nome));
        if (!m_anteprima->isVisible()) m_anteprima->show();
        QEventLoop attesa;
        QObject::connect(m_anteprima.data(), &QDialog::finished, &attesa, &QEventLoop::quit);
        QObject::connect(m_anteprima.data(), &QObject::destroyed, &attesa, &QEventLoop::quit);
        if (m_anteprima->isVisible()) attesa.exec();
        return 0;
    }
    const QString base = m_cartella + QLatin1Char('/') + nome;
    if (m_file) {
        m_file->close();
        QFile::remove(base + QStringLiteral(".pdf"));
        if (!m_file->rename(base + QStringLiteral(".pdf"))) return OUTPUT_FAILED;
        m_file->setAutoRemove(false);
        m_file.reset();
    }
    // The preview's status line, where a window would show it.
    QFile::remove(base + QStringLiteral(".txt"));
    const QString avviso = m_impaginazione.avviso();
    QFile stato(base + QStringLiteral(".txt"));
    if (!avviso.isEmpty() && stato.open(QIODevice::WriteOnly)) stato.write(avviso.toUtf8() + '\n');
    return 0;
}

} // namespace cm32l6
