#pragma once
// Value lines of the print-table INSERTs. Every value is written quoted, or
// NULL when the source's text is empty.
#include "foundation/SqlLiterals.h"
#include "reception/Letterali.h"
#include "fw/data/Field.h"
#include <QDate>
#include <QString>

namespace printtables {

inline const QString Null = QStringLiteral("NULL");

// Rule Q: the text unchanged.
inline QString testoQ(const QString& s) { return SqlTestoQuotato(s); }
// Rule A: each apostrophe becomes the acute accent.
inline QString testoA(const QString& s) { return SqlTesto(s); }
// Rule N: the decimal comma becomes a point, quoted.
inline QString testoN(const QString& s)
{
    QString t = s;
    return SqlTestoQuotato(t.replace(QLatin1Char(','), QLatin1Char('.')));
}
// Rule D: "mm/dd/yyyy".
inline QString dataD(const QDate& d) { return SqlData(d); }

inline QString valQ(const fw::Field* f) { return testoQ(f->asString()); }
inline QString valA(const fw::Field* f) { return testoA(f->asString()); }
inline QString valN(const fw::Field* f) { return testoN(f->asString()); }
inline QString valD(const fw::Field* f) { return f->asString().isEmpty() ? Null : dataD(f->asDate()); }

} // namespace printtables
