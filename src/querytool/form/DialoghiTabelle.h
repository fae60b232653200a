#pragma once
// The dialogs that change the structure of a query definition (joined
// tables, visible fields), the advanced-processing menu and the query lock,
// given to the query form through its dialog hooks.
#include "querytool/form/DialoghiCondizioni.h"
#include "querytool/dialogs/DialoghiComuni.h"

class TIBLQueryForm;

// Fills the form's hooks for adding and removing a joined table, the advanced
// menu, the visible fields and the lock; hooks already set are kept.
void InstallaDialoghiTabelle(TIBLQueryForm& Form, const TMostraDialogo& Mostra = {});
