#include "Adattamento.h"
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace cm32l6 {

namespace {

constexpr double Tolleranza = 1;   // a thousandth of a millimetre

double larghezza(const RigaTabella& r)
{
    double w = 0;
    for (const Colonna& c : r.colonne) w += c.larghezza;
    return w;
}

QList<RigaTabella*> righe(Tabella& t)
{
    QList<RigaTabella*> out{&t.intestazione};
    for (RigaTabella& r : t.righe) out << &r;
    return out;
}

bool sporgeTabella(Tabella& t)
{
    const auto r = righe(t);
    return std::any_of(r.begin(), r.end(), [&](const RigaTabella* x) { return sporge(*x, t); });
}

// The turned page: an object across most of the page stretches with it, one
// on its far side keeps its distance from that edge, the others stay.
QRectF girato(QRectF r, double larghezza, double altezza)
{
    const double dx = altezza - larghezza, dy = larghezza - altezza;
    if (r.width() > larghezza / 2) r.setRight(r.right() + dx);
    else if (r.center().x() > larghezza / 2) r.translate(dx, 0);
    if (r.height() > altezza / 2) r.setBottom(r.bottom() + dy);
    else if (r.center().y() > altezza / 2) r.translate(0, dy);
    return r;
}

// Turns a portrait page to landscape when every object still lies on it
// with some room; false (nothing changed) otherwise.
bool gira(Progetto& p)
{
    const double w = p.larghezza, h = p.altezza;
    const QRectF pagina(0, 0, h, w);
    QList<QRectF> nuovi;
    for (const Tabella& t : p.tabelle) nuovi << girato(t.rect, w, h);
    for (const Testo& t : p.testi) nuovi << girato(t.rect, w, h);
    for (const QRectF& r : nuovi)
        if (r.height() <= 0 || r.width() <= 0 || !pagina.contains(r)) return false;
    // A table must keep room for a few lines.
    for (qsizetype i = 0; i < p.tabelle.size(); ++i)
        if (nuovi[i].height() < 30000) return false;
    qsizetype i = 0;
    for (Tabella& t : p.tabelle) t.rect = nuovi[i++];
    for (Testo& t : p.testi) t.rect = nuovi[i++];
    p.larghezza = h;
    p.altezza = w;
    p.orizzontale = true;
    return true;
}

// Table font, column fonts and column widths shrunk by one factor, no font
// below the legible size (nor below its own size where it was smaller).
void riduci(Tabella& t, double fattore)
{
    auto carattere = [&](Carattere& c) { c.punti = std::max(c.punti * fattore, std::min(c.punti, PuntiMinimi)); };
    carattere(t.carattere);
    for (RigaTabella* r : righe(t))
        for (Colonna& c : r->colonne) {
            c.larghezza *= fattore;
            if (c.conCarattere) carattere(c.carattere);
        }
}

} // namespace

QString punti(double n)
{
    n = std::round(n * 10) / 10;
    return QLocale(QLocale::Italian).toString(n, 'f', n == std::floor(n) ? 0 : 1);
}

QList<int> fasce(const RigaTabella& r, double larghezza)
{
    QList<int> out;
    int fascia = 0;
    double x = 0;
    for (const Colonna& c : r.colonne) {
        if (x > 0 && x + c.larghezza > larghezza + Tolleranza) {
            ++fascia;
            x = 0;
        }
        out << fascia;
        x += c.larghezza;
    }
    return out;
}

bool sporge(const RigaTabella& r, const Tabella& t)
{
    // A single column has nothing to lose: it is kept within the table.
    return r.colonne.size() > 1 && larghezza(r) > t.rect.width() + Tolleranza;
}

QStringList adatta(Progetto& p)
{
    QStringList fatto;
    if (std::none_of(p.tabelle.begin(), p.tabelle.end(), [](Tabella& t) { return sporgeTabella(t); })) return fatto;
    if (p.altezza > p.larghezza && gira(p)) fatto << QStringLiteral("pagina girata in orizzontale");
    for (Tabella& t : p.tabelle) {
        if (!sporgeTabella(t)) continue;
        double larga = 0;
        for (RigaTabella* r : righe(t)) larga = std::max(larga, larghezza(*r));
        const double prima = t.carattere.punti;
        const double fattore = std::min(1.0, std::max(t.rect.width() / larga, PuntiMinimi / prima));
        if (fattore < 1) {
            riduci(t, fattore);
            fatto << QStringLiteral("carattere ridotto da %1 a %2 punti").arg(punti(prima), punti(t.carattere.punti));
        }
        int continuano = 0;
        for (RigaTabella* r : righe(t))
            if (sporge(*r, t)) {
                const QList<int> f = fasce(*r, t.rect.width());
                continuano = std::max(continuano, int(std::count_if(f.begin(), f.end(), [](int x) { return x > 0; })));
            }
        if (continuano > 0)
            fatto << (continuano == 1 ? QStringLiteral("1 colonna su una riga di continuazione")
                                      : QStringLiteral("%1 colonne su righe di continuazione").arg(continuano));
    }
    return fatto;
}

} // namespace cm32l6
