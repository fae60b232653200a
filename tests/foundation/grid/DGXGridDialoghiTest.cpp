/*
 * Drives the grid's dialogs from code instead of running them modally: SetEsecuzioneDialogo hands
 * each dialog the grid opens to a test lambda, which clicks its buttons or edits its model. The
 * column editor's colour choice goes through the static SetSceltaColore hook, which TearDown
 * clears. Results are checked in the STOASP1 table, in the grid's columns and in the query's ORDER
 * BY text.
 */
#include "GridFixture.h"
#include "fw/ui/DataSetModel.h"
#include <QApplication>
#include <QPushButton>
#include <QTableView>

using namespace gridtest;

namespace {

class GridDialoghi : public GridDb {
protected:
    // The colour hook is static, so it is cleared after every test before the base teardown runs.
    void TearDown() override
    {
        TPDGXGridForm::SetSceltaColore({});
        GridDb::TearDown();
    }
};

// Risultato starts at 2, and only the OK button BitBtn1, which is also the default button, sets it
// to 1. The close box and BitBtn2 both leave it at 2.
TEST(AvDGXGrForm, OnlyOkResets)
{
    testsupport::ensureApp();
    TAvDGXGrForm chiusa;
    EXPECT_EQ(chiusa.Risultato, 2);
    chiusa.show();
    chiusa.close();                     // the close box
    EXPECT_EQ(chiusa.Risultato, 2);
    TAvDGXGrForm annullata;
    annullata.BitBtn2->click();
    EXPECT_EQ(annullata.Risultato, 2);
    TAvDGXGrForm ok;
    EXPECT_TRUE(ok.BitBtn1->isDefault());
    ok.BitBtn1->click();
    EXPECT_EQ(ok.Risultato, 1);
    EXPECT_EQ(ok.windowTitle(), "Avviso");
}

TEST_F(GridDialoghi, EditorChangesCaptionColourAndVisibility)
{
    TDGXGrid& g = grigliaQuery();
    // The lambda receives the editor that PersonalizzaGriglia opens, works it as a user would and
    // then closes it.
    TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
        auto& ed = dynamic_cast<TPDGXGridForm&>(d);
        EXPECT_EQ(ed.windowTitle(), "Personalizzazione Griglia");
        fw::ui::DataSetModel* m = ed.DataSource1;
        // One row per grid field (6), with columns for field name, caption, colour and visibility
        // in that order.
        ASSERT_EQ(m->columnCount(), 4);      // Posizione stays hidden
        ASSERT_EQ(m->rowCount(), 6);
        ed.show();
        ed.DBGrid1->resize(500, 300);
        // Row of NOME: new caption typed in place, colour through the button, hidden.
        int riga = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 0).data().toString() == "NOME") riga = r;
        ASSERT_GE(riga, 0);
        EXPECT_FALSE(m->flags(m->index(riga, 0)) & Qt::ItemIsEditable);   // NomeCampo read-only
        const QRect cella = ed.DBGrid1->visualRect(m->index(riga, 2));
        // The colour cell is sampled at its centre; a stored colour of 0 paints the palette's base
        // colour, not black.
        const QColor prima = ed.DBGrid1->viewport()->grab().toImage().pixelColor(cella.center());
        EXPECT_EQ(prima, QApplication::palette().color(QPalette::Base));   // 0 shows the window colour
        ed.DBGrid1->setCurrentIndex(m->index(riga, 1));
        EXPECT_TRUE(m->setData(m->index(riga, 1), "Cliente"));
        // The hook stands in for a colour dialog: it sets the colour and returns true, as if the
        // user confirmed it.
        TPDGXGridForm::SetSceltaColore([](QColor& c) {
            c = QColor(0, 128, 255);
            return true;
        });
        ed.SpeedButton1Click();
        EXPECT_TRUE(m->setData(m->index(riga, 3), 0));
        // Appending throws fw::AbortError, and neither Insert nor Down past the last row adds a
        // row, so the count stays 6.
        EXPECT_THROW(ed.IBQuery1->append(), fw::AbortError);   // no rows can be added
        ed.DBGrid1->setCurrentIndex(m->index(m->rowCount() - 1, 1));
        QTest::keyClick(ed.DBGrid1, Qt::Key_Insert);
        QTest::keyClick(ed.DBGrid1, Qt::Key_Down);
        EXPECT_EQ(m->rowCount(), 6);
        ed.DBGrid1->setCurrentIndex(m->index(riga, 1));
        ed.DBGrid1->viewport()->repaint();
        EXPECT_EQ(ed.DBGrid1->viewport()->grab().toImage().pixelColor(cella.center()), QColor(0, 128, 255));
        ed.ButtonChiudi->click();
    });
    g.PersonalizzaGriglia();
    const auto r = righe("SELECT NomeColonna, ColoreColonna, Visibile FROM STOASP1 WHERE NomeCampo='NOME'");
    ASSERT_EQ(r.size(), 1);
    // QColor(0, 128, 255) is stored as 0xFF8000, with blue in the high byte and red in the low
    // byte.
    EXPECT_EQ(r[0], QVariantList({"Cliente", qint64(0xFF8000), 0}));
    EXPECT_EQ(righe("SELECT * FROM STOASP1").size(), 6);
    const auto c = g.Colonne()[colonnaDi("NOME")];
    EXPECT_EQ(c.Titolo, "Cliente");
    EXPECT_EQ(c.Colore, 0xFF8000);
    EXPECT_FALSE(c.Visibile);
}

// The reset button ButtonAspettoBase first opens TAvDGXGrForm. The hook answers with BitBtn2 in
// the first round, which changes nothing, and with BitBtn1 in the second, which resets.
TEST_F(GridDialoghi, ResetFromTheEditorAsksFirst)
{
    TDGXGrid& g = grigliaQuery();
    // Sets an ordering by double-clicking the CODICE title and renames the caption through SQL, so
    // the reset has something to undo.
    g.DblClickTitolo(colonnaDi("CODICE"), false);
    esegui("UPDATE STOASP1 SET NomeColonna='Mio codice' WHERE NomeCampo='CODICE'");
    const auto prima = righe("SELECT NomeCampo, NomeColonna, Ordinamento FROM STOASP1 ORDER BY Posizione");
    bool risposta = false;
    int editor = 0;
    TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
        if (auto* av = dynamic_cast<TAvDGXGrForm*>(&d)) {
            if (risposta) av->BitBtn1->click();
            else av->BitBtn2->click();
            return;
        }
        auto& ed = dynamic_cast<TPDGXGridForm&>(d);
        ++editor;
        ed.ButtonAspettoBase->click();
        if (risposta) {
            EXPECT_EQ(ed.DataSource1->rowCount(), 6);   // reloaded after the reset
        }
        ed.ButtonChiudi->click();
    });
    g.PersonalizzaGriglia();
    EXPECT_EQ(righe("SELECT NomeCampo, NomeColonna, Ordinamento FROM STOASP1 ORDER BY Posizione"), prima);
    EXPECT_EQ(testoQuery().last(), "ORDER BY GRIGLIA.CODICE");

    risposta = true;
    g.PersonalizzaGriglia();
    EXPECT_EQ(editor, 2);
    const auto dopo = righe("SELECT NomeColonna, Ordinamento FROM STOASP1 WHERE NomeCampo='CODICE'");
    ASSERT_EQ(dopo.size(), 1);
    EXPECT_EQ(dopo[0][0].toString(), "CODICE");
    EXPECT_TRUE(dopo[0][1].isNull());
    // After the reset the caption is back to the field name, the stored ordering is NULL, and the
    // query orders by DITTA, then CODICE.
    EXPECT_EQ(testoQuery().last(), "ORDER BY GRIGLIA.DITTA,GRIGLIA.CODICE");
}

} // namespace
