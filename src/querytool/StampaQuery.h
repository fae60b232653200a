#pragma once
// The answer view's print command: the options dialog, then the print of
// the chosen type. The text print (type 2) goes through the report engine;
// the two project prints wait for the project binding and print nothing yet.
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
// Gives the form its print command (the answer view's "&Stampa").
void InstallaStampa(TIBLQueryForm& Form);
