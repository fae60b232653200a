/*
 * Converts between the colour integers the grid's tables store and QColor. A value with the top
 * bit set picks a role of the application palette by its low byte; any other value is read as
 * three bytes: red, green, blue.
 */
#include "foundation/grid/Colori.h"
#include <QApplication>
#include <QPalette>

QColor ColoreQt(qint64 Colore)
{
    const quint32 c = quint32(Colore);
    if (c & 0x80000000u) {
        const QPalette p = QApplication::palette();
        switch (c & 0xFF) {
        case 5: return p.color(QPalette::Base);
        case 8: return p.color(QPalette::Text);
        case 13: return p.color(QPalette::Highlight);
        case 14: return p.color(QPalette::HighlightedText);
        case 15: return p.color(QPalette::Button);
        default: return p.color(QPalette::Window);
        }
    }
    // Red sits in the low byte: 0x0000FFFF gives red 255, green 255, blue 0, and ColoreTabella
    // packs it back the same way.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

qint64 ColoreTabella(const QColor& Colore)
{
    return qint64(Colore.red()) | (qint64(Colore.green()) << 8) | (qint64(Colore.blue()) << 16);
}
