// Warehouse library: commits the stock of a customer order.
//
// It finds the company database as any library of the business system does:
// the user database "user/user.fdb" in the folder this library lies in, the
// user's company (UTENTI.DITTA), then that company's parameter "Archivio".
// The warehouse is the user's parameter "MagazzinoCorrente" for that company
// and the opening is TABX "IDAperturaCorrente" for all users ("0" when
// either is missing).
//
// Export (32-bit ints):
//   int AnteImpegnoArticoliOrdCAuto(int utente, int id)
//       for each line of ORDC row id with an article and a quantity: adds
//       the quantity to ORDINICLI of the article's PROGMAG row for that
//       warehouse and opening (a new row when missing) and records an order
//       movement (MOVORD, reason "OC", RIF* naming the order line). An order
//       that already has its movements is not committed again. One
//       transaction, committed at the end. 1 on success (also when there was
//       nothing to do), 0 when the order is unknown or on any failure.
//       Calls for one order are expected one at a time.
//
// Every failure is appended to "VelkoElab.log" beside the library (the
// program folder), one line each: "yyyy-mm-dd hh:mm:ss;user;order ID;reason".
//
// The library stays in memory once loaded (linked "nodelete") and keeps one
// attachment to the user database and one to the company database across
// calls, so that a caller that loads, calls and releases it per order does
// not pay for two new attachments each time. They are dropped after a
// failure and closed at process exit.
//
// Every call is written to "VelkoElabJournal.txt" beside the library (see
// Traccia.h): "funzione=...  fase=inizio|fine  id=...  esito=...".
#include "fw/platform/Library.h"
#include "../Traccia.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Paths.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <memory>

namespace {

const QString kCausale = QStringLiteral("OC");

QString ownFolder()
{
    return fw::platform::Library::folderOf(reinterpret_cast<const void*>(&ownFolder));
}

QString quoted(const QString& v)
{
    QString s = v;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// A failure that ends the call; its text goes to the log.
struct Fallimento {
    QString motivo;
};

// One attachment kept across calls, reopened when the file changes or the
// connection was lost.
struct Attacco {
    QString file;
    std::unique_ptr<fw::Database> db;
    fw::Database& apri(const QString& nome)
    {
        if (!db || file != nome || !db->connected()) {
            chiudi();
            db = std::make_unique<fw::Database>(nome);
            file = nome;
            db->connect();
        }
        return *db;
    }
    void chiudi()
    {
        if (db) {
            try {
                db->disconnect();
            } catch (...) {
            }
        }
        db.reset();
        file.clear();
    }
};

// Never destroyed by the runtime: chiudiAttacchi closes them at exit,
// while the database client is still there.
Attacco& attaccoUtenti()
{
    static Attacco* a = new Attacco;
    return *a;
}
Attacco& attaccoDitta()
{
    static Attacco* a = new Attacco;
    return *a;
}
void chiudiAttacchi()
{
    attaccoDitta().chiudi();
    attaccoUtenti().chiudi();
}
void registraChiusura()
{
    // Registered after the database client's own clean-up, so it runs before it.
    static const bool registrata = std::atexit(chiudiAttacchi) == 0;
    (void)registrata;
}

void registraFallimento(int utente, int id, const QString& motivo)
{
    QFile f(ownFolder() + QStringLiteral("/VelkoElab.log"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
    QString m = motivo.simplified();
    f.write((QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char(';')
             + QString::number(utente) + QLatin1Char(';') + QString::number(id) + QLatin1Char(';') + m + QLatin1Char('\n'))
                .toUtf8());
}

// Company database file and current warehouse of the user.
void userContext(int utente, QString& archivio, QString& magazzino)
{
    const QString userDb = fw::platform::findCaseInsensitive(ownFolder() + QStringLiteral("/user/user.fdb"));
    if (!QFileInfo::exists(userDb)) throw Fallimento{QStringLiteral("database utenti non trovato: ") + userDb};
    fw::Database& db = attaccoUtenti().apri(userDb);
    // Read-only and read-committed: nothing to write when it ends.
    fw::Transaction tr(&db);
    tr.params() << QStringLiteral("read") << QStringLiteral("read_committed") << QStringLiteral("rec_version");
    const QString user = QString::number(utente);
    fw::Query q(&db, &tr);
    q.sql() << QStringLiteral("SELECT T.PARAMETRO,T.VALORE FROM UTENTI U")
            << QStringLiteral("JOIN TABQUINDAL T ON (T.UTENTE=") + quoted(user) + QStringLiteral(")AND(T.INTESTAZIONE=U.DITTA)")
            << QStringLiteral("WHERE (U.CODICE=") + user + QStringLiteral(")")
            << QStringLiteral("AND(T.PARAMETRO IN ('Archivio','MagazzinoCorrente'))");
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString valore = q.field(1)->asString().trimmed();
        if (q.field(0)->asString() == QLatin1String("Archivio")) archivio = fw::platform::toLocalPath(valore);
        else magazzino = valore;
    }
    q.close();
    tr.commit();
    if (magazzino.isEmpty()) magazzino = QStringLiteral("0");
    if (archivio.isEmpty()) throw Fallimento{QStringLiteral("parametro Archivio mancante per l'utente")};
}

int impegna(int utente, int id)
{
    registraChiusura();
    QString archivio, magazzino;
    userContext(utente, archivio, magazzino);
    bool ok = false;
    const int magazzinoCorrente = magazzino.toInt(&ok);
    if (!ok) throw Fallimento{QStringLiteral("magazzino corrente non numerico: ") + magazzino};

    fw::Database& db = attaccoDitta().apri(archivio);
    fw::Transaction tr(&db);
    tr.params() << QStringLiteral("read_committed") << QStringLiteral("rec_version") << QStringLiteral("wait");

    fw::Query q(&db, &tr);
    q.sql() << QStringLiteral("SELECT O.LINEA,")
            << QStringLiteral("(SELECT FIRST 1 TESTO FROM TABX WHERE (NOME='IDAperturaCorrente')AND(UTENTE IS NULL)),")
            << QStringLiteral("(SELECT COUNT(*) FROM MOVORD M WHERE (M.RIFIDDOC=O.ID)AND(M.CAUSALE=") + quoted(kCausale) +
                   QStringLiteral(")AND(M.RIFLINEADOC IS NOT DISTINCT FROM O.LINEA))")
            << QStringLiteral("FROM ORDC O WHERE O.ID=:ID");
    q.paramByName(QStringLiteral("ID")).setValue(id);
    q.open();
    if (q.isEmpty()) throw Fallimento{QStringLiteral("ordine non trovato")};
    QString apertura = q.field(1)->asString().trimmed();
    // An order that already has its movements is not committed again.
    const bool giaImpegnato = q.field(2)->asInteger() > 0;
    q.close();
    if (giaImpegnato) {
        tr.commit();
        return 1;
    }
    if (apertura.isEmpty()) apertura = QStringLiteral("0");
    const int idApertura = apertura.toInt(&ok);
    if (!ok) throw Fallimento{QStringLiteral("apertura corrente non numerica: ") + apertura};

    // The lines are committed server-side in one statement: on a fresh
    // connection every statement prepared costs more than its work.
    const QString mag = QString::number(magazzinoCorrente), ape = QString::number(idApertura), ord = QString::number(id);
    QStringList blocco;
    blocco << QStringLiteral("EXECUTE BLOCK AS")
           << QStringLiteral("DECLARE VARIABLE V_LINEA VARCHAR(10);")
           << QStringLiteral("DECLARE VARIABLE V_DATA DATE;")
           << QStringLiteral("DECLARE VARIABLE V_NUMERO VARCHAR(12);")
           << QStringLiteral("DECLARE VARIABLE V_NRIGA INTEGER;")
           << QStringLiteral("DECLARE VARIABLE V_CODICE VARCHAR(20);")
           << QStringLiteral("DECLARE VARIABLE V_EST VARCHAR(3);")
           << QStringLiteral("DECLARE VARIABLE V_Q NUMERIC(15,4);")
           << QStringLiteral("BEGIN")
           << QStringLiteral("  SELECT LINEA,DATADOCUMENTO,NDOCUMENTO FROM ORDC WHERE ID=") + ord
           << QStringLiteral("    INTO :V_LINEA,:V_DATA,:V_NUMERO;")
           << QStringLiteral("  FOR SELECT NRIGA,TRIM(CODICEARTICOLO),NULLIF(TRIM(ESTENSIONECODICE),''),QUANTITAINCIFRE")
           << QStringLiteral("    FROM RIGHEORDC WHERE (CODICEDOCUMENTO=") + ord + QStringLiteral(")")
           << QStringLiteral("    AND(COALESCE(TRIM(CODICEARTICOLO),'')<>'')AND(COALESCE(QUANTITAINCIFRE,0)<>0)")
           << QStringLiteral("    ORDER BY NRIGA INTO :V_NRIGA,:V_CODICE,:V_EST,:V_Q DO")
           << QStringLiteral("  BEGIN")
           << QStringLiteral("    UPDATE PROGMAG SET ORDINICLI=COALESCE(ORDINICLI,0)+:V_Q")
           << QStringLiteral("      WHERE (MAGAZZINO=") + mag + QStringLiteral(")AND(IDAPERTURA=") + ape +
                  QStringLiteral(")AND(CODICE=:V_CODICE)AND(COALESCE(ESTENSIONE,'')=COALESCE(:V_EST,''));")
           << QStringLiteral("    IF (ROW_COUNT=0) THEN")
           << QStringLiteral("      INSERT INTO PROGMAG (ID,MAGAZZINO,IDAPERTURA,CODICE,ESTENSIONE,QUANTITAPRESENTE,")
           << QStringLiteral("        GIACENZAINIZIALE,STATUSNEGATIVITA,ORDINICLI,ORDINIFOR)")
           << QStringLiteral("      VALUES (GEN_ID(IDPROGMAGCOUNTER,1),") + mag + QLatin1Char(',') + ape +
                  QStringLiteral(",:V_CODICE,:V_EST,0,0,0,:V_Q,0);")
           << QStringLiteral("    INSERT INTO MOVORD (ID,MAGAZZINO,CODICEARTICOLO,ESTENSIONECODICEART,CAUSALE,DATA,")
           << QStringLiteral("      QUANTITAORDINATA,QUANTITAEVASA,QUANTITAANNULLATA,RIFLINEADOC,RIFDATADOC,RIFNUMDOC,")
           << QStringLiteral("      RIFNRIGADOC,RIFIDDOC)")
           << QStringLiteral("    VALUES (GEN_ID(IDMOVORDCOUNTER,1),") + mag + QStringLiteral(",:V_CODICE,:V_EST,") +
                  quoted(kCausale) + QStringLiteral(",:V_DATA,")
           << QStringLiteral("      :V_Q,0,0,:V_LINEA,:V_DATA,:V_NUMERO,:V_NRIGA,") + ord + QStringLiteral(");")
           << QStringLiteral("  END")
           << QStringLiteral("END");
    db.executeImmediate(blocco.join(QLatin1Char('\n')), &tr);
    traccia::pausa("VelkoElab");   // written, not yet committed
    tr.commit();
    return 1;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int AnteImpegnoArticoliOrdCAuto(int utente, int id)
{
    const QString campi = QStringLiteral("id=%1").arg(id);
    QString cartella;
    try {
        cartella = ownFolder();
        traccia::scrivi(cartella, "VelkoElab", {QStringLiteral("funzione=AnteImpegnoArticoliOrdCAuto"), QStringLiteral("fase=inizio"), campi});
    } catch (...) {
    }
    int esito = 0;
    QString motivo;
    try {
        esito = impegna(utente, id);
    } catch (const Fallimento& f) {
        motivo = f.motivo;
    } catch (const fw::DbError& e) {
        motivo = e.message();
    } catch (const std::exception& e) {
        motivo = QString::fromUtf8(e.what());
    } catch (...) {
        motivo = QStringLiteral("errore non previsto");
    }
    try {
        if (esito == 0) {
            // A failed attachment is not kept for the next call.
            chiudiAttacchi();
            registraFallimento(utente, id, motivo);
        }
        traccia::scrivi(cartella, "VelkoElab", {QStringLiteral("funzione=AnteImpegnoArticoliOrdCAuto"), QStringLiteral("fase=fine"), campi,
                                                QStringLiteral("esito=%1").arg(esito)});
    } catch (...) {
    }
    return esito;
}

} // extern "C"
