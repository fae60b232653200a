#pragma once
// The ways into the query tool: the grid's "Query" command, and the openers
// that give the tool its own connection to the grid's database.
#include <QString>
#include <functional>

class TDGXGrid;
class TIBLQueryForm;
namespace fw {
class Database;
class Table;
}

// How the form opens besides its table: only the answer (its layout, and
// closing saves the appearance), and the answer as the one-row view.
struct TOpzioniApertura {
    bool SoloRisposta = false;
    bool UnRecordAdApertura = false;
};

// Opens the tool modally on Tabella through a private connection to the
// same database; returns when the form is closed.
void ApriInterrogazioneTabella(fw::Table& Tabella, fw::Database& Database, const QString& DirBin,
                               const QString& DirLavoro, const QString& Sezione, bool EseguiOra,
                               const QString& FileImpostazioni, int Utente, const TOpzioniApertura& Opzioni = {});
void ApriInterrogazione(fw::Table& Tabella, fw::Database& Database, const QString& DirBin, const QString& DirLavoro,
                        const QString& Sezione, bool EseguiOra, const QString& FileImpostazioni);

// The grid's "Query" command for the three kinds of grid.
void ApriQueryGriglia(TDGXGrid& Griglia);

// Registers the command with the grid (program start-up): "Query" (F8) is
// enabled from then on wherever a grid shows data it can query.
void RegistraQueryTool();

// How the form is shown modally. Empty: the query window, or without a
// display only its activation (nobody could close it).
void SetMostraQueryForm(std::function<void(TIBLQueryForm&)> f);
