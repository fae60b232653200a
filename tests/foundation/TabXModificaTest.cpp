/*
 * Exercises the parameter form's editing helpers against a fresh database: the before-edit lock
 * probe, deletion, new integer keys from a maximum, the last record or a generator, and the save,
 * refresh, cancel and close prompts. It also covers emptying tables and index resets. The fixture
 * creates PROVA (integer key, empty) and PROVAT (text key, rows A1, B2 and C3), then opens the
 * form's connection plus a second connection with its own transaction, standing for another
 * workstation. Message boxes are captured by a recorder whose answer() sets the reply for a test.
 * chiavi reads through its own short-lived connection, so it shows only what has been committed.
 */
#include "TestDb.h"
#include "foundation/TabX.h"
#include "foundation/TransazioneDitta.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Identifier.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/ui/Messages.h"
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

// The parameter form's company connection and a second connection to the
// same database, as two users at two workstations.
class TabXModifica : public ::testing::Test {
protected:
    // Each test gets a new database file in a temporary folder, so no state carries between tests.
    void SetUp() override
    {
        testsupport::ensureApp();
        file = cartella.file("ditta.fdb");
        {
            fw::Database crea(file);
            crea.createDatabase();
            fw::Transaction t(&crea);
            crea.executeImmediate("CREATE TABLE PROVA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))", &t);
            crea.executeImmediate("CREATE TABLE PROVAT (CODICE VARCHAR(10) NOT NULL PRIMARY KEY, NOME VARCHAR(20))", &t);
            t.commit();
            // The rows go in through a second transaction, after the one creating the tables has
            // committed.
            fw::Transaction t2(&crea);
            crea.executeImmediate("INSERT INTO PROVAT VALUES ('A1', 'primo')", &t2);
            crea.executeImmediate("INSERT INTO PROVAT VALUES ('B2', 'secondo')", &t2);
            crea.executeImmediate("INSERT INTO PROVAT VALUES ('C3', 'terzo')", &t2);
            t2.commit();
            crea.disconnect();
        }
        tabx = std::make_unique<TTabXForm>(nullptr, 3);
        tabx->IBDatabase1->setDatabaseName(file);
        tabx->IBDatabase1->connect();
        altroDb = std::make_unique<fw::Database>(file);
        altroDb->connect();
        // The second connection's transaction is prepared with the same helper the company
        // transaction uses, so both sides behave alike.
        altraTr = std::make_unique<fw::Transaction>();
        PreparaTransazioneDitta(*altraTr, altroDb.get(), false);
        messaggi = std::make_unique<fw::ui::MessageRecorder>();
    }
    // The recorder and the form go first, and the other transaction is destroyed before its
    // database disconnects.
    void TearDown() override
    {
        messaggi.reset();
        tabx.reset();
        altraTr.reset();
        altroDb->disconnect();
    }
    // Opens a read query on the form's connection, or on the second one when altro is true.
    std::unique_ptr<fw::Query> query(const QString& sql, bool altro = false)
    {
        auto q = altro ? std::make_unique<fw::Query>(altroDb.get(), altraTr.get())
                       : std::make_unique<fw::Query>(tabx->IBDatabase1.get(), tabx->IBTransaction1.get());
        q->sql().add(sql);
        q->open();
        return q;
    }
    // A table component (editable), ordered by its key.
    std::unique_ptr<fw::Table> tabella(const QString& nome, const QString& ordine, bool altro = false)
    {
        auto t = altro ? std::make_unique<fw::Table>(altroDb.get(), altraTr.get())
                       : std::make_unique<fw::Table>(tabx->IBDatabase1.get(), tabx->IBTransaction1.get());
        t->setTableName(nome);
        t->orderBy = ordine;
        t->open();
        return t;
    }
    // Opens its own connection and transaction for every call and commits it. The keys returned
    // are therefore those committed by either side, not what an open transaction holds.
    QStringList chiavi(const QString& sql)
    {
        fw::Database db(file);
        db.connect();
        fw::Transaction t(&db);
        QStringList out;
        {
            fw::Query q(&db, &t);
            q.sql().add(sql);
            q.open();
            for (q.first(); !q.eof(); q.next()) out << q.field(0)->asString();
        }
        t.commit();
        db.disconnect();
        return out;
    }

    testsupport::TempFolder cartella;
    QString file;
    std::unique_ptr<TTabXForm> tabx;
    std::unique_ptr<fw::Database> altroDb;
    std::unique_ptr<fw::Transaction> altraTr;
    std::unique_ptr<fw::ui::MessageRecorder> messaggi;
    // Position state handed to every helper under test. ChiudiTransazione sets riposiziona to 1.
    int posizione = 0;
    quint8 riposiziona = 0;
};

// The warning expected when another transaction holds the record being edited.
const QString kAltriUtenti = QString::fromUtf8(
    "Attenzione: altri utenti stanno lavorando su questo record. Provare ad aggiornare la griglia. Nel caso in cui "
    "questo messaggio riapparisse, provare ad editare il record in un secondo momento.");

TEST_F(TabXModifica, BeforeEditProbeOnATextKeyLocksTheRecordForOthers)
{
    QToolButton mio, suo;
    auto q1 = query("SELECT * FROM PROVAT ORDER BY CODICE");
    auto q2 = query("SELECT * FROM PROVAT ORDER BY CODICE", true);
    // Each side's beforeEdit runs the probe with its own button, whose tag marks an edit in
    // progress.
    q1->beforeEdit += [&](fw::DataSet& d) { tabx->EventoBeforeEditDataSet(&d, &mio, "PROVAT"); };
    q2->beforeEdit += [&](fw::DataSet& d) { tabx->EventoBeforeEditDataSet(&d, &suo, "PROVAT"); };

    // The first edit takes the record: no box appears and the button's tag becomes 1.
    q1->edit();
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_EQ(TTabXForm::TagPulsante(&mio), 1);

    // On the same record, the second connection's probe aborts the edit. The dataset stays in
    // Browse, the warning is shown and its button stays at 0.
    EXPECT_THROW(q2->edit(), fw::AbortError);
    EXPECT_EQ(q2->state(), fw::DataSetState::Browse);
    ASSERT_EQ(messaggi->texts(), QStringList({kAltriUtenti}));
    EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Warning);
    EXPECT_EQ(TTabXForm::TagPulsante(&suo), 0);

    // The lock is per record, so B2 can still be edited from the second side.
    q2->next();                                   // another record is free
    q2->edit();
    EXPECT_EQ(TTabXForm::TagPulsante(&suo), 1);
}

TEST_F(TabXModifica, DeleteOnEmptyGoneAndLockedRecords)
{
    QToolButton btn;
    auto vuota = query("SELECT * FROM PROVA");
    // An empty dataset is refused before any question is asked.
    EXPECT_FALSE(tabx->Elimina(vuota.get(), posizione, &btn, riposiziona));
    EXPECT_EQ(messaggi->texts(), QStringList({QString::fromUtf8("La tabella è vuota")}));
    messaggi->clear();

    // The first user holds A1 (probe); the second cannot delete it.
    auto q1 = tabella("PROVAT", "CODICE");
    // The probe also runs with no button. Editing A1 holds it in the form's transaction.
    q1->beforeEdit += [&](fw::DataSet& d) { tabx->EventoBeforeEditDataSet(&d, nullptr, "PROVAT"); };
    q1->edit();
    auto q2 = tabella("PROVAT", "CODICE", true);
    // The confirmation is asked first. Only the delete attempt meets the held record and is
    // refused.
    EXPECT_FALSE(tabx->Elimina(q2.get(), posizione, &btn, riposiziona));
    EXPECT_EQ(messaggi->texts(), QStringList({"Conferma la cacellazione del record?",
                                              "Impossibile cancellare questo record, altri utenti stanno lavorando su "
                                              "questo record."}));
    // Cancelling and rolling back release A1. The committed keys confirm nothing was deleted.
    q1->cancel();
    tabx->IBTransaction1->rollback();
    EXPECT_EQ(chiavi("SELECT CODICE FROM PROVAT ORDER BY CODICE"), QStringList({"A1", "B2", "C3"}));

    // B2 deleted by the first user while the second still shows it.
    messaggi->clear();
    // The second side opens on B2 before the first side deletes it, so it still shows a record
    // that is gone.
    auto q3 = tabella("PROVAT", "CODICE", true);
    q3->next();
    auto q4 = tabella("PROVAT", "CODICE");
    q4->next();
    // A confirmed delete is committed at once, as the fresh read proves.
    EXPECT_TRUE(tabx->Elimina(q4.get(), posizione, &btn, riposiziona));
    EXPECT_EQ(chiavi("SELECT CODICE FROM PROVAT ORDER BY CODICE"), QStringList({"A1", "C3"}));
    // Deleting the stale B2 is refused with the message about another session.
    EXPECT_FALSE(tabx->Elimina(q3.get(), posizione, &btn, riposiziona));
    EXPECT_EQ(messaggi->texts().last(), QString::fromUtf8("Questo record è già stato cancellato da un altro utente in "
                                                          "un'altra sessione di lavoro"));

    // No to the question deletes nothing.
    messaggi->answer(fw::ui::Button::No);
    EXPECT_FALSE(tabx->Elimina(q4.get(), posizione, &btn, riposiziona));
    EXPECT_EQ(chiavi("SELECT CODICE FROM PROVAT ORDER BY CODICE"), QStringList({"A1", "C3"}));
}

TEST_F(TabXModifica, NewIntegerKeys)
{
    QToolButton btn;
    auto q = tabella("PROVA", "ID");
    // On the empty table the maximum-based key starts at 1. The last-record and maximum helpers
    // then give 2 and 3, each committed at once.
    tabx->NuovoIntSuMax(q.get(), "PROVA", posizione, &btn, riposiziona);
    EXPECT_EQ(chiavi("SELECT ID FROM PROVA"), QStringList({"1"}));
    tabx->NuovoIntSuLast(q.get(), posizione, &btn, riposiziona);
    tabx->NuovoIntSuMax(q.get(), "PROVA", posizione, &btn, riposiziona);
    EXPECT_EQ(chiavi("SELECT ID FROM PROVA ORDER BY ID"), QStringList({"1", "2", "3"}));

    // The generator is absent until CreaGeneratore makes it. Setting it to 9 makes the SQL insert
    // take 10.
    EXPECT_FALSE(tabx->CheckGeneratore("GENPROVA"));
    EXPECT_TRUE(tabx->CreaGeneratore("GENPROVA"));
    EXPECT_TRUE(tabx->CheckGeneratore("GENPROVA"));
    EXPECT_TRUE(tabx->SetGeneratore("GENPROVA", "9"));
    tabx->NuovoIntSuGenSQL(q.get(), "GENPROVA", "PROVA", posizione, &btn, riposiziona);
    EXPECT_EQ(chiavi("SELECT ID FROM PROVA ORDER BY ID"), QStringList({"1", "2", "3", "10"}));
    // After the generator insert the dataset sits on its first record.
    EXPECT_EQ(q->recNo(), 1);

    // This helper takes the next value, 11, but leaves the row in Insert for the user to fill,
    // with the button tagged.
    tabx->NuovoIntSuGeneratore(q.get(), "GENPROVA", posizione, &btn, riposiziona);
    EXPECT_EQ(q->state(), fw::DataSetState::Insert);
    EXPECT_EQ(q->field(0)->asInteger(), 11);
    EXPECT_EQ(TTabXForm::TagPulsante(&btn), 1);
    q->fieldByName("NOME")->setAsString("nuovo");
    // Closing the transaction posts and commits the pending row, clears the tag and asks for
    // repositioning.
    tabx->ChiudiTransazione(q.get(), posizione, &btn, riposiziona);
    EXPECT_EQ(TTabXForm::TagPulsante(&btn), 0);
    EXPECT_EQ(riposiziona, 1);
    EXPECT_EQ(chiavi("SELECT NOME FROM PROVA WHERE ID=11"), QStringList({"nuovo"}));
}

TEST_F(TabXModifica, CommitAndRefreshKeepThePositionCancelAndClose)
{
    QToolButton btn;
    auto q = tabella("PROVAT", "CODICE");
    q->setRecNo(3);
    // Committing and refreshing keeps the table open on the third record.
    tabx->ChiudiTransEAggiorna(q.get(), posizione, &btn, riposiziona);
    EXPECT_TRUE(q->active());
    EXPECT_EQ(q->recNo(), 3);

    // Tag 0: closing asks nothing.
    tabx->Chiudi(q.get(), &btn);
    EXPECT_TRUE(messaggi->boxes.isEmpty());

    q->beforeEdit += [&](fw::DataSet& d) { tabx->EventoBeforeEditDataSet(&d, &btn, "PROVAT"); };
    q->edit();
    q->fieldByName("NOME")->setAsString("cambiato");
    q->post();
    // The posted but uncommitted change on C3 is undone on Yes, and the tag is cleared.
    messaggi->answer(fw::ui::Button::Yes);
    tabx->Annulla(q.get(), posizione, &btn, riposiziona);
    EXPECT_EQ(messaggi->texts(), QStringList({"Conferma l'annullamento delle modifiche apportate?"}));
    EXPECT_EQ(TTabXForm::TagPulsante(&btn), 0);
    EXPECT_EQ(chiavi("SELECT NOME FROM PROVAT WHERE CODICE='C3'"), QStringList({"terzo"}));

    // The edit on A1 is left unposted. Closing asks to save, and Yes posts and commits it.
    q->setRecNo(1);
    q->edit();
    q->fieldByName("NOME")->setAsString("salvato");
    messaggi->clear();
    messaggi->answer(fw::ui::Button::Yes);
    tabx->Chiudi(q.get(), &btn);
    EXPECT_EQ(messaggi->texts(), QStringList({"Salvare le modifiche apportate?"}));
    EXPECT_EQ(chiavi("SELECT NOME FROM PROVAT WHERE CODICE='A1'"), QStringList({"salvato"}));
}

TEST_F(TabXModifica, EmptyTheTable)
{
    QToolButton btn;
    auto q = query("SELECT * FROM PROVAT");
    // The first call gets No and keeps all three rows. The second call empties the committed table
    // and leaves the query empty.
    messaggi->answer(fw::ui::Button::No);
    tabx->Azzera(q.get(), "PROVAT", posizione, &btn, riposiziona);
    EXPECT_EQ(chiavi("SELECT CODICE FROM PROVAT").size(), 3);
    tabx->Azzera(q.get(), "PROVAT", posizione, &btn, riposiziona);
    EXPECT_TRUE(chiavi("SELECT CODICE FROM PROVAT").isEmpty());
    EXPECT_TRUE(q->isEmpty());
    // A table name that does not exist ends in the failure message.
    tabx->Azzera(q.get(), "NONCE", posizione, &btn, riposiziona);
    EXPECT_EQ(messaggi->texts().last(), "Impossibile azzerare la tabella!");
}

// The answers the person gives to the questions of the refresh, the close
// and the cancel decide what happens to the changes in the transaction.
TEST_F(TabXModifica, NoAnswersOfRefreshCloseAndCancel)
{
    const QString kPrimaDiAggiornare = QStringLiteral(
        "Attenzione: sono state fatte delle modifiche che non sono state ancora salvate. Prima di aggiornare la "
        "griglia si desidera salvare gli aggiornamenti?");
    QToolButton btn;
    auto q = tabella("PROVAT", "CODICE");
    q->beforeEdit += [&](fw::DataSet& d) { tabx->EventoBeforeEditDataSet(&d, &btn, "PROVAT"); };
    // Moves to a row and edits it, posting only when asked. The clear makes each step check only
    // its own boxes.
    auto cambia = [&](int riga, const char* nome, bool posta) {
        q->setRecNo(riga);
        q->edit();
        q->fieldByName("NOME")->setAsString(nome);
        if (posta) q->post();
        messaggi->clear();
    };
    auto nomi = [&] { return chiavi("SELECT NOME FROM PROVAT ORDER BY CODICE"); };

    // Nothing unsaved: the refresh asks nothing, commits and keeps the row.
    q->setRecNo(2);
    q->edit();
    q->fieldByName("NOME")->setAsString("senza tag");
    q->post();
    tabx->ChiudiTransEAggiorna(q.get(), posizione, &btn, riposiziona);   // tag 0, saved
    q->setRecNo(2);
    tabx->AggiornamentoDaPulsante(q.get(), posizione, &btn, riposiziona);
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_EQ(q->recNo(), 2);

    // Refresh, "No": the posted change and the pending one are dropped.
    cambia(1, "scartato", true);
    q->setRecNo(3);
    q->edit();
    q->fieldByName("NOME")->setAsString("in corso");
    messaggi->answer(fw::ui::Button::No);
    tabx->AggiornamentoDaPulsante(q.get(), posizione, &btn, riposiziona);
    EXPECT_EQ(messaggi->texts(), QStringList({kPrimaDiAggiornare}));
    EXPECT_EQ(nomi(), QStringList({"primo", "senza tag", "terzo"}));
    EXPECT_EQ(TTabXForm::TagPulsante(&btn), 0);
    EXPECT_EQ(q->state(), fw::DataSetState::Browse);

    // Refresh, "Yes": saved, and the row kept.
    cambia(1, "tenuto", false);
    messaggi->answer(fw::ui::Button::Yes);
    tabx->AggiornamentoDaPulsante(q.get(), posizione, &btn, riposiziona);
    EXPECT_EQ(messaggi->texts(), QStringList({kPrimaDiAggiornare}));
    EXPECT_EQ(nomi(), QStringList({"tenuto", "senza tag", "terzo"}));
    EXPECT_EQ(q->recNo(), 1);

    // Close, "No": the posted change is rolled back.
    cambia(2, "non salvato", true);
    messaggi->answer(fw::ui::Button::No);
    tabx->Chiudi(q.get(), &btn);
    EXPECT_EQ(messaggi->texts(), QStringList({"Salvare le modifiche apportate?"}));
    EXPECT_FALSE(tabx->IBTransaction1->inTransaction());
    EXPECT_EQ(nomi(), QStringList({"tenuto", "senza tag", "terzo"}));

    // Cancel, "No": nothing is undone; the change is still there to save.
    tabx->AggiornaTabella(q.get(), 0, 0);
    cambia(3, "confermato", true);
    // Answering No to the cancel keeps the posted change and the open transaction. The explicit
    // commit then makes it visible.
    messaggi->answer(fw::ui::Button::No);
    tabx->Annulla(q.get(), posizione, &btn, riposiziona);
    EXPECT_EQ(messaggi->texts(), QStringList({"Conferma l'annullamento delle modifiche apportate?"}));
    EXPECT_EQ(TTabXForm::TagPulsante(&btn), 1);
    EXPECT_TRUE(tabx->IBTransaction1->inTransaction());
    tabx->IBTransaction1->commit();
    EXPECT_EQ(nomi(), QStringList({"tenuto", "senza tag", "confermato"}));
}

// A table component is emptied as itself: the statement on the table name is
// for queries only.
TEST_F(TabXModifica, EmptyATableComponent)
{
    QToolButton btn;
    auto t = tabella("PROVAT", "CODICE");
    messaggi->answer(fw::ui::Button::No);
    // An empty name is passed, so the component deletes its own rows. No keeps them, and Yes
    // empties them while the table stays open.
    tabx->Azzera(t.get(), QString(), posizione, &btn, riposiziona);
    EXPECT_EQ(messaggi->texts(), QStringList({"Confermare l'azzeramento della tabella?"}));
    EXPECT_EQ(chiavi("SELECT CODICE FROM PROVAT").size(), 3);
    messaggi->clear();
    tabx->Azzera(t.get(), QString(), posizione, &btn, riposiziona);
    EXPECT_EQ(messaggi->texts(), QStringList({"Confermare l'azzeramento della tabella?"}));
    EXPECT_TRUE(chiavi("SELECT CODICE FROM PROVAT").isEmpty());
    EXPECT_TRUE(t->active());
    EXPECT_TRUE(t->isEmpty());
}

// The refresh puts the table back on its first index, whatever order a grid
// sort gave it.
TEST_F(TabXModifica, RefreshSetsTheFirstIndexAgain)
{
    {
        // Keys are inserted out of order and committed, so any order seen later comes from the
        // table's index.
        fw::Transaction t(tabx->IBDatabase1.get());
        for (const char* r : {"3, 'a'", "1, 'c'", "2, 'b'"})
            tabx->IBDatabase1->executeImmediate(QStringLiteral("INSERT INTO PROVA VALUES (") + QLatin1String(r) + ")", &t);
        t.commit();
    }
    auto ordine = [](fw::DataSet& d) {
        QStringList l;
        for (d.first(); !d.eof(); d.next()) l << d.field(0)->asString();
        return l;
    };
    // Opened descending, the rows read 3, 2, 1.
    auto t = tabella("PROVA", "ID DESC");
    EXPECT_EQ(ordine(*t), QStringList({"3", "2", "1"}));
    // With no index definitions of its own, the refresh reorders by the primary key.
    tabx->AggiornaTabella(t.get(), 0, 0);
    EXPECT_EQ(ordine(*t), QStringList({"1", "2", "3"})) << "the primary key";

    // The table's own index definitions come first.
    t->indexDefs() << fw::IndexDef{"PROVA_NOME", "NOME;ID", false, false, false, false};
    tabx->AggiornaTabella(t.get(), 0, 0);
    EXPECT_EQ(ordine(*t), QStringList({"3", "2", "1"}));
    EXPECT_EQ(t->orderBy, "NOME,ID");
}

// Tables, keys and generators named with words the server reserves, or
// spelled so that only quotes keep them: each helper writes them quoted.
struct NomiDifficili {
    const char* tabella;
    const char* chiave;
    const char* generatore;
};
// The first two entries use reserved words. The last has lowercase letters and spaces, so every
// statement must quote it.
const NomiDifficili kNomiDifficili[] = {
    {"POS", "POSITION", "GEN_POS"},
    {"ROWS", "VALUE", "POSITION"},
    {"Righe miste", "Id riga", "gen misto"},
};

// Creates tables and rows through the second connection and commits them, so the form's next
// snapshot sees them.
class TabXModificaNomi : public TabXModifica {
protected:
    void creaTabella(const NomiDifficili& n)
    {
        fw::Transaction t(altroDb.get());
        altroDb->executeImmediate(QStringLiteral("CREATE TABLE %1 (%2 INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))")
                                      .arg(fw::quoteIdentifier(n.tabella), fw::quoteIdentifier(n.chiave)),
                                  &t);
        t.commit();
    }
    // Each key is also written into NOME as "riga <key>".
    void inserisci(const NomiDifficili& n, const QStringList& chiaviNuove)
    {
        fw::Transaction t(altroDb.get());
        for (const QString& k : chiaviNuove)
            altroDb->executeImmediate(QStringLiteral("INSERT INTO %1 VALUES (%2, 'riga %2')").arg(fw::quoteIdentifier(n.tabella), k), &t);
        t.commit();
    }
    // Lists every key of the table in order, with both names quoted.
    QString tutteLeChiavi(const NomiDifficili& n)
    {
        return QStringLiteral("SELECT %2 FROM %1 ORDER BY %2").arg(fw::quoteIdentifier(n.tabella), fw::quoteIdentifier(n.chiave));
    }
};

TEST_F(TabXModificaNomi, NewKeysGeneratorsAndEmptyingOnReservedWordNames)
{
    for (const NomiDifficili& n : kNomiDifficili) {
        SCOPED_TRACE(n.tabella);
        creaTabella(n);
        QToolButton btn;
        // The order clause uses the quoted key too, or the names could not be parsed.
        auto t = tabella(n.tabella, fw::quoteIdentifier(n.chiave));
        // The maximum helper on an empty table gives 1, then 2.
        tabx->NuovoIntSuMax(t.get(), n.tabella, posizione, &btn, riposiziona);
        tabx->NuovoIntSuMax(t.get(), n.tabella, posizione, &btn, riposiziona);
        EXPECT_EQ(chiavi(tutteLeChiavi(n)), QStringList({"1", "2"}));

        EXPECT_FALSE(tabx->CheckGeneratore(n.generatore));
        EXPECT_TRUE(tabx->CreaGeneratore(n.generatore));
        EXPECT_TRUE(tabx->CheckGeneratore(n.generatore));
        EXPECT_TRUE(tabx->SetGeneratore(n.generatore, "9"));
        // From 9 the SQL insert takes 10. ValoreGeneratore then advances to and returns 11.
        tabx->NuovoIntSuGenSQL(t.get(), n.generatore, n.tabella, posizione, &btn, riposiziona);
        EXPECT_EQ(chiavi(tutteLeChiavi(n)), QStringList({"1", "2", "10"}));
        EXPECT_EQ(tabx->ValoreGeneratore(n.generatore), "11");

        // 11 was already taken by the read above, so the generator helper gets 12.
        tabx->NuovoIntSuGeneratore(t.get(), n.generatore, posizione, &btn, riposiziona);
        EXPECT_EQ(t->field(0)->asInteger(), 12);
        tabx->ChiudiTransazione(t.get(), posizione, &btn, riposiziona);
        EXPECT_EQ(chiavi(tutteLeChiavi(n)), QStringList({"1", "2", "10", "12"}));

        auto q = query(QStringLiteral("SELECT * FROM ") + fw::quoteIdentifier(n.tabella));
        // The query is emptied through the table name. A single confirmation is asked.
        tabx->Azzera(q.get(), n.tabella, posizione, &btn, riposiziona);
        EXPECT_TRUE(chiavi(tutteLeChiavi(n)).isEmpty());
        EXPECT_EQ(messaggi->texts(), QStringList({"Confermare l'azzeramento della tabella?"}));
        messaggi->clear();
        // The datasets are released before the commit that ends the form's transaction.
        q.reset();
        t.reset();
        tabx->IBTransaction1->commit();   // the next table is created after this snapshot
    }
}

// The probe takes the record's lock whatever its names; the second
// connection is refused only because the first one holds the record.
TEST_F(TabXModificaNomi, BeforeEditProbeOnReservedWordNames)
{
    for (const NomiDifficili& n : kNomiDifficili) {
        SCOPED_TRACE(n.tabella);
        creaTabella(n);
        inserisci(n, {"1", "2"});
        QToolButton mio, suo;
        const QString select = QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(fw::quoteIdentifier(n.tabella),
                                                                                    fw::quoteIdentifier(n.chiave));
        auto q1 = query(select);
        auto q2 = query(select, true);
        // Both probes name the difficult table, and q1 on the first record holds it.
        q1->beforeEdit += [&](fw::DataSet& d) { tabx->EventoBeforeEditDataSet(&d, &mio, n.tabella); };
        q2->beforeEdit += [&](fw::DataSet& d) { tabx->EventoBeforeEditDataSet(&d, &suo, n.tabella); };

        q1->edit();
        EXPECT_TRUE(messaggi->boxes.isEmpty());
        EXPECT_EQ(TTabXForm::TagPulsante(&mio), 1);

        EXPECT_THROW(q2->edit(), fw::AbortError);
        EXPECT_EQ(messaggi->texts(), QStringList({kAltriUtenti}));
        EXPECT_EQ(TTabXForm::TagPulsante(&suo), 0);

        q2->next();
        q2->edit();
        EXPECT_EQ(TTabXForm::TagPulsante(&suo), 1);

        // Both transactions roll back, releasing the locks before the next table is tried.
        q1->cancel();
        q2->cancel();
        tabx->IBTransaction1->rollback();
        altraTr->rollback();
        messaggi->clear();
    }
}

// Only a record another transaction holds is "another user"; a probe that
// fails for any other reason says the server's own reason.
TEST_F(TabXModifica, BeforeEditProbeTellsAHeldRecordFromOtherFailures)
{
    {
        // The exception and table are committed before the trigger that uses them. The trigger
        // then refuses any update of CHIUSA.
        fw::Transaction t(altroDb.get());
        altroDb->executeImmediate("CREATE EXCEPTION E_CHIUSA 'Riga chiusa dal consuntivo'", &t);
        altroDb->executeImmediate("CREATE TABLE CHIUSA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))", &t);
        t.commit();
        fw::Transaction t2(altroDb.get());
        altroDb->executeImmediate("CREATE TRIGGER CHIUSA_BU FOR CHIUSA BEFORE UPDATE AS BEGIN EXCEPTION E_CHIUSA; END", &t2);
        altroDb->executeImmediate("INSERT INTO CHIUSA VALUES (1, 'uno')", &t2);
        t2.commit();
    }
    // One probe failure: its setup, the expected warning text or the server text to look for.
    struct Caso {
        const char* nome;
        QString select, tabella;
        std::function<void()> prima;     // what the other side does before the edit
        QString atteso;                  // the box; empty: a server text after "Errore interno: "
        QString nelTesto;
    };
    // The first two cases change A1 in the second transaction without committing, so it is held.
    // The last two fail for other reasons, and the box shows the server's own text.
    const Caso casi[] = {
        {"another transaction updated the record",
         "SELECT * FROM PROVAT ORDER BY CODICE", "PROVAT",
         [&] { altroDb->executeImmediate("UPDATE PROVAT SET NOME='altro' WHERE CODICE='A1'", altraTr.get()); },
         kAltriUtenti, {}},
        {"another transaction deleted the record",
         "SELECT * FROM PROVAT ORDER BY CODICE", "PROVAT",
         [&] { altroDb->executeImmediate("DELETE FROM PROVAT WHERE CODICE='A1'", altraTr.get()); },
         kAltriUtenti, {}},
        {"a trigger refuses the update", "SELECT * FROM CHIUSA", "CHIUSA", [] {}, {}, "Riga chiusa dal consuntivo"},
        {"the table named is not there", "SELECT * FROM PROVAT ORDER BY CODICE", "NONCE", [] {}, {}, "NONCE"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // The previous case rolled back the second transaction, so it is started again before the
        // setup.
        if (!altraTr->inTransaction()) altraTr->start();
        c.prima();
        QToolButton btn;
        auto q = query(c.select);
        q->beforeEdit += [&](fw::DataSet& d) { tabx->EventoBeforeEditDataSet(&d, &btn, c.tabella); };
        // Every case aborts the edit, stays in Browse and leaves the tag at 0, with exactly one
        // box.
        EXPECT_THROW(q->edit(), fw::AbortError);
        EXPECT_EQ(q->state(), fw::DataSetState::Browse);
        EXPECT_EQ(TTabXForm::TagPulsante(&btn), 0);
        ASSERT_EQ(messaggi->boxes.size(), 1);
        // A held record gives the warning. Any other failure gives an error box that quotes the
        // server's reason.
        if (!c.atteso.isEmpty()) {
            EXPECT_EQ(messaggi->boxes[0].text, c.atteso);
            EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Warning);
        } else {
            EXPECT_TRUE(messaggi->boxes[0].text.startsWith("Errore interno: ")) << messaggi->boxes[0].text.toStdString();
            EXPECT_TRUE(messaggi->boxes[0].text.contains(c.nelTesto)) << messaggi->boxes[0].text.toStdString();
            EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
        }
        // The query is released and both transactions rolled back, so no lock or change carries
        // into the next case.
        q.reset();
        if (tabx->IBTransaction1->inTransaction()) tabx->IBTransaction1->rollback();
        if (altraTr->inTransaction()) altraTr->rollback();
        messaggi->clear();
    }
}

} // namespace
