/*
 * QueryDb builds one database file per test suite from two fixture scripts in a temporary folder.
 * Every test opens its own connection on that file, with a default transaction and a message
 * recorder. esegui and righe each run in a short transaction of their own, committed at once,
 * separate from the default one. definizione fills an in-memory definition table for the engine
 * tests.
 */
#pragma once
// A demo company database shared by the query-tool tests, and helpers to
// write definition rows and read answers.
#include "TestDb.h"
#include "querytool/engine/Definizione.h"
#include "foundation/MemDS.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/ui/Messages.h"
#include <QFile>
#include <gtest/gtest.h>
#include <memory>

namespace querytest {

// A file put where the folder Percorso should be: nothing can be made or
// written there.
inline void bloccaCartella(const QString& Percorso)
{
    QFile blocco(Percorso);
    // A failed ASSERT here only returns from this helper; callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE so that the test stops too.
    ASSERT_TRUE(blocco.open(QIODevice::WriteOnly));
}

class QueryDb : public ::testing::Test {
protected:
    // Runs once for the whole suite, so every test in it shares the same file and sees what
    // earlier tests committed.
    static void SetUpTestSuite()
    {
        testsupport::ensureApp();
        cartella = new testsupport::TempFolder();
        file = cartella->file(QStringLiteral("ditta.fdb"));
        testsupport::createDatabase(file, {testsupport::fixturePath(QStringLiteral("company_db.sql")),
                                           testsupport::fixturePath(QStringLiteral("demo_data.sql"))});
    }
    static void TearDownTestSuite()
    {
        delete cartella;
        cartella = nullptr;
    }
    void SetUp() override
    {
        db = std::make_unique<fw::Database>(file);
        tr = std::make_unique<fw::Transaction>(db.get());
        // Firebird concurrency gives a snapshot, and nowait makes a lock conflict fail at once
        // instead of blocking the test.
        tr->params() << QStringLiteral("isc_tpb_concurrency") << QStringLiteral("isc_tpb_nowait");
        db->setDefaultTransaction(tr.get());
        db->connect();
        messaggi = std::make_unique<fw::ui::MessageRecorder>();
    }
    void TearDown() override
    {
        messaggi.reset();
        // A test may already have committed tr itself; its remaining uncommitted work is rolled
        // back, not kept.
        if (tr->active()) tr->rollback();
        db->disconnect();
    }
    // The separate transaction commits at once; tr keeps its older snapshot, so objects open on tr
    // may need a commit and a reopen to see the change.
    void esegui(const QString& sql)
    {
        fw::Transaction t(db.get());
        db->executeImmediate(sql, &t);
        t.commit();
    }
    // Every row of a statement, each value as text.
    QList<QStringList> righe(const QString& select)
    {
        fw::Transaction t(db.get());
        fw::Query q(db.get(), &t);
        q.sql().setText(select);
        q.open();
        QList<QStringList> out = righe(q);
        q.close();
        t.commit();
        return out;
    }
    // Starts from the first row and leaves the data set at its end, so the caller's current row is
    // lost.
    static QList<QStringList> righe(fw::DataSet& q)
    {
        QList<QStringList> out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList r;
            for (int i = 0; i < q.fieldCount(); ++i) r << q.field(i)->asString();
            out << r;
        }
        return out;
    }
    // The table gets DefinisciTabIntTmp's fields, is opened and then filled from r; the caller
    // owns the result.
    static std::unique_ptr<TMemoryData> definizione(const TRigheDefinizione& r)
    {
        auto t = std::make_unique<TMemoryData>();
        DefinisciTabIntTmp(*t);
        t->open();
        ScriviRighe(*t, r);
        return t;
    }

    // Static inline members live for the whole suite, so the per-test fixtures can reach the
    // folder and file path.
    static inline testsupport::TempFolder* cartella = nullptr;
    static inline QString file;
    std::unique_ptr<fw::Database> db;
    std::unique_ptr<fw::Transaction> tr;
    std::unique_ptr<fw::ui::MessageRecorder> messaggi;
};

} // namespace querytest
