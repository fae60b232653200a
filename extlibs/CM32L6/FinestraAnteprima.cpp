/*
 * A preview dialog that shows the pages of a Raccolta in a VistaPagine, with zoom buttons, a
 * page-number field and printing. The Raccolta is held by reference, so it must outlive the
 * dialog. Preview and printer both scale the painter by dpi/25400, so disegnaPagina always draws
 * in thousandths of a millimetre. aggiorna can be called again as pages are laid out; completa
 * makes a final refresh and is the only place that enables "Stampa...".
 */
#include "FinestraAnteprima.h"
#include "FineStampa.h"
#include "VistaPagine.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace cm32l6 {

FinestraAnteprima::FinestraAnteprima(const QString& titolo, const QPageLayout& foglio, Raccolta& pagine, QWidget* padre)
    : QDialog(padre), m_foglio(foglio), m_pagine(pagine)
{
    setObjectName(QStringLiteral("CM32L6Anteprima"));
    setWindowTitle(titolo);
    // The view gets the page size in millimetres. At 96 dpi the scale maps 25400 units, one inch,
    // to 96 pixels.
    m_vista = new VistaPagine(foglio.fullRect(QPageLayout::Millimeter).size(),
                              [this](QPainter& p, int i) {
                                  const double scala = p.device()->logicalDpiX() / 25400.0;
                                  p.scale(scala, scala);
                                  disegnaPagina(p, m_pagine.pagina(i));
                              },
                              this);
    m_stampa = new QPushButton(QStringLiteral("Stampa..."), this);
    m_stampa->setEnabled(false);   // until every page is laid out
    auto* piu = new QPushButton(QStringLiteral("Ingrandisci"), this);
    auto* meno = new QPushButton(QStringLiteral("Riduci"), this);
    auto* chiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    for (QPushButton* b : {m_stampa, piu, meno, chiudi}) {
        b->setFocusPolicy(Qt::NoFocus);   // the keys stay with the pages
        b->setAutoDefault(false);
    }
    m_stato = new QLabel(QStringLiteral("Impaginazione in corso..."), this);
    auto* barra = new QHBoxLayout;
    barra->addWidget(m_stampa);
    barra->addWidget(piu);
    barra->addWidget(meno);
    barra->addSpacing(16);
    barra->addWidget(m_vista->campoPagina(this));
    barra->addStretch(1);
    barra->addWidget(chiudi);
    auto* l = new QVBoxLayout(this);
    l->addLayout(barra);
    l->addWidget(m_vista, 1);
    l->addWidget(m_stato);
    connect(m_stampa, &QPushButton::clicked, this, [this] { stampa(); });
    connect(piu, &QPushButton::clicked, this, [this] { m_vista->zoom(1.25); });
    connect(meno, &QPushButton::clicked, this, [this] { m_vista->zoom(0.8); });
    // Closing uses accept, so the dialog always ends with an accepted result.
    connect(chiudi, &QPushButton::clicked, this, &QDialog::accept);
    aggiorna();
    if (const QScreen* s = screen()) {
        const QRect schermo = s->availableGeometry();
        // The window is at most 1000 pixels wide and 90% of the available screen height.
        resize(std::min(schermo.width(), 1000), schermo.height() * 9 / 10);
    }
    m_vista->setFocus();
}

void FinestraAnteprima::aggiorna()
{
    // Passes the current page count to the view.
    m_vista->impostaPagine(m_pagine.pagine());
}

void FinestraAnteprima::completa(const QString& avviso)
{
    aggiorna();
    m_stampa->setEnabled(true);
    // An empty notice shows the default status text.
    m_stato->setText(avviso.isEmpty() ? QStringLiteral("Stampa come da progetto") : avviso);
}

// Every page to the chosen printer, read back one at a time; "Annulla" stops the job.
void FinestraAnteprima::stampa()
{
    QPrinter stampante(QPrinter::HighResolution);
    // Full-page mode puts the painter's origin at the sheet's corner, matching the preview, which
    // draws the page's full rectangle.
    stampante.setFullPage(true);
    stampante.setPageLayout(m_foglio);
    stampante.setDocName(windowTitle());
    // stampaPagine receives the page count and a drawing callback; avanti is told how many pages
    // are done.
    stampaPagine(this, stampante, m_pagine.pagine(), [this, &stampante](QPainter& p, const Avanti& avanti) {
        const double scala = stampante.logicalDpiX() / 25400.0;
        for (int i = 0; i < m_pagine.pagine(); ++i) {
            // New pages start only between pages, so no blank sheet is added at the end.
            if (i > 0) stampante.newPage();
            // Save and restore keep the scale from compounding from one page to the next.
            p.save();
            p.scale(scala, scala);
            disegnaPagina(p, m_pagine.pagina(i));
            p.restore();
            // Stopping after a page means no further page is started.
            if (!avanti(i + 1)) return;
        }
    });
}

} // namespace cm32l6
