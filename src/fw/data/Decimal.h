#pragma once
// An exact scaled number: the 64-bit integer and the scale of a NUMERIC or
// DECIMAL value, held as such from fetch to post so that no digit is lost on
// the way through a double. A QVariant holding one converts to double,
// qlonglong, int and QString ("1234.5678") on request.
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace fw {

struct Decimal {
    qint64 units = 0;   // the value times 10^scale
    int scale = 0;      // digits after the point, 0..18

    double toDouble() const;
    qint64 rounded() const;                       // to the nearest integer, halves away from zero
    // The same value at another scale (halves away from zero); false on overflow.
    bool rescale(int newScale, Decimal& out) const;
    // Plain text: '-', digits, the separator and every digit of the scale.
    QString toText(QChar separator = QLatin1Char('.')) const;
    // Reads "[-+]digits[sep digits]" into the given scale; false when the
    // text has another form or does not fit.
    static bool parse(const QString& text, int scale, QChar separator, Decimal& out);
    // The nearest value at that scale; false when out of range.
    static bool fromDouble(double d, int scale, Decimal& out);

    friend bool operator==(const Decimal& a, const Decimal& b);
    friend bool operator!=(const Decimal& a, const Decimal& b) { return !(a == b); }
    friend bool operator<(const Decimal& a, const Decimal& b);
};

// A column's total that loses no digit: scaled numbers and whole numbers are
// added on their digits (128 bits, at the largest scale met), so that a
// NUMERIC(18,4) total is the sum of its values to the last decimal; a
// double (a DOUBLE PRECISION column) makes the total a double.
class DecimalSum {
public:
    void add(const QVariant& v);   // NULL adds nothing
    bool isZero() const;
    bool exact() const { return !m_float; }
    // The total in plain text with "." for the point: an exact total with
    // every decimal of its scale (at least minDecimals of them), a double's
    // with its 15 significant digits.
    QString toText(int minDecimals = 0) const;
    double toDouble() const;

private:
    __int128 m_units = 0;
    int m_scale = 0;
    bool m_float = false;
    long double m_double = 0;
};

// A QVariant holding d (its conversions registered on first use).
QVariant decimalVariant(const Decimal& d);
bool isDecimal(const QVariant& v);

} // namespace fw

Q_DECLARE_METATYPE(fw::Decimal)
