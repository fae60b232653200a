#include "fw/ui/LetturaCompleta.h"
#include "fw/data/DataSet.h"
#include "fw/ui/Avanzamento.h"

namespace fw::ui {

namespace {
// Rows per step: the box answers "Annulla" between two steps.
constexpr int RighePerPasso = 1000;
}

bool leggiFinoInFondo(fw::DataSet& Dati)
{
    if (!Dati.active() || Dati.allFetched()) return true;
    Avanzamento avanzamento(QStringLiteral("Lettura delle righe in corso..."), 0);
    while (Dati.active() && !Dati.allFetched()) {
        if (Dati.fetchMore(RighePerPasso) == 0) break;
        if (!avanzamento.passo(Dati.physicalCount())) return false;
    }
    return true;
}

} // namespace fw::ui
