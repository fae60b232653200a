#pragma once
// How wide a text is in the PDF's standard fonts, as a viewer sets it.
#include <QByteArray>

namespace cm32l6 {

// The width of a Windows-1252 text in standard font `font` (0..11: the
// Helvetica, Times and Courier faces in that order, each regular, bold,
// oblique, bold oblique), in thousandths of the font size.
double larghezzaPdf(int font, const QByteArray& testo);

} // namespace cm32l6
