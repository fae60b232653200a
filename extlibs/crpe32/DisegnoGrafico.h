#pragma once
// The chart of a chart report, drawn with Qt Charts from the values summed
// per description (the categories) and per series (the value field names).
#include "crpe32.h"
#include <QHash>
#include <map>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace crpe {

struct Dati {
    QStringList categorie, serie;
    std::map<std::pair<int, int>, double> somme;   // (category, series) -> sum
    double valore(int c, int s) const
    {
        auto it = somme.find({c, s});
        return it == somme.end() ? 0.0 : it->second;
    }
};

// The chart table (Descrizione1, Descrizione2, Valore) of a scratch-table
// file read forward once and summed per description and series, both in the
// order the table's text columns sort in, with a progress box and "Annulla".
// False when the person stopped it (d is left empty); throws fw::DbError.
bool raccogli(const QString& tabella, Dati& d);

// The text of a quoted report formula: 'text' gives text; blank when unset.
QString formula(const Formule& f, const char* nome);

// The chart the descriptor's "Grafico=" kind asks for (see crpe32Grafico.cpp).
QChart* disegna(const Descrittore& report, const Dati& d, const Formule& f);

// A value as its column shows it in the answer, by the column's picture
// ("#,##0.00": thousands separators and two decimals; "0.0000": four
// decimals; empty: as a floating point number is written, 15 digits at most).
QString testoValore(double valore, const QString& formato);

// The pictures of the series, from the report formula "Formati"
// ('IMPORTO=#,##0.00;QTA=0'); a series not named there has none.
QHash<QString, QString> formati(const Formule& f);

// A pie slice's label: its value (by its series' picture, when it has one)
// and its share of the pie, "7,50 (15,0%)".
QString etichettaFetta(double valore, double totale, const QString& formato = QString());

// The value labels of a drawn chart (bars and slices), in drawing order.
QStringList etichette(const QChart* c);

} // namespace crpe
