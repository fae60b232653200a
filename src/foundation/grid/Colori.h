#pragma once
// Colours as the grid's tables store them: $00BBGGRR, or a system colour
// (top bit set, palette entry in the low byte).
#include <QColor>
#include <QtGlobal>

constexpr qint64 clSfondoSistema = 0x80000001;     // system background
constexpr qint64 clFinestraSistema = 0x80000005;   // window colour

QColor ColoreQt(qint64 Colore);
qint64 ColoreTabella(const QColor& Colore);        // $00BBGGRR
