#pragma once
// What a grid cell shows for a field and how wide its column must be, shared
// by every grid over a dataset (the data grid, the query tool's views).
#include <QString>
#include <QVariant>

class QTableView;

namespace fw {
class Field;
}

namespace fw::ui {

// The text a grid shows for a value of f: its display format; an amount
// without one (scaled number, float, currency) with thousands separators and
// its decimals (the scale, or two). Rows are one line: line breaks become blanks.
QString testoCella(const Field* f, const QVariant& v);

// The width in pixels of a column of vista showing f under titolo: the wider
// of the title, as the header draws it, and of the widest text the field's
// display gives for its width in characters (its displayWidth, else one from
// its type), in the view's font.
int larghezzaColonna(const QTableView* vista, const Field* f, const QString& titolo);

} // namespace fw::ui
