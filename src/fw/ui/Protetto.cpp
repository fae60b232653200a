/*
 * Turns an exception into the text a person reads, and runs handler work so no exception leaves
 * it. testoErroreInterno prefixes the error's own text, taking a DbError's message instead of
 * what(). testoRigaRifiutata picks an Italian reason from the DbError's status codes and appends
 * the server message. eseguiProtetto catches whatever escapes, shows it through Messages::error
 * and returns false.
 */
#include "fw/ui/Protetto.h"
#include "fw/data/Event.h"
#include "fw/db/DbError.h"
#include "fw/ui/Messages.h"
#include <ibase.h>

namespace fw::ui {

QString testoErroreInterno(const std::exception& e)
{
    QString testo;
    // Any exception that is not a DbError has its what() read in the local 8-bit encoding.
    if (auto* db = dynamic_cast<const fw::DbError*>(&e)) testo = db->message();
    else testo = QString::fromLocal8Bit(e.what());
    return QStringLiteral("Errore interno: ") + testo;
}

QString testoRigaRifiutata(const std::exception& e)
{
    auto* db = dynamic_cast<const fw::DbError*>(&e);
    // An error that is not from the database gets the generic internal-error text.
    if (!db) return testoErroreInterno(e);
    QString motivo;
    // The codes are tested in this order and the first match wins; a not-valid code is then split
    // on whether the server text contains "*** null ***".
    if (db->hasCode(isc_unique_key_violation) || db->hasCode(isc_no_dup))
        motivo = QStringLiteral("Esiste già una riga con questa chiave");
    else if (db->hasCode(isc_foreign_key_references_present))
        motivo = QStringLiteral("Altre righe fanno riferimento a questa riga");
    else if (db->hasCode(isc_foreign_key))
        motivo = QStringLiteral("Il valore non corrisponde a nessuna riga della tabella a cui fa riferimento");
    else if (db->hasCode(isc_check_constraint))
        motivo = QStringLiteral("I valori non rispettano un vincolo di controllo della tabella");
    else if (db->hasCode(isc_not_valid) || db->hasCode(isc_not_valid_for))
        motivo = db->message().contains(QLatin1String("*** null ***"))
                     ? QStringLiteral("Un campo obbligatorio non ha un valore")
                     : QStringLiteral("Un valore non è ammesso nel suo campo");
    else
        motivo = QStringLiteral("La riga non è stata salvata");
    // The reason and the server text are on separate lines, for example "Esiste già una riga con
    // questa chiave" followed by the message.
    return motivo + QLatin1Char('\n') + db->message();
}

bool eseguiProtetto(const std::function<void()>& lavoro, const QString& caption)
{
    // Catch clauses are tried in order, so fw::AbortError is matched before the std::exception
    // clause can take it.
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
    // Reached only after an exception was caught.
    return false;
}

} // namespace fw::ui
