#pragma once
// The TABX contract shared by the parameter form and the business modules:
// a value read by name (optionally for the current user only) and a value
// written by name, inserting the row when it is missing.
#include <QString>

namespace fw {
class Query;
class Transaction;
}

// How an update writes an empty value: the parameter form, the company and
// the documents module write an empty text, the warehouse module NULL.
enum class TabXVuoto { TestoVuoto, Null };

// "SELECT <Colonna> FROM TABX" / "WHERE (NOME='...')" [/ "AND(UTENTE='n')"]; empty when there is no row.
QString LeggiValoreTabX(fw::Query& Query, const QString& Colonna, const QString& Nome, bool PerUtente, int Utente);

// Inserts or updates the row, then commits retaining on Transazione.
// False (and nothing committed) when a statement fails.
bool ScriviValoreTabX(fw::Query& Query, fw::Transaction& Transazione, const QString& Colonna, const QString& Nome,
                      const QString& Valore, bool PerUtente, int Utente, TabXVuoto Vuoto = TabXVuoto::TestoVuoto);
