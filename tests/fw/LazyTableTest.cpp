// A table reads its rows as they are needed, like a query: whatever the
// table does on a partly read answer (count, last, bookmarks, locate, edits)
// it ends with every row of the table exactly once.
#include "TestDb.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include <QMap>
#include <gtest/gtest.h>

using namespace fw;

namespace {

constexpr int kRows = 5000;   // many fetch batches, more than a network prefetch

struct LazyTableFixture : ::testing::Test {
    testsupport::TempFolder tmp;
    Database db{tmp.file(QStringLiteral("lazytable.fdb"))};
    Transaction tr{&db};
    void SetUp() override
    {
        db.createDatabase();
        // ID = 10000, 20000, ...: room between two rows for rows added later
        db.executeImmediate(QStringLiteral("CREATE TABLE R (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))"));
        db.executeImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                           "INSERT INTO R VALUES (:I * 10000, 'riga ' || :I); I = I + 1; END END")
                                .arg(kRows));
    }
    void open(Table& t, const QString& order = QString())
    {
        t.setTableName(QStringLiteral("R"));
        t.orderBy = order;
        t.open();
    }
    static int id(const Table& t) { return t.fieldByName(QStringLiteral("ID"))->asInteger(); }
    // Every ID the table shows from first to last, with how many times.
    static QMap<int, int> seen(Table& t)
    {
        QMap<int, int> m;
        for (t.first(); !t.eof(); t.next()) ++m[id(t)];
        return m;
    }
    // What the database holds, counted the same way.
    QMap<int, int> stored()
    {
        QMap<int, int> m;
        Query q(&db, &tr);
        q.sql().add(QStringLiteral("SELECT ID FROM R"));
        q.open();
        for (; !q.eof(); q.next()) ++m[q.field(0)->asInteger()];
        return m;
    }
};

TEST_F(LazyTableFixture, CountLastBookmarksAndLocateReadWhatTheyNeed)
{
    Table t(&db, &tr);
    open(t, QStringLiteral("ID"));
    EXPECT_FALSE(t.allFetched());
    EXPECT_LT(t.physicalCount(), 1000) << "open reads only the first rows";
    EXPECT_EQ(id(t), 10000);

    ASSERT_TRUE(t.locate(QStringLiteral("ID"), 1400 * 10000));
    EXPECT_EQ(t.recNo(), 1400);
    EXPECT_FALSE(t.allFetched()) << "locate stops at the row it finds";
    const Bookmark segno = t.bookmark();

    EXPECT_EQ(t.recordCount(), kRows);
    EXPECT_TRUE(t.allFetched());
    EXPECT_EQ(id(t), 1400 * 10000) << "counting does not move";
    t.last();
    EXPECT_EQ(id(t), kRows * 10000);
    t.gotoBookmark(segno);
    EXPECT_EQ(id(t), 1400 * 10000);

    // a bookmark of an earlier opening finds its row again by reading on to it
    t.close();
    open(t, QStringLiteral("ID"));
    EXPECT_FALSE(t.allFetched());
    ASSERT_TRUE(t.bookmarkValid(segno));
    t.gotoBookmark(segno);
    EXPECT_EQ(id(t), 1400 * 10000);

    Table l(&db, &tr);
    open(l);
    l.last();
    EXPECT_TRUE(l.eof());
    EXPECT_EQ(l.recNo(), kRows);
    QMap<int, int> all = seen(l);
    EXPECT_EQ(all.size(), kRows);
    EXPECT_EQ(all, stored());
}

// Edits made before the rest is read: the cursor must not bring back a row
// the table wrote (a new row, or one moved on along the order), nor lose one.
TEST_F(LazyTableFixture, EditsOnAPartlyReadTableLeaveEveryRowOnce)
{
    struct Caso {
        const char* nome;
        QString order;
    };
    const Caso casi[] = {{"natural order", QString()}, {"index order", QStringLiteral("ID")}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Table t(&db, &tr);
        open(t, c.order);
        ASSERT_FALSE(t.allFetched());
        const int primo = id(t);
        const int oltre = (kRows + 1) * 10000;

        // the first row moves to the end of the order
        t.edit();
        t.fieldByName(QStringLiteral("ID"))->setValue(oltre);
        t.post();
        // more new rows than two fetch batches, ahead of the cursor between the
        // last rows of the index order (at the end in natural order)
        t.next();
        const int secondo = id(t);
        const int avanti = (kRows - 3) * 10000;
        const int kNuove = 1100;
        for (int i = 1; i <= kNuove; ++i) {
            t.insert();
            t.fieldByName(QStringLiteral("ID"))->setValue(avanti + i);
            t.fieldByName(QStringLiteral("NOME"))->setValue(QStringLiteral("nuova"));
            t.post();
        }
        // the second row goes
        ASSERT_TRUE(t.locate(QStringLiteral("ID"), secondo));
        t.deleteRecord();
        EXPECT_FALSE(t.allFetched());

        const QMap<int, int> visti = seen(t);
        const QMap<int, int> salvati = stored();
        EXPECT_EQ(visti, salvati);
        EXPECT_EQ(t.recordCount(), kRows + kNuove - 1);
        EXPECT_EQ(visti.value(oltre), 1);
        EXPECT_EQ(visti.value(avanti + kNuove), 1);
        EXPECT_EQ(visti.value(kRows * 10000), 1);
        EXPECT_FALSE(visti.contains(primo));
        EXPECT_FALSE(visti.contains(secondo));

        t.close();
        tr.rollback();
    }
}

TEST_F(LazyTableFixture, CommittingClosesAnOpenCursor)
{
    Table t(&db, &tr);
    open(t);
    ASSERT_FALSE(t.allFetched());
    tr.commit();
    EXPECT_FALSE(t.active());
    open(t);
    EXPECT_EQ(t.recordCount(), kRows);
}

} // namespace
