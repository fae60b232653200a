/*
 * Creates, empties, fills and drops a pair of print tables in the company database, named from the
 * user number and a fresh generator value, with columns chosen by the documents' customisation
 * model. PreparaTabelle draws the name, drops any leftover tables of that name and creates new
 * ones; PopolaTabelle later empties and refills them, and the destructor drops them when a path
 * skipped that. Every DDL statement and write runs on QueryAux2 under Transazione2, committed with
 * retaining after each DDL step, while QueryAux1 and QueryAux3 read under the parameter form's
 * transaction. m_tabelleDaEliminare records that a creation was started since the last successful
 * drop of both tables.
 */
#include "reception/PrintTables.h"
#include "foundation/TransazioneDitta.h"
#include "reception/PrintTablesModuli.h"
#include "fw/db/DbError.h"
#include "fw/ui/Messages.h"
#include <QThread>
#include <exception>

using fw::ui::Messages;

namespace {

// Only this error code makes EliminaTabella retry a DROP; any other failure ends the attempt at
// once.
constexpr long IscOggettoInUso = 335544453;   // "object ... is in use"

const QString MsgEliminaTestate = QStringLiteral("Errore interno durante l'eliminazione della tabella testate di appoggio per la stampa");
const QString MsgEliminaRighe = QStringLiteral("Errore interno durante l'eliminazione della tabella righe di appoggio per la stampa");
const QString MsgCreaTestate = QStringLiteral("Errore interno durante la creazione della tabella di appoggio testate per la stampa");

// Column order here fixes the INSERT column order in PrintTablesStandard, whose value lists must
// follow it one for one, so a column added here needs its value added there at the same position.
TLayoutStampa layoutStandard()
{
    TLayoutStampa l;
    l.testate = {
        {"NPAGINA", "Integer NOT NULL"}, {"DATADOCUMENTO", "Date"}, {"NDOCUMENTO", "Varchar(8)"},
        {"CODICECLIENTE", "Varchar(10)"}, {"RAGSOCDEST", "Varchar(64)"}, {"INDIRIZZODEST", "Varchar(64)"},
        {"CAPDEST", "Varchar(10)"}, {"CITTADEST", "Varchar(32)"}, {"PROVINCIADEST", "Varchar(4)"},
        {"NAZIONEDEST", "Varchar(32)"}, {"CAUSALETRASPORTO", "Varchar(20)"}, {"DATAINIZIOTRASP", "Date"},
        {"ORAINIZIOTRASP", "Varchar(5)"}, {"TRASPORTOACURA", "Varchar(15)"}, {"VETTORE", "Varchar(40)"},
        {"DESCRIZIONEPORTO", "Varchar(10)"}, {"PESO", "Double precision"}, {"COLLI", "Smallint"},
        {"ASPETTOBENI", "Varchar(40)"}, {"SPESETRASPORTO", "Numeric(18,4)"}, {"SPESEIMBALLO", "Numeric(18,4)"},
        {"NOTE1", "Blob sub_type 1"}, {"LUOGODIPARTENZA", "Varchar(40)"}, {"FATTURATO", "Smallint"},
        {"STAMPATO", "Smallint"}, {"SCARICATO", "Smallint"}, {"TIPODOCUMENTO", "Varchar(10)"},
        {"CODICEINTESTATARIOFATT", "Varchar(10)"}, {"STATOCONTOTERZI", "Smallint"},
        {"GENERARENOTEESENZIONE", "Smallint"}, {"PAGAMENTO", "Varchar(30)"}, {"DECORRENZAPAGAMENTO", "Date"},
        {"CODICEBANCA", "Smallint"}, {"BANCA", "Varchar(55)"}, {"CODICEBANCAABI", "Varchar(5)"},
        {"CODICESPORTELLOCAB", "Varchar(5)"}, {"NCONTOCORRENTE", "Varchar(12)"}, {"AGENTE", "Varchar(20)"},
        {"DIVISA", "Varchar(15)"}, {"CAMBIO", "Numeric(18,4)"}, {"MOSTRAINVALUTA", "Smallint"},
        {"TOTALEIMPONIBILE", "Numeric(18,4)"}, {"DATACONSEGNA", "Date"}, {"SETTIMANACONSEGNA", "Smallint"},
        {"OPERATORE", "Varchar(10)"}, {"INFO1", "Double precision"}, {"INFO2", "Double precision"},
        {"PERSONARIFERIMENTO", "Varchar(30)"}, {"TIPORICHIESTA", "Varchar(15)"}, {"RIFNUMWEB", "Integer"},
        {"RIFDATAWEB", "Date"}, {"RIFORAWEB", "Time"}, {"METTIPREZZI", "Smallint"},
        {"METTIUBICAZIONI", "Smallint"}, {"PI", "Varchar(11)"}, {"CF", "Varchar(16)"},
        {"RAGSOC", "Varchar(64)"}, {"INDIRIZZO", "Varchar(64)"}, {"CAP", "Varchar(10)"},
        {"CITTA", "Varchar(64)"}, {"PROVINCIA", "Varchar(2)"}, {"NAZIONE", "Varchar(32)"},
        {"FAX", "Varchar(20)"}, {"EMAIL", "Varchar(50)"}, {"NOTE2", "Blob sub_type 1"},
        {"NOTE3", "Blob sub_type 1"}, {"RAGSOCDESTMERCE", "Varchar(64)"}, {"INDIRIZZODESTMERCE", "Varchar(64)"},
        {"CAPDESTMERCE", "Varchar(10)"}, {"CITTADESTMERCE", "Varchar(32)"}, {"PROVINCIADESTMERCE", "Varchar(4)"},
        {"NAZIONEDESTMERCE", "Varchar(32)"},
    };
    l.righe = {
        {"NPAGINA", "Integer NOT NULL"}, {"NRIGA", "Integer NOT NULL"}, {"CODICEARTICOLO", "Varchar(20)"},
        {"ESTENSIONECODICE", "Varchar(3)"}, {"CODICEARTICOLOCLIFOR", "Varchar(20)"}, {"DESCRIZIONE", "Varchar(50)"},
        {"NUMERATA", "Numeric(18,4)"}, {"UDM", "Varchar(4)"}, {"QUANTITAINCIFRE", "Numeric(18,4)"},
        {"QUANTITAINLETTERE", "Varchar(8)"}, {"PREZZOUNITARIO", "Numeric(18,6)"}, {"SCONTO", "Numeric(18,4)"},
        {"SCONTO2", "Numeric(18,4)"}, {"SCONTO3", "Numeric(18,4)"}, {"IMPORTO", "Numeric(18,4)"},
        {"CODIVA", "Smallint"}, {"ALIQUOTA", "Numeric(18,4)"}, {"QUANTITAINPREPARAZIONE", "Numeric(18,4)"},
        {"QUANTITAINCONSEGNA", "Numeric(18,4)"}, {"QUANTITAFATTURATA", "Numeric(18,4)"}, {"QDISPCREAZ", "Integer"},
        {"NOTE4", "Blob sub_type 1"}, {"PERCPROVVIGIONE", "Numeric(18,4)"}, {"AGENTE", "Integer"},
        {"SERIALE", "Varchar(40)"}, {"UBICAZIONE", "Varchar(20)"}, {"DATASCADENZA", "Date"},
    };
    // One line that closes both the key and the CREATE TABLE parenthesis; %1 becomes the base
    // name, so base TMP_ST_USER3_17 gives constraint TMP_ST_USER3_17_T_PK.
    l.chiaveTestate = {QStringLiteral("CONSTRAINT %1_T_PK PRIMARY KEY (NPAGINA))")};
    l.chiaveRighe = {QStringLiteral("CONSTRAINT %1_R_PK PRIMARY KEY (NPAGINA,NRIGA))")};
    l.fileErrore = QStringLiteral("Errore.sql");
    l.erroreCreaRighe = QStringLiteral("Errore interno durante la creazione della vista di appoggio righe per la stampa");
    return l;
}

// Built once through DefinizioneLayout; its row table ends with a pair of columns per size and
// then TOTALEPEZZI.
TLayoutStampa layoutTaglie()
{
    TLayoutStampa l;
    l.testate = {
        {"NPAGINA", "INTEGER NOT NULL"}, {"NDOCUMENTO", "VARCHAR(8)"}, {"DATADOCUMENTO", "DATE"},
        {"NOTE1", "Blob "}, {"DESCRIZIONEVETTORE", "VARCHAR(40)"}, {"CAUSALETRASPORTO", "VARCHAR(40)"},
        {"DATAINIZIOTRASP", "DATE"}, {"ORAINIZIOTRASP", "VARCHAR(5)"}, {"TRASPORTOACURA", "VARCHAR(15)"},
        {"PORTO", "VARCHAR(10)"}, {"PESO", "Decimal(10,2)"}, {"COLLI", "Integer"},
        {"ASPETTOBENI", "VARCHAR(40)"}, {"OPERATORE", "SMALLINT"}, {"OPERATOREDESCRIZIONE", "VARCHAR(10)"},
        {"INFO1", "Double precision"}, {"INFO2", "Double precision"}, {"CODICECLIENTE", "VARCHAR(10)"},
        {"PI", "VARCHAR(11)"}, {"RAGSOC", "VARCHAR(64)"}, {"INDIRIZZO", "VARCHAR(64)"},
        {"CAP", "VARCHAR(10)"}, {"CITTA", "VARCHAR(64)"}, {"PROVINCIA", "VARCHAR(4)"},
        {"NAZIONE", "VARCHAR(32)"}, {"RAGSOCDEST", "VARCHAR(64)"}, {"INDIRIZZODEST", "VARCHAR(64)"},
        {"CAPDEST", "VARCHAR(5)"}, {"CITTADEST", "VARCHAR(64)"}, {"PROVINCIADEST", "VARCHAR(4)"},
        {"NAZIONEDEST", "VARCHAR(32)"},
    };
    l.righe = {
        {"NPAGINA", "INTEGER NOT NULL"}, {"NRIGA", "INTEGER NOT NULL"}, {"CODICEARTICOLO", "VARCHAR(20)"},
        {"DESCRIZIONE", "VARCHAR(50)"}, {"TAGLIA", "VARCHAR(4)"},
    };
    // With MaxTaglie 24 this adds TAGLIA01/T01 through TAGLIA24/T24; the two-digit zero padding
    // turns j = 3 into TAGLIA03 and T03.
    for (int j = 1; j <= TStampaOrdCTabelle::MaxTaglie; ++j) {
        const QString nn = QStringLiteral("%1").arg(j, 2, 10, QLatin1Char('0'));
        l.righe.push_back({QStringLiteral("TAGLIA") + nn, QStringLiteral("VARCHAR(10)")});
        l.righe.push_back({QStringLiteral("T") + nn, QStringLiteral("VARCHAR(5)")});
    }
    l.righe.push_back({QStringLiteral("TOTALEPEZZI"), QStringLiteral("VARCHAR(5)")});
    // Split over two lines, unlike Standard; IstruzioneCreazione replaces %1 in each line, and the
    // row key here is named base + _PK, without _R.
    l.chiaveTestate = {QStringLiteral("CONSTRAINT %1_T_PK PRIMARY KEY"), QStringLiteral("(NPAGINA))")};
    l.chiaveRighe = {QStringLiteral("CONSTRAINT %1_PK PRIMARY KEY"), QStringLiteral("(NPAGINA,NRIGA))")};
    l.fileErrore = QStringLiteral("errore.sql");
    l.erroreCreaRighe = QStringLiteral("Errore interno durante la creazione della tabella di appoggio righe per la stampa");
    return l;
}

// Prefers the database error's own message; any other exception gives what() decoded from the
// local 8-bit encoding.
QString testoErrore(const std::exception& e)
{
    if (auto* db = dynamic_cast<const fw::DbError*>(&e)) return db->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

// m_moduliPropri stays empty here, so this object never deletes moduli, and the caller keeps it
// alive for as long as this object lives, the destructor included.
TStampaOrdCTabelle::TStampaOrdCTabelle(TStampaOrdCModuli* moduli) : m_moduli(moduli) { Collega(); }

// m_moduliPropri is declared before m_moduli, so it is built first and m_moduli can point into it.
TStampaOrdCTabelle::TStampaOrdCTabelle(TDataModuleDocF* PDocF)
    : m_moduliPropri(std::make_unique<TStampaOrdCModuliDocF>(PDocF)), m_moduli(m_moduliPropri.get())
{
    Collega();
}

// Called by both constructors once m_moduli is set, since every binding reads the database and
// transactions from it.
void TStampaOrdCTabelle::Collega()
{
    fw::Database* db = m_moduli->IBDatabase1();
    Transazione2.objectName = QStringLiteral("Transazione2");
    PreparaTransazioneDitta(Transazione2, db, false);
    QueryAux1.objectName = QStringLiteral("QueryAux1");
    QueryAux2.objectName = QStringLiteral("QueryAux2");
    QueryAux3.objectName = QStringLiteral("QueryAux3");
    for (fw::Query* q : {&QueryAux1, &QueryAux2, &QueryAux3}) {
        q->unidirectional = true;
        q->setDatabase(db);
    }
    // Only QueryAux2 runs under Transazione2, so the commits and rollbacks in this class touch
    // only the work of QueryAux2.
    QueryAux1.setTransaction(m_moduli->IBTransaction1());
    QueryAux3.setTransaction(m_moduli->IBTransaction1());
    QueryAux2.setTransaction(&Transazione2);
}

TStampaOrdCTabelle::~TStampaOrdCTabelle()
{
    // Tables left behind by a way out that skipped the closing.
    if (!m_tabelleDaEliminare || NomeTabelleAppoggio.isEmpty()) return;
    // Without a live connection the drop is skipped and the tables stay in the database.
    fw::Database* db = m_moduli->IBDatabase1();
    if (!db || !db->connected()) return;
    try {
        // Pending work is rolled back before the drop so the drop's commit does not carry it; any
        // exception is swallowed so none leaves the destructor.
        AnnullaLavoroPendente();
        EliminaTabelle();
    } catch (...) {
    }
}

QString TStampaOrdCTabelle::NomeBase(int numUser, const QString& contatore)
{
    // Example: user 3 and counter "17" give TMP_ST_USER3_17, hence tables TMP_ST_USER3_17_T and
    // TMP_ST_USER3_17_R.
    return QStringLiteral("TMP_ST_USER") + QString::number(numUser) + QLatin1Char('_') + contatore;
}

void TStampaOrdCTabelle::AssegnaNomeTabelleAppoggio()
{
    // Each call draws a new generator value, so each call yields a new base name.
    NomeTabelleAppoggio = NomeBase(m_moduli->GetNumUser(), m_moduli->ValoreGeneratore(QStringLiteral("STCBCOUNTER")));
}

bool TStampaOrdCTabelle::PreparaTabelle()
{
    AssegnaNomeTabelleAppoggio();
    // Creation is skipped when dropping fails, since && stops at the first false.
    return EliminaTabelle() && CreaTabelle();
}

TStampaOrdCTabelle::Layout TStampaOrdCTabelle::LayoutDaModello(const QString& modello)
{
    // An empty model counts as BASE; any other unknown model gives Nessuno, for which creating and
    // filling do nothing and report success.
    if (modello == QLatin1String("BASE") || modello.isEmpty()) return Layout::Standard;
    if (modello == QLatin1String("ZELT2012")) return Layout::Taglie;
    return Layout::Nessuno;
}

TStampaOrdCTabelle::Layout TStampaOrdCTabelle::LayoutCorrente() const
{
    return LayoutDaModello(m_moduli->ModelloPersonalizzazioni());
}

const TLayoutStampa& TStampaOrdCTabelle::DefinizioneLayout(Layout l)
{
    static const TLayoutStampa standard = layoutStandard();
    static const TLayoutStampa taglie = layoutTaglie();
    // Both definitions are function statics built on the first call; Nessuno also returns the
    // standard one, so callers handle Nessuno before asking.
    return l == Layout::Taglie ? taglie : standard;
}

QStringList TStampaOrdCTabelle::IstruzioneCreazione(const QString& base, const TLayoutStampa& layout, bool righe)
{
    QStringList s;
    // Example for base B and the header table: "CREATE TABLE B_T (", one "NAME type," line per
    // column, then the key lines with %1 replaced, whose final "))" close the key and the table.
    s << QStringLiteral("CREATE TABLE ") + base + (righe ? QStringLiteral("_R (") : QStringLiteral("_T ("));
    for (const TColonnaStampa& c : righe ? layout.righe : layout.testate)
        s << c.nome + QLatin1Char(' ') + c.tipo + QLatin1Char(',');
    for (const QString& k : righe ? layout.chiaveRighe : layout.chiaveTestate)
        s << QString(k).replace(QLatin1String("%1"), base);
    return s;
}

void TStampaOrdCTabelle::AnnullaLavoroPendente()
{
    // A failed statement must not stay pending and poison the next commit.
    try {
        // rollbackRetaining keeps the transaction open for the next statement; a failure here is
        // ignored so the caller's own error path still runs.
        if (Transazione2.active()) Transazione2.rollbackRetaining();
    } catch (...) {
    }
}

bool TStampaOrdCTabelle::EliminaTabella(const QString& nome, const QString& messaggio)
{
    QueryAux2.close();
    QueryAux2.sql().clear();
    // Checks the system relations table first: a table that is not there counts as dropped, and
    // the DROP is not run.
    QueryAux2.sql().add(QStringLiteral("SELECT * FROM RDB$RELATIONS"));
    QueryAux2.sql().add(QStringLiteral("WHERE RDB$RELATION_NAME='") + nome + QLatin1Char('\''));
    QueryAux2.open();
    const bool esiste = !QueryAux2.isEmpty();
    QueryAux2.close();
    if (!esiste) return true;
    // The server's garbage collector may still be sweeping the rows the last
    // order emptied out of the table, and another attachment may be closing:
    // for that moment the drop finds the table "in use". It is tried again
    // for a few seconds before the run is told the drop failed.
    constexpr int Tentativi = 50;
    // Up to 50 attempts with a 100 ms pause after each "in use" failure, so about 4.9 s of waiting
    // before the error box appears.
    for (int tentativo = 1;; ++tentativo) {
        try {
            QueryAux2.sql().clear();
            QueryAux2.sql().add(QStringLiteral("DROP TABLE ") + nome);
            QueryAux2.execSQL();
            Transazione2.commitRetaining();
            return true;
        } catch (const std::exception& e) {
            // The failed DROP is rolled back before any retry so it does not stay pending in
            // Transazione2.
            AnnullaLavoroPendente();
            auto* db = dynamic_cast<const fw::DbError*>(&e);
            if (db && db->hasCode(IscOggettoInUso) && tentativo < Tentativi) {
                QThread::msleep(100);
                continue;
            }
            Messages::show(messaggio, QString(), fw::ui::Icon::Error, fw::ui::Buttons::Ok);
            return false;
        }
    }
}

bool TStampaOrdCTabelle::EliminaTabelle()
{
    // The row table is dropped even when the header drop fails; the flag is cleared only when both
    // succeed, so otherwise the destructor tries again.
    bool result = EliminaTabella(NomeTabellaTestate(), MsgEliminaTestate);
    if (!EliminaTabella(NomeTabellaRighe(), MsgEliminaRighe)) result = false;
    if (result) m_tabelleDaEliminare = false;
    return result;
}

// Runs whatever QueryAux2 already holds; the caller loads the statement first, and success commits
// it at once.
bool TStampaOrdCTabelle::EseguiDDL(const QString& messaggio, const QString& fileErrore)
{
    try {
        QueryAux2.execSQL();
        Transazione2.commitRetaining();
        return true;
    } catch (const std::exception&) {
        // An empty fileErrore skips the dump, as SvuotaTabelle passes.
        if (!fileErrore.isEmpty()) QueryAux2.sql().saveToFile(fileErrore);
        AnnullaLavoroPendente();
        Messages::show(messaggio, QString(), fw::ui::Icon::Error, fw::ui::Buttons::Ok);
        return false;
    }
}

bool TStampaOrdCTabelle::CreaTabelle()
{
    const Layout layout = LayoutCorrente();
    // Nessuno creates nothing, reports success and leaves m_tabelleDaEliminare as it was.
    if (layout == Layout::Nessuno) return true;
    const TLayoutStampa& def = DefinizioneLayout(layout);
    const QString base = NomeTabelleAppoggio;

    // The longest name is the header key, base + "_T_PK".
    const QString chiave = base + QStringLiteral("_T_PK");
    // Example: base TMP_ST_USER12_123456 has 20 characters, so its key has 25 and passes; a
    // counter long enough to push the key past 31 stops before any CREATE.
    if (chiave.size() > LunghezzaMassimaNome) {
        Messages::show(MsgCreaTestate + QLatin1Char('\n') + QStringLiteral("Il nome ") + chiave
                           + QStringLiteral(" supera i 31 caratteri ammessi dal database"),
                       QString(), fw::ui::Icon::Error, fw::ui::Buttons::Ok);
        return false;
    }

    // Set before the first CREATE so that even a half-finished creation is dropped later by
    // EliminaTabelle or the destructor.
    m_tabelleDaEliminare = true;
    QueryAux2.close();
    QueryAux2.sql().setLines(IstruzioneCreazione(base, def, false));
    if (!EseguiDDL(MsgCreaTestate, def.fileErrore)) return false;

    QueryAux2.close();
    QueryAux2.sql().setLines(IstruzioneCreazione(base, def, true));
    // If the header table was created and the row table fails, the flag stays set and both names
    // are dropped later.
    return EseguiDDL(def.erroreCreaRighe, def.fileErrore);
}

bool TStampaOrdCTabelle::SvuotaTabelle()
{
    QueryAux2.close();
    QueryAux2.sql().clear();
    QueryAux2.sql().add(QStringLiteral("DELETE FROM ") + NomeTabellaTestate());
    // Each DELETE is committed on its own through EseguiDDL, so emptied tables stay empty even
    // when the fill later rolls back.
    if (!EseguiDDL(MsgEliminaTestate, QString())) return false;
    QueryAux2.close();
    QueryAux2.sql().clear();
    QueryAux2.sql().add(QStringLiteral("DELETE FROM ") + NomeTabellaRighe());
    return EseguiDDL(MsgEliminaRighe, QString());
}

bool TStampaOrdCTabelle::PopolaTabelle()
{
    // A failed emptying returns before any INSERT runs.
    if (!SvuotaTabelle()) return false;
    try {
        // Each filler commits or rolls back Transazione2 itself and returns its ok flag.
        switch (LayoutCorrente()) {
        case Layout::Standard: return PopolaTabelleStandard();
        case Layout::Taglie: return PopolaTabelleTaglie();
        case Layout::Nessuno: return true;
        }
    } catch (const std::exception& e) {
        // A read, a hook or a conversion failed outside the guarded INSERTs:
        // nothing of this fill may stay pending, and the print must not run.
        AnnullaLavoroPendente();
        Messages::show(testoErrore(e), QString(), fw::ui::Icon::Error, fw::ui::Buttons::Ok);
    } catch (...) {
        AnnullaLavoroPendente();
    }
    // Reached only after an exception was caught.
    return false;
}

void TStampaOrdCTabelle::EseguiRiga(const QStringList& istruzione, const QString& fileErrore, const QString& messaggio,
                                    bool& ok)
{
    QueryAux2.close();
    // Unlike EseguiDDL it neither commits nor rolls back; the filler ends the transaction once,
    // from ok, after all rows.
    QueryAux2.sql().setLines(istruzione);
    try {
        QueryAux2.execSQL();
    } catch (const std::exception&) {
        ok = false;
        QueryAux2.sql().saveToFile(fileErrore);
        fw::ui::Messages::show(messaggio, QString(), fw::ui::Icon::Error, fw::ui::Buttons::Ok);
    }
}
