#include "Impaginazione.h"
#include <QDataStream>
#include <QFontMetricsF>
#include <QIODevice>
#include <QTextLayout>
#include <array>
#include <memory>
#include <utility>
#include <vector>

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

bool uguali(const Carattere& a, const Carattere& b)
{
    return a.punti == b.punti && a.grassetto == b.grassetto && a.corsivo == b.corsivo && a.sottolineato == b.sottolineato &&
           a.barrato == b.barrato && a.colore == b.colore && a.nome == b.nome;
}

// The fonts of a print and their measures, made once: a list of any length
// has a handful of them (the sizes texts were shrunk to among them).
struct Misurato {
    Carattere carattere;
    QFont font;
    QFontMetricsF metriche;
    // Advance of each character met so far: at these sizes the font engine
    // measures every glyph afresh, and lines add up their characters'
    // advances exactly (no kerning between them).
    mutable std::array<double, 0x300> anticipi;

    double larghezza(const QString& testo) const
    {
        double w = 0;
        for (const QChar c : testo) {
            const char16_t u = c.unicode();
            if (u >= anticipi.size()) return metriche.horizontalAdvance(testo);
            double& a = anticipi[u];
            if (a < 0) a = metriche.horizontalAdvance(c);
            w += a;
        }
        return w;
    }
};

const Misurato& misurato(const Carattere& c)
{
    // Never destroyed: fonts outlive no application.
    static auto* noti = new std::vector<std::unique_ptr<Misurato>>;
    for (const auto& m : *noti)
        if (uguali(m->carattere, c)) return *m;
    if (noti->size() >= 256) noti->erase(noti->begin(), noti->begin() + 128);
    const QFont f = font(c);
    noti->push_back(std::make_unique<Misurato>(Misurato{c, f, QFontMetricsF(f), {}}));
    noti->back()->anticipi.fill(-1);
    return *noti->back();
}

int bandiere(const Elemento& e)
{
    const int orizzontale = e.allineamento == 2 ? Qt::AlignRight : e.allineamento == 1 ? Qt::AlignHCenter : Qt::AlignLeft;
    const int aCapo = e.spezza ? Qt::TextWrapAnywhere : e.aCapo ? Qt::TextWordWrap : Qt::TextSingleLine;
    return orizzontale | Qt::AlignTop | aCapo;
}

double altezzaTesto(const Elemento& e)
{
    const QFontMetricsF& fm = misurato(e.carattere).metriche;
    if (!(e.aCapo || e.spezza) || e.testo.isEmpty()) return fm.lineSpacing();
    return std::max(fm.lineSpacing(), fm.boundingRect(QRectF(0, 0, std::max(1.0, e.area.width()), 1e9), bandiere(e), e.testo).height());
}

// A text wider than its room (an amount, say) is set smaller rather than
// cut, down to the legible size; beyond that it goes on over more lines
// (a one-line text broken wherever it must). The widest of its lines counts.
void stringi(Elemento& e)
{
    double larghezza = 0;
    const Misurato& m = misurato(e.carattere);
    if (e.testo.contains(QLatin1Char('\n')))
        for (const QString& r : e.testo.split(QLatin1Char('\n'))) larghezza = std::max(larghezza, m.larghezza(r));
    else
        larghezza = m.larghezza(e.testo);
    if (larghezza <= e.area.width() || e.area.width() <= 0) return;
    e.carattere.punti = restringi::punti(e.carattere.punti, larghezza, e.area.width());
    if (e.aCapo) return;   // a text that may wrap wraps at its words
    if (misurato(e.carattere).larghezza(e.testo) > e.area.width()) e.spezza = true;
}

// Where a line of that width starts in the element's room, by its alignment.
double sinistra(const Elemento& e, double larghezza)
{
    return e.allineamento == 2   ? e.area.right() - larghezza
           : e.allineamento == 1 ? e.area.left() + (e.area.width() - larghezza) / 2
                                 : e.area.left();
}

// The smaller of two reduced sizes, 0 standing for none.
double minore(double ridotto, double altro)
{
    return ridotto > 0 && altro > 0 ? std::min(ridotto, altro) : std::max(ridotto, altro);
}

// A tab or another control character is set as a blank: no font has a
// glyph for it. Line breaks stay where the text may wrap.
void spazia(QString& testo, bool aCapo)
{
    for (QChar& c : testo) {
        const char16_t u = c.unicode();
        if ((u < 32 && !(aCapo && u == '\n')) || (u >= 0x7F && u <= 0x9F)) c = QLatin1Char(' ');
    }
}

bool visibile(const Progetto& p, const Oggetto& o, int pagina, const Cerca& cerca)
{
    return p.livelloVisibile(o.livello, pagina, cerca) && (o.condizione.vuota() || o.condizione.valuta(pagina, cerca).vero());
}

} // namespace

QPageLayout impaginazione(const Progetto& p)
{
    const QSizeF verticale(std::min(p.larghezza, p.altezza) / 1000.0, std::max(p.larghezza, p.altezza) / 1000.0);
    return QPageLayout(QPageSize(verticale, QPageSize::Millimeter), p.larghezza > p.altezza ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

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

void Impaginazione::conta(double ridotto, int spezzati)
{
    m_ridotto = minore(m_ridotto, ridotto);
    m_spezzati += spezzati;
}

void Impaginazione::chiudi()
{
    if (!m_haAperta) return;
    m_haAperta = false;
    if (chiusa) chiusa(m_aperta, m_numero);
    m_aperta.elementi.clear();
}

void Impaginazione::nuovaPagina(const Cerca& variabili)
{
    chiudi();
    m_haAperta = true;
    const int numero = ++m_numero;
    for (const Testo& t : m_progetto.testi) {
        if (!visibile(m_progetto, t, numero, variabili)) continue;
        QStringList righe;
        for (const Espressione& e : t.righe) {
            QString r = e.valuta(numero, variabili).testo;
            r.remove(QLatin1Char('\r'));
            spazia(r, true);
            if (t.spaziOttimizzati) r = r.simplified();
            righe << r;
        }
        // Fitted as a table's cells are: a page number of any length stays on its line.
        Elemento e{t.rect, t.rect, righe.join(QLatin1Char('\n')), m_progetto.predefinito, 0, true, false, false};
        stringi(e);
        m_aperta.elementi.append(e);
    }
    m_y.clear();
    m_righeInPagina.clear();
    for (const Tabella& t : m_progetto.tabelle) {
        double y = t.rect.top();
        if (visibile(m_progetto, t, numero, variabili) && !t.intestazione.colonne.isEmpty()) {
            Composta c = componi(t.intestazione, t, variabili);
            y += colloca(c, t.intestazione, t, y);
        }
        m_y << y;
        m_righeInPagina << 0;
    }
}

// The cells of one table line, with its continuation lines when its columns
// reach past the table's edge.
Impaginazione::Composta Impaginazione::componi(const RigaTabella& r, const Tabella& t, const Cerca& cerca) const
{
    const QList<int> fascia = fasce(r, t.rect.width());
    Composta out;
    out.fascia = fascia;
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
        QString testo = c.testo.valuta(m_numero, cerca).testo;
        testo.remove(QLatin1Char('\r'));
        spazia(testo, c.adatta);
        Elemento e{cella, cella.marginsRemoved(QMarginsF(c.spazio.left(), 0, c.spazio.right(), 0)), testo,
                   c.conCarattere ? c.carattere : t.carattere, c.allineamento, c.adatta, true, false};
        if (!c.adatta) {
            const double prima = e.carattere.punti;
            stringi(e);
            if (e.carattere.punti < prima) out.ridotto = minore(out.ridotto, e.carattere.punti);
            if (e.spezza) ++out.spezzati;
        }
        altezze.last() = std::max(altezze.last(), altezzaTesto(e) + c.spazio.top() + c.spazio.bottom());
        out.celle << e;
    }
    out.cima = {0};
    for (double a : altezze) out.cima << out.cima.last() + a;
    return out;
}

double Impaginazione::colloca(Composta& c, const RigaTabella& r, const Tabella& t, double y)
{
    for (int i = 0; i < c.celle.size(); ++i) {
        Elemento& e = c.celle[i];
        const Colonna& col = r.colonne[i];
        // A line of the line that went on over a page, or is still to come.
        if (c.cima[c.fascia[i] + 1] == c.cima[c.fascia[i]]) continue;
        // A line taller than the table is cut at its bottom.
        const double sopra = std::min(y + c.cima[c.fascia[i]], t.rect.bottom());
        const double fondo = std::min(y + c.cima[c.fascia[i] + 1], t.rect.bottom());
        e.cella.setTop(sopra);
        e.cella.setBottom(fondo);
        e.area.setTop(sopra + col.spazio.top());
        e.area.setBottom(std::max(e.area.top(), fondo - col.spazio.bottom()));
    }
    for (int i = 0; i < c.celle.size(); ++i)
        if (c.cima[c.fascia[i] + 1] != c.cima[c.fascia[i]]) m_aperta.elementi.append(c.celle[i]);
    conta(c.ridotto, c.spezzati);
    return c.altezza();
}

namespace {

// The lines a cell's text is set on, as righePoste breaks it.
QStringList righeDi(const Elemento& e)
{
    QStringList out;
    for (const RigaPosta& r : righePoste(e)) out << r.testo;
    return out;
}

double altezzaCella(const Elemento& e, const Colonna& c)
{
    return altezzaTesto(e) + c.spazio.top() + c.spazio.bottom();
}

} // namespace

bool Impaginazione::dividi(QList<Scelta>& qui, QList<Scelta>& resto, double libero)
{
    double usato = 0;
    qsizetype k = 0;
    while (k < qui.size() && usato + qui[k].composta.altezza() <= libero) usato += qui[k++].composta.altezza();
    if (k == qui.size()) return false;
    const Composta& c = qui[k].composta;
    const RigaTabella& r = *qui[k].riga;
    // The line of this line (continuation lines of a wide table) where the room ends.
    int f = 0;
    while (c.cima[f + 1] - c.cima[0] + usato <= libero) ++f;
    const double stanza = libero - usato - (c.cima[f] - c.cima[0]);
    Composta prima = c, dopo = c;
    dopo.ridotto = 0;
    dopo.spezzati = 0;
    double altaPrima = 0, altaDopo = 0;
    bool diviso = false;
    for (int i = 0; i < c.celle.size(); ++i) {
        if (c.fascia[i] < f) dopo.celle[i].testo.clear();
        if (c.fascia[i] > f) prima.celle[i].testo.clear();
        if (c.fascia[i] != f) continue;
        const Colonna& col = r.colonne[i];
        const Elemento& e = c.celle[i];
        const double intera = altezzaCella(e, col);
        dopo.celle[i].testo.clear();
        if (intera <= stanza) {
            altaPrima = std::max(altaPrima, intera);
            continue;
        }
        const QStringList righe = (e.aCapo || e.spezza) ? righeDi(e) : QStringList();
        // As many of its lines as the room holds, the rest below.
        const double riga = misurato(e.carattere).metriche.lineSpacing();
        qsizetype n = std::min(righe.size() - 1, qsizetype(std::max(0.0, stanza / riga)) + 1);
        Elemento parte = e;
        for (; n > 0; --n) {
            parte.testo = righe.mid(0, n).join(QLatin1Char('\n'));
            if (altezzaCella(parte, col) <= stanza) break;
        }
        if (n <= 0) return false;   // not even one of its lines fits here
        prima.celle[i].testo = parte.testo;
        dopo.celle[i].testo = righe.mid(n).join(QLatin1Char('\n'));
        altaPrima = std::max(altaPrima, altezzaCella(prima.celle[i], col));
        diviso = true;
    }
    if (!diviso) return false;
    for (int i = 0; i < c.celle.size(); ++i)
        if (c.fascia[i] == f) altaDopo = std::max(altaDopo, dopo.celle[i].testo.isEmpty() ? 0.0 : altezzaCella(dopo.celle[i], r.colonne[i]));
    // Heights of the lines of each part: those of the other part are none.
    QList<double> altePrima, alteDopo;
    for (int b = 0; b + 1 < c.cima.size(); ++b) {
        const double alta = c.cima[b + 1] - c.cima[b];
        altePrima << (b < f ? alta : b == f ? altaPrima : 0);
        alteDopo << (b > f ? alta : b == f ? altaDopo : 0);
    }
    auto cime = [](const QList<double>& alte) {
        QList<double> out{0};
        for (double a : alte) out << out.last() + a;
        return out;
    };
    prima.cima = cime(altePrima);
    dopo.cima = cime(alteDopo);
    resto = QList<Scelta>{Scelta{qui[k].riga, dopo}} + qui.mid(k + 1);
    qui = qui.mid(0, k) + QList<Scelta>{Scelta{qui[k].riga, prima}};
    return true;
}

bool Impaginazione::righe(const Cerca& campi)
{
    if (!m_haAperta) nuovaPagina(campi);
    const int numero = m_numero;
    QList<QList<Scelta>> scelte;
    if (!m_resto.isEmpty()) {
        // The record that went on over the page: its rest, not its fields again.
        scelte = std::exchange(m_resto, {});
    } else {
        for (int i = 0; i < m_progetto.tabelle.size(); ++i) {
            const Tabella& t = m_progetto.tabelle[i];
            QList<Scelta> dentro;
            if (visibile(m_progetto, t, numero, campi))
                for (const RigaTabella& r : t.righe)
                    if (r.condizione.vuota() || r.condizione.valuta(numero, campi).vero())
                        dentro.append(Scelta{&r, componi(r, t, campi)});
            scelte << dentro;
        }
    }
    QList<QList<Scelta>> resto(scelte.size());
    bool segue = false;
    for (int i = 0; i < m_progetto.tabelle.size(); ++i) {
        double altezza = 0;
        for (const Scelta& s : scelte[i]) altezza += s.composta.altezza();
        const Tabella& t = m_progetto.tabelle[i];
        if (m_y[i] + altezza <= t.rect.bottom()) continue;
        // A memo goes on over the next page; another line moves there whole,
        // unless the page holds no data line yet: then it is printed cut.
        if (dividi(scelte[i], resto[i], t.rect.bottom() - m_y[i])) {
            segue = true;
        } else if (m_righeInPagina[i] > 0) {
            return false;
        }
    }
    for (int i = 0; i < m_progetto.tabelle.size(); ++i) {
        for (Scelta& s : scelte[i]) {
            m_y[i] += colloca(s.composta, *s.riga, m_progetto.tabelle[i], m_y[i]);
            ++m_righeInPagina[i];
        }
    }
    if (!segue) return true;
    m_resto = std::move(resto);
    return false;
}

QList<RigaPosta> righePoste(const Elemento& e)
{
    const Misurato& m = misurato(e.carattere);
    // A line that fits its room needs no text layout: set at its baseline,
    // where the layout would put it.
    if (!e.spezza && !e.testo.contains(QLatin1Char('\t')) && !e.testo.contains(QLatin1Char('\n'))) {
        const double larghezza = m.larghezza(e.testo);
        if (larghezza <= e.area.width()) {
            return {RigaPosta{e.testo, QPointF(sinistra(e, larghezza), e.area.top() + m.metriche.ascent()), larghezza}};
        }
    }
    QTextOption opzione;
    opzione.setWrapMode(e.spezza ? QTextOption::WrapAnywhere : e.aCapo ? QTextOption::WordWrap : QTextOption::NoWrap);
    QString testo = e.testo;
    testo.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(testo, m.font);
    layout.setTextOption(opzione);
    layout.beginLayout();
    QList<RigaPosta> out;
    double y = -m.metriche.leading();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(opzione.wrapMode() == QTextOption::NoWrap ? 1e9 : e.area.width());
        y += m.metriche.leading();
        l.setPosition(QPointF(0, y));
        y += l.height();
        const QString r = testo.mid(l.textStart(), l.textLength()).remove(QChar::LineSeparator);
        const double larghezza = l.naturalTextWidth();
        out << RigaPosta{r, QPointF(sinistra(e, larghezza), e.area.top() + l.y() + l.ascent()), larghezza};
    }
    layout.endLayout();
    return out;
}

bool sporgente(const Elemento& e, const QList<RigaPosta>& righe)
{
    const Misurato& m = misurato(e.carattere);
    for (const RigaPosta& r : righe)
        if (r.base.x() < e.cella.left() || r.base.x() + r.larghezza > e.cella.right() + 1 ||
            r.base.y() + m.metriche.descent() > e.cella.bottom() + 1 || r.base.y() - m.metriche.ascent() < e.cella.top() - 1)
            return true;
    return false;
}

double larghezzaTesto(const Carattere& c, const QString& testo)
{
    return misurato(c).larghezza(testo);
}

void disegnaPagina(QPainter& p, const Pagina& pagina)
{
    const Carattere* ultimo = nullptr;
    p.setPen(QPen(Qt::black, 0));
    QColor penna = Qt::black;
    for (const Elemento& e : pagina.elementi) {
        if (e.cornice) {
            if (penna != Qt::black) p.setPen(QPen(penna = Qt::black, 0));
            p.drawRect(e.cella);
        }
        if (e.testo.isEmpty()) continue;
        if (!ultimo || !uguali(*ultimo, e.carattere)) {
            p.setFont(misurato(e.carattere).font);
            ultimo = &e.carattere;
        }
        if (penna != e.carattere.colore) p.setPen(QPen(penna = e.carattere.colore, 0));
        const QList<RigaPosta> righe = righePoste(e);
        const bool ritaglia = sporgente(e, righe);
        if (ritaglia) {
            p.save();
            p.setClipRect(e.cella);
        }
        for (const RigaPosta& r : righe) p.drawText(r.base, r.testo);
        if (ritaglia) p.restore();
    }
}

QByteArray impacchetta(const Pagina& pagina)
{
    QByteArray dati;
    {
        QDataStream s(&dati, QIODevice::WriteOnly);
        QList<Carattere> caratteri;
        QList<quint16> indici;
        for (const Elemento& e : pagina.elementi) {
            qsizetype k = 0;
            while (k < caratteri.size() && !uguali(caratteri[k], e.carattere)) ++k;
            if (k == caratteri.size()) caratteri << e.carattere;
            indici << quint16(k);
        }
        s << quint32(caratteri.size());
        for (const Carattere& c : caratteri)
            s << c.nome << c.punti << c.grassetto << c.corsivo << c.sottolineato << c.barrato << c.colore;
        s << quint32(pagina.elementi.size());
        for (qsizetype i = 0; i < pagina.elementi.size(); ++i) {
            const Elemento& e = pagina.elementi[i];
            s << e.cella << e.area << e.testo << indici[i] << qint8(e.allineamento)
              << quint8((e.aCapo ? 1 : 0) | (e.cornice ? 2 : 0) | (e.spezza ? 4 : 0));
        }
    }
    return qCompress(dati, 1);
}

Pagina spacchetta(const QByteArray& compressi)
{
    const QByteArray dati = qUncompress(compressi);
    QDataStream s(dati);
    Pagina p;
    quint32 n = 0;
    s >> n;
    QList<Carattere> caratteri(n);
    for (Carattere& c : caratteri) s >> c.nome >> c.punti >> c.grassetto >> c.corsivo >> c.sottolineato >> c.barrato >> c.colore;
    s >> n;
    p.elementi.reserve(n);
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        Elemento e;
        quint16 k = 0;
        qint8 allineamento = 0;
        quint8 bandiere = 0;
        s >> e.cella >> e.area >> e.testo >> k >> allineamento >> bandiere;
        e.carattere = caratteri.value(k);
        e.allineamento = allineamento;
        e.aCapo = bandiere & 1;
        e.cornice = bandiere & 2;
        e.spezza = bandiere & 4;
        p.elementi.append(e);
    }
    return p;
}

} // namespace cm32l6
