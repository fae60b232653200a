// Ctrl+End on a grid whose dataset is still being read goes to the last row
// of the data, not to the last row read so far.
#include "GridFixture.h"
#include "fw/ui/Avanzamento.h"
#include <QKeyEvent>

using namespace gridtest;

namespace {

class GridFine : public GridDb {};

TEST_F(GridFine, CtrlEndReachesTheLastRowOfAPartlyReadAnswer)
{
    TDGXGrid& g = grigliaQuery(QStringLiteral("EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN N = 0; "
                                              "WHILE (N < 5000) DO BEGIN N = N + 1; SUSPEND; END END"));
    ASSERT_FALSE(query->allFetched());
    g.setFocus();
    QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(query->allFetched());
    EXPECT_EQ(query->fieldByName(QStringLiteral("N"))->asInteger(), 5000);
    EXPECT_EQ(g.currentIndex().row(), 4999);
}

// The rest is read under the progress box; its "Annulla" stops the reading
// where it is, and the grid goes to the last row read. A later Ctrl+End
// reads on to the end.
TEST_F(GridFine, AnnullaStopsTheReadingWhereItIs)
{
    TDGXGrid& g = grigliaQuery(QStringLiteral("EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN N = 0; "
                                              "WHILE (N < 5000) DO BEGIN N = N + 1; SUSPEND; END END"));
    g.setFocus();
    {
        fw::ui::ProgressRecorder avanzamento;
        avanzamento.annullaAlPasso = 2000;
        QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(avanzamento.testi, QStringList{QStringLiteral("Lettura delle righe in corso...")});
        EXPECT_EQ(avanzamento.aperti, 0);
    }
    EXPECT_FALSE(query->allFetched());
    EXPECT_GE(g.currentIndex().row(), 1999);
    EXPECT_LT(g.currentIndex().row(), 4999);
    QTest::keyClick(&g, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(query->allFetched());
    EXPECT_EQ(g.currentIndex().row(), 4999);
}

} // namespace
