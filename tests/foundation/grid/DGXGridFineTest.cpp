// Ctrl+End on a grid whose dataset is still being read goes to the last row
// of the data, not to the last row read so far.
#include "GridFixture.h"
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

} // namespace
