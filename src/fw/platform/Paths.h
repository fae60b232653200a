#pragma once
// Folders and path rules. Paths read from data or settings may use "\";
// they are turned into "/" before the file system sees them. Lookups of
// existing files are case-insensitive where the stored names disagree in case.
#include <QString>

namespace fw::platform {

QString programFolder();                       // the executable's folder, unless set
void setProgramFolder(const QString& folder);  // tests run a program folder in a temp dir
QString programPath(const QString& relative);  // programFolder() + "/" + relative
// The folder standing for the Windows folder (win.ini, quindal.ini): the program folder.
QString windowsFolder();
QString toLocalPath(const QString& path);      // "\" -> "/"
// The existing file or folder matching path with case ignored per component;
// path itself when nothing matches.
QString findCaseInsensitive(const QString& path);
bool fileExists(const QString& path);          // case-insensitive
QString currentFolder();

} // namespace fw::platform
