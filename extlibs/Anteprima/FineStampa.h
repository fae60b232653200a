#pragma once
// How a print from a preview ends: kept when every page was drawn, thrown
// away when "Annulla" stopped it.
class QPainter;
class QPrinter;

// Ends the job `p` draws on `stampante`. A stopped job written to a file
// leaves no file: Qt's PDF engine cannot abort a started job (abort() does
// nothing and the painter's end writes the pages drawn so far), and a
// shortened document must not pass for the whole print. The same engine
// stands behind the system's printers, so a stopped job on a printer still
// gets the pages drawn before "Annulla".
void fineStampa(QPainter& p, QPrinter& stampante, bool annullata);
