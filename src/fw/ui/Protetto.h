#pragma once
// No exception may leave a Qt event handler, slot or lambda: Qt cannot pass
// it on, and the program would end. Handlers run their work through here;
// what escapes is shown in one Italian error box and the handler returns.
#include <QString>
#include <exception>
#include <functional>

namespace fw::ui {

// The text a person reads for an error that reached a handler: an Italian
// first line, then the error's own text (a database error's server text).
QString testoErroreInterno(const std::exception& e);

// The text a person reads when the database refuses to store a row: what
// was refused in Italian (a key that exists, a check, a reference, an empty
// required field), then the server's text. Any other error reads as above.
QString testoRigaRifiutata(const std::exception& e);

// Runs `lavoro`; an exception becomes the error box (a silent stop,
// fw::AbortError, shows nothing). True when it ran to its end.
bool eseguiProtetto(const std::function<void()>& lavoro, const QString& caption = QString());

} // namespace fw::ui
