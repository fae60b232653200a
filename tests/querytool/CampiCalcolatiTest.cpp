// Computed columns (progressive sum, integer part) run from the query form on
// a real company table: the answer becomes a local scratch table, and the
// answer's consumers (table export, spreadsheet export, text print tables)
// still read it.
#include "QueryForm.h"
#include "querytool/engine/CampiCalcolati.h"
#include "querytool/export/EsportaQuery.h"
#include "querytool/print/GenTabSt.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Avanzamento.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

using namespace querytest;

namespace {

// Builds one definition row from its number, field name, role and condition text; the condition
// defaults to empty, which makes a plain field with no computed column.
TRigaDefinizione R(int n, const char* nome, int mostra, const char* cond = "")
{
    return {n, QString::fromUtf8(nome), mostra, QString::fromUtf8(cond)};
}

// Each test starts on MOVCALC opened in the form, and the expected sums below are traced from its
// three rows.
class CampiCalcolati : public QueryForm {
protected:
    void SetUp() override
    {
        QueryForm::SetUp();
        // Stored out of date order, one null value.
        esegui(QStringLiteral("RECREATE TABLE MOVCALC (ID INTEGER NOT NULL PRIMARY KEY, DATA DATE, "
                              "IMPORTO NUMERIC(15,2), VALORE DOUBLE PRECISION)"));
        // The rows are stored in ID order 1,2,3, but their dates run March, January, February, so
        // date order is 2,3,1. IMPORTO runs 10,5,-3: by ID the running total is 10,15,12, and by
        // date it is 5,2,12.
        esegui(QStringLiteral("INSERT INTO MOVCALC VALUES (1, '2024-03-01', 10, 7.9)"));
        esegui(QStringLiteral("INSERT INTO MOVCALC VALUES (2, '2024-01-01', 5, -7.9)"));
        // The NULL VALORE checks that a null adds 0 to a running total and gives 0 as an integer
        // part.
        esegui(QStringLiteral("INSERT INTO MOVCALC VALUES (3, '2024-02-01', -3, NULL)"));
        apri(QStringLiteral("MOVCALC"));
    }
    // The static overload takes any form, so the scratch-table test can define a second form the
    // same way.
    void definisci(const TRigheDefinizione& righe) { definisci(*form, righe); }
    static void definisci(TIBLQueryForm& f, const TRigheDefinizione& righe)
    {
        // Empties TabIntTmp before writing, so every case replaces the whole definition rather
        // than adding to the previous case's rows.
        f.ModificaRighe([&] {
            f.TabIntTmp->EmptyData();
            ScriviRighe(*f.TabIntTmp, righe);
        });
    }
    // Field names in answer order. Computed columns come after the query's own fields, as the
    // expected lists show.
    static QStringList nomi(fw::DataSet& d)
    {
        QStringList n;
        for (int i = 0; i < d.fieldCount(); ++i) n << d.field(i)->fieldName();
        return n;
    }
    // Walks the dataset from first to eof and reads each value as a double. The cursor is left at
    // eof, so later reads must move it again.
    static QList<double> colonna(fw::DataSet& d, const QString& nome)
    {
        QList<double> v;
        for (d.first(); !d.eof(); d.next()) v << d.fieldByName(nome)->asFloat();
        return v;
    }
    // The answer counts as local when its query no longer points at the form's company database,
    // meaning it was moved to the scratch table.
    bool locale() const { return form->TabRispTmp->database() != form->Database; }
};

} // namespace

TEST_F(CampiCalcolati, ColumnsComputedOnTheLocalCopyOfTheAnswer)
{
    struct Caso {
        const char* nome;
        TRigheDefinizione righe;
        QStringList campi;
        // Expected IDs in answer order show whether the sort field reordered the rows.
        QList<double> id;                              // rows in answer order
        // Pairs of computed column name and its expected values, one per answer row.
        QList<QPair<const char*, QList<double>>> valori;
    };
    // Traces: with order by DATA (role 0, so not among the fields), the rows come out as 2,3,1
    // with sums 5,5-3=2,2+10=12. Spaces and lowercase inside the clause do not matter, and "pro
    // gr" names the column PROGR. For VALORE, P2 is 7.9, 7.9-7.9=0, then 0 plus null = 0.
    // INTERODGX gives 7.9→7, -7.9→-7 (not -8), null→0.
    const QList<Caso> casi{
        {"a progressive sum",
         {R(1, "ID", 1), R(2, "IMPORTO", 1, "(CALC SOMMAPROG(IMPORTO) AS PROGR)")},
         {"ID", "IMPORTO", "PROGR"}, {1, 2, 3}, {{"PROGR", {10, 15, 12}}}},
        {"sorted first by a second field, blanks and case ignored",
         {R(1, "ID", 1), R(2, "DATA", 0), R(3, "IMPORTO", 1, "(calc sommaprog( importo , data ) as pro gr)")},
         {"ID", "IMPORTO", "PROGR"}, {2, 3, 1}, {{"PROGR", {5, 2, 12}}}},
        {"no AS names the column XXXXXX",
         {R(1, "ID", 1), R(2, "IMPORTO", 1, "(CALC SOMMAPROG(IMPORTO))")},
         {"ID", "IMPORTO", "XXXXXX"}, {1, 2, 3}, {{"XXXXXX", {10, 15, 12}}}},
        {"each progressive sum from 0, a null adds 0",
         {R(1, "ID", 1, "(CALC SOMMAPROG(ID) AS P1)"), R(2, "VALORE", 1, "(CALC SOMMAPROG(VALORE) AS P2)")},
         {"ID", "VALORE", "P1", "P2"}, {1, 2, 3}, {{"P1", {1, 3, 6}}, {"P2", {7.9, 0, 0}}}},
        {"the integer part truncates toward zero, null gives 0",
         {R(1, "ID", 1), R(2, "VALORE", 1, "(CALC INTERODGX(VALORE) AS INTV)")},
         {"ID", "VALORE", "INTV"}, {1, 2, 3}, {{"INTV", {7, -7, 0}}}},
        {"both steps: the integer part over the summed copy",
         {R(1, "ID", 1), R(2, "IMPORTO", 1, "(CALC SOMMAPROG(IMPORTO, DATA) AS PROGR)"),
          R(3, "VALORE", 1, "(CALC INTERODGX(XX.VALORE) AS INTV)")},
         {"ID", "IMPORTO", "VALORE", "PROGR", "INTV"}, {2, 3, 1}, {{"PROGR", {5, 2, 12}}, {"INTV", {-7, 0, 7}}}},
    };
    for (const Caso& c : casi) {
        // Tags every failure with its case name, because all cases share one test.
        SCOPED_TRACE(c.nome);
        definisci(c.righe);
        ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
        // On failure the collected messages are printed joined by '|', so the reason the run was
        // refused is visible.
        EXPECT_TRUE(messaggi->texts().isEmpty()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
        fw::Query& r = *form->TabRispTmp;
        EXPECT_TRUE(locale());
        EXPECT_EQ(nomi(r), c.campi);
        EXPECT_EQ(colonna(r, QStringLiteral("ID")), c.id);
        for (const auto& [nome, attesi] : c.valori) {
            const QList<double> v = colonna(r, QString::fromUtf8(nome));
            ASSERT_EQ(v.size(), attesi.size()) << nome;
            // A 1e-9 tolerance absorbs double rounding such as 7.9 + -7.9.
            for (qsizetype i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], attesi[i], 1e-9) << nome << " row " << i;
        }
        // The form keeps one Colonne entry per answer field, computed columns included.
        EXPECT_EQ(form->Colonne.size(), c.campi.size());
    }

    // A plain query afterwards reads the company database again.
    definisci({R(1, "ID", 1), R(2, "IMPORTO", 1)});
    // A definition with no CALC row must leave the scratch table behind.
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    EXPECT_FALSE(locale());
    // All three MOVCALC rows come back from the company database.
    EXPECT_EQ(righe(*form->TabRispTmp).size(), 3);
}

// The computed columns of exact amounts read as the amounts do: the running
// total and the integer part are worked on the values' digits, only the
// result becomes the column's double (through doubles the running total
// showed 7682089,85999966 and the integer part of 12345678901233.9999 was
// 12345678901234).
TEST_F(CampiCalcolati, ExactAmountsSumAndTruncateOnTheirDigits)
{
    // The exact types used here are NUMERIC with 2 and 4 decimals, and BIGINT.
    esegui(QStringLiteral("RECREATE TABLE MOVESATTI (ID INTEGER NOT NULL PRIMARY KEY, IMPORTO NUMERIC(15,2), "
                          "QTA NUMERIC(18,4), PEZZI BIGINT)"));
    // 9007199254740993 is 2^53+1, which a double can't hold: it rounds to 2^53, so a running total
    // kept in doubles would give 0 at row 2 instead of 1.
    esegui(QStringLiteral("INSERT INTO MOVESATTI VALUES (1, -3479047011.34, 12345678901233.9999, 9007199254740993)"));
    esegui(QStringLiteral("INSERT INTO MOVESATTI VALUES (2, 3486729101.20, -12345678901233.9999, -9007199254740992)"));
    esegui(QStringLiteral("INSERT INTO MOVESATTI VALUES (3, 0.10, 2.5, 7)"));
    // A NULL in each exact column checks that a null leaves the running total unchanged.
    esegui(QStringLiteral("INSERT INTO MOVESATTI VALUES (4, NULL, -0.5, NULL)"));
    apri(QStringLiteral("MOVESATTI"));
    const struct {
        const char* nome;
        TRigheDefinizione righe;
        const char* colonna;
        // Traces: -3479047011.34 + 3486729101.20 = 7682089.86, plus 0.10 = 7682089.96, and the
        // null keeps it. For PEZZI: 1, then 8, then 8. QTA truncates to 12345678901233,
        // -12345678901233, 2, and -0.5 gives 0.
        QStringList attesi;   // as the answer view shows the column "as stored"
    } casi[] = {
        {"running total of amounts",
         {R(1, "ID", 1), R(2, "IMPORTO", 1, "(CALC SOMMAPROG(IMPORTO) AS PROGR)")},
         "PROGR", {"-3479047011,34", "7682089,86", "7682089,96", "7682089,96"}},
        {"running total of whole numbers beyond a double's digits",
         {R(1, "ID", 1), R(2, "PEZZI", 1, "(CALC SOMMAPROG(PEZZI) AS PROGR)")},
         "PROGR", {"9,00719925474099E+15", "1", "8", "8"}},
        {"integer part of four-decimal amounts",
         {R(1, "ID", 1), R(2, "QTA", 1, "(CALC INTERODGX(QTA) AS INTV)")},
         "INTV", {"12345678901233", "-12345678901233", "2", "0"}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        definisci(c.righe);
        ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
        EXPECT_TRUE(messaggi->texts().isEmpty()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
        fw::Query& r = *form->TabRispTmp;
        ASSERT_TRUE(locale());
        QStringList testi;
        for (r.first(); !r.eof(); r.next()) {
            const fw::Field* f = r.fieldByName(QString::fromLatin1(c.colonna));
            // Formats each value the way the answer view shows stored digits, with a comma as the
            // decimal separator.
            testi << TIBFQuerForm::TestoCifre(*f, f->value(), 0);
        }
        // All rows are compared as one joined string, so a mismatch shows the whole column at
        // once.
        EXPECT_EQ(testi.join(QStringLiteral(" | ")).toStdString(), c.attesi.join(QStringLiteral(" | ")).toStdString());
    }
}

TEST_F(CampiCalcolati, BadFieldsFailTheQueryWithTheirMessages)
{
    // The syntax message ends every failing case, as the lists below show.
    const QString sintassi = TIBFQuerForm::MessaggioSintassi();
    const struct {
        const char* condizione;
        QStringList messaggi;
    } casi[] = {
        {"(CALC SOMMAPROG(NESSUNO) AS P)", {sintassi}},
        {"(CALC SOMMAPROG(IMPORTO, NESSUNO) AS P)", {TCampiCalcolati::MessaggioOrdinamento(), sintassi}},
        // Reported, not shown as an answer without its column.
        {"(CALC INTERODGX(NESSUNO) AS P)", {sintassi}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.condizione);
        // Messages are cleared per case because the check compares the complete list.
        messaggi->clear();
        definisci({R(1, "ID", 1), R(2, "IMPORTO", 1, c.condizione)});
        // A bad field in a CALC clause makes the run return false instead of showing a partial
        // answer.
        EXPECT_FALSE(form->ButtonEseguiInterrogazioneClick());
        EXPECT_EQ(messaggi->texts(), c.messaggi);
    }
}

TEST_F(CampiCalcolati, OneOrderByReplacesTheEarlierOne)
{
    // An answer already sorted by the view: the order field's clause takes its place.
    fw::Transaction t(db.get());
    fw::Query risposta(db.get(), &t);
    // The answer already ends with ORDER BY on ID descending, which would give 3,2,1. The result
    // below, 2,3,1, shows the DATA clause replaced that sort.
    risposta.sql().setLines({"SELECT ID, IMPORTO, DATA", "FROM MOVCALC", "ORDER BY", "1 DESCENDING"});
    risposta.open();
    // The engine takes the work folder where its scratch table is made.
    TCampiCalcolati calcolati(cartella->path());
    ASSERT_TRUE(calcolati.EseguiSommaProg(risposta, {R(1, "IMPORTO", 1, "(CALC SOMMAPROG(IMPORTO, DATA) AS P)")}));
    EXPECT_EQ(colonna(risposta, QStringLiteral("ID")), (QList<double>{2, 3, 1}));
    EXPECT_EQ(colonna(risposta, QStringLiteral("P")), (QList<double>{5, 2, 12}));
    // After Rilascia the query points at the company database again.
    calcolati.Rilascia(risposta);
    EXPECT_EQ(risposta.database(), db.get());
}

TEST_F(CampiCalcolati, AScratchTableHeldByAnotherHandleGivesTheNextFreeName)
{
    // The same definition is run by two forms that share one work folder.
    const TRigheDefinizione righe{R(1, "ID", 1), R(2, "IMPORTO", 1, "(CALC SOMMAPROG(IMPORTO) AS PROGR)")};
    definisci(righe);
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    // The first form to run takes the base scratch name.
    EXPECT_EQ(form->Motore->CampiCalcolati().TabSommaProg.tableName(), QStringLiteral("SUMPROG.DB"));

    // A second form on the same work folder while the first still shows its answer.
    TIBLQueryForm altro(nullptr, 0, db.get(), QStringLiteral("DEMO"), cartella->path(), cartella->path(), tabella.get());
    definisci(altro, righe);
    ASSERT_TRUE(altro.ButtonEseguiInterrogazioneClick()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    // While the first form's answer still holds SUMPROG.DB, the second form gets the next name
    // instead of overwriting it.
    EXPECT_EQ(altro.Motore->CampiCalcolati().TabSommaProg.tableName(), QStringLiteral("SUMPR01.DB"));
    EXPECT_EQ(colonna(*altro.TabRispTmp, QStringLiteral("PROGR")), (QList<double>{10, 15, 12}));
    // The first answer is untouched by the second run.
    EXPECT_EQ(colonna(*form->TabRispTmp, QStringLiteral("PROGR")), (QList<double>{10, 15, 12}));

    // Run again, the first form takes its own table back.
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(form->Motore->CampiCalcolati().TabSommaProg.tableName(), QStringLiteral("SUMPROG.DB"));
}

TEST_F(CampiCalcolati, ConsumersReadTheLocalAnswer)
{
    definisci({R(1, "ID", 1), R(2, "IMPORTO", 1, "(CALC SOMMAPROG(IMPORTO) AS PROGR)")});
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    ASSERT_TRUE(locale());

    // Table export: a new company table with the computed column.
    ASSERT_TRUE(CreaCopiaTabellaExport(*form, QStringLiteral("IB"), QStringLiteral("calcolati")))
        << messaggi->texts().join(QLatin1Char('|')).toStdString();
    // PROGR is cast to INTEGER so the check reads 10, 15, 12 without depending on how a double is
    // written as text.
    EXPECT_EQ(righe(QStringLiteral("SELECT ID, CAST(PROGR AS INTEGER) FROM CALCOLATI ORDER BY ID")),
              (QList<QStringList>{{"1", "10"}, {"2", "15"}, {"3", "12"}}));
    // A successful export leaves no queryib.sql in the current directory; the failing case below
    // does leave one.
    EXPECT_FALSE(QFile::exists(QStringLiteral("queryib.sql")));

    // Text print tables: the lines hold the computed values.
    TOpzioniTesto o;
    // Page numbering is off so the line positions checked below stay fixed.
    o.NumeraPagine = false;
    // Each pair is a field index and a width: field 0 (ID) 4 wide and field 2 (PROGR) 6 wide,
    // giving "|1   |10    |".
    auto t = GeneraTabelleTesto(*form->TabRispTmp, {{0, 4}, {2, 6}}, cartella->path(), QStringLiteral("DEMO"),
                                QStringLiteral("Titolo"), QString(), o);
    fw::Query r(&t->RigheT.database(), &t->RigheT.transaction());
    r.sql().setText(QStringLiteral("SELECT \"Descrizione\" FROM T ORDER BY \"NumeroPagina\", \"NumeroRiga\""));
    r.open();
    QStringList linee;
    for (; !r.eof(); r.next()) linee << r.field(0)->asString();
    r.close();
    ASSERT_GE(linee.size(), 8);
    EXPECT_EQ(linee.mid(5, 3), (QStringList{"|1   |10    |", "|2   |15    |", "|3   |12    |"}));

    // The answer view's sort runs on the scratch table too.
    form->Dialoghi.OrdinaTotali = [](std::array<int, 256>& c) {
        // Clears every entry before setting one, so no earlier sort choice is carried over.
        c = {};
        c[2] = 10100;   // PROGR first, descending
        return true;
    };
    // Sorting re-reads the answer; it stays local and comes out as 15, 12, 10.
    form->ButtonOrdinaClick();
    EXPECT_TRUE(locale());
    EXPECT_EQ(colonna(*form->TabRispTmp, QStringLiteral("PROGR")), (QList<double>{15, 12, 10}));
}

// A local answer goes into the new table row by row; when a row fails
// half-way, the rows before it are not left behind.
TEST_F(CampiCalcolati, TableExportFailingHalfWayLeavesNoRows)
{
    // Any table named ESPFALLITA refuses its second row.
    esegui(QStringLiteral("CREATE EXCEPTION E_SECONDA 'seconda riga rifiutata'"));
    // Creating ESPFALLITA fires this DDL trigger, which adds a before-insert trigger that raises
    // E_SECONDA once the table already holds a row. The first insert succeeds and the second
    // fails.
    esegui(QStringLiteral(
        "CREATE TRIGGER DOPO_CREA AFTER CREATE TABLE AS BEGIN "
        "IF (RDB$GET_CONTEXT('DDL_TRIGGER', 'OBJECT_NAME') = 'ESPFALLITA') THEN "
        "EXECUTE STATEMENT 'CREATE TRIGGER ESPFALLITA_BI FOR ESPFALLITA BEFORE INSERT AS BEGIN "
        "IF (EXISTS(SELECT 1 FROM ESPFALLITA)) THEN EXCEPTION E_SECONDA; END'; END"));
    definisci({R(1, "ID", 1), R(2, "IMPORTO", 1, "(CALC SOMMAPROG(IMPORTO) AS PROGR)")});
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    ASSERT_TRUE(locale());

    // The export must fail on the second row and keep no rows from it.
    EXPECT_FALSE(CreaCopiaTabellaExport(*form, QStringLiteral("IB"), QStringLiteral("espfallita")));
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("E' avvenuto un errore durante l'esportazione")});
    EXPECT_TRUE(QFile::exists(QStringLiteral("queryib.sql")));
    // The leftover script is removed so the other tests, which check that it is absent, are not
    // affected.
    QFile::remove(QStringLiteral("queryib.sql"));
    // Zero rows shows that the first, successful insert was not kept either.
    EXPECT_EQ(righe(QStringLiteral("SELECT COUNT(*) FROM ESPFALLITA")), (QList<QStringList>{{"0"}}));
    // The answer is still there to work on.
    EXPECT_EQ(colonna(*form->TabRispTmp, QStringLiteral("PROGR")), (QList<double>{10, 15, 12}));
}

TEST_F(CampiCalcolati, SpreadsheetExportIsGivenTheLocalDatabase)
{
    // The export library is loaded by name from the program folder.
    const QString vecchia = fw::platform::programFolder();
    // A bin folder inside the work folder holds a copy of the export library, because the library
    // is looked up in the program folder.
    const QString bin = cartella->file(QStringLiteral("bin"));
    QDir().mkpath(bin);
    QFile::copy(testsupport::binDir() + QStringLiteral("/StExport.so"), bin + QStringLiteral("/StExport.so"));
    fw::platform::setProgramFolder(bin);
    definisci({R(1, "ID", 1), R(2, "IMPORTO", 1, "(CALC SOMMAPROG(IMPORTO) AS PROGR)")});
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    const bool ok = EsportaExcel(*form, QStringLiteral("ExcelX"), cartella->path(), QStringLiteral("calcolati.xlsx"),
                                 QString());
    // The previous program folder is put back before the result is checked.
    fw::platform::setProgramFolder(vecchia);
    EXPECT_TRUE(ok);
    EXPECT_GT(QFileInfo(cartella->file(QStringLiteral("calcolati.xlsx"))).size(), 0);
}

TEST_F(CampiCalcolati, DemoArticlesFromTheQueryForm)
{
    apri(QStringLiteral("ANAMAG"));
    // The running total is ordered by CODICE. INTERODGX sits on the DATACREAZIONE row but reads
    // PREZZOVENDITA, and its column is named INTERO.
    definisci({R(1, "CODICE", 1), R(2, "PREZZOVENDITA", 1, "(CALC SOMMAPROG(PREZZOVENDITA, CODICE) AS PROGR)"),
               R(3, "NOTE", 1), R(4, "DATACREAZIONE", 1, "(CALC INTERODGX(PREZZOVENDITA) AS INTERO)")});
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    ASSERT_TRUE(locale());
    // Every value, memo and date included, arrives in the copy as the server gave it.
    const QList<QStringList> server = righe(QStringLiteral(
        "SELECT CODICE, PREZZOVENDITA, NOTE, DATACREAZIONE FROM ANAMAG ORDER BY CODICE"));
    ASSERT_FALSE(server.isEmpty());
    QList<QStringList> copia = righe(*form->TabRispTmp);
    // Only the first four columns are kept, dropping PROGR and INTERO, so the copy can be compared
    // with the server's rows.
    for (QStringList& r : copia) r = r.mid(0, 4);
    EXPECT_EQ(copia, server);
    fw::Transaction t(db.get());
    fw::Query prezzi(db.get(), &t);
    prezzi.sql().setText(QStringLiteral("SELECT PREZZOVENDITA FROM ANAMAG ORDER BY CODICE"));
    prezzi.open();
    // The expected running totals and integer parts are recomputed from the server prices in the
    // same CODICE order.
    double somma = 0;
    QList<double> progressivi, interi;
    for (const double v : colonna(prezzi, QStringLiteral("PREZZOVENDITA"))) {
        progressivi << (somma += v);
        interi << std::trunc(v);
    }
    const QList<double> p = colonna(*form->TabRispTmp, QStringLiteral("PROGR"));
    ASSERT_EQ(p.size(), progressivi.size());
    // A 1e-6 tolerance allows for the test summing doubles while the engine sums digits.
    for (qsizetype i = 0; i < p.size(); ++i) EXPECT_NEAR(p[i], progressivi[i], 1e-6);
    EXPECT_EQ(colonna(*form->TabRispTmp, QStringLiteral("INTERO")), interi);
}

// "Annulla" while the columns are computed: no half-computed answer is shown
// and no syntax message is told; the table export of a local answer stopped
// half-way leaves its new table without rows.
TEST_F(CampiCalcolati, AnnullaStopsTheComputedColumnsAndTheTableExport)
{
    definisci({R(1, "ID", 1), R(2, "IMPORTO", 1, "(CALC SOMMAPROG(IMPORTO) AS PROGR)")});
    {
        // The block limits the recorder to this run. Cancelling at step 1 stops the computed
        // columns.
        fw::ui::ProgressRecorder avanzamento;
        avanzamento.annullaAlPasso = 1;
        EXPECT_FALSE(form->ButtonEseguiInterrogazioneClick());
        // The only progress text shown is the computed-columns one.
        EXPECT_EQ(avanzamento.testi, QStringList{QStringLiteral("Calcolo dei campi calcolati in corso...")});
        EXPECT_EQ(avanzamento.aperti, 0);
    }
    // A cancelled run reports nothing, not even the syntax message.
    EXPECT_TRUE(messaggi->texts().isEmpty()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    // No answer view is left from the cancelled run.
    EXPECT_FALSE(form->VistaRisposta);

    // Without the recorder the same definition runs again and is local.
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    ASSERT_TRUE(locale());
    {
        fw::ui::ProgressRecorder avanzamento;
        // Cancelling at step 2 stops the table export part-way through.
        avanzamento.annullaAlPasso = 2;
        EXPECT_FALSE(CreaCopiaTabellaExport(*form, QStringLiteral("IB"), QStringLiteral("espannullata")));
        EXPECT_EQ(avanzamento.testi, QStringList{QStringLiteral("Esportazione in corso...")});
        EXPECT_EQ(avanzamento.ultimoPasso, 2);
    }
    EXPECT_TRUE(messaggi->texts().isEmpty()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    // The new table exists but is empty, so the rows written before the cancel were not kept.
    EXPECT_EQ(righe(QStringLiteral("SELECT COUNT(*) FROM ESPANNULLATA")), (QList<QStringList>{{"0"}}));
    // The local answer survives the cancelled export.
    EXPECT_EQ(colonna(*form->TabRispTmp, QStringLiteral("PROGR")), (QList<double>{10, 15, 12}));
}
