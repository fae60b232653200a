// Per-user, per-company parameters: TABQUINDAL (or the user's INI file) and
// the text image in UTENTI.QUINDAL.
#include "foundation/TabX.h"
#include "foundation/SqlLiterals.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/IniFile.h"
#include "fw/ui/Messages.h"

void TTabXForm::CaricaParametro(const QString& Parametro, QString& Valore)
{
    // Modo 1 reads the user's INI file under the section Ditta, Modo 0 reads TABQUINDAL; any other
    // Modo leaves Valore unchanged.
    if (Modo == 1) {
        fw::platform::IniFile ini(FileIniUtente());
        Valore = ini.readString(Ditta, Parametro);
    } else if (Modo == 0) {
        // A missing row gives an empty string, the same as an empty value.
        Valore = ParametroQuindal(NumUser, Ditta, Parametro).value_or(QString());
    }
}

std::optional<QString> TTabXForm::ParametroQuindal(int Utente, const QString& Intestazione, const QString& Parametro)
{
    // The shared QueryQuindal is closed and rewritten here, so any result it had open is lost, and
    // it is left open on the new result.
    fw::Query& q = *QueryQuindal;
    q.close();
    q.sql().clear();
    // UTENTE is compared as quoted text: user 7 is matched as '7'.
    q.sql() << QStringLiteral("SELECT VALORE FROM TABQUINDAL WHERE")
            << QStringLiteral("(UTENTE='") + QString::number(Utente) + QStringLiteral("')AND")
            << QStringLiteral("(INTESTAZIONE=") + SqlTestoQuotato(Intestazione, SqlVuoto::TestoVuoto) + QStringLiteral(")AND")
            << QStringLiteral("(PARAMETRO=") + SqlTestoQuotato(Parametro, SqlVuoto::TestoVuoto) + QStringLiteral(")");
    q.open();
    // std::nullopt tells a missing row apart from a row holding an empty value.
    if (q.isEmpty()) return std::nullopt;
    return q.field(0)->asString();
}

QString TTabXForm::CaricaParametro(const QString& Parametro)
{
    // v starts empty, so a Modo other than 0 or 1 returns an empty string.
    QString v;
    CaricaParametro(Parametro, v);
    return v;
}

void TTabXForm::ScriviParametroQuindal(const QString& Intestazione, const QString& Parametro, const QString& Valore)
{
    if (Modo == 3) return;   // no user database in this mode: nothing is kept
    CaricaQuindal();
    int progressivo = 1;
    const QString utente = QString::number(NumUser);
    bool inserimento = false;
    {
        fw::Query q(IBDatabaseUser.get(), TransazioneUser.get());
        try {
            QueryQuindal->close();
            // QueryQuindal is closed and TransazioneUser ended and restarted, so the lookup and
            // the write run in one fresh transaction.
            TransazioneUser->setActive(false);
            TransazioneUser->setActive(true);
            q.sql() << QStringLiteral("SELECT * FROM TABQUINDAL WHERE")
                    << QStringLiteral("(UTENTE='") + utente + QStringLiteral("')AND")
                    << QStringLiteral("(INTESTAZIONE=") +
                           SqlTestoQuotato(Intestazione, SqlVuoto::TestoVuoto) + QStringLiteral(")AND")
                    << QStringLiteral("(PARAMETRO=") +
                           SqlTestoQuotato(Parametro, SqlVuoto::TestoVuoto) + QStringLiteral(")");
            q.open();
            // No matching row means an insert; an existing row gets only its VALORE updated and
            // keeps its PROGRESSIVO.
            inserimento = q.isEmpty();
            q.close();
            q.sql().clear();
            if (inserimento) {
                q.sql() << QStringLiteral("SELECT MAX(PROGRESSIVO) FROM TABQUINDAL")
                        << QStringLiteral("WHERE (UTENTE='") + utente + QStringLiteral("')");
                q.open();
                // A new row's PROGRESSIVO is one above the user's highest: highest 12 gives 13; no
                // rows, or a null MAX read as empty text, keep 1.
                if (!q.isEmpty() && !q.field(0)->asString().isEmpty()) progressivo = q.field(0)->asInteger() + 1;
                q.close();
                q.sql().clear();
                q.sql() << QStringLiteral("INSERT INTO TABQUINDAL (UTENTE,INTESTAZIONE,PARAMETRO,VALORE,")
                        << QStringLiteral("PROGRESSIVO) VALUES(")
                        << QStringLiteral("'") + utente + QStringLiteral("',")
                        << SqlTestoQuotato(Intestazione, SqlVuoto::TestoVuoto) + QStringLiteral(",")
                        << SqlTestoQuotato(Parametro, SqlVuoto::TestoVuoto) + QStringLiteral(",")
                        << SqlTestoQuotato(Valore) + QStringLiteral(",")
                        << QStringLiteral("'") + QString::number(progressivo) + QStringLiteral("')");
            } else {
                q.sql() << QStringLiteral("UPDATE TABQUINDAL SET")
                        << QStringLiteral("VALORE=") + SqlTestoQuotato(Valore)
                        << QStringLiteral("WHERE (UTENTE='") + utente + QStringLiteral("')AND")
                        << QStringLiteral("(INTESTAZIONE=") +
                               SqlTestoQuotato(Intestazione, SqlVuoto::TestoVuoto) + QStringLiteral(")AND")
                        << QStringLiteral("(PARAMETRO=") +
                               SqlTestoQuotato(Parametro, SqlVuoto::TestoVuoto) + QStringLiteral(")");
            }
            q.execSQL();
            TransazioneUser->commit();
        } catch (const fw::DbError&) {
            // The rollback is guarded and its own failures swallowed so the message still appears;
            // the message names the statement chosen by inserimento.
            try { if (TransazioneUser->inTransaction()) TransazioneUser->rollback(); } catch (...) {}
            fw::ui::Messages::error(inserimento
                ? QStringLiteral("Errore interno di INSERT: impossibile aggiornare la tabella dei parametri")
                : QStringLiteral("Errore interno di UPDATE: impossibile aggiornare la tabella dei parametri"));
        }
    }
    // The text image is rebuilt even after a failed write.
    ScriviQuindal(NumUser);
}

void TTabXForm::SettaParametro(const QString& Parametro, const QString& Valore)
{
    if (Modo == 3) return;   // nothing is kept in this mode
    // Modo 1 writes the INI file yet still rebuilds the image from TABQUINDAL; under Modo 0 the
    // image is rebuilt twice, once inside ScriviParametroQuindal and again below.
    if (Modo == 1) {
        fw::platform::IniFile ini(FileIniUtente());
        ini.writeString(Ditta, Parametro, Valore);
    } else if (Modo == 0) {
        ScriviParametroQuindal(Ditta, Parametro, Valore);
    }
    ScriviQuindal(NumUser);
}

void TTabXForm::ScriviQuindal(int NumeroUtente)
{
    if (Modo == 3) return;
    const QString utente = QString::number(NumeroUtente);
    fw::Query& q = *QueryQuindal;
    try {
        QString testo;
        QString sezionePrecedente;
        q.close();
        q.sql().clear();
        // Ordering by section, then PROGRESSIVO, keeps each section's rows together and in
        // insertion order.
        q.sql() << QStringLiteral("SELECT * FROM TABQUINDAL WHERE")
                << QStringLiteral("(UTENTE='") + utente + QStringLiteral("')AND")
                << QStringLiteral("(INTESTAZIONE IS NOT NULL)")
                << QStringLiteral("ORDER BY INTESTAZIONE,PROGRESSIVO,UTENTE");
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString sezione = q.fieldByName(QStringLiteral("INTESTAZIONE"))->asString();
            if (sezione.isEmpty()) continue;   // a row without a section has no place in the image
            QString riga;
            // A header line is emitted only when the section changes: rows (A,X,1), (A,Y,2),
            // (B,Z,3) give "[A]\nX=1\nY=2\n[B]\nZ=3\n"; a row with an empty parameter adds an
            // empty line.
            if (sezione != sezionePrecedente) {
                riga = QLatin1Char('[') + sezione + QStringLiteral("]\n");
                sezionePrecedente = sezione;
            }
            const QString parametro = q.fieldByName(QStringLiteral("PARAMETRO"))->asString();
            if (!parametro.isEmpty())
                riga += parametro + QLatin1Char('=') + q.fieldByName(QStringLiteral("VALORE"))->asString();
            testo += riga + QLatin1Char('\n');
        }
        q.close();
        q.sql().clear();
        // A user with no rows gets QUINDAL set to NULL instead of an empty text; the update is
        // then committed on TransazioneUser.
        q.sql() << (testo.isEmpty() ? QStringLiteral("UPDATE UTENTI SET QUINDAL=NULL WHERE")
                                    : QStringLiteral("UPDATE UTENTI SET QUINDAL=") +
                                          SqlTestoQuotato(testo, SqlVuoto::TestoVuoto) + QStringLiteral(" WHERE"))
                << QStringLiteral("CODICE='") + utente + QStringLiteral("'");
        q.execSQL();
        TransazioneUser->commit();
    } catch (const fw::DbError&) {
        try { if (TransazioneUser->inTransaction()) TransazioneUser->rollback(); } catch (...) {}
        fw::ui::Messages::error(QStringLiteral("Errore interno di UPDATE: impossibile aggiornare i parametri quindal dell'utente"));
    }
}
