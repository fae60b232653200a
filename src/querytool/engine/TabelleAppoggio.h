#pragma once
// Scratch tables of the query tool, shared by the engine, the chains, the
// print and the export: the folder they live in below the work folder, and
// the parameterised statement and row copy that fill a scratch or company
// table from an answer (values always go as parameters, never as SQL text).
#include <QList>
#include <QString>
#include <QStringList>

namespace fw {
class DataSet;
class Query;
}

// <DirLavoro>/QUERY/RISPTMP, or its subfolder Nome (QUERY/RISPTMP in the current
// folder without a work folder).
QString CartellaAppoggio(const QString& DirLavoro, const QString& Nome = {});

// "INSERT INTO <Tabella> (<Colonne>) VALUES (:<Parametri>)", table and column names quoted.
QString IstruzioneInserimento(const QString& Tabella, const QStringList& Colonne, const QStringList& Parametri);
// The same with the parameters numbered from 0 after Prefisso (P0, P1, ...).
QString IstruzioneInserimento(const QString& Tabella, const QStringList& Colonne, const QString& Prefisso);

// Copies every row of Sorgente through Inserimento, whose parameter i takes
// the field Campi[i], with a progress dialog showing Messaggio and "Annulla".
// False when the person stops it: undoing the rows copied so far is the
// caller's. Sorgente is left on its first row.
bool CopiaRighe(fw::DataSet& Sorgente, const QList<int>& Campi, fw::Query& Inserimento, const QString& Messaggio);
