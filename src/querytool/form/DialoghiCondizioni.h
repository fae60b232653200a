#pragma once
// The definition dialogs of conditions, ranges, formulas and values, the
// sum per grouping line, and the answer's sort/totals and sum dialogs,
// given to a query form that a person sees.
#include <functional>

class QDialog;
class QWidget;
class TIBLQueryForm;

// Runs a dialog modally; tests replace it to fill the dialog and press a button.
using TMostraDialogo = std::function<void(QDialog&)>;

// Fills the form's Range, Valore, Formula, EditorCondizione, Somma and
// OrdinaTotali questions and its answer-sum command with these dialogs.
void InstallaDialoghiCondizioni(TIBLQueryForm& Form, QWidget* Padre = nullptr, const TMostraDialogo& Mostra = {});
