// The answer's first and last rows in the query window: Ctrl+End reaches the
// last row of an answer read from the server bit by bit, a new run opens on
// its first row and reads no further than the grid shows, a redraw of the
// same answer keeps its row.
#include "FinestraQuery.h"
#include "fw/ui/Avanzamento.h"
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace querytest;

namespace {

constexpr int Righe = 3000;

class PrimaUltimaRiga : public FinestraQuery {
protected:
    void SetUp() override
    {
        QueryForm::SetUp();
        esegui(QStringLiteral("RECREATE TABLE MOLTERIGHE (ID INTEGER NOT NULL, NOME VARCHAR(20), IMPORTO NUMERIC(15,2))"));
        esegui(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                              "INSERT INTO MOLTERIGHE VALUES (:I, 'RIGA ' || :I, :I * 1.25); I = I + 1; END END")
                   .arg(Righe));
        apri(QStringLiteral("MOLTERIGHE"));
        mostraVista();
    }
    void eseguiQuery()
    {
        bottone(QStringLiteral("&Esegui Query"))->click();
        ASSERT_TRUE(vista->DBGrid2->isVisible());
        QApplication::processEvents();
    }
    void ctrlFine()
    {
        vista->DBGrid2->setFocus();
        QTest::keyClick(vista->DBGrid2, Qt::Key_End, Qt::ControlModifier);
        QApplication::processEvents();
    }
    int corrente() const { return vista->DBGrid2->currentIndex().row(); }
    int lette() const { return form->TabRispTmp->physicalCount(); }
    // The first row the grid shows.
    int primaInVista() const { return vista->DBGrid2->rowAt(0); }
};

} // namespace

// Ctrl+End goes to the answer's last row, reading the rest first, under the
// progress of the reading; the current cell is the row in sight.
TEST_F(PrimaUltimaRiga, CtrlEndReachesTheLastRow)
{
    fw::ui::ProgressRecorder avanzamento;
    eseguiQuery();
    ASSERT_LT(lette(), Righe);
    ctrlFine();
    EXPECT_EQ(corrente(), Righe - 1);
    EXPECT_EQ(vista->DBGrid2->model()->rowCount(), Righe);
    EXPECT_TRUE(form->TabRispTmp->allFetched());
    EXPECT_EQ(vista->DBGrid2->model()->index(corrente(), 0).data().toString(), QString::number(Righe));
    EXPECT_GE(primaInVista(), 0);
    EXPECT_LE(primaInVista(), Righe - 1);
    EXPECT_GT(primaInVista(), Righe - 50);
    EXPECT_EQ(avanzamento.testi, QStringList{QStringLiteral("Lettura delle righe in corso...")});
    EXPECT_EQ(avanzamento.aperti, 0);
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join(QLatin1Char('\n')).toStdString();
}

// "Annulla" stops the reading: the grid goes to the last row read so far
// (and reads the next few rows, as at any end of its rows), and a later
// Ctrl+End reads on to the end.
TEST_F(PrimaUltimaRiga, AnnullaStopsTheReadingWhereItIs)
{
    eseguiQuery();
    {
        fw::ui::ProgressRecorder avanzamento;
        avanzamento.annullaAlPasso = 2000;
        ctrlFine();
        EXPECT_EQ(avanzamento.aperti, 0);
    }
    EXPECT_FALSE(form->TabRispTmp->allFetched());
    EXPECT_GE(lette(), 2000);
    EXPECT_LT(lette(), Righe);
    EXPECT_EQ(vista->DBGrid2->model()->rowCount(), lette());
    EXPECT_GE(corrente(), 2000);
    EXPECT_LT(corrente(), Righe - 1);
    ctrlFine();
    EXPECT_EQ(corrente(), Righe - 1);
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join(QLatin1Char('\n')).toStdString();
}

// At the last row, back to the query and run again: the new answer opens on
// its first row, in sight, read no further than the grid needs.
TEST_F(PrimaUltimaRiga, NewRunOpensOnTheFirstRow)
{
    eseguiQuery();
    const int primaLettura = lette();
    ctrlFine();
    ASSERT_EQ(corrente(), Righe - 1);
    bottone(QStringLiteral("&Ritorna a Query"))->click();
    ASSERT_TRUE(vista->DBGrid1->isVisible());
    eseguiQuery();
    EXPECT_EQ(corrente(), 0);
    EXPECT_EQ(primaInVista(), 0);
    EXPECT_EQ(vista->DBGrid2->verticalScrollBar()->value(), 0);
    EXPECT_LE(lette(), primaLettura);
    EXPECT_FALSE(form->TabRispTmp->allFetched());
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join(QLatin1Char('\n')).toStdString();
}

// F3, F5 and a moved column redraw the same answer: the current row stays,
// in sight, and no row beyond it is read.
TEST_F(PrimaUltimaRiga, RedrawKeepsTheRowWithoutReadingFurther)
{
    eseguiQuery();
    QTableView* g = vista->DBGrid2;
    // Down to row 600 by the grid's own reading.
    while (g->model()->rowCount() <= 600 && g->model()->canFetchMore(QModelIndex())) g->model()->fetchMore(QModelIndex());
    const QModelIndex i = g->model()->index(600, 2);
    g->setCurrentIndex(i);
    g->scrollTo(i);
    const int primaLettura = lette();
    g->setFocus();
    for (Qt::Key k : {Qt::Key_F5, Qt::Key_F3}) {
        QTest::keyClick(g, k);
        QApplication::processEvents();
        EXPECT_EQ(corrente(), 600) << k;
        EXPECT_LE(lette(), primaLettura) << k;
        EXPECT_LE(primaInVista(), 600) << k;
        EXPECT_GT(primaInVista(), 550) << k;
    }
    g->horizontalHeader()->moveSection(1, 0);
    QApplication::processEvents();
    EXPECT_EQ(corrente(), 600);
    EXPECT_LE(lette(), primaLettura);
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join(QLatin1Char('\n')).toStdString();
}
