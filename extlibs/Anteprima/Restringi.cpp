#include "Restringi.h"
#include <algorithm>

namespace restringi {

double punti(double punti, double larghezza, double spazio)
{
    if (larghezza <= spazio || spazio <= 0) return punti;
    // A little under the exact ratio: text widths do not shrink quite in proportion.
    return std::max(std::min(punti, PuntiMinimi), punti * 0.98 * spazio / larghezza);
}

} // namespace restringi
