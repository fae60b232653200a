#pragma once
// Qt's own texts in Italian: the buttons of the message boxes ("Sì", "No",
// "Annulla"), the file, print, font and preview dialogs. Qt ships their
// translation (qtbase_it.qm); it is installed once in the application.

namespace fw::ui {

// Installs Qt's Italian translation in the running application, once per
// process: the libraries loaded beside the program carry their own copy of
// this code, so the mark is kept on the application object. False without an
// application or when the translation file is missing.
bool installaTraduzioneItaliana();

} // namespace fw::ui
