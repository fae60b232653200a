/*
 * Number parsing that raises EConversioneNumero with the offending text quoted in its message,
 * plus a statement runner that turns any std::exception into false after saving the SQL text to a
 * file.
 */
#include "business/ModuliComuni.h"
#include "fw/db/Query.h"
#include "fw/platform/FormatSettings.h"

EConversioneNumero::EConversioneNumero(const QString& testo, bool Intero)
    : std::runtime_error((QStringLiteral("'") + testo +
                          (Intero ? QStringLiteral("' non è un valore intero valido")
                                  : QStringLiteral("' non è un valore numerico valido")))
                             .toStdString())
{
}

int TestoInIntero(const QString& s)
{
    bool ok = false;
    // Surrounding blanks are ignored; toInt reads base 10 only, so "0x1F" or "12.0" fail.
    const int n = s.trimmed().toInt(&ok);
    if (!ok) throw EConversioneNumero(s);
    return n;
}

double TestoInNumero(const QString& s)
{
    double v = 0;
    if (!fw::FormatSettings::current().strToFloat(s.trimmed(), v)) throw EConversioneNumero(s, false);
    return v;
}

bool EseguiOSalva(fw::Query& Query, const QString& FileErrore)
{
    try {
        Query.execSQL();
        return true;
    } catch (const std::exception&) {
        Query.sql().saveToFile(FileErrore);
        return false;
    }
}
