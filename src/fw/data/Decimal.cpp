/*
 * Decimal stores a fixed-point number as a 64-bit count of units and a scale of 0 to 18 decimals
 * (value = units / 10^scale), converting to and from text, doubles and QVariant, with 128-bit
 * intermediates so that rescaling and comparison never overflow silently. DecimalSum adds up
 * QVariants exactly while every input is a Decimal or a small integer, and moves to a double total
 * once any other type arrives. The first decimalVariant call registers the QVariant converters.
 */
#include "fw/data/Decimal.h"
#include <cmath>

namespace fw {

namespace {
const qint64 kPow10[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL, 100000000LL,
                         1000000000LL, 10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL,
                         100000000000000LL, 1000000000000000LL, 10000000000000000LL, 100000000000000000LL,
                         1000000000000000000LL};

bool registerConversions()
{
    // The registry is process-wide, and each library loaded by name carries
    // its own copy of this code: the first copy to run registers for all.
    if (QMetaType::hasRegisteredConverterFunction<Decimal, double>()) return true;
    QMetaType::registerConverter<Decimal, double>([](const Decimal& d) { return d.toDouble(); });
    QMetaType::registerConverter<Decimal, qlonglong>([](const Decimal& d) { return qlonglong(d.rounded()); });
    QMetaType::registerConverter<Decimal, int>([](const Decimal& d) { return int(d.rounded()); });
    QMetaType::registerConverter<Decimal, QString>([](const Decimal& d) { return d.toText(); });
    return true;
}

// a * 10^k as a 128-bit integer
__int128 widen(const Decimal& d, int toScale) { return __int128(d.units) * kPow10[toScale - d.scale]; }
}

double Decimal::toDouble() const
{
    // one division keeps the result the double nearest to the exact value
    return double(units) / double(kPow10[qBound(0, scale, 18)]);
}

qint64 Decimal::rounded() const
{
    Decimal r;
    // rescale to scale 0 rounds half away from zero; the double is used only when rescale refuses.
    return rescale(0, r) ? r.units : qint64(std::llround(toDouble()));
}

bool Decimal::rescale(int newScale, Decimal& out) const
{
    if (newScale < 0 || newScale > 18) return false;
    // Scaling up is exact but can overflow 64 bits, checked on the 128-bit product.
    if (newScale >= scale) {
        const __int128 v = widen(*this, newScale);
        if (v > INT64_MAX || v < INT64_MIN) return false;
        out = Decimal{qint64(v), newScale};
        return true;
    }
    const qint64 div = kPow10[scale - newScale];
    qint64 q = units / div;
    const qint64 rem = units % div;
    // Rounds half away from zero: 125 at scale 2 to scale 1 gives q=12, rem=5, 2*5>=10, so 13
    // (1.3); -125 gives -13.
    if (2 * (rem < 0 ? -rem : rem) >= div) q += units < 0 ? -1 : 1;
    out = Decimal{q, newScale};
    return true;
}

QString Decimal::toText(QChar separator) const
{
    const bool neg = units < 0;
    // the magnitude as unsigned, so INT64_MIN prints too
    quint64 mag = neg ? quint64(0) - quint64(units) : quint64(units);
    QString digits = QString::number(mag);
    if (scale > 0) {
        // Pads so at least one digit precedes the separator: units 5, scale 3 becomes "0005", then
        // "0.005".
        if (digits.size() <= scale) digits = QString(scale - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - scale, separator);
    }
    return neg ? QLatin1Char('-') + digits : digits;
}

bool Decimal::parse(const QString& text, int scale, QChar separator, Decimal& out)
{
    if (scale < 0 || scale > 18) return false;
    const QString t = text.trimmed();
    int i = 0;
    bool neg = false;
    // Sign handling works on the magnitude; the sign is applied only when building the result.
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) neg = t[i++] == QLatin1Char('-');
    __int128 v = 0;
    int decimals = 0, digits = 0;
    bool point = false;
    int extra = -1;   // first digit beyond the scale, for rounding
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 0x80) {
            const int d = c.unicode() - '0';
            ++digits;
            // Digits past the scale are counted but not stored; only the first one decides
            // rounding, so "1.235" at scale 2 becomes 124 units (1.24).
            if (point && decimals == scale) {
                if (extra < 0) extra = d;
                continue;
            }
            v = v * 10 + d;
            if (point) ++decimals;
            if (v > INT64_MAX) return false;
        } else if (!point && (c == separator || c == QLatin1Char('.'))) {
            point = true;
        } else {
            return false;
        }
    }
    // Rejects inputs with no digit at all, such as "", "-" or ".".
    if (digits == 0) return false;
    for (; decimals < scale; ++decimals) v *= 10;
    if (extra >= 5) v += 1;
    if (v > INT64_MAX) return false;
    out = Decimal{qint64(neg ? -v : v), scale};
    return true;
}

bool Decimal::fromDouble(double d, int scale, Decimal& out)
{
    if (scale < 0 || scale > 18 || !std::isfinite(d)) return false;
    const double x = std::round(d * double(kPow10[scale]));
    // 9.2e18 stays below INT64_MAX, so the cast to qint64 is in range; the negated test also
    // rejects NaN.
    if (!(std::fabs(x) < 9.2e18)) return false;
    out = Decimal{qint64(x), scale};
    return true;
}

bool operator==(const Decimal& a, const Decimal& b)
{
    const int s = qMax(a.scale, b.scale);
    // Comparing at the common scale makes 15 at scale 1 equal to 150 at scale 2.
    return widen(a, s) == widen(b, s);
}

bool operator<(const Decimal& a, const Decimal& b)
{
    const int s = qMax(a.scale, b.scale);
    return widen(a, s) < widen(b, s);
}

void DecimalSum::add(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return;
    if (isDecimal(v)) {
        const Decimal d = v.value<Decimal>();
        const int scale = qBound(0, d.scale, 18);
        // The running scale only grows; the sum so far is multiplied up before a finer value is
        // added.
        if (scale > m_scale) {
            m_units *= kPow10[scale - m_scale];
            m_scale = scale;
        }
        m_units += __int128(d.units) * kPow10[m_scale - scale];
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
        // Integers become units at the current scale; other types, including ULongLong, fall to
        // the double total.
        m_units += __int128(v.toLongLong()) * kPow10[m_scale];
        return;
    default:
        m_float = true;
        m_double += v.toDouble();
    }
}

bool DecimalSum::isZero() const
{
    return m_float ? toDouble() == 0 : m_units == 0;
}

double DecimalSum::toDouble() const
{
    const long double esatta = static_cast<long double>(m_units) / static_cast<long double>(kPow10[m_scale]);
    return double(m_double + esatta);
}

QString DecimalSum::toText(int minDecimals) const
{
    if (m_float) return QString::number(toDouble(), 'g', 15);
    // At least m_scale and minDecimals decimals, capped at 18.
    const int scale = qBound(m_scale, minDecimals, 18);
    unsigned __int128 mag = m_units < 0 ? -static_cast<unsigned __int128>(m_units) : static_cast<unsigned __int128>(m_units);
    mag *= kPow10[scale - m_scale];
    char cifre[48];
    int n = 0;
    do {
        cifre[n++] = char('0' + int(mag % 10));
        mag /= 10;
    } while (mag != 0 || n <= scale);
    QString out;
    if (m_units < 0) out += QLatin1Char('-');
    for (int i = n - 1; i >= 0; --i) {
        out += QLatin1Char(cifre[i]);
        if (i == scale && scale > 0) out += QLatin1Char('.');
    }
    return out;
}

QVariant decimalVariant(const Decimal& d)
{
    // The static local runs registration once, before the first Decimal is wrapped.
    static const bool registered = registerConversions();
    (void)registered;
    return QVariant::fromValue(d);
}

bool isDecimal(const QVariant& v) { return v.metaType() == QMetaType::fromType<Decimal>(); }

} // namespace fw
