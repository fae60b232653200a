/*
 * Tests how a query grid orders its rows and stores its layout. It covers the ORDER BY the grid
 * appends on open, title double-clicks that sort by one column or, with Ctrl, collect several, and
 * the guard against sorting a non-indexed column of a large table. It also covers loading and
 * saving the layout rows in STOASP1 and reading the settings row in SETGRID. Each test opens a
 * grid over GRIGLIA with grigliaQuery. It reads back the query's SQL lines with testoQuery, the
 * stored sort codes with ordinamenti and the rows shown with valori.
 */
#include "GridFixture.h"
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

using namespace gridtest;

namespace {

// The suite adds nothing to GridDb; it only gives these tests their own name.
class GridOrdinamento : public GridDb {};

TEST_F(GridOrdinamento, FirstOpenWithNothingStoredOrdersByPrimaryKey)
{
    grigliaQuery();
    // With no stored rows, the primary key's fields are appended as their own ORDER BY line, each
    // qualified by the table name.
    EXPECT_EQ(testoQuery().last(), "ORDER BY GRIGLIA.DITTA,GRIGLIA.CODICE");
    // Rows are ordered by DITTA first, so the codes do not come out in sequence.
    EXPECT_EQ(valori("CODICE"), QStringList({"001", "003", "004", "002"}));
    // Reopening the same text does not stack a second ORDER BY.
    query->close();
    query->open();
    // Two lines: the initial SELECT and a single ORDER BY.
    EXPECT_EQ(testoQuery().size(), 2);
    // After the first open, the mode is 1, a single-column sort.
    EXPECT_EQ(griglia->StatoOrdinamento().Modo, 1);

    // An aliased table cannot be named in ORDER BY: the rows come unordered, but they come.
    griglia.reset();
    query.reset();
    grigliaQuery("SELECT G.* FROM GRIGLIA G");
    // With the alias G, no ORDER BY line is added, so the text stays one line.
    EXPECT_EQ(testoQuery().size(), 1);
    EXPECT_EQ(valori("CODICE").size(), 4);
}

// Names the server reserves are quoted in the key order of the first open,
// in a title sort and in a search.
TEST_F(GridOrdinamento, ReservedWordNamesInKeyOrderTitleSortAndSearch)
{
    // POSITION and VALUE are quoted because the server reserves them.
    esegui("RECREATE TABLE POS (\"POSITION\" INTEGER NOT NULL PRIMARY KEY, \"VALUE\" VARCHAR(10))");
    // The rows go in as 3, 1, 2 so that the key order applied on open is visible.
    for (const char* r : {"3, 'tre'", "1, 'uno'", "2, 'due'"})
        esegui(QStringLiteral("INSERT INTO POS VALUES (") + QLatin1String(r) + QLatin1Char(')'));
    TDGXGrid& g = grigliaQuery("SELECT * FROM POS");
    EXPECT_EQ(testoQuery().last(), "ORDER BY POS.\"POSITION\"");
    EXPECT_EQ(valori("POSITION"), QStringList({"1", "2", "3"}));

    // TabellaPiccola lifts the guard, so VALUE, which is not in the key, can be sorted.
    g.TabellaPiccola = true;
    g.DblClickTitolo(colonnaDi("VALUE"), false);
    EXPECT_EQ(testoQuery().last(), "ORDER BY POS.\"VALUE\"");
    EXPECT_EQ(valori("VALUE"), QStringList({"due", "tre", "uno"}));

    TDGXGrid::SetEsecuzioneDialogo([](QDialog& d) {
        auto& r = dynamic_cast<TRDGXGridForm&>(d);
        // setText fills the edit without typing key events. Enter then runs the search with the
        // dialog's default choices.
        r.EditStringa->setText("tr");
        QTest::keyClick(r.EditStringa, Qt::Key_Return);
    });
    g.SetColonnaCorrente(colonnaDi("VALUE"));
    g.RicercaCampoCorrente();
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join('\n').toStdString();
    EXPECT_TRUE(g.CondizioneRicerca().contains("\"VALUE\"")) << g.CondizioneRicerca().toStdString();
    EXPECT_EQ(valori("VALUE").first(), "tre");
}

TEST_F(GridOrdinamento, TitleDoubleClickTogglesAndCtrlCollectsColumns)
{
    TDGXGrid& g = grigliaQuery();
    const int codice = colonnaDi("CODICE"), ditta = colonnaDi("DITTA");

    g.DblClickTitolo(codice, false);
    // The stored codes are 1 for ascending and 2 for descending in a single sort. In a collected
    // sort they are the position (10, 20) and are negative when descending.
    EXPECT_EQ(ordinamenti().value("CODICE"), QVariant(1));
    EXPECT_EQ(testoQuery().last(), "ORDER BY GRIGLIA.CODICE");
    EXPECT_EQ(valori("CODICE"), QStringList({"001", "002", "003", "004"}));
    EXPECT_EQ(g.ColonnaCorrente(), codice);
    EXPECT_EQ(g.ColoreTitolo(codice), g.ColoreCampoOrd());
    EXPECT_EQ(g.ColoreTitolo(ditta), g.ColoreCampiIndic());

    g.DblClickTitolo(codice, false);
    EXPECT_EQ(ordinamenti().value("CODICE"), QVariant(2));
    EXPECT_EQ(testoQuery().last(), "ORDER BY GRIGLIA.CODICE DESC");

    g.DblClickTitolo(ditta, false);
    EXPECT_EQ(ordinamenti().value("DITTA"), QVariant(1));
    // A plain double-click on another title drops the previous single sort.
    EXPECT_TRUE(ordinamenti().value("CODICE").isNull());

    // Ctrl: DITTA stays first, CODICE joins; again on CODICE turns it descending.
    g.DblClickTitolo(codice, true);
    EXPECT_EQ(ordinamenti().value("DITTA"), QVariant(10));
    EXPECT_EQ(ordinamenti().value("CODICE"), QVariant(20));
    // mid(1) skips the SELECT. Each further ORDER BY column sits on its own line that begins with
    // a comma.
    EXPECT_EQ(testoQuery().mid(1), QStringList({"ORDER BY GRIGLIA.DITTA", ",GRIGLIA.CODICE"}));
    g.DblClickTitolo(codice, true);
    EXPECT_EQ(ordinamenti().value("CODICE"), QVariant(-20));
    EXPECT_EQ(testoQuery().mid(1), QStringList({"ORDER BY GRIGLIA.DITTA", ",GRIGLIA.CODICE DESC"}));
    // CODICE is descending within each DITTA, which gives 004, 003, 001, 002.
    EXPECT_EQ(valori("CODICE"), QStringList({"004", "003", "001", "002"}));
    EXPECT_EQ(g.ColoreTitolo(ditta), g.ColoreCampoOrd());
    EXPECT_EQ(g.ColoreTitolo(codice), 0x00B4B4F3);

    // A plain double-click goes back to a single sort.
    g.DblClickTitolo(ditta, false);
    // DITTA was ascending (10) in the collected sort. A plain double-click turns it to a single
    // descending sort (2) and leaves mode 1.
    EXPECT_EQ(g.StatoOrdinamento().Modo, 1);
    EXPECT_EQ(ordinamenti().value("DITTA"), QVariant(2));
    EXPECT_TRUE(ordinamenti().value("CODICE").isNull());
}

TEST_F(GridOrdinamento, NonIndexedTitleWarnsAndStoresNothing)
{
    TDGXGrid& g = grigliaQuery();
    // NOME is not indexed and the table is not marked small, so the guard shows one warning and
    // stores nothing.
    g.DblClickTitolo(colonnaDi("NOME"), false);
    ASSERT_EQ(messaggi->boxes.size(), 1);
    EXPECT_EQ(messaggi->boxes[0].text, QString::fromUtf8("Attenzione: Non è possibile eseguire la ricerca su un campo non "
                                                         "indicizzato di una tabella di grandi dimensioni"));
    EXPECT_TRUE(righe("SELECT * FROM STOASP1").isEmpty());
    g.TabellaPiccola = true;
    g.DblClickTitolo(colonnaDi("NOME"), false);
    EXPECT_EQ(ordinamenti().value("NOME"), QVariant(2));   // the unstored first click still counted
}

TEST_F(GridOrdinamento, StoredSortsBecomeOrderBy)
{
    // Placeholders: %1 is the field and caption, %2 the origin, %3 the position and %4 the stored
    // sort code.
    const QString ins = QStringLiteral("INSERT INTO STOASP1 (CodiceSituazione, CodiceUtente, CodiceProgetto, NomeCampo, "
                                       "Origine, Posizione, Larghezza, NomeColonna, ColoreColonna, Visibile, Ordinamento) "
                                       "VALUES (1,1,1,'%1','%2',%3,80,'%1',0,1,%4)");
    // CODICE at 10 and NOME at -20 make a collected sort (mode 2): CODICE, then NOME descending.
    // DITTA has no code and does not take part.
    esegui(ins.arg("CODICE", "GRIGLIA.CODICE").arg(1).arg("10"));
    esegui(ins.arg("NOME", "").arg(2).arg("-20"));
    esegui(ins.arg("DITTA", "GRIGLIA.DITTA").arg(0).arg("NULL"));
    grigliaQuery();
    EXPECT_EQ(griglia->StatoOrdinamento().Modo, 2);
    // NOME has an empty origin, so it appears in the ORDER BY without a table prefix.
    EXPECT_EQ(testoQuery().mid(1), QStringList({"ORDER BY GRIGLIA.CODICE", ",NOME DESC"}));

    // A stored field the answer no longer has adds no ORDER BY for it.
    griglia.reset();
    query.reset();
    esegui("DELETE FROM STOASP1");
    esegui(ins.arg("SPARITO", "GRIGLIA.SPARITO").arg(0).arg("2"));
    grigliaQuery("SELECT CODICE, NOME FROM \"GRIGLIA\"");
    // The stored single sort is still read back with its field name, yet no ORDER BY line is
    // added.
    EXPECT_EQ(griglia->StatoOrdinamento().Singolo.Campo, "SPARITO");
    EXPECT_EQ(testoQuery().size(), 1);

    // With OrderBy off nothing is added.
    griglia.reset();
    query.reset();
    esegui("DELETE FROM STOASP1");
    tr = std::make_unique<fw::Transaction>(db.get());
    query = std::make_unique<fw::Query>(db.get(), tr.get());
    // The grid is built by hand so that OrderBy can be turned off before Loaded and before the
    // query opens.
    griglia = std::make_unique<TDGXGrid>();
    griglia->SQLIniziale = QStringList{"SELECT * FROM \"GRIGLIA\""};
    griglia->OrderBy = false;
    griglia->Loaded();
    query->sql().setLines(griglia->SQLIniziale);
    griglia->SetSorgenteDati(query.get());
    query->open();
    EXPECT_EQ(testoQuery().size(), 1);
}

TEST_F(GridOrdinamento, SaveIsANoOpWhenNothingChangedAndLoadAppliesTheLayout)
{
    TDGXGrid& g = grigliaQuery();
    // The first save, with nothing stored, writes 6 rows: one per GRIGLIA column.
    g.SalvaAspettoGriglia();
    ASSERT_EQ(righe("SELECT * FROM STOASP1").size(), 6);
    // A caption changed behind the grid's back survives a save that finds nothing changed.
    esegui("UPDATE STOASP1 SET NomeColonna='Ragione sociale', ColoreColonna=255, Visibile=0 WHERE NomeCampo='NOME'");
    esegui("UPDATE STOASP1 SET Posizione=0, Larghezza=111 WHERE NomeCampo='NOTE'");
    esegui("UPDATE STOASP1 SET Posizione=5 WHERE NomeCampo='DITTA'");
    // Three rows that the load must skip: one with an empty field name, one for QTA at position
    // 40, past the last column, and one for SPARITO, a field the query lacks.
    esegui("INSERT INTO STOASP1 (CodiceSituazione, CodiceUtente, CodiceProgetto, NomeCampo, Posizione, Larghezza, "
           "NomeColonna, Visibile) VALUES (1,1,1,'',3,5,'vuota',1)");
    esegui("INSERT INTO STOASP1 (CodiceSituazione, CodiceUtente, CodiceProgetto, NomeCampo, Posizione, Larghezza, "
           "NomeColonna, Visibile) VALUES (1,1,1,'QTA',40,5,'fuori',1)");
    esegui("INSERT INTO STOASP1 (CodiceSituazione, CodiceUtente, CodiceProgetto, NomeCampo, Posizione, Larghezza, "
           "NomeColonna, Visibile) VALUES (1,1,1,'SPARITO',1,5,'sparito',0)");

    g.CaricaAspettoGriglia();
    const auto c = g.Colonne();
    QStringList ordine;
    for (const auto& x : c) ordine << x.NomeCampo;
    // NOTE takes position 0 and DITTA position 5. The other columns keep their relative order.
    EXPECT_EQ(ordine, QStringList({"NOTE", "CODICE", "NOME", "QTA", "DATA", "DITTA"}));
    EXPECT_EQ(c[0].Larghezza, 111);
    // The width reaches the header section too, not only the column list.
    EXPECT_EQ(g.horizontalHeader()->sectionSize(g.horizontalHeader()->logicalIndex(0)), 111);
    EXPECT_EQ(c[2].Titolo, "Ragione sociale");
    EXPECT_EQ(c[2].Colore, 255);
    EXPECT_FALSE(c[2].Visibile);
    EXPECT_TRUE(g.isColumnHidden(g.horizontalHeader()->logicalIndex(2)));
    EXPECT_EQ(c[3].Titolo, "QTA");   // rows naming no field, an unknown one or a position out of range are skipped
    EXPECT_EQ(c[1].Titolo, "CODICE");
    EXPECT_TRUE(c[1].Visibile);
    EXPECT_EQ(g.model()->headerData(g.horizontalHeader()->logicalIndex(2), Qt::Horizontal).toString(), "Ragione sociale");
}

TEST_F(GridOrdinamento, FailedSaveKeepsTheStoredLayout)
{
    TDGXGrid& g = grigliaQuery();
    g.SalvaAspettoGriglia();
    const auto prima = righe("SELECT NomeCampo, Larghezza FROM STOASP1 ORDER BY Posizione");
    // A caption too long for the table makes the insert fail after the delete.
    esegui("ALTER TABLE STOASP1 ADD CONTROLLO INTEGER CHECK (Larghezza <> 33)");
    // Column 0 is set to width 33 so that the save writes a row the constraint rejects.
    g.horizontalHeader()->resizeSection(g.horizontalHeader()->logicalIndex(0), 33);
    // The database error reaches the caller of SalvaAspettoGriglia.
    EXPECT_THROW(g.SalvaAspettoGriglia(), fw::DbError);
    // The rows read back must equal the ones saved before, so the failed save leaves the stored
    // layout as it was.
    EXPECT_EQ(righe("SELECT NomeCampo, Larghezza FROM STOASP1 ORDER BY Posizione"), prima);
    // The grid, query and transaction are released before the column is dropped, and the drop
    // returns STOASP1 to the shape the other tests expect.
    griglia.reset();
    query.reset();
    tr.reset();
    esegui("ALTER TABLE STOASP1 DROP CONTROLLO");
}

TEST_F(GridOrdinamento, ClosedQueryGetsTheSearchConditionOnce)
{
    TDGXGrid& g = grigliaQuery();
    g.TabellaPiccola = true;
    TDGXGrid::SetEsecuzioneDialogo([](QDialog& d) {
        auto& r = dynamic_cast<TRDGXGridForm&>(d);
        r.EditStringa->setText("ross");
        QTest::keyClick(r.EditStringa, Qt::Key_Return);
    });
    g.SetColonnaCorrente(colonnaDi("NOME"));
    g.RicercaCampoCorrente();
    const QString condizione = g.CondizioneRicerca();
    ASSERT_FALSE(condizione.isEmpty());
    // The query is closed and given back its initial lines, as if it were being reopened from
    // scratch.
    query->close();
    query->sql().setLines(g.SQLIniziale);
    g.CaricaAspettoGriglia();
    // Loading twice must still leave exactly one copy of the search condition after the SELECT.
    g.CaricaAspettoGriglia();
    EXPECT_EQ(testoQuery(), QStringList({g.SQLIniziale.first(), condizione}));
}

TEST_F(GridOrdinamento, SettingsRowAndItsDefaults)
{
    TDGXGrid& g = grigliaQuery();
    // These are the defaults in force when SETGRID has no row for this user and project.
    EXPECT_EQ(g.ColoreCampiIndic(), 0x0000FFFF);
    EXPECT_EQ(g.ColoreCampoOrd(), 0x000000FF);
    EXPECT_EQ(g.ColoreRecordSelezionato(), 0x80000001);
    EXPECT_TRUE(g.AbilitaTimerRic());
    EXPECT_FALSE(g.AbilitaRicF5Sempre());
    esegui("INSERT INTO SETGRID VALUES (1, 1, 0, 65280, 0, 2, 1)");
    // Binding the dataset again makes the grid read the new settings row.
    g.SetSorgenteDati(query.get());
    // The selected-record colour keeps its default, while the indexed-fields colour, the timer and
    // the F5 guard setting take the row's values.
    EXPECT_EQ(g.ColoreRecordSelezionato(), 0x80000001);
    EXPECT_EQ(g.ColoreCampiIndic(), 65280);
    EXPECT_EQ(g.ColoreCampoOrd(), 0x000000FF);
    EXPECT_FALSE(g.AbilitaTimerRic());
    EXPECT_TRUE(g.AbilitaRicF5Sempre());
    // With the guard off every title sorts.
    g.DblClickTitolo(colonnaDi("NOME"), false);
    // NOME is not indexed, yet no warning appears and it sorts.
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_EQ(testoQuery().last(), "ORDER BY GRIGLIA.NOME");
}

TEST_F(GridOrdinamento, RealDoubleClickOnTheTitleRow)
{
    TDGXGrid& g = grigliaQuery();
    // The header needs real geometry before section positions can be turned into click points.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    QHeaderView* h = g.horizontalHeader();
    // Maps a visual column to the centre of its header section, in the coordinates of the header's
    // viewport.
    auto centro = [h](int visuale) {
        const int l = h->logicalIndex(visuale);
        return QPoint(h->sectionViewportPosition(l) + h->sectionSize(l) / 2, h->height() / 2);
    };
    QTest::mouseDClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, centro(colonnaDi("CODICE")));
    EXPECT_EQ(testoQuery().last(), "ORDER BY GRIGLIA.CODICE");
    // Ctrl adds DITTA after CODICE instead of replacing it.
    QTest::mouseDClick(h->viewport(), Qt::LeftButton, Qt::ControlModifier, centro(colonnaDi("DITTA")));
    EXPECT_EQ(testoQuery().mid(1), QStringList({"ORDER BY GRIGLIA.CODICE", ",GRIGLIA.DITTA"}));
}

TEST_F(GridOrdinamento, CommandsOnAClosedDatasetDoNothing)
{
    // The false argument leaves the query closed.
    TDGXGrid& g = grigliaQuery("SELECT * FROM \"GRIGLIA\"", false);
    int dialoghi = 0;
    TDGXGrid::SetEsecuzioneDialogo([&](QDialog&) { ++dialoghi; });
    g.RicercaCampoCorrente();
    g.AnnullaRicerca();
    g.DimezzaLarghezzaColonna();
    g.PersonalizzaGriglia();
    g.DblClickTitolo(0, false);
    g.DblClickTitolo(3, true);
    g.Query();
    g.RicercaTuttiICampi();
    // No command opens a dialog, opens the query or shows a box while the dataset is closed.
    EXPECT_EQ(dialoghi, 0);
    EXPECT_FALSE(query->active());
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

// A title double-click the guard refuses (a column that is not indexed) is
// neither stored nor applied later nor shown: F6, "Personalizza Griglia" and
// a later Ctrl+double-click keep the sort in force.
TEST_F(GridOrdinamento, RefusedTitleSortIsNeitherStoredNorAppliedNorShown)
{
    const Qt::KeyboardModifiers modi[] = {Qt::NoModifier, Qt::ControlModifier};
    // Each pass starts over, with a new grid and query, no stored layout and no messages, so the
    // plain and Ctrl refusals are tested apart.
    for (Qt::KeyboardModifiers modo : modi) {
        SCOPED_TRACE(modo == Qt::NoModifier ? "double-click" : "Ctrl+double-click");
        griglia.reset();
        query.reset();
        esegui("DELETE FROM STOASP1");
        messaggi->boxes.clear();
        TDGXGrid& g = grigliaQuery();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
        QHeaderView* h = g.horizontalHeader();
        auto doppioClic = [&](const char* campo, Qt::KeyboardModifiers m) {
            const int l = h->logicalIndex(colonnaDi(campo));
            QTest::mouseDClick(h->viewport(), Qt::LeftButton, m,
                               QPoint(h->sectionViewportPosition(l) + h->sectionSize(l) / 2, h->height() / 2));
        };
        // Checks that the sort in force is CODICE alone: stored code, ORDER BY line, row order and
        // the sort colour on CODICE's title only.
        auto soloCodice = [&](const char* dove) {
            SCOPED_TRACE(dove);
            const auto o = ordinamenti();
            EXPECT_EQ(o.value("CODICE"), QVariant(1));
            EXPECT_TRUE(o.value("NOME").isNull());
            EXPECT_EQ(testoQuery().last(), "ORDER BY GRIGLIA.CODICE");
            EXPECT_EQ(valori("CODICE"), QStringList({"001", "002", "003", "004"}));
            EXPECT_EQ(g.ColoreTitolo(colonnaDi("CODICE")), g.ColoreCampoOrd());
            EXPECT_NE(g.ColoreTitolo(colonnaDi("NOME")), g.ColoreCampoOrd());
        };
        doppioClic("CODICE", Qt::NoModifier);
        soloCodice("sorted by an indexed column");

        // NOME is not indexed and the table is not marked small, so the guard refuses it with one
        // box.
        doppioClic("NOME", modo);
        ASSERT_EQ(messaggi->boxes.size(), 1);
        EXPECT_TRUE(messaggi->boxes[0].text.startsWith(QString::fromUtf8("Attenzione: Non è possibile eseguire la ricerca")));
        soloCodice("refused");

        QTest::keyClick(&g, Qt::Key_F6);
        soloCodice("F6");

        int editor = 0;
        // Counts only the customisation dialog, recognised by its type.
        TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) { editor += dynamic_cast<TPDGXGridForm*>(&d) != nullptr; });
        // Voci index 5 is "Personalizza Griglia".
        g.Voci()[5]->trigger();
        EXPECT_EQ(editor, 1);
        soloCodice("Personalizza Griglia");

        // A column collected afterwards joins the sort in force, without the refused one.
        doppioClic("DITTA", Qt::ControlModifier);
        const auto o = ordinamenti();
        EXPECT_EQ(o.value("CODICE"), QVariant(10));
        EXPECT_EQ(o.value("DITTA"), QVariant(20));
        EXPECT_TRUE(o.value("NOME").isNull());
        EXPECT_EQ(testoQuery().mid(1), QStringList({"ORDER BY GRIGLIA.CODICE", ",GRIGLIA.DITTA"}));
        // NOME's title colour stays -1 after the refusal and the later Ctrl+double-click.
        EXPECT_EQ(g.ColoreTitolo(colonnaDi("NOME")), -1);
        // Still one box: collecting DITTA raises no new warning.
        EXPECT_EQ(messaggi->boxes.size(), 1);
    }
}

// A search that orders the rows by its own field ("Cresc.", "Decres.") shows
// that field's title as the sorted one while its order holds; the stored
// sort's column is not marked; F6 brings the stored sort and its title back.
TEST_F(GridOrdinamento, SearchOrderMarksItsOwnTitle)
{
    struct Caso {
        const char* nome;
        int ordine;                     // the dialog's "Tipo ordinamento"
        const char* campo;
        const char* testo;
        QStringList codici;             // rows in the order shown
        const char* marcato;            // the title shown as sorted
    };
    const Caso casi[] = {
        {"date, Cresc.", 1, "DATA", "01022024", {"003", "001", "002"}, "DATA"},
        {"date, Decres.", 2, "DATA", "01022024", {"002", "001", "003"}, "DATA"},
        {"text, Cresc.", 1, "NOME", "", {"001", "004", "003", "002"}, "NOME"},
        {"date, stored order", 0, "DATA", "01022024", {"001", "002", "003"}, "CODICE"},
    };
    TDGXGrid& g = grigliaQuery();
    // DATA and NOME are declared indexed so that searches and orders on them pass the guard.
    g.CampiIndicizzati = QStringLiteral("DITTA;CODICE;DATA;NOME");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    // CODICE is the stored sort each case must leave in place and F6 must bring back.
    g.DblClickTitolo(colonnaDi("CODICE"), false);
    ASSERT_EQ(g.ColoreTitolo(colonnaDi("CODICE")), g.ColoreCampoOrd());
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
            auto& r = dynamic_cast<TRDGXGridForm&>(d);
            r.EditOrdinamento->SetItemIndex(c.ordine);
            r.EditUpper->setChecked(true);
            // A date column is searched through EditData1; other columns through EditStringa.
            QLineEdit* e = QString::fromLatin1(c.campo) == "DATA" ? static_cast<QLineEdit*>(r.EditData1) : r.EditStringa;
            // The edit is cleared first because the dialog keeps the previous case's text.
            e->selectAll();
            QTest::keyClick(e, Qt::Key_Delete);
            QTest::keyClicks(e, c.testo);
            QTest::keyClick(e, Qt::Key_Return);
        });
        g.SetColonnaCorrente(colonnaDi(c.campo));
        QTest::keyClick(&g, Qt::Key_F5);
        EXPECT_EQ(valori("CODICE"), c.codici);
        // Exactly one title has the sort colour: the one named in marcato.
        for (const char* campo : {"CODICE", "DATA", "NOME"})
            EXPECT_EQ(g.ColoreTitolo(colonnaDi(campo)) == g.ColoreCampoOrd(), QString::fromLatin1(campo) == c.marcato) << campo;
        // A search's order is not stored: CODICE keeps stored code 1 through every case.
        EXPECT_EQ(ordinamenti().value("CODICE"), QVariant(1)) << "a search stores no order";

        QTest::keyClick(&g, Qt::Key_F6);
        EXPECT_EQ(valori("CODICE"), QStringList({"001", "002", "003", "004"}));
        EXPECT_EQ(g.ColoreTitolo(colonnaDi("CODICE")), g.ColoreCampoOrd());
        EXPECT_EQ(g.ColoreTitolo(colonnaDi(c.campo)) == g.ColoreCampoOrd(), QString::fromLatin1(c.campo) == "CODICE");
    }
}

} // namespace
