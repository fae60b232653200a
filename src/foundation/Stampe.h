#pragma once
// Number formats for printed text (Italian separators from FormatSettings).
#include <QString>

// Empty for 0, else the value rounded to a whole number (ties away from
// zero) with thousands separators: 1234567.5 gives "1.234.568".
QString FormattaIntero(double V);

// Empty for 0, else two decimals (ties away from zero) with thousands
// separators: 1234.5 gives "1.234,50", 0.125 gives "0,13".
QString FormattaImporto(double V);

