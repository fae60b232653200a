#include "fw/ui/ColonneGriglia.h"
#include "fw/data/Decimal.h"
#include "fw/data/Field.h"
#include "fw/platform/Arrotondamento.h"
#include <QDateTime>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <cmath>

namespace fw::ui {

namespace {

constexpr int kLarghezzaMassima = 400;   // a long text column does not take the whole grid

// Decimals an amount shows when its field gives no display format.
int decimaliImporto(const Field* f)
{
    if (f->dataType() == FieldType::BCD || f->dataType() == FieldType::FMTBcd) return qBound(0, f->size(), 18);
    return 2;
}

// Width in characters the field's column is meant to show.
int caratteri(const Field* f)
{
    if (f->displayWidth > 0) return f->displayWidth;
    const FieldType t = f->dataType();
    if (isTextType(t)) return qBound(4, f->size(), 30);
    if (t == FieldType::Memo || t == FieldType::FmtMemo) return 30;   // a note reads as a long text
    if (t == FieldType::Date) return 10;
    if (t == FieldType::DateTime) return 18;
    return 10;
}

// The widest text the field's display gives at its width: a value of its
// type with every digit turned into the font's widest digit.
QString testoPiuLargo(const Field* f, const QFontMetrics& fm)
{
    const FieldType t = f->dataType();
    QVariant campione;
    if (t == FieldType::Date) campione = QDate(2000, 12, 28);
    else if (t == FieldType::DateTime) campione = QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58));
    else if (t == FieldType::Time) campione = QTime(23, 58, 58);
    else if (t == FieldType::Boolean) return QStringLiteral("False");
    else if (isIntegerType(t) || isFloatType(t)) {
        const int decimali = isFloatType(t) ? decimaliImporto(f) : 0;
        const int interi = qBound(1, caratteri(f) - (decimali > 0 ? decimali + 1 : 0), 15);
        campione = -(std::pow(10.0, interi) - 1) - (decimali > 0 ? 1 - std::pow(10.0, -qMin(decimali, 6)) : 0);
    } else {
        return QString();   // text: measured by characters
    }
    QChar cifra = QLatin1Char('0');
    for (char c = '1'; c <= '9'; ++c)
        if (fm.horizontalAdvance(QLatin1Char(c)) > fm.horizontalAdvance(cifra)) cifra = QLatin1Char(c);
    QString s = testoCella(f, campione);
    for (QChar& c : s)
        if (c.isDigit()) c = cifra;
    return s;
}

} // namespace

QString testoCella(const Field* f, const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return QString();
    if (f->displayFormat.isEmpty() && isFloatType(f->dataType())) {
        // A scaled number is written from its own digits (through a double a
        // NUMERIC(18,2) 9999999999999999.99 would read 10.000.000.000.000.000,00),
        // a double from its 15 significant ones: 2.675 is 2,68 as everywhere.
        if (isDecimal(v)) return formattaArrotondato(v.value<Decimal>().toText(), decimaliImporto(f), true);
        return formattaArrotondato(v.toDouble(), decimaliImporto(f), true);
    }
    QString s = f->displayTextOf(v);
    if (isTextType(f->dataType()) || isBlobType(f->dataType())) {
        s.replace(QLatin1String("\r\n"), QLatin1String(" "));
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    return s;
}

int larghezzaColonna(const QTableView* vista, const Field* f, const QString& titolo)
{
    QStyle* stile = vista->style();
    // The title as the header draws it, sort arrow room included.
    const QHeaderView* h = vista->horizontalHeader();
    QStyleOptionHeader opt;
    opt.initFrom(h);
    opt.text = titolo;
    QFont grassetto = h->font();   // the header sizes its sections for bold titles
    grassetto.setBold(true);
    opt.fontMetrics = QFontMetrics(grassetto);
    int titoloPx = stile->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h).width();
    if (h->isSortIndicatorShown()) titoloPx += opt.fontMetrics.height() + stile->pixelMetric(QStyle::PM_HeaderMargin, &opt, h);

    // The value with the cell's margins on both sides, the grid line and a
    // pixel each side for the rounding of the glyphs' advances.
    const QFontMetrics fm = vista->fontMetrics();
    const int margine = 2 * (stile->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, vista) + 1) + 1 + 2;
    const QString largo = testoPiuLargo(f, fm);
    const int valorePx = largo.isEmpty() ? caratteri(f) * fm.averageCharWidth() : fm.horizontalAdvance(largo);
    return qMax(titoloPx, qMin(valorePx + margine, kLarghezzaMassima));
}

} // namespace fw::ui
