#pragma once
// Text files in the Windows form other programs read and write: Windows-1252,
// lines ended by CR LF (report layouts, projects).
#include <QString>

namespace fw::platform {

// The file's text with line ends as "\n"; empty when it cannot be read.
QString readWindowsText(const QString& file);
// Replaces the file whole (side file renamed into place), its folder made when
// missing; the text ends with a line end. False with error set on failure.
bool writeWindowsText(const QString& file, const QString& text, QString& error);

} // namespace fw::platform
