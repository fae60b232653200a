/*
 * Exercises database helpers against a fresh Firebird database and local scratch tables.
 * PreparaUpdateSQL builds UPDATE and INSERT statements from the fields of a query, and a query
 * then posts through them. SalvaPosizioneForm and CaricaPosizioneForm store and restore a widget's
 * position and size in STOPOS1, keyed by situation, user and project. The SQL literal helpers are
 * run through CAST so that the server parses their output. TrovaTabellaLibera walks the names
 * R01.DB, R02.DB and so on until it finds a table not held exclusively, and
 * EliminaTabellaSeDiversa deletes a table whose name differs.
 */
#include "foundation/QyxClass.h"
#include "foundation/SqlLiterals.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/platform/LocalTable.h"
#include "TestDb.h"

#include <QFile>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The three codes together form the key, so there is at most one stored position per situation,
// user and project.
const char* const kStopos1 =
    "CREATE TABLE STOPOS1 ("
    " CodiceSituazione INTEGER NOT NULL, CodiceUtente INTEGER NOT NULL, CodiceProgetto INTEGER NOT NULL,"
    " PosX INTEGER, PosY INTEGER, DimX INTEGER, DimY INTEGER,"
    " Info1 INTEGER, Info2 INTEGER, Info3 INTEGER, Info4 INTEGER,"
    " CONSTRAINT STOPOS1_PK PRIMARY KEY (CodiceSituazione, CodiceUtente, CodiceProgetto))";

// A throw-away company database holding STOPOS1.
class UtilDb : public ::testing::Test {
protected:
    // Each test gets a new database file in its own temp folder, holding only STOPOS1.
    void SetUp() override
    {
        testsupport::ensureApp();
        db = std::make_unique<fw::Database>(tmp.file(QStringLiteral("ditta.fdb")));
        db->createDatabase();
        fw::Transaction tr(db.get());
        db->executeImmediate(QString::fromUtf8(kStopos1), &tr);
        tr.commit();
    }
    void TearDown() override
    {
        // db is declared after tmp, so it is destroyed first and the folder outlives the
        // connection.
        if (db) db->disconnect();
    }

    // Runs one statement in its own transaction and commits it, so later reads on new transactions
    // see it.
    void esegui(const QString& sql)
    {
        fw::Transaction tr(db.get());
        fw::Query q(db.get(), &tr);
        q.sql().add(sql);
        q.execSQL();
        tr.commit();
    }

    // The -1 defaults and trovata=false are what a caller sees when the key matches no row.
    struct Riga {
        int posX = -1, posY = -1, dimX = -1, dimY = -1, info1 = -1;
        bool trovata = false;
    };
    // Reads by the full key, so it finds at most one row.
    Riga leggi(int situazione, int utente, int progetto)
    {
        fw::Transaction tr(db.get());
        fw::Query q(db.get(), &tr);
        q.sql().add(QStringLiteral("SELECT * FROM STOPOS1 WHERE CodiceSituazione=%1 AND CodiceUtente=%2 "
                                   "AND CodiceProgetto=%3").arg(situazione).arg(utente).arg(progetto));
        q.open();
        Riga r;
        if (!q.isEmpty()) {
            r.trovata = true;
            r.posX = q.fieldByName(QStringLiteral("PosX"))->asInteger();
            r.posY = q.fieldByName(QStringLiteral("PosY"))->asInteger();
            r.dimX = q.fieldByName(QStringLiteral("DimX"))->asInteger();
            r.dimY = q.fieldByName(QStringLiteral("DimY"))->asInteger();
            r.info1 = q.fieldByName(QStringLiteral("Info1"))->asInteger();
        }
        tr.commit();
        return r;
    }
    int righe()
    {
        fw::Transaction tr(db.get());
        fw::Query q(db.get(), &tr);
        q.sql().add(QStringLiteral("SELECT COUNT(*) FROM STOPOS1"));
        q.open();
        int n = q.field(0)->asInteger();
        tr.commit();
        return n;
    }

    testsupport::TempFolder tmp;
    std::unique_ptr<fw::Database> db;
};

// ---------------------------------------------------------------- PreparaUpdateSQL

TEST_F(UtilDb, PreparaUpdateSQLScriveModificaEInserimento)
{
    fw::Transaction tr(db.get());
    fw::Query q(db.get(), &tr);
    // Only three columns are selected, so only those appear in the statements, upper-cased.
    q.sql().add(QStringLiteral("SELECT CodiceSituazione, PosX, DimY FROM \"STOPOS1\""));
    fw::UpdateSql u;
    // The lowercase "update" still selects the modify statement, so the mode is matched without
    // regard to case.
    PreparaUpdateSQL(q, QStringLiteral("update"), QStringLiteral("STOPOS1"), u);
    EXPECT_TRUE(q.active());   // opened to learn its fields
    // No WHERE clause is generated, and every assignment except the last ends in a comma.
    EXPECT_EQ(u.modifySQL.lines(), (QStringList{QStringLiteral("UPDATE \"STOPOS1\""), QStringLiteral("SET"),
                                                QStringLiteral("CODICESITUAZIONE=:CODICESITUAZIONE,"),
                                                QStringLiteral("POSX=:POSX,"), QStringLiteral("DIMY=:DIMY")}));
    EXPECT_TRUE(u.insertSQL.isEmpty());

    PreparaUpdateSQL(q, QStringLiteral("INSERT"), QStringLiteral("STOPOS1"), u);
    EXPECT_EQ(u.insertSQL.lines(),
              (QStringList{QStringLiteral("INSERT INTO \"STOPOS1\""), QStringLiteral("("),
                           QStringLiteral("CODICESITUAZIONE,"), QStringLiteral("POSX,"), QStringLiteral("DIMY"),
                           QStringLiteral(")"), QStringLiteral("VALUES"), QStringLiteral("("),
                           QStringLiteral(":CODICESITUAZIONE,"), QStringLiteral(":POSX,"), QStringLiteral(":DIMY"),
                           QStringLiteral(")")}));

    fw::UpdateSql nulla;
    // A mode other than update or insert leaves all three statements empty.
    PreparaUpdateSQL(q, QStringLiteral("DELETE"), QStringLiteral("STOPOS1"), nulla);
    EXPECT_TRUE(nulla.modifySQL.isEmpty());
    EXPECT_TRUE(nulla.insertSQL.isEmpty());
    EXPECT_TRUE(nulla.deleteSQL.isEmpty());
    tr.commit();
}

TEST_F(UtilDb, PreparaUpdateSQLInserimentoFunziona)
{
    fw::Transaction tr(db.get());
    fw::Query q(db.get(), &tr);
    q.sql().add(QStringLiteral("SELECT * FROM \"STOPOS1\""));
    fw::UpdateSql u;
    PreparaUpdateSQL(q, QStringLiteral("INSERT"), QStringLiteral("STOPOS1"), u);
    // Without the update object, post would have no INSERT to run.
    q.setUpdateObject(&u);
    q.append();
    q.fieldByName(QStringLiteral("CodiceSituazione"))->setAsInteger(7);
    q.fieldByName(QStringLiteral("CodiceUtente"))->setAsInteger(8);
    q.fieldByName(QStringLiteral("CodiceProgetto"))->setAsInteger(9);
    q.fieldByName(QStringLiteral("PosX"))->setAsInteger(11);
    q.post();
    // The commit must come before leggi, which reads on a transaction of its own.
    tr.commit();
    EXPECT_EQ(leggi(7, 8, 9).posX, 11);
}

// Fields named with reserved words, or spelled so that only quotes keep
// them, are written quoted as columns and as parameters; the statements run.
TEST_F(UtilDb, PreparaUpdateSQLQuotesFieldNamesTheServerWouldMisread)
{
    // POSITION and VALUE are reserved words, and "Nota mista" has mixed case and a space.
    // Unquoted, the server would reject the first two and upper-case or split the third.
    esegui(QStringLiteral("CREATE TABLE POS (\"POSITION\" INTEGER NOT NULL PRIMARY KEY, \"VALUE\" VARCHAR(10), "
                          "\"Nota mista\" VARCHAR(10))"));
    fw::Transaction tr(db.get());
    fw::Query q(db.get(), &tr);
    q.sql().add(QStringLiteral("SELECT * FROM POS"));
    fw::UpdateSql u;
    PreparaUpdateSQL(q, QStringLiteral("INSERT"), QStringLiteral("POS"), u);
    PreparaUpdateSQL(q, QStringLiteral("UPDATE"), QStringLiteral("POS"), u);
    EXPECT_EQ(u.modifySQL.lines(), (QStringList{QStringLiteral("UPDATE \"POS\""), QStringLiteral("SET"),
                                                QStringLiteral("\"POSITION\"=:\"POSITION\","),
                                                QStringLiteral("\"VALUE\"=:\"VALUE\","),
                                                QStringLiteral("\"Nota mista\"=:\"Nota mista\"")}));
    // The generated UPDATE has no WHERE, so one is added. It matches the row by its key before the
    // edit, so changing the key from 4 to 5 updates that same row.
    u.modifySQL.add(QStringLiteral("WHERE \"POSITION\"=:OLD_POSITION"));
    q.setUpdateObject(&u);
    q.append();
    q.fieldByName(QStringLiteral("POSITION"))->setAsInteger(4);
    q.fieldByName(QStringLiteral("VALUE"))->setAsString(QStringLiteral("quattro"));
    q.fieldByName(QStringLiteral("Nota mista"))->setAsString(QStringLiteral("nota"));
    q.post();
    q.edit();
    q.fieldByName(QStringLiteral("POSITION"))->setAsInteger(5);
    q.fieldByName(QStringLiteral("VALUE"))->setAsString(QStringLiteral("cinque"));
    q.post();
    tr.commit();

    fw::Transaction lettura(db.get());
    fw::Query r(db.get(), &lettura);
    r.sql().add(QStringLiteral("SELECT \"POSITION\" || ' ' || \"VALUE\" || ' ' || \"Nota mista\" FROM POS"));
    r.open();
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.field(0)->asString(), QStringLiteral("5 cinque nota"));
    // A single row holding 5 shows that the edit replaced the inserted row instead of adding one.
    // "nota" survives because the edit kept it.
    r.next();
    EXPECT_TRUE(r.eof());
    lettura.commit();
}

// ---------------------------------------------------------------- window position

TEST_F(UtilDb, SalvaPosizioneInserisceLaRigaECaricaLaRipristina)
{
    QWidget f;
    f.move(10, 20);
    f.resize(300, 200);
    // The arguments are user 5, situation 3 and project 1, which is why the row is read back as
    // leggi(3, 5, 1).
    SalvaPosizioneForm(&f, 5, 3, db.get(), 1);
    Riga r = leggi(3, 5, 1);
    ASSERT_TRUE(r.trovata);
    EXPECT_EQ(r.posX, 10);
    EXPECT_EQ(r.posY, 20);
    EXPECT_EQ(r.dimX, 300);
    EXPECT_EQ(r.dimY, 200);

    QWidget g;
    g.move(1, 2);
    g.resize(50, 60);
    // g's own bounds (1,2 and 50x60) are replaced by the saved 10,20 and 300x200.
    CaricaPosizioneForm(&g, 5, 3, db.get(), 1);
    EXPECT_EQ(g.pos(), QPoint(10, 20));
    EXPECT_EQ(g.size(), QSize(300, 200));

    // no row for another user: the window stays as it is
    QWidget h;
    h.move(7, 8);
    h.resize(90, 80);
    CaricaPosizioneForm(&h, 6, 3, db.get(), 1);
    EXPECT_EQ(h.pos(), QPoint(7, 8));
    EXPECT_EQ(h.size(), QSize(90, 80));
}

TEST_F(UtilDb, SalvaPosizioneCambiaSoloLaRigaDellaFinestra)
{
    // Three rows share parts of the key, so a save that matched on too few columns would change a
    // neighbour.
    esegui(QStringLiteral("INSERT INTO STOPOS1 (CodiceSituazione, CodiceUtente, CodiceProgetto, PosX, PosY, DimX, DimY, Info1) "
                          "VALUES (3, 5, 1, 10, 20, 300, 200, 77)"));
    esegui(QStringLiteral("INSERT INTO STOPOS1 (CodiceSituazione, CodiceUtente, CodiceProgetto, PosX, PosY, DimX, DimY, Info1) "
                          "VALUES (3, 6, 1, 40, 50, 400, 500, 88)"));
    esegui(QStringLiteral("INSERT INTO STOPOS1 (CodiceSituazione, CodiceUtente, CodiceProgetto, PosX, PosY, DimX, DimY) "
                          "VALUES (4, 5, 1, 1, 2, 3, 4)"));

    QWidget f;
    f.move(15, 25);
    f.resize(320, 240);
    SalvaPosizioneForm(&f, 5, 3, db.get(), 1);

    EXPECT_EQ(righe(), 3);
    Riga mia = leggi(3, 5, 1);
    EXPECT_EQ(mia.posX, 15);
    EXPECT_EQ(mia.posY, 25);
    EXPECT_EQ(mia.dimX, 320);
    EXPECT_EQ(mia.dimY, 240);
    EXPECT_EQ(mia.info1, 77);   // columns the window does not own are kept

    Riga altroUtente = leggi(3, 6, 1);
    EXPECT_EQ(altroUtente.posX, 40);
    EXPECT_EQ(altroUtente.posY, 50);
    EXPECT_EQ(altroUtente.dimX, 400);
    EXPECT_EQ(altroUtente.dimY, 500);
    EXPECT_EQ(altroUtente.info1, 88);

    Riga altraSituazione = leggi(4, 5, 1);
    EXPECT_EQ(altraSituazione.posX, 1);
    EXPECT_EQ(altraSituazione.dimY, 4);

    // saving unchanged bounds again leaves everything as it is
    SalvaPosizioneForm(&f, 5, 3, db.get(), 1);
    EXPECT_EQ(righe(), 3);
    EXPECT_EQ(leggi(3, 5, 1).posX, 15);
    EXPECT_EQ(leggi(3, 6, 1).posX, 40);
}

TEST_F(UtilDb, SalvaPosizioneSenzaTabellaSegnalaLErrore)
{
    // With the table gone, both helpers let the DbError out instead of hiding it.
    esegui(QStringLiteral("DROP TABLE STOPOS1"));
    QWidget f;
    EXPECT_THROW(SalvaPosizioneForm(&f, 1, 1, db.get(), 1), fw::DbError);
    EXPECT_THROW(CaricaPosizioneForm(&f, 1, 1, db.get(), 1), fw::DbError);
}

// ---------------------------------------------------------------- SQL literals against the server

TEST_F(UtilDb, LetteraliAccettatiDalServer)
{
    // RDB$DATABASE always has exactly one row, so each CAST is evaluated once and read by its
    // alias.
    fw::Transaction tr(db.get());
    fw::Query q(db.get(), &tr);
    q.sql().add(QStringLiteral("SELECT"));
    q.sql().add(QStringLiteral("CAST(") + SqlData(QDate(2003, 12, 25)) + QStringLiteral(" AS DATE) AS D,"));
    q.sql().add(QStringLiteral("CAST(") + SqlDataOra(QDateTime(QDate(2003, 1, 5), QTime(14, 3, 9)))
                + QStringLiteral(" AS TIMESTAMP) AS T,"));
    q.sql().add(QStringLiteral("CAST(") + SqlTestoQuotato(QStringLiteral("L'aquila")) + QStringLiteral(" AS VARCHAR(20)) AS Q,"));
    // The comma decimal "-3,25" must become a literal the server reads as -3.25, which is exact in
    // binary, so the double comparison holds.
    q.sql().add(QStringLiteral("CAST(") + SqlNumero(QStringLiteral("-3,25")) + QStringLiteral(" AS DOUBLE PRECISION) AS N,"));
    // An empty string becomes NULL, as the isNull check shows.
    q.sql().add(QStringLiteral("CAST(") + SqlTesto(QString()) + QStringLiteral(" AS VARCHAR(5)) AS E"));
    q.sql().add(QStringLiteral("FROM RDB$DATABASE"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("D"))->asDate(), QDate(2003, 12, 25));
    EXPECT_EQ(q.fieldByName(QStringLiteral("T"))->asDateTime(), QDateTime(QDate(2003, 1, 5), QTime(14, 3, 9)));
    EXPECT_EQ(q.fieldByName(QStringLiteral("Q"))->asString(), QStringLiteral("L'aquila"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("N"))->asFloat(), -3.25);
    EXPECT_TRUE(q.fieldByName(QStringLiteral("E"))->isNull());
    tr.commit();
}

// ---------------------------------------------------------------- scratch tables

class UtilTabelleLocali : public ::testing::Test {
protected:
    // Makes a local table with one integer field A, filled with the values 0 to righe-1 when righe
    // is positive.
    void crea(const QString& nome, int righe = 0)
    {
        fw::platform::LocalTable t(tmp.file(nome));
        fw::FieldDef d;
        d.name = QStringLiteral("A");
        d.type = fw::FieldType::Integer;
        t.createTable({d});
        if (righe > 0) {
            ASSERT_TRUE(t.open());
            for (int i = 0; i < righe; ++i) t.table().appendRecord({i});
            t.transaction().commit();
            t.close();
        }
    }
    // Moves to the first record before counting.
    int righeDi(fw::platform::LocalTable& t)
    {
        t.table().first();
        return t.table().recordCount();
    }
    testsupport::TempFolder tmp;
};

// With no file present, the name stays R01.DB and nothing is opened.
TEST_F(UtilTabelleLocali, TrovaTabellaLiberaSenzaFile)
{
    fw::platform::LocalTable t(tmp.file(QStringLiteral("R01.DB")));
    QString stato;
    TrovaTabellaLibera(t, stato);
    EXPECT_EQ(stato, QStringLiteral("Non Esiste"));
    EXPECT_EQ(t.tableName(), QStringLiteral("R01.DB"));
    EXPECT_FALSE(t.active());
}

// An existing table that no one holds is opened exclusively and emptied, so its 3 rows become 0.
TEST_F(UtilTabelleLocali, TrovaTabellaLiberaApreESvuotaLaTabellaLibera)
{
    crea(QStringLiteral("R01.DB"), 3);
    fw::platform::LocalTable t(tmp.file(QStringLiteral("R01.DB")));
    QString stato;
    TrovaTabellaLibera(t, stato);
    EXPECT_EQ(stato, QStringLiteral("Esiste Libera"));
    EXPECT_EQ(t.tableName(), QStringLiteral("R01.DB"));
    ASSERT_TRUE(t.active());
    EXPECT_EQ(righeDi(t), 0);
    // held exclusively now
    fw::platform::LocalTable altro(tmp.file(QStringLiteral("R01.DB")));
    EXPECT_FALSE(altro.openExclusive());
}

// With R01 held, the search moves to R02, which does not exist yet. It is only named and left
// closed, and the state keeps "Esiste Occupata".
TEST_F(UtilTabelleLocali, TrovaTabellaLiberaSaltaLaTabellaOccupata)
{
    crea(QStringLiteral("R01.DB"), 2);
    fw::platform::LocalTable altro(tmp.file(QStringLiteral("R01.DB")));
    ASSERT_TRUE(altro.openExclusive());

    fw::platform::LocalTable t(tmp.file(QStringLiteral("R01.DB")));
    QString stato;
    TrovaTabellaLibera(t, stato);
    EXPECT_EQ(stato, QStringLiteral("Esiste Occupata"));
    EXPECT_EQ(t.tableName(), QStringLiteral("R02.DB"));   // free name, not yet created
    EXPECT_FALSE(t.active());
    EXPECT_EQ(righeDi(altro), 2);                          // the other's table untouched
}

// R01 and R02 are held, so the search lands on R03, which exists and is free. It is opened and its
// 2 rows are removed, while the state still reports the occupied first name.
TEST_F(UtilTabelleLocali, TrovaTabellaLiberaProvaINomiSeguenti)
{
    crea(QStringLiteral("R01.DB"), 1);
    crea(QStringLiteral("R02.DB"), 1);
    crea(QStringLiteral("R03.DB"), 2);
    fw::platform::LocalTable h1(tmp.file(QStringLiteral("R01.DB")));
    fw::platform::LocalTable h2(tmp.file(QStringLiteral("R02.DB")));
    ASSERT_TRUE(h1.openExclusive());
    ASSERT_TRUE(h2.openExclusive());

    fw::platform::LocalTable t(tmp.file(QStringLiteral("R01.DB")));
    QString stato;
    TrovaTabellaLibera(t, stato);
    EXPECT_EQ(stato, QStringLiteral("Esiste Occupata"));   // after the first name
    EXPECT_EQ(t.tableName(), QStringLiteral("R03.DB"));
    ASSERT_TRUE(t.active());
    EXPECT_EQ(righeDi(t), 0);

    // Once R02 is released, a new search from R01 stops at R02, even though R03 is still held by
    // t.
    h2.close();
    fw::platform::LocalTable u(tmp.file(QStringLiteral("R01.DB")));
    TrovaTabellaLibera(u, stato);
    EXPECT_EQ(u.tableName(), QStringLiteral("R02.DB"));
    EXPECT_TRUE(u.active());
}

// "r01" counts as the same as "R01.DB", so case and the .DB extension are ignored. Only a really
// different name closes t and deletes its file, and a second call on the missing file does not
// throw.
TEST_F(UtilTabelleLocali, EliminaTabellaSeDiversa)
{
    crea(QStringLiteral("R01.DB"));
    fw::platform::LocalTable t(tmp.file(QStringLiteral("R01.DB")));
    ASSERT_TRUE(t.open());
    EliminaTabellaSeDiversa(t, QStringLiteral("R01.DB"));
    EXPECT_TRUE(t.exists());
    EliminaTabellaSeDiversa(t, QStringLiteral("r01"));
    EXPECT_TRUE(t.exists());

    EliminaTabellaSeDiversa(t, QStringLiteral("R02.DB"));
    EXPECT_FALSE(t.active());
    EXPECT_FALSE(QFile::exists(tmp.file(QStringLiteral("R01.DB"))));
    EXPECT_NO_THROW(EliminaTabellaSeDiversa(t, QStringLiteral("R03.DB")));   // already gone
}

} // namespace
