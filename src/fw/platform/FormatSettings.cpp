/*
 * Holds one process-wide set of separators and date and time formats, and converts numbers, dates
 * and times to and from text with them. A minus sign is dropped when the shown digits are all
 * zero. Parsing accepts the decimal separator or '.', and two-digit years.
 */
#include "fw/platform/FormatSettings.h"
#include <cmath>

namespace fw {

FormatSettings& FormatSettings::current()
{
    // Created on first use. The returned reference lets callers change the settings for the whole
    // process.
    static FormatSettings s;
    return s;
}

// Assigning a default-built value puts back every Italian default at once.
void FormatSettings::resetItalian() { current() = FormatSettings(); }

QString FormatSettings::floatToStr(double v) const
{
    if (std::isnan(v)) return QStringLiteral("NAN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QString s = QString::number(v, 'g', 15);
    // Qt's 'g' writes "1e+20", which becomes "1E+20".
    if (s.contains(QLatin1Char('e'))) {
        // exponents are written as E+NN
        s = s.toUpper();
    }
    s.replace(QLatin1Char('.'), decimalSeparator);
    return s;
}

QString FormatSettings::formatFixed(double v, int decimals) const
{
    QString s = QString::number(v, 'f', decimals);
    // -0.001 at 2 decimals gives "-0.00", and the minus sign is dropped.
    if (s.startsWith(QLatin1Char('-'))) {
        bool allZero = true;
        for (QChar c : s.mid(1)) if (c != QLatin1Char('0') && c != QLatin1Char('.')) allZero = false;
        if (allZero) s.remove(0, 1);
    }
    s.replace(QLatin1Char('.'), decimalSeparator);
    return s;
}

QString FormatSettings::formatNumber(double v, int decimals) const
{
    // Formats the absolute value and puts the sign back at the end: -1234.5 with 2 decimals
    // becomes "1234.50", then "1.234,50", then "-1.234,50".
    QString s = QString::number(std::fabs(v), 'f', decimals);
    QString intPart = s.section(QLatin1Char('.'), 0, 0);
    QString frac = decimals > 0 ? s.section(QLatin1Char('.'), 1, 1) : QString();
    QString grouped;
    int n = intPart.size();
    for (int i = 0; i < n; ++i) {
        grouped += intPart[i];
        int left = n - i - 1;
        if (left > 0 && left % 3 == 0) grouped += thousandSeparator;
    }
    QString out = grouped;
    if (decimals > 0) out += decimalSeparator + frac;
    bool zero = true;
    for (QChar c : s) if (c.isDigit() && c != QLatin1Char('0')) zero = false;
    if (v < 0 && !zero) out.prepend(QLatin1Char('-'));
    return out;
}

QString FormatSettings::dateToStr(const QDate& d) const
{
    return d.isValid() ? d.toString(shortDateFormat) : QString();
}

QString FormatSettings::timeToStr(const QTime& t) const
{
    return t.isValid() ? t.toString(longTimeFormat) : QString();
}

QString FormatSettings::dateTimeToStr(const QDateTime& dt) const
{
    if (!dt.isValid()) return QString();
    // A midnight time is taken as a date on its own.
    if (dt.time() == QTime(0, 0)) return dateToStr(dt.date());
    return dateToStr(dt.date()) + QLatin1Char(' ') + timeToStr(dt.time());
}

bool FormatSettings::strToFloat(const QString& s, double& out) const
{
    QString t = s.trimmed();
    if (t.isEmpty()) return false;
    // Replacing the separator with '.' lets both spellings parse.
    t.replace(decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    out = t.toDouble(&ok);
    return ok;
}

bool FormatSettings::strToDate(const QString& s, QDate& out) const
{
    QStringList p = s.trimmed().split(dateSeparator);
    if (p.size() != 3) return false;
    bool a, b, c;
    int d = p[0].toInt(&a), m = p[1].toInt(&b), y = p[2].toInt(&c);
    if (!a || !b || !c) return false;
    // Only a year of at most two characters is widened: "49" becomes 2049, "50" becomes 1950 and
    // "5" becomes 2005.
    if (p[2].size() <= 2) y += (y < 50 ? 2000 : 1900);
    // QDate rejects impossible dates such as 31/02.
    out = QDate(y, m, d);
    return out.isValid();
}

bool FormatSettings::strToDateTime(const QString& s, QDateTime& out) const
{
    QString t = s.trimmed();
    // The date and time are split at the first space. Without a time, midnight is used.
    int sp = t.indexOf(QLatin1Char(' '));
    QDate d;
    if (!strToDate(sp < 0 ? t : t.left(sp), d)) return false;
    QTime tm(0, 0);
    if (sp >= 0) {
        QStringList p = t.mid(sp + 1).trimmed().split(timeSeparator);
        if (p.size() < 2) return false;
        tm = QTime(p[0].toInt(), p[1].toInt(), p.size() > 2 ? p[2].toInt() : 0);
        if (!tm.isValid()) return false;
    }
    out = QDateTime(d, tm);
    return true;
}

} // namespace fw
