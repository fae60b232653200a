#pragma once
// Process-wide number and date formats (Italian by default). Field text
// conversion and every formatting helper read these, so tests can pin them.
#include <QChar>
#include <QString>
#include <QDate>
#include <QDateTime>
#include <QVariant>

namespace fw {

struct FormatSettings {
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy");  // Qt spelling of dd/mm/yyyy
    QString longTimeFormat = QStringLiteral("hh:mm:ss");

    static FormatSettings& current();
    static void resetItalian();

    // Conversions used by Field::asString and the text helpers.
    QString floatToStr(double v) const;               // up to 15 significant digits, decimal separator
    QString formatNumber(double v, int decimals) const; // thousands separators, fixed decimals ("%.Nn")
    QString formatFixed(double v, int decimals) const;  // no thousands separators ("%.Nf")
    QString dateToStr(const QDate& d) const;
    QString timeToStr(const QTime& t) const;
    QString dateTimeToStr(const QDateTime& dt) const;   // date only when the time is midnight
    bool strToFloat(const QString& s, double& out) const; // accepts the decimal separator or '.'
    bool strToDate(const QString& s, QDate& out) const;
    bool strToDateTime(const QString& s, QDateTime& out) const;
};

} // namespace fw
