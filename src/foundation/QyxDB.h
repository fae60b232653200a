#pragma once
// Opening a database wherever it lives: local folder, a server named in
// "dati.ini", a network share path; asks for server and drive when nothing
// works, and creates an empty database when the server answers but the file
// is missing.
#include <QString>
#include <functional>

class QWidget;
class TQyxIn2Form;

namespace fw { class Database; }

// Whole chain. NomeFile empty means "archivio.fdb".
bool ApriDatabase(fw::Database& Database, const QString& Cartella, const QString& NomeFile, QWidget* Owner,
                  const QString& Password, const QString& Utente);
// One connection attempt; creates the database when the connection fails.
bool ConnettiOCreaDatabase(fw::Database& Database, const QString& Percorso, const QString& Server, QWidget* Owner,
                           const QString& Password, const QString& Utente, const QString& Lettera);
// True ("handled") when the operator has already been told that the path cannot be used.
bool RisolviPercorsoUNC(const QString& Cartella, const QString& PercorsoNelServer, QString& CartellaRisolta,
                        bool& CondivisaConNome);
// Server and drive letter from "dati.ini" in Cartella, asking when the server is missing.
void ChiediServerDatabase(QString& Server, QString& Lettera, const QString& Cartella, QString& ServerScelto,
                          QWidget* Owner);

// The name the connection receives for a path, server and drive letter.
QString NomeConnessioneDatabase(const QString& Percorso, const QString& Server, const QString& Lettera);

// Runs the server prompt; by default modally. Tests answer it by replacing it.
using EsecuzioneDialogoServer = std::function<void(TQyxIn2Form&)>;
void SetEsecuzioneDialogoServer(EsecuzioneDialogoServer f);   // empty restores the modal run
