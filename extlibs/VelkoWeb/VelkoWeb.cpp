// Web-import library: brings the web orders waiting in the inbox folder
// into the customer orders (ORDC, RIGHEORDC) of the user's company.
//
// It finds the company database as any library of the business system does:
// the user database "user/user.fdb" in the folder this library lies in, the
// user's company (UTENTI.DITTA), then that company's parameter "Archivio".
// Orders go to the user's line and document type (TABX WEBLINEAORDINI and
// WEBTIPOORDINI for the user).
//
// Folders beside the library (created when missing, names matched without
// letter case):
//   OrdiniWeb/Arrivo      one JSON file (".json") per web order, read in name order
//   OrdiniWeb/Importati   files imported (moved here after the commit)
//   OrdiniWeb/Scartati    files not imported, each with "<file>.motivo.txt"
// The file format is described in the README ("Demo and web-order inbox format").
//
// Every call is written to "VelkoWebJournal.txt" beside the library (see
// Traccia.h): "funzione=...  fase=inizio|fine  esito=<result text>".
//
// Export (32-bit int, Windows-1252 text):
//   int ImportOrdiniWebE(int utente, char* buffer)
//       imports every valid order in one transaction with contiguous IDs,
//       writes "first;last" (the new ORDC IDs, at most 20 characters, no
//       terminating zero when it takes all 20) and returns its length;
//       0 when nothing was imported or on any failure (the files then stay).
#include "fw/platform/Library.h"
#include "../Traccia.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Cartelle.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Win1252.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace {

// Capacity of the caller's buffer: the "first;last" result is refused when longer, and gets a
// terminating zero only when shorter.
const int kLunghezzaBuffer = 20;

// Folder of the module that holds this function's code, so the library finds its files next to
// itself whatever the process's current folder is.
QString ownFolder()
{
    return fw::platform::Library::folderOf(reinterpret_cast<const void*>(&ownFolder));
}

// Turns a value into an SQL text literal by doubling each single quote, so O'Neil becomes
// 'O''Neil' and the value cannot close the literal early.
QString quoted(const QString& v)
{
    QString s = v;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Runs the query in the caller's transaction and leaves committing to the caller; gives the first
// column of the first row, or an empty text when there are no rows.
QString firstValue(fw::Database& db, fw::Transaction& tr, const QStringList& lines)
{
    fw::Query q(&db, &tr);
    q.sql().setLines(lines);
    q.open();
    QString v = q.isEmpty() ? QString() : q.field(0)->asString();
    q.close();
    return v;
}

// Company database file of the user; empty when it cannot be found.
QString companyDatabase(const QString& folder, int utente)
{
    // The path is matched without letter case, so "User/USER.FDB" is found as well.
    const QString userDb = fw::platform::findCaseInsensitive(folder + QStringLiteral("/user/user.fdb"));
    if (!QFileInfo::exists(userDb)) return QString();
    fw::Database db(userDb);
    db.connect();
    // Read-only and read-committed: nothing to write when it ends.
    fw::Transaction tr(&db);
    tr.params() << QStringLiteral("read") << QStringLiteral("read_committed") << QStringLiteral("rec_version");
    const QString user = QString::number(utente);
    // UTENTI.CODICE is compared as a number, while TABQUINDAL.UTENTE below is compared as quoted
    // text.
    const QString ditta = firstValue(db, tr, {QStringLiteral("SELECT DITTA FROM UTENTI"), QStringLiteral("WHERE CODICE=") + user});
    const QString archivio = firstValue(db, tr, {QStringLiteral("SELECT VALORE FROM TABQUINDAL"),
                                                 QStringLiteral("WHERE UTENTE=") + quoted(user),
                                                 QStringLiteral("AND INTESTAZIONE=") + quoted(ditta),
                                                 QStringLiteral("AND PARAMETRO='Archivio'")});
    tr.commit();
    db.disconnect();
    // An empty Archivio value is passed on, and callers treat an empty path as not found.
    return fw::platform::toLocalPath(archivio.trimmed());
}

// ---- One web order ----

struct Riga {
    // Empty texts become NULL columns when inserted.
    QString articolo, estensione, descrizione, udm;
    double quantita = 0;
    double prezzo = 0;
    // Empty when the JSON has no "codiceIva", which is written as a NULL CODIVA.
    std::optional<int> codiceIva;
};

struct Ordine {
    // Full path, kept so the file can be moved once the transaction is committed.
    QString file;
    qint64 numero = 0;
    QDateTime data;
    // intestatario is filled from CLIENTI, never from the JSON, and pagamento falls back to the
    // customer's CODICEPAGAMENTO when the order leaves it empty.
    QString cliente, intestatario, pagamento, vettore, note;
    QString ragSoc, indirizzo, cap, citta, provincia, nazione;
    std::vector<Riga> righe;
};

// Text member of o: absent or null gives empty; longer than max, or not a
// text, gives an error.
QString testo(const QJsonObject& o, const char* nome, int max, bool obbligatorio, QString& errore)
{
    // Only the first problem is kept: each check sets errore only while it is empty, so a caller
    // can read several members and test errore once.
    const QJsonValue v = o.value(QLatin1String(nome));
    if (v.isUndefined() || v.isNull()) {
        if (obbligatorio && errore.isEmpty()) errore = QStringLiteral("manca \"%1\"").arg(QLatin1String(nome));
        return QString();
    }
    if (!v.isString()) {
        if (errore.isEmpty()) errore = QStringLiteral("\"%1\" non è un testo").arg(QLatin1String(nome));
        return QString();
    }
    // The length limit applies to the trimmed text; max 0 means no limit.
    const QString s = v.toString().trimmed();
    if (obbligatorio && s.isEmpty() && errore.isEmpty()) errore = QStringLiteral("\"%1\" è vuoto").arg(QLatin1String(nome));
    if (max > 0 && s.size() > max && errore.isEmpty())
        errore = QStringLiteral("\"%1\" supera %2 caratteri").arg(QLatin1String(nome)).arg(max);
    return s;
}

// JSON numbers are doubles, so an integer is accepted only when it is finite, has no fractional
// part and lies in min..max: 3 and 3.0 pass, 3.5 and the text "3" do not.
bool intero(const QJsonValue& v, qint64 min, qint64 max, qint64& out)
{
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < double(min) || d > double(max)) return false;
    out = qint64(d);
    return true;
}

// The parser's reason in Italian: Qt says it only in English.
QString motivoJson(QJsonParseError::ParseError e)
{
    switch (e) {
    case QJsonParseError::UnterminatedObject: return QStringLiteral("oggetto non chiuso");
    case QJsonParseError::MissingNameSeparator: return QStringLiteral("manca \":\" dopo un nome");
    case QJsonParseError::UnterminatedArray: return QStringLiteral("elenco non chiuso");
    case QJsonParseError::MissingValueSeparator: return QStringLiteral("manca \",\" tra due valori");
    case QJsonParseError::IllegalValue: return QStringLiteral("valore non valido");
    case QJsonParseError::TerminationByNumber: return QStringLiteral("testo finito dentro un numero");
    case QJsonParseError::IllegalNumber: return QStringLiteral("numero non valido");
    case QJsonParseError::IllegalEscapeSequence: return QStringLiteral("sequenza di escape non valida");
    case QJsonParseError::IllegalUTF8String: return QStringLiteral("testo non in UTF-8");
    case QJsonParseError::UnterminatedString: return QStringLiteral("testo non chiuso");
    case QJsonParseError::MissingObject: return QStringLiteral("manca un oggetto");
    case QJsonParseError::DeepNesting: return QStringLiteral("troppi livelli annidati");
    case QJsonParseError::DocumentTooLarge: return QStringLiteral("documento troppo grande");
    case QJsonParseError::GarbageAtEnd: return QStringLiteral("testo in più dopo la fine");
    // Any other parser code gets a generic reason.
    default: return QStringLiteral("errore di sintassi");
    }
}

// Reads and checks one file; the reason when it cannot be imported.
QString leggiOrdine(const QString& file, Ordine& o)
{
    QFile f(file);
    // A file that cannot be opened is discarded with the reason the platform gives.
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("file non leggibile: ") + fw::platform::motivoFile(f);
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (pe.error != QJsonParseError::NoError)
        return QStringLiteral("JSON non valido: %1 (posizione %2)").arg(motivoJson(pe.error)).arg(pe.offset);
    if (!doc.isObject()) return QStringLiteral("JSON non valido: manca l'oggetto dell'ordine");
    const QJsonObject j = doc.object();
    o.file = file;

    // The web order number must fit a 32-bit positive integer; it becomes RIFNUMWEB and is used to
    // detect orders imported earlier.
    if (!intero(j.value(QLatin1String("numero")), 1, 2147483647, o.numero))
        return QStringLiteral("\"numero\" deve essere un intero da 1 a 2147483647");
    QString errore;
    const QString data = testo(j, "data", 0, true, errore);
    // The date is checked before the other members so that its parse error is reported on its own.
    if (!errore.isEmpty()) return errore;
    o.data = QDateTime::fromString(data, Qt::ISODate);
    if (!o.data.isValid()) return QStringLiteral("\"data\" non è una data e ora ISO 8601: ") + data;
    o.cliente = testo(j, "cliente", 10, true, errore);
    o.pagamento = testo(j, "pagamento", 10, false, errore);
    o.vettore = testo(j, "vettore", 10, false, errore);
    o.note = testo(j, "note", 0, false, errore);
    // "destinazione" may be absent or null; when present it must be an object, whose members are
    // all optional.
    const QJsonValue dest = j.value(QLatin1String("destinazione"));
    if (dest.isObject()) {
        const QJsonObject d = dest.toObject();
        o.ragSoc = testo(d, "ragioneSociale", 64, false, errore);
        o.indirizzo = testo(d, "indirizzo", 64, false, errore);
        o.cap = testo(d, "cap", 10, false, errore);
        o.citta = testo(d, "citta", 32, false, errore);
        o.provincia = testo(d, "provincia", 4, false, errore);
        o.nazione = testo(d, "nazione", 32, false, errore);
    } else if (!dest.isUndefined() && !dest.isNull() && errore.isEmpty()) {
        errore = QStringLiteral("\"destinazione\" non è un oggetto");
    }
    // A single check covers all header members: the first failing member gives the reason.
    if (!errore.isEmpty()) return errore;

    const QJsonValue righe = j.value(QLatin1String("righe"));
    // An order without lines is discarded, since a header without lines would have a zero total.
    if (!righe.isArray() || righe.toArray().isEmpty()) return QStringLiteral("\"righe\" deve essere un elenco non vuoto");
    int n = 0;
    for (const QJsonValue& rv : righe.toArray()) {
        ++n;
        // Reasons for a line are prefixed with its 1-based position, for example "riga 2: ".
        const QString dove = QStringLiteral("riga %1: ").arg(n);
        if (!rv.isObject()) return dove + QStringLiteral("non è un oggetto");
        const QJsonObject r = rv.toObject();
        Riga riga;
        riga.articolo = testo(r, "articolo", 20, true, errore);
        riga.estensione = testo(r, "estensione", 3, false, errore);
        riga.descrizione = testo(r, "descrizione", 50, false, errore);
        riga.udm = testo(r, "udm", 4, false, errore);
        if (!errore.isEmpty()) return dove + errore;
        const QJsonValue q = r.value(QLatin1String("quantita"));
        // Quantity must be strictly positive and below 1e11; zero, negatives and non-numbers
        // discard the whole order.
        if (!q.isDouble() || !std::isfinite(q.toDouble()) || q.toDouble() <= 0 || q.toDouble() >= 1e11)
            return dove + QStringLiteral("\"quantita\" deve essere un numero maggiore di zero");
        riga.quantita = q.toDouble();
        const QJsonValue p = r.value(QLatin1String("prezzo"));
        // An absent or null price leaves prezzo at 0, giving a line amount of 0.
        if (!p.isUndefined() && !p.isNull()) {
            if (!p.isDouble() || !std::isfinite(p.toDouble()) || p.toDouble() < 0 || p.toDouble() >= 1e9)
                return dove + QStringLiteral("\"prezzo\" deve essere un numero non negativo");
            riga.prezzo = p.toDouble();
        }
        const QJsonValue iva = r.value(QLatin1String("codiceIva"));
        if (!iva.isUndefined() && !iva.isNull()) {
            qint64 c = 0;
            if (!intero(iva, 0, 2147483647, c)) return dove + QStringLiteral("\"codiceIva\" deve essere un intero");
            riga.codiceIva = int(c);
        }
        o.righe.push_back(riga);
    }
    return QString();
}

QVariant nullSeVuoto(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// Rounds to cents, halves away from zero: 3 × 1.234 = 3.702 gives 3.70.
double arrotonda2(double v) { return std::round(v * 100.0) / 100.0; }

// Next document numbers of the line in the year: the width and suffix of
// LINEE, then one more than the highest number of the year. Numbers are
// compared as numbers ("10000/W" after "9999/W"); a number in another
// format (another suffix than the line's) does not count.
class Numeratore {
public:
    // Reads the line's settings and scans that year's ORDC numbers once; prossimo() then hands out
    // consecutive numbers without querying again.
    Numeratore(fw::Database& db, fw::Transaction& tr, const QString& linea, const QDate& data)
    {
        fw::Query q(&db, &tr);
        q.sql() << QStringLiteral("SELECT NCIFRENUMDOC,ESTENSIONENUMERAZIONE FROM LINEE")
                << QStringLiteral("WHERE NOME=") + quoted(linea);
        q.open();
        // A line missing from LINEE keeps 4 digits and an empty suffix, so the suffix is then
        // taken from the existing numbers.
        if (!q.isEmpty()) {
            m_suffisso = q.field(1)->asString();
            if (!q.field(0)->isNull()) m_cifre = q.field(0)->asInteger();
        }
        q.close();
        // At least 4 digits, also when NCIFRENUMDOC is NULL or smaller.
        if (m_cifre < 4) m_cifre = 4;
        const bool suffissoDellaLinea = !m_suffisso.isEmpty();
        q.sql().clear();
        q.sql() << QStringLiteral("SELECT NDOCUMENTO FROM ORDC")
                << QStringLiteral("WHERE (LINEA=") + quoted(linea) + QStringLiteral(")")
                << QStringLiteral("AND(DATADOCUMENTO>='") + data.toString(QStringLiteral("01/01/yyyy")) + QStringLiteral("')")
                << QStringLiteral("AND(DATADOCUMENTO<='") + data.toString(QStringLiteral("12/31/yyyy")) + QStringLiteral("')");
        q.open();
        static const QRegularExpression forma(QStringLiteral("^(\\d+)(.*)$"));
        for (q.first(); !q.eof(); q.next()) {
            // Group 1 is the leading digits and group 2 whatever follows; a number with no leading
            // digit is skipped.
            const QRegularExpressionMatch m = forma.match(q.field(0)->asString());
            if (!m.hasMatch()) continue;
            // With the line's suffix "/W", "0012/W" counts as 12 while "0013/X" is ignored.
            if (suffissoDellaLinea && m.captured(2) != m_suffisso) continue;
            bool ok = false;
            const qint64 n = m.captured(1).toLongLong(&ok);
            // toLongLong fails on digit runs too long for 64 bits, and those numbers are skipped.
            if (!ok || n <= m_ultimo) continue;
            m_ultimo = n;
            // Without a suffix in LINEE, the trailing text of the highest number found becomes the
            // suffix for new numbers.
            if (!suffissoDellaLinea) m_suffisso = m.captured(2);
        }
        q.close();
    }
    QString prossimo()
    {
        // Each call advances m_ultimo, so several orders in one import get 0010/W, 0011/W and so
        // on.
        const QString n = QString::number(++m_ultimo);
        // Zero-padded to m_cifre digits: m_cifre 4 and m_ultimo 9 give "0010"; a longer number is
        // not padded.
        QString r = QString(qMax(0, m_cifre - int(n.size())), QLatin1Char('0')) + n + m_suffisso;
        // The result is cut to 12 characters, the suffix being the part that is lost first.
        return r.left(12);
    }

private:
    // Minimum width of the numeric part; lower values from LINEE are raised to 4.
    int m_cifre = 4;
    QString m_suffisso;
    // Highest number found for the year, 0 when there is none.
    qint64 m_ultimo = 0;
};

void sposta(const QString& file, const QString& cartella, const QString& motivo = QString())
{
    // Creates the target folder when it is missing, including OrdiniWeb itself.
    QDir().mkpath(cartella);
    const QFileInfo fi(file);
    QString destinazione = cartella + QLatin1Char('/') + fi.fileName();
    // Never overwrites: with "a.json" already present, the file becomes "a-1.json", then
    // "a-2.json".
    for (int i = 1; QFileInfo::exists(destinazione); ++i)
        destinazione = cartella + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral("-%1.").arg(i) + fi.suffix();
    // When the move fails the file stays in Arrivo and no reason file is written.
    if (!QFile::rename(file, destinazione)) return;
    if (!motivo.isEmpty()) {
        QFile m(destinazione + QStringLiteral(".motivo.txt"));
        // The reason goes beside the moved file, named after its new name, in UTF-8 with a final
        // newline.
        if (m.open(QIODevice::WriteOnly | QIODevice::Truncate)) m.write(motivo.toUtf8() + '\n');
    }
}

int importa(int utente, char* buffer)
{
    // An unknown library folder means nothing to import.
    const QString cartella = ownFolder();
    if (cartella.isEmpty()) return 0;
    const QString base = fw::platform::findCaseInsensitive(cartella + QStringLiteral("/OrdiniWeb"));
    const QString arrivo = fw::platform::findCaseInsensitive(base + QStringLiteral("/Arrivo"));
    const QString importati = fw::platform::findCaseInsensitive(base + QStringLiteral("/Importati"));
    const QString scartati = fw::platform::findCaseInsensitive(base + QStringLiteral("/Scartati"));

    QDir dir(arrivo);
    if (!dir.exists()) return 0;
    QStringList files;
    // Only files with extension json, in any letter case, are taken, in the name order QDir gives.
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files, QDir::Name))
        if (fi.suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) == 0) files << fi.absoluteFilePath();
    // An empty inbox returns before any database is opened.
    if (files.isEmpty()) return 0;

    const QString archivio = companyDatabase(cartella, utente);
    if (archivio.isEmpty()) return 0;

    fw::Database db(archivio);
    db.connect();
    fw::Transaction tr(&db);
    // Snapshot transaction with nowait: a lock conflict fails at once instead of waiting; the
    // exception reaches the export, which returns 0 with the files left in place.
    tr.params() << QStringLiteral("isc_tpb_concurrency") << QStringLiteral("isc_tpb_nowait");
    const QString user = QString::number(utente);
    // Reads the user's TABX setting of the given name inside the import transaction.
    auto impostazione = [&](const char* nome) {
        return firstValue(db, tr, {QStringLiteral("SELECT TESTO FROM TABX"),
                                   QStringLiteral("WHERE (NOME='%1')").arg(QLatin1String(nome)),
                                   QStringLiteral("AND(UTENTE=") + quoted(user) + QStringLiteral(")")});
    };
    const QString linea = impostazione("WEBLINEAORDINI");
    const QString tipo = impostazione("WEBTIPOORDINI");
    // Without a line and a document type nothing is imported and no file is moved.
    if (linea.isEmpty() || tipo.isEmpty()) {
        tr.rollback();
        return 0;
    }

    std::vector<Ordine> ordini;
    // Discarded files are moved only after the commit, together with the imported ones.
    QList<QPair<QString, QString>> scarti;   // file, reason
    // Numbers of the orders accepted in this run, so a second file with the same number is
    // discarded; the first file in name order wins.
    QSet<qint64> numeriVisti;
    // Query reused for each customer lookup.
    fw::Query q(&db, &tr);
    for (const QString& file : files) {
        Ordine o;
        QString motivo = leggiOrdine(file, o);
        if (motivo.isEmpty() && numeriVisti.contains(o.numero))
            motivo = QStringLiteral("ordine web %1 già presente in un altro file").arg(o.numero);
        if (motivo.isEmpty()) {
            // Any existing ORDC row with this RIFNUMWEB means the order was imported before.
            const QString id = firstValue(db, tr, {QStringLiteral("SELECT FIRST 1 ID FROM ORDC"),
                                                   QStringLiteral("WHERE RIFNUMWEB=") + QString::number(o.numero)});
            if (!id.isEmpty()) motivo = QStringLiteral("ordine web %1 già importato (ORDC ID %2)").arg(o.numero).arg(id);
        }
        if (motivo.isEmpty()) {
            q.sql().setLines({QStringLiteral("SELECT INTESTATARIOFATTURA,CODICEPAGAMENTO FROM CLIENTI"),
                              QStringLiteral("WHERE CODICE=") + quoted(o.cliente)});
            q.open();
            if (q.isEmpty()) {
                motivo = QStringLiteral("cliente sconosciuto: ") + o.cliente;
            } else {
                o.intestatario = q.field(0)->asString();
                // A payment code given in the JSON takes precedence over the customer's.
                if (o.pagamento.isEmpty()) o.pagamento = q.field(1)->asString();
            }
            q.close();
        }
        if (!motivo.isEmpty()) {
            scarti.append({file, motivo});
            continue;
        }
        numeriVisti.insert(o.numero);
        ordini.push_back(std::move(o));
    }

    // Both stay 0 when every file was discarded.
    qint64 primo = 0, ultimo = 0;
    if (!ordini.empty()) {
        // One generator step reserves the whole range: the IDs are contiguous
        // even when someone else inserts orders at the same time.
        const qint64 n = qint64(ordini.size());
        ultimo = firstValue(db, tr, {QStringLiteral("SELECT GEN_ID(IDORDCCOUNTER,%1) FROM RDB$DATABASE").arg(n)}).toLongLong();
        // With the generator at 100 and 3 orders, GEN_ID returns 103, so the IDs are 101..103 and
        // the result is "101;103".
        primo = ultimo - n + 1;
        const QString risultato = QStringLiteral("%1;%2").arg(primo).arg(ultimo);
        // The result must fit the 20-character buffer; otherwise everything is rolled back and the
        // files stay in the inbox.
        if (primo < 1 || risultato.size() > kLunghezzaBuffer) {
            tr.rollback();
            return 0;
        }

        // The document date is today; the order's own date goes to RIFDATAWEB.
        const QDate oggi = QDate::currentDate();
        // Built inside the same transaction, so it sees that year's orders as of the transaction's
        // snapshot.
        Numeratore numeratore(db, tr, linea, oggi);
        fw::Query testata(&db, &tr);
        testata.sql() << QStringLiteral("INSERT INTO ORDC (ID,LINEA,DATADOCUMENTO,NDOCUMENTO,TIPODOCUMENTO,CODICECLIENTE,")
                      << QStringLiteral("CODICEINTESTATARIOFATT,RAGSOCDEST,INDIRIZZODEST,CAPDEST,CITTADEST,PROVINCIADEST,")
                      << QStringLiteral("NAZIONEDEST,VETTORE,NOTE,FATTURATO,STAMPATO,SCARICATO,CODICEPAGAMENTO,")
                      << QStringLiteral("OPERATORE,TOTALEIMPONIBILE,RIFNUMWEB,RIFDATAWEB)")
                      << QStringLiteral("VALUES (:ID,:LINEA,:DATADOCUMENTO,:NDOCUMENTO,:TIPODOCUMENTO,:CODICECLIENTE,")
                      << QStringLiteral(":CODICEINTESTATARIOFATT,:RAGSOCDEST,:INDIRIZZODEST,:CAPDEST,:CITTADEST,:PROVINCIADEST,")
                      << QStringLiteral(":NAZIONEDEST,:VETTORE,:NOTE,0,0,0,:CODICEPAGAMENTO,")
                      << QStringLiteral(":OPERATORE,:TOTALEIMPONIBILE,:RIFNUMWEB,:RIFDATAWEB)");
        fw::Query riga(&db, &tr);
        riga.sql() << QStringLiteral("INSERT INTO RIGHEORDC (CODICEDOCUMENTO,NRIGA,CODICEARTICOLO,ESTENSIONECODICE,")
                   << QStringLiteral("DESCRIZIONE,UDM,QUANTITAINCIFRE,PREZZOUNITARIO,SCONTO,SCONTO2,SCONTO3,IMPORTO,CODIVA)")
                   << QStringLiteral("VALUES (:CODICEDOCUMENTO,:NRIGA,:CODICEARTICOLO,:ESTENSIONECODICE,")
                   << QStringLiteral(":DESCRIZIONE,:UDM,:QUANTITAINCIFRE,:PREZZOUNITARIO,0,0,0,:IMPORTO,:CODIVA)");
        // IDs are given in the order of the accepted files, one per order.
        qint64 id = primo;
        // Each order's lines are inserted before its header, because the header's TOTALEIMPONIBILE
        // is the sum of the rounded line amounts, for example 2.50 + 3.33 = 5.83.
        for (const Ordine& o : ordini) {
            double totale = 0;
            int nriga = 0;
            for (const Riga& r : o.righe) {
                const double importo = arrotonda2(r.quantita * r.prezzo);
                totale += importo;
                riga.paramByName(QStringLiteral("CODICEDOCUMENTO")).setValue(id);
                // Line numbers restart at 1 for each order.
                riga.paramByName(QStringLiteral("NRIGA")).setValue(++nriga);
                riga.paramByName(QStringLiteral("CODICEARTICOLO")).setValue(r.articolo);
                riga.paramByName(QStringLiteral("ESTENSIONECODICE")).setValue(nullSeVuoto(r.estensione));
                riga.paramByName(QStringLiteral("DESCRIZIONE")).setValue(nullSeVuoto(r.descrizione));
                riga.paramByName(QStringLiteral("UDM")).setValue(nullSeVuoto(r.udm));
                riga.paramByName(QStringLiteral("QUANTITAINCIFRE")).setValue(r.quantita);
                riga.paramByName(QStringLiteral("PREZZOUNITARIO")).setValue(r.prezzo);
                riga.paramByName(QStringLiteral("IMPORTO")).setValue(importo);
                // An absent VAT code is written as NULL.
                riga.paramByName(QStringLiteral("CODIVA")).setValue(r.codiceIva ? QVariant(*r.codiceIva) : QVariant());
                riga.execSQL();
            }
            testata.paramByName(QStringLiteral("ID")).setValue(id);
            testata.paramByName(QStringLiteral("LINEA")).setValue(linea);
            testata.paramByName(QStringLiteral("DATADOCUMENTO")).setValue(oggi);
            // Each header takes the next document number of the line for this year.
            testata.paramByName(QStringLiteral("NDOCUMENTO")).setValue(numeratore.prossimo());
            testata.paramByName(QStringLiteral("TIPODOCUMENTO")).setValue(tipo);
            testata.paramByName(QStringLiteral("CODICECLIENTE")).setValue(o.cliente);
            testata.paramByName(QStringLiteral("CODICEINTESTATARIOFATT")).setValue(nullSeVuoto(o.intestatario));
            testata.paramByName(QStringLiteral("RAGSOCDEST")).setValue(nullSeVuoto(o.ragSoc));
            testata.paramByName(QStringLiteral("INDIRIZZODEST")).setValue(nullSeVuoto(o.indirizzo));
            testata.paramByName(QStringLiteral("CAPDEST")).setValue(nullSeVuoto(o.cap));
            testata.paramByName(QStringLiteral("CITTADEST")).setValue(nullSeVuoto(o.citta));
            testata.paramByName(QStringLiteral("PROVINCIADEST")).setValue(nullSeVuoto(o.provincia));
            testata.paramByName(QStringLiteral("NAZIONEDEST")).setValue(nullSeVuoto(o.nazione));
            testata.paramByName(QStringLiteral("VETTORE")).setValue(nullSeVuoto(o.vettore));
            testata.paramByName(QStringLiteral("NOTE")).setValue(nullSeVuoto(o.note));
            testata.paramByName(QStringLiteral("CODICEPAGAMENTO")).setValue(nullSeVuoto(o.pagamento));
            testata.paramByName(QStringLiteral("OPERATORE")).setValue(utente);
            testata.paramByName(QStringLiteral("TOTALEIMPONIBILE")).setValue(arrotonda2(totale));
            testata.paramByName(QStringLiteral("RIFNUMWEB")).setValue(o.numero);
            testata.paramByName(QStringLiteral("RIFDATAWEB")).setValue(o.data);
            testata.execSQL();
            ++id;
        }
    }
    // Also commits when every file was discarded: the transaction has only read.
    tr.commit();
    db.disconnect();

    // Files are moved only after a successful commit, so a failed import leaves every file in
    // Arrivo to be tried again.
    for (const Ordine& o : ordini) sposta(o.file, importati);
    for (const auto& s : scarti) sposta(s.first, scartati, s.second);
    // Discards alone give 0, with the discarded files already moved away.
    if (ordini.empty()) return 0;

    const QByteArray esito = QStringLiteral("%1;%2").arg(primo).arg(ultimo).toLatin1();
    // Latin-1 is enough here: the result has only digits and ';'.
    std::memcpy(buffer, esito.constData(), size_t(esito.size()));
    // The zero is written only when there is room, as the buffer holds exactly 20 characters.
    if (esito.size() < kLunghezzaBuffer) buffer[esito.size()] = 0;
    return int(esito.size());
}

} // namespace

extern "C" {

// Exported C entry point: writes a start and an end journal record around the import and never
// lets an exception escape.
__attribute__((visibility("default"))) int ImportOrdiniWebE(int utente, char* buffer)
{
    int n = 0;
    try {
        const QString cartella = ownFolder();
        traccia::scrivi(cartella, "VelkoWeb", {QStringLiteral("funzione=ImportOrdiniWebE"), QStringLiteral("fase=inizio")});
        // Inner try, so that a failing import still gets its end record, with result 0.
        try {
            // A null buffer skips the import entirely and returns 0.
            if (buffer) n = importa(utente, buffer);
        } catch (...) {
            n = 0;
        }
        // The result text is taken from the buffer's first n characters, empty when n is 0.
        traccia::scrivi(cartella, "VelkoWeb", {QStringLiteral("funzione=ImportOrdiniWebE"), QStringLiteral("fase=fine"),
                                               QStringLiteral("esito=") + QString::fromLatin1(buffer, qMax(0, n))});
    } catch (...) {
    }
    // Journal failures, caught by the outer try, do not change the result of an import that has
    // already run.
    return n;
}

} // extern "C"
