#pragma once
// Following (chained) queries, side-by-side queries joined by UNION and
// linked stored queries of one query form.
//
// A following query works on the stored answer of the query before it: the
// answer of chain level n goes into the company table "RSUCC" + user + n
// (two digits each) and the query of level n+1 reads it. The definitions of
// following queries live in the history under Codice1 2000, linked by the
// marker rows "QUERY PRECEDENTE" (first row) and "QUERY SUCCESSIVA" (last).
#include "querytool/engine/Definizione.h"
#include <QString>
#include <QStringList>
#include <memory>

class TIBLQueryForm;
namespace fw {
class Query;
class Transaction;
}

class TCatene {
public:
    explicit TCatene(TIBLQueryForm& Form);

    // ---- Chain (history mode only) ----
    void PassaAQuerySuccessiva();
    void PassaAQueryPrecedente(bool Chiedi);
    void EliminaUltimaQuerySuccessiva();
    // The next free code of a following query: highest Codice2 under 2000, plus 1.
    double NumeroQuerySuccessiva();
    // Rewrites the stored rows of the following query over the current answer.
    void ModificaStoQuerySucc(double Codice);

    // ---- Side-by-side queries (UNION) ----
    void AggiungiUnioneQuery();
    void EliminaUltimaQueryAffiancata();

    // ---- Linked stored queries ----
    // Makes sure the answer table of every stored query the definition joins
    // exists; false (after its message) when one could not be made.
    bool TestQueryCollegate();
    // Runs a stored query and its chain of following queries and stores the
    // last answer into Tabella (see SalvaRisposta); Risposta is left closed.
    bool OttieniUltimaRisposta(double Codice, fw::Query& Risposta, const QString& Tabella);

    // The advanced dialog's command words of this part.
    void ComandoAvanzato(const QString& Comando);

    // Stores an answer into a company table made for it (replaced when it
    // exists); its columns take the answer's types and accept NULL.
    // False when the person stopped the copy ("Annulla"): the table is gone.
    bool SalvaRisposta(fw::Query& Risposta, const QString& Tabella);
    // The statement that copies an answer of the company database into a
    // table: "INSERT INTO " + table, then the answer's SELECT without its
    // sort clause (the lines from the first "ORDER BY" on).
    static QStringList IstruzioneCopia(const QString& Tabella, const QStringList& Select);

    static QString MarcatorePrecedente() { return QStringLiteral("QUERY PRECEDENTE"); }
    static QString MarcatoreSuccessiva() { return QStringLiteral("QUERY SUCCESSIVA"); }

private:
    bool eseguiCorrente();
    // Stored definition rows of a key (its WHERE lines), in their order.
    TRigheDefinizione definizioneStorico(const QStringList& Chiave);
    TRigheDefinizione definizioneSuccessiva(double Codice);   // under 2000 and that code
    void vaiAlLivello(int Livello, double Codice);
    void scriviDefinizione(const TRigheDefinizione& Righe);
    void eliminaTabella(const QString& Nome, fw::Transaction& Tr);
    // A short-lived transaction of its own on the company database.
    std::unique_ptr<fw::Transaction> transazione() const;
    TIBLQueryForm& m_form;
};

// Gives the form its chain, side-by-side and linked-query commands.
void InstallaCatene(TIBLQueryForm& Form);
