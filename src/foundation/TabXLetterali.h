#pragma once
// SQL literal pieces used inside TTabXForm's statements (internal); whole
// literals (text and memo values with the acute accent, dates) come from
// SqlLiterals.h.
#include "foundation/SqlLiterals.h"
#include "fw/platform/FormatSettings.h"
#include <QString>
#include <stdexcept>

namespace tabx {

// Numbers: decimal comma to decimal point, quoted; NULL when empty.
inline QString Numero(const QString& s)
{
    QString r = s;
    return SqlTestoQuotato(r.replace(QLatin1Char(','), QLatin1Char('.')));
}

// Dates: the short date text as "'mm/dd/yyyy'", NULL when empty; a text
// that is not a date is refused rather than stored as NULL.
inline QString Data(const QString& s)
{
    if (s.isEmpty()) return QStringLiteral("NULL");
    QDate d;
    if (!fw::FormatSettings::current().strToDate(s, d))
        throw std::runtime_error(("'" + s + "' is not a valid date").toStdString());
    return SqlData(d);
}

} // namespace tabx
