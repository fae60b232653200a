#pragma once
// How the print stand-ins fit a text wider than its room: it is set smaller,
// down to the legible size (or its own size, when that is smaller still),
// never cut; a text still too wide at that size goes on over more lines.
namespace restringi {

// The smallest size, in points, a text is set in to make it fit.
constexpr double PuntiMinimi = 6;

// The size a text set in `punti` and `larghezza` wide is set in to fit
// `spazio` (the same unit as larghezza): punti when it fits already.
double punti(double punti, double larghezza, double spazio);

} // namespace restringi
