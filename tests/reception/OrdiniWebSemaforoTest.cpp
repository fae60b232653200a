// Run lock: taking it with a movable clock, two runs at once, giving it back.
#include "RunFixture.h"
#include "fw/db/DbError.h"
#include <cstring>

using namespace ricezione;

namespace {

const QDateTime kAdesso(QDate(2026, 3, 5), QTime(10, 0, 0));

QString g_fileDitta;
int32_t importConErroreDopo(int32_t, char* buffer)
{
    // The table changes under the run: the selection of the orders then fails.
    esegui(g_fileDitta, {QStringLiteral("ALTER TABLE ORDC DROP RIFNUMWEB")});
    std::memcpy(buffer, "1;1", 3);
    return 3;
}

const QStringList kRilascio = {
    QStringLiteral("UPDATE SEMAFORI SET STATO='0'"),
    QStringLiteral("WHERE ((DLL='VelkoWeb.dll')"),
    QStringLiteral("AND(OPERAZIONE='Scarica ordini'))"),
    QStringLiteral("AND(STATO='1')AND(DATAORA=CAST('03/05/2026 10:00:00' AS TIMESTAMP))"),
};

} // namespace

class SemaforoTest : public RicezioneBase {
protected:
    void SetUp() override
    {
        RicezioneBase::SetUp();
        prog->preparaDemo();
        fw::platform::Clock::setFixed(kAdesso);
        contesto();
    }
    // STATO|DATAORA of the lock row, empty when there is none.
    QString riga() const
    {
        return uno(prog->fileDitta, QStringLiteral("SELECT STATO, CAST(DATAORA AS VARCHAR(30)) FROM SEMAFORI "
                                                   "WHERE DLL='VelkoWeb.dll' AND OPERAZIONE='Scarica ordini'"));
    }
    void mettiRiga(const QString& stato, const QString& dataOra) const
    {
        esegui(prog->fileDitta, {QStringLiteral("DELETE FROM SEMAFORI"),
                                 QStringLiteral("INSERT INTO SEMAFORI (DLL, OPERAZIONE, DATAORA, STATO) VALUES "
                                                "('VelkoWeb.dll', 'Scarica ordini', '%1', %2)")
                                     .arg(dataOra, stato.isNull() ? QStringLiteral("NULL") : "'" + stato + "'")});
    }
    bool erroreSql() const { return QFile::exists(temp->file(QStringLiteral("errore.sql"))); }
};

TEST_F(SemaforoTest, PresaSecondoStatoEdEta)
{
    struct Caso {
        const char* nome;
        std::optional<std::pair<QString, QString>> riga;   // STATO, DATAORA before
        bool preso;
    };
    const Caso casi[] = {
        {"assente", std::nullopt, true},
        {"rilasciato, appena scritto", std::pair{QStringLiteral("0"), QStringLiteral("2026-03-05 09:59:59")}, true},
        {"rilasciato, nel futuro", std::pair{QStringLiteral("0"), QStringLiteral("2026-03-06 09:00:00")}, true},
        {"preso da 15 minuti esatti", std::pair{QStringLiteral("1"), QStringLiteral("2026-03-05 09:45:00")}, false},
        {"preso da 14 minuti", std::pair{QStringLiteral("1"), QStringLiteral("2026-03-05 09:46:00")}, false},
        {"preso da 15 minuti e un secondo", std::pair{QStringLiteral("1"), QStringLiteral("2026-03-05 09:44:59")}, true},
        {"preso da un giorno", std::pair{QStringLiteral("1"), QStringLiteral("2026-03-04 10:00:00")}, true},
        // Only "0" means released: any other state waits for the expiry like "1".
        {"stato sconosciuto, recente", std::pair{QStringLiteral("X"), QStringLiteral("2026-03-05 09:59:00")}, false},
        {"stato sconosciuto, scaduto", std::pair{QStringLiteral("X"), QStringLiteral("2026-03-05 09:44:59")}, true},
        {"stato nullo, recente", std::pair{QString(), QStringLiteral("2026-03-05 09:59:00")}, false},
        {"stato nullo, scaduto", std::pair{QString(), QStringLiteral("2026-03-05 09:44:59")}, true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        if (c.riga) mettiRiga(c.riga->first, c.riga->second);
        else esegui(prog->fileDitta, {QStringLiteral("DELETE FROM SEMAFORI")});
        const QString prima = riga();

        EXPECT_EQ(form->AcquisisciSemaforo(), c.preso);
        EXPECT_EQ(form->SemaforoAcquisito(), c.preso);
        EXPECT_EQ(riga(), c.preso ? QStringLiteral("1|2026-03-05 10:00:00.0000") : prima);   // busy: nothing written
        EXPECT_EQ(uno(prog->fileDitta, QStringLiteral("SELECT COUNT(*) FROM SEMAFORI")), QStringLiteral("1"));
        form->RilasciaSemaforo();
        // Another run's lock is not ours to give back.
        EXPECT_EQ(riga(), c.preso ? QStringLiteral("0|2026-03-05 10:00:00.0000") : prima);
    }
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_FALSE(erroreSql());
}

TEST_F(SemaforoTest, DueRunNonLoPrendonoEntrambi)
{
    // A second run with its own connection, started while the first holds the lock.
    ASSERT_TRUE(form->AcquisisciSemaforo());
    auto primo = std::move(form);
    contesto();
    EXPECT_FALSE(form->AcquisisciSemaforo());
    primo->RilasciaSemaforo();
    EXPECT_TRUE(form->AcquisisciSemaforo());
    EXPECT_EQ(riga(), QStringLiteral("1|2026-03-05 10:00:00.0000"));
    primo.reset();
    EXPECT_FALSE(erroreSql());
}

TEST_F(SemaforoTest, PresaIntrecciataConUnAltraConnessione)
{
    struct Caso {
        const char* nome;
        std::optional<QString> statoPrima;   // no row at all when empty
        QString istruzione;                  // what the other run has done but not yet committed
    };
    const Caso casi[] = {
        {"l'altro ha aggiornato la riga libera", QStringLiteral("0"),
         QStringLiteral("UPDATE SEMAFORI SET DATAORA='03/05/2026 09:59:30', STATO='1' WHERE DLL='VelkoWeb.dll' AND OPERAZIONE='Scarica ordini'")},
        {"l'altro ha inserito la riga mancante", std::nullopt,
         QStringLiteral("INSERT INTO SEMAFORI (DLL, OPERAZIONE, DATAORA, STATO) VALUES ('VelkoWeb.dll', 'Scarica ordini', '03/05/2026 09:59:30', '1')")},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        esegui(prog->fileDitta, {QStringLiteral("DELETE FROM SEMAFORI")});
        if (c.statoPrima) mettiRiga(*c.statoPrima, QStringLiteral("2026-03-05 08:00:00"));

        fw::Database altro(prog->fileDitta);
        altro.connect();
        fw::Transaction tr(&altro);
        tr.params() << QStringLiteral("isc_tpb_concurrency") << QStringLiteral("isc_tpb_nowait");
        altro.executeImmediate(c.istruzione, &tr);

        EXPECT_FALSE(form->AcquisisciSemaforo());
        tr.commit();
        altro.disconnect();
        EXPECT_EQ(riga(), QStringLiteral("1|2026-03-05 09:59:30.0000"));
        form->RilasciaSemaforo();
        EXPECT_EQ(riga(), QStringLiteral("1|2026-03-05 09:59:30.0000"));
    }
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_FALSE(erroreSql());
}

TEST_F(SemaforoTest, RilascioSoloDelProprioSemaforo)
{
    ASSERT_TRUE(form->AcquisisciSemaforo());
    // Another run has taken the row over meanwhile.
    mettiRiga(QStringLiteral("1"), QStringLiteral("2026-03-05 10:20:00"));
    form->RilasciaSemaforo();
    EXPECT_EQ(riga(), QStringLiteral("1|2026-03-05 10:20:00.0000"));
    EXPECT_FALSE(form->SemaforoAcquisito());
    EXPECT_FALSE(erroreSql());
}

TEST_F(SemaforoTest, ErroriDiScritturaLascianoErroreSql)
{
    esegui(prog->fileDitta, {QStringLiteral("CREATE EXCEPTION E_SEMAFORO 'semaforo bloccato'"),
                             QStringLiteral("CREATE TRIGGER SEMAFORI_RILASCIO FOR SEMAFORI BEFORE UPDATE AS BEGIN "
                                            "IF (NEW.STATO = '0') THEN EXCEPTION E_SEMAFORO; END")});
    ASSERT_TRUE(form->AcquisisciSemaforo());
    form->RilasciaSemaforo();
    EXPECT_EQ(riga(), QStringLiteral("1|2026-03-05 10:00:00.0000"));
    EXPECT_EQ(leggiFile(temp->file(QStringLiteral("errore.sql"))), kRilascio.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    EXPECT_TRUE(messaggi->boxes.isEmpty());

    // A take that fails with an error other than a conflict is no busy lock:
    // its statement is dumped and the error goes on to the caller.
    esegui(prog->fileDitta, {QStringLiteral("DROP TRIGGER SEMAFORI_RILASCIO"), QStringLiteral("DELETE FROM SEMAFORI"),
                             QStringLiteral("CREATE TRIGGER SEMAFORI_PRESA FOR SEMAFORI BEFORE INSERT AS BEGIN "
                                            "EXCEPTION E_SEMAFORO; END")});
    QFile::remove(temp->file(QStringLiteral("errore.sql")));
    EXPECT_THROW(form->AcquisisciSemaforo(), fw::DbError);
    EXPECT_FALSE(form->SemaforoAcquisito());
    EXPECT_EQ(riga(), QString());
    EXPECT_TRUE(leggiFile(temp->file(QStringLiteral("errore.sql"))).startsWith(QStringLiteral("INSERT INTO SEMAFORI")));
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

// Two runs, each on its own connection, whose takes interleave step by step
// (read, write, commit, read again, ...) in every possible order, from each
// state of the lock table: exactly one of them takes the lock, and once it
// has given it back one released row is left. Without the key two runs can
// both insert into an empty table, as in the databases where two rows were
// found; with it the second insert conflicts.
TEST_F(SemaforoTest, PreseIntrecciateInOgniOrdine)
{
    struct Inizio {
        const char* nome;
        bool chiave;
        QStringList righe;   // STATO|DATAORA
    };
    const Inizio inizi[] = {
        {"nessuna riga, con chiave", true, {}},
        {"una riga rilasciata", true, {QStringLiteral("0|2026-03-05 09:00:00")}},
        {"una riga scaduta", true, {QStringLiteral("1|2026-03-05 09:40:00")}},
        {"nessuna riga, senza chiave", false, {}},
        {"due righe, senza chiave", false, {QStringLiteral("0|2026-03-05 09:00:00"), QStringLiteral("1|2026-03-05 09:40:00")}},
    };
    bool chiave = true;
    for (const Inizio& inizio : inizi) {
        if (inizio.chiave != chiave) {
            form.reset();   // the table is changed with no run attached
            esegui(prog->fileDitta, {QStringLiteral("DELETE FROM SEMAFORI"),
                                     QStringLiteral("ALTER TABLE SEMAFORI DROP CONSTRAINT SEMAFORI_PK")});
            chiave = inizio.chiave;
        }
        form.reset();
        contesto();
        auto primo = std::move(form);
        contesto();
        TOrdiniWebForm* run[2] = {primo.get(), form.get()};

        // The steps of a take: on an empty table read, mark, commit, read
        // again, take, commit; on a table with rows read, take, commit.
        const int passiMassimi = inizio.righe.isEmpty() ? 6 : 3;
        fw::Database terzo(prog->fileDitta);
        terzo.params() << QStringLiteral("force_write=0");   // thousands of commits: no disk flush each
        terzo.connect();
        const auto scrivi = [&](const QStringList& istruzioni) {
            fw::Transaction tr(&terzo);
            for (const QString& i : istruzioni) terzo.executeImmediate(i, &tr);
            tr.commit();
        };
        const auto leggi = [&]() {
            fw::Transaction tr(&terzo);
            QStringList out;
            fw::Query q(&terzo, &tr);
            q.sql().add(QStringLiteral("SELECT STATO FROM SEMAFORI ORDER BY STATO"));
            q.open();
            for (q.first(); !q.eof(); q.next()) out << q.field(0)->asString();
            q.close();
            tr.commit();
            return out;
        };
        QStringList prima{QStringLiteral("DELETE FROM SEMAFORI")};
        for (const QString& r : inizio.righe)
            prima << QStringLiteral("INSERT INTO SEMAFORI (DLL, OPERAZIONE, DATAORA, STATO) VALUES "
                                    "('VelkoWeb.dll', 'Scarica ordini', '%1', '%2')")
                         .arg(r.section(QLatin1Char('|'), 1), r.section(QLatin1Char('|'), 0, 0));

        // Every order of passiMassimi steps of each run: bit i set means
        // the second run takes step i. A run that has ended lets its turn pass.
        int ordini = 0;
        for (unsigned ordine = 0; ordine < (1u << (2 * passiMassimi)); ++ordine) {
            if (__builtin_popcount(ordine) != passiMassimi) continue;
            ++ordini;
            scrivi(prima);
            bool inCorso[2] = {true, true};
            QStringList passi;
            for (TOrdiniWebForm* r : run) r->IniziaPresa();
            for (int i = 0; i < 2 * passiMassimi; ++i) {
                const int chi = (ordine >> i) & 1;
                if (!inCorso[chi]) continue;
                passi << QString::number(chi);
                inCorso[chi] = run[chi]->AvanzaPresa();
            }
            SCOPED_TRACE(std::string(inizio.nome) + ", passi " + passi.join(QString()).toStdString());
            ASSERT_FALSE(inCorso[0] || inCorso[1]);
            const bool presa[2] = {run[0]->SemaforoAcquisito(), run[1]->SemaforoAcquisito()};
            ASSERT_EQ(int(presa[0]) + int(presa[1]), 1);
            EXPECT_TRUE(leggi().contains(QStringLiteral("1")));
            run[presa[0] ? 0 : 1]->RilasciaSemaforo();
            ASSERT_EQ(leggi(), QStringList{QStringLiteral("0")});
        }
        EXPECT_EQ(ordini, inizio.righe.isEmpty() ? 924 : 20);
        terzo.disconnect();
        primo.reset();
    }
    form.reset();
    esegui(prog->fileDitta, {QStringLiteral("DELETE FROM SEMAFORI"),
                             QStringLiteral("ALTER TABLE SEMAFORI ADD CONSTRAINT SEMAFORI_PK PRIMARY KEY (DLL, OPERAZIONE)")});
    contesto();
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_FALSE(erroreSql());
}

// Two rows for the run (left by a take that was not atomic) are one lock:
// free only when every row is released or expired; the take leaves one row.
TEST_F(SemaforoTest, DueRigheSonoUnSoloSemaforo)
{
    form.reset();
    esegui(prog->fileDitta, {QStringLiteral("ALTER TABLE SEMAFORI DROP CONSTRAINT SEMAFORI_PK")});
    contesto();
    struct Caso {
        const char* nome;
        QString stato2, dataOra2;   // the second row; the first is released
        bool preso;
    };
    const Caso casi[] = {
        {"rilasciata e scaduta", QStringLiteral("1"), QStringLiteral("2026-03-05 09:40:00"), true},
        {"rilasciata e rilasciata", QStringLiteral("0"), QStringLiteral("2026-03-05 09:59:00"), true},
        {"rilasciata e presa adesso", QStringLiteral("1"), QStringLiteral("2026-03-05 09:50:00"), false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        esegui(prog->fileDitta,
               {QStringLiteral("DELETE FROM SEMAFORI"),
                QStringLiteral("INSERT INTO SEMAFORI (DLL, OPERAZIONE, DATAORA, STATO) VALUES "
                               "('VelkoWeb.dll', 'Scarica ordini', '2026-03-05 09:00:00', '0')"),
                QStringLiteral("INSERT INTO SEMAFORI (DLL, OPERAZIONE, DATAORA, STATO) VALUES "
                               "('VelkoWeb.dll', 'Scarica ordini', '%1', '%2')")
                    .arg(c.dataOra2, c.stato2)});
        const QString tutte = QStringLiteral("SELECT STATO, CAST(DATAORA AS VARCHAR(30)) FROM SEMAFORI ORDER BY DATAORA");
        const QStringList prima = righe(prog->fileDitta, tutte);
        EXPECT_EQ(form->AcquisisciSemaforo(), c.preso);
        if (!c.preso) {
            EXPECT_EQ(righe(prog->fileDitta, tutte), prima);
            continue;
        }
        EXPECT_EQ(righe(prog->fileDitta, tutte), QStringList{QStringLiteral("1|2026-03-05 10:00:00.0000")});
        form->RilasciaSemaforo();
        EXPECT_EQ(righe(prog->fileDitta, tutte), QStringList{QStringLiteral("0|2026-03-05 10:00:00.0000")});
        EXPECT_TRUE(form->AcquisisciSemaforo());   // and the next run takes it again
        form->RilasciaSemaforo();
    }
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_FALSE(erroreSql());
}

class SemaforoRunTest : public RicezioneBase {
protected:
    // The demo with a fake import that imports nothing; its calls counted.
    const int& importCheContaLeChiamate()
    {
        prog->preparaDemo();
        fw::platform::Clock::setFixed(kAdesso);
        static int chiamate = 0;
        chiamate = 0;
        fw::platform::FakeLibrary web;
        web.exports["ImportOrdiniWebE"] = reinterpret_cast<void*>(+[](int32_t, char*) -> int32_t {
            ++chiamate;
            return 0;
        });
        fw::platform::Library::registerFake(QStringLiteral("VelkoWeb.dll"), web);
        return chiamate;
    }
};

TEST_F(SemaforoRunTest, RilasciatoAncheDopoUnErroreSfuggito)
{
    prog->preparaDemo();
    fw::platform::Clock::setFixed(kAdesso);
    g_fileDitta = prog->fileDitta;
    fw::platform::FakeLibrary web;
    web.exports["ImportOrdiniWebE"] = reinterpret_cast<void*>(&importConErroreDopo);
    fw::platform::Library::registerFake(QStringLiteral("VelkoWeb.dll"), web);

    eseguiForm();
    ASSERT_EQ(messaggi->boxes.size(), 1);
    EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
    EXPECT_TRUE(messaggi->boxes[0].text.contains(QStringLiteral("RIFNUMWEB"))) << messaggi->boxes[0].text.toStdString();
    EXPECT_EQ(semaforo(), QStringLiteral("0|05/03/2026 10:00:00"));
    EXPECT_EQ(form->PTabX, nullptr);
    EXPECT_EQ(form->CodiceUscita(), 1);
}

// A lock table that cannot be used is no busy lock: the unattended run
// shows the error and imports nothing, instead of ending silently each time.
TEST_F(SemaforoRunTest, TabellaSemaforiGuastaMostraLErrore)
{
    const int& chiamate = importCheContaLeChiamate();
    esegui(prog->fileDitta, {QStringLiteral("DROP TABLE SEMAFORI")});
    eseguiForm();
    ASSERT_EQ(messaggi->boxes.size(), 1);
    EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
    EXPECT_TRUE(messaggi->boxes[0].text.contains(QStringLiteral("SEMAFORI"))) << messaggi->boxes[0].text.toStdString();
    EXPECT_EQ(chiamate, 0);
    EXPECT_TRUE(leggiFile(temp->file(QStringLiteral("errore.sql"))).contains(QStringLiteral("SEMAFORI")));
    EXPECT_EQ(form->PTabX, nullptr);   // the end as on every other way out
    EXPECT_EQ(form->CodiceUscita(), 1);
}

// A release that fails leaves the lock held for 15 minutes, in which every
// run ends silently: nothing is shown, as before, but the run does not end
// as a success.
TEST_F(SemaforoRunTest, RilascioFallitoNonEUnSuccesso)
{
    const int& chiamate = importCheContaLeChiamate();
    esegui(prog->fileDitta, {QStringLiteral("CREATE EXCEPTION SEMAFORO_BLOCCATO 'semaforo bloccato'"),
                             QStringLiteral("CREATE TRIGGER SEMAFORI_BLOCCATI FOR SEMAFORI BEFORE UPDATE AS "
                                            "BEGIN IF (NEW.STATO = '0') THEN EXCEPTION SEMAFORO_BLOCCATO; END")});
    eseguiForm();
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join('\n').toStdString();
    EXPECT_EQ(chiamate, 1);
    EXPECT_EQ(semaforo(), QStringLiteral("1|05/03/2026 10:00:00"));
    EXPECT_TRUE(leggiFile(temp->file(QStringLiteral("errore.sql"))).startsWith(QStringLiteral("UPDATE SEMAFORI SET STATO='0'")));
    EXPECT_EQ(form->CodiceUscita(), 1);
}

TEST_F(SemaforoRunTest, OccupatoTerminaInSilenzio)
{
    const int& chiamate = importCheContaLeChiamate();
    esegui(prog->fileDitta, {QStringLiteral("INSERT INTO SEMAFORI (DLL, OPERAZIONE, DATAORA, STATO) VALUES "
                                            "('VelkoWeb.dll', 'Scarica ordini', '2026-03-05 09:50:00', '1')")});
    eseguiForm();
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_EQ(chiamate, 0);
    EXPECT_EQ(semaforo(), QStringLiteral("1|05/03/2026 09:50:00"));
    EXPECT_EQ(form->CodiceUscita(), 0);   // another run's work: not a failure
}
