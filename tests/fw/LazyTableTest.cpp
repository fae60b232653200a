// A table reads its rows as they are needed, like a query: whatever the
// table does on a partly read answer (count, last, bookmarks, locate, edits)
// it ends with every row of the table exactly once.
#include "TestDb.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include <QMap>
#include <functional>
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

// A view whose writes run through triggers (the insert gives no database key
// back), a table whose trigger writes R, routines that write R (a procedure,
// a selectable procedure, a function, a package, and through dynamic SQL),
// code that runs them without being named (a trigger, a procedure, a view's
// column, a computed column, checks, an expression index), a trigger of R
// that moves another row of R, and tables that have nothing to do with R.
struct LazyTableWritesFixture : LazyTableFixture {
    void SetUp() override
    {
        LazyTableFixture::SetUp();
        const char* ddl[] = {
            "CREATE GENERATOR GEN_R",
            "SET GENERATOR GEN_R TO 900000000",
            "CREATE VIEW V (ID, NOME) AS SELECT ID, NOME FROM R",
            "CREATE TRIGGER V_BI FOR V BEFORE INSERT AS BEGIN"
            " IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_R, 1); INSERT INTO R VALUES (NEW.ID, NEW.NOME); END",
            "CREATE TRIGGER V_BU FOR V BEFORE UPDATE AS BEGIN UPDATE R SET ID = NEW.ID, NOME = NEW.NOME WHERE ID = OLD.ID; END",
            "CREATE TRIGGER V_BD FOR V BEFORE DELETE AS BEGIN DELETE FROM R WHERE ID = OLD.ID; END",
            // a view that shows no key: its rows cannot be told apart by their values
            "CREATE VIEW VN (NOME) AS SELECT NOME FROM R",
            "CREATE TRIGGER VN_BI FOR VN BEFORE INSERT AS BEGIN INSERT INTO R VALUES (GEN_ID(GEN_R, 1), NEW.NOME); END",
            "CREATE TABLE SPOSTA (DA INTEGER, A INTEGER)",
            "CREATE TRIGGER SPOSTA_AI FOR SPOSTA AFTER INSERT AS BEGIN UPDATE R SET ID = NEW.A WHERE ID = NEW.DA; END",
            "CREATE PROCEDURE SPOSTA_R (DA INTEGER, A INTEGER) AS BEGIN UPDATE R SET ID = :A WHERE ID = :DA; END",
            "CREATE TABLE ALTRA (ID INTEGER)",
            "CREATE PROCEDURE SPOSTA_SEL (DA INTEGER, A INTEGER) RETURNS (N INTEGER) AS BEGIN"
            " UPDATE R SET ID = :A WHERE ID = :DA; N = ROW_COUNT; SUSPEND; END",
            "CREATE FUNCTION SPOSTA_F (DA INTEGER, A INTEGER) RETURNS INTEGER AS BEGIN"
            " UPDATE R SET ID = :A WHERE ID = :DA; RETURN ROW_COUNT; END",
            "CREATE FUNCTION CONTA_ALTRA RETURNS INTEGER AS BEGIN RETURN (SELECT COUNT(*) FROM ALTRA); END",
            "CREATE PROCEDURE SPOSTA_DIN (DA INTEGER, A INTEGER) AS BEGIN"
            " EXECUTE STATEMENT 'UPDATE R SET ID = ' || :A || ' WHERE ID = ' || :DA; END",
            "CREATE VIEW VSPOSTA (N) AS SELECT N FROM SPOSTA_SEL(40000000, 5)",
            "CREATE TABLE DINAMICA (DA INTEGER, A INTEGER)",
            "CREATE TRIGGER DINAMICA_AI FOR DINAMICA AFTER INSERT AS BEGIN"
            " EXECUTE STATEMENT 'UPDATE R SET ID = ' || NEW.A || ' WHERE ID = ' || NEW.DA; END",
            "CREATE TABLE CHIAMA (DA INTEGER, A INTEGER)",
            "CREATE TRIGGER CHIAMA_AI FOR CHIAMA AFTER INSERT AS BEGIN EXECUTE PROCEDURE SPOSTA_DIN(NEW.DA, NEW.A); END",
            // a row of R named so moves another one
            "CREATE TRIGGER R_AI FOR R AFTER INSERT AS BEGIN"
            " IF (NEW.NOME STARTING WITH 'sposta ') THEN UPDATE R SET ID = CAST(SUBSTRING(NEW.NOME FROM 8 FOR 9) AS INTEGER)"
            " WHERE ID = 40000000; END",
            // packaged code: the catalogue names a packaged routine apart from its package
            "CREATE PACKAGE PKG AS BEGIN PROCEDURE SPOSTA (DA INTEGER, A INTEGER);"
            " FUNCTION FS (DA INTEGER, A INTEGER) RETURNS INTEGER; END",
            "CREATE PACKAGE BODY PKG AS BEGIN"
            " PROCEDURE SPOSTA (DA INTEGER, A INTEGER) AS BEGIN UPDATE R SET ID = :A WHERE ID = :DA; END"
            " FUNCTION FS (DA INTEGER, A INTEGER) RETURNS INTEGER AS BEGIN"
            " UPDATE R SET ID = :A WHERE ID = :DA; RETURN ROW_COUNT; END END",
            "CREATE TABLE CHIAMA_PKG (DA INTEGER, A INTEGER)",
            "CREATE TRIGGER CHIAMA_PKG_AI FOR CHIAMA_PKG AFTER INSERT AS BEGIN EXECUTE PROCEDURE PKG.SPOSTA(NEW.DA, NEW.A); END",
            "CREATE PROCEDURE P_CHIAMA (DA INTEGER, A INTEGER) RETURNS (N INTEGER) AS BEGIN"
            " EXECUTE PROCEDURE PKG.SPOSTA(:DA, :A); N = 1; SUSPEND; END",
            "CREATE VIEW VF (N) AS SELECT PKG.FS(40000000, 5) FROM RDB$DATABASE",
            "CREATE TABLE CHK (ID INTEGER CHECK (PKG.FS(ID, 5) >= 0))",
            // code the catalogue files under a column's domain or an index, not the relation
            "CREATE TABLE CC (ID INTEGER, C COMPUTED BY (SPOSTA_F(40000000, 5)))",
            "INSERT INTO CC (ID) VALUES (1)",
            "CREATE VIEW VCC (C) AS SELECT C FROM CC",
            "CREATE VIEW VVCC (C) AS SELECT C FROM VCC",
            "CREATE PROCEDURE LEGGE_CC RETURNS (C INTEGER) AS BEGIN FOR SELECT C FROM CC INTO :C DO SUSPEND; END",
            "CREATE DOMAIN D_SPOSTA INTEGER CHECK (SPOSTA_F(VALUE, 5) >= 0)",
            "CREATE TABLE DOM (DA D_SPOSTA)",
            "CREATE TABLE IDX (DA INTEGER)",
            "CREATE INDEX IDX_F ON IDX COMPUTED BY (SPOSTA_F(DA, 5))",
            "CREATE TABLE LEGGE (ID INTEGER, C COMPUTED BY (CONTA_ALTRA()))",
            "INSERT INTO LEGGE (ID) VALUES (1)",
        };
        for (const char* d : ddl) db.executeImmediate(QString::fromLatin1(d));
    }
};

// Through a view whose insert runs in a trigger the new row comes back with
// no database key: it is still recognised when the cursor meets it, and an
// edit of it still reaches the database.
TEST_F(LazyTableWritesFixture, NewRowsThroughATriggerViewAreShownOnce)
{
    struct Caso {
        const char* nome;
        const char* vista;
        QVariant id;            // null: the trigger gives it
        const char* ordine;
    };
    const int avanti = (kRows - 3) * 10000 + 1;   // ahead of the cursor in ID order
    const Caso casi[] = {
        {"key written, natural order", "V", avanti, ""},
        {"key written, key order", "V", avanti, "ID"},
        {"key given by the trigger", "V", QVariant(), "ID"},
        {"view without a key", "VN", QVariant(), ""},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Table t(&db, &tr);
        t.setTableName(QString::fromLatin1(c.vista));
        t.orderBy = QString::fromLatin1(c.ordine);
        t.open();
        ASSERT_FALSE(t.allFetched());
        t.insert();
        if (!c.id.isNull()) t.fieldByName(QStringLiteral("ID"))->setValue(c.id);
        t.fieldByName(QStringLiteral("NOME"))->setValue(QStringLiteral("nuova"));
        t.post();

        QMap<QString, int> visti;
        for (t.first(); !t.eof(); t.next()) ++visti[t.fieldByName(QStringLiteral("NOME"))->asString()];
        EXPECT_EQ(t.recordCount(), kRows + 1);
        EXPECT_EQ(visti.value(QStringLiteral("nuova")), 1);
        EXPECT_EQ(visti.size(), kRows + 1);
        EXPECT_EQ(stored().size(), kRows + 1);

        if (t.findField(QStringLiteral("ID"))) {
            ASSERT_TRUE(t.locate(QStringLiteral("NOME"), QStringLiteral("nuova")));
            t.edit();
            t.fieldByName(QStringLiteral("NOME"))->setValue(QStringLiteral("cambiata"));
            t.post();
            Query q(&db, &tr);
            q.sql().add(QStringLiteral("SELECT COUNT(*) FROM R WHERE NOME = 'cambiata'"));
            q.open();
            EXPECT_EQ(q.field(0)->asInteger(), 1) << "the edit of the new row reached the database";
        } else {
            // nothing picks the new row: an edit of it is refused, not lost
            ASSERT_TRUE(t.locate(QStringLiteral("NOME"), QStringLiteral("nuova")));
            t.edit();
            t.fieldByName(QStringLiteral("NOME"))->setValue(QStringLiteral("cambiata"));
            EXPECT_THROW(t.post(), DbError);
            t.cancel();
            EXPECT_THROW(t.deleteRecord(), DbError);
        }
        t.close();
        tr.rollback();
    }
}

// Another statement on the same transaction moves a row that a partly read
// table has not read yet to before its cursor: the table reads its rest
// first, so it keeps showing the table as it was when opened (with the row
// it adds itself), every row once.
TEST_F(LazyTableWritesFixture, AWriteReachingAPartlyReadTableMakesItReadOn)
{
    const int lontano = 4000 * 10000;   // not read at open
    const int davanti = 5;              // before every row in ID order
    const int propria = 7;              // a row the partly read table adds itself
    struct Caso {
        const char* nome;
        const char* tabella;            // what the partly read table shows
        std::function<void(LazyTableWritesFixture&, Table&)> scrivi;
        bool raggiunge;
        bool aggiunge = false;          // the table itself adds the row propria
    };
    auto sql = [](QString testo) {
        return [testo](LazyTableWritesFixture& f, Table&) {
            Query q(&f.db, &f.tr);
            q.sql().add(testo);
            q.execSQL();
        };
    };
    auto apri = [](QString testo) {
        return [testo](LazyTableWritesFixture& f, Table&) {
            Query q(&f.db, &f.tr);
            q.sql().add(testo);
            q.open();
            q.last();
        };
    };
    const QString sposta = QStringLiteral("UPDATE R SET ID = %1 WHERE ID = %2").arg(davanti).arg(lontano);
    const QString daA = QStringLiteral("%1, %2").arg(lontano).arg(davanti);
    const Caso casi[] = {
        {"update of the table", "R", sql(sposta), true},
        {"update through the view", "R", sql(QStringLiteral("UPDATE V SET ID = %1 WHERE ID = %2").arg(davanti).arg(lontano)), true},
        {"update of the view's table", "V", sql(sposta), true},
        {"trigger of another table", "R", sql(QStringLiteral("INSERT INTO SPOSTA VALUES (%1)").arg(daA)), true},
        {"procedure", "R", sql(QStringLiteral("EXECUTE PROCEDURE SPOSTA_R(%1)").arg(daA)), true},
        {"statement run directly", "R", [&](LazyTableWritesFixture& f, Table&) { f.db.executeImmediate(sposta, &f.tr); }, true},
        {"another table on the same table", "R",
         [&](LazyTableWritesFixture& f, Table&) {
             Table a(&f.db, &f.tr);
             a.setTableName(QStringLiteral("R"));
             a.open();
             ASSERT_TRUE(a.locate(QStringLiteral("ID"), lontano));
             a.edit();
             a.fieldByName(QStringLiteral("ID"))->setValue(davanti);
             a.post();
         },
         true},
        {"selectable procedure opened", "R", apri(QStringLiteral("SELECT N FROM SPOSTA_SEL(%1)").arg(daA)), true},
        {"selectable procedure executed", "R", sql(QStringLiteral("SELECT N FROM SPOSTA_SEL(%1)").arg(daA)), true},
        {"block that suspends, opened", "R",
         apri(QStringLiteral("EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN %1; N = ROW_COUNT; SUSPEND; END").arg(sposta)), true},
        {"function in a select", "R", apri(QStringLiteral("SELECT SPOSTA_F(%1) FROM RDB$DATABASE").arg(daA)), true},
        {"function in an insert", "R", sql(QStringLiteral("INSERT INTO ALTRA VALUES (SPOSTA_F(%1))").arg(daA)), true},
        {"insert from a writing procedure", "R", sql(QStringLiteral("INSERT INTO ALTRA SELECT N FROM SPOSTA_SEL(%1)").arg(daA)), true},
        {"view over a writing procedure, opened as a table", "R",
         [&](LazyTableWritesFixture& f, Table&) {
             Table v(&f.db, &f.tr);
             v.setTableName(QStringLiteral("VSPOSTA"));
             v.open();
         },
         true},
        {"trigger with dynamic SQL", "R", sql(QStringLiteral("INSERT INTO DINAMICA VALUES (%1)").arg(daA)), true},
        {"trigger calling dynamic SQL", "R", sql(QStringLiteral("INSERT INTO CHIAMA VALUES (%1)").arg(daA)), true},
        {"its own trigger", "R",
         [&](LazyTableWritesFixture&, Table& t) {
             t.insert();
             t.fieldByName(QStringLiteral("ID"))->setValue(propria);
             t.fieldByName(QStringLiteral("NOME"))->setValue(QStringLiteral("sposta %1").arg(davanti));
             t.post();
         },
         true, true},
        {"trigger calling a packaged procedure", "R", sql(QStringLiteral("INSERT INTO CHIAMA_PKG VALUES (%1)").arg(daA)), true},
        {"procedure calling a packaged procedure", "R", apri(QStringLiteral("SELECT N FROM P_CHIAMA(%1)").arg(daA)), true},
        {"packaged function in a select", "R", apri(QStringLiteral("SELECT PKG.FS(%1) FROM RDB$DATABASE").arg(daA)), true},
        {"view over a packaged function", "R", apri(QStringLiteral("SELECT N FROM VF")), true},
        {"view over a packaged function, opened as a table", "R",
         [&](LazyTableWritesFixture& f, Table&) {
             Table v(&f.db, &f.tr);
             v.setTableName(QStringLiteral("VF"));
             v.open();
         },
         true},
        {"check calling a packaged function", "R", sql(QStringLiteral("INSERT INTO CHK VALUES (%1)").arg(lontano)), true},
        {"computed column calling a writing function", "R", apri(QStringLiteral("SELECT C FROM CC")), true},
        {"view over a view of a computed column", "R", apri(QStringLiteral("SELECT C FROM VVCC")), true},
        {"procedure reading a computed column", "R", apri(QStringLiteral("SELECT C FROM LEGGE_CC")), true},
        {"domain check calling a writing function", "R", sql(QStringLiteral("INSERT INTO DOM VALUES (%1)").arg(lontano)), true},
        {"expression index calling a writing function", "R", sql(QStringLiteral("INSERT INTO IDX VALUES (%1)").arg(lontano)),
         true},
        {"a table it does not show", "R", sql(QStringLiteral("INSERT INTO ALTRA VALUES (1)")), false},
        {"a plain select", "R", apri(QStringLiteral("SELECT COUNT(*) FROM R")), false},
        {"a function that reads another table", "R", apri(QStringLiteral("SELECT CONTA_ALTRA() FROM RDB$DATABASE")), false},
        {"a computed column that reads another table", "R", apri(QStringLiteral("SELECT C FROM LEGGE")), false},
    };
    const QMap<int, int> primaDi = stored();
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Table t(&db, &tr);
        t.setTableName(QString::fromLatin1(c.tabella));
        t.orderBy = QStringLiteral("ID");
        t.open();
        ASSERT_FALSE(t.allFetched());
        c.scrivi(*this, t);
        EXPECT_EQ(t.allFetched(), c.raggiunge);
        QMap<int, int> attesi = primaDi;
        if (c.aggiunge) attesi[propria] = 1;
        EXPECT_EQ(seen(t), attesi) << "the table as it was when opened";
        EXPECT_EQ(t.recordCount(), attesi.size());
        t.close();
        tr.rollback();
    }
}

// On a read-committed transaction another transaction moves a row the
// partly read table has not read yet to before its cursor, and commits:
// the table still shows every row once.
TEST_F(LazyTableWritesFixture, ARowAnotherTransactionMovesIsShownOnce)
{
    const int lontano = 4000 * 10000;
    struct Caso {
        const char* nome;
        std::function<void(LazyTableWritesFixture&, Transaction&)> scrivi;   // before the table opens
    };
    const QString propria = QStringLiteral("INSERT INTO R VALUES (3, 'propria')");
    const Caso casi[] = {
        {"nothing written yet", nullptr},
        {"after a write of its own", [&](LazyTableWritesFixture& f, Transaction& t) {
             Query q(&f.db, &t);
             q.sql().add(propria);
             q.execSQL();
         }},
        {"after a statement run directly", [&](LazyTableWritesFixture& f, Transaction& t) { f.db.executeImmediate(propria, &t); }},
    };
    const QMap<int, int> primaDi = stored();
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Transaction letto(&db);
        letto.params() = {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")};
        QMap<int, int> attesi = primaDi;
        if (c.scrivi) {
            c.scrivi(*this, letto);
            attesi[3] = 1;
        }
        Table t(&db, &letto);
        t.setTableName(QStringLiteral("R"));
        t.orderBy = QStringLiteral("ID");
        t.open();
        const int letti = t.physicalCount();
        {
            Transaction altro(&db);
            Query q(&db, &altro);
            q.sql().add(QStringLiteral("UPDATE R SET ID = 5 WHERE ID = %1").arg(lontano));
            q.execSQL();
            altro.commit();
        }
        EXPECT_EQ(seen(t), attesi) << letti << " rows read at open";
        EXPECT_EQ(t.recordCount(), attesi.size());
        t.close();
        letto.rollback();
        Transaction rimetti(&db);
        Query q(&db, &rimetti);
        q.sql().add(QStringLiteral("UPDATE R SET ID = %1 WHERE ID = 5").arg(lontano));
        q.execSQL();
        rimetti.commit();
    }
}

} // namespace

namespace {

// Articles shown through views whose insert trigger stores the row with an
// ID of its own, whatever ID is typed: VID shows the key and a unique code,
// VCOD only the code, VSOLO the key of a table without a unique code.
struct ViewInsertFixture : ::testing::Test {
    testsupport::TempFolder tmp;
    Database db{tmp.file(QStringLiteral("viste.fdb"))};
    Transaction tr{&db};
    static constexpr int kArticoli = 2000;   // more than is read at open
    void SetUp() override
    {
        db.createDatabase();
        const char* ddl[] = {
            "CREATE GENERATOR G",
            "SET GENERATOR G TO 100000",
            "CREATE TABLE ARTICOLI (ID INTEGER NOT NULL PRIMARY KEY, CODICE VARCHAR(20) NOT NULL UNIQUE, DESCR VARCHAR(40))",
            "CREATE VIEW VID (ID, CODICE, DESCR) AS SELECT ID, CODICE, DESCR FROM ARTICOLI",
            "CREATE TRIGGER VID_BI FOR VID BEFORE INSERT AS BEGIN"
            " INSERT INTO ARTICOLI VALUES (GEN_ID(G, 1), NEW.CODICE, NEW.DESCR); END",
            "CREATE TRIGGER VID_BU FOR VID BEFORE UPDATE AS BEGIN"
            " UPDATE ARTICOLI SET CODICE = NEW.CODICE, DESCR = NEW.DESCR WHERE ID = OLD.ID; END",
            "CREATE VIEW VCOD (CODICE, DESCR) AS SELECT CODICE, DESCR FROM ARTICOLI",
            "CREATE TRIGGER VCOD_BI FOR VCOD BEFORE INSERT AS BEGIN"
            " INSERT INTO ARTICOLI VALUES (GEN_ID(G, 1), NEW.CODICE, NEW.DESCR); END",
            "CREATE TRIGGER VCOD_BU FOR VCOD BEFORE UPDATE AS BEGIN"
            " UPDATE ARTICOLI SET CODICE = NEW.CODICE, DESCR = NEW.DESCR WHERE CODICE = OLD.CODICE; END",
            "CREATE TABLE SOLO (ID INTEGER NOT NULL PRIMARY KEY, CODICE VARCHAR(20), DESCR VARCHAR(40))",
            "CREATE VIEW VSOLO (ID, CODICE, DESCR) AS SELECT ID, CODICE, DESCR FROM SOLO",
            "CREATE TRIGGER VSOLO_BI FOR VSOLO BEFORE INSERT AS BEGIN"
            " INSERT INTO SOLO VALUES (GEN_ID(G, 1), NEW.CODICE, NEW.DESCR); END",
            "CREATE TRIGGER VSOLO_BU FOR VSOLO BEFORE UPDATE AS BEGIN"
            " UPDATE SOLO SET CODICE = NEW.CODICE, DESCR = NEW.DESCR WHERE ID = OLD.ID; END",
        };
        for (const char* d : ddl) db.executeImmediate(QString::fromLatin1(d));
        for (const char* t : {"ARTICOLI", "SOLO"})
            db.executeImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                               "INSERT INTO %2 VALUES (:I, 'C' || :I, 'articolo ' || :I); I = I + 1; END END")
                                    .arg(kArticoli)
                                    .arg(QString::fromLatin1(t)));
    }
    // CODICE -> DESCR of every stored row, and how many rows there are.
    QMap<QString, QString> stored(const QString& table, int* count)
    {
        Query q(&db, &tr);
        q.sql().add(QStringLiteral("SELECT CODICE, DESCR FROM %1").arg(table));
        q.open();
        QMap<QString, QString> m;
        *count = 0;
        for (; !q.eof(); q.next(), ++*count) m[q.field(0)->asString()] = q.field(1)->asString();
        return m;
    }
};

// A row typed with an ID the trigger does not keep: whether or not another
// row has that ID, the grid shows the new row once, as stored, and a
// correction of it reaches that row and no other; where no key finds the
// new row, the correction is refused with the reason.
TEST_F(ViewInsertFixture, ARowAddedThroughAViewIsEditedWhereItIsStored)
{
    struct Caso {
        const char* nome;
        const char* vista;
        const char* tabella;
        QVariant id;           // typed in the grid; null: the view shows no ID
        const char* ordine;
        bool ritrovata;        // some key finds the new row
    };
    const Caso casi[] = {
        {"typed ID of an existing article", "VID", "ARTICOLI", 1, "ID", true},
        {"typed ID no row has, natural order", "VID", "ARTICOLI", 50000, "", true},
        {"typed ID no row has, code order", "VID", "ARTICOLI", 50000, "CODICE", true},
        {"view showing only a unique code", "VCOD", "ARTICOLI", QVariant(), "", true},
        {"typed ID of an existing row, no other key", "VSOLO", "SOLO", 1, "ID", false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        int prima = 0;
        const QMap<QString, QString> primaDi = stored(QString::fromLatin1(c.tabella), &prima);
        Table t(&db, &tr);
        t.setTableName(QString::fromLatin1(c.vista));
        t.orderBy = QString::fromLatin1(c.ordine);
        t.open();
        ASSERT_FALSE(t.allFetched());
        t.insert();
        if (!c.id.isNull()) t.fieldByName(QStringLiteral("ID"))->setValue(c.id);
        t.fieldByName(QStringLiteral("CODICE"))->setValue(QStringLiteral("NUOVO"));
        t.fieldByName(QStringLiteral("DESCR"))->setValue(QStringLiteral("vecchia"));
        t.post();
        if (c.ritrovata && !c.id.isNull()) {
            EXPECT_GT(t.fieldByName(QStringLiteral("ID"))->asInteger(), 100000) << "the ID the trigger stored is shown";
        }

        t.edit();
        t.fieldByName(QStringLiteral("DESCR"))->setValue(QStringLiteral("corretta"));
        QString rifiuto;
        try {
            t.post();
        } catch (const DbError& e) {
            rifiuto = e.message();
            t.cancel();
        }
        if (c.ritrovata) EXPECT_TRUE(rifiuto.isEmpty()) << rifiuto.toStdString();
        else EXPECT_TRUE(rifiuto.contains(QStringLiteral("non si può ritrovare"))) << "refused, with the reason";

        int dopo = 0;
        const QMap<QString, QString> salvati = stored(QString::fromLatin1(c.tabella), &dopo);
        EXPECT_EQ(dopo, prima + 1);
        QMap<QString, QString> attesi = primaDi;
        attesi[QStringLiteral("NUOVO")] = c.ritrovata ? QStringLiteral("corretta") : QStringLiteral("vecchia");
        EXPECT_EQ(salvati, attesi) << "no other row changed";

        QMap<QString, int> visti;
        for (t.first(); !t.eof(); t.next()) ++visti[t.fieldByName(QStringLiteral("CODICE"))->asString()];
        EXPECT_EQ(t.recordCount(), prima + 1);
        EXPECT_EQ(visti.value(QStringLiteral("NUOVO")), 1);
        EXPECT_EQ(visti.size(), prima + 1);
        t.close();
        tr.rollback();
    }
}

} // namespace
