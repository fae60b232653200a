// Rows added, deleted and refused in a grid over a table or a view, driven
// with the mouse and the keyboard as a person does: a delete after an added
// row, and a row the database refuses kept in editing with what was typed.
#include "GridFixture.h"
#include "fw/db/Table.h"
#include "fw/ui/DataSetModel.h"
#include <QApplication>

using namespace gridtest;

namespace {

class GridRighe : public GridDb {
protected:
    static void SetUpTestSuite()
    {
        GridDb::SetUpTestSuite();
        eseguiSulFile({"CREATE TABLE RIS (\"POSITION\" INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10))",
                       "CREATE VIEW VRIS AS SELECT \"POSITION\", NOME FROM RIS",
                       "CREATE TABLE RIGA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10) NOT NULL,"
                       " QTA INTEGER CONSTRAINT RIGA_QTA CHECK (QTA >= 0),"
                       " RIS INTEGER CONSTRAINT RIGA_RIS REFERENCES RIS (\"POSITION\"))"});
    }
    void SetUp() override
    {
        GridDb::SetUp();
        esegui("DELETE FROM RIGA");
        esegui("DELETE FROM RIS");
        esegui("INSERT INTO RIS VALUES (10, 'a')");
        esegui("INSERT INTO RIS VALUES (20, 'b')");
        esegui("INSERT INTO RIGA VALUES (1, 'uno', 5, 10)");
        esegui("INSERT INTO RIGA VALUES (2, 'due', 7, NULL)");
    }
    void TearDown() override
    {
        griglia.reset();
        tabella.reset();
        GridDb::TearDown();
    }
    // A grid over a table or a view, shown, opened and active.
    fw::Table& grigliaTabella(const QString& nome, const QString& ordine)
    {
        tr = std::make_unique<fw::Transaction>(db.get());
        tabella = std::make_unique<fw::Table>(db.get(), tr.get());
        tabella->setTableName(nome);
        tabella->orderBy = ordine;
        griglia = std::make_unique<TDGXGrid>();
        griglia->Loaded();
        griglia->SetSorgenteDati(tabella.get());
        griglia->resize(600, 300);
        griglia->show();
        tabella->open();
        griglia->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(griglia.get()));
        griglia->setFocus();
        return *tabella;
    }
    QModelIndex cella(int riga, const QString& campo) const
    {
        fw::ui::DataSetModel* m = griglia->Modello();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->fieldAt(c)->fieldName() == campo) return m->index(riga, c);
        return {};
    }
    QString testo(const QModelIndex& i) const { return griglia->model()->data(i, Qt::DisplayRole).toString(); }
    QStringList riga(int r) const
    {
        QStringList out;
        for (int c = 0; c < griglia->model()->columnCount(); ++c) out << testo(griglia->model()->index(r, c));
        return out;
    }
    void clic(const QModelIndex& i) { QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, griglia->visualRect(i).center()); }
    // Opens the cell's editor with a double click and types over its value.
    QWidget* scrivi(const QModelIndex& i, const QString& valore)
    {
        clic(i);
        QTest::mouseDClick(griglia->viewport(), Qt::LeftButton, {}, griglia->visualRect(i).center());
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor) {
            ADD_FAILURE() << "no editor on row " << i.row();
            return nullptr;
        }
        editor->selectAll();
        QTest::keyClicks(editor, valore);
        return editor;
    }
    // How the person leaves the row typed: Enter, or a click on the first row.
    enum class Fine { Invio, ClicAltraRiga };
    // Types the values into the cells of a row, Tab between them, then ends it.
    void scriviRiga(int r, const QStringList& campi, const QStringList& valori, Fine fine = Fine::Invio)
    {
        QWidget* editor = scrivi(cella(r, campi[0]), valori[0]);
        for (int k = 1; editor && k < campi.size(); ++k) {
            QTest::keyClick(editor, Qt::Key_Tab);
            editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr);
            ASSERT_EQ(griglia->currentIndex(), cella(r, campi[k]));
            QTest::keyClicks(editor, valori[k]);
        }
        if (editor && fine == Fine::Invio) QTest::keyClick(editor, Qt::Key_Return);
        if (editor && fine == Fine::ClicAltraRiga) clic(cella(0, "NOME"));
        // the view ends the edit after the key; then the gesture is over
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    std::unique_ptr<fw::Table> tabella;
};

// The row above an added one is deleted through the view and through the
// table: no box, the next row (the added one) is current, no empty row.
class GridRigheCancella : public GridRighe, public ::testing::WithParamInterface<const char*> {};

TEST_P(GridRigheCancella, DeletingTheRowAboveAnAddedOneMovesToTheNextRow)
{
    fw::Table& t = grigliaTabella(GetParam(), "\"POSITION\"");
    t.append();
    ASSERT_EQ(griglia->currentIndex().row(), 2);
    scriviRiga(2, {"POSITION", "NOME"}, {"30", "h"});
    ASSERT_EQ(t.state(), fw::DataSetState::Browse);
    ASSERT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join('\n').toStdString();

    clic(cella(1, "NOME"));
    ASSERT_EQ(t.fieldByName("POSITION")->asInteger(), 20);
    int righeDopo = -1;
    t.afterDelete += [&](fw::DataSet&) { righeDopo = griglia->model()->rowCount(); };
    t.deleteRecord();
    QCoreApplication::processEvents();

    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join('\n').toStdString();
    EXPECT_EQ(righeDopo, 2) << "no empty row while the delete ends";
    EXPECT_EQ(griglia->model()->rowCount(), 2);
    EXPECT_EQ(riga(0), QStringList({"10", "a"}));
    EXPECT_EQ(riga(1), QStringList({"30", "h"}));
    EXPECT_EQ(t.fieldByName("POSITION")->asInteger(), 30) << "the next row is current";
    EXPECT_EQ(griglia->currentIndex().row(), 1);
    EXPECT_EQ(t.state(), fw::DataSetState::Browse);
    tr->commit();
    EXPECT_EQ(righe("SELECT \"POSITION\", NOME FROM RIS ORDER BY 1"), (QList<QVariantList>{{10, "a"}, {30, "h"}}));
}

INSTANTIATE_TEST_SUITE_P(VistaETabella, GridRigheCancella, ::testing::Values("VRIS", "RIS"));

// A new row the database refuses stays in editing with what was typed, left
// by Enter or by a click on another row: one Italian box (what was refused,
// then the server's text), the row still current; corrected and posted, it
// is stored.
TEST_F(GridRighe, RefusedNewRowIsKeptToBeCorrected)
{
    struct Caso {
        const char* nome;
        QStringList campi, valori;
        QString motivo;
        QString campoCorretto, valoreCorretto;
        QVariantList salvata;
    };
    const Caso casi[] = {
        {"chiave", {"ID", "NOME"}, {"1", "nuovo"}, "Esiste già una riga con questa chiave", "ID", "3", {3, "nuovo", QVariant(), QVariant()}},
        {"controllo", {"ID", "NOME", "QTA"}, {"3", "nuovo", "-1"}, "I valori non rispettano un vincolo di controllo della tabella",
         "QTA", "4", {3, "nuovo", 4, QVariant()}},
        {"riferimento", {"ID", "NOME", "QTA", "RIS"}, {"3", "nuovo", "2", "99"},
         "Il valore non corrisponde a nessuna riga della tabella a cui fa riferimento", "RIS", "20", {3, "nuovo", 2, 20}},
        {"obbligatorio", {"ID", "NOME"}, {"3", ""}, "Un campo obbligatorio non ha un valore", "NOME", "nuovo",
         {3, "nuovo", QVariant(), QVariant()}},
    };
    for (const Fine fine : {Fine::Invio, Fine::ClicAltraRiga})
        for (const Caso& c : casi) {
            SCOPED_TRACE(std::string(c.nome) + (fine == Fine::Invio ? " Invio" : " clic"));
            esegui("DELETE FROM RIGA WHERE ID > 2");
            messaggi->clear();
            fw::Table& t = grigliaTabella("RIGA", "ID");
            t.append();
            scriviRiga(2, c.campi, c.valori, fine);

            ASSERT_EQ(messaggi->boxes.size(), 1) << messaggi->texts().join('\n').toStdString();
            const QStringList righeBox = messaggi->boxes[0].text.split('\n');
            EXPECT_EQ(righeBox.value(0), c.motivo);
            EXPECT_FALSE(righeBox.value(1).isEmpty()) << "the server's text follows";
            EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
            EXPECT_EQ(t.state(), fw::DataSetState::Insert) << "the row is kept";
            EXPECT_EQ(griglia->model()->rowCount(), 3);
            EXPECT_EQ(griglia->currentIndex().row(), 2) << "and stays current";
            EXPECT_EQ(griglia->selectionModel()->selectedIndexes(), QModelIndexList{griglia->currentIndex()});
            for (int k = 0; k < c.campi.size(); ++k) EXPECT_EQ(testo(cella(2, c.campi[k])), c.valori[k]);

            scriviRiga(2, {c.campoCorretto}, {c.valoreCorretto});
            EXPECT_EQ(messaggi->boxes.size(), 1) << messaggi->texts().join('\n').toStdString();
            EXPECT_EQ(t.state(), fw::DataSetState::Browse);
            EXPECT_EQ(griglia->model()->rowCount(), 3);
            tr->commit();
            const auto salvate = righe("SELECT ID, NOME, QTA, RIS FROM RIGA WHERE ID > 2");
            ASSERT_EQ(salvate.size(), 1);
            EXPECT_EQ(salvate[0], c.salvata);
            griglia.reset();
            tabella.reset();
        }
}

// An edit the database refuses stays in editing too, and clicking another
// row tells it again without leaving it; Esc drops a refused edit or a
// refused new row, and the rows show what is stored.
TEST_F(GridRighe, RefusedEditStaysUntilEsc)
{
    fw::Table& t = grigliaTabella("RIGA", "ID");
    const QModelIndex id = cella(1, "ID");
    scriviRiga(1, {"ID"}, {"1"});
    ASSERT_EQ(messaggi->boxes.size(), 1);
    EXPECT_TRUE(messaggi->boxes[0].text.startsWith("Esiste già una riga con questa chiave\n"));
    EXPECT_TRUE(messaggi->boxes[0].text.contains("violation of PRIMARY or UNIQUE KEY constraint"))
        << messaggi->boxes[0].text.toStdString();
    EXPECT_EQ(t.state(), fw::DataSetState::Edit);
    EXPECT_EQ(testo(id), "1");

    clic(cella(0, "NOME"));
    QCoreApplication::processEvents();
    EXPECT_EQ(messaggi->boxes.size(), 2) << "told again, once";
    EXPECT_EQ(griglia->currentIndex().row(), 1);
    EXPECT_EQ(griglia->selectionModel()->selectedIndexes(), QModelIndexList{griglia->currentIndex()});
    EXPECT_EQ(t.state(), fw::DataSetState::Edit);

    QTest::keyClick(griglia.get(), Qt::Key_Escape);
    EXPECT_EQ(t.state(), fw::DataSetState::Browse);
    EXPECT_EQ(testo(id), "2");
    clic(cella(0, "NOME"));
    EXPECT_EQ(t.fieldByName("ID")->asInteger(), 1);

    t.append();
    scriviRiga(2, {"ID", "NOME"}, {"2", "doppio"});
    ASSERT_EQ(messaggi->boxes.size(), 3);
    QTest::keyClick(griglia.get(), Qt::Key_Escape);
    EXPECT_EQ(t.state(), fw::DataSetState::Browse);
    EXPECT_EQ(griglia->model()->rowCount(), 2);
    EXPECT_EQ(messaggi->boxes.size(), 3);
    tr->commit();
    EXPECT_EQ(righe("SELECT ID, NOME FROM RIGA ORDER BY ID"), (QList<QVariantList>{{1, "uno"}, {2, "due"}}));

    // a key that other rows refer to
    griglia.reset();
    tabella.reset();
    grigliaTabella("RIS", "\"POSITION\"");
    scriviRiga(0, {"POSITION"}, {"11"});
    ASSERT_EQ(messaggi->boxes.size(), 4);
    EXPECT_TRUE(messaggi->boxes[3].text.startsWith("Altre righe fanno riferimento a questa riga\nviolation of FOREIGN KEY"))
        << messaggi->boxes[3].text.toStdString();
    EXPECT_EQ(testo(cella(0, "POSITION")), "11");
}

} // namespace
