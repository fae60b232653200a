#pragma once
// Fitting a project's tables to the page before anything is printed, so that
// no column is lost past the table's right edge: first the page is turned to
// landscape where the project's objects can follow it, then the table's font
// and columns shrink together down to a legible size, and a line still too
// wide goes on with its remaining columns on continuation lines below.
#include "Progetto.h"
#include "Restringi.h"

namespace cm32l6 {

using restringi::PuntiMinimi;

// Fits the tables of the project; what was done, as a phrase for the
// preview's status (empty when everything fitted as it was).
QStringList adatta(Progetto& p);

// A font size as the status says it: "6", "8,4".
QString punti(double n);

// True when the columns of a line reach past the table's right edge.
bool sporge(const RigaTabella& r, const Tabella& t);

// For each column of a line, the line it is printed on: 0 the line itself,
// 1 and on its continuation lines, each starting again at the left edge.
QList<int> fasce(const RigaTabella& r, double larghezza);

} // namespace cm32l6
