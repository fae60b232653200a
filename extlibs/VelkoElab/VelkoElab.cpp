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

QString firstValue(fw::Database& db, fw::Transaction& tr, const QStringList& lines)
{
    fw::Query q(&db, &tr);
    q.sql().setLines(lines);
    q.open();
    QString v = q.isEmpty() ? QString() : q.field(0)->asString();
    q.close();
    return v;
}

// Company database file and current warehouse of the user.
bool userContext(int utente, QString& archivio, QString& magazzino)
{
    const QString userDb = fw::platform::findCaseInsensitive(ownFolder() + QStringLiteral("/user/user.fdb"));
    if (!QFileInfo::exists(userDb)) return false;
    fw::Database db(userDb);
    db.connect();
    fw::Transaction tr(&db);
    const QString user = QString::number(utente);
    const QString ditta = firstValue(db, tr, {QStringLiteral("SELECT DITTA FROM UTENTI"), QStringLiteral("WHERE CODICE=") + user});
    auto parametro = [&](const char* nome) {
        return firstValue(db, tr, {QStringLiteral("SELECT VALORE FROM TABQUINDAL"),
                                   QStringLiteral("WHERE UTENTE=") + quoted(user),
                                   QStringLiteral("AND INTESTAZIONE=") + quoted(ditta),
                                   QStringLiteral("AND PARAMETRO='%1'").arg(QLatin1String(nome))});
    };
    archivio = fw::platform::toLocalPath(parametro("Archivio").trimmed());
    magazzino = parametro("MagazzinoCorrente").trimmed();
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
    const int mag = magazzino.toInt(&ok);
    if (!ok) return 0;

    fw::Database db(archivio);
    db.connect();
    fw::Transaction tr(&db);
    tr.params() << QStringLiteral("read_committed") << QStringLiteral("rec_version") << QStringLiteral("wait");

    QString apertura = firstValue(db, tr, {QStringLiteral("SELECT FIRST 1 TESTO FROM TABX"),
                                           QStringLiteral("WHERE (NOME='IDAperturaCorrente')AND(UTENTE IS NULL)")});
    if (apertura.trimmed().isEmpty()) apertura = QStringLiteral("0");
    const int idApertura = apertura.trimmed().toInt(&ok);
    if (!ok) return 0;

    fw::Query q(&db, &tr);
    q.sql() << QStringLiteral("SELECT LINEA,DATADOCUMENTO,NDOCUMENTO FROM ORDC WHERE ID=:ID");
    q.paramByName(QStringLiteral("ID")).setValue(id);
    q.open();
    if (q.isEmpty()) return 0;
    const QString linea = q.field(0)->asString();
    const QVariant data = q.field(1)->asVariant();
    const QString numero = q.field(2)->asString();
    q.close();

    q.sql().setLines({QStringLiteral("SELECT FIRST 1 ID FROM MOVORD"),
                      QStringLiteral("WHERE (RIFIDDOC=:ID)AND(CAUSALE=") + quoted(kCausale) + QStringLiteral(")"),
                      QStringLiteral("AND(RIFLINEADOC IS NOT DISTINCT FROM :LINEA)")});
    q.paramByName(QStringLiteral("ID")).setValue(id);
    q.paramByName(QStringLiteral("LINEA")).setValue(linea.isEmpty() ? QVariant() : QVariant(linea));
    q.open();
    const bool giaImpegnato = !q.isEmpty();
    q.close();
    if (giaImpegnato) {
        tr.commit();
        return 1;
    }

    struct Riga {
        int nriga;
        QString codice, estensione;
        double quantita;
    };
    QList<Riga> righe;
    q.sql().setLines({QStringLiteral("SELECT NRIGA,CODICEARTICOLO,ESTENSIONECODICE,QUANTITAINCIFRE FROM RIGHEORDC"),
                      QStringLiteral("WHERE CODICEDOCUMENTO=:ID ORDER BY NRIGA")});
    q.paramByName(QStringLiteral("ID")).setValue(id);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        const QString codice = q.field(1)->asString().trimmed();
        const double quantita = q.field(3)->isNull() ? 0 : q.field(3)->asFloat();
        if (codice.isEmpty() || quantita == 0) continue;
        righe.append({q.field(0)->asInteger(), codice, q.field(2)->asString().trimmed(), quantita});
    }
    q.close();

    fw::Query aggiorna(&db, &tr);
    aggiorna.sql() << QStringLiteral("UPDATE PROGMAG SET ORDINICLI=COALESCE(ORDINICLI,0)+:QUANTITA")
                   << QStringLiteral("WHERE (MAGAZZINO=:MAGAZZINO)AND(IDAPERTURA=:IDAPERTURA)AND(CODICE=:CODICE)")
                   << QStringLiteral("AND(COALESCE(ESTENSIONE,'')=:ESTENSIONE)");
    fw::Query nuovo(&db, &tr);
    nuovo.sql() << QStringLiteral("INSERT INTO PROGMAG (ID,MAGAZZINO,IDAPERTURA,CODICE,ESTENSIONE,QUANTITAPRESENTE,")
                << QStringLiteral("GIACENZAINIZIALE,STATUSNEGATIVITA,ORDINICLI,ORDINIFOR)")
                << QStringLiteral("VALUES (GEN_ID(IDPROGMAGCOUNTER,1),:MAGAZZINO,:IDAPERTURA,:CODICE,:ESTENSIONE,0,")
                << QStringLiteral("0,0,:QUANTITA,0)");
    fw::Query movimento(&db, &tr);
    movimento.sql() << QStringLiteral("INSERT INTO MOVORD (ID,MAGAZZINO,CODICEARTICOLO,ESTENSIONECODICEART,CAUSALE,DATA,")
                    << QStringLiteral("QUANTITAORDINATA,QUANTITAEVASA,QUANTITAANNULLATA,RIFLINEADOC,RIFDATADOC,RIFNUMDOC,")
                    << QStringLiteral("RIFNRIGADOC,RIFIDDOC)")
                    << QStringLiteral("VALUES (GEN_ID(IDMOVORDCOUNTER,1),:MAGAZZINO,:CODICE,:ESTENSIONE,:CAUSALE,:DATA,")
                    << QStringLiteral(":QUANTITA,0,0,:LINEA,:DATA2,:NUMERO,:NRIGA,:ID)");
    for (const Riga& r : righe) {
        const QVariant estensione = r.estensione.isEmpty() ? QVariant() : QVariant(r.estensione);
        aggiorna.paramByName(QStringLiteral("QUANTITA")).setValue(r.quantita);
        aggiorna.paramByName(QStringLiteral("MAGAZZINO")).setValue(mag);
        aggiorna.paramByName(QStringLiteral("IDAPERTURA")).setValue(idApertura);
        aggiorna.paramByName(QStringLiteral("CODICE")).setValue(r.codice);
        aggiorna.paramByName(QStringLiteral("ESTENSIONE")).setValue(r.estensione);
        aggiorna.execSQL();
        if (aggiorna.rowsAffected() == 0) {
            nuovo.paramByName(QStringLiteral("MAGAZZINO")).setValue(mag);
            nuovo.paramByName(QStringLiteral("IDAPERTURA")).setValue(idApertura);
            nuovo.paramByName(QStringLiteral("CODICE")).setValue(r.codice);
            nuovo.paramByName(QStringLiteral("ESTENSIONE")).setValue(estensione);
            nuovo.paramByName(QStringLiteral("QUANTITA")).setValue(r.quantita);
            nuovo.execSQL();
        }
        movimento.paramByName(QStringLiteral("MAGAZZINO")).setValue(mag);
        movimento.paramByName(QStringLiteral("CODICE")).setValue(r.codice);
        movimento.paramByName(QStringLiteral("ESTENSIONE")).setValue(estensione);
        movimento.paramByName(QStringLiteral("CAUSALE")).setValue(kCausale);
        movimento.paramByName(QStringLiteral("DATA")).setValue(data);
        movimento.paramByName(QStringLiteral("QUANTITA")).setValue(r.quantita);
        movimento.paramByName(QStringLiteral("LINEA")).setValue(linea.isEmpty() ? QVariant() : QVariant(linea));
        movimento.paramByName(QStringLiteral("DATA2")).setValue(data);
        movimento.paramByName(QStringLiteral("NUMERO")).setValue(numero.isEmpty() ? QVariant() : QVariant(numero));
        movimento.paramByName(QStringLiteral("NRIGA")).setValue(r.nriga);
        movimento.paramByName(QStringLiteral("ID")).setValue(id);
        movimento.execSQL();
    }
    tr.commit();
    db.disconnect();
    return 1;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int AnteImpegnoArticoliOrdCAuto(int utente, int id)
{
    try {
        return impegna(utente, id);
    } catch (...) {
        return 0;
    }
}

} // extern "C"
