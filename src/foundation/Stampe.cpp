#include "foundation/Stampe.h"
#include "fw/platform/Arrotondamento.h"

// Both round as every shown number does (fw::formattaArrotondato).

QString FormattaIntero(double V)
{
    if (V == 0) return QString();
    return fw::formattaArrotondato(V, 0, true);
}

QString FormattaImporto(double V)
{
    if (V == 0) return QString();
    return fw::formattaArrotondato(V, 2, true);
}
