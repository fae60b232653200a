/*
 * Suite setup builds one database file in a temporary folder, creates and fills GRIGLIA, then
 * disconnects, and each test then opens its own connection to that file in SetUp. Tests read and
 * write through esegui and righe, each call in its own committed transaction, while grigliaQuery
 * builds a shown query grid whose transaction, query and grid are held in fixture members.
 * TearDown clears the grid's static hooks and then releases the grid before its query, the query
 * before its transaction, and the connection last, so no object outlives what it points at.
 */
#pragma once
// A company database (from the fixture script) with a small GRIGLIA table,
// shared by the grid tests; each test starts with empty appearance,
// position and settings tables.
#include "TestDb.h"
#include "foundation/grid/DGXGrid.h"
#include "foundation/Editdat1.h"
#include "foundation/grid/RDGXGrid.h"
#include "foundation/grid/AvDGXGr.h"
#include "foundation/grid/PDGXGrid.h"
#include "foundation/grid/RadioGroup.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/ui/Messages.h"
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QMap>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace gridtest {

class GridDb : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs before anything else in the suite, since later tests show widgets on top of this
        // database.
        testsupport::ensureApp();
        cartella = new testsupport::TempFolder();
        file = cartella->file(QStringLiteral("ditta.fdb"));
        testsupport::createDatabase(file, {testsupport::fixturePath(QStringLiteral("company_db.sql"))});
        fw::Database db(file);
        db.connect();
        // The CREATE TABLE is committed on its own, and the rows go in through a second
        // transaction against the finished table.
        fw::Transaction tr(&db);
        db.executeImmediate(QStringLiteral(
            "CREATE TABLE GRIGLIA (DITTA VARCHAR(5) NOT NULL, CODICE VARCHAR(10) NOT NULL, NOME VARCHAR(40),"
            " QTA INTEGER, DATA DATE, NOTE BLOB SUB_TYPE 1, CONSTRAINT GRIGLIA_PK PRIMARY KEY (DITTA, CODICE))"), &tr);
        tr.commit();
        fw::Transaction tr2(&db);
        // Three rows belong to DITTA 'A' and one to 'B', the CODICE values go in out of order,
        // NOME mixes upper and lower case, one name holds an apostrophe written doubled for SQL,
        // and the last row leaves DATA null.
        const char* righe[] = {"'A','003','Rossi',5,'2024-02-01'", "'A','001','bianchi',15,'2024-02-20'",
                               "'B','002','Verdi',50,'2024-03-05'", "'A','004','D''Amico',7,NULL"};
        for (const char* r : righe)
            db.executeImmediate(QStringLiteral("INSERT INTO GRIGLIA (DITTA, CODICE, NOME, QTA, DATA) VALUES (")
                                    + QString::fromUtf8(r) + QLatin1Char(')'), &tr2);
        tr2.commit();
        // The suite connection is closed here, so from now on the only connections to the file are
        // the ones each test opens.
        db.disconnect();
    }
    // Statements a suite adds to the shared database, each committed.
    static void eseguiSulFile(std::initializer_list<const char*> sql)
    {
        fw::Database d(file);
        d.connect();
        for (const char* s : sql) {
            fw::Transaction t(&d);
            d.executeImmediate(QString::fromUtf8(s), &t);
            t.commit();
        }
        d.disconnect();
    }
    static void TearDownTestSuite()
    {
        // Deleting the folder removes the database file; this runs once, after the suite's last
        // test.
        delete cartella;
        cartella = nullptr;
    }
    void SetUp() override
    {
        db = std::make_unique<fw::Database>(file);
        db->connect();
        // Each DELETE runs through esegui and is committed on its own, so every test sees these
        // three tables empty.
        for (const char* t : {"STOASP1", "STOPOS1", "SETGRID"}) esegui(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        messaggi = std::make_unique<fw::ui::MessageRecorder>();
    }
    void TearDown() override
    {
        // Hooks that a test installed on the class are cleared so the next test does not inherit
        // them.
        TDGXGrid::SetEsecuzioneDialogo({});
        TDGXGrid::RegistraApriQuery({});
        // Released in the reverse order of grigliaQuery's creation; resetting an empty pointer
        // does nothing, so this is fine for tests that never built a grid.
        griglia.reset();
        query.reset();
        tr.reset();
        messaggi.reset();
        db->disconnect();
    }

    void esegui(const QString& sql)
    {
        fw::Transaction t(db.get());
        db->executeImmediate(sql, &t);
        t.commit();
    }
    QList<QVariantList> righe(const QString& select)
    {
        // Each call uses a fresh transaction and commits it after closing the query, returning
        // every field of every row as a QVariant, with rows and fields in select order.
        fw::Transaction t(db.get());
        fw::Query q(db.get(), &t);
        q.sql().add(select);
        q.open();
        QList<QVariantList> out;
        for (q.first(); !q.eof(); q.next()) {
            QVariantList r;
            for (int i = 0; i < q.fieldCount(); ++i) r << q.field(i)->value();
            out << r;
        }
        q.close();
        t.commit();
        return out;
    }
    // Ordinamento by NomeCampo for the grid's key (null: not sorted).
    QMap<QString, QVariant> ordinamenti()
    {
        QMap<QString, QVariant> m;
        // Situation, user and project 1 are the same values grigliaQuery gives the grid, so this
        // reads what that grid stored.
        for (const QVariantList& r : righe(QStringLiteral("SELECT NomeCampo, Ordinamento FROM STOASP1 WHERE "
                                                          "CodiceSituazione=1 AND CodiceUtente=1 AND CodiceProgetto=1")))
            m[r[0].toString()] = r[1];
        return m;
    }

    // A query grid over GRIGLIA, shown and opened.
    TDGXGrid& grigliaQuery(const QString& sql = QStringLiteral("SELECT * FROM \"GRIGLIA\""), bool apri = true)
    {
        // Transaction, query and grid are replaced on every call, and the grid's keys and identity
        // are set before Loaded() runs.
        tr = std::make_unique<fw::Transaction>(db.get());
        query = std::make_unique<fw::Query>(db.get(), tr.get());
        griglia = std::make_unique<TDGXGrid>();
        griglia->SQLIniziale = QStringList{sql};
        griglia->Situazione = 1;
        griglia->Utente = 1;
        griglia->CodiceProgetto = 1;
        griglia->CampiIndicizzati = QStringLiteral("DITTA;CODICE");
        griglia->Loaded();
        // The query takes its text from SQLIniziale after Loaded(), and the grid is bound to the
        // query before it opens; with apri false the caller opens it.
        query->sql().setLines(griglia->SQLIniziale);
        griglia->SetSorgenteDati(query.get());
        griglia->resize(700, 300);
        griglia->show();
        if (apri) query->open();
        return *griglia;
    }
    QStringList testoQuery() const { return query->sql().lines(); }
    int colonnaDi(const QString& campo) const
    {
        const auto c = griglia->Colonne();
        for (int i = 0; i < c.size(); ++i)
            if (c[i].NomeCampo == campo) return i;
        // -1 when no column shows that field.
        return -1;
    }
    QStringList valori(const QString& campo)
    {
        QStringList out;
        fw::DataSet* ds = griglia->SorgenteDati();
        // The position is saved before the full walk and restored only when the bookmark is still
        // valid; otherwise the dataset is left at the end.
        const fw::Bookmark b = ds->bookmark();
        for (ds->first(); !ds->eof(); ds->next()) out << ds->fieldByName(campo)->asString();
        if (!b.isNull() && ds->bookmarkValid(b)) ds->gotoBookmark(b);
        return out;
    }

    // Static inline members are shared by every test of the suite; SetUpTestSuite fills them and
    // TearDownTestSuite clears the folder.
    static inline testsupport::TempFolder* cartella = nullptr;
    static inline QString file;
    std::unique_ptr<fw::Database> db;
    std::unique_ptr<fw::Transaction> tr;
    std::unique_ptr<fw::Query> query;
    std::unique_ptr<TDGXGrid> griglia;
    std::unique_ptr<fw::ui::MessageRecorder> messaggi;
};

} // namespace gridtest
