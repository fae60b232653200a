/*
 * Gives each print-table test a fresh company database, a connection for the code under test, a
 * ModuliProva that answers that code's module calls, and helpers that write and read through
 * attachments of their own. SetUp resets the format settings, builds the database, connects, and
 * only then binds ModuliProva to that connection; TearDown releases them in the reverse order.
 * ModuliProva runs every query it makes in its single transaction tr1. esegui, righe and testi
 * each open, commit and drop a separate attachment, so they see only committed data. nuoveTabelle
 * and ordineSemplice build the print tables and orders that the tests fill.
 */
#pragma once
// A company database made from the fixtures, the modules that the print
// tables read over it, and short attachments of their own to prepare data
// and to look at what the print tables hold (as the print library does: an
// attachment that stayed would keep the tables in use and block their drop).
#include "TestDb.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/FormatSettings.h"
#include "fw/ui/Messages.h"
#include "reception/PrintTables.h"
#include <QMap>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

// Answers the TStampaOrdCModuli calls from plain fields that each test sets, and logs every hook
// call in chiamateHook so a test can check which calls were made and with which code.
class ModuliProva : public TStampaOrdCModuli {
public:
    explicit ModuliProva(fw::Database* db) : db(db), tr1(db)
    {
        // Concurrency makes tr1 a snapshot, so data committed elsewhere after it starts stays
        // unseen until tr1 is committed; that is why tests commit tr1 after changing the order
        // through esegui. Nowait makes a lock conflict fail at once instead of waiting.
        tr1.params() << QStringLiteral("isc_tpb_concurrency") << QStringLiteral("isc_tpb_nowait");
    }
    fw::Database* db;
    fw::Transaction tr1;
    int numUser = 1;
    QString modello = QStringLiteral("BASE");
    QString magazzino = QStringLiteral("1");
    QString apertura = QStringLiteral("1");
    // An id that is missing from the map counts as disabled, just like an id mapped to false.
    std::map<int, bool> hookAbilitati;
    // When unset, the rate decoder answers an empty string; pagamentoEst works the same for the
    // payment decoder.
    std::function<QString(const QString&)> aliquotaEst;
    std::function<QString(const QString&)> pagamentoEst;
    // Entries read "abilitata <id>", "aliquota <code>" or "pagamento <code>". An empty code leaves
    // a trailing blank, so tests look for "aliquota " to prove that no call was made without a
    // code.
    QStringList chiamateHook;

    fw::Database* IBDatabase1() override { return db; }
    fw::Transaction* IBTransaction1() override { return &tr1; }
    int GetNumUser() override { return numUser; }
    // Advances the named generator by one inside tr1 and returns the new value as text; GEN_ID
    // moves the generator at once, whatever later happens to tr1.
    QString ValoreGeneratore(const QString& nome) override
    {
        fw::Query q(db, &tr1);
        q.sql() << QStringLiteral("SELECT GEN_ID(") + nome + QStringLiteral(",1) FROM RDB$DATABASE");
        q.open();
        return QString::number(q.field(0)->asLargeInt());
    }
    // Returns TESTO of the TABX row called nome, or a null QString when there is no such row; the
    // read goes through tr1, so it sees TABX as of tr1's snapshot.
    QString ValoreTabX(const QString& nome) override
    {
        fw::Query q(db, &tr1);
        q.sql() << QStringLiteral("SELECT TESTO FROM TABX") << QStringLiteral("WHERE (NOME='") + nome + QStringLiteral("')");
        q.open();
        return q.isEmpty() ? QString() : q.field(0)->asString();
    }
    QString ModelloPersonalizzazioni() override { return modello; }
    QString MagazzinoCorrente() override { return magazzino; }
    QString IDAperturaCorrente() override { return apertura; }
    // Logs the query even for a disabled id, so the log shows every id that was asked about.
    bool FunzioneEsternaAbilitata(int id) override
    {
        chiamateHook << QStringLiteral("abilitata %1").arg(id);
        auto it = hookAbilitati.find(id);
        return it != hookAbilitati.end() && it->second;
    }
    QString DecodificaAliquotaCodIvaEst(const QString& codice) override
    {
        chiamateHook << QStringLiteral("aliquota ") + codice;
        return aliquotaEst ? aliquotaEst(codice) : QString();
    }
    QString DecodificaDescrizionePagamentEst(const QString& codice) override
    {
        chiamateHook << QStringLiteral("pagamento ") + codice;
        return pagamentoEst ? pagamentoEst(codice) : QString();
    }
};

struct PrintTablesFixture : ::testing::Test {
    testsupport::TempFolder tmp;
    // Declared after tmp so that the folder exists when the path is built from it; each test gets
    // its own folder and database file.
    QString path = tmp.file(QStringLiteral("archivio.fdb"));
    std::unique_ptr<fw::Database> db;      // the program's connection
    std::unique_ptr<ModuliProva> moduli;
    // Collects the message boxes raised during the test; tests check its boxes, texts and icons.
    fw::ui::MessageRecorder rec;

    void SetUp() override
    {
        // The expected texts use comma decimals and day-first dates, which these settings give.
        fw::FormatSettings::resetItalian();
        // The schema script runs before the demo data that fills it.
        testsupport::createDatabase(path, {QStringLiteral("company_db.sql"), QStringLiteral("demo_data.sql")});
        db = std::make_unique<fw::Database>(path);
        db->connect();
        // Created after the connect, because tr1 is bound to this connection at construction.
        moduli = std::make_unique<ModuliProva>(db.get());
    }
    void TearDown() override
    {
        // moduli goes first: its tr1 is bound to the connection that db owns.
        moduli.reset();
        db.reset();
    }

    // Opens a further attachment to the same file; the caller owns it, and dropping it detaches.
    std::unique_ptr<fw::Database> collega()
    {
        auto d = std::make_unique<fw::Database>(path);
        d->connect();
        return d;
    }
    // Runs statements on an attachment of their own, committed.
    void esegui(const QStringList& istruzioni)
    {
        // All statements share one transaction. A statement that throws skips the commit, so no
        // part of the list is committed.
        auto altro = collega();
        fw::Transaction tr(altro.get());
        for (const QString& s : istruzioni) {
            fw::Query q(altro.get(), &tr);
            q.sql() << s;
            q.execSQL();
        }
        tr.commit();
    }
    void esegui(const QString& s) { esegui(QStringList{s}); }

    // Rows as name -> text ("<NULL>" for NULL), read in a fresh transaction.
    QList<QMap<QString, QString>> righe(const QString& sql)
    {
        QList<QMap<QString, QString>> out;
        auto altro = collega();
        fw::Transaction tr(altro.get());
        fw::Query q(altro.get(), &tr);
        q.sql() << sql;
        q.open();
        // first() before the loop starts the walk at the first row; an empty result gives an empty
        // list.
        for (q.first(); !q.eof(); q.next()) {
            QMap<QString, QString> r;
            for (int i = 0; i < q.fieldCount(); ++i)
                r[q.field(i)->fieldName().trimmed()] =
                    q.field(i)->isNull() ? QStringLiteral("<NULL>") : q.field(i)->asString();
            out << r;
        }
        q.close();
        tr.commit();
        return out;
    }
    // One text per row: the columns joined by "|".
    QStringList testi(const QString& sql)
    {
        QStringList out;
        auto altro = collega();
        fw::Transaction tr(altro.get());
        fw::Query q(altro.get(), &tr);
        q.sql() << sql;
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            QStringList c;
            for (int i = 0; i < q.fieldCount(); ++i)
                c << (q.field(i)->isNull() ? QStringLiteral("<NULL>") : q.field(i)->asString().trimmed());
            out << c.join(QLatin1Char('|'));
        }
        q.close();
        tr.commit();
        return out;
    }
    // Looks the name up in the system relations through a fresh attachment, so a drop counts only
    // once it is committed.
    bool esisteTabella(const QString& nome)
    {
        return !testi(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='") + nome
                      + QLatin1Char('\''))
                    .isEmpty();
    }
    // Deleting first leaves exactly one row of that name; CODICE comes from CODICETABXCOUNTER.
    // nome and testo go into the SQL text as they are.
    void impostaTabX(const QString& nome, const QString& testo)
    {
        esegui({QStringLiteral("DELETE FROM TABX WHERE NOME='") + nome + QLatin1Char('\''),
                QStringLiteral("INSERT INTO TABX (CODICE,NOME,TESTO) VALUES (GEN_ID(CODICETABXCOUNTER,1),'") + nome
                    + QStringLiteral("','") + testo + QStringLiteral("')")});
    }
    // Print tables of the current model, named and created as the form does.
    std::unique_ptr<TStampaOrdCTabelle> nuoveTabelle(const QString& idOrdine = QStringLiteral("1"), int righePerPagina = 25)
    {
        auto t = std::make_unique<TStampaOrdCTabelle>(moduli.get());
        t->IDOrdine = idOrdine;
        t->RighePerPagina = righePerPagina;
        if (!t->PreparaTabelle()) throw std::runtime_error("print tables not prepared");
        return t;
    }
    // An order header with only the columns that matter to paging.
    void ordineSemplice(int id, int righe, const QString& articolo = QStringLiteral("ART001"))
    {
        QStringList s;
        s << QStringLiteral("INSERT INTO ORDC (ID, LINEA, DATADOCUMENTO, NDOCUMENTO, CODICECLIENTE) VALUES (%1, 'WEB', '2026-03-02', '%1/W', 'C001')").arg(id);
        for (int i = 1; i <= righe; ++i)
            s << QStringLiteral("INSERT INTO RIGHEORDC (CODICEDOCUMENTO, NRIGA, CODICEARTICOLO, DESCRIZIONE, QUANTITAINCIFRE, CODIVA) "
                                "VALUES (%1, %2, '%3', 'Riga %2', %2, 22)").arg(id).arg(i).arg(articolo);
        esegui(s);
    }
};
