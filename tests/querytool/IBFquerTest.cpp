// The engine's statement, line by line, and its answers on real data.
#include "QueryDb.h"
#include "querytool/engine/IBFquer.h"

using namespace querytest;

namespace {

// One statement case: the name printed when it fails, the definition rows fed to the engine, and
// the statement lines the engine must return, compared line by line, so trailing spaces count.
struct Caso {
    const char* nome;
    TRigheDefinizione righe;
    QStringList sql;
};

// Builds a definition row from its number, name, code and condition; the condition defaults to
// empty, and fromUtf8 keeps accented text intact.
TRigaDefinizione R(int n, const char* nome, int m, const char* cond = "")
{
    return TRigaDefinizione{n, QString::fromUtf8(nome), m, QString::fromUtf8(cond)};
}

// FROM and the main-table line end with a space; the expected lists use these two constants so
// every case agrees on the exact spacing.
const QString F = QStringLiteral("FROM ");
const QString T = QStringLiteral("\"ANAMAG\" XX ");

} // namespace

// Fixture giving each test the base database, an open ANAMAG table and an engine built over both.
class IBFquerTest : public QueryDb {
protected:
    // The base SetUp runs first because it provides db; the table is opened before the engine is
    // made, since the engine receives the table's pointer.
    void SetUp() override
    {
        QueryDb::SetUp();
        tabella = std::make_unique<fw::Table>(db.get());
        tabella->setTableName(QStringLiteral("ANAMAG"));
        tabella->open();
        motore = std::make_unique<TIBFQuerForm>(nullptr, 7, db.get(), nullptr, tabella.get(), QString(), QString(),
                                                QStringLiteral("DEMO"), 0);
    }
    // Releases in reverse order: the engine before the table it points to, and both before the
    // base closes the database.
    void TearDown() override
    {
        motore.reset();
        tabella.reset();
        QueryDb::TearDown();
    }
    std::unique_ptr<fw::Table> tabella;
    std::unique_ptr<TIBFQuerForm> motore;
};

// Builds statements only, without running them, and checks how each kind of definition row becomes
// statement lines.
TEST_F(IBFquerTest, StatementLinesFromDefinitionRows)
{
    // In these cases, code-0 rows never reach SELECT, but their conditions do. A condition without
    // parentheses, such as >100, is searched as text through an upper-cased CAST and LIKE. Two
    // joins wrap the main table and the first join in parentheses so that the second applies to
    // their result. SOMMAPROG is dropped from the statement entirely.
    const QList<Caso> casi = {
        {"search text and a second shown field",
         {R(1, "DESCRIZIONE1", 1, "rossi"), R(2, "PREZZOVENDITA", 1)},
         {"SELECT", "XX.DESCRIZIONE1,", "XX.PREZZOVENDITA", F, T, "WHERE",
          "((UPPER (CAST(XX.DESCRIZIONE1 AS CHARACTER(256)) ) LIKE UPPER('%ROSSI%')))"}},
        {"a comparison typed without parentheses is searched as text",
         {R(1, "PREZZOVENDITA", 1, ">100")},
         {"SELECT", "XX.PREZZOVENDITA", F, T, "WHERE",
          "((UPPER (CAST(XX.PREZZOVENDITA AS CHARACTER(256)) ) LIKE UPPER('%>100%')))"}},
        {"an expression with a point is kept",
         {R(1, "CODICE", 1), R(2, "PREZZOVENDITA", 0, "(XX.PREZZOVENDITA>100)")},
         {"SELECT", "XX.CODICE", F, T, "WHERE", "((XX.PREZZOVENDITA>100))"}},
        {"an expression without a point gets the alias and its date turned",
         {R(1, "CODICE", 1), R(2, "DATACREAZIONE", 0, "(datacreazione>'31/12/2005')")},
         {"SELECT", "XX.CODICE", F, T, "WHERE", "((XX.DATACREAZIONE>'12/31/2005'))"}},
        {"conditions are joined with and",
         {R(1, "CODICE", 1, "(CODICE<>'X')"), R(2, "STATUS", 0, "(STATUS=0)")},
         {"SELECT", "XX.CODICE", F, T, "WHERE", "((XX.CODICE<>'X')) and", "((XX.STATUS=0))"}},
        {"a CALC aggregate groups by the shown fields only",
         {R(1, "CODIVA", 1), R(2, "PREZZOVENDITA", 0, "(CALC SUM(XX.PREZZOVENDITA) AS TOT)")},
         {"SELECT", "XX.CODIVA,", " SUM(XX.PREZZOVENDITA) AS TOT", F, T, "GROUP BY", "XX.CODIVA"}},
        {"SUM(Set) names the main table's Set column",
         {R(1, "CODIVA", 1), R(2, "STATUS", 0, "(CALC SUM(Set) AS S)")},
         {"SELECT", "XX.CODIVA,", " SUM(\"ANAMAG\".\"Set\") AS S", F, T, "GROUP BY", "XX.CODIVA"}},
        {"an EXTRACT item",
         {R(1, "CODICE", 1), R(2, "DATACREAZIONE", 0, "extract(year from datacreazione)")},
         {"SELECT", "XX.CODICE,", "EXTRACT(YEAR FROM DATACREAZIONE)", F, T}},
        {"two joins nest the first group",
         {R(1, "CODICE", 1), R(2, "CLIENTI = A", 9), R(3, "A.CODICE", 8, "FORNITORE"), R(4, "A.RAGSOC", 1),
          R(5, "CODIVA = B", 3), R(6, "B.CODICE", 8, "CODIVA"), R(7, "B.ALIQUOTA", 1, "(B.ALIQUOTA>0)")},
         {"SELECT", "XX.CODICE,", "A.RAGSOC,", "B.ALIQUOTA", F, "(\"ANAMAG\" XX ", "LEFT JOIN \"CLIENTI\"  A",
          "ON (A.CODICE=XX.FORNITORE))", "RIGHT JOIN \"CODIVA\"  B", "ON (B.CODICE=XX.CODIVA)", "WHERE",
          "((B.ALIQUOTA>0))"}},
        {"a join on two pairs, one on a joined field",
         {R(1, "CODICE", 1), R(2, "CLIENTI = A", 9), R(3, "A.CODICE", 8, "FORNITORE"),
          R(4, "A.CAP", 8, "A.CODICE")},
         {"SELECT", "XX.CODICE", F, T, "LEFT JOIN \"CLIENTI\"  A", "ON (A.CODICE=XX.FORNITORE) AND (A.CAP=A.CODICE)"}},
        {"an apostrophe in a search text stays inside the literal",
         {R(1, "DESCRIZIONE1", 1, "d'amico")},
         {"SELECT", "XX.DESCRIZIONE1", F, T, "WHERE",
          "((UPPER (CAST(XX.DESCRIZIONE1 AS CHARACTER(256)) ) LIKE UPPER('%D''AMICO%')))"}},
        {"a search text with CALC inside a word is searched",
         {R(1, "DESCRIZIONE1", 1, "calcio")},
         {"SELECT", "XX.DESCRIZIONE1", F, T, "WHERE",
          "((UPPER (CAST(XX.DESCRIZIONE1 AS CHARACTER(256)) ) LIKE UPPER('%CALCIO%')))"}},
        {"names holding aggregate letters do not group",
         {R(1, "SCONTO1", 1), R(2, "PREZZOVENDITA", 0, "(CALC (XX.SCONTO1*2) AS ACCOUNT)")},
         {"SELECT", "XX.SCONTO1,", " (XX.SCONTO1*2) AS ACCOUNT", F, T}},
        {"upper-cased whole, literals too; a field name inside a literal gets no alias",
         {R(1, "CODICE", 1, "(codice='codice a' or codice2='x')")},
         {"SELECT", "XX.CODICE", F, T, "WHERE", "((XX.CODICE='CODICE A' OR CODICE2='X'))"}},
        {"a memo field is searched with LIKE",
         {R(1, "CODICE", 1), R(2, "NOTE", 0, "vetro")},
         {"SELECT", "XX.CODICE", F, T, "WHERE", "((XX.NOTE LIKE ('%VETRO%')))"}},
        {"a search on a joined field takes its type from the joined table",
         {R(1, "CODICE", 1), R(2, "CODIVA = B", 9), R(3, "B.CODICE", 8, "CODIVA"), R(4, "B.ALIQUOTA", 0, "22")},
         {"SELECT", "XX.CODICE", F, T, "LEFT JOIN \"CODIVA\"  B", "ON (B.CODICE=XX.CODIVA)", "WHERE",
          "((UPPER (CAST(B.ALIQUOTA AS CHARACTER(256)) ) LIKE UPPER('%22%')))"}},
        {"the progressive sum leaves the statement",
         {R(1, "PREZZOVENDITA", 1, "(CALC SOMMAPROG(PREZZOVENDITA) AS P)")},
         {"SELECT", "XX.PREZZOVENDITA", F, T}},
    };
    // ComponiSQL only composes the lines. On a mismatch the message shows the case name and the
    // lines actually produced, one per row.
    for (const Caso& c : casi) {
        const TIBFQuerForm::TComposizione r = motore->ComponiSQL(c.righe, QStringLiteral("ANAMAG"));
        EXPECT_EQ(r.Righe, c.sql) << c.nome << "\n" << r.Righe.join(QLatin1Char('\n')).toStdString();
    }
}

// TestGroupBy sees an aggregate only as a whole word before a parenthesis, in any case and with
// spaces allowed, so SUMMARY and MAXI (A) fail. EstraiCalc returns the text after CALC up to the
// parenthesis that closes the opening one: (calc sum(x)) as t) gives " sum(x)". It returns empty
// when CALC sits inside a longer word.
TEST_F(IBFquerTest, WordRules)
{
    for (const char* s : {"SCONTO", "ACCOUNT", "XX.MINIMO+1", "SUMMARY", "MAXI (A)"})
        EXPECT_FALSE(TIBFQuerForm::TestGroupBy(QString::fromUtf8(s))) << s;
    for (const char* s : {"SUM(XX.A)", " count (*)", "Max(X) AS M", "1+avg(Q)"})
        EXPECT_TRUE(TIBFQuerForm::TestGroupBy(QString::fromUtf8(s))) << s;
    EXPECT_EQ(TIBFQuerForm::EstraiCalc(QStringLiteral("(CALC (A*B) AS TOT)")), QStringLiteral(" (A*B) AS TOT"));
    EXPECT_EQ(TIBFQuerForm::EstraiCalc(QStringLiteral("(calc sum(x)) as t)")), QStringLiteral(" sum(x)"));
    EXPECT_TRUE(TIBFQuerForm::EstraiCalc(QStringLiteral("calcio")).isEmpty());
    EXPECT_TRUE(TIBFQuerForm::EstraiCalc(QStringLiteral("RICALCOLO")).isEmpty());
    EXPECT_TRUE(TIBFQuerForm::EstraiExtract(QStringLiteral("extraction")).isEmpty());
}

// In clipboard mode the statement is kept in MemoPerClipboard and the query is never opened. Every
// apostrophe is doubled once more: the search text l'ago first becomes L''AGO inside its literal,
// then L''''AGO.
TEST_F(IBFquerTest, CopyModeDoublesEveryQuoteAndRunsNothing)
{
    auto def = definizione({R(1, "CODICE", 1, "(CODICE='ART001')"), R(2, "DESCRIZIONE1", 1, "l'ago")});
    fw::Query risposta(db.get());
    motore->Clipboard = true;
    ASSERT_TRUE(motore->EseguiInterrogazione(0, *def, QStringLiteral("ANAMAG"), risposta, false));
    EXPECT_FALSE(risposta.active());
    EXPECT_EQ(motore->MemoPerClipboard,
              (QStringList{"SELECT", "XX.CODICE,", "XX.DESCRIZIONE1", F, T, "WHERE", "((XX.CODICE=''ART001'')) and",
                           "((UPPER (CAST(XX.DESCRIZIONE1 AS CHARACTER(256)) ) LIKE UPPER(''%L''''AGO%'')))"}));
}

TEST_F(IBFquerTest, JoinAnswerHasTheRowsOfTheHandWrittenSelect)
{
    // This update gives two rows supplier C001 so the left join has matches to show.
    esegui(QStringLiteral("UPDATE ANAMAG SET FORNITORE='C001' WHERE ID IN (1,3)"));
    // Committing lets the engine's query, which runs in a new snapshot, see the update; the table
    // is reopened for the same reason.
    tr->commit();   // a new snapshot sees the update
    tabella->open();
    // Row 2 searches a4 without showing the field, row 3 holds FORNITORE for the join pair, and
    // rows 4 to 6 join CLIENTI as A and show its RAGSOC.
    auto def = definizione({R(1, "CODICE", 1), R(2, "DESCRIZIONE1", 0, "a4"), R(3, "FORNITORE", 0),
                            R(4, "CLIENTI = A", 9), R(5, "A.CODICE", 8, "FORNITORE"), R(6, "A.RAGSOC", 1)});
    fw::Query risposta(db.get());
    ASSERT_TRUE(motore->EseguiInterrogazione(0, *def, QStringLiteral("ANAMAG"), risposta, false));
    // This hand-written select is the reference answer; the check below pins it at two rows, so
    // the comparison cannot pass on an empty answer.
    const QList<QStringList> attese = righe(QStringLiteral(
        "SELECT M.CODICE, C.RAGSOC FROM ANAMAG M LEFT JOIN CLIENTI C ON C.CODICE = M.FORNITORE"
        " WHERE UPPER(M.DESCRIZIONE1) LIKE '%A4%'"));
    EXPECT_EQ(attese.size(), 2);
    QList<QStringList> avute = righe(risposta);
    // The engine's statement has no ORDER BY, so its rows are sorted before they are compared with
    // the reference.
    std::sort(avute.begin(), avute.end());
    EXPECT_EQ(avute, attese);
    // Puts FORNITORE back to NULL so later tests start without the supplier links.
    esegui(QStringLiteral("UPDATE ANAMAG SET FORNITORE=NULL"));
}

TEST_F(IBFquerTest, UnionOfTwoPartsAnswersBothSelections)
{
    // Each part ends with a QUERY BLOCCATA row, and the second part begins with an ANAMAG row
    // marked UNION. The two parts select CODIVA=4 and ART002.
    auto def = definizione({R(1, "CODICE", 6), R(2, "CODIVA", 0, "(CODIVA=4)"), R(3, "QUERY BLOCCATA", 7),
                            R(4, "ANAMAG", 9, "UNION"), R(5, "CODICE", 1), R(6, "CODIVA", 0, "(XX.CODICE='ART002')"),
                            R(7, "QUERY BLOCCATA", 7, "UNION")});
    fw::Query risposta(db.get());
    ASSERT_TRUE(motore->EseguiInterrogazione(0, *def, QStringLiteral("ANAMAG"), risposta, true));
    // The statement must hold UNION as a line of its own, which shows that both parts were joined
    // into one statement.
    EXPECT_TRUE(risposta.sql().lines().contains(QStringLiteral("UNION")));
    EXPECT_EQ(righe(risposta), righe(QStringLiteral("SELECT CODICE FROM ANAMAG WHERE CODIVA=4 UNION "
                                                    "SELECT CODICE FROM ANAMAG WHERE CODICE='ART002'")));
    // Two rows in all, so each part contributes at least one row to the answer.
    EXPECT_EQ(righe(risposta).size(), 2);
}

TEST_F(IBFquerTest, FailingUnionPartIsReportedAsSyntax)
{
    // The second part's condition names a column the table lacks, so running the union fails.
    auto def = definizione({R(1, "CODICE", 6), R(2, "QUERY BLOCCATA", 7), R(3, "ANAMAG", 9, "UNION"),
                            R(4, "CODICE", 1, "(NONESISTE=1)"), R(5, "QUERY BLOCCATA", 7, "UNION")});
    fw::Query risposta(db.get());
    EXPECT_FALSE(motore->EseguiInterrogazione(0, *def, QStringLiteral("ANAMAG"), risposta, true));
    // The failure surfaces as exactly one message, the engine's syntax message, and nothing else.
    EXPECT_EQ(messaggi->texts(), QStringList{TIBFQuerForm::MessaggioSintassi()});
}

TEST_F(IBFquerTest, GroupingCodeDigits)
{
    // Digits of 11211, as this test reads them: the sort position comes from the second and third
    // digits (12), the grouping type is the last digit (1), and ControlloSuTotali is true here.
    motore->Raggruppa[2] = 11211;   // descending, position 12, total, amount
    EXPECT_EQ(TIBFQuerForm::Codice5(301), QStringLiteral("00301"));
    EXPECT_EQ(TIBFQuerForm::EstraiPosizioneOrdinamento(11211), 12);
    EXPECT_EQ(motore->TipoRaggruppamento(2), 1);
    EXPECT_TRUE(motore->ControlloSuTotali(2));
    // Replacing the type changes only the last digit, so 11211 becomes 11212.
    motore->AggTipoRaggruppamento(2, QLatin1Char('2'));
    EXPECT_EQ(motore->Raggruppa[2], 11212);
    // An entry that was never set reports no control on totals.
    EXPECT_FALSE(motore->ControlloSuTotali(0));
}

// Hostile search texts (quotes, the acute accent, accented letters, euro,
// comment and statement marks, a trailing backslash) as field conditions:
// the answer is exactly the row that holds the text, or nothing.
TEST_F(IBFquerTest, HostileSearchTextsNeitherBreakNorWidenTheAnswer)
{
    // The text holds an apostrophe, an acute accent, a euro sign, a double quote, comment and
    // statement marks, a tab and a trailing backslash.
    const QString testo = QStringLiteral("L'\u00b4\u20ac\"--;/*\t*/ x\\");
    const QList<QStringList> prima = righe(QStringLiteral("SELECT DESCRIZIONE1 FROM ANAMAG WHERE ID=1"));
    ASSERT_EQ(prima.size(), 1);
    // Apostrophes are doubled only for this hand-written update, so the row stores the text
    // exactly as written.
    esegui(QStringLiteral("UPDATE ANAMAG SET DESCRIZIONE1='") + QString(testo).replace(QLatin1Char('\''), QStringLiteral("''"))
           + QStringLiteral("' WHERE ID=1"));
    tr->commit();
    tabella->open();
    const QList<QStringList> attese = righe(QStringLiteral("SELECT CODICE FROM ANAMAG WHERE ID=1"));
    ASSERT_EQ(attese.size(), 1);
    struct Caso {
        QString cerca;
        bool trovato;
    };
    // The whole text and an inner slice of it must find row 1. The quote-breaking texts must find
    // nothing rather than every row, and calcio must be searched as plain text, not read as CALC.
    const QList<Caso> casi = {{testo, true},
                              {testo.mid(1, 8), true},
                              {QStringLiteral("x') OR ('1'='1"), false},
                              {QStringLiteral("'--"), false},
                              {QStringLiteral("calcio"), false}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.cerca.toStdString());
        TRigheDefinizione d{TRigaDefinizione{1, QStringLiteral("CODICE"), 1, QString()},
                            TRigaDefinizione{2, QStringLiteral("DESCRIZIONE1"), 0, c.cerca}};
        auto def = definizione(d);
        fw::Query risposta(db.get());
        ASSERT_TRUE(motore->EseguiInterrogazione(0, *def, QStringLiteral("ANAMAG"), risposta, false));
        EXPECT_EQ(righe(risposta), c.trovato ? attese : QList<QStringList>{});
    }
    // Restores row 1's original description, with its apostrophes doubled, so later tests see the
    // starting data.
    esegui(QStringLiteral("UPDATE ANAMAG SET DESCRIZIONE1='") + QString(prima[0][0]).replace(QLatin1Char('\''), QStringLiteral("''"))
           + QStringLiteral("' WHERE ID=1"));
}
