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
// Every call is written to "VelkoElabJournal.txt" beside the library (see
// Traccia.h): "funzione=...  fase=inizio|fine  id=...  esito=...".
#include "../Traccia.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Paths.h"

#include <QDate>
#include <QFileInfo>
#include <dlfcn.h>

namespace {

const QString kCausale = QStringLiteral("OC");

QString ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || !info.dli_fname) return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

QString quoted(const QString& v)
{
    QString s = v;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Company database file and current warehouse of the user.
bool userContext(int utente, QString& archivio, QString& magazzino)
{
    const QString userDb = fw::platform::findCaseInsensitive(ownFolder() + QStringLiteral("/user/user.fdb"));
    if (!QFileInfo::exists(userDb)) return false;
    fw::Database db(userDb);
    db.connect();
    // Read-only and read-committed: nothing to write when it ends.
    fw::Transaction tr(&db);
    tr.params() << QStringLiteral("read") << QStringLiteral("read_committed") << QStringLiteral("rec_version");
    const QString user = QString::number(utente);
    // One statement: a fresh connection pays for every new one.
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
    db.disconnect();
    if (magazzino.isEmpty()) magazzino = QStringLiteral("0");
    return !archivio.isEmpty();
}

int impegna(int utente, int id)
{
    QString archivio, magazzino;
    if (!userContext(utente, archivio, magazzino)) return 0;
    bool ok = false;
    const int magazzinoCorrente = magazzino.toInt(&ok);
    if (!ok) return 0;

    fw::Database db(archivio);
    db.connect();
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
    if (q.isEmpty()) return 0;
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
    if (!ok) return 0;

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
    db.disconnect();
    return 1;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int AnteImpegnoArticoliOrdCAuto(int utente, int id)
{
    int esito = 0;
    try {
        const QString cartella = ownFolder();
        const QString campi = QStringLiteral("id=%1").arg(id);
        traccia::scrivi(cartella, "VelkoElab", {QStringLiteral("funzione=AnteImpegnoArticoliOrdCAuto"), QStringLiteral("fase=inizio"), campi});
        try {
            esito = impegna(utente, id);
        } catch (...) {
            esito = 0;
        }
        traccia::scrivi(cartella, "VelkoElab", {QStringLiteral("funzione=AnteImpegnoArticoliOrdCAuto"), QStringLiteral("fase=fine"), campi,
                                                QStringLiteral("esito=%1").arg(esito)});
    } catch (...) {
    }
    return esito;
}

} // extern "C"
