#pragma once
// The one rounding of numbers that are shown or printed: half away from zero,
// worked on the number's decimal digits as written, so that 2.675 is 2,68
// whether it came as a NUMERIC(18,4) text, a DOUBLE or a printed total (a
// binary double on the way would make it 2,67).
#include <QString>
#include <QStringView>

namespace fw {

// `numero` in decimal: optional sign, digits, one decimal point ("." or the
// decimal separator of FormatSettings), optional exponent ("1.5e-05").
// The result is rounded to `decimali` places and written with the decimal
// separator of FormatSettings, with its thousands separators when
// `migliaia`; a value that rounds to zero has no "-". A null string when
// `numero` is no such number.
QString formattaArrotondato(QStringView numero, int decimali, bool migliaia);

// A double's decimal text as written: 15 significant digits, so that a stored
// 1.005 (really 1.00499999...) reads 1.005. Null for infinities and NaN.
QString testoDecimale(double v);

// The same rule for a value that is a double.
QString formattaArrotondato(double v, int decimali, bool migliaia);

} // namespace fw
