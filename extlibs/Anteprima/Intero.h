#pragma once
// How the print stand-ins write a file they produce: beside its place, put
// there only when whole, so that a failure half-way (the disk full) leaves
// the earlier file as it was, or none, and never a part of the new one.
#include <QString>
#include <functional>

class QIODevice;

namespace intero {

// Writes `file` with `scrivi` (false: it could not); false, with the
// system's reason in `motivo`, when the file was not put in place.
bool scrivi(const QString& file, const std::function<bool(QIODevice&)>& scrivi, QString& motivo);

// The words on a file that could not be written: "Impossibile scrivere <file>: <motivo>".
QString impossibileScrivere(const QString& file, const QString& motivo);

} // namespace intero
