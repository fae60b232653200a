// The in-memory dataset: record IDs and bookmarks, stored values, loading
// from other datasets (a real query included), sorting, locate, filtering,
// record numbers and the blob stream.
#include "foundation/MemDS.h"
#include "TestDb.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/FormatSettings.h"
#include "fw/platform/Win1252.h"
#include <QCollator>
#include <gtest/gtest.h>

using namespace fw;

namespace {

// Builds a field definition for the fieldDefs() lists below; size is only set for types that take
// a length (text, fixed-point decimals, byte fields), and 0 is the default otherwise.
FieldDef def(const QString& name, FieldType t, int size = 0)
{
    FieldDef d;
    d.name = name;
    d.type = t;
    d.size = size;
    return d;
}

// Runs fn and returns the message of the DbError it throws, or a marker text when nothing is
// thrown; any other exception type passes through and fails the test.
QString messageOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const DbError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// The ID every test expects for the first record of an open, empty dataset; each later record gets
// the previous ID plus one, and the rows() helpers subtract it to get a 1-based insertion number.
constexpr qint64 kFirstId = -2147483647;

// A dataset with a text, an integer and a memo field.
struct MemFixture : ::testing::Test {
    TMemoryData md;
    // Each test starts from the Italian format settings and an open, empty dataset with the fields
    // NOME (text of 20), NUM (integer) and NOTE (memo), in that order.
    void SetUp() override
    {
        FormatSettings::resetItalian();
        md.fieldDefs() = {def(QStringLiteral("NOME"), FieldType::String, 20), def(QStringLiteral("NUM"), FieldType::Integer),
                          def(QStringLiteral("NOTE"), FieldType::Memo)};
        md.open();
    }
    void add(const QVariant& nome, const QVariant& num = QVariant(), const QVariant& note = QVariant())
    {
        // Values go in field order, and any value left out is stored as a null QVariant.
        md.appendRecord({nome, num, note});
    }
    QString nome() { return md.fieldByName(QStringLiteral("NOME"))->asString(); }
    int num() { return md.fieldByName(QStringLiteral("NUM"))->asInteger(); }
    // Reads the stored records in list order, ignoring the filter and the current position, as
    // "NOME/NUM" with "-" for null; for example, a record with NOME "a" and no number reads "a/-".
    QStringList rows()
    {
        QStringList l;
        for (int i = 0; i < md.physicalCount(); ++i) {
            const auto& v = md.physicalRecord(i).values;
            l << (v[0].isNull() ? QStringLiteral("-") : v[0].toString()) + QLatin1Char('/')
                     + (v[1].isNull() ? QStringLiteral("-") : v[1].toString());
        }
        return l;
    }
    // The record IDs in list order, read straight from the stored records.
    QList<qint64> ids()
    {
        QList<qint64> l;
        for (int i = 0; i < md.physicalCount(); ++i) l << md.physicalRecord(i).id;
        return l;
    }
};

// ------------------------------------------------------------ IDs, values

TEST_F(MemFixture, RecordIdsStartFromTheLowestIntegerAndRestartWhenEmptied)
{
    add(QStringLiteral("a"));
    add(QStringLiteral("b"));
    add(QStringLiteral("c"));
    // Three appends get three consecutive IDs.
    EXPECT_EQ(ids(), (QList<qint64>{kFirstId, kFirstId + 1, kFirstId + 2}));
    md.first();
    // Deletes "a", leaving "b" and "c", so the next ID goes on from the highest one handed out and
    // is not reused.
    md.deleteRecord();
    add(QStringLiteral("d"));
    EXPECT_EQ(ids().last(), kFirstId + 3) << "IDs never repeat while records remain";

    // Emptying an open dataset drops every record and restarts the ID counter, so "e" gets the
    // first ID again.
    md.EmptyData();
    EXPECT_EQ(md.recordCount(), 0);
    EXPECT_TRUE(md.eof() && md.bof());
    add(QStringLiteral("e"));
    EXPECT_EQ(ids(), QList<qint64>{kFirstId});

    // "e" is the only record; once it is deleted the dataset is empty and the counter starts over,
    // as it does after emptying.
    md.deleteRecord();
    add(QStringLiteral("f"));
    EXPECT_EQ(ids(), QList<qint64>{kFirstId}) << "deleting the last record restarts the IDs";

    md.close();
    md.EmptyData();   // a closed dataset is left alone
    // Reopening starts with no records, so "g" gets the first ID whatever EmptyData did while the
    // dataset was closed.
    md.open();
    add(QStringLiteral("g"));
    EXPECT_EQ(ids(), QList<qint64>{kFirstId});
}

TEST_F(MemFixture, InsertGoesAtThePositionAndGetsANewId)
{
    add(QStringLiteral("a"));
    add(QStringLiteral("c"));
    // "c" is current, so insert() places the new record before it, at position 2.
    md.last();
    md.insert();
    md.fieldByName(QStringLiteral("NOME"))->setAsString(QStringLiteral("b"));
    md.post();
    EXPECT_EQ(rows(), (QStringList{"a/-", "b/-", "c/-"}));
    EXPECT_EQ(md.recNo(), 2);
    // "b" is the third record created, so its ID is kFirstId + 2 even though it sits in the middle
    // of the list.
    EXPECT_EQ(ids(), (QList<qint64>{kFirstId, kFirstId + 2, kFirstId + 1}));
}

TEST_F(MemFixture, EmptyTextIsNullButZeroIsAValue)
{
    // The first record holds a null string and the integer 0; the second holds an empty string and
    // a null number.
    add(QString(), 0);
    add(QStringLiteral(""), QVariant());
    md.first();
    EXPECT_TRUE(md.fieldByName(QStringLiteral("NOME"))->isNull());
    EXPECT_FALSE(md.fieldByName(QStringLiteral("NUM"))->isNull());
    md.edit();
    md.fieldByName(QStringLiteral("NOME"))->setValue(QString());
    md.post();
    // Assigning a null string in edit mode stores null, just as an empty string does on append.
    EXPECT_TRUE(md.fieldByName(QStringLiteral("NOME"))->isNull());
    md.next();
    EXPECT_TRUE(md.fieldByName(QStringLiteral("NOME"))->isNull());
    EXPECT_TRUE(md.fieldByName(QStringLiteral("NUM"))->isNull());
}

TEST(MemoryData, AutoIncrementCounterGoesOnAcrossEmptyingAndRestartsOnClose)
{
    TMemoryData md;
    md.fieldDefs() = {def(QStringLiteral("CODICE"), FieldType::AutoInc), def(QStringLiteral("NOME"), FieldType::String, 10),
                      def(QStringLiteral("ALTRO"), FieldType::AutoInc)};
    md.open();
    // CODICE is given 99 and ALTRO is left out; both are filled from the counter, which gives 1
    // for this record.
    md.appendRecord({99, QStringLiteral("a")});
    md.appendRecord({QVariant(), QStringLiteral("b")});
    EXPECT_EQ(md.fieldByName(QStringLiteral("CODICE"))->asInteger(), 2);
    EXPECT_EQ(md.fieldByName(QStringLiteral("ALTRO"))->asInteger(), 2) << "every auto-increment field gets the same value";
    md.first();
    EXPECT_EQ(md.fieldByName(QStringLiteral("CODICE"))->asInteger(), 1) << "a given value is replaced";
    md.edit();
    md.fieldByName(QStringLiteral("NOME"))->setAsString(QStringLiteral("z"));
    md.post();
    EXPECT_EQ(md.fieldByName(QStringLiteral("CODICE"))->asInteger(), 1) << "editing keeps the value";

    // Emptying keeps the counter at 3, so the first new record gets 3 and not 1.
    md.EmptyData();
    md.appendRecord({QVariant(), QStringLiteral("c")});
    EXPECT_EQ(md.fieldByName(QStringLiteral("CODICE"))->asInteger(), 3);
    md.close();
    // AutoIncValue is the next value to hand out; closing resets it to 1, and the first record
    // after reopening gets 1.
    EXPECT_EQ(md.AutoIncValue(), 1);
    md.open();
    md.appendRecord({QVariant(), QStringLiteral("d")});
    EXPECT_EQ(md.fieldByName(QStringLiteral("CODICE"))->asInteger(), 1);

    TMemoryData plain;
    plain.fieldDefs() = {def(QStringLiteral("N"), FieldType::Integer)};
    plain.open();
    // The dataset has no auto-increment field, so appending a record leaves the counter at 1.
    plain.appendRecord({5});
    EXPECT_EQ(plain.AutoIncValue(), 1) << "no auto-increment field, no step";
}

TEST(MemoryData, FailureMessages)
{
    TMemoryData md;
    md.fieldDefs() = {def(QStringLiteral("A"), FieldType::String, 10), def(QStringLiteral("B"), FieldType::FMTBcd)};
    // An FMTBcd field is refused when the dataset opens; the error names the field, and the
    // dataset stays closed.
    EXPECT_EQ(messageOf([&] { md.open(); }), QStringLiteral("Field 'B' is of an unknown type"));
    EXPECT_FALSE(md.active());

    md.fieldDefs() = {def(QStringLiteral("A"), FieldType::String, 10)};
    md.open();
    md.appendRecord({QStringLiteral("x")});
    Field* a = md.fieldByName(QStringLiteral("A"));
    // The dataset is open but in browse mode, so setting a value is refused.
    EXPECT_EQ(messageOf([&] { a->setAsString(QStringLiteral("y")); }), QStringLiteral("Dataset not in edit or insert mode"));
    a->readOnly = true;
    md.edit();
    // In edit mode, a read-only field is still refused; the message uses the field's name.
    EXPECT_EQ(messageOf([&] { a->setAsString(QStringLiteral("y")); }), QStringLiteral("Field 'A' cannot be modified"));
    md.cancel();
    // Only one ID has been handed out, so kFirstId + 7 matches no record.
    EXPECT_EQ(messageOf([&] { md.gotoBookmark(QVariant::fromValue<qint64>(kFirstId + 7)); }), QStringLiteral("No data found"));
    // The dataset is open, so the structure copy is refused before anything changes.
    EXPECT_EQ(messageOf([&] { md.CopyFieldStructure(nullptr); }),
              QStringLiteral("Cannot perform this operation on an open dataset"));
    EXPECT_EQ(md.fieldCount(), 1) << "a refused copy leaves the structure";
    EXPECT_EQ(a->asString(), QStringLiteral("x"));
}

// ------------------------------------------------------------ bookmarks, record numbers

TEST_F(MemFixture, BookmarksAreRecordIds)
{
    // An empty dataset has no current record, so its bookmark is not valid.
    EXPECT_FALSE(md.bookmarkValid(md.bookmark()));
    add(QStringLiteral("b"), 2);
    add(QStringLiteral("a"), 1);
    add(QStringLiteral("c"), 3);
    md.first();
    // "b" was appended first, so its bookmark is the first ID, kFirstId.
    const Bookmark b = md.bookmark();
    EXPECT_EQ(b.toLongLong(), kFirstId);
    // Sorts ascending by NOME to a, b, c: "b" moves to position 2, but its ID and so its bookmark
    // stay the same.
    md.SortByFields(QStringLiteral("NOME"), false, false);
    md.last();
    ASSERT_TRUE(md.bookmarkValid(b)) << "valid across sorting";
    md.gotoBookmark(b);
    EXPECT_EQ(nome(), QStringLiteral("b"));
    EXPECT_EQ(md.recNo(), 2);

    EXPECT_FALSE(md.bookmarkValid(QVariant::fromValue<qint64>(TMemoryData::kNoRecordId)));
    // Three IDs have been handed out, kFirstId to kFirstId + 2, so the next one is not valid yet.
    EXPECT_FALSE(md.bookmarkValid(QVariant::fromValue<qint64>(kFirstId + 3))) << "above the last ID";
    // Deletes "b", the record the bookmark just moved to.
    md.deleteRecord();
    EXPECT_FALSE(md.bookmarkValid(b)) << "its record is gone";

    // CompareBookmarks orders bookmarks by ID, and an empty bookmark sorts before any other; these
    // two need not belong to live records.
    const Bookmark lo = QVariant::fromValue<qint64>(kFirstId), hi = QVariant::fromValue<qint64>(kFirstId + 2);
    EXPECT_EQ(md.CompareBookmarks(lo, hi), -1);
    EXPECT_EQ(md.CompareBookmarks(hi, lo), 1);
    EXPECT_EQ(md.CompareBookmarks(hi, hi), 0);
    EXPECT_EQ(md.CompareBookmarks(Bookmark(), lo), -1);
    EXPECT_EQ(md.CompareBookmarks(lo, Bookmark()), 1);
    EXPECT_EQ(md.CompareBookmarks(Bookmark(), Bookmark()), 0);
    md.close();
    EXPECT_FALSE(md.bookmarkValid(hi)) << "only while open";
}

TEST_F(MemFixture, RecordNumbers)
{
    // An empty dataset reports record number 0.
    EXPECT_EQ(md.recNo(), 0);
    for (int i = 1; i <= 4; ++i) add(QStringLiteral("r%1").arg(i), i);
    md.setRecNo(3);
    EXPECT_EQ(num(), 3);
    EXPECT_EQ(md.recNo(), 3);
    // 0, -1 and 5 all fall outside 1..4 for four records.
    for (int bad : {0, -1, 5})
        md.setRecNo(bad);
    EXPECT_EQ(num(), 3) << "outside 1..count is ignored";

    // Shows only the even NUM values, 2 and 4; switching filtering on makes NUM 2 current, and it
    // sits at position 2 among all four records.
    md.onFilterRecord = [](DataSet& ds, bool& accept) { accept = ds.fieldByName(QStringLiteral("NUM"))->asInteger() % 2 == 0; };
    md.setFiltered(true);
    EXPECT_EQ(md.recordCount(), 4) << "filtering does not reduce the count";
    EXPECT_EQ(md.recNo(), 2) << "the record's place in the list";
    md.setRecNo(3);
    // Position 3 holds NUM 3, which the filter hides, so the call is ignored and NUM 2 stays
    // current; position 4 holds NUM 4, which passes.
    EXPECT_EQ(num(), 2) << "a hidden record cannot become current";
    md.setRecNo(4);
    EXPECT_EQ(num(), 4);
}

TEST_F(MemFixture, Capacity)
{
    // Capacity only has to be at least the requested value when growing.
    md.SetCapacity(1000);
    EXPECT_GE(md.Capacity(), 1000);
    add(QStringLiteral("a"));
    add(QStringLiteral("b"));
    // With two records held, shrinking to 10 sets the capacity to exactly 10, while a value below
    // the record count is ignored and the records stay as they were.
    md.SetCapacity(10);
    EXPECT_EQ(md.Capacity(), 10);
    md.SetCapacity(1);   // below the count: ignored
    EXPECT_EQ(md.Capacity(), 10);
    EXPECT_EQ(rows(), (QStringList{"a/-", "b/-"}));
}

// ------------------------------------------------------------ structure and loading

struct LoadFixture : ::testing::Test {
    TMemoryData src, dst;
    // The source holds ten records: COD 1..10, DESCR "Articolo n", a two-decimal PREZZO of n *
    // 1.25, and a memo "nota n".
    void SetUp() override
    {
        FormatSettings::resetItalian();
        src.fieldDefs() = {def(QStringLiteral("COD"), FieldType::Integer), def(QStringLiteral("DESCR"), FieldType::String, 30),
                           def(QStringLiteral("PREZZO"), FieldType::BCD, 2), def(QStringLiteral("TESTO"), FieldType::Memo)};
        src.open();
        for (int i = 1; i <= 10; ++i)
            src.appendRecord({i, QStringLiteral("Articolo %1").arg(i), i * 1.25, QStringLiteral("nota %1").arg(i)});
    }
    // Walks md from the first record to eof and collects COD, which also moves md's current
    // record.
    QList<int> codes(TMemoryData& md)
    {
        QList<int> l;
        for (md.first(); !md.eof(); md.next()) l << md.fieldByName(QStringLiteral("COD"))->asInteger();
        return l;
    }
};

TEST_F(LoadFixture, CountAndPosition)
{
    struct Case { int startRecNo; int count; QList<int> expect; };
    // Each case is {source record number, count, CODs expected}: loading starts at the source's
    // current record, a positive count caps how many are copied, and a count of 0 or less copies
    // the whole source from its first record; at 8 with count 5 only 8, 9 and 10 remain.
    const Case cases[] = {
        {3, 5, {3, 4, 5, 6, 7}},
        {8, 5, {8, 9, 10}},
        {6, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {6, -3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {1, 1, {1}},
    };
    for (const Case& c : cases) {
        src.setRecNo(c.startRecNo);
        // Mode 0 replaces dst's records on every call, so the cases do not add up, and the return
        // value is the number of records loaded.
        EXPECT_EQ(dst.LoadRecordsFromDataSet(&src, c.count, 0), c.expect.size()) << c.startRecNo << "/" << c.count;
        EXPECT_EQ(dst.recNo(), c.expect.size()) << "ends on the last record";
        EXPECT_EQ(codes(dst), c.expect) << c.startRecNo << "/" << c.count;
    }
    // The last case left only COD 1 in dst, so its price is 1 * 1.25 = 1.25.
    dst.last();
    EXPECT_EQ(dst.fieldByName(QStringLiteral("DESCR"))->asString(), QStringLiteral("Articolo 1"));
    EXPECT_DOUBLE_EQ(dst.fieldByName(QStringLiteral("PREZZO"))->asFloat(), 1.25);
    EXPECT_EQ(dst.fieldByName(QStringLiteral("TESTO"))->asString(), QStringLiteral("nota 1"));
}

TEST_F(LoadFixture, FromItselfNothingHappens)
{
    src.setRecNo(4);
    // Loading a dataset into itself does nothing in either mode: it returns 0 and keeps the
    // records and position.
    EXPECT_EQ(src.LoadRecordsFromDataSet(&src, 0, 0), 0);
    EXPECT_EQ(src.recordCount(), 10);
    EXPECT_EQ(src.recNo(), 4);
    EXPECT_EQ(src.LoadRecordsFromDataSet(&src, 3, 1), 0);
    EXPECT_EQ(src.recordCount(), 10);
}

TEST_F(LoadFixture, ModeZeroReplacesStructureAndRecords)
{
    dst.fieldDefs() = {def(QStringLiteral("X"), FieldType::Integer)};
    dst.open();
    dst.appendRecord({42});
    dst.SortByFields(QStringLiteral("X"), false, false);
    // This filter rejects every record, and together with the sort it tests that mode 0 clears
    // both.
    dst.onFilterRecord = [](DataSet&, bool& accept) { accept = false; };
    dst.setFiltered(true);
    // Mode 0 takes the source's field names, types and sizes, replacing the single X field.
    EXPECT_EQ(dst.LoadRecordsFromDataSet(&src, 0, 0), 10);
    EXPECT_EQ(dst.fieldNames(), (QStringList{"COD", "DESCR", "PREZZO", "TESTO"}));
    EXPECT_EQ(dst.fieldByName(QStringLiteral("PREZZO"))->dataType(), FieldType::BCD);
    EXPECT_EQ(dst.fieldByName(QStringLiteral("DESCR"))->size(), 30);
    EXPECT_EQ(dst.recordCount(), 10);
    EXPECT_FALSE(dst.Filtered()) << "loading switches filtering off";
    EXPECT_TRUE(dst.SortFields().isEmpty()) << "loading drops the sort index";
    // The loaded records get fresh IDs from kFirstId.
    EXPECT_EQ(dst.physicalRecord(0).id, kFirstId);
}

TEST_F(LoadFixture, ModeOneAppendsByFieldName)
{
    // dst names its text field in lower case, adds EXTRA, which the source lacks, and declares COD
    // as a large integer where the source has an integer.
    dst.fieldDefs() = {def(QStringLiteral("descr"), FieldType::String, 30), def(QStringLiteral("EXTRA"), FieldType::Integer),
                       def(QStringLiteral("COD"), FieldType::Largeint)};
    dst.open();
    dst.appendRecord({QStringLiteral("prima"), 7, 0});
    dst.fieldByName(QStringLiteral("COD"))->readOnly = true;
    // Mode 1 starts at source record 9 with count 5, but only records 9 and 10 remain, so 2 are
    // appended after the existing record.
    src.setRecNo(9);
    EXPECT_EQ(dst.LoadRecordsFromDataSet(&src, 5, 1), 2);
    EXPECT_EQ(dst.fieldCount(), 3) << "the structure stays";
    EXPECT_TRUE(dst.fieldByName(QStringLiteral("COD"))->readOnly) << "read-only flags come back";
    EXPECT_EQ(dst.recordCount(), 3);
    dst.first();
    EXPECT_EQ(dst.fieldByName(QStringLiteral("EXTRA"))->asInteger(), 7);
    dst.next();
    // The lower-case "descr" receives DESCR, so fields are matched by name regardless of case.
    EXPECT_EQ(dst.fieldByName(QStringLiteral("descr"))->asString(), QStringLiteral("Articolo 9"));
    EXPECT_EQ(dst.fieldByName(QStringLiteral("COD"))->asLargeInt(), 9) << "a read-only field is loaded too";
    EXPECT_TRUE(dst.fieldByName(QStringLiteral("EXTRA"))->isNull()) << "fields missing in the source stay null";
    EXPECT_EQ(src.recNo(), 10) << "the source is left where the copy stopped";
}

TEST_F(LoadFixture, ClosedSourceIsOpenedAndClosedAgain)
{
    TMemoryData empty;
    // This dataset is never opened and holds no records.
    empty.fieldDefs() = {def(QStringLiteral("COD"), FieldType::Integer)};
    // The closed source is opened to read its structure, gives no records, and is closed again;
    // dst is opened with that structure.
    EXPECT_EQ(dst.LoadRecordsFromDataSet(&empty, 0, 0), 0);
    EXPECT_FALSE(empty.active());
    EXPECT_TRUE(dst.active());
    EXPECT_EQ(dst.fieldNames(), QStringList{"COD"});
}

TEST(MemoryData, CopyFieldStructureKeepsOnlyStoredTypes)
{
    TMemoryData src;
    // The FMTBcd and Unknown fields are not stored types and are dropped, while the text, graphic
    // and date fields are kept.
    src.fieldDefs() = {def(QStringLiteral("A"), FieldType::String, 5), def(QStringLiteral("B"), FieldType::FMTBcd),
                       def(QStringLiteral("C"), FieldType::Graphic), def(QStringLiteral("D"), FieldType::Unknown),
                       def(QStringLiteral("E"), FieldType::Date)};
    TMemoryData dst;
    dst.fieldDefs() = {def(QStringLiteral("OLD"), FieldType::Integer)};
    // Both the defined field and the calculated field are replaced by the copied structure.
    dst.addCalcField(QStringLiteral("CALC"), FieldType::Integer);
    dst.CopyFieldStructure(&src);
    EXPECT_EQ(dst.fieldNames(), (QStringList{"A", "C", "E"}));
    dst.open();
    // The graphic field C holds raw bytes, and they come back unchanged.
    dst.appendRecord({QStringLiteral("x"), QByteArray("\x01\x02", 2), QDate(2024, 2, 29)});
    EXPECT_EQ(dst.fieldByName(QStringLiteral("C"))->asBytes(), QByteArray("\x01\x02", 2));
    dst.close();
    // On a closed dataset, copying from no source leaves no fields at all.
    dst.CopyFieldStructure(nullptr);
    EXPECT_EQ(dst.fieldCount(), 0);
}

// A real database query as the source.
TEST(MemoryData, LoadsFromADatabaseQuery)
{
    FormatSettings::resetItalian();
    testsupport::TempFolder tmp;
    Database db(tmp.file(QStringLiteral("memds.fdb")));
    db.createDatabase();
    db.executeImmediate(QStringLiteral(
        "CREATE TABLE ART (ID INTEGER NOT NULL, CODICE VARCHAR(20), PREZZO NUMERIC(15,2), DATA DATE, NOTE BLOB SUB_TYPE 1)"));
    {
        Transaction t(&db);
        for (int i = 1; i <= 6; ++i)
            db.executeImmediate(QStringLiteral("INSERT INTO ART VALUES (%1, 'ART%1', %1.50, '2024-03-0%1', 'nota ´%1´')").arg(i), &t);
        db.executeImmediate(QStringLiteral("INSERT INTO ART VALUES (7, NULL, NULL, NULL, NULL)"), &t);
        t.commit();
    }
    Transaction tr(&db);
    Query q(&db, &tr);
    q.sql().add(QStringLiteral("SELECT * FROM ART"));
    q.sql().add(QStringLiteral("ORDER BY ID"));

    TMemoryData md;
    // The query has not been opened, so loading opens it, copies all seven rows in ID order and
    // closes it again.
    EXPECT_EQ(md.LoadRecordsFromDataSet(&q, 0, 0), 7);
    EXPECT_FALSE(q.active()) << "a closed source is closed again";
    EXPECT_EQ(md.fieldNames(), (QStringList{"ID", "CODICE", "PREZZO", "DATA", "NOTE"}));
    // NUMERIC(15,2) arrives as BCD and a text BLOB as Memo.
    EXPECT_EQ(md.fieldByName(QStringLiteral("PREZZO"))->dataType(), FieldType::BCD);
    EXPECT_EQ(md.fieldByName(QStringLiteral("NOTE"))->dataType(), FieldType::Memo);
    md.first();
    EXPECT_EQ(md.fieldByName(QStringLiteral("CODICE"))->asString(), QStringLiteral("ART1"));
    EXPECT_DOUBLE_EQ(md.fieldByName(QStringLiteral("PREZZO"))->asFloat(), 1.5);
    EXPECT_EQ(md.fieldByName(QStringLiteral("DATA"))->asDate(), QDate(2024, 3, 1));
    EXPECT_EQ(md.fieldByName(QStringLiteral("NOTE"))->asString(), QStringLiteral("nota ´1´"));
    md.last();
    EXPECT_TRUE(md.fieldByName(QStringLiteral("CODICE"))->isNull());
    EXPECT_TRUE(md.fieldByName(QStringLiteral("PREZZO"))->isNull());

    // an open source: from its current row, and it stays open
    q.open();
    // With the query open and on row 5, mode 1 count 2 appends rows 5 and 6 to the seven loaded
    // earlier, giving 9, and ends with ID 6 current.
    q.setRecNo(5);
    EXPECT_EQ(md.LoadRecordsFromDataSet(&q, 2, 1), 2);
    EXPECT_TRUE(q.active());
    EXPECT_EQ(md.recordCount(), 9);
    EXPECT_EQ(md.fieldByName(QStringLiteral("ID"))->asInteger(), 6);

    // Descending by price, the two records with ID 6 (price 6.50) come first and the null-price
    // record with ID 7 comes last.
    md.SortByFields(QStringLiteral("PREZZO"), false, true);
    md.first();
    EXPECT_EQ(md.fieldByName(QStringLiteral("ID"))->asInteger(), 6);
    md.last();
    EXPECT_EQ(md.fieldByName(QStringLiteral("ID"))->asInteger(), 7) << "null last when descending";
}

// ------------------------------------------------------------ sorting

struct SortFixture : ::testing::Test {
    TMemoryData md;
    // A and B are the sort keys in most tests; M (memo) and CALC (calculated) exist to be refused;
    // IMPORTO, BYTES and V test the other comparisons. The dataset is only opened by fill() or by
    // the test.
    void SetUp() override
    {
        FormatSettings::resetItalian();
        md.fieldDefs() = {def(QStringLiteral("A"), FieldType::String, 10), def(QStringLiteral("B"), FieldType::Integer),
                          def(QStringLiteral("M"), FieldType::Memo), def(QStringLiteral("IMPORTO"), FieldType::BCD, 2),
                          def(QStringLiteral("BYTES"), FieldType::VarBytes, 4), def(QStringLiteral("V"), FieldType::Variant)};
        md.addCalcField(QStringLiteral("CALC"), FieldType::Integer);
    }
    // Opens the dataset and appends one record per pair into A and B, leaving the other fields
    // null.
    void fill(const QList<QPair<QVariant, QVariant>>& ab)
    {
        md.open();
        for (const auto& p : ab) md.appendRecord({p.first, p.second});
    }
    // "A/B#n" per record in list order, n = insertion order (1-based)
    QStringList rows()
    {
        QStringList l;
        for (int i = 0; i < md.physicalCount(); ++i) {
            const auto& r = md.physicalRecord(i);
            const auto& v = r.values;
            l << (v[0].isNull() ? QStringLiteral("-") : v[0].toString()) + QLatin1Char('/')
                     + (v[1].isNull() ? QStringLiteral("-") : v[1].toString()) + QLatin1Char('#')
                     + QString::number(r.id - kFirstId + 1);
        }
        return l;
    }
};

TEST_F(SortFixture, TwoKeysWithNullsBothDirections)
{
    fill({{"b", 2}, {"a", QVariant()}, {QVariant(), 5}, {"b", 1}, {"a", 3}, {"b", 2}, {QVariant(), QVariant()}});
    // Ascending puts a null A first and a null B first within equal A, and the two equal "b/2"
    // records keep insertion order, #1 before #6.
    md.SortByFields(QStringLiteral("A;B"), false, false);
    EXPECT_EQ(rows(), (QStringList{"-/-#7", "-/5#3", "a/-#2", "a/3#5", "b/1#4", "b/2#1", "b/2#6"}));
    // Descending is the exact reverse of the ascending order, ties and nulls included.
    md.SortByFields(QStringLiteral("A;B"), false, true);
    EXPECT_EQ(rows(), (QStringList{"b/2#6", "b/2#1", "b/1#4", "a/3#5", "a/-#2", "-/5#3", "-/-#7"}))
        << "descending: equal A in descending B, equal records in reverse insertion order, nulls last";
    // The key list given as "A;B" is split on ';'.
    EXPECT_EQ(md.SortFields(), (QStringList{"A", "B"}));
    EXPECT_TRUE(md.SortDescending());
    EXPECT_FALSE(md.SortCaseInsensitive());
}

TEST_F(SortFixture, CaseInsensitiveTiesKeepInsertionOrder)
{
    fill({{"abc", 1}, {"b", 2}, {"ABC", 3}, {"Abc", 4}, {"à", 5}, {"a", 6}});
    // Without case, "abc", "ABC" and "Abc" compare equal and keep insertion order #1, #3, #4,
    // while "a" and "à" differ by the accent, so "a" (#6) comes before "à" (#5).
    md.SortByFields(QStringLiteral("A"), true, false);
    EXPECT_EQ(rows(), (QStringList{"a/6#6", "à/5#5", "abc/1#1", "ABC/3#3", "Abc/4#4", "b/2#2"}));

    md.SortByFields(QStringLiteral("A"), false, false);
    // the locale's case-sensitive order, not code points: every "abc" before "b"
    QCollator c(QLocale(QLocale::Italian, QLocale::Italy));
    c.setCaseSensitivity(Qt::CaseSensitive);
    QStringList expect{"abc", "b", "ABC", "Abc", "à", "a"};
    // The six texts differ even with case, so sorting them with the collator gives a single order
    // for the test to match.
    std::sort(expect.begin(), expect.end(), [&](const QString& x, const QString& y) { return c.compare(x, y) < 0; });
    QStringList got;
    for (const QString& r : rows()) got << r.section(QLatin1Char('/'), 0, 0);
    EXPECT_EQ(got, expect);
    EXPECT_EQ(got.last(), QStringLiteral("b"));
}

// Text keys order as the Italian collator compares, with and without case,
// descending too: accents, case, punctuation, digits, ligatures, a combining
// accent, texts equal but for case (insertion order between them).
TEST_F(SortFixture, TextKeysOrderAsTheCollatorCompares)
{
    md.fieldDefs()[0].size = 20;
    const QStringList testi{"b", "à", "A", "a", "Abc", "abc", "ABC", "e", "é", "è", "É", "E", "z", "Zeta", "zeta",
                            "10", "2", "1", "-a", "a-b", "a b", "ab", "æ", "ß", "ss", "Ärger", "arg",
                            QStringLiteral("o\u0308"), QStringLiteral("\u00f6"), "o", "'x", "#", "Ø"};
    QList<QPair<QVariant, QVariant>> righe;
    // B holds each text's index so that rows stay distinct.
    for (int i = 0; i < testi.size(); ++i) righe.append({testi[i], i});
    fill(righe);
    for (bool senzaMaiuscole : {false, true}) {
        for (bool discendente : {false, true}) {
            SCOPED_TRACE(testing::Message() << "case insensitive " << senzaMaiuscole << ", descending " << discendente);
            QCollator c(QLocale(QLocale::Italian, QLocale::Italy));
            c.setCaseSensitivity(senzaMaiuscole ? Qt::CaseInsensitive : Qt::CaseSensitive);
            QStringList attesi = testi;
            // A stable sort keeps texts the collator calls equal in input order, which matches the
            // order in which they were inserted; reversing it for descending also reverses those
            // ties, as the descending rule in the two-key test requires.
            std::stable_sort(attesi.begin(), attesi.end(),
                             [&](const QString& x, const QString& y) { return c.compare(x, y) < 0; });
            if (discendente) std::reverse(attesi.begin(), attesi.end());
            md.SortByFields(QStringLiteral("A"), senzaMaiuscole, discendente);
            QStringList visti;
            for (int i = 0; i < md.physicalCount(); ++i) visti << md.physicalRecord(i).values[0].toString();
            EXPECT_EQ(visti, attesi);
        }
    }
}

TEST_F(SortFixture, CurrentRecordStaysCurrent)
{
    fill({{"c", 1}, {"a", 2}, {"b", 3}});
    // Appended order is c, a, b, so first() makes "c" current.
    md.first();   // "c"
    md.SortByFields(QStringLiteral("A"), false, false);
    EXPECT_EQ(md.fieldByName(QStringLiteral("A"))->asString(), QStringLiteral("c"));
    // After sorting, "c" is still current but is now third, and prior() follows the new order to
    // "b".
    EXPECT_EQ(md.recNo(), 3);
    md.prior();
    EXPECT_EQ(md.fieldByName(QStringLiteral("A"))->asString(), QStringLiteral("b"));
}

TEST_F(SortFixture, RefusedFieldsKeepTheOrder)
{
    // A lookup field added to the definitions before opening, to show that such fields are refused
    // as sort keys.
    md.fieldDefs().append(def(QStringLiteral("LK"), FieldType::Integer));
    md.fieldDefs().last().kind = FieldKind::Lookup;
    fill({{"b", 1}, {"a", 2}});
    const QStringList before = rows();
    struct Case { QString names; QString message; };
    // Memo, calculated and lookup fields are refused as keys, as is an unknown name; with "A;CALC"
    // the valid first key does not lead to a partial sort.
    const Case cases[] = {
        {QStringLiteral("M"), QStringLiteral("Type mismatch for field 'M'")},
        {QStringLiteral("A;CALC"), QStringLiteral("Type mismatch for field 'CALC'")},
        {QStringLiteral("LK"), QStringLiteral("Type mismatch for field 'LK'")},
        {QStringLiteral("A;NOPE"), QStringLiteral("Field 'NOPE' not found")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(messageOf([&] { md.SortByFields(c.names, false, false); }), c.message);
        EXPECT_EQ(rows(), before);
    }
}

TEST_F(SortFixture, EmptyOrClosedDatasetSortsSilently)
{
    md.open();
    md.appendRecord({QStringLiteral("b")});
    md.appendRecord({QStringLiteral("a")});
    // Closing discards the records, so after reopening the dataset is empty; sorting it closed or
    // empty throws nothing.
    md.close();
    EXPECT_NO_THROW(md.SortByFields(QStringLiteral("A"), false, false)) << "closed";
    md.open();
    EXPECT_NO_THROW(md.SortByFields(QStringLiteral("A;B"), true, true));
    EXPECT_EQ(md.recordCount(), 0);
}

TEST_F(SortFixture, FixedPointBytesAndVariants)
{
    md.open();
    const double amounts[] = {10.5, -3.25, 100, 2, -3.26};
    const QByteArray bytes[] = {QByteArray("\x80", 1), QByteArray("\x01\x02", 2), QByteArray("\x01", 1),
                                QByteArray("\x7f", 1), QByteArray("\x01\x01", 2)};
    // B holds the index 0..4, V holds 5 - i, and M stays null.
    for (int i = 0; i < 5; ++i) md.appendRecord({QVariant(), i, QVariant(), amounts[i], bytes[i], 5 - i});
    auto column = [&](int idx) {
        QStringList l;
        for (int i = 0; i < md.physicalCount(); ++i) l << md.physicalRecord(i).values[idx].toString();
        return l;
    };
    md.SortByFields(QStringLiteral("IMPORTO"), false, false);
    // Ascending amounts are -3.26 (4), -3.25 (1), 2 (3), 10.5 (0) and 100 (2).
    EXPECT_EQ(column(1), (QStringList{"4", "1", "3", "0", "2"})) << "fixed-point values compare as numbers";
    md.SortByFields(QStringLiteral("BYTES"), false, false);
    // The single byte 01 (2) comes before 01 01 (4), a prefix before the longer value; 7f (3)
    // comes before 80 (0), so bytes are compared unsigned.
    EXPECT_EQ(column(1), (QStringList{"2", "4", "1", "3", "0"})) << "bytes compare byte by byte, unsigned";
    md.SortByFields(QStringLiteral("V"), false, true);
    // Although V holds different numbers, descending by V gives only the reversed insertion order.
    EXPECT_EQ(column(1), (QStringList{"4", "3", "2", "1", "0"})) << "variants are all equal: reverse insertion order";
}

TEST(MemoryData, SortsOtherTypes)
{
    TMemoryData md;
    md.fieldDefs() = {def(QStringLiteral("D"), FieldType::Date), def(QStringLiteral("T"), FieldType::DateTime),
                      def(QStringLiteral("F"), FieldType::Boolean), def(QStringLiteral("L"), FieldType::Largeint),
                      def(QStringLiteral("N"), FieldType::Integer)};
    md.open();
    md.appendRecord({QDate(2024, 5, 1), QDateTime(QDate(2024, 1, 1), QTime(12, 0)), true, 5000000000LL, 1});
    md.appendRecord({QDate(2023, 5, 1), QDateTime(QDate(2024, 1, 1), QTime(8, 0)), false, -1LL, 2});
    md.appendRecord({QDate(2024, 1, 9), QDateTime(QDate(2025, 1, 1), QTime(0, 0)), true, 7LL, 3});
    auto order = [&](const char* f, bool desc) {
        md.SortByFields(QString::fromLatin1(f), false, desc);
        QList<int> l;
        // Column 4 (N) is each record's insertion number, 1..3.
        for (int i = 0; i < md.physicalCount(); ++i) l << md.physicalRecord(i).values[4].toInt();
        return l;
    };
    // 2023-05-01 (2), 2024-01-09 (3), 2024-05-01 (1); the times order 08:00 (2), 12:00 (1), then
    // the next year (3); false (2) comes before the two trues in insertion order.
    EXPECT_EQ(order("D", false), (QList<int>{2, 3, 1}));
    EXPECT_EQ(order("T", false), (QList<int>{2, 1, 3}));
    EXPECT_EQ(order("F", false), (QList<int>{2, 1, 3}));
    // Descending, 5000000000 (1) comes before 7 (3) and -1 (2), so large integers are compared in
    // full and not cut to 32 bits.
    EXPECT_EQ(order("L", true), (QList<int>{1, 3, 2}));
}

// ------------------------------------------------------------ locate

TEST_F(MemFixture, LocateCases)
{
    add(QStringLiteral("ABCD"), 1);
    add(QStringLiteral("abx"), 2);
    add(QStringLiteral("AB"), 3);
    add(QStringLiteral("XY"), 4);
    add(QStringLiteral("AB"), 5);
    // NUM is each record's position, so num() tells which record was found.
    add(QStringLiteral("ZZ"), 6);   // current before each search, matches none
    struct Case { QString fields; QVariant values; LocateOptions opt; int expect; };
    // Each case is {fields, values, options, NUM found}: a partial "AB" first matches "ABCD",
    // while an exact "AB" skips it and finds record 3; the field name "nome" matches NOME
    // regardless of case; and "4" and 4.0 are converted to the integer field's type.
    const Case cases[] = {
        {QStringLiteral("NOME"), QStringLiteral("AB"), loPartialKey, 1},
        {QStringLiteral("NOME"), QStringLiteral("AB"), 0, 3},
        {QStringLiteral("NOME"), QStringLiteral("abcd"), loCaseInsensitive, 1},
        {QStringLiteral("NOME"), QStringLiteral("ABX"), loCaseInsensitive | loPartialKey, 2},
        {QStringLiteral("nome;NUM"), QVariantList{QStringLiteral("AB"), 5}, 0, 5},
        {QStringLiteral("NUM"), QStringLiteral("4"), 0, 4},
        {QStringLiteral("NUM"), 4.0, 0, 4},
    };
    for (const Case& c : cases) {
        // Makes "ZZ" current, so each search has to move away from it.
        md.last();
        EXPECT_TRUE(md.locate(c.fields, c.values, c.opt)) << c.fields.toStdString() << " " << c.values.toString().toStdString();
        EXPECT_EQ(num(), c.expect) << c.fields.toStdString() << " " << c.values.toString().toStdString();
    }
    // Record 3 already matches a partial "AB"; it is kept rather than moving to "ABCD" at position
    // 1.
    md.setRecNo(3);
    ASSERT_TRUE(md.locate(QStringLiteral("NOME"), QStringLiteral("AB"), loPartialKey));
    EXPECT_EQ(num(), 3) << "the current record is tested first";
}

TEST_F(MemFixture, FailedLocateKeepsThePositionAndEventsFire)
{
    EXPECT_FALSE(md.locate(QStringLiteral("NOME"), QStringLiteral("A"), 0)) << "empty dataset";
    add(QStringLiteral("ABCD"), 1);
    add(QStringLiteral("EF"), 2);
    md.last();
    QStringList log;
    md.beforeScroll += [&](DataSet&) { log << QStringLiteral("before"); };
    md.afterScroll += [&](DataSet&) { log << QStringLiteral("after"); };
    // Neither "ABCD" nor "EF" equals "AB" as a whole, even ignoring case.
    EXPECT_FALSE(md.locate(QStringLiteral("NOME"), QStringLiteral("AB"), loCaseInsensitive));
    EXPECT_FALSE(md.locate(QStringLiteral("NUM"), QStringLiteral("abc"), 0)) << "an unconvertible key matches nothing";
    EXPECT_EQ(num(), 2);
    // A failed locate fires beforeScroll but not afterScroll and leaves NUM 2 current; a
    // successful one fires both.
    EXPECT_EQ(log, (QStringList{"before", "before"}));
    log.clear();
    EXPECT_TRUE(md.locate(QStringLiteral("NOME"), QStringLiteral("ab"), loCaseInsensitive | loPartialKey));
    EXPECT_EQ(num(), 1);
    EXPECT_EQ(log, (QStringList{"before", "after"}));
    EXPECT_THROW(md.locate(QStringLiteral("NOPE"), 1, 0), DbError);

    // Hides NUM 1, so locating it fails and NUM 2 stays current.
    md.onFilterRecord = [](DataSet& ds, bool& accept) { accept = ds.fieldByName(QStringLiteral("NUM"))->asInteger() != 1; };
    md.setFiltered(true);
    EXPECT_FALSE(md.locate(QStringLiteral("NUM"), 1, 0)) << "a filtered-out record is not found";
    EXPECT_EQ(num(), 2);
}

// ------------------------------------------------------------ filtering

TEST_F(MemFixture, FilteredNavigationAndDelete)
{
    for (int i = 1; i <= 6; ++i) add(QStringLiteral("r%1").arg(i), i);
    md.setRecNo(5);
    // Shows only the odd NUM values, 1, 3 and 5.
    md.SetOnFilterRecord([](DataSet& ds, bool& accept) { accept = ds.fieldByName(QStringLiteral("NUM"))->asInteger() % 2 == 1; });
    EXPECT_EQ(num(), 5) << "a new handler while filtering is off does not move";
    md.SetFiltered(true);
    EXPECT_EQ(num(), 1) << "switching filtering on moves to the first that passes";
    md.setRecNo(5);
    md.SetFiltered(true);
    EXPECT_EQ(num(), 5) << "setting the same value does nothing";
    QList<int> seen;
    for (md.first(); !md.eof(); md.next()) seen << num();
    EXPECT_EQ(seen, (QList<int>{1, 3, 5}));
    seen.clear();
    for (md.last(); !md.bof(); md.prior()) seen << num();
    EXPECT_EQ(seen, (QList<int>{5, 3, 1}));

    // Deletes 5; the next record, 6, is hidden, so the current record steps back to 3.
    md.last();
    md.deleteRecord();
    EXPECT_EQ(num(), 3) << "past the end: back to the previous record that passes";
    md.first();
    // Deletes 1; the next record, 2, is hidden, so 3 becomes current.
    md.deleteRecord();
    EXPECT_EQ(num(), 3);
    // 2, 3, 4 and 6 remain, and the count ignores the filter.
    EXPECT_EQ(md.recordCount(), 4);

    md.SetOnFilterRecord([](DataSet& ds, bool& accept) { accept = ds.fieldByName(QStringLiteral("NUM"))->asInteger() > 3; });
    EXPECT_EQ(num(), 4) << "a new handler while filtering is on moves to the first that passes";
    // Turning filtering off makes 2, the first remaining record, current.
    md.SetFiltered(false);
    EXPECT_EQ(num(), 2);
}

// ------------------------------------------------------------ blob stream

TEST_F(MemFixture, BlobStreamWriteReadTruncate)
{
    add(QStringLiteral("a"), 1, QStringLiteral("prima nota"));
    add(QStringLiteral("b"), 2);
    Field* note = md.fieldByName(QStringLiteral("NOTE"));
    md.first();
    {
        // A read stream works in browse mode and gives the stored memo bytes.
        auto s = md.CreateBlobStream(note, TBlobStreamMode::bmRead);
        EXPECT_EQ(s->readAll(), QByteArray("prima nota"));
    }

    md.edit();
    {
        auto s = md.CreateBlobStream(note, TBlobStreamMode::bmReadWrite);
        EXPECT_EQ(s->size(), 10);
        // Writes over the old text from offset 6; the new text is 12 bytes in Windows-1252, so the
        // size becomes 6 + 12 = 18.
        s->seek(6);
        s->write(fw::toWin1252(QStringLiteral("Nota è lunga")));
        EXPECT_EQ(s->size(), 18);
        s->seek(0);
        EXPECT_EQ(s->read(5), QByteArray("prima"));
        // The text written by the stream is in the field's edit buffer before post(), as the next
        // check shows.
        s->close();
    }
    EXPECT_EQ(note->asString(), QStringLiteral("prima Nota è lunga")) << "the edit buffer has the new text";
    md.post();
    EXPECT_EQ(note->asString(), QStringLiteral("prima Nota è lunga"));

    md.edit();
    {
        auto s = md.CreateBlobStream(note, TBlobStreamMode::bmReadWrite);
        s->seek(5);
        // Cuts the blob at the current offset of 5, leaving "prima".
        s->Truncate();
    }
    md.post();
    EXPECT_EQ(note->asString(), QStringLiteral("prima"));

    md.edit();
    {
        auto s = md.CreateBlobStream(note, TBlobStreamMode::bmWrite);
        EXPECT_EQ(s->size(), 0) << "write mode starts empty";
    }
    md.post();
    EXPECT_TRUE(note->isNull()) << "an emptied blob is null";

    // blobs travel with their records
    md.SortByFields(QStringLiteral("NUM"), false, true);
    md.setRecNo(1);
    md.edit();
    md.CreateBlobStream(note, TBlobStreamMode::bmWrite)->write("della b");
    md.post();
    // Ascending puts "b" second, and its blob follows it to position 2.
    md.SortByFields(QStringLiteral("NUM"), false, false);
    md.setRecNo(2);
    EXPECT_EQ(md.CreateBlobStream(note, TBlobStreamMode::bmRead)->readAll(), QByteArray("della b"));
}

TEST_F(MemFixture, BlobStreamStateErrorsAndBinaryBlobs)
{
    add(QStringLiteral("a"), 1, QStringLiteral("x"));
    Field* note = md.fieldByName(QStringLiteral("NOTE"));
    // Both writing modes need edit or insert mode.
    EXPECT_EQ(messageOf([&] { md.CreateBlobStream(note, TBlobStreamMode::bmWrite); }),
              QStringLiteral("Dataset not in edit or insert mode"));
    EXPECT_EQ(messageOf([&] { md.CreateBlobStream(note, TBlobStreamMode::bmReadWrite); }),
              QStringLiteral("Dataset not in edit or insert mode"));
    note->readOnly = true;
    // With a display label set, the read-only message names the label rather than the field name.
    note->setDisplayLabel(QStringLiteral("Note interne"));
    md.edit();
    EXPECT_EQ(messageOf([&] { md.CreateBlobStream(note, TBlobStreamMode::bmWrite); }),
              QStringLiteral("Field 'Note interne' cannot be modified"));
    md.cancel();
    EXPECT_EQ(note->asString(), QStringLiteral("x"));

    TMemoryData bin;
    bin.fieldDefs() = {def(QStringLiteral("B"), FieldType::Blob)};
    bin.open();
    Field* b = bin.fieldByName(QStringLiteral("B"));
    // With no records, a read stream is still created and has size 0.
    EXPECT_EQ(bin.CreateBlobStream(b, TBlobStreamMode::bmRead)->size(), 0) << "an empty dataset reads as empty";
    bin.append();
    // The bytes include a zero and high values, to show the blob is stored as raw bytes.
    const QByteArray raw("\x00\xff\x80\x01", 4);
    {
        auto s = bin.CreateBlobStream(b, TBlobStreamMode::bmWrite);
        s->write(raw);
    }
    bin.post();
    EXPECT_EQ(b->asBytes(), raw);
    EXPECT_EQ(bin.CreateBlobStream(b, TBlobStreamMode::bmRead)->readAll(), raw);
}

TEST_F(MemFixture, ObserversHearAboutEmptyingAndSorting)
{
    // Counts dataSetChanged calls; sorting and emptying each give exactly one.
    struct Obs : DataSetObserver {
        int changed = 0;
        void dataSetChanged(DataSet*) override { ++changed; }
    } obs;
    add(QStringLiteral("b"));
    add(QStringLiteral("a"));
    md.addObserver(&obs);
    md.SortByFields(QStringLiteral("NOME"), false, false);
    EXPECT_EQ(obs.changed, 1);
    md.EmptyData();
    EXPECT_EQ(obs.changed, 2);
    // Detaches obs before it goes out of scope at the end of the test, while md lives on in the
    // fixture.
    md.removeObserver(&obs);
}

} // namespace
