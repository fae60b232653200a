// Computed columns after the run: the progressive sum and the integer part.
// They are computed by the engine over a local copy of the answer; until that
// step exists the answer stays as the server returned it.
#include "querytool/IBFquer.h"

bool TIBFQuerForm::EseguiSommaProg(fw::Query&, const TRigheDefinizione&) { return true; }
bool TIBFQuerForm::EseguiIntero(fw::Query&, const TRigheDefinizione&) { return true; }
