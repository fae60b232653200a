#pragma once
// The answer view's print command: the options dialog, then the print of
// the chosen type: the advanced list project over the answer (type 0), the
// simple list project over the text tables (type 1), both through the list
// print engine, or the text report through the report engine (type 2).
#include "querytool/print/GenTabSt.h"
#include <QString>
#include <array>
#include <functional>

class TIBLQueryForm;
class TTitStForm;
namespace fw {
class DataSet;
}

// Print state of one query form, kept between its print commands.
struct TStatoStampa {
    QString Titolo, Note;
    bool NumeraPagine = true;
    int TipoStampa = 0;
    bool MemoEstesi = false;
    // Runs the dialog modally; tests replace it to fill the dialog and press a button.
    std::function<void(TTitStForm&)> MostraDialogo;
};

void ButtonStampaClick(TIBLQueryForm& Form, TStatoStampa& Stato);
// The printed columns of every print type: the visible ones in the order the
// answer view shows them; in the one-row view its two fields, the value at
// LarghezzaValore characters.
QList<TColonnaTesto> ColonneStampate(TIBLQueryForm& Form, fw::DataSet& Dati, int LarghezzaValore);
inline QString MessaggioReportNonTrovato()
{
    return QStringLiteral("Report di tipo LST non trovato. Stampo con tracciati standard?");
}
// Gives the form its print command (the answer view's "&Stampa").
void InstallaStampa(TIBLQueryForm& Form);
