#pragma once
// Whether the program may wait for a person, and its end on SIGTERM/SIGINT.
//
// Without a display, in an unattended program, or once the end was asked,
// nothing may wait for an answer: message boxes take their first button and
// dialogs that ask return their cancelled result at once.

namespace fw::ui {

// An unattended program never asks a question (its message boxes still show
// when a display is there).
void setNonPresidiato(bool on);

// A person can answer a window: a widget application on a real display.
bool displayDisponibile();
// Message boxes may wait for their answer.
bool boxInterattivi();
// A dialog that asks may be shown and waited for.
bool dialoghiInterattivi();

// Catches SIGTERM and SIGINT: the handler only records the signal and wakes
// the event loop through a pipe; at the wake-up every modal window is closed
// as cancelled, and the code ends its work at its next safe point
// (terminazioneRichiesta). Needs the application object.
void installaGestoreTerminazione();
// A signal asked the program to end.
bool terminazioneRichiesta();
// The signal received (0 when none).
int segnaleTerminazione();
// Forgets a received signal (tests).
void azzeraTerminazione();

// Tests force the display check; nullptr-like default: the real check.
enum class Display { Reale, Presente, Assente };
void setDisplayPerProva(Display d);

} // namespace fw::ui
