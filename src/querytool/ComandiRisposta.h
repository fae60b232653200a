#pragma once
// The answer view's print, chart and export commands, given to a query form
// by the code that makes it (the entry from a grid, the tests): the form
// itself knows nothing of the print and export parts that serve them.
class TIBLQueryForm;

void InstallaComandiRisposta(TIBLQueryForm& Form);
