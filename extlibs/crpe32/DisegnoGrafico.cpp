// The chart reports: the chart table's values summed per description (the
// categories) and per series (the value field names), both grouped in
// ascending order as a report groups them (a numbering prefix on the
// descriptions keeps the answer's order),
// drawn with Qt Charts as the descriptor's "Grafico=" kind says:
//   Normale      side-by-side bars: columns across ("Orientamento=Orizzontale")
//                or bars down ("Verticale")
//   Barre        horizontal bars with their values written on them
//   Linee, Area  one line per series / areas stacked on each other; with
//                "Verticale" the descriptions run down the left side
//   Pila         stacked bars; Percentuali stacked to 100%
//   Torta        one pie per series, side by side; "Torte=Proporzionali" sizes
//                each pie's area by the series' total
// A 3D report ("Rilievo=3D") is drawn flat.
#include "DisegnoGrafico.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Arrotondamento.h"
#include "fw/platform/FormatSettings.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Win1252.h"
#include "fw/ui/Avanzamento.h"
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QHorizontalPercentBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPercentBarSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace crpe {

// The text of a quoted report formula: 'text' gives text; blank when unset.
QString formula(const Formule& f, const char* nome)
{
    QString t = f.value(QLatin1String(nome));
    if (t.size() >= 2 && (t.front() == QLatin1Char('\'') || t.front() == QLatin1Char('"')) && t.back() == t.front())
        t = t.mid(1, t.size() - 2);
    return t.trimmed();
}

namespace {

// The order of the table's text columns (no character set: the bytes of the
// code page, the shorter text taken as padded with blanks).
bool primaNellaTabella(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const auto ca = uchar(i < a.size() ? a[i] : ' '), cb = uchar(i < b.size() ? b[i] : ' ');
        if (ca != cb) return ca < cb;
    }
    return false;
}

// Texts in the table's order, each with its place in Testi.
QList<int> ordine(const QStringList& Testi)
{
    QList<QByteArray> chiavi;
    for (const QString& t : Testi) chiavi << fw::toWin1252(t);
    QList<int> o(Testi.size());
    std::iota(o.begin(), o.end(), 0);
    std::stable_sort(o.begin(), o.end(), [&](int x, int y) { return primaNellaTabella(chiavi[x], chiavi[y]); });
    return o;
}

} // namespace

bool raccogli(const QString& tabella, Dati& d)
{
    d = Dati();
    fw::Database db(fw::platform::findCaseInsensitive(tabella));
    fw::Transaction tr(&db);
    db.setDefaultTransaction(&tr);
    db.connect();
    qint64 totale = 0;
    {
        fw::Query conta(&db, &tr);
        conta.sql().setText(QStringLiteral("SELECT COUNT(*) FROM T"));
        conta.open();
        totale = conta.field(0)->asLargeInt();
    }
    // The rows as the table keeps them, summed as they come: no sort to wait
    // for, and only the sums in memory.
    QStringList categorie, serie;
    QHash<QString, int> numeroCategoria, numeroSerie;
    QHash<QPair<int, int>, double> somme;
    bool annullato = false;
    {
        fw::ui::Avanzamento avanzamento(QStringLiteral("Preparazione del grafico in corso..."), totale);
        fw::Query q(&db, &tr);
        q.unidirectional = true;
        q.sql().setText(QStringLiteral("SELECT \"Descrizione1\", \"Descrizione2\", \"Valore\" FROM T"));
        q.open();
        const fw::Field *d1 = q.field(0), *d2 = q.field(1), *v = q.field(2);
        qint64 n = 0;
        for (; !q.eof(); q.next()) {
            if (!avanzamento.passo(++n)) {
                annullato = true;
                break;
            }
            const QString c = d1->asString(), s = d2->asString();
            auto ic = numeroCategoria.constFind(c);
            if (ic == numeroCategoria.constEnd()) {
                ic = numeroCategoria.insert(c, int(categorie.size()));
                categorie << c;
            }
            auto is = numeroSerie.constFind(s);
            if (is == numeroSerie.constEnd()) {
                is = numeroSerie.insert(s, int(serie.size()));
                serie << s;
            }
            somme[{*ic, *is}] += v->asFloat();
        }
        q.close();
    }
    tr.commit();
    db.disconnect();
    if (annullato) return false;
    // Descriptions in the table's order; series by name.
    const QList<int> oc = ordine(categorie);
    QList<int> posto(categorie.size());
    for (int i = 0; i < oc.size(); ++i) {
        posto[oc[i]] = i;
        d.categorie << categorie[oc[i]];
    }
    d.serie = serie;
    std::sort(d.serie.begin(), d.serie.end());
    QList<int> postoSerie(serie.size());
    for (int k = 0; k < serie.size(); ++k) postoSerie[k] = int(d.serie.indexOf(serie[k]));
    for (auto it = somme.cbegin(); it != somme.cend(); ++it)
        d.somme[{posto[it.key().first], postoSerie[it.key().second]}] = it.value();
    return true;
}

namespace {

QAbstractBarSeries* serieBarre(const QString& tipo, bool orizzontale)
{
    if (tipo == QLatin1String("Pila"))
        return orizzontale ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                           : static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries);
    if (tipo == QLatin1String("Percentuali"))
        return orizzontale ? static_cast<QAbstractBarSeries*>(new QPercentBarSeries)
                           : static_cast<QAbstractBarSeries*>(new QHorizontalPercentBarSeries);
    if (tipo == QLatin1String("Barre")) return new QHorizontalBarSeries;
    return orizzontale ? static_cast<QAbstractBarSeries*>(new QBarSeries)
                       : static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries);
}

// Category axis and value axis, on the sides the orientation gives.
// Lines take the value range of the first series only: Minimo..Massimo,
// when given, spans them all.
void assi(QChart* c, const Dati& d, bool categorieInBasso, const QString& asseX, const QString& asseY,
          double Minimo = 0, double Massimo = 0)
{
    auto* x = new QBarCategoryAxis;
    x->append(d.categorie);
    x->setTitleText(asseX);
    auto* y = new QValueAxis;
    y->setTitleText(asseY);
    y->setLabelFormat(QStringLiteral("%.10g"));
    c->addAxis(x, categorieInBasso ? Qt::AlignBottom : Qt::AlignLeft);
    c->addAxis(y, categorieInBasso ? Qt::AlignLeft : Qt::AlignBottom);
    for (QAbstractSeries* s : c->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    if (Massimo > Minimo) y->setRange(Minimo, Massimo);
    y->applyNiceNumbers();
}

// What marks a value label among the chart's items.
constexpr int ChiaveEtichetta = 0;
const char* const Etichetta = "etichetta";

// Each bar's value written just past its end, as its column shows it: the
// series' own labels would write it with six significant digits (1,23457E+06).
void etichetteBarre(QChart* c, QAbstractBarSeries* s, const Dati& d, const QHash<QString, QString>& Formati)
{
    struct Posto {
        QGraphicsSimpleTextItem* testo;
        QPointF punto;   // the bar's end, in values: x the value, y the category
    };
    QList<Posto> posti;
    const int n = int(d.serie.size());
    const qreal larghezza = s->barWidth();
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < d.categorie.size(); ++i) {
            const double v = d.valore(i, k);
            auto* t = new QGraphicsSimpleTextItem(testoValore(v, Formati.value(d.serie[k])), c);
            t->setBrush(Qt::black);
            t->setZValue(100);
            t->setData(ChiaveEtichetta, QLatin1String(Etichetta));
            posti << Posto{t, QPointF(v, i - larghezza / 2 + (k + 0.5) * larghezza / n)};
        }
    QObject::connect(c, &QChart::plotAreaChanged, c, [c, s, posti] {
        for (const Posto& p : posti) {
            const QPointF fine = c->mapToPosition(p.punto, s);
            const QRectF r = p.testo->boundingRect();
            p.testo->setPos(p.punto.x() < 0 ? fine.x() - r.width() - 4 : fine.x() + 4, fine.y() - r.height() / 2);
        }
    });
}

void barre(QChart* c, const Dati& d, const QString& tipo, bool orizzontale, const QString& asseX,
           const QString& asseY, const QHash<QString, QString>& Formati)
{
    QAbstractBarSeries* s = serieBarre(tipo, orizzontale);
    for (int k = 0; k < d.serie.size(); ++k) {
        auto* b = new QBarSet(d.serie[k]);
        for (int i = 0; i < d.categorie.size(); ++i) b->append(d.valore(i, k));
        s->append(b);
    }
    c->addSeries(s);
    const bool categorieInBasso = s->type() == QAbstractSeries::SeriesTypeBar ||
                                  s->type() == QAbstractSeries::SeriesTypeStackedBar ||
                                  s->type() == QAbstractSeries::SeriesTypePercentBar;
    assi(c, d, categorieInBasso, asseX, asseY);
    if (tipo == QLatin1String("Barre")) etichetteBarre(c, s, d, Formati);
    if (tipo == QLatin1String("Percentuali"))
        for (QAbstractAxis* a : c->axes())
            if (auto* v = qobject_cast<QValueAxis*>(a)) v->setRange(0, 100);
}

// Lines, or areas stacked one on the other.
void linee(QChart* c, const Dati& d, bool area, bool orizzontale, const QString& asseX, const QString& asseY)
{
    std::vector<double> base(size_t(d.categorie.size()), 0.0);
    QLineSeries* sotto = nullptr;
    double minimo = 0, massimo = 0;
    for (int k = 0; k < d.serie.size(); ++k) {
        auto* l = new QLineSeries;
        for (int i = 0; i < d.categorie.size(); ++i) {
            const double v = d.valore(i, k) + (area ? base[size_t(i)] : 0.0);
            base[size_t(i)] = v;
            minimo = std::min(minimo, v);
            massimo = std::max(massimo, v);
            if (orizzontale) l->append(i, v);
            else l->append(v, i);
        }
        if (area) {
            auto* a = new QAreaSeries(l, sotto ? new QLineSeries : nullptr);
            if (sotto) a->lowerSeries()->replace(sotto->points());
            a->setName(d.serie[k]);
            c->addSeries(a);
        } else {
            l->setName(d.serie[k]);
            l->setPointsVisible(true);
            c->addSeries(l);
        }
        sotto = l;
    }
    assi(c, d, orizzontale, asseX, asseY, minimo, massimo);
}

void torte(QChart* c, const Dati& d, bool proporzionali, const QHash<QString, QString>& Formati)
{
    std::vector<double> totali;
    for (int k = 0; k < d.serie.size(); ++k) {
        double t = 0;
        for (int i = 0; i < d.categorie.size(); ++i) t += std::max(0.0, d.valore(i, k));
        totali.push_back(t);
    }
    const double massimo = totali.empty() ? 0.0 : *std::max_element(totali.begin(), totali.end());
    const int n = int(d.serie.size());
    for (int k = 0; k < n; ++k) {
        auto* p = new QPieSeries;
        p->setName(d.serie[k]);
        // A pie has no room for negative parts.
        for (int i = 0; i < d.categorie.size(); ++i) p->append(d.categorie[i], std::max(0.0, d.valore(i, k)));
        p->setHorizontalPosition((k + 0.5) / n);
        // Room around each pie for the labels outside it.
        const double dimensione = std::min(0.6, 0.75 / n);
        p->setPieSize(proporzionali && massimo > 0 ? dimensione * std::sqrt(totali[size_t(k)] / massimo) : dimensione);
        c->addSeries(p);
        // Each slice says its value and its share, short enough to be read
        // whole beside the pie; the legend names the descriptions.
        const QList<QLegendMarker*> segni = c->legend()->markers(p);
        for (int i = 0; i < p->count(); ++i) {
            QPieSlice* fetta = p->slices()[i];
            fetta->setLabel(etichettaFetta(fetta->value(), totali[size_t(k)], Formati.value(d.serie[k])));
            fetta->setLabelVisible(fetta->value() > 0);
            if (n > 1) fetta->setLabelArmLengthFactor(0.05);
            if (i < segni.size()) segni[i]->setLabel(d.categorie[i]);
        }
        if (k == 0) continue;
        // One colour per description in every pie; the legend names them once.
        auto* primo = static_cast<QPieSeries*>(c->series().first());
        for (int i = 0; i < p->count(); ++i) p->slices()[i]->setColor(primo->slices()[i]->color());
        for (QLegendMarker* m : c->legend()->markers(p)) m->setVisible(false);
    }
    if (n < 2) return;
    // Each pie's series named under it.
    QList<QGraphicsSimpleTextItem*> nomi;
    for (int k = 0; k < n; ++k) nomi << new QGraphicsSimpleTextItem(d.serie[k], c);
    QObject::connect(c, &QChart::plotAreaChanged, c, [nomi, n](const QRectF& area) {
        for (int k = 0; k < n; ++k) {
            const QRectF r = nomi[k]->boundingRect();
            nomi[k]->setPos(area.left() + area.width() * (k + 0.5) / n - r.width() / 2, area.bottom() - r.height());
        }
    });
}

} // namespace

QChart* disegna(const Descrittore& report, const Dati& d, const Formule& f)
{
    auto* c = new QChart;
    c->setAnimationOptions(QChart::NoAnimation);
    // Numbers as the program writes them: decimal comma.
    c->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    c->setLocalizeNumbers(true);
    QString titolo = formula(f, "Titolo");
    const QString asseZ = formula(f, "DescrizioneZ");
    if (d.serie.size() > 1 && !asseZ.isEmpty())
        titolo = titolo.toHtmlEscaped() + QStringLiteral("<br><small>") + asseZ.toHtmlEscaped() + QStringLiteral("</small>");
    c->setTitle(titolo);
    const QString tipo = report.value(QStringLiteral("Grafico"));
    const bool orizzontale = report.value(QStringLiteral("Orientamento")) != QLatin1String("Verticale");
    const QString asseX = formula(f, "DescrizioneX"), asseY = formula(f, "DescrizioneY");
    if (tipo == QLatin1String("Torta"))
        torte(c, d, report.value(QStringLiteral("Torte")) == QLatin1String("Proporzionali"), formati(f));
    else if (tipo == QLatin1String("Linee") || tipo == QLatin1String("Area"))
        linee(c, d, tipo == QLatin1String("Area"), orizzontale, asseX, asseY);
    else
        barre(c, d, tipo, orizzontale, asseX, asseY, formati(f));
    c->legend()->setVisible(d.serie.size() > 1 || tipo == QLatin1String("Torta"));
    // Pies keep the width for the labels beside them.
    c->legend()->setAlignment(tipo == QLatin1String("Torta") ? Qt::AlignBottom : Qt::AlignRight);
    return c;
}

QString testoValore(double valore, const QString& formato)
{
    // As stored: a floating point number as the view writes one.
    if (formato.isEmpty()) return fw::FormatSettings::current().floatToStr(valore);
    int decimali = 0;
    const qsizetype punto = formato.indexOf(QLatin1Char('.'));
    if (punto >= 0)
        for (qsizetype i = punto + 1; i < formato.size() && (formato[i] == QLatin1Char('0') || formato[i] == QLatin1Char('#')); ++i)
            ++decimali;
    return fw::formattaArrotondato(valore, decimali, formato.contains(QLatin1Char(',')));
}

QHash<QString, QString> formati(const Formule& f)
{
    QHash<QString, QString> h;
    for (const QString& voce : formula(f, "Formati").split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype uguale = voce.indexOf(QLatin1Char('='));
        if (uguale > 0) h.insert(voce.left(uguale).trimmed(), voce.mid(uguale + 1).trimmed());
    }
    return h;
}

QStringList etichette(const QChart* c)
{
    QStringList e;
    for (const QGraphicsItem* i : c->childItems())
        if (i->data(ChiaveEtichetta).toString() == QLatin1String(Etichetta))
            e << static_cast<const QGraphicsSimpleTextItem*>(i)->text();
    for (const QAbstractSeries* s : c->series())
        if (auto* p = qobject_cast<const QPieSeries*>(s))
            for (const QPieSlice* fetta : p->slices())
                if (fetta->isLabelVisible()) e << fetta->label();
    return e;
}

QString etichettaFetta(double valore, double totale, const QString& formato)
{
    const QLocale it(QLocale::Italian, QLocale::Italy);
    const QString numero = formato.isEmpty() ? it.toString(valore, 'f', valore == std::floor(valore) ? 0 : 2)
                                             : testoValore(valore, formato);
    const double quota = totale > 0 ? valore * 100 / totale : 0;
    return numero + QStringLiteral(" (") + it.toString(quota, 'f', 1) + QStringLiteral("%)");
}

} // namespace crpe
