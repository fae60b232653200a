#pragma once
// Shared routines: rounding, SQL date literals, fields of delimited text,
// update statements, fixed-width text, scratch-table names, the user list
// of INI mode and the window position per user. They keep no state.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class QWidget;

namespace fw {
class Database;
class Query;
class UpdateSql;
namespace platform { class LocalTable; }
}

// Rounds V half away from zero to N decimals (bias 0.5000001, extended
// precision). N of 10 or more throws std::invalid_argument; a value whose
// scaled size does not fit a 64-bit integer comes back unrounded (a double
// that large holds no digit at that decimal anyway).
double ArrotondaDecimali(int N, double V);

// "'" + date as "mm/dd/yyyy" + "'" (the two are the same).
QString DataSQL(const QDateTime& D);
QString DataSQL(const QDate& D);
QString DataSQL2(const QDateTime& D);
QString DataSQL2(const QDate& D);

// Swaps day and month of every quoted day/month/year literal in SQL.
QString ConvertiDateSQL(const QString& SQL);
// "'dd/mm/yyyy'" becomes "'mm/dd/yyyy'" (one-digit parts allowed).
QString InvertiGiornoMese(const QString& Data);

// The N-th field (from 1) of Testo cut at Separatore: EstraiCampo removes
// every blank, EstraiCampoW keeps them.
QString EstraiCampo(const QString& Testo, int N, const QString& Separatore);
QString EstraiCampoW(const QString& Testo, int N, const QString& Separatore);
// The splitter behind both: Spazi = 1 removes the blanks of the field.
void SeparaCampo(const QString& Testo, int N, const QString& Separatore, QString& Risultato, int Spazi);

QString TogliSpazi(const QString& Testo);        // every blank removed
QString TrimDestro(const QString& Testo);        // trailing blanks removed
QString SostituisciACapo(const QString& Testo);  // each CR and each LF becomes a blank
// Left-padded with blanks to Larghezza; a longer text keeps its first Larghezza characters.
QString AllineaDestra(const QString& Testo, int Larghezza);

// Fills Buffer with one printed line of at most Larghezza characters taken
// from Testo at Inizio, breaking at a blank, a line end (CR LF, CR or LF),
// a NUL or the end of the text. Returns how many characters of Testo the
// line used; the caller adds it to Inizio for the next line.
int SpezzaRiga(int Inizio, QString& Buffer, const QString& Testo, int Larghezza);
// Length of the word at Inizio: stops at NUL, CR, LF, blank, end or Max.
int LunghezzaParola(int Inizio, const QString& Testo, int Max);

// Writes the modify ("UPDATE") or insert ("INSERT") statement of Update from
// the fields of Query (opened when closed). The modify statement has no
// WHERE: the caller adds the row's condition.
void PreparaUpdateSQL(fw::Query& Query, const QString& Tipo, const QString& Tabella, fw::UpdateSql& Update);

// Creates the folder when missing and makes it the current folder.
void ImpostaCartellaCorrente(const QString& Cartella);

// Finds a usable numbered scratch table, starting from Tabella's name.
// Stato: "Non Esiste", "Esiste Libera" or "Esiste Occupata" (the first name).
void TrovaTabellaLibera(fw::platform::LocalTable& Tabella, QString& Stato);
// Next numbered scratch-table name: "R01" gives "R02.DB", "RISPTMP" "RISPT01.DB".
QString ProssimoNomeTabella(const QString& Nome);
// When Tabella's name is not Nome: closes it and deletes its file when it exists.
void EliminaTabellaSeDiversa(fw::platform::LocalTable& Tabella, const QString& Nome);

// Section names of "NOMIDIT/UTENTI.INI" below the program folder.
void CaricaUtentiIni(QStringList& Lista);

// Window bounds per situation, user and project in STOPOS1.
void SalvaPosizioneForm(QWidget* Form, int CodiceUtente, int CodiceSituazione, fw::Database* Database,
                        int CodiceProgetto);
void CaricaPosizioneForm(QWidget* Form, int CodiceUtente, int CodiceSituazione, fw::Database* Database,
                         int CodiceProgetto);
