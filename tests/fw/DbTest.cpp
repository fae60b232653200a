// The database layer against real embedded Firebird files.
#include "TestDb.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/StoredProc.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Win1252.h"
#include <gtest/gtest.h>

using namespace fw;

namespace {

// Fixture that gives each test a fresh database file in its own temporary folder, holding a table
// T with one column of each kind the tests read back and a generator G. Member order matters: path
// is built from tmp, so tmp must be declared first, and SetUp creates the file and runs the DDL on
// the connection in db.
struct DbFixture : ::testing::Test {
    testsupport::TempFolder tmp;
    QString path = tmp.file(QStringLiteral("t.fdb"));
    std::unique_ptr<Database> db;
    void SetUp() override
    {
        db = std::make_unique<Database>(path);
        db->createDatabase();
        db->executeImmediate(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(40), V DOUBLE PRECISION, "
                                            "IMPORTO NUMERIC(15,4), D DATE, TS TIMESTAMP, NOTE BLOB SUB_TYPE 1, C CHAR(3))"));
        db->executeImmediate(QStringLiteral("CREATE GENERATOR G"));
    }
    // Snapshot (concurrency) isolation with nowait: a write that meets another transaction's row
    // fails at once with an error instead of waiting. The conflict test depends on this; with a
    // waiting transaction the second writer would block and the test would hang.
    static QStringList snapshotParams() { return {QStringLiteral("isc_tpb_concurrency"), QStringLiteral("isc_tpb_nowait")}; }
    // Runs a statement that returns no rows on the fixture connection inside the given
    // transaction. Callers also pass transactions they never started, relying on execSQL to start
    // them.
    void exec(const QString& sql, Transaction& tr)
    {
        Query q(db.get(), &tr);
        q.sql().add(sql);
        q.execSQL();
    }
};

TEST_F(DbFixture, SecondWriterOfOneRowGetsUpdateConflict)
{
    Transaction t0(db.get());
    exec(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (1, 'a')"), t0);
    t0.commit();

    // A second Database on the same path opens an independent connection, so a and b are separate
    // transactions competing for row 1.
    Database db2(path);
    db2.connect();
    Transaction a(db.get()), b(&db2);
    a.params() = snapshotParams();
    b.params() = snapshotParams();
    // Both snapshots start before either write, so neither sees the other's change.
    a.start();
    b.start();
    exec(QStringLiteral("UPDATE T SET NOME = 'x' WHERE ID = 1"), a);
    try {
        Query q(&db2, &b);
        q.sql().add(QStringLiteral("UPDATE T SET NOME = 'y' WHERE ID = 1"));
        q.execSQL();
        // Reaching this line means the second writer was not stopped, even though nowait should
        // have raised an error.
        FAIL() << "second update went through";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isLockConflict()) << e.message().toStdString();
        EXPECT_FALSE(e.message().isEmpty());
    }
    // a keeps its change; b is rolled back because its statement failed.
    a.commit();
    b.rollback();
    // after the first commit, a snapshot started before it conflicts as an update conflict
    Transaction c(&db2);
    c.params() = snapshotParams();
    // c's snapshot starts here, before d exists, so d's commit is newer than c's snapshot.
    c.start();
    Transaction d(db.get());
    d.params() = snapshotParams();
    exec(QStringLiteral("UPDATE T SET NOME = 'z' WHERE ID = 1"), d);
    d.commit();
    try {
        Query q(&db2, &c);
        q.sql().add(QStringLiteral("UPDATE T SET NOME = 'w' WHERE ID = 1"));
        q.execSQL();
        FAIL() << "stale snapshot update went through";
    } catch (const DbError& e) {
        // Unlike the lock conflict above, the other writer has already committed, so the error is
        // classed as an update conflict.
        EXPECT_TRUE(e.isUpdateConflict()) << e.message().toStdString();
    }
}

TEST_F(DbFixture, CommitRetainingKeepsCursorAndSnapshotRestartSeesNewRows)
{
    Transaction tr(db.get());
    tr.params() = snapshotParams();
    exec(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (1, 'a')"), tr);
    exec(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (2, 'b')"), tr);
    Query q(db.get(), &tr);
    q.sql().add(QStringLiteral("SELECT ID, NOME FROM T"));
    q.sql().add(QStringLiteral("ORDER BY ID"));
    q.open();
    // Both inserts become permanent while the transaction context stays, so q stays open on the
    // first row (ID 1) and next moves to ID 2, 'b'.
    tr.commitRetaining();
    ASSERT_TRUE(q.active());
    q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME"))->asString(), QStringLiteral("b"));

    // another connection commits a row: our retained snapshot does not see it
    {
        // The inner block destroys the second connection and its transaction after their commit,
        // before the count runs.
        Database db2(path);
        db2.connect();
        Transaction t2(&db2);
        Query ins(&db2, &t2);
        ins.sql().add(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (3, 'c')"));
        ins.execSQL();
        t2.commit();
    }
    // cnt runs in tr, whose retained snapshot predates row 3, so the count is 2.
    Query cnt(db.get(), &tr);
    cnt.sql().add(QStringLiteral("SELECT COUNT(*) AS N FROM T"));
    cnt.open();
    EXPECT_EQ(cnt.fieldByName(QStringLiteral("N"))->asInteger(), 2);
    tr.commit();
    EXPECT_FALSE(cnt.active()) << "commit closes the datasets of the transaction";
    // Opening on the committed transaction starts it again with a new snapshot, so row 3 is now
    // counted: 3.
    cnt.open();   // restarts the transaction: a new snapshot
    EXPECT_EQ(cnt.fieldByName(QStringLiteral("N"))->asInteger(), 3);
}

TEST_F(DbFixture, DdlThenDmlInOneRetainedTransactionAndDropAfterClose)
{
    Transaction tr(db.get());
    tr.params() = snapshotParams();
    exec(QStringLiteral("CREATE TABLE TMP_X (A INTEGER, B VARCHAR(10))"), tr);
    // Committing the CREATE TABLE before the INSERT lets the new table be used later in the same
    // transaction.
    tr.commitRetaining();
    exec(QStringLiteral("INSERT INTO TMP_X (A, B) VALUES (1, 'uno')"), tr);
    tr.commitRetaining();
    Query q(db.get(), &tr);
    q.sql().add(QStringLiteral("SELECT * FROM TMP_X"));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    // The query is closed before the drop; a dataset still open on TMP_X would keep the table in
    // use.
    q.close();
    exec(QStringLiteral("DROP TABLE TMP_X"), tr);
    tr.commitRetaining();
    Query chk(db.get(), &tr);
    // RDB$RELATIONS lists the database's tables; a count of 0 shows the drop, committed with
    // commitRetaining, is seen in the same transaction.
    chk.sql().add(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TMP_X'"));
    chk.open();
    EXPECT_EQ(chk.field(0)->asInteger(), 0);
}

TEST_F(DbFixture, Win1252TextAndBlobRoundTripByteExact)
{
    // Mixes Latin letters with an acute accent, accented vowels and the euro sign, which Win1252
    // has but Latin-1 does not. Each must be stored as one byte.
    const QString text = QStringLiteral("l\u00B4articolo \u00E8 gi\u00E0 \u20AC");
    Transaction tr(db.get());
    Query ins(db.get(), &tr);
    ins.sql().add(QStringLiteral("INSERT INTO T (ID, NOME, NOTE) VALUES (1, :NOME, :NOTE)"));
    ins.paramByName(QStringLiteral("NOME")).setValue(text);
    ins.paramByName(QStringLiteral("NOTE")).setValue(QStringLiteral("riga uno\r\nriga \u00E8 due"));
    ins.execSQL();
    EXPECT_EQ(ins.rowsAffected(), 1);
    // literal in the statement text too
    exec(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (2, '") + text + QStringLiteral("')"), tr);
    tr.commit();

    // q reuses tr after its commit; opening restarts the transaction.
    Query q(db.get(), &tr);
    // Casting to OCTETS returns the stored bytes untranslated, so RAW can be compared with
    // toWin1252(text) byte by byte.
    q.sql().add(QStringLiteral("SELECT ID, NOME, NOTE, CAST(NOME AS VARCHAR(40) CHARACTER SET OCTETS) AS RAW FROM T ORDER BY ID"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME"))->asString(), text);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOTE"))->asString(), QStringLiteral("riga uno\r\nriga \u00E8 due"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOTE"))->dataType(), FieldType::Memo);
    QByteArray raw = q.fieldByName(QStringLiteral("RAW"))->asBytes();
    EXPECT_EQ(raw, toWin1252(text));
    // 'l' is byte 0, so the acute accent must be byte 1 as a single 0xB4; a multibyte encoding
    // would break this.
    EXPECT_EQ(uchar(raw[1]), 0xB4);
    EXPECT_TRUE(raw.contains(char(0xE8)));
    // The second row, written as a literal, must read back the same as the parameter row.
    q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME"))->asString(), text);
}

TEST_F(DbFixture, GeneratorUpdateOrInsertAndTypes)
{
    Transaction tr(db.get());
    // 4294967295 is 2^32−1; GEN_ID adds 1 and gives 4294967296, which does not fit in 32 bits, so
    // the field must come back as Largeint.
    exec(QStringLiteral("SET GENERATOR G TO 4294967295"), tr);
    Query g(db.get(), &tr);
    // The text keeps a trailing semicolon, and the query must still run it.
    g.sql().add(QStringLiteral("SELECT GEN_ID(G, 1) FROM RDB$DATABASE;"));
    g.open();
    EXPECT_EQ(g.field(0)->dataType(), FieldType::Largeint);
    EXPECT_EQ(g.field(0)->asLargeInt(), Q_INT64_C(4294967296));

    // The first pass inserts ID 7 and the second matches on ID and updates it, so exactly one row
    // remains, as recordCount checks.
    for (int i = 0; i < 2; ++i) {
        Query u(db.get(), &tr);
        u.sql().add(QStringLiteral("UPDATE OR INSERT INTO T (ID, NOME, IMPORTO, D, TS, C)"));
        // Date literals are written month/day/year. asString gives them back as day/month/year and
        // writes decimals with a comma.
        u.sql().add(QStringLiteral("VALUES (7, 'sette', 12.3456, '12/25/2003', '12/25/2003 10:11:12', 'AB')"));
        u.sql().add(QStringLiteral("MATCHING (ID)"));
        u.execSQL();
    }
    Query q(db.get(), &tr);
    q.sql().add(QStringLiteral("SELECT * FROM T WHERE ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setValue(7);
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("IMPORTO"))->dataType(), FieldType::BCD);
    EXPECT_DOUBLE_EQ(q.fieldByName(QStringLiteral("IMPORTO"))->asFloat(), 12.3456);
    // 12.3456 has exactly the four decimals of NUMERIC(15,4), so the text has no padding or
    // rounding.
    EXPECT_EQ(q.fieldByName(QStringLiteral("IMPORTO"))->asString(), QStringLiteral("12,3456"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("D"))->asString(), QStringLiteral("25/12/2003"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("TS"))->asString(), QStringLiteral("25/12/2003 10:11:12"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("C"))->dataType(), FieldType::FixedChar);
    EXPECT_EQ(q.fieldByName(QStringLiteral("C"))->asString(), QStringLiteral("AB")) << "a CHAR comes back without its padding";
    // V is not in the insert's column list, so it stays null.
    EXPECT_TRUE(q.fieldByName(QStringLiteral("V"))->isNull());
    // origin gives the source of the column as table.column.
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME"))->origin(), QStringLiteral("T.NOME"));
}

TEST_F(DbFixture, StoredProcedureWithNamedInputsAndOutputs)
{
    // The procedure is created through executeImmediate before tr starts, so the transaction sees
    // it.
    db->executeImmediate(QStringLiteral(
        "CREATE PROCEDURE SOMMA (A INTEGER, B INTEGER) RETURNS (S INTEGER, P INTEGER) AS BEGIN S = A + B; P = A * B; SUSPEND; END"));
    Transaction tr(db.get());
    StoredProc sp(db.get(), &tr);
    sp.setStoredProcName(QStringLiteral("SOMMA"));
    sp.paramByName(QStringLiteral("A")).setValue(6);
    sp.paramByName(QStringLiteral("B")).setValue(7);
    // execProc fills the output parameters, which are then read by name like the inputs: 6+7=13
    // and 6*7=42.
    sp.execProc();
    EXPECT_EQ(sp.paramByName(QStringLiteral("S")).asInteger(), 13);
    EXPECT_EQ(sp.paramByName(QStringLiteral("P")).asInteger(), 42);
}

TEST_F(DbFixture, TablePostsInsertEditDelete)
{
    Transaction tr(db.get());
    Table t(db.get(), &tr);
    t.setTableName(QStringLiteral("T"));
    t.open();
    t.append();
    t.fieldByName(QStringLiteral("ID"))->setAsInteger(1);
    t.fieldByName(QStringLiteral("NOME"))->setAsString(QStringLiteral("uno"));
    t.post();
    t.append();
    t.fieldByName(QStringLiteral("ID"))->setAsInteger(2);
    t.fieldByName(QStringLiteral("NOME"))->setAsString(QStringLiteral("due"));
    // The decimal is given as text with a comma and must read back as the number 1.5.
    t.fieldByName(QStringLiteral("V"))->setAsString(QStringLiteral("1,5"));
    t.post();
    // locate makes the row with ID 1 current, so the following edit and post change that row.
    ASSERT_TRUE(t.locate(QStringLiteral("ID"), 1));
    t.edit();
    t.fieldByName(QStringLiteral("NOME"))->setAsString(QStringLiteral("UNO"));
    t.post();
    ASSERT_TRUE(t.locate(QStringLiteral("ID"), 2));
    EXPECT_DOUBLE_EQ(t.fieldByName(QStringLiteral("V"))->asFloat(), 1.5);
    // Deletes ID 2, so after the commit only ID 1 with 'UNO' remains.
    t.deleteRecord();
    tr.commit();

    Query q(db.get(), &tr);
    q.sql().add(QStringLiteral("SELECT ID, NOME FROM T ORDER BY ID"));
    q.open();
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("NOME"))->asString(), QStringLiteral("UNO"));

    Table n(db.get(), &tr);
    n.setTableName(QStringLiteral("NUOVA"));
    // Each definition gives a name, a type and, for strings, a length.
    n.fieldDefs() = {{QStringLiteral("K"), FieldType::Integer}, {QStringLiteral("S"), FieldType::String, 20}};
    EXPECT_FALSE(n.exists());
    n.createTable();
    EXPECT_TRUE(n.exists());
    n.open();
    n.appendRecord({1, QStringLiteral("a")});
    n.appendRecord({2, QStringLiteral("b")});
    // Removes both appended rows, leaving the table empty but still present.
    n.emptyTable();
    EXPECT_TRUE(n.isEmpty());
}

// Names the server reads as its own words ("POSITION", "VALUE", "DATE") work
// as table, column and index names: created, written, edited and deleted.
TEST_F(DbFixture, TableWithReservedWordNames)
{
    // Plain upper-case names stay bare. Reserved words and mixed-case names are quoted, since the
    // server would otherwise read them as keywords or fold them to upper case.
    EXPECT_EQ(Table::quoteName(QStringLiteral("NOME")), QStringLiteral("NOME"));
    EXPECT_EQ(Table::quoteName(QStringLiteral("POSITION")), QStringLiteral("\"POSITION\""));
    EXPECT_EQ(Table::quoteName(QStringLiteral("Misto")), QStringLiteral("\"Misto\""));

    Transaction tr(db.get());
    Table n(db.get(), &tr);
    n.setTableName(QStringLiteral("ORDER"));
    n.fieldDefs() = {{QStringLiteral("POSITION"), FieldType::Integer, 0, 0, true},
                     {QStringLiteral("VALUE"), FieldType::String, 20},
                     {QStringLiteral("DATE"), FieldType::Date}};
    n.indexDefs().push_back({QStringLiteral("PK"), QStringLiteral("POSITION"), true, false, false});
    n.indexDefs().push_back({QStringLiteral("USER"), QStringLiteral("VALUE"), false, true, false});
    n.createTable();
    n.open();
    n.appendRecord({1, QStringLiteral("a"), QDate(2026, 1, 2)});
    // An empty QVariant writes NULL into the DATE column.
    n.appendRecord({2, QStringLiteral("b"), QVariant()});
    ASSERT_TRUE(n.locate(QStringLiteral("POSITION"), 2));
    n.edit();
    n.fieldByName(QStringLiteral("VALUE"))->setAsString(QStringLiteral("B"));
    n.post();
    ASSERT_TRUE(n.locate(QStringLiteral("POSITION"), 1));
    // After this delete only POSITION 2 remains, with its value edited to 'B'.
    n.deleteRecord();
    tr.commit();

    Query q(db.get(), &tr);
    // Raw SQL must quote these names itself, since they are reserved words.
    q.sql().add(QStringLiteral("SELECT \"POSITION\", \"VALUE\" FROM \"ORDER\""));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("POSITION"))->asInteger(), 2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("VALUE"))->asString(), QStringLiteral("B"));
}

// A view whose key column is named with a reserved word, written through its
// triggers, and a procedure so named: inserts, their keys given back and
// looked up, edits, deletes and calls all reach the database.
TEST_F(DbFixture, ViewAndProcedureWithReservedWordNames)
{
    // The view ROWS becomes writable through three BEFORE triggers that pass inserts, updates and
    // deletes on to RIGHE. The procedure POSITION returns how many RIGHE rows have a POSITION at
    // or below its input.
    const char* ddl[] = {
        "CREATE TABLE RIGHE (\"POSITION\" INTEGER NOT NULL PRIMARY KEY, \"VALUE\" VARCHAR(20))",
        "CREATE VIEW \"ROWS\" (\"POSITION\", \"VALUE\") AS SELECT \"POSITION\", \"VALUE\" FROM RIGHE",
        "CREATE TRIGGER VR_BI FOR \"ROWS\" BEFORE INSERT AS BEGIN"
        " INSERT INTO RIGHE VALUES (NEW.\"POSITION\", NEW.\"VALUE\"); END",
        "CREATE TRIGGER VR_BU FOR \"ROWS\" BEFORE UPDATE AS BEGIN"
        " UPDATE RIGHE SET \"VALUE\" = NEW.\"VALUE\" WHERE \"POSITION\" = OLD.\"POSITION\"; END",
        "CREATE TRIGGER VR_BD FOR \"ROWS\" BEFORE DELETE AS BEGIN DELETE FROM RIGHE WHERE \"POSITION\" = OLD.\"POSITION\"; END",
        "CREATE PROCEDURE \"POSITION\" (\"VALUE\" INTEGER) RETURNS (\"ROWS\" INTEGER) AS BEGIN"
        " \"ROWS\" = (SELECT COUNT(*) FROM RIGHE WHERE \"POSITION\" <= :\"VALUE\"); END",
    };
    for (const char* d : ddl) db->executeImmediate(QString::fromLatin1(d));
    Transaction tr(db.get());
    Table v(db.get(), &tr);
    v.setTableName(QStringLiteral("ROWS"));
    v.open();
    // Inserts 1 to 3 through the view; the insert trigger writes them into RIGHE.
    for (int i = 1; i <= 3; ++i) v.appendRecord({i, QStringLiteral("riga %1").arg(i)});
    ASSERT_TRUE(v.locate(QStringLiteral("POSITION"), 2));
    v.edit();
    v.fieldByName(QStringLiteral("VALUE"))->setAsString(QStringLiteral("cambiata"));
    v.post();
    ASSERT_TRUE(v.locate(QStringLiteral("POSITION"), 3));
    // RIGHE now holds POSITION 1 ('riga 1') and 2 ('cambiata'), so calling the procedure with 5
    // counts 2 rows.
    v.deleteRecord();

    StoredProc p(db.get(), &tr);
    p.setStoredProcName(QStringLiteral("POSITION"));
    p.paramByName(QStringLiteral("VALUE")).setValue(5);
    p.execProc();
    EXPECT_EQ(p.paramByName(QStringLiteral("ROWS")).value().toInt(), 2);

    Query q(db.get(), &tr);
    q.sql().add(QStringLiteral("SELECT \"VALUE\" FROM RIGHE ORDER BY \"POSITION\""));
    q.open();
    // Reads the base table directly, showing the view's writes went through its triggers to RIGHE.
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.field(0)->asString(), QStringLiteral("riga 1"));
    q.next();
    EXPECT_EQ(q.field(0)->asString(), QStringLiteral("cambiata"));
}

TEST_F(DbFixture, UpdateObjectWritesQueryEdits)
{
    Transaction tr(db.get());
    exec(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (1, 'a')"), tr);
    Query q(db.get(), &tr);
    UpdateSql u;
    // The test relies on :OLD_ID taking ID as it was read and :NOME taking the edited value.
    u.modifySQL.add(QStringLiteral("UPDATE T SET NOME = :NOME WHERE ID = :OLD_ID"));
    u.insertSQL.add(QStringLiteral("INSERT INTO T (ID, NOME) VALUES (:ID, :NOME)"));
    q.setUpdateObject(&u);
    q.sql().add(QStringLiteral("SELECT ID, NOME FROM T"));
    q.open();
    q.edit();
    q.fieldByName(QStringLiteral("NOME"))->setAsString(QStringLiteral("b"));
    q.post();
    // The appended row is written through insertSQL; the earlier edit went through modifySQL.
    q.append();
    q.fieldByName(QStringLiteral("ID"))->setAsInteger(2);
    q.fieldByName(QStringLiteral("NOME"))->setAsString(QStringLiteral("c"));
    q.post();
    Query chk(db.get(), &tr);
    chk.sql().add(QStringLiteral("SELECT LIST(NOME, ',') FROM (SELECT NOME FROM T ORDER BY ID)"));
    chk.open();
    // Row 1 was changed to 'b' and row 2 inserted as 'c', giving "b,c".
    EXPECT_EQ(chk.field(0)->asString(), QStringLiteral("b,c"));
}

TEST_F(DbFixture, ServerErrorCarriesItsText)
{
    Transaction tr(db.get());
    Query q(db.get(), &tr);
    q.sql().add(QStringLiteral("SELECT * FROM NON_ESISTE"));
    try {
        q.open();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NON_ESISTE"))) << e.message().toStdString();
        // -204 is the SQLCODE the server gives for an unknown table or object.
        EXPECT_EQ(e.sqlCode(), -204);
    }
    // The file was never created, so connect must throw DbError.
    Database missing(tmp.file(QStringLiteral("nope.fdb")));
    EXPECT_THROW(missing.connect(), DbError);
}

} // namespace

TEST_F(DbFixture, KeptStatementRunsAgainWithNewValuesAndFollowsTextAndTransaction)
{
    Transaction tr(db.get());
    Query q(db.get(), &tr);
    // Keeps the statement prepared across execSQL calls, so each run only binds new values.
    q.keepPrepared = true;
    q.sql().setText(QStringLiteral("INSERT INTO T (ID, NOME, V) VALUES (:ID, :NOME, :V)"));
    // Values of other lengths and a null in the same statement.
    const QList<QVariantList> valori{{1, QStringLiteral("a"), 1.5}, {2, QStringLiteral("più lungo"), QVariant()},
                                     {3, QString(), 3.0}};
    for (const QVariantList& v : valori) {
        q.paramByName(QStringLiteral("ID")).setValue(v[0]);
        q.paramByName(QStringLiteral("NOME")).setValue(v[1]);
        q.paramByName(QStringLiteral("V")).setValue(v[2]);
        q.execSQL();
    }
    // A plain commit gives a new transaction: the statement follows it (the values stay bound).
    tr.commit();
    Transaction altra(db.get());   // takes the place the old handle had
    altra.start();
    // Only ID is set again; NOME and V keep the last row's values (empty, 3.0), so row 4 first
    // reads "4||3".
    q.paramByName(QStringLiteral("ID")).setValue(4);
    q.execSQL();
    // A new text is a new statement.
    q.sql().setText(QStringLiteral("UPDATE T SET NOME = 'z' WHERE ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setValue(4);
    q.execSQL();
    // Only ID 4 matches, so one row is changed and row 4 becomes "4|z|3".
    EXPECT_EQ(q.rowsAffected(), 1);
    tr.commit();

    Transaction t2(db.get());
    Query r(db.get(), &t2);
    r.sql().setText(QStringLiteral("SELECT ID, NOME, V FROM T ORDER BY ID"));
    r.open();
    QStringList righe;
    // Formats each row as id|name|value until eof. QString::number writes 1.5 as "1.5" and 3.0 as
    // "3", and a null V is shown as "null".
    for (; !r.eof(); r.next())
        righe << r.field(0)->asString() + QLatin1Char('|') + r.field(1)->asString() + QLatin1Char('|') +
                     (r.field(2)->isNull() ? QStringLiteral("null") : QString::number(r.field(2)->asFloat()));
    EXPECT_EQ(righe, (QStringList{"1|a|1.5", "2|più lungo|null", "3||3", "4|z|3"}));
}
