// PDF archive of printed orders: whether the print library is to write a
// copy, where, and its rows in DOCESTERNI / DOCESTERNICOLL. The rows are
// written in the parameter form's transaction and become durable with the
// commit that ends the action.
#include "business/DMDocF.h"
#include "foundation/TabX.h"
#include "fw/platform/Clock.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Messages.h"
#include "reception/Letterali.h"
#include "reception/StOrdC.h"
#include <QDir>
#include <QFileInfo>
#include <limits>

namespace {

const QString MsgErroreArchivio =
    QStringLiteral("Errore interno durante la storicizzazione del file PDF da generare. Elaborazione interrotta");

QString locale(const QString& percorso)
{
    return fw::platform::findCaseInsensitive(fw::platform::toLocalPath(percorso));
}

bool cartellaEsiste(const QString& percorso) { return QFileInfo(locale(percorso)).isDir(); }

// A customer code stands as one folder below the archive: it may not name
// the folder itself, its parent or anything deeper.
bool cartellaClienteAmmessa(const QString& codice)
{
    return codice != QLatin1String(".") && codice != QLatin1String("..") && !codice.contains(QLatin1Char('/'))
        && !codice.contains(QLatin1Char('\\'));
}

// Offset in days: a 16-bit whole number, otherwise 0.
int offsetGiorni(const QString& s)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    if (!ok || v < std::numeric_limits<qint16>::min() || v > std::numeric_limits<qint16>::max()) return 0;
    return v;
}

QString adesso() { return fw::platform::Clock::now().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")); }

// Runs one archive statement; on an error the statement goes to
// "Errore.sql" and the error box is shown.
bool scriviArchivio(fw::Query& q)
{
    try {
        q.execSQL();
        return true;
    } catch (const std::exception&) {
        q.sql().saveToFile(QStringLiteral("Errore.sql"));
        fw::ui::Messages::show(MsgErroreArchivio, QString(), fw::ui::Icon::Error, fw::ui::Buttons::Ok);
        return false;
    }
}

} // namespace

QString TStOrdCForm::NomeFilePDF(const QString& Anno, const QString& NDocumento)
{
    QString numero = NDocumento;
    for (QChar& c : numero)
        if (c.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(c)) c = QLatin1Char('_');
    return QStringLiteral("OrdC") + Anno + QLatin1Char('_') + numero + QStringLiteral(".pdf");
}

bool TStOrdCForm::AbilitaGeneraPDF(QString& Path)
{
    bool result = false;
    Path.clear();

    if (AbilitaGenPDF != QLatin1String("1")) return false;
    if (IDPercorsoPDF.isEmpty()) return false;

    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT PERCORSO"));
    QueryAux1.sql().add(QStringLiteral("FROM PERCORSIBASE"));
    QueryAux1.sql().add(QStringLiteral("WHERE ID=") + Letterale(IDPercorsoPDF));
    QueryAux1.open();
    if (QueryAux1.isEmpty() || QueryAux1.field(0)->asString().isEmpty()) {
        QueryAux1.close();
        return false;
    }
    Path = QueryAux1.field(0)->asString();
    QueryAux1.close();

    Path += QLatin1Char('\\') + PercorsoParPDF;
    if (!cartellaEsiste(Path)) return false;

    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT DATADOCUMENTO,NDOCUMENTO,CODICECLIENTE"));
    QueryAux1.sql().add(QStringLiteral("FROM ORDC"));
    QueryAux1.sql().add(QStringLiteral("WHERE ID=") + Letterale(IDOrdine));
    QueryAux1.open();
    if (QueryAux1.isEmpty()) {
        QueryAux1.close();
        return false;
    }
    fw::Field* campoData = QueryAux1.fieldByName(QStringLiteral("DATADOCUMENTO"));
    const QString dataTesto = campoData->asString();
    const QDate data = campoData->isNull() ? QDate() : campoData->asDateTime().date();
    const QString numero = QueryAux1.fieldByName(QStringLiteral("NDOCUMENTO"))->asString();
    const QString cliente = QueryAux1.fieldByName(QStringLiteral("CODICECLIENTE"))->asString();
    QueryAux1.close();

    if (!cliente.isEmpty()) {
        if (!cartellaClienteAmmessa(cliente)) return false;
        // Created inside the base folder as found on disk, whatever the
        // letter case of the configured texts.
        if (!cartellaEsiste(Path + QLatin1Char('\\') + cliente)) QDir(locale(Path)).mkdir(cliente);
        Path += QLatin1Char('\\') + cliente;
        if (!cartellaEsiste(Path)) return false;
    }

    const int offset = offsetGiorni(OffsetPDF);
    const QString nomeFile = NomeFilePDF(data.isValid() ? data.toString(QStringLiteral("yyyy")) : QString(), numero);
    Path += QLatin1Char('\\') + nomeFile;
    if (!QFileInfo::exists(locale(Path))) {
        result = true;
    } else {
        if (!data.isValid() || data.daysTo(fw::platform::Clock::today()) > offset) return false;
        result = true;
    }

    // The folder the file is in below the base folder, as the attachments
    // form composes it: base \ folder \ name. Empty parts are left out; a
    // file right in the base folder has an empty folder (not NULL, which
    // would make the composed path NULL).
    QStringList parti;
    for (const QString& p : {PercorsoParPDF, cliente})
        if (!p.isEmpty()) parti << p;
    const QString cartella = parti.join(QLatin1Char('\\'));

    // The file this order is already linked to under this base folder and
    // name is the one printed again, wherever its row says it lies (rows
    // written with the partial folder alone, or none, and rows of an order
    // whose customer code changed since). A file is registered once: when
    // the folder the file is now written in already has a row of its own,
    // this order's link goes to that row; otherwise the order's row moves
    // there, unless other records link to it as well, when it stays where it
    // is for them and this order's link goes to a new row of the file.
    QString idOrdine, idCollegamento;
    bool altriCollegati = false, stessaCartella = false;
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT A.ID,B.ID AS IDCOLLEGAMENTO,"));
    QueryAux1.sql().add(QStringLiteral("(SELECT COUNT(*) FROM DOCESTERNICOLL C WHERE C.IDDOCESTERNO=A.ID"));
    QueryAux1.sql().add(QStringLiteral("AND NOT (C.TIPOCOLLEGAMENTO='OrdC' AND C.RIFCOLLEGAMENTO=B.RIFCOLLEGAMENTO)) AS ALTRI,"));
    QueryAux1.sql().add(QStringLiteral("IIF(COALESCE(A.PERCORSOPARZIALE,'')=") + Letterale(cartella)
                        + QStringLiteral(",1,0) AS STESSACARTELLA"));
    QueryAux1.sql().add(QStringLiteral("FROM DOCESTERNICOLL B JOIN DOCESTERNI A ON (A.ID=B.IDDOCESTERNO)"));
    QueryAux1.sql().add(QStringLiteral("WHERE B.TIPOCOLLEGAMENTO='OrdC' AND B.RIFCOLLEGAMENTO=") + Letterale(IDOrdine));
    QueryAux1.sql().add(QStringLiteral("AND A.PERCORSOBASE=") + Letterale(IDPercorsoPDF) + QStringLiteral(" AND A.NOMEFILE=")
                        + Letterale(nomeFile));
    QueryAux1.sql().add(QStringLiteral("ORDER BY 4 DESC,A.ID"));
    QueryAux1.open();
    if (!QueryAux1.isEmpty()) {
        idOrdine = QueryAux1.field(0)->asString();
        idCollegamento = QueryAux1.fieldByName(QStringLiteral("IDCOLLEGAMENTO"))->asString();
        altriCollegati = QueryAux1.fieldByName(QStringLiteral("ALTRI"))->asInteger() != 0;
        stessaCartella = QueryAux1.fieldByName(QStringLiteral("STESSACARTELLA"))->asInteger() == 1;
    }
    QueryAux1.close();

    // The file's own row: same base folder, folder and name. Two customers'
    // orders with the same year and number are two files.
    QString idDocumento = stessaCartella ? idOrdine : QString();
    if (idDocumento.isEmpty()) {
        QueryAux1.sql().clear();
        QueryAux1.sql().add(QStringLiteral("SELECT ID"));
        QueryAux1.sql().add(QStringLiteral("FROM DOCESTERNI"));
        QueryAux1.sql().add(QStringLiteral("WHERE PERCORSOBASE=") + Letterale(IDPercorsoPDF));
        QueryAux1.sql().add(QStringLiteral("AND COALESCE(PERCORSOPARZIALE,'')=") + Letterale(cartella));
        QueryAux1.sql().add(QStringLiteral("AND NOMEFILE=") + Letterale(nomeFile));
        QueryAux1.sql().add(QStringLiteral("ORDER BY ID"));
        QueryAux1.open();
        if (!QueryAux1.isEmpty()) idDocumento = QueryAux1.field(0)->asString();
        QueryAux1.close();
    }
    const bool daSpostare = idDocumento.isEmpty() && !idOrdine.isEmpty() && !altriCollegati;
    if (daSpostare) idDocumento = idOrdine;
    const bool esiste = !idDocumento.isEmpty();
    if (!esiste) idDocumento = PTabX->ValoreGeneratore(QStringLiteral("IDDOCESTERNICOUNTER"));
    const QString utente = QString::number(PTabX->GetNumUser());

    QueryAux1.sql().clear();
    if (esiste) {
        QueryAux1.sql().add(QStringLiteral("UPDATE DOCESTERNI SET"));
        if (daSpostare) QueryAux1.sql().add(QStringLiteral("PERCORSOPARZIALE=") + Letterale(cartella) + QLatin1Char(','));
        QueryAux1.sql().add(QStringLiteral("DATAORAULTIMOAGGIORNAMENTO='") + adesso() + QStringLiteral("',"));
        QueryAux1.sql().add(QStringLiteral("OPERATOREAGGIORNAMENTO='") + utente + QLatin1Char('\''));
        QueryAux1.sql().add(QStringLiteral("WHERE ID='") + idDocumento + QLatin1Char('\''));
    } else {
        QueryAux1.sql().add(QStringLiteral("INSERT INTO DOCESTERNI(ID,PERCORSOBASE,"));
        QueryAux1.sql().add(QStringLiteral("PERCORSOPARZIALE,NOMEFILE,DATAORAINSERIMENTO,"));
        QueryAux1.sql().add(QStringLiteral("OPERATOREINSERIMENTO,TIPO) VALUES("));
        QueryAux1.sql().add(QLatin1Char('\'') + idDocumento + QStringLiteral("',"));
        QueryAux1.sql().add(Letterale(IDPercorsoPDF) + QStringLiteral(","));
        QueryAux1.sql().add(Letterale(cartella) + QStringLiteral(","));
        QueryAux1.sql().add(Letterale(nomeFile) + QStringLiteral(","));
        QueryAux1.sql().add(QLatin1Char('\'') + adesso() + QStringLiteral("',"));
        QueryAux1.sql().add(QLatin1Char('\'') + utente + QStringLiteral("',"));
        QueryAux1.sql().add(QStringLiteral("'2')"));
    }
    if (!scriviArchivio(QueryAux1)) return false;
    m_righeArchivioPendenti = true;

    // This order's link to a row that is not the file's goes to the file's
    // row; the row it leaves goes when nothing links it any more.
    if (!idOrdine.isEmpty() && idOrdine != idDocumento) {
        QueryAux1.sql().clear();
        QueryAux1.sql().add(QStringLiteral("UPDATE DOCESTERNICOLL SET IDDOCESTERNO='") + idDocumento + QLatin1Char('\''));
        QueryAux1.sql().add(QStringLiteral("WHERE ID='") + idCollegamento + QLatin1Char('\''));
        if (!scriviArchivio(QueryAux1)) return false;
        QueryAux1.sql().clear();
        QueryAux1.sql().add(QStringLiteral("DELETE FROM DOCESTERNI"));
        QueryAux1.sql().add(QStringLiteral("WHERE ID='") + idOrdine + QLatin1Char('\''));
        QueryAux1.sql().add(QStringLiteral("AND NOT EXISTS(SELECT 1 FROM DOCESTERNICOLL C WHERE C.IDDOCESTERNO='") + idOrdine
                            + QStringLiteral("')"));
        if (!scriviArchivio(QueryAux1)) return false;
    }

    // The link of the file to this order, once.
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT * FROM DOCESTERNICOLL"));
    QueryAux1.sql().add(QStringLiteral("WHERE (IDDOCESTERNO='") + idDocumento + QStringLiteral("')"));
    QueryAux1.sql().add(QStringLiteral("AND(RIFCOLLEGAMENTO=") + Letterale(IDOrdine) + QStringLiteral(")"));
    QueryAux1.open();
    const bool collegato = !QueryAux1.isEmpty();
    QueryAux1.close();
    if (collegato) return result;

    int riga = 1;
    Transazione2.setActive(false);
    Transazione2.setActive(true);
    QueryAux4.close();
    QueryAux4.sql().clear();
    QueryAux4.sql().add(QStringLiteral("SELECT MAX(NRIGA)"));
    QueryAux4.sql().add(QStringLiteral("FROM DOCESTERNICOLL"));
    QueryAux4.sql().add(QStringLiteral("WHERE IDDOCESTERNO='") + idDocumento + QLatin1Char('\''));
    QueryAux4.open();
    if (!QueryAux4.isEmpty() && !QueryAux4.field(0)->isNull()) riga = QueryAux4.field(0)->asInteger() + 1;
    QueryAux4.close();

    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("INSERT INTO DOCESTERNICOLL(ID,IDDOCESTERNO,NRIGA,"));
    QueryAux1.sql().add(QStringLiteral("TIPOCOLLEGAMENTO,CODICECLIENTE,RIFCOLLEGAMENTO,"));
    QueryAux1.sql().add(QStringLiteral("DESCRIZIONE) VALUES("));
    QueryAux1.sql().add(QStringLiteral("GEN_ID(IDDOCESTERNICOLLCOUNTER,1),"));
    QueryAux1.sql().add(QLatin1Char('\'') + idDocumento + QStringLiteral("',"));
    QueryAux1.sql().add(QLatin1Char('\'') + QString::number(riga) + QStringLiteral("',"));
    QueryAux1.sql().add(QStringLiteral("'OrdC',"));
    QueryAux1.sql().add(cliente.isEmpty() ? QStringLiteral("NULL,") : Letterale(cliente) + QStringLiteral(","));
    QueryAux1.sql().add(Letterale(IDOrdine) + QStringLiteral(","));
    QueryAux1.sql().add(Letterale(QStringLiteral("Data doc.: ") + dataTesto + QStringLiteral(" Num. doc.: ") + numero)
                        + QStringLiteral(")"));
    if (!scriviArchivio(QueryAux1)) return false;
    return result;
}
