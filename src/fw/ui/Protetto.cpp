#include "fw/ui/Protetto.h"
#include "fw/data/Event.h"
#include "fw/db/DbError.h"
#include "fw/ui/Messages.h"

namespace fw::ui {

QString testoErroreInterno(const std::exception& e)
{
    QString testo;
    if (auto* db = dynamic_cast<const fw::DbError*>(&e)) testo = db->message();
    else testo = QString::fromLocal8Bit(e.what());
    return QStringLiteral("Errore interno: ") + testo;
}

bool eseguiProtetto(const std::function<void()>& lavoro, const QString& caption)
{
    try {
        lavoro();
        return true;
    } catch (const fw::AbortError&) {
        // a silent stop: whoever stopped has told the person already
    } catch (const std::exception& e) {
        Messages::error(testoErroreInterno(e), caption);
    } catch (...) {
        Messages::error(QStringLiteral("Errore interno: errore sconosciuto"), caption);
    }
    return false;
}

} // namespace fw::ui
