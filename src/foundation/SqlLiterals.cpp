/*
 * Turns single values into SQL literal text. Each function is independent and keeps no state
 * beyond the compiled number pattern.
 */
#include "foundation/SqlLiterals.h"
#include <QRegularExpression>
#include <cmath>

namespace {

const QString kNull = QStringLiteral("NULL");

QString Vuoto(SqlVuoto v) { return v == SqlVuoto::Null ? kNull : QStringLiteral("''"); }

} // namespace

QString SqlTesto(const QString& v, SqlVuoto vuoto)
{
    if (v.isEmpty()) return Vuoto(vuoto);
    QString r = v;
    // The stored text then holds ´ instead of '; SqlTestoQuotato keeps the apostrophe.
    r.replace(QLatin1Char('\''), QChar(0x00B4));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

QString SqlTestoQuotato(const QString& v, SqlVuoto vuoto)
{
    if (v.isEmpty()) return Vuoto(vuoto);
    QString r = v;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

QString SqlNumero(double v)
{
    if (!std::isfinite(v)) return kNull;
    if (v == 0) return QStringLiteral("0");   // no "-0"
    // 'g' with 15 significant digits: 0.1 gives "0.1", 1e20 gives "1e+20".
    return QString::number(v, 'g', 15);
}

QString SqlNumero(const QString& v)
{
    QString t = v.trimmed();
    if (t.isEmpty()) return kNull;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Compiled once. Accepts "12", "12.", ".5" and "-1.5e3"; "1.234,5" becomes "1.234.5", fails
    // the match, and the original text is returned quoted as "'1.234,5'".
    static const QRegularExpression numero(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!numero.match(t).hasMatch()) return SqlTestoQuotato(v);
    return t;
}

QString SqlIntero(qint64 v) { return QString::number(v); }

QString SqlData(const QDate& d)
{
    if (!d.isValid()) return kNull;
    return QLatin1Char('\'') + d.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
}

QString SqlDataOra(const QDateTime& dt)
{
    if (!dt.isValid()) return kNull;
    return QLatin1Char('\'') + dt.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")) + QLatin1Char('\'');
}
