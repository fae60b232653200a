#pragma once
// What the definition dialogs share: how a dialog is run (tests fill it and
// press a button), the database's tables and a table's fields, and the grid
// of whole-row choices they list them in.
#include "fw/data/Field.h"
#include <QStringList>
#include <functional>

class QDialog;
class TDialogoRisultato;
class QTableWidget;
class QWidget;
namespace fw { class Database; }

// Runs a dialog modally; tests replace it to fill the dialog and press a button.
using TMostraDialogo = std::function<void(QDialog&)>;

// Runs the dialog through Mostra (tests), else modally (cancelled at once
// when nobody can answer).
void EseguiDialogo(TDialogoRisultato& Dialogo, const TMostraDialogo& Mostra);

// The database's own table names, sorted (system tables and views left out).
QStringList TabelleDatabase(fw::Database* Database);
// The fields of a table of the database, without reading its rows; none when
// the table cannot be read.
fw::FieldDefs CampiTabella(fw::Database* Database, const QString& Tabella);
// A read-only grid of whole-row choices with these column titles, as the
// dialogs list tables and fields.
QTableWidget* GrigliaScelta(QWidget* Parent, const QStringList& Titoli);
