/*
 * Tests the grid over two kinds of source: an in-memory dataset of four rows mixing letter case,
 * numbers and a null date, and a database table named GRIGLIA. SetUp fills the memory dataset and
 * binds a shown grid to it. grigliaTabella swaps in a fresh grid bound to a table that shares the
 * fixture's database. cerca drives one F5 search by installing a dialog handler that fills the
 * search form, then calls RicercaCampoCorrente, which runs that handler. TearDown destroys the
 * grid before the table and dataset it is bound to, then runs the base fixture's teardown.
 */
#include "GridFixture.h"
#include "foundation/MemDS.h"
#include "fw/db/Table.h"
#include "fw/ui/DataSetModel.h"
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTimer>

using namespace gridtest;

namespace {

// Builds one field definition for the in-memory dataset. Size defaults to 0 and is given here only
// for the string field.
fw::FieldDef def(const QString& nome, fw::FieldType tipo, int dimensione = 0)
{
    fw::FieldDef d;
    d.name = nome;
    d.type = tipo;
    d.size = dimensione;
    return d;
}

// In-memory data (no settings database) and a database table.
class GridMemoria : public GridDb {
protected:
    void SetUp() override
    {
        GridDb::SetUp();
        mem = std::make_unique<TMemoryData>();
        // The field definitions must be in place before open(). Each appendRecord below lists its
        // values in this field order: Nome, Qta, Data.
        mem->fieldDefs() << def("Nome", fw::FieldType::String, 20) << def("Qta", fw::FieldType::Integer)
                         << def("Data", fw::FieldType::Date);
        mem->open();
        mem->appendRecord({"rossi", 5, QDate(2024, 2, 1)});
        mem->appendRecord({"Bianchi", 15, QDate(2024, 2, 20)});
        mem->appendRecord({"Verdi", 50, QDate(2023, 3, 5)});
        // The all-caps name and the null date give the searches a case variant of "rossi" and a
        // row with no date.
        mem->appendRecord({"ROSSINI", 7, QVariant()});
        griglia = std::make_unique<TDGXGrid>();
        // Loaded() runs before the data source is bound, the same order grigliaTabella and the
        // other grid setups follow.
        griglia->Loaded();
        griglia->SetSorgenteDati(mem.get());
        griglia->resize(500, 300);
        griglia->show();
    }
    void TearDown() override
    {
        // The grid goes first because it still holds the table or dataset it was bound to.
        // Resetting those first would leave it pointing at destroyed objects.
        griglia.reset();
        tabella.reset();
        mem.reset();
        GridDb::TearDown();
    }
    // A new grid over the GRIGLIA table in place of the in-memory data; the
    // table is not open yet.
    fw::Table& grigliaTabella(int situazione = 0)
    {
        // The old grid is dropped before the new transaction and table replace the objects it
        // could still refer to.
        griglia.reset();
        tr = std::make_unique<fw::Transaction>(db.get());
        tabella = std::make_unique<fw::Table>(db.get(), tr.get());
        tabella->setTableName("GRIGLIA");
        griglia = std::make_unique<TDGXGrid>();
        // Situazione is set before Loaded. It is the CodiceSituazione under which the layout rows
        // are stored; ResetOfATableGrid reads them with 5.
        griglia->Situazione = situazione;
        griglia->Loaded();
        griglia->SetSorgenteDati(tabella.get());
        return *tabella;
    }
    // One F5 search: text, type, "Upper", order choice; Enter ends it.
    void cerca(const QString& campo, const QString& testo, int tipo, bool upper, int ordine = 0)
    {
        TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
            auto& r = dynamic_cast<TRDGXGridForm&>(d);
            // The all-fields check box must be disabled over this data on every search cerca runs.
            EXPECT_FALSE(r.EditGenerica->isEnabled());
            r.EditTipoRicerca->SetItemIndex(tipo);
            r.EditUpper->setChecked(upper);
            r.EditOrdinamento->SetItemIndex(ordine);
            // The text is typed one key at a time. The Enter that follows closes the dialog and
            // applies the filter.
            QTest::keyClicks(r.EditStringa, testo);
            QTest::keyClick(r.EditStringa, Qt::Key_Return);
        });
        griglia->SetColonnaCorrente(colonnaDi(campo));
        griglia->RicercaCampoCorrente();
    }
    std::unique_ptr<TMemoryData> mem;
    std::unique_ptr<fw::Table> tabella;
};

TEST_F(GridMemoria, FilterSearchOnEachFieldType)
{
    struct Caso {
        const char* campo;
        const char* testo;
        int tipo;
        bool upper;
        QStringList nomi;
    };
    // Search types are 0 ">=", 1 "contains" and 2 "starts with". For example, "ross" with type 2
    // matches both rossi and ROSSINI when Upper is on, but only rossi when it is off.
    const Caso casi[] = {
        {"NOME", "ross", 2, true, {"rossi", "ROSSINI"}},
        {"NOME", "ross", 2, false, {"rossi"}},
        {"NOME", "SS", 1, true, {"rossi", "ROSSINI"}},
        {"NOME", "S", 0, false, {"rossi", "Verdi"}},       // ordinal ">=": lower case sorts after capitals
        {"QTA", "5", 1, true, {"rossi", "Bianchi", "Verdi"}},
        {"QTA", "7", 0, true, {"ROSSINI"}},                // the shown texts compared: "50" < "7"
        {"DATA", "/02/2024", 1, true, {"rossi", "Bianchi"}},
    };
    // All cases run on the same dataset, so each search must replace the previous filter rather
    // than narrow it. Case four returns Verdi, which case three had filtered out.
    for (const Caso& c : casi) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.campo, c.testo).arg(c.tipo).toStdString());
        cerca(c.campo, c.testo, c.tipo, c.upper);
        EXPECT_TRUE(mem->filtered());
        EXPECT_EQ(valori("Nome"), c.nomi);
        EXPECT_EQ(griglia->model()->rowCount(), c.nomi.size());
    }
    // recordCount stays 4 while filtered: the filter hides rows without removing them.
    EXPECT_EQ(mem->recordCount(), 4);
}

TEST_F(GridMemoria, OrderChoiceSortsAndEscOrEmptyTextShowsEverything)
{
    // Order choice 2 is descending. ROSSINI before rossi matches comparing upper-cased names,
    // where ROSSI sorts before ROSSINI.
    cerca("NOME", "ross", 2, true, 2);
    EXPECT_EQ(valori("Nome"), QStringList({"ROSSINI", "rossi"}));
    TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
        auto& r = dynamic_cast<TRDGXGridForm&>(d);
        // Escape closes the dialog without a search. The previous filter is cleared and all four
        // rows are back.
        QTest::keyClick(r.EditStringa, Qt::Key_Escape);
    });
    griglia->RicercaCampoCorrente();
    EXPECT_FALSE(mem->filtered());
    EXPECT_EQ(griglia->model()->rowCount(), 4);

    cerca("NOME", "ross", 2, true);
    ASSERT_TRUE(mem->filtered());
    // Confirming an empty text also clears the filter instead of matching everything through it.
    cerca("NOME", "", 2, true);
    EXPECT_FALSE(mem->filtered());
}

TEST_F(GridMemoria, MixedCaseTitleTogglesAndResetKeepsTheRecords)
{
    // Until the first open decides the mode, a double-click sorts as a single sort.
    ASSERT_EQ(griglia->StatoOrdinamento().Modo, 0);
    griglia->DblClickTitolo(colonnaDi("NOME"), false);
    // The ascending order ignores case: rossi comes before ROSSINI and both come before Verdi.
    EXPECT_EQ(valori("Nome"), QStringList({"Bianchi", "rossi", "ROSSINI", "Verdi"}));
    griglia->DblClickTitolo(colonnaDi("NOME"), false);
    // The second double-click on the same title turns the single sort to direction 2, descending.
    EXPECT_EQ(griglia->StatoOrdinamento().Singolo.Direzione, 2);
    EXPECT_EQ(valori("Nome"), QStringList({"Verdi", "ROSSINI", "rossi", "Bianchi"}));
    EXPECT_TRUE(messaggi->boxes.isEmpty());   // in-memory data has no index guard

    // Reset needs a settings database; with one given, in-memory records stay.
    griglia->DatabaseImpostazioni = db.get();
    // Rebinding the same dataset makes the grid take up the settings database just assigned.
    griglia->SetSorgenteDati(mem.get());
    // Column 0 is narrowed to 20 so that the reset's restoring of the default width can be seen.
    griglia->horizontalHeader()->resizeSection(0, 20);
    // The handler presses BitBtn1 on the reset dialog, which lets AspettoBase go on with the
    // reset.
    TDGXGrid::SetEsecuzioneDialogo([](QDialog& d) { dynamic_cast<TAvDGXGrForm&>(d).BitBtn1Click(); });
    griglia->AspettoBase();
    EXPECT_TRUE(mem->active());
    EXPECT_EQ(mem->recordCount(), 4);
    EXPECT_NE(griglia->Colonne()[0].Larghezza, 20);
    // Three rows are stored under situation 0, one for each of Nome, Qta and Data.
    EXPECT_EQ(righe("SELECT NomeCampo FROM STOASP1 WHERE CodiceSituazione=0 ORDER BY Posizione").size(), 3);
}

TEST_F(GridMemoria, TableKindFiltersAndTakesItsIndexes)
{
    fw::Table& t = grigliaTabella();
    // A table source sets TipoTabella to 1.
    EXPECT_EQ(griglia->TipoTabella, 1);
    t.open();
    // The indexed fields are taken from the table only once it is open.
    EXPECT_EQ(griglia->CampiIndicizzati, "DITTA;CODICE");
    TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
        auto& r = dynamic_cast<TRDGXGridForm&>(d);
        r.EditTipoRicerca->SetItemIndex(1);
        QTest::keyClicks(r.EditStringa, "ss");
        QTest::keyClick(r.EditStringa, Qt::Key_Return);
    });
    griglia->SetColonnaCorrente(colonnaDi("NOME"));
    griglia->RicercaCampoCorrente();       // no guard on tables
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    // Search type 1 ("contains" "ss") leaves a single row, code 003.
    EXPECT_EQ(valori("CODICE"), QStringList({"003"}));
    griglia->AnnullaRicerca();
    EXPECT_EQ(valori("CODICE").size(), 4);
    griglia->DblClickTitolo(colonnaDi("CODICE"), false);
    // On a table, a title sort sets the table's orderBy to the bare field name.
    EXPECT_EQ(t.orderBy, "CODICE");
    EXPECT_EQ(valori("CODICE"), QStringList({"001", "002", "003", "004"}));
    griglia.reset();
}

} // namespace

// Rows added, changed and removed while the grid shows the in-memory data.
TEST_F(GridMemoria, EditsWhileShownKeepTheRowsInStep)
{
    auto* m = griglia->model();
    // Every change below is made on the dataset alone. The model's row count must follow each one
    // with no call on the grid.
    ASSERT_EQ(m->rowCount(), 4);
    mem->first();
    mem->next();
    // This deletes the second record, leaving 3 rows.
    mem->deleteRecord();
    EXPECT_EQ(m->rowCount(), 3);
    mem->append();
    mem->fieldByName("Nome")->setAsString("Neri");
    mem->post();
    EXPECT_EQ(m->rowCount(), 4);
    mem->appendRecord({"Gialli", 1, QVariant()});
    EXPECT_EQ(m->rowCount(), 5);
    mem->first();
    mem->edit();
    mem->fieldByName("Qta")->setAsInteger(9);
    mem->post();
    // The first record is row 0 because nothing sorts this data. The edit shows in the model once
    // it is posted.
    EXPECT_EQ(m->data(m->index(0, colonnaDi("QTA"))).toString(), QStringLiteral("9"));
}

namespace {

// In-memory data has no table for the query tool to read: "Query" stays off
// even with the query tool there; a table grid has one.
TEST_F(GridMemoria, QueryCommandIsOffForInMemoryData)
{
    int aperte = 0;
    // The query tool is registered on the class, so it also applies to the grid grigliaTabella
    // makes later.
    TDGXGrid::RegistraApriQuery([&](TDGXGrid&) { ++aperte; });
    // Menu states are set when the menu is about to show, so the signal is emitted by hand before
    // any state is read.
    emit griglia->Menu()->aboutToShow();
    QAction* query = griglia->Voci()[3];
    EXPECT_EQ(query->text(), "Query");
    EXPECT_FALSE(query->isEnabled());
    EXPECT_TRUE(griglia->Voci()[0]->isEnabled());

    // Only the table grid has a table for the tool, so "Query" turns on, and triggering it calls
    // the registered tool once.
    grigliaTabella().open();
    emit griglia->Menu()->aboutToShow();
    EXPECT_TRUE(griglia->Voci()[3]->isEnabled());
    griglia->Voci()[3]->trigger();
    EXPECT_EQ(aperte, 1);
}

// Resetting a table grid's layout: the stored rows are deleted, the table is
// read again and the default layout is stored in their place.
TEST_F(GridMemoria, ResetOfATableGrid)
{
    // Situation 5 keeps this grid's layout rows apart from the situation-0 rows of the in-memory
    // grid.
    fw::Table& t = grigliaTabella(5);
    griglia->show();
    t.open();
    QHeaderView* h = griglia->horizontalHeader();
    // resizeSection takes a logical index while moveSection takes visual ones, so colonnaDi's
    // visual index is translated only for the resize.
    h->resizeSection(h->logicalIndex(colonnaDi("NOME")), 123);
    h->moveSection(colonnaDi("NOME"), 0);
    griglia->SalvaAspettoGriglia();
    const QString sel = "SELECT NomeCampo, Larghezza FROM STOASP1 WHERE CodiceSituazione=5 ORDER BY Posizione";
    // After the save, the first stored row by position is NOME with width 123.
    ASSERT_EQ(righe(sel).value(0), QVariantList({"NOME", 123}));
    int aperture = 0;
    // The open count proves the reset reads the table again exactly once.
    t.afterOpen += [&](fw::DataSet&) { ++aperture; };

    TDGXGrid::SetEsecuzioneDialogo([](QDialog& d) { dynamic_cast<TAvDGXGrForm&>(d).BitBtn1Click(); });
    griglia->AspettoBase();
    EXPECT_EQ(aperture, 1) << "the table read again";
    EXPECT_TRUE(t.active());
    EXPECT_EQ(t.recordCount(), 4);
    const auto dopo = righe(sel);
    // One stored row per table field. The loop checks that, by position, they follow the table's
    // own field order with the widths the grid now has.
    ASSERT_EQ(dopo.size(), t.fieldCount());
    const auto colonne = griglia->Colonne();
    for (int i = 0; i < dopo.size(); ++i) {
        EXPECT_EQ(dopo[i][0].toString(), t.field(i)->fieldName()) << "the table's own order";
        EXPECT_EQ(dopo[i][1].toInt(), colonne[i].Larghezza);
    }
    // The custom width of 123 is gone after the reset.
    EXPECT_NE(colonne[colonnaDi("NOME")].Larghezza, 123);
}

} // namespace
