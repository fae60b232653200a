// Field values between the program and the database: exact scaled numbers,
// updates that write only what changed, Windows-1252 blobs, integer ranges,
// CHAR texts.
#include "TestDb.h"
#include "fw/data/Decimal.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/platform/FormatSettings.h"
#include <gtest/gtest.h>

using namespace fw;

namespace {

struct ValuesFixture : ::testing::Test {
    testsupport::TempFolder tmp;
    // The database file lives in the temporary folder, and tr is built after db because it is
    // bound to it by pointer.
    Database db{tmp.file(QStringLiteral("values.fdb"))};
    Transaction tr{&db};

    void SetUp() override
    {
        // Sets the Italian formats, so every expected text below uses a comma as the decimal
        // separator.
        FormatSettings::resetItalian();
        db.createDatabase();
        db.executeImmediate(QStringLiteral(
            "CREATE TABLE N (ID INTEGER NOT NULL PRIMARY KEY, TESTO VARCHAR(20), A NUMERIC(18,4), B NUMERIC(18,2), "
            "P NUMERIC(9,3), S SMALLINT, I INTEGER, BIN BLOB, M BLOB SUB_TYPE 1, C CHAR(5))"));
        // The two rows are written and committed on a transaction of their own, so tr starts each
        // test with nothing pending.
        Transaction t(&db);
        db.executeImmediate(QStringLiteral("INSERT INTO N (ID, TESTO, A, B, P, C) VALUES "
                                           "(1, 'uno', 12345678901234.5678, 1234567890123456.78, -1.005, 'AB')"), &t);
        db.executeImmediate(QStringLiteral("INSERT INTO N (ID, TESTO, C) VALUES (2, 'due', 'CD')"), &t);
        t.commit();
    }
    // Reads the committed value on a fresh transaction and returns it as text in the current
    // format. Anything still pending on tr is not seen, and a null value reads as an empty string.
    QVariant stored(const QString& column, int id = 1)
    {
        Transaction t(&db);
        Query q(&db, &t);
        q.sql().add(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM N WHERE ID = ") + QString::number(id));
        q.open();
        return q.field(0)->asString();
    }
    void openTable(Table& t)
    {
        t.setTableName(QStringLiteral("N"));
        // Ordering by ID makes row 1 the current record right after open.
        t.orderBy = QStringLiteral("ID");
        t.open();
    }
};

TEST_F(ValuesFixture, ScaledNumbersStayExactThroughEditAndPost)
{
    Table t(&db, &tr);
    openTable(t);
    Field* a = t.fieldByName(QStringLiteral("A"));
    Field* b = t.fieldByName(QStringLiteral("B"));
    // Both values go past the precision of a double (18 digits), yet asString gives every stored
    // digit.
    EXPECT_EQ(a->asString(), QStringLiteral("12345678901234,5678"));
    EXPECT_EQ(b->asString(), QStringLiteral("1234567890123456,78"));
    EXPECT_EQ(a->asFloat(), 12345678901234.5678) << "a float caller gets the nearest double";
    // P is NUMERIC(9,3), so -1.005 is stored without rounding and asFloat gives the double nearest
    // to it.
    EXPECT_EQ(t.fieldByName(QStringLiteral("P"))->asFloat(), -1.005);

    // editing another column leaves the numbers as stored
    t.edit();
    t.fieldByName(QStringLiteral("TESTO"))->setAsString(QStringLiteral("modificato"));
    t.post();
    tr.commit();
    EXPECT_EQ(stored(QStringLiteral("A")), QStringLiteral("12345678901234,5678"));
    EXPECT_EQ(stored(QStringLiteral("B")), QStringLiteral("1234567890123456,78"));

    // values set as text, as numbers and as exact values, read back exactly
    struct Case { const char* field; QVariant in; const char* out; };
    // Each case sets one value on a freshly reopened table, then posts and commits it before
    // stored reads it back.
    const Case cases[] = {
        {"A", QStringLiteral("99999999999999,9999"), "99999999999999,9999"},
        {"A", QStringLiteral("-0,00005"), "-0,0001"},               // halves away from zero
        {"B", QStringLiteral("1234567890123456.785"), "1234567890123456,79"},
        {"B", 0.1, "0,1"},
        {"B", 7, "7"},
        {"A", decimalVariant(Decimal{123456, 2}), "1234,56"},
    };
    for (const Case& c : cases) {
        openTable(t);
        t.edit();
        t.fieldByName(QString::fromLatin1(c.field))->setValue(c.in);
        t.post();
        tr.commit();
        EXPECT_EQ(stored(QString::fromLatin1(c.field)), QString::fromLatin1(c.out)) << c.field << " " << c.in.toString().toStdString();
    }
    openTable(t);
    t.edit();
    // Text that cannot be read as one number is refused when it is set, before post.
    EXPECT_THROW(t.fieldByName(QStringLiteral("A"))->setAsString(QStringLiteral("1,2,3")), DbError);
    // 1e300 does not fit NUMERIC(18,4), so the set is refused.
    EXPECT_THROW(t.fieldByName(QStringLiteral("A"))->setAsFloat(1e300), DbError);
    // Cancel drops the edit in progress, so nothing from the failed sets is posted.
    t.cancel();
}

TEST_F(ValuesFixture, AnUpdateWritesOnlyTheChangedColumns)
{
    // With read_committed and rec_version, tr sees the other transaction's commit. With nowait, a
    // conflict fails at once instead of waiting.
    tr.params() = QStringList{QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")};
    Table t(&db, &tr);
    openTable(t);
    // someone else changes B after our read
    Transaction other(&db);
    // B changes and is committed after t has already read B as 1234567890123456.78.
    db.executeImmediate(QStringLiteral("UPDATE N SET B = 5 WHERE ID = 1"), &other);
    other.commit();
    t.edit();
    t.fieldByName(QStringLiteral("TESTO"))->setAsString(QStringLiteral("mio"));
    // If post wrote every column, it would put back the B value t read and undo the other
    // transaction's 5.
    t.post();
    tr.commit();
    EXPECT_EQ(stored(QStringLiteral("TESTO")), QStringLiteral("mio"));
    EXPECT_EQ(stored(QStringLiteral("B")), QStringLiteral("5")) << "the other's change is not overwritten";
}

TEST_F(ValuesFixture, BlobTextsUseWindows1252)
{
    Table t(&db, &tr);
    openTable(t);
    // Every character here has a Windows-1252 code.
    const QString text = QStringLiteral("€ 5 – “perché” Š");
    t.edit();
    t.fieldByName(QStringLiteral("BIN"))->setAsString(text);
    t.fieldByName(QStringLiteral("M"))->setAsString(text);
    t.post();
    // The euro sign starts the text and is stored as this single byte, not as a multi-byte UTF-8
    // sequence.
    EXPECT_EQ(t.fieldByName(QStringLiteral("BIN"))->asBytes().left(1), QByteArray("\x80", 1));
    tr.commit();
    // Reopening reads the blobs back from the database, so the text is decoded again from the
    // stored bytes for both the binary blob and the text blob.
    openTable(t);
    EXPECT_EQ(t.fieldByName(QStringLiteral("BIN"))->asString(), text);
    EXPECT_EQ(t.fieldByName(QStringLiteral("M"))->asString(), text);
}

TEST_F(ValuesFixture, IntegersOutOfRangeFailWhenSet)
{
    Table t(&db, &tr);
    openTable(t);
    t.edit();
    struct Case { const char* field; QVariant value; bool ok; };
    // SMALLINT holds -32768..32767 and INTEGER holds -2147483648..2147483647. Each refused case is
    // one past a limit, or far beyond it.
    const Case cases[] = {
        {"S", 70000, false},
        {"S", QStringLiteral("-32769"), false},
        {"S", -32768, true},
        {"S", 32767.4, true},
        {"I", Q_INT64_C(2147483648), false},
        {"I", 1e12, false},
        {"I", Q_INT64_C(-2147483648), true},
    };
    for (const Case& c : cases) {
        Field* f = t.fieldByName(QString::fromLatin1(c.field));
        if (c.ok) {
            EXPECT_NO_THROW(f->setValue(c.value)) << c.field << " " << c.value.toString().toStdString();
        } else {
            try {
                f->setValue(c.value);
                ADD_FAILURE() << c.field << " took " << c.value.toString().toStdString();
            } catch (const DbError& e) {
                // A refused value must raise a DbError whose message names the column.
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(c.field))) << e.what();
            }
        }
    }
    t.post();
    tr.commit();
    // The refused sets left no trace: S holds the last value that was accepted.
    EXPECT_EQ(stored(QStringLiteral("S")), QStringLiteral("32767"));
}

TEST_F(ValuesFixture, CharTextsComeBackWithoutPaddingAndAreFound)
{
    Table t(&db, &tr);
    openTable(t);
    Field* c = t.fieldByName(QStringLiteral("C"));
    // CHAR(5) stores 'AB' padded to five characters, but asString strips the padding.
    EXPECT_EQ(c->asString(), QStringLiteral("AB"));
    // Moving to the last row first shows that locate searches the whole table, not only forward
    // from the cursor.
    t.last();
    ASSERT_TRUE(t.locate(QStringLiteral("C"), QStringLiteral("AB")));
    EXPECT_EQ(t.fieldByName(QStringLiteral("ID"))->asInteger(), 1);
    t.last();
    EXPECT_TRUE(t.locate(QStringLiteral("C"), QStringLiteral("AB   "))) << "trailing blanks do not count";
    EXPECT_EQ(t.fieldByName(QStringLiteral("ID"))->asInteger(), 1);

    // The exact comparison with "CD" works only because the padding is already stripped.
    t.onFilterRecord = [](DataSet& ds, bool& accept) { accept = ds.fieldByName(QStringLiteral("C"))->asString() == QLatin1String("CD"); };
    t.setFiltered(true);
    // recordCount counts only the rows the filter accepts, and the current record becomes the one
    // accepted row.
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.fieldByName(QStringLiteral("ID"))->asInteger(), 2);
    t.setFiltered(false);

    t.edit();
    // Trailing blanks are stripped on set, while leading blanks are kept.
    c->setAsString(QStringLiteral(" X  "));
    EXPECT_EQ(c->asString(), QStringLiteral(" X")) << "leading blanks stay";
    t.post();
    EXPECT_TRUE(t.locate(QStringLiteral("C"), QStringLiteral(" X")));
}

TEST_F(ValuesFixture, ParameterCheckOffSendsPsqlAsWritten)
{
    const QString block = QStringLiteral(
        "EXECUTE BLOCK RETURNS (X INTEGER) AS BEGIN SELECT COUNT(*) FROM N INTO :X; SUSPEND; END");
    Query q(&db, &tr);
    q.sql().add(block);
    // With checking on, :X inside the block is taken as a parameter, and with no value given, open
    // fails.
    EXPECT_EQ(q.paramCount(), 1) << "checked, :X reads as a parameter";
    EXPECT_THROW(q.open(), DbError);
    q.paramCheck = false;
    EXPECT_EQ(q.paramCount(), 0);
    q.open();
    // The block counts the two rows made in SetUp.
    EXPECT_EQ(q.fieldByName(QStringLiteral("X"))->asInteger(), 2);
    q.close();

    Query u(&db, &tr);
    u.paramCheck = false;
    u.sql().add(QStringLiteral("EXECUTE BLOCK AS DECLARE X INTEGER; BEGIN"));
    u.sql().add(QStringLiteral("  SELECT COUNT(*) FROM N INTO :X;"));
    u.sql().add(QStringLiteral("  UPDATE N SET I = :X;"));
    u.sql().add(QStringLiteral("END"));
    u.execSQL();
    EXPECT_EQ(stored(QStringLiteral("I"), 2), QString()) << "not committed yet";
    tr.commit();
    EXPECT_EQ(stored(QStringLiteral("I"), 2), QStringLiteral("2"));
}

} // namespace
