/*
 * Builds and runs the two TABX statements behind the shared contract: a one-column read by NOME
 * and a one-column insert-or-update by NOME, both optionally narrowed to a user number. The
 * helpers in the anonymous namespace build the WHERE and AND lines that both functions append to
 * the caller's query. The caller supplies the query and the transaction, and each function leaves
 * the query closed.
 */
#include "foundation/TabXContratto.h"
#include "foundation/SqlLiterals.h"
#include "fw/db/Identifier.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include <stdexcept>

namespace {

// A name goes in "as it is": the apostrophe is doubled so it cannot end the literal.
QString nomeSql(const QString& Nome) { return SqlTestoQuotato(Nome, SqlVuoto::TestoVuoto); }

// The number is written as a quoted text literal, so user 12 becomes '12'.
QString utenteSql(int Utente) { return QLatin1Char('\'') + QString::number(Utente) + QLatin1Char('\''); }

QString dove(const QString& Nome) { return QStringLiteral("WHERE (NOME=") + nomeSql(Nome) + QStringLiteral(")"); }

QString rigaUtente(int Utente) { return QStringLiteral("AND(UTENTE=") + utenteSql(Utente) + QStringLiteral(")"); }

} // namespace

QString LeggiValoreTabX(fw::Query& Query, const QString& Colonna, const QString& Nome, bool PerUtente, int Utente)
{
    // Closing first lets the caller pass a query that is still open, and clearing drops its
    // earlier SQL text.
    Query.close();
    Query.sql().clear();
    Query.sql().add(QStringLiteral("SELECT ") + fw::quoteIdentifier(Colonna) + QStringLiteral(" FROM TABX"));
    Query.sql().add(dove(Nome));
    if (PerUtente) Query.sql().add(rigaUtente(Utente));
    Query.open();
    // Only the first field of the record current after opening is read, so a missing row and a
    // stored empty text both come back as an empty string.
    const QString valore = Query.isEmpty() ? QString() : Query.field(0)->asString();
    Query.close();
    return valore;
}

bool ScriviValoreTabX(fw::Query& Query, fw::Transaction& Transazione, const QString& Colonna, const QString& Nome,
                      const QString& Valore, bool PerUtente, int Utente, TabXVuoto Vuoto)
{
    try {
        Query.close();
        Query.sql().clear();
        Query.sql().add(QStringLiteral("SELECT * FROM TABX"));
        Query.sql().add(dove(Nome));
        if (PerUtente) Query.sql().add(rigaUtente(Utente));
        Query.open();
        // Without PerUtente the probe matches any row with that name, whatever its UTENTE; with
        // it, only that user's row counts, so another user's row still leads to an insert.
        const bool esiste = !Query.isEmpty();
        Query.close();
        Query.sql().clear();
        if (!esiste) {
            Query.sql().add(QStringLiteral("INSERT INTO TABX (CODICE,NOME,") + fw::quoteIdentifier(Colonna)
                            + QStringLiteral(",UTENTE) VALUES("));
            Query.sql().add(QStringLiteral("GEN_ID(CODICETABXCOUNTER,1),"));
            Query.sql().add(nomeSql(Nome) + QStringLiteral(","));
            Query.sql().add(SqlTesto(Valore) + QStringLiteral(","));
            Query.sql().add(PerUtente ? utenteSql(Utente) + QStringLiteral(")") : QStringLiteral("NULL)"));
        } else if (Vuoto == TabXVuoto::Null) {
            Query.sql().add(QStringLiteral("UPDATE TABX SET"));
            Query.sql().add(fw::quoteIdentifier(Colonna) + QStringLiteral("=") + SqlTesto(Valore));
            Query.sql().add(dove(Nome));
            if (PerUtente) Query.sql().add(rigaUtente(Utente));
        } else {
            Query.sql().add(QStringLiteral("UPDATE TABX SET ") + fw::quoteIdentifier(Colonna) + QStringLiteral("=") +
                            SqlTesto(Valore, SqlVuoto::TestoVuoto));
            Query.sql().add(dove(Nome));
            if (PerUtente) Query.sql().add(rigaUtente(Utente));
        }
        Query.execSQL();
        // An exception from execSQL jumps to the catch before this line, so a failed statement
        // commits nothing.
        Transazione.commitRetaining();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
