/*
 * Stock data module: the constructor connects its queries to the databases and transactions of
 * PTabX and reads warehouse, opening and quantity settings from TABX. The methods keep the current
 * warehouse and its latest opening in step, compute a usable quantity from PROGMAG, and upgrade
 * PROGMAG to the layout with IDAPERTURA. Almost every method reuses QueryAux1, so a result never
 * survives the next call. QueryAux2 runs on the module's own Transazione2, which is restarted to
 * see rows committed elsewhere. The upgrade moves rows through TMPPROGMAG in separately committed
 * steps and, on a later call, recognises a run that stopped halfway.
 */
#include "business/DMMagF.h"
#include "foundation/TransazioneDitta.h"
#include "foundation/TabXContratto.h"
#include "foundation/SqlLiterals.h"
#include "foundation/TabX.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/platform/FormatSettings.h"
#include "fw/ui/Messages.h"

namespace {

// Line break used inside the messages shown to the user.
const QString CRLF = QStringLiteral("\r\n");

// Surrounding spaces are ignored; an empty or non-numeric text fails, with out set to 0 by
// QString::toInt.
bool TestoAIntero(const QString& s, int& out)
{
    bool ok = false;
    out = s.trimmed().toInt(&ok);
    return ok;
}

// An integer is tried first, any nonzero value being true (e.g. "2"); then "True"/"False" in any
// case. Any other text fails and leaves out unchanged.
bool TestoABooleano(const QString& s, bool& out)
{
    int n = 0;
    if (TestoAIntero(s, n)) { out = n != 0; return true; }
    const QString t = s.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) { out = true; return true; }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) { out = false; return true; }
    return false;
}

// The lines of PROGMAG that the new layout shares with TMPPROGMAG, from
// ORDINICLI to PREZZOMEDIOPONDERATO.
const QStringList ColonneComuniCoda = {
    QStringLiteral("ORDINICLI Decimal(15,2),"),
    QStringLiteral("ORDINIFOR Decimal(15,2),"),
    QStringLiteral("QACQUISTATA Decimal(15,2),"),
    QStringLiteral("QVENDUTA Decimal(15,2),"),
    QStringLiteral("QALTRICARICHI Decimal(15,2),"),
    QStringLiteral("QALTRISCARICHI Decimal(15,2),"),
    QStringLiteral("SCORTAMINIMA Decimal(15,2),"),
    QStringLiteral("QUANTITADIRIPRISTINO Decimal(15,2),"),
    QStringLiteral("UBICAZIONE Varchar(12),"),
    QStringLiteral("QUANTITADIFETT Decimal(15,2),"),
    QStringLiteral("ULTIMOPREZZOACQUISTO Decimal(15,3),"),
    QStringLiteral("ULTIMADATAACQUISTO Date,"),
    QStringLiteral("ULTIMADATAVENDITA Date,"),
    QStringLiteral("QPRECARICATA Decimal(15,2),"),
    QStringLiteral("QPRESCARICATA Decimal(15,2),"),
    QStringLiteral("PREZZOMEDIOPONDERATO Decimal(15,2),"),
};

} // namespace

// Without PTabX the queries stay unconnected and every setting keeps its default.
TDataModuleMagF::TDataModuleMagF(QObject* owner, TTabXForm* PTabX_) : QObject(owner), PTabX(PTabX_)
{
    // Forward-only cursors on all three queries.
    QueryAux1.unidirectional = true;
    QueryAux2.unidirectional = true;
    QueryListino.unidirectional = true;

    if (PTabX) {
        // Transazione2 is a separate transaction on IBDatabase1; QueryAux2 and StoProc1 run on it,
        // while QueryAux1 shares IBTransaction1.
        PreparaTransazioneDitta(Transazione2, PTabX->IBDatabase1.get(), true);

        QueryAux1.setDatabase(PTabX->IBDatabase1.get());
        QueryAux1.setTransaction(PTabX->IBTransaction1.get());
        QueryAux2.setDatabase(PTabX->IBDatabase1.get());
        QueryAux2.setTransaction(&Transazione2);
        StoProc1.setDatabase(PTabX->IBDatabase1.get());
        StoProc1.setTransaction(&Transazione2);
        // QueryListino reads the second database through its own transaction.
        QueryListino.setDatabase(PTabX->IBDatabase2.get());
        QueryListino.setTransaction(PTabX->IBTransaction2.get());

        MagazzinoCorrente = PTabX->CaricaParametro(QStringLiteral("MagazzinoCorrente"));
        IDAperturaCorrente = PTabX->ValoreTabX(QStringLiteral("IDAperturaCorrente"), false);
    }
    // An empty warehouse or opening becomes "0", so later queries never compare with an empty
    // value.
    if (MagazzinoCorrente.isEmpty()) MagazzinoCorrente = QStringLiteral("0");
    if (IDAperturaCorrente.isEmpty()) IDAperturaCorrente = QStringLiteral("0");

    // A value that is not a number shows a message, clears Valido and keeps the default.
    Decimali = LeggiIntero(QStringLiteral("Decimali"), 2);
    DecimaliImportiTot = LeggiIntero(QStringLiteral("DecimaliImportiTot"), 2);
    // Read only with PTabX, because ValoreTabX dereferences it.
    if (PTabX) DataIniArrotondTestoDoc = ValoreTabX(QStringLiteral("DataIniArrotondTestoDoc"), false);
    // Decimali 2 gives ",0.00" and "0.##"; a negative count is treated as 0.
    FormatoQuantita = QStringLiteral(",0.") + QString(qMax(0, Decimali), QLatin1Char('0'));
    FormatoDecimali = QStringLiteral("0.") + QString(qMax(0, Decimali), QLatin1Char('#'));
    if (PTabX) ModelloPersonalizzazioni = ValoreTabX(QStringLiteral("ModelloPersonalizzazioni"), false);
    if (ModelloPersonalizzazioni.isEmpty()) ModelloPersonalizzazioni = QStringLiteral("BASE");
    // These five flags decide which PROGMAG columns DecodificaQUtile adds or subtracts.
    SommaPrecarichi = LeggiBooleano(QStringLiteral("SommaPrecarichi"), false);
    SottraiPrescarichi = LeggiBooleano(QStringLiteral("SottraiPrescarichi"), false);
    SommaOrdF = LeggiBooleano(QStringLiteral("SommaOrdF"), false);
    SottraiOrdC = LeggiBooleano(QStringLiteral("SottraiOrdC"), false);
    SottraiDifettosi = LeggiBooleano(QStringLiteral("SottraiDifettosi"), false);
}

TDataModuleMagF::~TDataModuleMagF() = default;

// Clears Valido and names the setting and its text; the caller then uses its default.
void TDataModuleMagF::ImpostazioneNonValida(const QString& Nome, const QString& Testo)
{
    Valido = false;
    fw::ui::Messages::show(QStringLiteral("Impostazione non valida nella tabella TABX: ") + Nome + QStringLiteral(" = '") +
                               Testo + QStringLiteral("'") + CRLF +
                               QStringLiteral("Correggere il valore prima di ripetere l'operazione."),
                           QString(), fw::ui::Icon::Error, fw::ui::Buttons::Ok);
}

// No PTabX or an empty value returns the default silently; only unreadable text is reported.
int TDataModuleMagF::LeggiIntero(const QString& Nome, int Default)
{
    if (!PTabX) return Default;
    const QString t = ValoreTabX(Nome, false);
    if (t.isEmpty()) return Default;
    int n = 0;
    if (TestoAIntero(t, n)) return n;
    ImpostazioneNonValida(Nome, t);
    return Default;
}

// Same rules as LeggiIntero, with TestoABooleano as the parser.
bool TDataModuleMagF::LeggiBooleano(const QString& Nome, bool Default)
{
    if (!PTabX) return Default;
    const QString t = ValoreTabX(Nome, false);
    if (t.isEmpty()) return Default;
    bool b = false;
    if (TestoABooleano(t, b)) return b;
    ImpostazioneNonValida(Nome, t);
    return Default;
}

// Needs PTabX. The parameter is written first, then the member; the opening is recomputed for the
// new warehouse.
void TDataModuleMagF::SettaMagazzinoCorrente(const QString& Codice)
{
    PTabX->ScriviParametroQuindal(PTabX->GetDitta(), QStringLiteral("MagazzinoCorrente"), Codice);
    MagazzinoCorrente = Codice;
    CheckUltimaApertura();
}

// On false, Messaggio explains whether the warehouse is missing or not found in MAGAZZINI; on true
// QueryAux1 is left open on its row.
bool TDataModuleMagF::VerificaMagazzinoCorrente(QString& Messaggio)
{
    if (MagazzinoCorrente.isEmpty()) {
        Messaggio = QStringLiteral("Attenzione: non è stato impostato un magazzino.") + CRLF +
                    QStringLiteral("Andare in Magazzino - Magazzino corrente");
        return false;
    }
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT * FROM MAGAZZINI WHERE CODICE=") +
                            SqlTestoQuotato(MagazzinoCorrente, SqlVuoto::TestoVuoto));
    QueryAux1.open();
    if (QueryAux1.isEmpty()) {
        Messaggio = QStringLiteral("Attenzione: non è stato impostato un magazzino valido.") + CRLF +
                    QStringLiteral("Andare in Magazzino - Magazzino corrente");
        return false;
    }
    return true;
}

// Takes the opening with the latest DATAAPERTURA for the current warehouse, or "0" when there is
// none. TABX is written only on a change, and false comes only from a failed write.
bool TDataModuleMagF::CheckUltimaApertura()
{
    bool Result = true;
    QString Candidato = QStringLiteral("0");

    QueryAux2.close();
    // Restarted so that openings committed by others since the last start are seen.
    Transazione2.setActive(false);
    Transazione2.setActive(true);
    QueryAux2.sql().clear();
    QueryAux2.sql().add(QStringLiteral("SELECT IDAPERTURA,DATAAPERTURA"));
    QueryAux2.sql().add(QStringLiteral("FROM APERTUREMAG"));
    QueryAux2.sql().add(QStringLiteral("WHERE MAGAZZINO=") + SqlTestoQuotato(MagazzinoCorrente, SqlVuoto::TestoVuoto));
    QueryAux2.sql().add(QStringLiteral("ORDER BY DATAAPERTURA DESC"));
    QueryAux2.open();
    if (!QueryAux2.isEmpty()) {
        QueryAux2.first();
        Candidato = QueryAux2.fieldByName(QStringLiteral("IDAPERTURA"))->asString();
    }
    QueryAux2.close();

    // The member changes even when the TABX write then fails.
    if (Candidato != IDAperturaCorrente) {
        IDAperturaCorrente = Candidato;
        Result = SettaValoreTabX(QStringLiteral("IDAperturaCorrente"), Candidato, false);
    }
    return Result;
}

// Empty when no warehouse is set or its code is not in MAGAZZINI; otherwise the first selected
// column.
QString TDataModuleMagF::DescrizioneMagazzinoCorrente()
{
    if (MagazzinoCorrente.isEmpty()) return QString();
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT DESCRIZIONE FROM MAGAZZINI"));
    QueryAux1.sql().add(QStringLiteral("WHERE CODICE=") + SqlTestoQuotato(MagazzinoCorrente, SqlVuoto::TestoVuoto));
    QueryAux1.open();
    if (QueryAux1.isEmpty()) return QString();
    QueryAux1.first();
    return QueryAux1.field(0)->asString();
}

// "0" when no PROGMAG row matches. An empty Estensione adds no filter, so the first matching row
// of any extension is used. E.g. present 10, preloaded 3 and customer orders 4, with
// SommaPrecarichi and SottraiOrdC on, give 9.
QString TDataModuleMagF::DecodificaQUtile(const QString& Codice, const QString& Estensione)
{
    QString Result = QStringLiteral("0");
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT * FROM PROGMAG"));
    QueryAux1.sql().add(QStringLiteral("WHERE (CODICE=") +
                            SqlTestoQuotato(Codice, SqlVuoto::TestoVuoto) + QStringLiteral(")"));
    QueryAux1.sql().add(QStringLiteral("AND(MAGAZZINO=") +
                            SqlTestoQuotato(MagazzinoCorrente, SqlVuoto::TestoVuoto) + QStringLiteral(")"));
    QueryAux1.sql().add(QStringLiteral("AND(IDAPERTURA=") +
                            SqlTestoQuotato(IDAperturaCorrente, SqlVuoto::TestoVuoto) + QStringLiteral(")"));
    if (!Estensione.isEmpty())
        QueryAux1.sql().add(QStringLiteral("AND ESTENSIONE=") + SqlTestoQuotato(Estensione, SqlVuoto::TestoVuoto));
    QueryAux1.open();
    if (!QueryAux1.isEmpty()) {
        QueryAux1.first();
        // NULL columns count as 0; sums are kept in long double and converted back to double for
        // formatting.
        auto v = [this](const char* n) -> long double {
            fw::Field* f = QueryAux1.fieldByName(QString::fromLatin1(n));
            return f->isNull() ? 0.0L : static_cast<long double>(f->asFloat());
        };
        long double q = v("QUANTITAPRESENTE");
        if (SommaPrecarichi) q += v("QPRECARICATA");
        if (SottraiPrescarichi) q -= v("QPRESCARICATA");
        if (SommaOrdF) q += v("ORDINIFOR");
        if (SottraiOrdC) q -= v("ORDINICLI");
        if (SottraiDifettosi) q -= v("QUANTITADIFETT");
        // Formatted with the current number settings, not with FormatoQuantita.
        Result = fw::FormatSettings::current().floatToStr(static_cast<double>(q));
    }
    return Result;
}

// Needs PTabX; overwrites whatever QueryAux1 held.
QString TDataModuleMagF::ValoreTabX(const QString& Nome, bool PerUtente)
{
    return LeggiValoreTabX(QueryAux1, QStringLiteral("TESTO"), Nome, PerUtente, PTabX->GetNumUser());
}

// Written through QueryAux1 on IBTransaction1, with TabXVuoto::Null passed for empty text.
bool TDataModuleMagF::SettaValoreTabX(const QString& Nome, const QString& Testo, bool PerUtente)
{
    return ScriviValoreTabX(QueryAux1, *PTabX->IBTransaction1, QStringLiteral("TESTO"), Nome, Testo, PerUtente,
                            PTabX->GetNumUser(), TabXVuoto::Null);
}

// ---------------------------------------------------------------------------
// Stock-table upgrade
// ---------------------------------------------------------------------------

bool TDataModuleMagF::TabellaEsiste(const QString& Nome)
{
    // Looks the name up in the Firebird system table of relations; only whether a row exists
    // matters.
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT *"));
    QueryAux1.sql().add(QStringLiteral("FROM RDB$RELATIONS"));
    QueryAux1.sql().add(QStringLiteral("WHERE RDB$RELATION_NAME='") + Nome + QStringLiteral("'"));
    QueryAux1.open();
    const bool r = !QueryAux1.isEmpty();
    QueryAux1.close();
    return r;
}

// The count runs in a snapshot taken now, on the module's own transaction:
// the main transaction's snapshot may be old and miss rows that other
// workstations committed since.
qint64 TDataModuleMagF::ContaRigheOra(const QString& Select)
{
    // The first column of the first row is the result, so Select should return one row, such as a
    // COUNT.
    QueryAux2.close();
    Transazione2.setActive(false);
    Transazione2.setActive(true);
    QueryAux2.sql().clear();
    QueryAux2.sql().add(Select);
    QueryAux2.open();
    QueryAux2.first();
    const qint64 n = QueryAux2.field(0)->asLargeInt();
    QueryAux2.close();
    QueryAux2.sql().clear();
    // Restarted again so that QueryAux2 is left on a fresh transaction.
    Transazione2.setActive(false);
    Transazione2.setActive(true);
    return n;
}

// Runs QueryAux1's current text and commits at once. Each step is committed on its own, so a later
// step sees the tables made before it, and a run that stops leaves a state the next call can
// recognise.
bool TDataModuleMagF::EseguiPasso(const QString& Messaggio)
{
    try {
        QueryAux1.execSQL();
        QueryAux1.transaction()->commitRetaining();
        return true;
    } catch (const std::exception&) {
        try {
            // A failing rollback is ignored so the message is still shown.
            QueryAux1.transaction()->rollbackRetaining();
        } catch (const std::exception&) {
        }
        fw::ui::Messages::show(Messaggio, QString(), fw::ui::Icon::Error, fw::ui::Buttons::Ok);
        return false;
    }
}

// An exception counts as a false condition; the message is shown on any false.
bool TDataModuleMagF::Verifica(const std::function<bool()>& Condizione, const QString& Messaggio)
{
    bool r = false;
    try {
        r = Condizione();
    } catch (const std::exception&) {
        r = false;
    }
    if (!r) fw::ui::Messages::show(Messaggio, QString(), fw::ui::Icon::Error, fw::ui::Buttons::Ok);
    return r;
}

// True when every ID of Origine has a row with the same ID in Destinazione; extra rows in
// Destinazione don't matter.
bool TDataModuleMagF::RigheTutteIn(const QString& Origine, const QString& Destinazione, const QString& Messaggio)
{
    return Verifica(
        [&] {
            return ContaRigheOra(QStringLiteral("SELECT COUNT(*) FROM ") + Origine +
                                 QStringLiteral(" O WHERE NOT EXISTS (SELECT 1 FROM ") + Destinazione +
                                 QStringLiteral(" D WHERE D.ID=O.ID)")) == 0;
        },
        Messaggio);
}

// Returns whether PROGMAG ends up on the new layout and APERTUREMAG exists. A refused or failed
// upgrade returns false and skips APERTUREMAG.
bool TDataModuleMagF::DiagnosticaApertureMag()
{
    using fw::ui::Messages;
    bool ok = true;
    bool upgrade = true;
    const QString MsgRistrutturazione = QStringLiteral("Errore interno durante la ristrutturazione di PROGMAG");
    const QString MsgRiversamento = QStringLiteral("Errore interno durante il riversamento dati nella tabella PROGMAG");

    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT *"));
    QueryAux1.sql().add(QStringLiteral("FROM RDB$RELATION_FIELDS"));
    QueryAux1.sql().add(QStringLiteral("WHERE (RDB$RELATION_NAME='PROGMAG')"));
    QueryAux1.sql().add(QStringLiteral("AND(RDB$FIELD_NAME='IDAPERTURA')"));
    QueryAux1.open();
    // The new layout is recognised by PROGMAG having an IDAPERTURA column.
    const bool NuovoTracciato = !QueryAux1.isEmpty();
    QueryAux1.close();

    // Same as NuovaQuery in the totals code: close, clear, one line per item.
    auto sql = [this](const QStringList& righe) {
        QueryAux1.close();
        QueryAux1.sql().clear();
        for (const QString& r : righe) QueryAux1.sql().add(r);
    };

    if (NuovoTracciato) {
        upgrade = false;
        // An earlier attempt stopped after the new PROGMAG was made and before
        // the rows were copied back: PROGMAG is empty while the rows sit in
        // TMPPROGMAG. The empty table goes and the copy is finished from TMPPROGMAG.
        bool incompleto = false;
        // The condition returns true unless an exception occurs; the state found travels in
        // incompleto.
        ok = Verifica(
            [&] {
                incompleto = TabellaEsiste(QStringLiteral("TMPPROGMAG")) &&
                             ContaRigheOra(QStringLiteral("SELECT COUNT(*) FROM TMPPROGMAG")) > 0 &&
                             ContaRigheOra(QStringLiteral("SELECT COUNT(*) FROM PROGMAG")) == 0;
                return true;
            },
            MsgRistrutturazione);
        // Dropping the empty table makes the upgrade path below find ripresa true and rebuild from
        // TMPPROGMAG.
        if (ok && incompleto) {
            sql({QStringLiteral("DROP TABLE PROGMAG")});
            ok = EseguiPasso(MsgRistrutturazione);
            upgrade = ok;
        }
    } else {
        // Answering No leaves the tables untouched and returns false.
        const bool si = Messages::show(
                            QStringLiteral("Attenzione: la tabella PROGMAG non è aggiornata. Procedere all'aggiornamento?") +
                                CRLF +
                                QStringLiteral("(Non consentendo l'aggiornamento, non sarà possibile aprire l'anagrafica "
                                               "di magazzino)"),
                            QString(), fw::ui::Icon::Warning, fw::ui::Buttons::YesNo) == fw::ui::Button::Yes;
        if (!si) ok = false;
    }

    if (ok && upgrade) {
        // An earlier attempt that stopped after dropping PROGMAG left the only
        // copy of the stock rows in TMPPROGMAG: carry on from that copy.
        const bool ripresa = !TabellaEsiste(QStringLiteral("PROGMAG")) && TabellaEsiste(QStringLiteral("TMPPROGMAG"));

        if (!ripresa) {
            if (TabellaEsiste(QStringLiteral("TMPPROGMAG"))) {
                // PROGMAG still holds the rows: the leftover copy can go.
                sql({QStringLiteral("DROP TABLE TMPPROGMAG")});
                ok = EseguiPasso(
                    QStringLiteral("Errore interno durante l'azzeramento della tabella temporanea TMPPROGMAG"));
            }
            if (ok) {
                // TMPPROGMAG has the old layout: no IDAPERTURA, DATAAPERTURA or STATUSNEGATIVITA.
                sql({QStringLiteral("CREATE TABLE TMPPROGMAG("),
                     QStringLiteral("ID Integer NOT NULL,"),
                     QStringLiteral("MAGAZZINO Integer,"),
                     QStringLiteral("CODICE Varchar(20),"),
                     QStringLiteral("ESTENSIONE Varchar(3),"),
                     QStringLiteral("QUANTITAPRESENTE Decimal(15,2),"),
                     QStringLiteral("GIACENZAINIZIALE Decimal(15,2),"),
                     QStringLiteral("PREZZOMEDIOINIZIALE Decimal(15,3),"),
                     QStringLiteral("PREZZOMEDIO Decimal(15,3),")});
                for (const QString& r : ColonneComuniCoda) QueryAux1.sql().add(r);
                QueryAux1.sql().add(QStringLiteral("CONSTRAINT TMPPROGMAG_CHIAVEPRIMARIA PRIMARY KEY (ID));"));
                ok = EseguiPasso(QStringLiteral("Errore interno durante la creazione della tabella temporanea TMPPROGMAG"));
            }
            const QString MsgRiversamentoTmp =
                QStringLiteral("Errore interno durante il riversamento dati nella tabella temporanea TMPPROGMAG");
            if (ok) {
                // SELECT * fills columns by position, so TMPPROGMAG's columns must follow the old
                // PROGMAG's order.
                sql({QStringLiteral("INSERT INTO TMPPROGMAG SELECT * FROM PROGMAG")});
                ok = EseguiPasso(MsgRiversamentoTmp);
            }
            // PROGMAG is dropped only when the copy holds every row that is
            // committed now, also those written by others after this
            // transaction began.
            if (ok) ok = RigheTutteIn(QStringLiteral("PROGMAG"), QStringLiteral("TMPPROGMAG"), MsgRiversamentoTmp);
            if (ok) {
                sql({QStringLiteral("DROP TABLE PROGMAG")});
                ok = EseguiPasso(MsgRistrutturazione);
            }
        }

        const QString MsgCreazione = QStringLiteral("Errore interno durante la creazione della tabella PROGMAG");
        if (ok) {
            // Adds IDAPERTURA, DATAAPERTURA and STATUSNEGATIVITA to the old columns, then the
            // shared tail.
            sql({QStringLiteral("CREATE TABLE PROGMAG("),
                 QStringLiteral("ID Integer NOT NULL,"),
                 QStringLiteral("MAGAZZINO Integer,"),
                 QStringLiteral("IDAPERTURA Integer,"),
                 QStringLiteral("CODICE Varchar(20),"),
                 QStringLiteral("ESTENSIONE Varchar(3),"),
                 QStringLiteral("QUANTITAPRESENTE Decimal(15,2),"),
                 QStringLiteral("GIACENZAINIZIALE Decimal(15,2),"),
                 QStringLiteral("PREZZOMEDIOINIZIALE Decimal(15,3),"),
                 QStringLiteral("DATAAPERTURA Date,"),
                 QStringLiteral("PREZZOMEDIO Decimal(15,3),"),
                 QStringLiteral("STATUSNEGATIVITA Smallint,")});
            for (const QString& r : ColonneComuniCoda) QueryAux1.sql().add(r);
            // Defective stock at the opening, read by the stock rebuild.
            QueryAux1.sql().add(QStringLiteral("GIACENZAINIZIALEDIF Decimal(15,2),"));
            QueryAux1.sql().add(QStringLiteral("CONSTRAINT PROGMAG_CHIAVEPRIMARIA PRIMARY KEY (ID));"));
            ok = EseguiPasso(MsgCreazione);

            // From here on a failure drops the new, still empty PROGMAG again,
            // so that the next attempt starts over from TMPPROGMAG.
            if (ok) {
                sql({QStringLiteral("CREATE INDEX PROGMAG_CODEST ON PROGMAG (CODICE,ESTENSIONE);")});
                ok = EseguiPasso(MsgCreazione);
            }
            if (ok) {
                sql({QStringLiteral("CREATE INDEX PROGMAG_UBICAZIONE ON PROGMAG (UBICAZIONE);")});
                ok = EseguiPasso(MsgCreazione);
            }
            if (ok) {
                sql({QStringLiteral("CREATE INDEX PROGMAG_RICERCA ON PROGMAG"),
                     QStringLiteral("(MAGAZZINO,IDAPERTURA,CODICE,ESTENSIONE)")});
                ok = EseguiPasso(MsgCreazione);
            }
            if (ok) {
                // IDAPERTURA and STATUSNEGATIVITA are set to '0'; DATAAPERTURA,
                // PREZZOMEDIOPONDERATO and GIACENZAINIZIALEDIF are not listed and take nothing
                // from TMPPROGMAG.
                sql({QStringLiteral("INSERT INTO PROGMAG (ID,MAGAZZINO,IDAPERTURA,CODICE,"),
                     QStringLiteral("ESTENSIONE,QUANTITAPRESENTE,GIACENZAINIZIALE,"),
                     QStringLiteral("PREZZOMEDIOINIZIALE,PREZZOMEDIO,STATUSNEGATIVITA,ORDINICLI,"),
                     QStringLiteral("ORDINIFOR,QACQUISTATA,QVENDUTA,QALTRICARICHI,"),
                     QStringLiteral("QALTRISCARICHI,SCORTAMINIMA,QUANTITADIRIPRISTINO,"),
                     QStringLiteral("UBICAZIONE,QUANTITADIFETT,ULTIMOPREZZOACQUISTO,"),
                     QStringLiteral("ULTIMADATAACQUISTO,ULTIMADATAVENDITA,QPRECARICATA,"),
                     QStringLiteral("QPRESCARICATA)"),
                     QStringLiteral("SELECT ID,MAGAZZINO,'0' AS IDAPERTURA,CODICE,"),
                     QStringLiteral("ESTENSIONE,QUANTITAPRESENTE,GIACENZAINIZIALE,"),
                     QStringLiteral("PREZZOMEDIOINIZIALE,PREZZOMEDIO,'0' AS STATUSNEGATIVITA,"),
                     QStringLiteral("ORDINICLI,ORDINIFOR,QACQUISTATA,QVENDUTA,QALTRICARICHI,"),
                     QStringLiteral("QALTRISCARICHI,SCORTAMINIMA,QUANTITADIRIPRISTINO,"),
                     QStringLiteral("UBICAZIONE,QUANTITADIFETT,ULTIMOPREZZOACQUISTO,"),
                     QStringLiteral("ULTIMADATAACQUISTO,ULTIMADATAVENDITA,QPRECARICATA,"),
                     QStringLiteral("QPRESCARICATA"),
                     QStringLiteral("FROM TMPPROGMAG")});
                ok = EseguiPasso(MsgRiversamento);
            }
            // A PROGMAG that already holds rows is kept, and ok stays false.
            if (!ok && TabellaEsiste(QStringLiteral("PROGMAG"))) {
                // The drop decides where the next attempt looks for the rows:
                // its failure is shown too. An empty new PROGMAG left behind is
                // still recognised and finished by the next call.
                bool vuota = false;
                // Its result is ignored; after an exception vuota stays false, so nothing is
                // dropped.
                Verifica(
                    [&] {
                        vuota = ContaRigheOra(QStringLiteral("SELECT COUNT(*) FROM PROGMAG")) == 0;
                        return true;
                    },
                    MsgRistrutturazione);
                if (vuota) {
                    sql({QStringLiteral("DROP TABLE PROGMAG")});
                    // Its result is ignored because ok is already false.
                    EseguiPasso(MsgRistrutturazione);
                }
            }
        }
        // Every row is back in PROGMAG: the temporary copy has done its job.
        // Kept when a row is missing, so that nothing is lost.
        if (ok) ok = RigheTutteIn(QStringLiteral("TMPPROGMAG"), QStringLiteral("PROGMAG"), MsgRiversamento);
        // Reached only after the check above has passed.
        if (ok) {
            sql({QStringLiteral("DROP TABLE TMPPROGMAG")});
            ok = EseguiPasso(
                QStringLiteral("Errore interno durante l'azzeramento della tabella temporanea TMPPROGMAG"));
        }
    }

    if (ok) {
        // Also runs when PROGMAG was already on the new layout and nothing was upgraded.
        if (!TabellaEsiste(QStringLiteral("APERTUREMAG"))) {
            Messages::show(QStringLiteral("Creazione tabella APERTUREMAG"), QString(), fw::ui::Icon::Information,
                           fw::ui::Buttons::Ok);
            sql({QStringLiteral("CREATE TABLE APERTUREMAG("),
                 QStringLiteral("MAGAZZINO Integer NOT NULL,"),
                 QStringLiteral("IDAPERTURA Integer NOT NULL,"),
                 QStringLiteral("DATAAPERTURA Date,"),
                 QStringLiteral("DATACHIUSURACOLLEGATA Date,"),
                 QStringLiteral("NOTE Blob,"),
                 QStringLiteral("CONSTRAINT APERTUREMAG_CHIAVEPRIMARIA PRIMARY KEY"),
                 QStringLiteral("(MAGAZZINO,IDAPERTURA))")});
            ok = EseguiPasso(QStringLiteral("Errore interno durante la creazione della tabella APERTURAMAG"));
        }
    }
    // QueryAux1 is closed on every way out.
    QueryAux1.close();
    return ok;
}
