// Parameter text parsing, the order's layout file and the reading of the
// print tables.
#include "fw/platform/Library.h"
#include "StCb.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/IniFile.h"
#include "fw/platform/Paths.h"
#include "fw/platform/TestoWindows.h"
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <exception>

namespace stcb {

// Scans the pairs in the order analizza stored them and returns the first value whose name
// matches, so a later duplicate is never reached; an absent name gives a null QString, and
// presente tells that apart from an empty value.
QString Parametri::valore(const QString& nome) const
{
    for (const auto& t : tag)
        if (t.first == nome) return t.second;
    return QString();
}

// Same first-match scan as valore, reporting only whether some pair carries the name.
bool Parametri::presente(const QString& nome) const
{
    for (const auto& t : tag)
        if (t.first == nome) return true;
    return false;
}

// Accepts only text wrapped in <DGXForm>…</DGXForm> whose body is a run of <Name>value</Name>
// segments with nothing between them. Example: "<DGXForm><A>1</A><B>x</B></DGXForm>" gives
// [(A,"1"),(B,"x")] and valido true; one space after </A> stops the loop with only (A,"1") stored
// and valido false. An empty body gives no pairs and valido true.
Parametri analizza(const QString& testo)
{
    Parametri p;
    const QString apre = QStringLiteral("<DGXForm>");
    const QString chiude = QStringLiteral("</DGXForm>");
    // The length test keeps a text so short that both tags would overlap from producing a negative
    // body length.
    if (!testo.startsWith(apre) || !testo.endsWith(chiude) || testo.size() < apre.size() + chiude.size()) return p;
    const QString corpo = testo.mid(apre.size(), testo.size() - apre.size() - chiude.size());
    // Values are sent as they are: a segment ends at the first matching closing tag.
    static const QRegularExpression re(QStringLiteral("<([A-Za-z0-9_]+)>(.*?)</\\1>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    qsizetype pos = 0;
    while (pos < corpo.size()) {
        // AnchorAtOffsetMatchOption makes the match start exactly at pos instead of searching
        // ahead, which is what lets stray text between segments fail the parse.
        const QRegularExpressionMatch m = re.match(corpo, pos, QRegularExpression::NormalMatch,
                                                   QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch()) return p;   // anything between segments makes the text invalid
        p.tag.append({m.captured(1), m.captured(2)});
        pos = m.capturedEnd();
    }
    p.valido = true;
    return p;
}

namespace {

// One fixed text of the print: the INI section and key it is read under, and its built-in text.
struct VoceLayout {
    const char* sezione;
    const char* chiave;
    const char* testo;   // built-in text, UTF-8
};

// The title key alone can also take its value from Ordine::titolo, with this default when that is
// empty.
const QString ChiaveTitolo = QStringLiteral("Titolo");
const QString TitoloPredefinito = QStringLiteral("Ordine cliente");

// Every fixed text of the order print, in the order the file lists them.
const VoceLayout VociLayout[] = {
    {"Ordine", "Titolo", "Ordine cliente"},
    {"Ordine", "NumeroOrdine", "Ordine n."},
    {"Ordine", "Data", "del"},
    {"Ordine", "Pagina", "Pagina"},
    {"Ordine", "Cliente", "Cliente"},
    {"Ordine", "IntestatarioFattura", "Intestatario fattura"},
    {"Ordine", "Destinazione", "Destinazione"},
    {"Colonne", "Codice", "Codice"},
    {"Colonne", "Descrizione", "Descrizione"},
    {"Colonne", "Taglia", "Taglia"},
    {"Colonne", "QuantitaPerTaglia", "Quantità per taglia"},
    {"Colonne", "TotalePezzi", "Totale"},
    {"Colonne", "UdM", "UdM"},
    {"Colonne", "Quantita", "Quantità"},
    {"Colonne", "Prezzo", "Prezzo"},
    {"Colonne", "Importo", "Importo"},
    {"Colonne", "Ubicazione", "Ubicazione"},
    {"Totali", "SpeseTrasporto", "Spese di trasporto"},
    {"Totali", "SpeseImballo", "Spese di imballo"},
    {"Totali", "TotaleImponibile", "Totale imponibile"},
};

} // namespace

// Resolves a print text in three steps: a value read from the layout file into o.testi, then for
// the title o.titolo or the default, then the built-in text of VociLayout; an unknown key gives a
// null QString. Example: "Data" with no file entry gives "del".
QString testo(const Ordine& o, const QString& chiave)
{
    const auto trovato = o.testi.constFind(chiave);
    if (trovato != o.testi.constEnd()) return trovato.value();
    if (chiave == ChiaveTitolo) return o.titolo.isEmpty() ? TitoloPredefinito : o.titolo;
    for (const VoceLayout& v : VociLayout)
        if (chiave == QLatin1String(v.chiave)) return QString::fromUtf8(v.testo);
    return QString();
}

// Builds the INI text of a new layout file: two comment lines, then each section header after a
// blank line, followed by its Key=text lines. A header is emitted only when the section changes,
// which works because VociLayout keeps each section's entries together; a non-empty titolo
// replaces the built-in title.
QString testoLayout(const QString& titolo)
{
    QStringList righe = {
        QStringLiteral("; Stampa ordine cliente: i testi fissi della stampa."),
        QStringLiteral("; Ogni riga Chiave=testo; una chiave tolta torna al testo predefinito."),
    };
    QString sezione;
    for (const VoceLayout& v : VociLayout) {
        if (sezione != QLatin1String(v.sezione)) {
            sezione = QString::fromLatin1(v.sezione);
            righe << QString() << QLatin1Char('[') + sezione + QLatin1Char(']');
        }
        const QString chiave = QString::fromLatin1(v.chiave);
        const QString t = chiave == ChiaveTitolo && !titolo.isEmpty() ? titolo : QString::fromUtf8(v.testo);
        righe << chiave + QLatin1Char('=') + t;
    }
    return righe.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void preparaLayout(const QString& file, const QString& titolo)
{
    // Only an absolute path to a file that does not exist yet is written, so a layout already on
    // disk is never overwritten.
    if (file.isEmpty() || !QDir::isAbsolutePath(file) || QFileInfo::exists(file)) return;
    QString errore;
    // A file that cannot be written leaves the print with the built-in texts.
    fw::platform::writeWindowsText(file, testoLayout(titolo), errore);
}

// Copies into o.testi only the keys the file actually holds, so every missing key keeps falling
// back in testo. The map is keyed without the section, which relies on each key of VociLayout
// being unique across sections, as it is.
void leggiLayout(const QString& file, Ordine& o)
{
    if (file.isEmpty() || !QFileInfo(file).isFile()) return;
    const fw::platform::IniFile ini(file);
    for (const VoceLayout& v : VociLayout) {
        const QString sezione = QString::fromLatin1(v.sezione), chiave = QString::fromLatin1(v.chiave);
        if (ini.valueExists(sezione, chiave)) o.testi.insert(chiave, ini.readString(sezione, chiave));
    }
    if (o.testi.contains(ChiaveTitolo)) o.titolo = o.testi.value(ChiaveTitolo);
}

QString cartellaLibreria()
{
    return fw::platform::Library::folderOf(reinterpret_cast<const void*>(&cartellaLibreria));
}

namespace {

// Makes an SQL string literal by doubling embedded single quotes: l'uno becomes 'l''uno'.
QString quoted(const QString& v)
{
    QString s = v;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// Runs the query in its own transaction and returns the first column of the first row as text,
// null for an empty answer or a NULL value; the inner block destroys the query before the commit.
QString primoValore(fw::Database& db, const QStringList& righe)
{
    fw::Transaction tr(&db);
    QString v;
    {
        fw::Query q(&db, &tr);
        q.sql().setLines(righe);
        q.open();
        v = q.isEmpty() || q.field(0)->isNull() ? QString() : q.field(0)->asString();
        q.close();
    }
    if (tr.inTransaction()) tr.commit();
    return v;
}

// The user database beside the program -> the user's company -> its "Archivio".
QString databaseDitta(int utente, QString& errore)
{
    const QString fileUtenti = fw::platform::findCaseInsensitive(cartellaLibreria() + QStringLiteral("/user/user.fdb"));
    if (!QFileInfo::exists(fileUtenti)) {
        errore = QStringLiteral("database utenti non trovato: ") + fileUtenti;
        return QString();
    }
    fw::Database db(fileUtenti);
    db.connect();
    // The user code is an int, so it is appended unquoted here, while the second query passes user
    // and company as quoted literals.
    const QString ditta = primoValore(db, {QStringLiteral("SELECT DITTA FROM UTENTI WHERE CODICE=") + QString::number(utente)});
    QString archivio = primoValore(db, {QStringLiteral("SELECT VALORE FROM TABQUINDAL"),
                                        QStringLiteral("WHERE UTENTE=") + quoted(QString::number(utente)),
                                        QStringLiteral("AND INTESTAZIONE=") + quoted(ditta),
                                        QStringLiteral("AND PARAMETRO='Archivio'")});
    db.disconnect();
    if (archivio.isEmpty()) errore = QStringLiteral("archivio della ditta non impostato per l'utente ") + QString::number(utente);
    return fw::platform::toLocalPath(archivio);
}

// Reads every row as a map from trimmed field name to text through the caller's transaction; a
// NULL becomes an empty string, so NULL and empty cannot be told apart afterwards.
QList<Riga> leggiTabella(fw::Database& db, fw::Transaction& tr, const QString& sql)
{
    QList<Riga> out;
    fw::Query q(&db, &tr);
    q.sql().add(sql);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        Riga r;
        for (int i = 0; i < q.fieldCount(); ++i)
            r.insert(q.field(i)->fieldName().trimmed(), q.field(i)->isNull() ? QString() : q.field(i)->asString());
        out.append(r);
    }
    q.close();
    return out;
}

// Table names go straight into the SQL text and cannot be quoted like values, so only a letter
// followed by up to 62 letters, digits, _ or $ passes: "ORD_T1" does, "1ABC" and "A B" do not.
bool nomeTabellaValido(const QString& n)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return re.match(n).hasMatch();
}

} // namespace

// Reads the headers ordered by NPAGINA and the lines by NPAGINA and NRIGA from the user's company
// archive through one transaction; any std::exception becomes errore and false. On success
// ordine.testate and ordine.righe are replaced, its texts and title left alone.
bool leggiOrdine(int utente, const QString& tabellaTestate, const QString& tabellaRighe, Ordine& ordine,
                 QString& errore)
{
    if (!nomeTabellaValido(tabellaTestate) || !nomeTabellaValido(tabellaRighe)) {
        errore = QStringLiteral("nome di tabella non valido");
        return false;
    }
    try {
        const QString archivio = databaseDitta(utente, errore);
        // databaseDitta has already filled errore when no archive is found.
        if (archivio.isEmpty()) return false;
        fw::Database db(archivio);
        db.connect();
        {
            fw::Transaction tr(&db);
            tr.params() << QStringLiteral("read_committed") << QStringLiteral("rec_version") << QStringLiteral("nowait")
                        << QStringLiteral("read");
            ordine.testate = leggiTabella(db, tr, QStringLiteral("SELECT * FROM ") + tabellaTestate + QStringLiteral(" ORDER BY NPAGINA"));
            ordine.righe = leggiTabella(db, tr, QStringLiteral("SELECT * FROM ") + tabellaRighe
                                                     + QStringLiteral(" ORDER BY NPAGINA, NRIGA"));
            if (tr.inTransaction()) tr.commit();
        }
        db.disconnect();
        return true;
    } catch (const std::exception& e) {
        errore = QString::fromLocal8Bit(e.what());
        return false;
    }
}

} // namespace stcb
