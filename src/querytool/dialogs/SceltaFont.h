#pragma once
// The font dialog of the query tool: typeface, size, style and colour (the
// colour goes into the list projects' font lines).
#include <QColor>
#include <QFont>

class QWidget;

// Shows the dialog on Font and Colore; true, with both changed, on OK.
bool ScegliFont(QWidget* Padre, QFont& Font, QColor& Colore);
