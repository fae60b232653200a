// The temporary print tables: names, both layouts against the system
// tables, dropping, creating, emptying and the owner's lifecycle.
#include "PrintTablesFixture.h"
#include <QFile>
#include <QRegularExpression>
#include <chrono>
#include <thread>

namespace {

using fw::ui::Icon;

// Exact box texts the tests compare against. MsgEliminaT is also the only text a fill shows when
// no tables were created for an unknown model.
const QString MsgEliminaT = QStringLiteral("Errore interno durante l'eliminazione della tabella testate di appoggio per la stampa");
const QString MsgEliminaR = QStringLiteral("Errore interno durante l'eliminazione della tabella righe di appoggio per la stampa");
const QString MsgCreaT = QStringLiteral("Errore interno durante la creazione della tabella di appoggio testate per la stampa");

// Returns an empty string when the file cannot be opened, so a missing dump never equals a
// non-empty expected statement. The bytes are read as Latin-1.
QString leggiFile(const QString& nome)
{
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(f.readAll());
}

// What the system tables say a column's type is: "type|subtype|scale|precision|length|notnull".
QString tipoAtteso(const QString& tipo)
{
    const QString t = tipo.trimmed().toLower();
    // "not null" is 8 characters, so left(size - 8) removes it. Example: "Integer NOT NULL"
    // lowercases to "integer not null", base becomes "integer" and the result is
    // "8|0|0|0|<NULL>|1".
    const bool notNull = t.endsWith(QLatin1String("not null"));
    QString base = notNull ? t.left(t.size() - 8).trimmed() : t;
    QString r;
    QRegularExpressionMatch m;
    // Because the type is lowercased first, "Integer" and "INTEGER" map alike. For "numeric(18,4)"
    // the captures are numeric, 18 and 4, giving "16|1|-4|18|<NULL>". "varchar(8)" gives
    // "37|0|0|<NULL>|8". An unrecognised type gets a "?" prefix, so its comparison fails and shows
    // the type text.
    if (base == QLatin1String("integer")) r = QStringLiteral("8|0|0|0|<NULL>");
    else if (base == QLatin1String("smallint")) r = QStringLiteral("7|0|0|0|<NULL>");
    else if (base == QLatin1String("date")) r = QStringLiteral("12|<NULL>|0|<NULL>|<NULL>");
    else if (base == QLatin1String("time")) r = QStringLiteral("13|<NULL>|0|<NULL>|<NULL>");
    else if (base == QLatin1String("double precision")) r = QStringLiteral("27|<NULL>|0|<NULL>|<NULL>");
    else if (base == QLatin1String("blob sub_type 1")) r = QStringLiteral("261|1|0|<NULL>|<NULL>");
    else if (base == QLatin1String("blob")) r = QStringLiteral("261|0|0|<NULL>|<NULL>");
    else if ((m = QRegularExpression(QStringLiteral("^varchar\\((\\d+)\\)$")).match(base)).hasMatch())
        r = QStringLiteral("37|0|0|<NULL>|") + m.captured(1);
    else if ((m = QRegularExpression(QStringLiteral("^(numeric|decimal)\\((\\d+),(\\d+)\\)$")).match(base)).hasMatch())
        r = QStringLiteral("16|%1|-%2|%3|<NULL>").arg(m.captured(1) == QLatin1String("numeric") ? 1 : 2).arg(m.captured(3)).arg(m.captured(2));
    else r = QStringLiteral("?") + base;
    // The last field is the null flag: "|1" for NOT NULL columns and "|<NULL>" for the others, as
    // the system query returns it.
    return r + (notNull ? QStringLiteral("|1") : QStringLiteral("|<NULL>"));
}

// The columns of the two layouts, written here from the table layouts the
// print library reads (name, then type as the creating statement writes it).
const QStringList kTestateStandard = {
    "NPAGINA Integer NOT NULL", "DATADOCUMENTO Date", "NDOCUMENTO Varchar(8)", "CODICECLIENTE Varchar(10)",
    "RAGSOCDEST Varchar(64)", "INDIRIZZODEST Varchar(64)", "CAPDEST Varchar(10)", "CITTADEST Varchar(32)",
    "PROVINCIADEST Varchar(4)", "NAZIONEDEST Varchar(32)", "CAUSALETRASPORTO Varchar(20)", "DATAINIZIOTRASP Date",
    "ORAINIZIOTRASP Varchar(5)", "TRASPORTOACURA Varchar(15)", "VETTORE Varchar(40)", "DESCRIZIONEPORTO Varchar(10)",
    "PESO Double precision", "COLLI Smallint", "ASPETTOBENI Varchar(40)", "SPESETRASPORTO Numeric(18,4)",
    "SPESEIMBALLO Numeric(18,4)", "NOTE1 Blob sub_type 1", "LUOGODIPARTENZA Varchar(40)", "FATTURATO Smallint",
    "STAMPATO Smallint", "SCARICATO Smallint", "TIPODOCUMENTO Varchar(10)", "CODICEINTESTATARIOFATT Varchar(10)",
    "STATOCONTOTERZI Smallint", "GENERARENOTEESENZIONE Smallint", "PAGAMENTO Varchar(30)",
    "DECORRENZAPAGAMENTO Date", "CODICEBANCA Smallint", "BANCA Varchar(55)", "CODICEBANCAABI Varchar(5)",
    "CODICESPORTELLOCAB Varchar(5)", "NCONTOCORRENTE Varchar(12)", "AGENTE Varchar(20)", "DIVISA Varchar(15)",
    "CAMBIO Numeric(18,4)", "MOSTRAINVALUTA Smallint", "TOTALEIMPONIBILE Numeric(18,4)", "DATACONSEGNA Date",
    "SETTIMANACONSEGNA Smallint", "OPERATORE Varchar(10)", "INFO1 Double precision", "INFO2 Double precision",
    "PERSONARIFERIMENTO Varchar(30)", "TIPORICHIESTA Varchar(15)", "RIFNUMWEB Integer", "RIFDATAWEB Date",
    "RIFORAWEB Time", "METTIPREZZI Smallint", "METTIUBICAZIONI Smallint", "PI Varchar(11)", "CF Varchar(16)",
    "RAGSOC Varchar(64)", "INDIRIZZO Varchar(64)", "CAP Varchar(10)", "CITTA Varchar(64)", "PROVINCIA Varchar(2)",
    "NAZIONE Varchar(32)", "FAX Varchar(20)", "EMAIL Varchar(50)", "NOTE2 Blob sub_type 1", "NOTE3 Blob sub_type 1",
    "RAGSOCDESTMERCE Varchar(64)", "INDIRIZZODESTMERCE Varchar(64)", "CAPDESTMERCE Varchar(10)",
    "CITTADESTMERCE Varchar(32)", "PROVINCIADESTMERCE Varchar(4)", "NAZIONEDESTMERCE Varchar(32)"
};
// The order of these lists is the order checked against RDB$FIELD_POSITION. The spelling, such as
// "Integer" against "INTEGER", only matters for the statement texts checked in
// CreateStatementsAsTheSystemWritesThem.
const QStringList kRigheStandard = {
    "NPAGINA Integer NOT NULL", "NRIGA Integer NOT NULL", "CODICEARTICOLO Varchar(20)",
    "ESTENSIONECODICE Varchar(3)", "CODICEARTICOLOCLIFOR Varchar(20)", "DESCRIZIONE Varchar(50)",
    "NUMERATA Numeric(18,4)", "UDM Varchar(4)", "QUANTITAINCIFRE Numeric(18,4)", "QUANTITAINLETTERE Varchar(8)",
    "PREZZOUNITARIO Numeric(18,6)", "SCONTO Numeric(18,4)", "SCONTO2 Numeric(18,4)", "SCONTO3 Numeric(18,4)",
    "IMPORTO Numeric(18,4)", "CODIVA Smallint", "ALIQUOTA Numeric(18,4)", "QUANTITAINPREPARAZIONE Numeric(18,4)",
    "QUANTITAINCONSEGNA Numeric(18,4)", "QUANTITAFATTURATA Numeric(18,4)", "QDISPCREAZ Integer",
    "NOTE4 Blob sub_type 1", "PERCPROVVIGIONE Numeric(18,4)", "AGENTE Integer", "SERIALE Varchar(40)",
    "UBICAZIONE Varchar(20)", "DATASCADENZA Date"
};
const QStringList kTestateTaglie = {
    "NPAGINA INTEGER NOT NULL", "NDOCUMENTO VARCHAR(8)", "DATADOCUMENTO DATE", "NOTE1 Blob",
    "DESCRIZIONEVETTORE VARCHAR(40)", "CAUSALETRASPORTO VARCHAR(40)", "DATAINIZIOTRASP DATE",
    "ORAINIZIOTRASP VARCHAR(5)", "TRASPORTOACURA VARCHAR(15)", "PORTO VARCHAR(10)", "PESO Decimal(10,2)",
    "COLLI Integer", "ASPETTOBENI VARCHAR(40)", "OPERATORE SMALLINT", "OPERATOREDESCRIZIONE VARCHAR(10)",
    "INFO1 Double precision", "INFO2 Double precision", "CODICECLIENTE VARCHAR(10)", "PI VARCHAR(11)",
    "RAGSOC VARCHAR(64)", "INDIRIZZO VARCHAR(64)", "CAP VARCHAR(10)", "CITTA VARCHAR(64)", "PROVINCIA VARCHAR(4)",
    "NAZIONE VARCHAR(32)", "RAGSOCDEST VARCHAR(64)", "INDIRIZZODEST VARCHAR(64)", "CAPDEST VARCHAR(5)",
    "CITTADEST VARCHAR(64)", "PROVINCIADEST VARCHAR(4)", "NAZIONEDEST VARCHAR(32)"
};
// Builds 5 fixed columns, then 24 pairs, then TOTALEPEZZI: 5 + 48 + 1 = 54, the row count asserted
// for the Taglie layout.
QStringList righeTaglie()
{
    QStringList c{"NPAGINA INTEGER NOT NULL", "NRIGA INTEGER NOT NULL", "CODICEARTICOLO VARCHAR(20)", "DESCRIZIONE VARCHAR(50)",
                  "TAGLIA VARCHAR(4)"};
    // The number is written with width 2 and zero padding. n = 1 gives "TAGLIA01" and "T01", and n
    // = 24 gives "TAGLIA24" and "T24".
    for (int n = 1; n <= 24; ++n)
        c << QStringLiteral("TAGLIA%1 VARCHAR(10)").arg(n, 2, 10, QLatin1Char('0')) << QStringLiteral("T%1 VARCHAR(5)").arg(n, 2, 10, QLatin1Char('0'));
    c << "TOTALEPEZZI VARCHAR(5)";
    return c;
}

} // namespace

TEST(PrintTablesNames, BaseNameFromUserAndCounter)
{
    // The user number and the counter text are joined after the fixed prefix. The table names add
    // "_T" or "_R" to this base.
    EXPECT_EQ(TStampaOrdCTabelle::NomeBase(3, QStringLiteral("41")), QStringLiteral("TMP_ST_USER3_41"));
}

TEST(PrintTablesNames, LayoutFromModel)
{
    using L = TStampaOrdCTabelle::Layout;
    EXPECT_EQ(TStampaOrdCTabelle::LayoutDaModello(QStringLiteral("BASE")), L::Standard);
    EXPECT_EQ(TStampaOrdCTabelle::LayoutDaModello(QString()), L::Standard);
    EXPECT_EQ(TStampaOrdCTabelle::LayoutDaModello(QStringLiteral("ZELT2012")), L::Taglie);
    // Model matching is case-sensitive: "base" is not BASE and yields Nessuno. An empty model
    // counts as Standard.
    EXPECT_EQ(TStampaOrdCTabelle::LayoutDaModello(QStringLiteral("base")), L::Nessuno);
    EXPECT_EQ(TStampaOrdCTabelle::LayoutDaModello(QStringLiteral("ALTRO")), L::Nessuno);
}

TEST(PrintTablesNames, CreateStatementsAsTheSystemWritesThem)
{
    const auto& std = TStampaOrdCTabelle::DefinizioneLayout(TStampaOrdCTabelle::Layout::Standard);
    const auto& tg = TStampaOrdCTabelle::DefinizioneLayout(TStampaOrdCTabelle::Layout::Taglie);
    // Each statement list has the CREATE line first, then one line per column ending in a comma.
    // Column i (1-based) therefore sits at index i, and t[72] is the last of the 72 header
    // columns.
    ASSERT_EQ(std.testate.size(), 72u);
    ASSERT_EQ(std.righe.size(), 27u);
    ASSERT_EQ(tg.testate.size(), 31u);
    ASSERT_EQ(tg.righe.size(), 54u);

    QStringList t = TStampaOrdCTabelle::IstruzioneCreazione(QStringLiteral("B"), std, false);
    EXPECT_EQ(t.first(), QStringLiteral("CREATE TABLE B_T ("));
    EXPECT_EQ(t[1], QStringLiteral("NPAGINA Integer NOT NULL,"));
    EXPECT_EQ(t[2], QStringLiteral("DATADOCUMENTO Date,"));
    EXPECT_EQ(t[31], QStringLiteral("PAGAMENTO Varchar(30),"));
    EXPECT_EQ(t[52], QStringLiteral("RIFORAWEB Time,"));
    EXPECT_EQ(t[72], QStringLiteral("NAZIONEDESTMERCE Varchar(32),"));
    // In the Standard layout the key constraint fits on one final line and is named after the
    // table, as in B_T_PK.
    EXPECT_EQ(t.last(), QStringLiteral("CONSTRAINT B_T_PK PRIMARY KEY (NPAGINA))"));
    QStringList r = TStampaOrdCTabelle::IstruzioneCreazione(QStringLiteral("B"), std, true);
    EXPECT_EQ(r.first(), QStringLiteral("CREATE TABLE B_R ("));
    EXPECT_EQ(r[11], QStringLiteral("PREZZOUNITARIO Numeric(18,6),"));
    EXPECT_EQ(r.last(), QStringLiteral("CONSTRAINT B_R_PK PRIMARY KEY (NPAGINA,NRIGA))"));

    t = TStampaOrdCTabelle::IstruzioneCreazione(QStringLiteral("B"), tg, false);
    EXPECT_EQ(t[1], QStringLiteral("NPAGINA INTEGER NOT NULL,"));
    // The statement keeps a space before the comma after the bare "Blob" type of this layout.
    EXPECT_EQ(t[4], QStringLiteral("NOTE1 Blob ,"));
    EXPECT_EQ(t[11], QStringLiteral("PESO Decimal(10,2),"));
    EXPECT_EQ(t.mid(t.size() - 2), QStringList({QStringLiteral("CONSTRAINT B_T_PK PRIMARY KEY"), QStringLiteral("(NPAGINA))")}));
    r = TStampaOrdCTabelle::IstruzioneCreazione(QStringLiteral("B"), tg, true);
    EXPECT_EQ(r[5], QStringLiteral("TAGLIA VARCHAR(4),"));
    EXPECT_EQ(r[6], QStringLiteral("TAGLIA01 VARCHAR(10),"));
    EXPECT_EQ(r[7], QStringLiteral("T01 VARCHAR(5),"));
    EXPECT_EQ(r[52], QStringLiteral("TAGLIA24 VARCHAR(10),"));
    EXPECT_EQ(r[53], QStringLiteral("T24 VARCHAR(5),"));
    EXPECT_EQ(r[54], QStringLiteral("TOTALEPEZZI VARCHAR(5),"));
    // Taglie splits the constraint over two lines. Its row key is named B_PK, not B_R_PK, and
    // r[54] is the last of its 54 row columns.
    EXPECT_EQ(r.mid(r.size() - 2), QStringList({QStringLiteral("CONSTRAINT B_PK PRIMARY KEY"), QStringLiteral("(NPAGINA,NRIGA))")}));
}

// One case per model: the layout the model selects and the suffixes that, appended to the base
// name, give the primary-key constraint names of the header and row tables.
struct LayoutCase {
    const char* modello;
    TStampaOrdCTabelle::Layout layout;
    const char* chiaveT;   // suffix of the header key
    const char* chiaveR;
};
// Lets googletest print a failing parameter as its model name rather than as raw bytes.
inline void PrintTo(const LayoutCase& c, std::ostream* os) { *os << "model '" << c.modello << "'"; }

class PrintTablesLayouts : public PrintTablesFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(PrintTablesLayouts, CreatedTablesMatchTheLayoutInTheSystemTables)
{
    const LayoutCase c = GetParam();
    moduli->modello = QString::fromLatin1(c.modello);
    auto t = nuoveTabelle();
    const QString base = t->NomeTabelleAppoggio;
    EXPECT_EQ(base, QStringLiteral("TMP_ST_USER1_1"));   // first STCBCOUNTER value of the fixture
    const bool standard = c.layout == TStampaOrdCTabelle::Layout::Standard;

    // Checks the header table first, then the row table, each against its column list and its
    // primary key.
    for (bool righe : {false, true}) {
        const QString tabella = base + (righe ? QStringLiteral("_R") : QStringLiteral("_T"));
        const QStringList colonne = righe ? (standard ? kRigheStandard : righeTaglie())
                                          : (standard ? kTestateStandard : kTestateTaglie);
        // The expectation below treats each result row as its columns joined by '|'.
        const QStringList db = testi(
            QStringLiteral("SELECT RF.RDB$FIELD_NAME, F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, "
                           "F.RDB$FIELD_PRECISION, F.RDB$CHARACTER_LENGTH, RF.RDB$NULL_FLAG "
                           "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON RF.RDB$FIELD_SOURCE=F.RDB$FIELD_NAME "
                           "WHERE RF.RDB$RELATION_NAME='") + tabella + QStringLiteral("' ORDER BY RF.RDB$FIELD_POSITION"));
        // Stops here on a count mismatch, so the loop below never indexes past either list.
        ASSERT_EQ(db.size(), colonne.size()) << tabella.toStdString();
        for (int i = 0; i < colonne.size(); ++i)
            EXPECT_EQ(db[i], colonne[i].section(QLatin1Char(' '), 0, 0) + QLatin1Char('|')
                                 + tipoAtteso(colonne[i].section(QLatin1Char(' '), 1)))
                << tabella.toStdString() << " column " << i + 1;

        // The key segments are ordered by position, so the row key must list NPAGINA before NRIGA.
        const QStringList chiave = testi(
            QStringLiteral("SELECT RC.RDB$CONSTRAINT_NAME, S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS RC "
                           "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME=RC.RDB$INDEX_NAME "
                           "WHERE RC.RDB$RELATION_NAME='") + tabella
            + QStringLiteral("' AND RC.RDB$CONSTRAINT_TYPE='PRIMARY KEY' ORDER BY S.RDB$FIELD_POSITION"));
        const QString nomeChiave = base + QString::fromLatin1(righe ? c.chiaveR : c.chiaveT);
        if (righe)
            EXPECT_EQ(chiave, QStringList({nomeChiave + QStringLiteral("|NPAGINA"), nomeChiave + QStringLiteral("|NRIGA")}));
        else
            EXPECT_EQ(chiave, QStringList({nomeChiave + QStringLiteral("|NPAGINA")}));
    }
    // Creating both tables must not have raised any message box.
    EXPECT_TRUE(rec.boxes.isEmpty());

    // The drop returns true only after both tables are gone.
    EXPECT_TRUE(t->EliminaTabelle());
    EXPECT_FALSE(esisteTabella(base + QStringLiteral("_T")));
    EXPECT_FALSE(esisteTabella(base + QStringLiteral("_R")));
}

INSTANTIATE_TEST_SUITE_P(Layouts, PrintTablesLayouts,
                         ::testing::Values(LayoutCase{"BASE", TStampaOrdCTabelle::Layout::Standard, "_T_PK", "_R_PK"},
                                           LayoutCase{"", TStampaOrdCTabelle::Layout::Standard, "_T_PK", "_R_PK"},
                                           LayoutCase{"ZELT2012", TStampaOrdCTabelle::Layout::Taglie, "_T_PK", "_PK"}),
                         [](const ::testing::TestParamInfo<LayoutCase>& i) {
                             // googletest needs a non-empty alphanumeric name for each parameter,
                             // so the empty model is named "Empty".
                             return *i.param.modello ? std::string(i.param.modello) : std::string("Empty");
                         });

using PrintTablesLifecycle = PrintTablesFixture;

TEST_F(PrintTablesLifecycle, DropOnAFreshNameDoesNothing)
{
    // No table with counter 900 exists. Dropping a pair that is absent still reports success and
    // shows nothing.
    TStampaOrdCTabelle t(moduli.get());
    t.NomeTabelleAppoggio = QStringLiteral("TMP_ST_USER1_900");
    EXPECT_TRUE(t.EliminaTabelle());
    EXPECT_TRUE(rec.boxes.isEmpty());
}

TEST_F(PrintTablesLifecycle, DropWithOnlyTheHeaderTable)
{
    // Only the header table exists. The absent row table is not treated as an error.
    esegui(QStringLiteral("CREATE TABLE TMP_ST_USER1_901_T (NPAGINA INTEGER)"));
    TStampaOrdCTabelle t(moduli.get());
    t.NomeTabelleAppoggio = QStringLiteral("TMP_ST_USER1_901");
    EXPECT_TRUE(t.EliminaTabelle());
    EXPECT_FALSE(esisteTabella(QStringLiteral("TMP_ST_USER1_901_T")));
    EXPECT_TRUE(rec.boxes.isEmpty());
}

// A table that another attachment still holds for a moment (as the server's
// garbage collector holds a table it sweeps after the rows were emptied) is
// dropped once it is let go, without an error box.
TEST_F(PrintTablesLifecycle, DropWaitsForATableHeldForAMoment)
{
    auto t = nuoveTabelle();
    const QString base = t->NomeTabelleAppoggio;
    // A second attachment to the same database file opens a query on the row table, keeping it in
    // use while the drop starts.
    auto altro = std::make_unique<fw::Database>(path);
    altro->connect();
    auto trAltro = std::make_unique<fw::Transaction>(altro.get());
    auto lettura = std::make_unique<fw::Query>(altro.get(), trAltro.get());
    lettura->sql() << QStringLiteral("SELECT * FROM ") + base + QStringLiteral("_R");
    lettura->open();

    // Releases the query, then its transaction, then the attachment, 400 ms after the drop has
    // begun. The lambda captures these locals by reference, so the join below must come before
    // they leave scope.
    std::thread rilascio([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        lettura.reset();
        trAltro.reset();
        altro.reset();
    });
    // The test passes only if this call ends with both tables dropped despite the 400 ms hold.
    const bool eliminate = t->EliminaTabelle();
    rilascio.join();
    EXPECT_TRUE(eliminate);
    EXPECT_TRUE(rec.boxes.isEmpty());
    EXPECT_FALSE(esisteTabella(base + QStringLiteral("_T")));
    EXPECT_FALSE(esisteTabella(base + QStringLiteral("_R")));
}

TEST_F(PrintTablesLifecycle, FailedHeaderDropStillDropsTheRowTable)
{
    auto t = nuoveTabelle();
    const QString base = t->NomeTabelleAppoggio;
    // The view depends on the header table, so dropping that table fails while the view exists.
    esegui(QStringLiteral("CREATE VIEW V_PROVA AS SELECT NPAGINA FROM ") + base + QStringLiteral("_T"));

    // The failure returns false with one Error box and an Ok button. The row table is still
    // dropped and no Errore.sql dump is written for a failed drop.
    EXPECT_FALSE(t->EliminaTabelle());
    ASSERT_EQ(rec.boxes.size(), 1);
    EXPECT_EQ(rec.boxes[0].text, MsgEliminaT);
    EXPECT_EQ(rec.boxes[0].icon, Icon::Error);
    EXPECT_EQ(rec.boxes[0].buttons, fw::ui::Buttons::Ok);
    EXPECT_TRUE(esisteTabella(base + QStringLiteral("_T")));
    EXPECT_FALSE(esisteTabella(base + QStringLiteral("_R")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("Errore.sql")));

    // Once the dependency is gone the next drop goes through.
    esegui(QStringLiteral("DROP VIEW V_PROVA"));
    // Calling the drop again on the same instance retries the header table that remained.
    EXPECT_TRUE(t->EliminaTabelle());
    EXPECT_FALSE(esisteTabella(base + QStringLiteral("_T")));
}

TEST_F(PrintTablesLifecycle, UnknownModelCreatesNothingAndTheFillFails)
{
    // "ALTRO" selects Layout::Nessuno, for which neither table is created and no box is shown.
    moduli->modello = QStringLiteral("ALTRO");
    auto t = nuoveTabelle();
    EXPECT_FALSE(esisteTabella(t->NomeTabellaTestate()));
    EXPECT_FALSE(esisteTabella(t->NomeTabellaRighe()));
    EXPECT_TRUE(rec.boxes.isEmpty());

    // The fill fails on the missing tables and shows exactly one box, with the header-drop text.
    EXPECT_FALSE(t->PopolaTabelle());
    EXPECT_EQ(rec.texts(), QStringList({MsgEliminaT}));
    EXPECT_EQ(rec.boxes[0].icon, Icon::Error);
}

// The file name each model's failed creation dumps its statement to. BASE and ZELT2012 differ only
// in the case of the first letter.
struct CreaFallitaCase {
    const char* modello;
    const char* dump;
};
inline void PrintTo(const CreaFallitaCase& c, std::ostream* os) { *os << "model '" << c.modello << "', dump " << c.dump; }

class PrintTablesCreateFailure : public PrintTablesFixture, public ::testing::WithParamInterface<CreaFallitaCase> {};

TEST_P(PrintTablesCreateFailure, HeaderCreationFailsWithDumpAndNoRowTable)
{
    const CreaFallitaCase c = GetParam();
    moduli->modello = QString::fromLatin1(c.modello);
    TStampaOrdCTabelle t(moduli.get());
    t.NomeTabelleAppoggio = QStringLiteral("TMP_ST_USER1_77");
    // Something else already holds the header name.
    esegui(QStringLiteral("CREATE TABLE TMP_ST_USER1_77_T (X INTEGER)"));

    // The existing header table makes creation fail. The row table is never attempted, and the
    // header statement is dumped.
    EXPECT_FALSE(t.CreaTabelle());
    EXPECT_EQ(rec.texts(), QStringList({MsgCreaT}));
    EXPECT_EQ(rec.boxes[0].icon, Icon::Error);
    EXPECT_FALSE(esisteTabella(QStringLiteral("TMP_ST_USER1_77_R")));
    const auto& def = TStampaOrdCTabelle::DefinizioneLayout(TStampaOrdCTabelle::LayoutDaModello(t.moduli()->ModelloPersonalizzazioni()));
    // The dump holds the header statement with lines joined by CRLF plus a final CRLF, built from
    // the same layout the model selects.
    const QString atteso = TStampaOrdCTabelle::IstruzioneCreazione(QStringLiteral("TMP_ST_USER1_77"), def, false).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    EXPECT_EQ(leggiFile(QString::fromLatin1(c.dump)), atteso);
    // Clears the recorded box and drops the table this case made.
    rec.clear();
    esegui(QStringLiteral("DROP TABLE TMP_ST_USER1_77_T"));
}

INSTANTIATE_TEST_SUITE_P(Dumps, PrintTablesCreateFailure,
                         ::testing::Values(CreaFallitaCase{"BASE", "Errore.sql"}, CreaFallitaCase{"ZELT2012", "errore.sql"}),
                         [](const ::testing::TestParamInfo<CreaFallitaCase>& i) { return std::string(i.param.modello); });

TEST_F(PrintTablesLifecycle, RowTableCreationFailureHasItsOwnText)
{
    struct Caso { const char* modello; const char* testo; };
    // The Standard model reports a row failure with the "vista" text, the Taglie model with the
    // "tabella" text. In both, the header table was already created.
    for (const Caso c : {Caso{"BASE", "Errore interno durante la creazione della vista di appoggio righe per la stampa"},
                         Caso{"ZELT2012", "Errore interno durante la creazione della tabella di appoggio righe per la stampa"}}) {
        rec.clear();
        moduli->modello = QString::fromLatin1(c.modello);
        TStampaOrdCTabelle t(moduli.get());
        t.NomeTabelleAppoggio = QStringLiteral("TMP_ST_USER1_78");
        esegui(QStringLiteral("CREATE TABLE TMP_ST_USER1_78_R (X INTEGER)"));
        EXPECT_FALSE(t.CreaTabelle());
        EXPECT_EQ(rec.texts(), QStringList({QString::fromUtf8(c.testo)}));
        EXPECT_TRUE(esisteTabella(QStringLiteral("TMP_ST_USER1_78_T")));
        esegui(QStringLiteral("DROP TABLE TMP_ST_USER1_78_R"));
        t.Transazione2.commit();   // a new snapshot sees that drop
        // The pair name is reused by the next iteration, so both tables must be gone by now.
        // Otherwise the next header creation would fail with the header text.
        EXPECT_TRUE(t.EliminaTabelle());
    }
}

TEST_F(PrintTablesLifecycle, NameTooLongForTheDatabaseFailsClearly)
{
    TStampaOrdCTabelle t(moduli.get());
    // 123456789 and counter 123456: the header key would take 32 characters.
    t.NomeTabelleAppoggio = TStampaOrdCTabelle::NomeBase(123456789, QStringLiteral("123456"));
    // With neither long-named table present, the drop succeeds.
    EXPECT_TRUE(t.EliminaTabelle());
    // "TMP_ST_USER" (11) + "123456789" (9) + "_123456" (7) + "_T_PK" (5) is 32, one over the 31
    // the message cites. Creation stops with one box.
    EXPECT_FALSE(t.CreaTabelle());
    ASSERT_EQ(rec.boxes.size(), 1);
    // The usual text, then the reason on a line of its own.
    EXPECT_EQ(rec.boxes[0].text.section(QLatin1Char('\n'), 0, 0), MsgCreaT);
    EXPECT_EQ(rec.boxes[0].text.section(QLatin1Char('\n'), 1),
              QStringLiteral("Il nome TMP_ST_USER123456789_123456_T_PK supera i 31 caratteri ammessi dal database"));
    EXPECT_EQ(rec.boxes[0].icon, Icon::Error);
    // A name rejected for its length leaves no dump file.
    EXPECT_FALSE(QFile::exists(QStringLiteral("Errore.sql")));

    // One character less fits.
    rec.clear();
    t.NomeTabelleAppoggio = TStampaOrdCTabelle::NomeBase(12345678, QStringLiteral("123456"));
    EXPECT_TRUE(t.CreaTabelle());
    // Here both keys are 11 + 8 + 7 + 5 = 31 characters, TMP_ST_USER12345678_123456_T_PK and
    // _R_PK, which fits.
    EXPECT_TRUE(esisteTabella(QStringLiteral("TMP_ST_USER12345678_123456_T")));
    EXPECT_TRUE(rec.boxes.isEmpty());
}

TEST_F(PrintTablesLifecycle, EmptyingFailsOnAMissingRowTable)
{
    auto t = nuoveTabelle();
    esegui(QStringLiteral("DROP TABLE ") + t->NomeTabellaRighe());
    // Emptying needs both tables. With the row table dropped it fails and shows only the row-table
    // drop text.
    EXPECT_FALSE(t->SvuotaTabelle());
    EXPECT_EQ(rec.texts(), QStringList({MsgEliminaR}));
}

TEST_F(PrintTablesLifecycle, EachFormInstanceGetsItsOwnPair)
{
    // Each instance takes its own counter value, so two instances create two distinct pairs.
    auto a = nuoveTabelle();
    auto b = nuoveTabelle();
    EXPECT_NE(a->NomeTabelleAppoggio, b->NomeTabelleAppoggio);
    EXPECT_TRUE(esisteTabella(a->NomeTabellaTestate()));
    EXPECT_TRUE(esisteTabella(b->NomeTabellaTestate()));
}

TEST_F(PrintTablesLifecycle, DestroyingTheOwnerDropsItsTables)
{
    QString base;
    {
        auto t = nuoveTabelle();
        base = t->NomeTabelleAppoggio;
        // The instance is destroyed after a successful fill. Its destruction must drop both tables
        // without showing a box.
        ASSERT_TRUE(t->PopolaTabelle());
    }
    EXPECT_FALSE(esisteTabella(base + QStringLiteral("_T")));
    EXPECT_FALSE(esisteTabella(base + QStringLiteral("_R")));
    EXPECT_TRUE(rec.boxes.isEmpty());
}

TEST_F(PrintTablesLifecycle, EmptyingLeavesNoRowsOfThePreviousFill)
{
    auto t = nuoveTabelle();
    ASSERT_TRUE(t->PopolaTabelle());
    // A fill writes one header row here. Emptying must leave both tables with zero rows.
    EXPECT_EQ(testi(QStringLiteral("SELECT COUNT(*) FROM ") + t->NomeTabellaTestate()), QStringList({"1"}));
    ASSERT_TRUE(t->SvuotaTabelle());
    EXPECT_EQ(testi(QStringLiteral("SELECT COUNT(*) FROM ") + t->NomeTabellaTestate()), QStringList({"0"}));
    EXPECT_EQ(testi(QStringLiteral("SELECT COUNT(*) FROM ") + t->NomeTabellaRighe()), QStringList({"0"}));
}
