#pragma once
// The dialogs that change the structure of a query definition (joined
// tables, visible fields), the advanced-processing menu and the query lock,
// given to the query form through its dialog hooks.
#include "querytool/form/DialoghiCondizioni.h"
#include "fw/data/Field.h"
#include <QStringList>
#include <functional>

class QDialog;
class TDialogoRisultato;
class QTableWidget;
class QWidget;
class TIBLQueryForm;
namespace fw { class Database; }

// Runs the dialog through Mostra (tests), else modally (cancelled at once
// when nobody can answer).
void EseguiDialogo(TDialogoRisultato& Dialogo, const TMostraDialogo& Mostra);

// Fills the form's hooks for adding and removing a joined table, the advanced
// menu, the visible fields and the lock; hooks already set are kept.
void InstallaDialoghiTabelle(TIBLQueryForm& Form, const TMostraDialogo& Mostra = {});

// The database's own table names, sorted (system tables and views left out).
QStringList TabelleDatabase(fw::Database* Database);
// The fields of a table of the database, without reading its rows; none when
// the table cannot be read.
fw::FieldDefs CampiTabella(fw::Database* Database, const QString& Tabella);
// A read-only grid of whole-row choices with these column titles, as the
// dialogs list tables and fields.
QTableWidget* GrigliaScelta(QWidget* Parent, const QStringList& Titoli);
