// A query reads its answer as it is needed: the first rows at open, more as
// navigation or a view reaches them, all for recordCount and last; forward
// only when unidirectional.
#include "TestDb.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/ui/DataSetModel.h"
#include <gtest/gtest.h>

using namespace fw;

namespace {

// A million rows is far more than open reads, so reading the whole answer would show in
// physicalCount.
constexpr int kRows = 1000000;

struct LazyFixture : ::testing::Test {
    testsupport::TempFolder tmp;
    Database db{tmp.file(QStringLiteral("lazy.fdb"))};
    Transaction tr{&db};
    void SetUp() override { db.createDatabase(); }
    // kRows rows (N = 1, 2, ...) made by the server as they are read
    void numbers(Query& q)
    {
        q.sql().add(QStringLiteral("EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN"));
        q.sql().add(QStringLiteral("  N = 0;"));
        q.sql().add(QStringLiteral("  WHILE (N < %1) DO BEGIN N = N + 1; SUSPEND; END").arg(kRows));
        q.sql().add(QStringLiteral("END"));
    }
    // Returns N of the current row. recNo is 1-based, so on a bidirectional query n equals recNo.
    static int n(const Query& q) { return q.field(0)->asInteger(); }
};

TEST_F(LazyFixture, OpenReadsTheFirstRowsNavigationTheRest)
{
    Query q(&db, &tr);
    numbers(q);
    q.open();
    EXPECT_FALSE(q.allFetched());
    EXPECT_LT(q.physicalCount(), 1000) << "open returns before the answer is read";
    EXPECT_FALSE(q.isEmpty());
    EXPECT_EQ(n(q), 1);
    // 2000 steps from row 1 lead to row 2001, and only the batches needed to reach it are read.
    for (int i = 0; i < 2000; ++i) q.next();
    EXPECT_EQ(n(q), 2001);
    EXPECT_EQ(q.recNo(), 2001);
    EXPECT_LT(q.physicalCount(), 5000);
    ASSERT_TRUE(q.locate(QStringLiteral("N"), 7000));
    EXPECT_FALSE(q.allFetched()) << "locate reads only up to the record it finds";
    // Jumping to a record number reads ahead up to that row.
    q.setRecNo(9000);
    EXPECT_EQ(n(q), 9000);

    // Counting forces the rest of the answer to be read.
    EXPECT_EQ(q.recordCount(), kRows);
    EXPECT_TRUE(q.allFetched());
    EXPECT_EQ(n(q), 9000) << "counting does not move";

    Query l(&db, &tr);
    numbers(l);
    l.open();
    // last reads everything. The test then expects eof to be true while the cursor is on the last
    // row.
    l.last();
    EXPECT_EQ(n(l), kRows);
    EXPECT_TRUE(l.eof());
    l.prior();
    EXPECT_EQ(n(l), kRows - 1);

    // ending the transaction closes the queries and their cursors
    Query open(&db, &tr);
    numbers(open);
    open.open();
    // Committing tr closes every query opened on it, including q from above.
    tr.commit();
    EXPECT_FALSE(open.active());
    EXPECT_FALSE(q.active());
}

TEST_F(LazyFixture, UnidirectionalKeepsOnlyWhatIsAhead)
{
    Query q(&db, &tr);
    q.unidirectional = true;
    numbers(q);
    q.open();
    // first is allowed only while the cursor has not moved past the start.
    q.first();   // still at the start: allowed
    int steps = 0;
    // The step cap stops the loop at row 20001, long before the end.
    while (!q.eof() && steps < 20000) {
        q.next();
        ++steps;
    }
    EXPECT_EQ(n(q), 20001);
    EXPECT_EQ(q.recNo(), 20001);
    // Rows behind the cursor are dropped, so the buffer stays at about one batch.
    EXPECT_LE(q.physicalCount(), 1024) << "rows passed are dropped";
    EXPECT_THROW(q.prior(), DbError);
    EXPECT_THROW(q.first(), DbError);
    // last reads to the end but keeps only the final row. recordCount still reports every row
    // read.
    q.last();
    EXPECT_EQ(n(q), kRows);
    EXPECT_EQ(q.physicalCount(), 1);
    EXPECT_EQ(q.recordCount(), kRows);
}

TEST_F(LazyFixture, ModelRowsGrowAsTheViewFetches)
{
    testsupport::ensureApp();
    Query q(&db, &tr);
    numbers(q);
    q.open();
    ui::DataSetModel m(&q);
    const int first = m.rowCount();
    // The model starts with exactly the rows the query has read so far.
    EXPECT_EQ(first, q.physicalCount());
    ASSERT_TRUE(m.canFetchMore(QModelIndex()));
    int inserted = 0, at = -1;
    // Records where the first inserted block starts and the total of rows inserted across every
    // signal.
    QObject::connect(&m, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int a, int b) {
        if (at < 0) at = a;
        inserted += b - a + 1;
    });
    m.fetchMore(QModelIndex());
    EXPECT_EQ(at, first) << "new rows come at the end";
    EXPECT_GT(inserted, 0);
    EXPECT_EQ(m.rowCount(), first + inserted);
    // N counts up from 1, so the last shown row displays its own row count.
    EXPECT_EQ(m.data(m.index(first + inserted - 1, 0), Qt::DisplayRole).toString(), QString::number(first + inserted));

    // navigation that reads more rows shows them too
    q.setRecNo(m.rowCount() + 100);
    EXPECT_EQ(m.rowCount(), q.physicalCount());
    EXPECT_EQ(m.rowOfCurrent(), q.recNo() - 1);
}

} // namespace
