#pragma once
// Pieces shared by the business modules: the error of a text that should be
// a number, and the way their writers that leave committing to the caller
// run a statement.
#include <QString>
#include <stdexcept>

namespace fw {
class Query;
}

// Text that should hold a number and does not (a stored document number
// whose leading digits are not a number, a non-digit in an EAN code, a
// quantity typed as text).
class EConversioneNumero : public std::runtime_error {
public:
    explicit EConversioneNumero(const QString& testo, bool Intero = true);
};

// Decimal integer; raises EConversioneNumero otherwise.
int TestoInIntero(const QString& s);
// Number with a decimal comma or point; raises EConversioneNumero otherwise.
double TestoInNumero(const QString& s);

// Executes the query's statement. On failure the statement text goes to
// the dump file in the current folder and the result is false. Nothing is
// committed or rolled back: the statement shares the caller's transaction.
bool EseguiOSalva(fw::Query& Query, const QString& FileErrore = QStringLiteral("Errore.sql"));
