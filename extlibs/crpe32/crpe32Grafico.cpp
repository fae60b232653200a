// The chart reports: the chart table read and summed, then drawn (see
// DisegnoGrafico.cpp) in a window of its own (FinestraGrafico.h) or, without
// a display, into a PNG.
#include "crpe32.h"
#include "Intero.h"
#include "DisegnoGrafico.h"
#include "FinestraGrafico.h"
#include "fw/db/DbError.h"
#include "fw/platform/Cartelle.h"
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <climits>

namespace crpe {

namespace {

// What was drawn, as lines "description<TAB>series<TAB>sum", kept in the PNG
// (with the value labels as written on the chart, one a line).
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
        // Stopped by the person: no chart at all, and nothing to say.
        if (!raccogli(tabella, d)) return false;
    } catch (const fw::DbError& e) {
        errore = fw::platform::motivoDb(e);
        return false;
    }
    const int larghezza = finestra.width == INT_MIN ? 550 : finestra.width;
    const int altezza = finestra.height == INT_MIN ? 350 : finestra.height;
    if (schermoReale()) {
        // A window of its own, kept above the modal window that asked for it
        // (a window beside a modal one would take no input).
        auto* f = new FinestraGrafico(disegna(report, d, formule), finestra.titolo, QApplication::activeModalWidget());
        f->resize(larghezza, altezza);
        f->colloca(QPoint(finestra.left == INT_MIN ? 80 : finestra.left, finestra.top == INT_MIN ? 100 : finestra.top));
        f->show();
        return true;
    }
    QChartView vista(disegna(report, d, formule));
    vista.setRenderHint(QPainter::Antialiasing);
    vista.resize(larghezza, altezza);
    QImage immagine = vista.grab().toImage();
    immagine.setText(QStringLiteral("Titolo"), formula(formule, "Titolo"));
    immagine.setText(QStringLiteral("Grafico"), report.value(QStringLiteral("Grafico")));
    immagine.setText(QStringLiteral("Valori"), riassunto(d));
    immagine.setText(QStringLiteral("Etichette"), etichette(vista.chart()).join(QLatin1Char('\n')));
    QString motivo;
    if (!intero::scrivi(fileSpool, [&](QIODevice& uscita) { return immagine.save(&uscita, "PNG"); }, motivo)) {
        errore = intero::impossibileScrivere(fileSpool, motivo);
        return false;
    }
    return true;
}

} // namespace crpe
