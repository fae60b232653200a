#pragma once
// Folders made for files that are about to be written, with the reason in
// the person's language when they cannot be.
#include <QString>

class QFileDevice;
namespace fw {
class DbError;
}

namespace fw::platform {

// Makes a folder and every missing folder above it. False when it cannot
// be done; motivo then says which folder and why ("... è un file", or the
// system's reason, such as no rights).
bool creaCartella(const QString& cartella, QString* motivo = nullptr);

// Why a file cannot be written at this path now, found by trying (a missing
// or blocked folder, no rights, a full disk); empty when a write goes.
QString motivoScrittura(const QString& file);

// The system's words for an error number (errno).
QString motivoSistema(int codice);

// Why a file's last open, write or commit failed, in the same words: the
// system's reason that Qt met, said by motivoSistema; Qt's own text when the
// failure was none of the system's.
QString motivoFile(const QFileDevice& file);

// Why the server could not read or write a table's file: the system's reason
// it met (a full disk...) in the same words, else the server's own text.
QString motivoDb(const fw::DbError& errore);

} // namespace fw::platform
