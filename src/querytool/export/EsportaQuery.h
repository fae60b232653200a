#pragma once
// The answer view's export command: the export dialog, then the answer
// written to a text file, a new database table or a spreadsheet made by the
// export library, and optionally the file opened with the spreadsheet program.
#include <QString>
#include <functional>

class TIBLQueryForm;
class TQIBEspForm;

// Runs the dialog modally; tests replace it to fill the dialog and press a button.
using TMostraEsporta = std::function<void(TQIBEspForm&)>;

void ButtonEsportaClick(TIBLQueryForm& Form, const TMostraEsporta& Mostra = {});
// The answer copied into a new table of its database. False (with its
// message shown) when the name is no valid identifier, the table cannot be
// created or the rows cannot be inserted.
bool CreaCopiaTabellaExport(TIBLQueryForm& Form, const QString& Tipo, const QString& NomeTabella);
// Spreadsheet through the export library; Tipo "Excel" (.xls) or "ExcelX" (.xlsx).
// When the library could not write the file, Motivo says which file and why.
bool EsportaExcel(TIBLQueryForm& Form, const QString& Tipo, const QString& Cartella, const QString& NomeFile,
                  const QString& Preimpostato, QString* Motivo = nullptr);
QString MessaggioScritturaFallita(const QString& File, const QString& Motivo);
// Letters, digits, "_" and "$", a letter first, at most 31 characters.
bool NomeTabellaValido(const QString& Nome);
// Gives the form its export command (the answer view's "&Esporta").
void InstallaEsporta(TIBLQueryForm& Form);
