// The grid as a person uses it with mouse and keyboard: read-only cells,
// a failing move, column widths that show whole values and titles, and
// amounts with their decimals.
#include "GridFixture.h"
#include "fw/platform/FormatSettings.h"
#include "fw/ui/DataSetModel.h"
#include <QAbstractItemView>
#include <QHeaderView>

using namespace gridtest;

namespace {

class GridFinestra : public GridDb {
protected:
    static void SetUpTestSuite()
    {
        GridDb::SetUpTestSuite();
        eseguiSulFile({"CREATE TABLE IMPORTI (ID INTEGER NOT NULL PRIMARY KEY, GIORNO DATE, MOMENTO TIMESTAMP,"
                       " IMPORTO NUMERIC(15,2), PREZZO NUMERIC(15,4), PESO DOUBLE PRECISION,"
                       " INTESTATARIO_DEL_DOCUMENTO VARCHAR(3), NOTE BLOB SUB_TYPE 1)",
                       "INSERT INTO IMPORTI VALUES (1, '2024-12-28', '2024-12-28 23:58:58', "
                       "1234567.89, 12, 0.8, 'abc', 'Da consegnare entro fine mese')",
                       "INSERT INTO IMPORTI VALUES (2, '2024-01-01', NULL, 0.8, 0.125, 12, 'x', NULL)"});
    }
    void SetUp() override
    {
        GridDb::SetUp();
        fw::FormatSettings::resetItalian();
    }
    void attiva(TDGXGrid& g)
    {
        g.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&g));
        g.setFocus();
    }
    // The cell of a field on a row, as the view has it.
    QModelIndex cella(int riga, const QString& campo)
    {
        fw::ui::DataSetModel* m = griglia->Modello();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->fieldAt(c)->fieldName() == campo) return m->index(riga, c);
        return {};
    }
    void clic(const QModelIndex& i, bool doppio = false)
    {
        const QPoint p = griglia->visualRect(i).center();
        if (doppio) QTest::mouseDClick(griglia->viewport(), Qt::LeftButton, {}, p);
        else QTest::mouseClick(griglia->viewport(), Qt::LeftButton, {}, p);
    }
    QString testo(const QModelIndex& i) { return griglia->model()->data(i, Qt::DisplayRole).toString(); }
};

// A grid over a query that cannot write: typing, F2 and a double click open
// no editor, the cell keeps its value, and another row can be clicked.
TEST_F(GridFinestra, ReadOnlyQueryCellsRefuseTypingAndRowsStillMove)
{
    TDGXGrid& g = grigliaQuery();
    attiva(g);
    const QModelIndex nome = cella(0, "NOME");
    const QString prima = testo(nome);
    clic(nome);
    EXPECT_FALSE(g.model()->flags(nome) & Qt::ItemIsEditable);
    QTest::keyClicks(&g, "XYZ");
    QTest::keyClick(&g, Qt::Key_F2);
    clic(nome, true);
    EXPECT_EQ(g.findChild<QLineEdit*>(), nullptr) << "no editor opened";
    QTest::keyClick(&g, Qt::Key_Return);
    EXPECT_EQ(query->state(), fw::DataSetState::Browse);
    EXPECT_EQ(testo(nome), prima);

    clic(cella(2, "NOME"));
    EXPECT_EQ(query->recNo(), 3);
    QTest::keyClick(&g, Qt::Key_Up);
    EXPECT_EQ(query->recNo(), 2);
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

// A failure of the host's own scroll handler while the person clicks a row
// is told in a box; nothing escapes through Qt's event handling.
TEST_F(GridFinestra, FailingMoveIsToldAndTheGridGoesOn)
{
    TDGXGrid& g = grigliaQuery();
    attiva(g);
    query->afterScroll += [](fw::DataSet& d) {
        if (d.recNo() == 3) throw fw::DbError(QStringLiteral("lettura non riuscita"));
    };
    clic(cella(2, "NOME"));
    ASSERT_EQ(messaggi->boxes.size(), 1);
    EXPECT_EQ(messaggi->boxes[0].text, "Errore interno: lettura non riuscita");
    clic(cella(1, "NOME"));
    EXPECT_EQ(query->recNo(), 2);
    EXPECT_EQ(g.currentIndex().row(), 1);
    EXPECT_EQ(messaggi->boxes.size(), 1);
}

// Amounts show their decimals with thousands separators; every column is at
// least as wide as its title, every number and date column as its values as
// the view draws them; rows stay one line.
TEST_F(GridFinestra, ColumnsShowWholeValuesAndTitles)
{
    TDGXGrid& g = grigliaQuery("SELECT * FROM IMPORTI");
    EXPECT_EQ(testo(cella(0, "IMPORTO")), "1.234.567,89");
    EXPECT_EQ(testo(cella(1, "IMPORTO")), "0,80");
    EXPECT_EQ(testo(cella(0, "PREZZO")), "12,0000");
    EXPECT_EQ(testo(cella(1, "PREZZO")), "0,1250");
    EXPECT_EQ(testo(cella(1, "PESO")), "12,00");
    EXPECT_EQ(testo(cella(0, "GIORNO")), "28/12/2024");
    EXPECT_FALSE(g.wordWrap());

    QHeaderView* h = g.horizontalHeader();
    const QAbstractItemView& vista = g;
    for (int c = 0; c < g.model()->columnCount(); ++c) {
        SCOPED_TRACE(g.Modello()->fieldAt(c)->fieldName().toStdString());
        const fw::FieldType tipo = g.Modello()->fieldAt(c)->dataType();
        if (!fw::isTextType(tipo) && !fw::isBlobType(tipo)) {   // a text is sized by its characters
            EXPECT_GE(h->sectionSize(c), vista.sizeHintForColumn(c)) << "the values fit";
        }
        EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c)) << "the title fits";
    }

    EXPECT_GE(h->sectionSize(h->logicalIndex(colonnaDi("NOTE"))), 30 * g.fontMetrics().averageCharWidth())
        << "a note is as wide as a long text";

    // A width the person stored stays as it is.
    const int giorno = h->logicalIndex(colonnaDi("GIORNO"));
    h->resizeSection(giorno, 33);
    g.SalvaAspettoGriglia();
    query->close();
    query->open();
    EXPECT_EQ(h->sectionSize(h->logicalIndex(colonnaDi("GIORNO"))), 33);
}

} // namespace
