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
#include "crpe32.h"
#include "fw/db/DbError.h"
#include <QApplication>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLocale>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QHorizontalPercentBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPercentBarSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace crpe {

namespace {

struct Dati {
    QStringList categorie, serie;
    std::map<std::pair<int, int>, double> somme;   // (category, series) -> sum
    double valore(int c, int s) const
    {
        auto it = somme.find({c, s});
        return it == somme.end() ? 0.0 : it->second;
    }
};

Dati raccogli(const QString& tabella)
{
    const auto righe = leggiTabella(tabella, QStringLiteral("\"Descrizione1\", \"Descrizione2\", \"Valore\""),
                                    QStringLiteral("\"Descrizione1\", \"Descrizione2\""));
    Dati d;
    QHash<QString, int> serie;
    for (const QVariantList& r : righe) serie.insert(r[1].toString(), 0);
    d.serie = serie.keys();
    std::sort(d.serie.begin(), d.serie.end());
    for (int k = 0; k < d.serie.size(); ++k) serie[d.serie[k]] = k;
    for (const QVariantList& r : righe) {
        // Rows come by description: a new one starts a new category.
        if (d.categorie.isEmpty() || d.categorie.last() != r[0].toString()) d.categorie << r[0].toString();
        d.somme[{int(d.categorie.size() - 1), serie.value(r[1].toString())}] += r[2].toDouble();
    }
    return d;
}

// The text of a quoted report formula: 'text' gives text; blank when unset.
QString formula(const Formule& f, const char* nome)
{
    QString t = f.value(QLatin1String(nome));
    if (t.size() >= 2 && (t.front() == QLatin1Char('\'') || t.front() == QLatin1Char('"')) && t.back() == t.front())
        t = t.mid(1, t.size() - 2);
    return t.trimmed();
}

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

void barre(QChart* c, const Dati& d, const QString& tipo, bool orizzontale, const QString& asseX,
           const QString& asseY)
{
    QAbstractBarSeries* s = serieBarre(tipo, orizzontale);
    for (int k = 0; k < d.serie.size(); ++k) {
        auto* b = new QBarSet(d.serie[k]);
        for (int i = 0; i < d.categorie.size(); ++i) b->append(d.valore(i, k));
        s->append(b);
    }
    if (tipo == QLatin1String("Barre")) {
        s->setLabelsVisible(true);
        s->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        for (QBarSet* b : s->barSets()) b->setLabelColor(Qt::black);
    }
    c->addSeries(s);
    const bool categorieInBasso = s->type() == QAbstractSeries::SeriesTypeBar ||
                                  s->type() == QAbstractSeries::SeriesTypeStackedBar ||
                                  s->type() == QAbstractSeries::SeriesTypePercentBar;
    assi(c, d, categorieInBasso, asseX, asseY);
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

void torte(QChart* c, const Dati& d, bool proporzionali)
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
        const double dimensione = std::min(0.9, 1.2 / n);
        p->setPieSize(proporzionali && massimo > 0 ? dimensione * std::sqrt(totali[size_t(k)] / massimo) : dimensione);
        c->addSeries(p);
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
        torte(c, d, report.value(QStringLiteral("Torte")) == QLatin1String("Proporzionali"));
    else if (tipo == QLatin1String("Linee") || tipo == QLatin1String("Area"))
        linee(c, d, tipo == QLatin1String("Area"), orizzontale, asseX, asseY);
    else
        barre(c, d, tipo, orizzontale, asseX, asseY);
    c->legend()->setVisible(d.serie.size() > 1 || tipo == QLatin1String("Torta"));
    c->legend()->setAlignment(Qt::AlignRight);
    return c;
}

// What was drawn, as lines "description<TAB>series<TAB>sum", kept in the PNG.
QString riassunto(const Dati& d)
{
    QStringList r;
    for (const auto& [chiave, somma] : d.somme)
        r << d.categorie[chiave.first] + QLatin1Char('\t') + d.serie[chiave.second] + QLatin1Char('\t') +
                 QString::number(somma, 'g', 15);
    return r.join(QLatin1Char('\n'));
}

} // namespace

bool grafico(const Descrittore& report, const QString& tabella, const Formule& formule, const Finestra& finestra,
             const QString& fileSpool, QString& errore)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        errore = QStringLiteral("no application to draw in");
        return false;
    }
    Dati d;
    try {
        d = raccogli(tabella);
    } catch (const fw::DbError& e) {
        errore = QString::fromUtf8(e.what());
        return false;
    }
    const int larghezza = finestra.width == INT_MIN ? 550 : finestra.width;
    const int altezza = finestra.height == INT_MIN ? 350 : finestra.height;
    if (schermoReale()) {
        // A window of its own, kept above the modal window that asked for it
        // (a window beside a modal one would take no input).
        auto* vista = new QChartView(disegna(report, d, formule), QApplication::activeModalWidget());
        vista->setWindowFlags(Qt::Window);
        vista->setAttribute(Qt::WA_DeleteOnClose);
        vista->setRenderHint(QPainter::Antialiasing);
        vista->setWindowTitle(finestra.titolo);
        vista->resize(larghezza, altezza);
        if (finestra.left != INT_MIN && finestra.top != INT_MIN) vista->move(finestra.left, finestra.top);
        vista->show();
        return true;
    }
    QChartView vista(disegna(report, d, formule));
    vista.setRenderHint(QPainter::Antialiasing);
    vista.resize(larghezza, altezza);
    QImage immagine = vista.grab().toImage();
    immagine.setText(QStringLiteral("Titolo"), formula(formule, "Titolo"));
    immagine.setText(QStringLiteral("Grafico"), report.value(QStringLiteral("Grafico")));
    immagine.setText(QStringLiteral("Valori"), riassunto(d));
    QFile::remove(fileSpool);
    if (!immagine.save(fileSpool, "PNG")) {
        errore = QStringLiteral("cannot write ") + fileSpool;
        return false;
    }
    return true;
}

} // namespace crpe
