#pragma once
// Names written into SQL. A plain upper-case name is written bare, as people
// write it, unless the server reads it as one of its reserved words
// ("POSITION", "VALUE", "DATE"...); any other name is quoted.
#include <QString>

namespace fw {

bool isReservedWord(const QString& name);       // upper-case spelling, as the server stores names
QString quoteIdentifier(const QString& name);

} // namespace fw
