#pragma once
// The answer view's print command: the options dialog, then the print of
// the chosen type: the advanced list project over the answer (type 0), the
// simple list project over the text tables (type 1), both through the list
// print engine, or the text report through the report engine (type 2).
#include <QString>
#include <array>
#include <functional>

class TIBLQueryForm;
class TTitStForm;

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
inline QString MessaggioReportNonTrovato()
{
    return QStringLiteral("Report di tipo LST non trovato. Stampo con tracciati standard?");
}
// Gives the form its print command (the answer view's "&Stampa").
void InstallaStampa(TIBLQueryForm& Form);
