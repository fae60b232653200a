/*
 * Shows one chart in a top-level window with buttons to print it, save it as PNG or PDF, and close
 * it. The constructor builds the view and buttons, sets default printer and file choosers that
 * callers may replace, and adds the window to a shared list of open chart windows. colloca reads
 * that list to step past windows already standing at the same point. Printing and PDF drawing
 * share disegnaSu, and both saves go through salva, which shows any failure in a box.
 */
#include "FinestraGrafico.h"
#include "fw/ui/Messages.h"
#include "Intero.h"
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace crpe {

namespace {

// The chart windows open now, for the cascade.
QList<QPointer<FinestraGrafico>>& aperte()
{
    // Closed windows delete themselves, so their QPointer turns null; each call drops those,
    // leaving only live windows.
    static QList<QPointer<FinestraGrafico>> finestre;
    finestre.removeAll(nullptr);
    return finestre;
}

// Writes `file` whole or not at all; a failure is told in a box.
bool salva(const QString& file, const std::function<bool(QIODevice&)>& scrivi)
{
    QString motivo;
    // On failure intero::scrivi fills motivo, which is shown under the file path in native
    // separators.
    if (intero::scrivi(file, scrivi, motivo)) return true;
    fw::ui::Messages::error(QStringLiteral("Impossibile scrivere il file ") + QDir::toNativeSeparators(file) +
                            QStringLiteral("\r\n") + motivo);
    return false;
}

} // namespace

FinestraGrafico::FinestraGrafico(QChart* grafico, const QString& titolo, QWidget* padre) : QWidget(padre, Qt::Window)
{
    // Deleting on close is what nulls this window's entry in aperte().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(titolo);
    m_vista = new QChartView(grafico, this);
    m_vista->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_vista, 1);
    auto* pulsanti = new QHBoxLayout;
    // Each button is parented to the window and connected with the window as context, and it goes
    // into the row in call order.
    auto pulsante = [&](const QString& testo, auto azione) {
        auto* b = new QPushButton(testo, this);
        connect(b, &QPushButton::clicked, this, azione);
        pulsanti->addWidget(b);
        return b;
    };
    pulsante(QStringLiteral("&Stampa..."), [this] { stampa(); });
    pulsante(QStringLiteral("Salva come &PNG..."), [this] { salvaPngConNome(); });
    pulsante(QStringLiteral("Salva come P&DF..."), [this] { salvaPdfConNome(); });
    pulsanti->addStretch(1);
    pulsante(QStringLiteral("&Chiudi"), [this] { close(); });
    layout->addLayout(pulsanti);

    // Defaults used by stampa and chiediFile; an empty function makes them return false or empty.
    ScegliStampante = [this](QPrinter& p) {
        QPrintDialog d(&p, this);
        d.setWindowTitle(QStringLiteral("Stampa grafico"));
        return d.exec() == QDialog::Accepted;
    };
    ScegliFile = [this](const QString& t, const QString& filtro) {
        return QFileDialog::getSaveFileName(this, t, QString(), filtro);
    };
    // Registered so that colloca in later windows can see this one.
    aperte().append(this);
}

void FinestraGrafico::colloca(QPoint richiesta)
{
    QPoint p = richiesta;
    // A step at a time past every other chart window standing there.
    for (bool occupato = true; occupato;) {
        occupato = false;
        for (const auto& f : aperte())
            if (f != this && f->isVisible() && f->pos() == p) {
                p += QPoint(Passo, Passo);
                occupato = true;
            }
    }
    move(p);
}

void FinestraGrafico::keyPressEvent(QKeyEvent* e)
{
    // Only a bare Esc closes; Esc with modifiers and every other key go to QWidget.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// The chart as it shows, scaled to the page's printable area.
void FinestraGrafico::disegnaSu(QPainter& p, const QPagedPaintDevice& pagina)
{
    // The printable area in device pixels at the device's DPI, placed at the painter's origin.
    const QRectF area(QPointF(0, 0), pagina.pageLayout().paintRectPixels(pagina.logicalDpiX()).size());
    // The visible viewport is scaled into the area without distortion.
    m_vista->render(&p, area, m_vista->viewport()->rect(), Qt::KeepAspectRatio);
}

bool FinestraGrafico::stampa()
{
    QPrinter stampante(QPrinter::HighResolution);
    stampante.setPageOrientation(QPageLayout::Landscape);
    stampante.setDocName(windowTitle());
    // False when no chooser is set or the person cancels.
    if (!ScegliStampante || !ScegliStampante(stampante)) return false;
    QPainter p;
    if (!p.begin(&stampante)) {
        fw::ui::Messages::error(QStringLiteral("Impossibile stampare su ") + stampante.printerName());
        return false;
    }
    disegnaSu(p, stampante);
    // The painter ends when it goes out of scope, which finishes the printed page.
    return true;
}

bool FinestraGrafico::salvaPng(const QString& file)
{
    // The view is grabbed at its on-screen size, so the PNG matches what the window shows.
    return salva(file, [this](QIODevice& uscita) { return m_vista->grab().save(&uscita, "PNG"); });
}

bool FinestraGrafico::salvaPdf(const QString& file)
{
    return salva(file, [this](QIODevice& uscita) {
        QPdfWriter pdf(&uscita);
        pdf.setTitle(windowTitle());
        pdf.setCreator(QStringLiteral("crpe32"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10)));
        QPainter p;
        // A failed begin or end makes salva report the file as not written.
        if (!p.begin(&pdf)) return false;
        disegnaSu(p, pdf);
        return p.end();
    });
}

QString FinestraGrafico::chiediFile(const QString& Titolo, const QString& Filtro, const QString& Estensione)
{
    QString file = ScegliFile ? ScegliFile(Titolo, Filtro) : QString();
    // "grafico" becomes "grafico.png"; "G.PNG" is kept as is.
    if (!file.isEmpty() && !file.endsWith(Estensione, Qt::CaseInsensitive)) file += Estensione;
    return file;
}

bool FinestraGrafico::salvaPngConNome()
{
    const QString file = chiediFile(QStringLiteral("Salva il grafico come immagine"), QStringLiteral("Immagine PNG (*.png)"),
                                    QStringLiteral(".png"));
    // An empty name means the person cancelled, and nothing is written.
    return !file.isEmpty() && salvaPng(file);
}

bool FinestraGrafico::salvaPdfConNome()
{
    const QString file = chiediFile(QStringLiteral("Salva il grafico come PDF"), QStringLiteral("Documento PDF (*.pdf)"),
                                    QStringLiteral(".pdf"));
    return !file.isEmpty() && salvaPdf(file);
}

} // namespace crpe
