#include "VistaPagine.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <algorithm>

namespace {

// The page field: digits only, as many as typed. Enter confirms the page
// and goes no further, so no button of the window it sits in answers it;
// moving on to another part of the window confirms it too.
class CampoPagina : public QLineEdit {
public:
    CampoPagina(QWidget* padre, std::function<void(bool invio)> conferma) : QLineEdit(padre), m_conferma(std::move(conferma)) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) {
            QLineEdit::keyPressEvent(e);
            return;
        }
        e->accept();
        m_conferma(true);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QLineEdit::focusOutEvent(e);
        // A menu or another window for a while: the number is still being typed.
        if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason) m_conferma(false);
    }

private:
    std::function<void(bool)> m_conferma;
};

} // namespace

VistaPagine::VistaPagine(const QSizeF& foglio, std::function<void(QPainter&, int)> disegna, QWidget* padre)
    : QAbstractScrollArea(padre), m_disegna(std::move(disegna))
{
    const double dpi = viewport()->logicalDpiX();
    m_foglio = QSizeF(foglio.width() * dpi / 25.4, foglio.height() * dpi / 25.4);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    aggiornaBarre();
}

void VistaPagine::impostaPagine(int n)
{
    if (n == m_pagine) return;
    m_pagine = std::max(0, n);
    const int valore = verticalScrollBar()->value();
    aggiornaBarre();
    verticalScrollBar()->setValue(valore);
    viewport()->update();
    avvisa();
}

int VistaPagine::paginaInAlto() const
{
    return std::max(0, std::min(verticalScrollBar()->value() / Passi, m_pagine - 1));
}

void VistaPagine::vaiA(int indice)
{
    verticalScrollBar()->setValue(std::clamp(indice, 0, std::max(0, m_pagine - 1)) * Passi);
}

void VistaPagine::zoom(double fattore)
{
    const int pagina = paginaInAlto();
    m_zoom = std::clamp(m_zoom * fattore, 0.25, 4.0);
    aggiornaBarre();
    vaiA(pagina);
    viewport()->update();
}

QWidget* VistaPagine::campoPagina(QWidget* padre)
{
    auto* w = new QWidget(padre);
    auto* etichetta = new QLabel(QStringLiteral("Pagina"), w);
    // The typed page counts once confirmed; after Enter, back to the pages
    // for the keys to move on from there.
    m_campo = new CampoPagina(w, [this](bool invio) {
        if (m_campo->isModified()) vaiAScritta();
        if (invio) setFocus();
        avvisa();
    });
    m_campo->setObjectName(QStringLiteral("pagina"));
    m_campo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_campo));
    m_campo->setAlignment(Qt::AlignRight);
    m_campo->setMinimumWidth(m_campo->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    etichetta->setBuddy(m_campo);
    m_di = new QLabel(w);
    m_di->setObjectName(QStringLiteral("pagine"));
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(etichetta);
    l->addWidget(m_campo);
    l->addWidget(m_di);
    avvisa();
    return w;
}

// A page beyond the last goes to the last page there is, while more are
// still being laid out too: the field then shows the page reached.
void VistaPagine::vaiAScritta()
{
    m_campo->setModified(false);
    const QString scritta = m_campo->text();
    if (scritta.isEmpty()) return;
    bool ok = false;
    const qlonglong n = scritta.toLongLong(&ok);
    vaiA(ok && n <= m_pagine ? int(n) - 1 : m_pagine - 1);
}

void VistaPagine::keyPressEvent(QKeyEvent* e)
{
    const int tasto = e->key();
    if ((tasto == Qt::Key_Home || tasto == Qt::Key_End) && !(e->modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier))) {
        vaiA(tasto == Qt::Key_Home ? 0 : m_pagine - 1);
        e->accept();
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

void VistaPagine::showEvent(QShowEvent* e)
{
    QAbstractScrollArea::showEvent(e);
    if (m_mostrata) return;
    m_mostrata = true;
    // A page wider than the window (landscape) opens fitted to its width,
    // room kept for the scroll bar that more pages bring.
    double spazio = viewport()->width() - 2 * Margine;
    if (!verticalScrollBar()->isVisible()) spazio -= verticalScrollBar()->sizeHint().width();
    if (m_foglio.width() * m_zoom > spazio && spazio > 0) zoom(spazio / (m_foglio.width() * m_zoom));
}

void VistaPagine::resizeEvent(QResizeEvent* e)
{
    const int pagina = paginaInAlto();
    QAbstractScrollArea::resizeEvent(e);
    aggiornaBarre();
    vaiA(pagina);
}

void VistaPagine::scrollContentsBy(int, int)
{
    viewport()->update();
    avvisa();
}

void VistaPagine::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const double passo = altezza();
    const double inAlto = verticalScrollBar()->value() * passo / Passi;
    const double larghezza = m_foglio.width() * m_zoom;
    const double x = larghezza + 2 * Margine < viewport()->width() ? (viewport()->width() - larghezza) / 2
                                                                    : Margine - horizontalScrollBar()->value();
    for (int i = int(inAlto / passo); i < m_pagine; ++i) {
        const double y = Margine + i * passo - inAlto;
        if (y > viewport()->height()) break;
        p.save();
        p.translate(x, y);
        p.fillRect(QRectF(0, 0, larghezza, m_foglio.height() * m_zoom), Qt::white);
        p.setClipRect(QRectF(0, 0, larghezza, m_foglio.height() * m_zoom));
        p.scale(m_zoom, m_zoom);
        p.setPen(Qt::black);
        m_disegna(p, i);
        p.restore();
    }
}

double VistaPagine::altezza() const
{
    return m_foglio.height() * m_zoom + Margine;
}

void VistaPagine::aggiornaBarre()
{
    const double passo = altezza();
    verticalScrollBar()->setRange(0, std::max(0, m_pagine - 1) * Passi);
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setPageStep(std::max(1, int(viewport()->height() * Passi / passo)));
    const int larghezza = int(m_foglio.width() * m_zoom) + 2 * Margine;
    horizontalScrollBar()->setRange(0, std::max(0, larghezza - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void VistaPagine::avvisa()
{
    if (m_campo) {
        // Not over a number being typed.
        if (!m_campo->hasFocus() && !m_campo->isModified()) m_campo->setText(QString::number(m_pagine > 0 ? paginaInAlto() + 1 : 0));
        m_di->setText(QStringLiteral("di %1").arg(m_pagine));
    }
    if (cambiata) cambiata();
}
