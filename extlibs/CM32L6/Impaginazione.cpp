#include "Impaginazione.h"
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QMainWindow>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStatusBar>

namespace cm32l6 {

namespace {

constexpr double MillesimiPerPunto = 25400.0 / 72.0;

// Sized in thousandths of a millimetre, the unit the painter is scaled to.
QFont font(const Carattere& c)
{
    QFont f(c.nome);
    f.setPixelSize(std::max(1, int(c.punti * MillesimiPerPunto + 0.5)));
    f.setBold(c.grassetto);
    f.setItalic(c.corsivo);
    f.setUnderline(c.sottolineato);
    f.setStrikeOut(c.barrato);
    return f;
}

int bandiere(const Elemento& e)
{
    const int orizzontale = e.allineamento == 2 ? Qt::AlignRight : e.allineamento == 1 ? Qt::AlignHCenter : Qt::AlignLeft;
    const int aCapo = e.spezza ? Qt::TextWrapAnywhere : e.aCapo ? Qt::TextWordWrap : Qt::TextSingleLine;
    return orizzontale | Qt::AlignTop | aCapo;
}

double altezzaTesto(const Elemento& e)
{
    const QFontMetricsF fm(font(e.carattere));
    if (!(e.aCapo || e.spezza) || e.testo.isEmpty()) return fm.lineSpacing();
    return std::max(fm.lineSpacing(), fm.boundingRect(QRectF(0, 0, std::max(1.0, e.area.width()), 1e9), bandiere(e), e.testo).height());
}

bool visibile(const Progetto& p, const Oggetto& o, int pagina, const Cerca& cerca)
{
    return p.livelloVisibile(o.livello, pagina, cerca) && (o.condizione.vuota() || o.condizione.valuta(pagina, cerca).vero());
}

QPageLayout impaginazione(const Progetto& p)
{
    const QSizeF verticale(std::min(p.larghezza, p.altezza) / 1000.0, std::max(p.larghezza, p.altezza) / 1000.0);
    return QPageLayout(QPageSize(verticale, QPageSize::Millimeter), p.larghezza > p.altezza ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

Impaginazione::Impaginazione(const Progetto& progetto) : m_progetto(progetto)
{
    m_adattato = adatta(m_progetto);
}

QString Impaginazione::avviso() const
{
    QStringList r = m_adattato;
    if (m_ridotto > 0) r << QStringLiteral("testi ridotti fino a %1 punti per stare nelle colonne").arg(punti(m_ridotto));
    if (m_spezzati == 1) r << QStringLiteral("1 testo troppo lungo prosegue a capo");
    else if (m_spezzati > 1) r << QStringLiteral("%1 testi troppo lunghi proseguono a capo").arg(m_spezzati);
    QString t = r.join(QStringLiteral("; "));
    if (!t.isEmpty()) t[0] = t[0].toUpper();
    return t;
}

// A one-line text wider than its column (an amount, say) is set smaller
// rather than cut, down to the legible size; beyond that it goes on over
// more lines, broken wherever it must.
void Impaginazione::stringi(Elemento& e, bool conta)
{
    const double larghezza = QFontMetricsF(font(e.carattere)).horizontalAdvance(e.testo);
    if (larghezza <= e.area.width() || e.area.width() <= 0) return;
    const double prima = e.carattere.punti;
    const double minimo = std::min(prima, PuntiMinimi);
    e.carattere.punti = std::max(minimo, prima * 0.98 * e.area.width() / larghezza);
    if (QFontMetricsF(font(e.carattere)).horizontalAdvance(e.testo) > e.area.width()) e.spezza = true;
    if (!conta) return;
    if (e.carattere.punti < prima) m_ridotto = m_ridotto > 0 ? std::min(m_ridotto, e.carattere.punti) : e.carattere.punti;
    if (e.spezza) ++m_spezzati;
}

void Impaginazione::nuovaPagina(const Cerca& variabili)
{
    m_pagine.append(Pagina{});
    const int numero = int(m_pagine.size());
    Pagina& pagina = m_pagine.last();
    for (const Testo& t : m_progetto.testi) {
        if (!visibile(m_progetto, t, numero, variabili)) continue;
        QStringList righe;
        for (const Espressione& e : t.righe) {
            QString r = e.valuta(numero, variabili).testo;
            if (t.spaziOttimizzati) r = r.simplified();
            righe << r;
        }
        pagina.elementi.append(Elemento{t.rect, t.rect, righe.join(QLatin1Char('\n')), m_progetto.predefinito, 0, true, false, false});
    }
    m_y.clear();
    m_righeInPagina.clear();
    for (const Tabella& t : m_progetto.tabelle) {
        double y = t.rect.top();
        if (visibile(m_progetto, t, numero, variabili) && !t.intestazione.colonne.isEmpty())
            y += riga(t.intestazione, t, y, variabili, &pagina.elementi);
        m_y << y;
        m_righeInPagina << 0;
    }
}

// The cells of one table line from y down, with its continuation lines
// when its columns reach past the table's edge; its height.
double Impaginazione::riga(const RigaTabella& r, const Tabella& t, double y, const Cerca& cerca, QList<Elemento>* out)
{
    const int numero = int(m_pagine.size());
    const QList<int> fascia = fasce(r, t.rect.width());
    QList<Elemento> celle;
    QList<double> altezze;   // of each of the line's lines
    double x = t.rect.left();
    for (int i = 0; i < r.colonne.size(); ++i) {
        const Colonna& c = r.colonne[i];
        if (fascia[i] >= altezze.size()) {
            altezze << 0;
            x = t.rect.left();
        }
        const QRectF cella(x, 0, std::min(c.larghezza, t.rect.right() - x), 0);
        x += c.larghezza;
        QString testo = c.testo.valuta(numero, cerca).testo;
        testo.remove(QLatin1Char('\r'));
        if (!c.adatta) testo.replace(QLatin1Char('\n'), QLatin1Char(' '));
        Elemento e{cella, cella.marginsRemoved(QMarginsF(c.spazio.left(), 0, c.spazio.right(), 0)), testo,
                   c.conCarattere ? c.carattere : t.carattere, c.allineamento, c.adatta, true, false};
        if (!c.adatta) stringi(e, out != nullptr);
        altezze.last() = std::max(altezze.last(), altezzaTesto(e) + c.spazio.top() + c.spazio.bottom());
        celle << e;
    }
    QList<double> cima{y};
    for (double a : altezze) cima << cima.last() + a;
    for (int i = 0; i < celle.size(); ++i) {
        Elemento& e = celle[i];
        const Colonna& c = r.colonne[i];
        // A line taller than the table is cut at its bottom.
        const double sopra = std::min(cima[fascia[i]], t.rect.bottom());
        const double fondo = std::min(cima[fascia[i] + 1], t.rect.bottom());
        e.cella.setTop(sopra);
        e.cella.setBottom(fondo);
        e.area.setTop(sopra + c.spazio.top());
        e.area.setBottom(std::max(e.area.top(), fondo - c.spazio.bottom()));
    }
    if (out) out->append(celle);
    return cima.last() - y;
}

bool Impaginazione::righe(const Cerca& campi)
{
    if (m_pagine.isEmpty()) nuovaPagina(campi);
    const int numero = int(m_pagine.size());
    QList<QList<const RigaTabella*>> scelte;
    for (int i = 0; i < m_progetto.tabelle.size(); ++i) {
        const Tabella& t = m_progetto.tabelle[i];
        QList<const RigaTabella*> dentro;
        if (visibile(m_progetto, t, numero, campi))
            for (const RigaTabella& r : t.righe)
                if (r.condizione.vuota() || r.condizione.valuta(numero, campi).vero()) dentro << &r;
        double altezza = 0;
        for (const RigaTabella* r : dentro) altezza += riga(*r, t, 0, campi, nullptr);
        // A page that holds no data line yet takes the line anyway, or it would never be printed.
        if (m_y[i] + altezza > t.rect.bottom() && m_righeInPagina[i] > 0) return false;
        scelte << dentro;
    }
    for (int i = 0; i < m_progetto.tabelle.size(); ++i) {
        for (const RigaTabella* r : scelte[i]) {
            m_y[i] += riga(*r, m_progetto.tabelle[i], m_y[i], campi, &m_pagine.last().elementi);
            ++m_righeInPagina[i];
        }
    }
    return true;
}

void Impaginazione::disegna(QPainter& p, QPagedPaintDevice& device) const
{
    const double scala = device.logicalDpiX() / 25400.0;
    for (int n = 0; n < m_pagine.size(); ++n) {
        if (n > 0) device.newPage();
        p.save();
        p.scale(scala, scala);
        for (const Elemento& e : m_pagine[n].elementi) {
            if (e.cornice) {
                p.setPen(QPen(Qt::black, 0));
                p.drawRect(e.cella);
            }
            p.save();
            p.setClipRect(e.cella);
            p.setFont(font(e.carattere));
            p.setPen(e.carattere.colore);
            p.drawText(e.area, bandiere(e), e.testo);
            p.restore();
        }
        p.restore();
    }
}

bool Impaginazione::pdf(const QString& file, const QString& titolo) const
{
    QFile::remove(file);
    QPdfWriter scrittore(file);
    scrittore.setResolution(600);
    scrittore.setTitle(titolo);
    scrittore.setCreator(QStringLiteral("CM32L6"));
    if (!scrittore.setPageLayout(impaginazione(m_progetto))) return false;
    QPainter p;
    if (!p.begin(&scrittore)) return false;
    disegna(p, scrittore);
    return p.end();
}

void Impaginazione::anteprima(const QString& titolo, QWidget* padre) const
{
    QPrinter stampante(QPrinter::HighResolution);
    stampante.setFullPage(true);
    stampante.setPageLayout(impaginazione(m_progetto));
    QPrintPreviewDialog finestra(&stampante, padre);
    finestra.setWindowTitle(titolo);
    QObject::connect(&finestra, &QPrintPreviewDialog::paintRequested, &finestra, [this](QPrinter* pr) {
        QPainter p(pr);
        disegna(p, *pr);
    });
    // What was done so that nothing is lost, where the person sees it.
    if (auto* principale = finestra.findChild<QMainWindow*>()) {
        const QString testo = avviso();
        principale->statusBar()->addPermanentWidget(
            new QLabel(testo.isEmpty() ? QStringLiteral("Stampa come da progetto") : testo), 1);
    }
    finestra.resize(900, 800);
    finestra.exec();
}

} // namespace cm32l6
