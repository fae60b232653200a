#pragma once
// Text values put into the reception's SQL as they are.
#include "foundation/SqlLiterals.h"
#include <QString>

// Between apostrophes with every apostrophe inside doubled, so a value can
// neither end the literal nor change the statement; an empty value stays an
// empty text ('') where the statement compares or stores it as text.
inline QString Letterale(const QString& v)
{
    return v.isEmpty() ? QStringLiteral("''") : SqlTestoQuotato(v);
}
