// The dataset contract on a real query: navigation, locate, filter,
// bookmarks, editing and the order of events.
#include "TestDb.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include <gtest/gtest.h>

using namespace fw;

namespace {

struct DataSetFixture : ::testing::Test {
    testsupport::TempFolder tmp;
    Database db{tmp.file(QStringLiteral("ds.fdb"))};
    Transaction tr{&db};
    Query q{&db, &tr};
    void SetUp() override
    {
        db.createDatabase();
        // QTA is the ID followed by .5, as "%1.5" reuses the first argument: ID 1 holds 1.5, ID 2
        // holds 2.5.
        db.executeImmediate(QStringLiteral("CREATE TABLE A (ID INTEGER, COD VARCHAR(10), DESCR VARCHAR(30), QTA DOUBLE PRECISION)"));
        const char* rows[][3] = {{"1", "ART1", "Penna blu"}, {"2", "ART2", "penna rossa"}, {"3", "CAR1", "Carta A4"},
                                 {"4", "ART3", "Matita"}, {"5", "CAR2", "Carta A3"}};
        Transaction t(&db);
        for (auto& r : rows)
            db.executeImmediate(QStringLiteral("INSERT INTO A VALUES (%1, '%2', '%3', %1.5)").arg(r[0], r[1], r[2]), &t);
        t.commit();
        q.sql().add(QStringLiteral("SELECT * FROM A"));
        q.sql().add(QStringLiteral("ORDER BY ID"));
    }
    // Reads ID of the current record.
    int id() { return q.fieldByName(QStringLiteral("ID"))->asInteger(); }
};

TEST_F(DataSetFixture, NavigationEofBofAndRecNo)
{
    q.open();
    // bof is true right after open, before any move.
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recordCount(), 5);
    QList<int> ids;
    for (q.first(); !q.eof(); q.next()) ids << id();
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(id(), 5) << "past the end stays on the last record";
    q.prior();
    EXPECT_EQ(q.recNo(), 4);
    q.setRecNo(2);
    EXPECT_EQ(id(), 2);
    // last() alone leaves eof true, and prior() on the first record leaves bof true and stays on
    // ID 1.
    q.last();
    EXPECT_TRUE(q.eof());
    q.first();
    q.prior();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(id(), 1);
    EXPECT_THROW(q.fieldByName(QStringLiteral("NOPE")), DbError);
    // findField matches the name regardless of case, while fieldByName throws DbError for an
    // unknown name.
    EXPECT_EQ(q.findField(QStringLiteral("descr")), q.fieldByName(QStringLiteral("DESCR")));
}

TEST_F(DataSetFixture, LocateOptionsAndFailedLocateKeepsPosition)
{
    q.open();
    struct Case { QString fields; QVariant values; LocateOptions opt; int expect; };
    // A partial key that respects case matches only "penna rossa" (ID 2), while a case-insensitive
    // one first meets "Penna blu" (ID 1); several fields are separated by ';' and take a list, the
    // ID is given as the text "4", and QTA 2.5 is ID 2.
    const Case cases[] = {
        {QStringLiteral("COD"), QStringLiteral("CAR1"), 0, 3},
        {QStringLiteral("DESCR"), QStringLiteral("penna"), loPartialKey, 2},
        {QStringLiteral("DESCR"), QStringLiteral("penna"), loPartialKey | loCaseInsensitive, 1},
        {QStringLiteral("DESCR"), QStringLiteral("CARTA a3"), loCaseInsensitive, 5},
        {QStringLiteral("COD;DESCR"), QVariantList{QStringLiteral("CAR2"), QStringLiteral("Carta A3")}, 0, 5},
        {QStringLiteral("ID"), QStringLiteral("4"), 0, 4},
        {QStringLiteral("QTA"), 2.5, 0, 2},
    };
    for (const Case& c : cases) {
        q.first();
        EXPECT_TRUE(q.locate(c.fields, c.values, c.opt)) << c.fields.toStdString();
        EXPECT_EQ(id(), c.expect) << c.fields.toStdString();
    }
    q.setRecNo(3);
    // No row pairs CAR2 with Carta A4, and exact "penna" matches no description, so both fail and
    // record 3 stays current.
    EXPECT_FALSE(q.locate(QStringLiteral("COD;DESCR"), QVariantList{QStringLiteral("CAR2"), QStringLiteral("Carta A4")}));
    EXPECT_FALSE(q.locate(QStringLiteral("DESCR"), QStringLiteral("penna"), 0));
    EXPECT_EQ(id(), 3);
}

TEST_F(DataSetFixture, FilterBookmarksAndEditsInMemory)
{
    q.cachedUpdates = true;
    q.open();
    // Only CAR1 (ID 3) and CAR2 (ID 5) pass; deleting ID 3 leaves ID 5 current, and with the
    // filter off four of the remaining rows count.
    q.onFilterRecord = [](DataSet& ds, bool& accept) { accept = ds.fieldByName(QStringLiteral("COD"))->asString().startsWith(QLatin1String("CAR")); };
    q.setFiltered(true);
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(id(), 3);
    q.next();
    EXPECT_EQ(id(), 5);
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_FALSE(q.locate(QStringLiteral("ID"), 1)) << "a filtered-out record is not found";
    q.first();
    q.deleteRecord();
    EXPECT_EQ(id(), 5);
    EXPECT_EQ(q.recordCount(), 1);
    q.setFiltered(false);
    EXPECT_EQ(q.recordCount(), 4);

    ASSERT_TRUE(q.locate(QStringLiteral("ID"), 4));
    // The bookmark on ID 4 still finds it after a record is inserted before record 1.
    Bookmark b = q.bookmark();
    q.first();
    q.insert();
    q.fieldByName(QStringLiteral("ID"))->setAsInteger(9);
    q.post();
    EXPECT_EQ(q.recNo(), 1) << "insert goes before the current record";
    q.gotoBookmark(b);
    EXPECT_EQ(id(), 4);
    q.edit();
    q.fieldByName(QStringLiteral("DESCR"))->setAsString(QString());
    // After cancel the old text is back and the dataset is browsing, so setting a value throws.
    EXPECT_TRUE(q.fieldByName(QStringLiteral("DESCR"))->isNull()) << "an empty text is stored as NULL";
    q.cancel();
    EXPECT_EQ(q.fieldByName(QStringLiteral("DESCR"))->asString(), QStringLiteral("Matita"));
    EXPECT_THROW(q.fieldByName(QStringLiteral("DESCR"))->setAsString(QStringLiteral("x")), DbError) << "browse state";
}

// Whoever is told of a delete finds the record that takes its place current
// already: the next one, the one before when the last went, none when the
// dataset is left empty.
TEST_F(DataSetFixture, DeleteIsToldWithTheNextRecordCurrent)
{
    struct Seen : DataSetObserver {
        QStringList told;
        void recordDeleted(DataSet* ds, int phys) override
        {
            // Logs the physical index deleted, the current ID or "-" when recNo is 0, and the
            // current index; deleting ID 2 at physical 1 logs 1:3@1.
            told << QStringLiteral("%1:%2@%3").arg(phys).arg(ds->recNo() ? ds->fieldByName(QStringLiteral("ID"))->asString() : QStringLiteral("-"))
                        .arg(ds->currentIndex());
        }
    };
    struct Case { const char* filter; int at; QString told; int after; };
    // With the CAR filter, ID 3 at physical 2 goes and ID 5, once at index 4, is at index 3; when
    // the only shown row goes, recNo is 0 and the index is -1.
    const Case cases[] = {
        {nullptr, 2, QStringLiteral("1:3@1"), 3},   // in the middle: the next one
        {nullptr, 5, QStringLiteral("4:4@3"), 4},   // the last: the one before
        {"CAR", 3, QStringLiteral("2:5@3"), 5},     // filtered: the next one that shows
        {"ART2", 2, QStringLiteral("1:-@-1"), 0},   // the only one shown: none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        // Each case gets a fresh query with the same text and cached updates, so deletes stay in
        // memory and do not pile up across cases.
        Query d(&db, &tr);
        d.sql().setLines(q.sql().lines());
        d.cachedUpdates = true;
        d.open();
        if (c.filter) {
            const QString f = QString::fromLatin1(c.filter);
            d.onFilterRecord = [f](DataSet& ds, bool& accept) { accept = ds.fieldByName(QStringLiteral("COD"))->asString().startsWith(f); };
            d.setFiltered(true);
        }
        ASSERT_TRUE(d.locate(QStringLiteral("ID"), c.at));
        Seen seen;
        d.addObserver(&seen);
        d.deleteRecord();
        // Removed right after the delete, before seen goes out of scope.
        d.removeObserver(&seen);
        EXPECT_EQ(seen.told.join(QLatin1Char(' ')).toStdString(), c.told.toStdString());
        EXPECT_EQ(d.recNo() ? d.fieldByName(QStringLiteral("ID"))->asInteger() : 0, c.after);
    }
}

TEST_F(DataSetFixture, EventsFireInOrderAndChain)
{
    q.cachedUpdates = true;
    QStringList log;
    q.beforeOpen += [&](DataSet&) { log << QStringLiteral("beforeOpen"); };
    q.afterOpen += [&](DataSet&) { log << QStringLiteral("afterOpen"); };
    q.beforeScroll += [&](DataSet&) { log << QStringLiteral("beforeScroll"); };
    q.afterScroll += [&](DataSet&) { log << QStringLiteral("afterScroll"); };
    q.afterScroll += [&](DataSet&) { log << QStringLiteral("afterScroll2"); };
    q.beforeEdit += [&](DataSet&) { log << QStringLiteral("beforeEdit"); };
    q.beforeInsert += [&](DataSet&) { log << QStringLiteral("beforeInsert"); };
    q.open();
    q.next();
    q.edit();
    q.post();
    q.append();
    q.cancel();
    // Opening fires beforeOpen and afterOpen, then both afterScroll handlers in the order they
    // were added; next adds beforeScroll and both afterScroll; post, append's scroll and cancel
    // add nothing but beforeEdit and beforeInsert.
    EXPECT_EQ(log, (QStringList{"beforeOpen", "afterOpen", "afterScroll", "afterScroll2", "beforeScroll", "afterScroll",
                                "afterScroll2", "beforeEdit", "beforeInsert"}));

    // a before-edit handler that aborts leaves the dataset browsing
    q.beforeEdit = [](DataSet&) { throw AbortError(); };
    // Assigning with = replaces all beforeEdit handlers; the AbortError reaches the caller and the
    // dataset stays in Browse.
    EXPECT_THROW(q.edit(), AbortError);
    EXPECT_EQ(q.state(), DataSetState::Browse);
}

TEST_F(DataSetFixture, CalculatedFieldsAndDisabledControls)
{
    Field* calc = q.addCalcField(QStringLiteral("DOPPIO"), FieldType::Float);
    ASSERT_EQ(calc, nullptr) << "fields exist only once the query is open";
    // DOPPIO is twice QTA: 1.5 on the first record gives 3.0, and 5.5 on the last gives 11.0.
    q.onCalcFields += [](DataSet& ds) { ds.fieldByName(QStringLiteral("DOPPIO"))->setAsFloat(ds.fieldByName(QStringLiteral("QTA"))->asFloat() * 2); };
    q.open();
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("DOPPIO"))->asFloat(), 3.0);
    q.last();
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("DOPPIO"))->asFloat(), 11.0);

    struct Obs : DataSetObserver {
        int changed = 0, moves = 0;
        void dataSetChanged(DataSet*) override { ++changed; }
        void scrolled(DataSet*) override { ++moves; }
    } obs;
    q.addObserver(&obs);
    // While controls are disabled, moves notify nothing; enabling them sends one dataSetChanged,
    // and the next move notifies again.
    q.disableControls();
    q.first();
    q.next();
    EXPECT_EQ(obs.moves, 0);
    q.enableControls();
    EXPECT_EQ(obs.changed, 1) << "one refresh when controls come back";
    q.next();
    EXPECT_EQ(obs.moves, 1);
    q.removeObserver(&obs);
}

TEST_F(DataSetFixture, RefreshKeepsTheRowByItsKey)
{
    db.executeImmediate(QStringLiteral("CREATE TABLE K (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10))"));
    Transaction t(&db);
    for (const char* r : {"(1, 'b')", "(2, 'd')", "(3, 'f')"})
        db.executeImmediate(QStringLiteral("INSERT INTO K VALUES ") + QString::fromLatin1(r), &t);
    t.commit();
    // Read committed lets the open query's transaction see the rows t commits, so refresh finds
    // them.
    tr.params() = QStringList{QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")};

    Query k(&db, &tr);
    k.sql().add(QStringLiteral("SELECT NOME, ID FROM K ORDER BY NOME"));
    k.open();
    ASSERT_TRUE(k.locate(QStringLiteral("ID"), 2));
    const Bookmark b = k.bookmark();
    // a row that sorts before it arrives meanwhile
    db.executeImmediate(QStringLiteral("INSERT INTO K VALUES (4, 'a')"), &t);
    t.commit();
    k.refresh();
    EXPECT_EQ(k.fieldByName(QStringLiteral("ID"))->asInteger(), 2) << "same row, though its number changed";
    EXPECT_EQ(k.recNo(), 3);
    EXPECT_TRUE(k.bookmarkValid(b));
    k.first();
    k.gotoBookmark(b);
    EXPECT_EQ(k.fieldByName(QStringLiteral("ID"))->asInteger(), 2);

    // a join has no key of its own: the record number stays
    Query j(&db, &tr);
    j.sql().add(QStringLiteral("SELECT K.ID, A.COD FROM K JOIN A ON A.ID = K.ID ORDER BY K.NOME"));
    j.open();
    j.setRecNo(2);
    // The new pair sorts first through K.NOME '0', yet the record number stays 2, so a different
    // row is now current.
    db.executeImmediate(QStringLiteral("INSERT INTO K VALUES (5, '0')"), &t);
    db.executeImmediate(QStringLiteral("INSERT INTO A (ID, COD) VALUES (5, 'NEW')"), &t);
    t.commit();
    j.refresh();
    EXPECT_EQ(j.recNo(), 2);

    // a table keeps its row by the row's database key
    Table tab(&db, &tr);
    tab.setTableName(QStringLiteral("K"));
    tab.orderBy = QStringLiteral("NOME");
    tab.open();
    ASSERT_TRUE(tab.locate(QStringLiteral("ID"), 3));
    // '1' sorts before every name, yet the table stays on ID 3 after refresh.
    db.executeImmediate(QStringLiteral("INSERT INTO K VALUES (6, '1')"), &t);
    t.commit();
    tab.refresh();
    EXPECT_EQ(tab.fieldByName(QStringLiteral("ID"))->asInteger(), 3);
}

} // namespace
