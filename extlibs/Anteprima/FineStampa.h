#pragma once
// How a print from a preview runs and ends: the printer chosen, the pages
// drawn with a progress box and "Annulla", kept when every page was drawn,
// thrown away when "Annulla" stopped it.
#include <functional>

class QPainter;
class QPrinter;
class QWidget;

// Ends the job `p` draws on `stampante`. A stopped job written to a file
// leaves no file: Qt's PDF engine cannot abort a started job (abort() does
// nothing and the painter's end writes the pages drawn so far), and a
// shortened document must not pass for the whole print. The same engine
// stands behind the system's printers, so a stopped job on a printer still
// gets the pages drawn before "Annulla".
void fineStampa(QPainter& p, QPrinter& stampante, bool annullata);

// Asks for the printer ("Stampa"), then prints onto `stampante` (already
// set up with its page) with a progress box of `pagine` steps. `disegna`
// draws every page, starting a new page itself before each after the first,
// and calls `avanti` with the pages drawn after each: false means "Annulla"
// and stops it. Ends with fineStampa.
using Avanti = std::function<bool(int)>;
void stampaPagine(QWidget* padre, QPrinter& stampante, int pagine,
                  const std::function<void(QPainter&, const Avanti& avanti)>& disegna);
