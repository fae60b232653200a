// The data grid of the attachments form as a person uses it: F5 on a column,
// F6, the search in every field, and a read-only list that survives typing
// and clicks.
#include "AllegatiFixture.h"
#include "foundation/grid/DGXGrid.h"
#include "foundation/grid/RadioGroup.h"
#include "fw/ui/DataSetModel.h"
#include "reception/AllegatiView.h"
#include <QCheckBox>
#include <QPushButton>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace allegati;

namespace {

class AllegatiGriglia : public AllegatiFixture {
protected:
    // The window is shown and made active before the grid takes focus, so the QTest key clicks the
    // tests send go to the grid.
    void SetUp() override
    {
        AllegatiFixture::SetUp();
        dueFile();
        collega(101, 11, 2, QStringLiteral("ORDC"), 1, QStringLiteral("A scheda"), {}, {}, QStringLiteral("Da stampare"));
        collega(102, 10, 1, QStringLiteral("ORDC"), 1, QStringLiteral("B disegno"), {}, {}, QStringLiteral("Ultima revisione"));
        collega(103, 11, 3, QStringLiteral("ORDC"), 1, QStringLiteral("C scheda bis"), {}, {}, QStringLiteral("Copia"));
        form = creaAllegati();
        form->Show();
        vista = form->View();
        ASSERT_NE(vista, nullptr);
        griglia = vista->DGXGrid1;
        vista->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(vista));
        griglia->setFocus();
    }
    void TearDown() override
    {
        // The dialog hook is set through the class, not the instance, and the tests' hooks capture
        // their locals by reference, so it is cleared here before a later test can run a stale
        // one.
        TDGXGrid::SetEsecuzioneDialogo({});
        form.reset();
        AllegatiFixture::TearDown();
    }
    // Returns the index of the first grid column bound to the field, or -1 when none is. Callers
    // that depend on it assert it is not negative.
    int colonna(const QString& campo)
    {
        for (int i = 0; i < griglia->Colonne().size(); ++i)
            if (griglia->Colonne()[i].NomeCampo == campo) return i;
        return -1;
    }
    // The rows the grid shows once it has read what fits in it.
    QStringList righe()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();   // layout, then the read
        QStringList l;
        fw::ui::DataSetModel* m = griglia->Modello();
        // Collects only the NRIGA cell of each model row, so the result is the line numbers in
        // display order, for example {"1", "2", "3"} before any search.
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->fieldAt(c)->fieldName() == QLatin1String("NRIGA")) l << m->data(m->index(r, c), Qt::DisplayRole).toString();
        return l;
    }
    // vista and griglia point into the form's view and are only valid while form is alive.
    std::unique_ptr<TAllegatiForm> form;
    TAllegatiView* vista = nullptr;
    TDGXGrid* griglia = nullptr;
};

TEST_F(AllegatiGriglia, F5SearchesTheColumnAndF6ShowsAllAgain)
{
    ASSERT_EQ(righe(), QStringList({"1", "2", "3"}));
    QString titolo;
    // This hook runs in place of showing the search dialog. It picks search type index 1, which
    // the expected condition shows as a LIKE '%…%' match, then types "stamp" and confirms.
    TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
        auto& r = dynamic_cast<TRDGXGridForm&>(d);
        titolo = r.windowTitle();
        r.EditTipoRicerca->SetItemIndex(1);
        QTest::keyClicks(r.EditStringa, "stamp");
        QTest::keyClick(r.EditStringa, Qt::Key_Return);
    });
    griglia->SetColonnaCorrente(colonna(QStringLiteral("NOTE")));
    QTest::keyClick(griglia, Qt::Key_F5);
    EXPECT_EQ(titolo, QStringLiteral("Ricerca su NOTE"));
    EXPECT_EQ(griglia->CondizioneRicerca(), QStringLiteral("AND(B.NOTE LIKE '%stamp%')")) << "a memo: no UPPER";
    EXPECT_EQ(righe(), QStringList({"2"}));
    EXPECT_EQ(vista->DBEditNRiga->text(), QStringLiteral("2")) << "the browse page follows the list";

    // F6 drops the condition, so all three lines come back. No message box may have appeared at
    // any step.
    QTest::keyClick(griglia, Qt::Key_F6);
    EXPECT_EQ(righe(), QStringList({"1", "2", "3"}));
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
}

// A search that orders the rows ("Cresc.", "Decres.") marks its column's
// title while the rows come in its order: also when the query is reopened on
// the same text, no more when the form reopens the list with its own text
// ("Aggiorna"), which brings the stored order back.
TEST_F(AllegatiGriglia, SortedTitleFollowsTheRowsAfterTheFormReopensTheList)
{
    struct Caso {
        const char* nome;
        int ordine;
        QStringList righe;
    };
    // Ordering index 1 gives ascending line order and index 2 descending. The expected rows show
    // that the text "1" with search type 0 still keeps all three lines, so only the order tells
    // the two cases apart.
    const Caso casi[] = {{"Cresc.", 1, {"1", "2", "3"}}, {"Decres.", 2, {"3", "2", "1"}}};
    const int nriga = colonna(QStringLiteral("NRIGA"));
    ASSERT_GE(nriga, 0);
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
            auto& r = dynamic_cast<TRDGXGridForm&>(d);
            r.EditOrdinamento->SetItemIndex(c.ordine);
            r.EditTipoRicerca->SetItemIndex(0);
            r.EditStringa->setText(QStringLiteral("1"));
            QTest::keyClick(r.EditStringa, Qt::Key_Return);
        });
        // Focus is set again on each pass because the previous pass ended by clicking the Aggiorna
        // button.
        griglia->setFocus();
        griglia->SetColonnaCorrente(nriga);
        QTest::keyClick(griglia, Qt::Key_F5);
        ASSERT_EQ(righe(), c.righe) << form->TableAllegati.sql().text().toStdString();
        EXPECT_EQ(griglia->ColoreTitolo(nriga), griglia->ColoreCampoOrd());

        // Reopening the table runs the same statement, so the search's order and the marked title
        // both survive.
        form->TableAllegati.close();
        form->TableAllegati.open();
        EXPECT_EQ(righe(), c.righe);
        EXPECT_EQ(griglia->ColoreTitolo(nriga), griglia->ColoreCampoOrd());

        // Aggiorna reopens the list with the form's own text. The rows go back to line order and
        // the title loses the sorted colour.
        QTest::mouseClick(vista->ButtonAggiorna, Qt::LeftButton);
        EXPECT_EQ(righe(), QStringList({"1", "2", "3"}));
        EXPECT_NE(griglia->ColoreTitolo(nriga), griglia->ColoreCampoOrd());
    }
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AllegatiGriglia, SearchInEveryField)
{
    // The dialog stays open across two searches. Each Esegui click applies its text at once, as
    // the righe() call inside the hook shows. Rejecting the dialog keeps the last search, the one
    // by file name.
    TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
        auto& r = dynamic_cast<TRDGXGridForm&>(d);
        ASSERT_TRUE(r.EditGenerica->isEnabled());
        QTest::mouseClick(r.EditGenerica, Qt::LeftButton);
        EXPECT_EQ(r.windowTitle(), QStringLiteral("Ricerca su TUTTI i campi"));
        r.EditStringa->setText(QStringLiteral("stampare"));   // a note
        QTest::mouseClick(r.ButtonEsegui, Qt::LeftButton);
        EXPECT_EQ(righe(), QStringList({"2"}));
        r.EditStringa->setText(QStringLiteral("disegno.dwg"));   // a file name, under the user's own path
        QTest::mouseClick(r.ButtonEsegui, Qt::LeftButton);
        r.reject();
    });
    QTest::keyClick(griglia, Qt::Key_F5);
    EXPECT_EQ(righe(), QStringList({"1"}));
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
}

// Typing into the read-only list opens no editor; clicking rows moves the
// browse page along.
TEST_F(AllegatiGriglia, TypingAndClicksOnTheList)
{
    ASSERT_EQ(righe().size(), 3);
    fw::ui::DataSetModel* m = griglia->Modello();
    // Clicking column 1 of the first row gives the grid a current row before the keys are sent.
    const QModelIndex prima = m->index(0, 1);
    QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, griglia->visualRect(prima).center());
    QTest::keyClicks(griglia, "xyz");
    QTest::keyClick(griglia, Qt::Key_F2);
    QTest::keyClick(griglia, Qt::Key_Return);
    // No QLineEdit child means that neither typing, F2 nor Return opened a cell editor.
    EXPECT_EQ(griglia->findChild<QLineEdit*>(), nullptr);
    QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, griglia->visualRect(m->index(2, 1)).center());
    EXPECT_EQ(vista->DBEditNRiga->text(), QStringLiteral("3"));
    EXPECT_EQ(form->TableAllegati.state(), fw::DataSetState::Browse);
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
}

} // namespace
