// Instalment library: the instalment schedule of a payment code.
//
// It finds the company database as any library of the business system does:
// the user database "user/user.fdb" in the folder this library lies in, the
// user's company (UTENTI.DITTA), then that company's parameter "Archivio".
// The payment code's terms come from PAGAMENT: NUMERORATE instalments, each
// of an equal share of 100 (the last takes the rounding rest), the k-th due
// 30*k days after today. Opzione is accepted and not used.
//
// Exports (32-bit ints, zero-terminated Windows-1252 texts):
//   int RiceviNumeroRateE(int utente, const char* codice, unsigned char opzione)
//       number of instalments; 0 for an unknown code or any failure
//   int RiceviDataScadenzaE(int utente, const char* codice, unsigned char opzione, int rata, char* buffer)
//       writes "dd/mm/yyyy" (10 characters + zero; the buffer holds 11) and returns 10
//   int RiceviImportoScadenzaE(int utente, const char* codice, unsigned char opzione, int rata, char* buffer)
//       writes the amount with a decimal comma, two decimals (at most 13 characters + zero)
// An instalment number outside 1..NUMERORATE, an unknown code or any failure
// writes nothing and returns 0.
#include "fw/platform/Library.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Win1252.h"
#include <QDate>
#include <QFileInfo>
#include <cstring>

namespace {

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

QString firstValue(fw::Database& db, const QStringList& lines)
{
    fw::Transaction tr(&db);
    fw::Query q(&db, &tr);
    q.sql().setLines(lines);
    q.open();
    QString v = q.isEmpty() ? QString() : q.field(0)->asString();
    q.close();
    if (tr.inTransaction()) tr.commit();
    return v;
}

QString companyDatabase(int utente)
{
    const QString userDb = fw::platform::findCaseInsensitive(ownFolder() + QStringLiteral("/user/user.fdb"));
    if (!QFileInfo::exists(userDb)) return QString();
    fw::Database db(userDb);
    db.connect();
    const QString user = QString::number(utente);
    const QString ditta = firstValue(db, {QStringLiteral("SELECT DITTA FROM UTENTI"), QStringLiteral("WHERE CODICE=") + user});
    const QString archivio = firstValue(db, {QStringLiteral("SELECT VALORE FROM TABQUINDAL"),
                                             QStringLiteral("WHERE UTENTE=") + quoted(user),
                                             QStringLiteral("AND INTESTAZIONE=") + quoted(ditta),
                                             QStringLiteral("AND PARAMETRO='Archivio'")});
    db.disconnect();
    return fw::platform::toLocalPath(archivio.trimmed());
}

// NUMERORATE of the code; 0 when it cannot be read.
int numberOfInstalments(int utente, const char* codice)
{
    if (!codice) return 0;
    const QString path = companyDatabase(utente);
    if (path.isEmpty()) return 0;
    fw::Database db(path);
    db.connect();
    const QString n = firstValue(db, {QStringLiteral("SELECT NUMERORATE FROM PAGAMENT"),
                                      QStringLiteral("WHERE CODICE=") + quoted(fw::fromWin1252(codice, int(std::strlen(codice))))});
    db.disconnect();
    bool ok = false;
    const int v = n.toInt(&ok);
    return ok && v > 0 ? v : 0;
}

int writeText(const QString& text, char* buffer)
{
    const QByteArray b = fw::toWin1252(text);
    std::memcpy(buffer, b.constData(), size_t(b.size()));
    buffer[b.size()] = '\0';
    return int(b.size());
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int RiceviNumeroRateE(int utente, const char* codice, unsigned char)
{
    try {
        return numberOfInstalments(utente, codice);
    } catch (...) {
        return 0;
    }
}

__attribute__((visibility("default"))) int RiceviDataScadenzaE(int utente, const char* codice, unsigned char, int rata,
                                                               char* buffer)
{
    try {
        if (!buffer) return 0;
        const int n = numberOfInstalments(utente, codice);
        if (rata < 1 || rata > n) return 0;
        return writeText(QDate::currentDate().addDays(30LL * rata).toString(QStringLiteral("dd/MM/yyyy")), buffer);
    } catch (...) {
        return 0;
    }
}

__attribute__((visibility("default"))) int RiceviImportoScadenzaE(int utente, const char* codice, unsigned char, int rata,
                                                                  char* buffer)
{
    try {
        if (!buffer) return 0;
        const int n = numberOfInstalments(utente, codice);
        if (rata < 1 || rata > n) return 0;
        // Cents, so that the shares add up to exactly 100.
        const int share = 10000 / n;
        const int cents = rata == n ? 10000 - share * (n - 1) : share;
        const QString text = QString::number(cents / 100) + QLatin1Char(',') +
                             QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
        return writeText(text, buffer);
    } catch (...) {
        return 0;
    }
}

} // extern "C"
