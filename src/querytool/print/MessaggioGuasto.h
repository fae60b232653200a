#pragma once
// The box text of work on a file that could not be done: what could not be
// done and on which file, then why on a line of its own.
#include <QString>

inline QString MessaggioGuasto(const QString& Cosa, const QString& File, const QString& Motivo)
{
    return Cosa + File + QStringLiteral("\r\n") + Motivo;
}
