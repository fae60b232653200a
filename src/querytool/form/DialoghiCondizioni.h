#pragma once
// The definition dialogs of conditions, ranges, formulas and values, the
// sum per grouping line, and the answer's sort/totals and sum dialogs,
// given to a query form that a person sees.
#include "querytool/dialogs/DialoghiComuni.h"

class QWidget;
class TIBLQueryForm;

// Fills the form's Range, Valore, Formula, EditorCondizione, Somma and
// OrdinaTotali questions and its answer-sum command with these dialogs.
void InstallaDialoghiCondizioni(TIBLQueryForm& Form, QWidget* Padre = nullptr, const TMostraDialogo& Mostra = {});
