// Start-up: PARAMETRI.INI, the company switch, the working context and the
// closing.
#include "RunFixture.h"
#include "business/DMDocF.h"
#include "foundation/TabX.h"
#include "fw/data/DataSet.h"

using namespace ricezione;

namespace {

// Each constant is a whole box text that the tests compare exactly. The first two are the only
// failures LeggiParametriIni can report here: the file is absent, or it is present without both
// keys. The third is shown when the user's company cannot be switched.
const QString kNonEsistente = QStringLiteral("File PARAMETRI.INI non esistente!");
const QString kNonConfigurato = QStringLiteral("File PARAMETRI.INI non correttamente configurato!");
const QString kCambioDitta = QStringLiteral("Errore interno: impossibile effettuare il cambio ditta. Riprovare");

// One row of the parameter table. When box is empty, LeggiParametriIni must succeed and utente and
// ditta are the values it must return. When box is set, the read must fail with that one box, and
// utente and ditta are not looked at.
struct CasoParametri {
    const char* nome;
    std::optional<QByteArray> file;   // no file at all when empty
    QString box;                      // empty: the file is good
    QString utente, ditta;
};

// The rows fix the reading rules the code must keep. Keys may come in any order and with LF or
// CRLF endings, and the last line needs no ending. Other lines are skipped, and empty values count
// as present. Values are not trimmed, and a repeated key keeps its last value. Text after UTENTE=
// runs to the end of the line, so "UTENTE=7 DITTA=X" gives user "7 DITTA=X" and no DITTA.
// Lower-case keys are not found. "X UTENTE=7" gives "E=7".
const CasoParametri kCasiParametri[] = {
    {"normale", QByteArray("UTENTE=7\nDITTA=ACME\n"), {}, "7", "ACME"},
    {"righe CR LF", QByteArray("UTENTE=7\r\nDITTA=ACME\r\n"), {}, "7", "ACME"},
    {"senza fine riga finale", QByteArray("DITTA=ACME\nUTENTE=7"), {}, "7", "ACME"},
    {"altre righe ignorate", QByteArray("[GENERALE]\nUTENTE=7\nCommento\nDITTA=ACME\n"), {}, "7", "ACME"},
    {"valori vuoti contano", QByteArray("UTENTE=\nDITTA=\n"), {}, "", ""},
    {"valore non ripulito", QByteArray("UTENTE= 7 \nDITTA=ACME \n"), {}, " 7 ", "ACME "},
    {"chiave in mezzo alla riga", QByteArray("X UTENTE=7\nDITTA=ACME\n"), {}, "E=7", "ACME"},
    {"due righe UTENTE: vince l'ultima", QByteArray("UTENTE=7\nDITTA=ACME\nUTENTE=8\n"), {}, "8", "ACME"},
    {"due chiavi sulla stessa riga: solo utente", QByteArray("UTENTE=7 DITTA=X\nDITTA=ACME\n"), {}, "7 DITTA=X", "ACME"},
    {"apostrofo tenuto", QByteArray("UTENTE=7\nDITTA=O'HARA\n"), {}, "7", "O'HARA"},
    {"solo DITTA", QByteArray("DITTA=ACME\n"), kNonConfigurato, {}, {}},
    {"solo UTENTE", QByteArray("UTENTE=7\n"), kNonConfigurato, {}, {}},
    {"due chiavi sulla stessa riga e nient'altro", QByteArray("UTENTE=7 DITTA=ACME\n"), kNonConfigurato, {}, {}},
    {"chiavi minuscole", QByteArray("utente=7\nditta=ACME\n"), kNonConfigurato, {}, {}},
    {"file vuoto", QByteArray(""), kNonConfigurato, {}, {}},
    {"file mancante", std::nullopt, kNonEsistente, {}, {}},
};

} // namespace

// No database is created for these tests, so only the reading of PARAMETRI.INI and the stop that
// follows it are exercised.
class AvvioTest : public RicezioneBase {};

TEST_F(AvvioTest, ParametriIniComeTabella)
{
    // The cases share the program folder, so each one rebuilds PARAMETRI.INI from scratch.
    for (const CasoParametri& c : kCasiParametri) {
        SCOPED_TRACE(c.nome);
        // The file is removed first so that the "file mancante" row really has no file, and no row
        // sees the file of the one before it.
        QFile::remove(prog->file(QStringLiteral("PARAMETRI.INI")));
        if (c.file) prog->scriviParametri(*c.file);
        // Boxes are cleared per case, so the count checked below belongs to this row only.
        messaggi->clear();

        // Built with these arguments, the form only reads the parameters when asked. The default
        // construction further down runs the whole start-up.
        TOrdiniWebForm f(nullptr, false);
        QString ditta;
        const bool ok = f.LeggiParametriIni(ditta);
        // A read succeeds exactly when the row expects no box.
        EXPECT_EQ(ok, c.box.isEmpty());
        // On success, no box may appear and the values must match the row as read, untrimmed. The
        // continue skips the checks that apply only to a failure.
        if (ok) {
            EXPECT_TRUE(messaggi->boxes.isEmpty());
            EXPECT_EQ(f.Utente, c.utente);
            EXPECT_EQ(ditta, c.ditta);
            continue;
        }
        // A failed read shows one box only, with the error icon and just an OK button.
        ASSERT_EQ(messaggi->boxes.size(), 1);
        EXPECT_EQ(messaggi->boxes[0].text, c.box);
        EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
        EXPECT_EQ(messaggi->boxes[0].buttons, fw::ui::Buttons::Ok);

        // The whole creation stops there: no database is touched, nothing to free.
        messaggi->clear();
        // The default constructor runs the full start-up. With a bad file it must stop at the same
        // single box: closed with exit code 1, neither module created, PTabX null, and no "user"
        // folder made under the program.
        TOrdiniWebForm intero;
        EXPECT_EQ(messaggi->texts(), QStringList{c.box});
        EXPECT_TRUE(intero.Chiuso());
        EXPECT_EQ(intero.CodiceUscita(), 1);
        EXPECT_FALSE(intero.TabXCreato);
        EXPECT_FALSE(intero.DocFCreato);
        EXPECT_EQ(intero.PTabX, nullptr);
        EXPECT_FALSE(QDir(prog->file(QStringLiteral("user"))).exists());
    }
}

// The file is written with a lower-case name, yet it is still found and read like PARAMETRI.INI.
TEST_F(AvvioTest, NomeDelFileSenzaDistinzioneDiMaiuscole)
{
    scriviFile(prog->file(QStringLiteral("parametri.ini")), "UTENTE=3\nDITTA=B\n");
    TOrdiniWebForm f(nullptr, false);
    QString ditta;
    EXPECT_TRUE(f.LeggiParametriIni(ditta));
    EXPECT_EQ(f.Utente, QStringLiteral("3"));
    EXPECT_EQ(ditta, QStringLiteral("B"));
}

// Start-up against real user and company databases.
class AvvioDatabaseTest : public RicezioneBase {
protected:
    // Both databases are created for each test. User 1 is then moved to company ALTRA so that a
    // switch to DEMO, or its absence, can be read back from UTENTI.
    void SetUp() override
    {
        RicezioneBase::SetUp();
        prog->creaDatabaseDitta();
        prog->creaDatabaseUtenti();
        // The user works elsewhere until PARAMETRI.INI moves it.
        esegui(prog->fileUser, {QStringLiteral("UPDATE UTENTI SET DITTA='ALTRA' WHERE CODICE=1")});
        prog->scriviParametri("UTENTE=1\r\nDITTA=DEMO\r\n");
    }
};

// User 2 has its own StampanteDefaultDoc, StampanteOrdC and SalvaNRigheReport rows. User 1 has a
// StampanteOrdC of its own.
TEST_F(AvvioDatabaseTest, CambioDittaEContestoDiLavoro)
{
    // Per-user entries ignore another user's row; company-wide ones read any row.
    esegui(prog->fileDitta,
           {QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'StampanteDefaultDoc', 'Altrui,drv,lpt', '2')"),
            QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'StampanteOrdC', 'Altrui,drv,lpt', '2')"),
            QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'StampanteOrdC', 'Ordini,drv,lpt', '1')"),
            QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'SalvaNRigheReport', '40', '2')")});
    contesto();

    // DITTA written and committed: another connection sees it.
    EXPECT_EQ(uno(prog->fileUser, QStringLiteral("SELECT DITTA FROM UTENTI WHERE CODICE=1")), QStringLiteral("DEMO"));
    // PTabX must be bound to user 1 and company DEMO and be connected to the company file. The
    // paths are compared in canonical form, so relative or linked spellings of the same file still
    // match.
    EXPECT_EQ(form->PTabX->GetNumUser(), 1);
    EXPECT_EQ(form->PTabX->GetDitta(), QStringLiteral("DEMO"));
    EXPECT_TRUE(form->PTabX->IBDatabase1->connected());
    EXPECT_EQ(QFileInfo(form->PTabX->IBDatabase1->databaseName()).canonicalFilePath(), QFileInfo(prog->fileDitta).canonicalFilePath());

    // The program folder plus a slash. The expected BinDir and report paths are built on it, and
    // the report paths then continue with backslashes.
    const QString bin = prog->programma + QLatin1Char('/');
    // The expected MemTabX rows, in order, as Tipo|Nome|Testo. StampanteDefaultDoc is empty
    // because only user 2 has that entry. StampanteOrdC takes user 1's "Ordini,drv,lpt" over user
    // 2's. SalvaNRigheReport reads 40 from user 2's row because it is company-wide.
    const QStringList atteso = {
        "QDL|Archivio|" + prog->fileDitta,
        "QDL|BinDir|" + bin,
        "QDL|TempDir|" + prog->programma + "/tmp/",
        "TBX|StampanteDefaultDoc|",
        "TBX|StampanteOrdC|Ordini,drv,lpt",
        "TBX|NCopieOrdC|1",
        "TBX|StampatoSuVisualizzaORDC|",
        "TBX|SalvaNRigheReport|40",
        "LST|StOrdULST|" + bin + "Report\\ORDU.LST",
        "TBX|AbilitaGenPDFOrdC|0",
        "TBX|IDPercorsoPDFOrdC|1",
        "TBX|PercorsoParPDFOrdC|Ordini",
        "TBX|OffsetPDFOrdC|0",
        "LST|StOrdCLST|" + bin + "Report\\ORDC.LST",
    };
    // Each row is flattened to one string so the whole cache can be compared in one check, with
    // its order included.
    QStringList cache;
    fw::DataSet& m = *form->PTabX->MemTabX;
    // Every cached row must also carry user 1 and empty Numero and Memo fields.
    for (m.first(); !m.eof(); m.next()) {
        cache << m.fieldByName(QStringLiteral("Tipo"))->asString() + "|" + m.fieldByName(QStringLiteral("Nome"))->asString() + "|" +
                     m.fieldByName(QStringLiteral("Testo"))->asString();
        EXPECT_EQ(m.fieldByName(QStringLiteral("Utente"))->asString(), QStringLiteral("1"));
        EXPECT_EQ(m.fieldByName(QStringLiteral("Numero"))->asString(), QString());
        EXPECT_EQ(m.fieldByName(QStringLiteral("Memo"))->asString(), QString());
    }
    EXPECT_EQ(cache, atteso);

    // Modules created and bound; the run's query on the company connection.
    ASSERT_NE(form->PDocF, nullptr);
    EXPECT_NE(form->PDocF->PDittaF, nullptr);
    EXPECT_EQ(form->PDocF->PTabX, form->PTabX);
    // The run's auxiliary query must use the company connection and its transaction, not those of
    // the user database.
    EXPECT_EQ(form->QueryAux1.database(), form->PTabX->IBDatabase1.get());
    EXPECT_EQ(form->QueryAux1.transaction(), form->PTabX->IBTransaction1.get());
    // On failure, the box texts are printed to show which step complained.
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join("\n").toStdString();

    // Close must free both modules and detach the auxiliary query from the connection it was
    // given.
    form->Close();
    EXPECT_EQ(form->PDocF, nullptr);
    EXPECT_EQ(form->PTabX, nullptr);
    EXPECT_EQ(form->QueryAux1.database(), nullptr);
}

TEST_F(AvvioDatabaseTest, ValoreConApostrofoRaddoppiato)
{
    prog->scriviParametri("UTENTE=1\nDITTA=O'HARA\n");
    // Company O'HARA gets an Archivio row for user 1, so the switch can go ahead. In SQL the quote
    // is doubled.
    esegui(prog->fileUser, {QStringLiteral("INSERT INTO TABQUINDAL (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                                           "VALUES ('1', 'O''HARA', 'Archivio', '%1', 9)").arg(prog->fileDitta)});
    form = std::make_unique<TOrdiniWebForm>(nullptr, false);
    QString ditta;
    ASSERT_TRUE(form->LeggiParametriIni(ditta));
    ASSERT_TRUE(form->CambiaDitta(ditta));
    // The statement text must double the apostrophe and quote the user code. Reading the row back
    // then gives the company name with a single apostrophe.
    EXPECT_EQ(form->PTabX->QueryQuindal->sql().lines(),
              (QStringList{QStringLiteral("UPDATE UTENTI SET DITTA='O''HARA' WHERE"), QStringLiteral("CODICE='1'")}));
    EXPECT_EQ(uno(prog->fileUser, QStringLiteral("SELECT DITTA FROM UTENTI WHERE CODICE=1")), QStringLiteral("O'HARA"));
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

// The trigger raises an exception only when DITTA changes, so the switch from ALTRA to DEMO fails
// on the server.
TEST_F(AvvioDatabaseTest, CambioDittaFallito)
{
    // The user database refuses the update.
    esegui(prog->fileUser, {QStringLiteral("CREATE EXCEPTION NIENTE_CAMBIO 'niente cambio ditta'"),
                            QStringLiteral("CREATE TRIGGER UTENTI_BLOCCATI FOR UTENTI BEFORE UPDATE AS "
                                           "BEGIN IF (NEW.DITTA IS DISTINCT FROM OLD.DITTA) THEN EXCEPTION NIENTE_CAMBIO; END")});
    eseguiForm();
    EXPECT_EQ(messaggi->texts(), QStringList{kCambioDitta});
    EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
    // The failed statement is saved in the temp folder exactly as it was sent, with CRLF endings.
    // The stored DITTA is still ALTRA.
    EXPECT_EQ(leggiFile(temp->file(QStringLiteral("Launcher.CambioDitta.sql"))),
              QStringLiteral("UPDATE UTENTI SET DITTA='DEMO' WHERE\r\nCODICE='1'\r\n"));
    EXPECT_EQ(uno(prog->fileUser, QStringLiteral("SELECT DITTA FROM UTENTI WHERE CODICE=1")), QStringLiteral("ALTRA"));
    // The parameter form was created and is freed; nothing else was.
    EXPECT_TRUE(form->TabXCreato);
    EXPECT_FALSE(form->DocFCreato);
    EXPECT_EQ(form->PTabX, nullptr);
    EXPECT_TRUE(form->Chiuso());
    EXPECT_EQ(form->CodiceUscita(), 1);
    EXPECT_EQ(semaforo(), QString());
}

// Runs started together: another run's switch of the same user is committed
// after this run's transaction began (here by a trigger, once, in a
// transaction of its own). That is no failure: the switch is done again and
// the later one wins.
TEST_F(AvvioDatabaseTest, CambioDittaDopoQuelloDiUnAltraCorsa)
{
    // ALTRA_CORSA holds one row and acts as a one-shot flag. The trigger fires its branch only
    // while the row exists and deletes it at once, so a second UPDATE passes straight through.
    esegui(prog->fileUser, {QStringLiteral("CREATE TABLE ALTRA_CORSA (N INTEGER)")});
    esegui(prog->fileUser,
           {QStringLiteral("INSERT INTO ALTRA_CORSA VALUES (1)"),
            QStringLiteral("CREATE TRIGGER UTENTI_ALTRA_CORSA FOR UTENTI BEFORE UPDATE AS "
                           "BEGIN IF (EXISTS(SELECT 1 FROM ALTRA_CORSA)) THEN "
                           "IN AUTONOMOUS TRANSACTION DO BEGIN "
                           "DELETE FROM ALTRA_CORSA; "
                           "UPDATE UTENTI SET DITTA='ALTRA' WHERE CODICE=OLD.CODICE; "
                           "END END")});
    form = std::make_unique<TOrdiniWebForm>(nullptr, false);
    QString ditta;
    ASSERT_TRUE(form->LeggiParametriIni(ditta));
    // The switch must still succeed with no box and no saved statement. DITTA ends as DEMO, and
    // the empty ALTRA_CORSA proves the concurrent change really happened.
    EXPECT_TRUE(form->CambiaDitta(ditta));
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(QFile::exists(temp->file(QStringLiteral("Launcher.CambioDitta.sql"))));
    EXPECT_EQ(uno(prog->fileUser, QStringLiteral("SELECT DITTA FROM UTENTI WHERE CODICE=1")), QStringLiteral("DEMO"));
    EXPECT_EQ(uno(prog->fileUser, QStringLiteral("SELECT COUNT(*) FROM ALTRA_CORSA")), QStringLiteral("0"));
    EXPECT_EQ(form->CodiceUscita(), 0);
}

// A company code the user has no "Archivio" for (mistyped, not configured,
// longer than any company code): one message before anything is written.
// The user stays in the company it works in, and the "archivio.fdb" beside
// the program, another company's database, is never opened.
TEST_F(AvvioDatabaseTest, DittaSenzaArchivioNonScriveNulla)
{
    // The first row gives company VUOTA a null Archivio. The second gives company ALTRUI an
    // archive for user 2 only. Neither counts for user 1.
    esegui(prog->fileUser, {QStringLiteral("INSERT INTO TABQUINDAL (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                                           "VALUES ('1', 'VUOTA', 'Archivio', NULL, 6)"),
                            QStringLiteral("INSERT INTO TABQUINDAL (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                                           "VALUES ('2', 'ALTRUI', 'Archivio', '%1', 7)").arg(prog->fileDitta)});
    struct Caso {
        const char* nome;
        QByteArray parametri;
        QString box;
    };
    // Each case must end in one error box that names the company and the user. "UTENTE=02" is
    // reported as user 2.
    const Caso casi[] = {
        {"codice sbagliato", "UTENTE=1\r\nDITTA=NONESISTE\r\n",
         QStringLiteral("Ditta NONESISTE non configurata per l'utente 1: manca il parametro Archivio")},
        {"archivio vuoto", "UTENTE=1\r\nDITTA=VUOTA\r\n",
         QStringLiteral("Ditta VUOTA non configurata per l'utente 1: manca il parametro Archivio")},
        {"ditta di un altro utente", "UTENTE=1\r\nDITTA=ALTRUI\r\n",
         QStringLiteral("Ditta ALTRUI non configurata per l'utente 1: manca il parametro Archivio")},
        {"codice più lungo di ogni ditta", "UTENTE=1\nDITTA=DITTACONUNNOMETROPPOLUNGO\n",
         QStringLiteral("Ditta DITTACONUNNOMETROPPOLUNGO non configurata per l'utente 1: manca il parametro Archivio")},
        {"utente senza parametri", "UTENTE=02\nDITTA=DEMO\n",
         QStringLiteral("Ditta DEMO non configurata per l'utente 2: manca il parametro Archivio")},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        messaggi->clear();
        prog->scriviParametri(c.parametri);
        // Every case must stop before any write. DITTA stays ALTRA, no statement file is saved,
        // and neither module is kept.
        eseguiForm();
        EXPECT_EQ(messaggi->texts(), QStringList{c.box});
        EXPECT_EQ(messaggi->boxes.value(0).icon, fw::ui::Icon::Error);
        EXPECT_EQ(form->CodiceUscita(), 1);
        EXPECT_FALSE(form->DocFCreato);
        EXPECT_EQ(form->PTabX, nullptr);
        EXPECT_EQ(uno(prog->fileUser, QStringLiteral("SELECT DITTA FROM UTENTI WHERE CODICE=1")), QStringLiteral("ALTRA"));
        EXPECT_EQ(semaforo(), QString());
        EXPECT_FALSE(QFile::exists(temp->file(QStringLiteral("Launcher.CambioDitta.sql"))));
        // The form is destroyed before the next case writes new parameters, so each run starts
        // from nothing.
        form.reset();
    }
}

// "Archivio" names a file that is not there, or one that holds no company:
// the missing one is created as the opening chain does, then the run ends
// with the file's path, and nothing is written into either.
TEST_F(AvvioDatabaseTest, ArchivioSenzaLeTabelleDellaDitta)
{
    struct Caso {
        const char* nome;
        QString archivio;
        QStringList box;   // before the one that names the file
    };
    // A path under the temp folder that does not exist before the first case.
    const QString nuovo = temp->file(QStringLiteral("nuovo.fdb"));
    // The order matters. The first case creates nuovo.fdb, and the second finds it existing but
    // empty, so no creation box comes. The third points Archivio at the user database, which
    // exists but holds no company tables.
    const Caso casi[] = {
        {"archivio mancante: creato vuoto", nuovo, {QStringLiteral("Effettuata creazione data base")}},
        {"la volta dopo, vuoto", nuovo, {}},
        {"il database degli utenti", prog->fileUser, {}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        messaggi->clear();
        // This changes every Archivio row at once, whichever user or company it belongs to.
        esegui(prog->fileUser, {QStringLiteral("UPDATE TABQUINDAL SET VALORE='%1' WHERE PARAMETRO='Archivio'").arg(c.archivio)});
        // Counts the non-system tables in the file. The count taken before the run, or 0 when the
        // file is absent, must match the count after it.
        const QString tabelle = QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG=0");
        const QString tabellePrima = QFile::exists(c.archivio) ? uno(c.archivio, tabelle) : QStringLiteral("0");
        eseguiForm();
        // The creation box, when expected, comes before the error box that names the archive.
        EXPECT_EQ(messaggi->texts(), c.box + QStringList{QStringLiteral("L'archivio ") + c.archivio +
                                                         QStringLiteral(" non contiene le tabelle della ditta: è stato appena "
                                                                        "creato vuoto oppure non è l'archivio della ditta")});
        ASSERT_FALSE(messaggi->boxes.isEmpty());
        EXPECT_EQ(messaggi->boxes.last().icon, fw::ui::Icon::Error);
        EXPECT_EQ(form->CodiceUscita(), 1);
        EXPECT_EQ(form->PDocF, nullptr);
        EXPECT_EQ(form->PTabX, nullptr);
        form.reset();
        // The form is reset first so its connection is closed. Then the archive must hold the same
        // number of tables as before the run.
        EXPECT_EQ(uno(c.archivio, tabelle), tabellePrima);
        EXPECT_FALSE(QFile::exists(temp->file(QStringLiteral("errore.sql"))));
    }
}

TEST_F(AvvioDatabaseTest, ChiaveInMezzoAllaRigaFermaIlCambioDitta)
{
    // "X UTENTE=1" gives the user code "E=1", which no UTENTI key can match.
    prog->scriviParametri("X UTENTE=1\nDITTA=DEMO\n");
    eseguiForm();
    EXPECT_EQ(messaggi->texts(), QStringList{kCambioDitta});
    EXPECT_EQ(leggiFile(temp->file(QStringLiteral("Launcher.CambioDitta.sql"))),
              QStringLiteral("UPDATE UTENTI SET DITTA='DEMO' WHERE\r\nCODICE='E=1'\r\n"));
}

TEST_F(AvvioDatabaseTest, ErroreNonGestitoMostratoUnaVoltaETuttoLiberato)
{
    // The server takes "1 " for user 1; the program's integer conversion does not.
    prog->scriviParametri("UTENTE=1 \nDITTA=DEMO\n");
    eseguiForm();
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("'1 ' is not a valid integer value")});
    EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
    EXPECT_TRUE(form->TabXCreato);
    EXPECT_TRUE(form->DocFCreato);
    EXPECT_EQ(form->PTabX, nullptr);
    EXPECT_EQ(form->PDocF, nullptr);
    EXPECT_EQ(form->CodiceUscita(), 1);
    EXPECT_EQ(semaforo(), QString());
}

TEST_F(AvvioDatabaseTest, ArchivioNonApribileFermaLAvvio)
{
    // The archive is in folders that do not exist. Opening it must end with "Errore apertura
    // archivio", and no box may begin with "Attenzione".
    esegui(prog->fileUser, {QStringLiteral("UPDATE TABQUINDAL SET VALORE='") + temp->path() +
                            QStringLiteral("/manca/del/tutto/archivio.fdb' WHERE PARAMETRO='Archivio'")});
    eseguiForm();
    ASSERT_FALSE(messaggi->boxes.isEmpty());
    EXPECT_EQ(messaggi->texts().last(), QStringLiteral("Errore apertura archivio"));
    EXPECT_EQ(messaggi->boxes.last().icon, fw::ui::Icon::Error);
    for (const QString& t : messaggi->texts()) EXPECT_FALSE(t.startsWith(QStringLiteral("Attenzione"))) << t.toStdString();
    EXPECT_EQ(form->PDocF, nullptr);
    EXPECT_EQ(form->PTabX, nullptr);
    EXPECT_TRUE(form->Chiuso());
    EXPECT_EQ(form->CodiceUscita(), 1);
    EXPECT_EQ(semaforo(), QString());
}

TEST_F(AvvioDatabaseTest, ImpostazioniDiMagazzinoIlleggibiliFermanoLaRicezione)
{
    // The warehouse module shows its own box; the run does not start.
    esegui(prog->fileDitta, {QStringLiteral("UPDATE TABX SET TESTO='due' WHERE NOME='Decimali'")});
    eseguiForm();
    ASSERT_EQ(messaggi->boxes.size(), 1);
    EXPECT_TRUE(messaggi->boxes[0].text.contains(QStringLiteral("Decimali"))) << messaggi->boxes[0].text.toStdString();
    EXPECT_EQ(form->CodiceUscita(), 1);
    EXPECT_EQ(semaforo(), QString());
    EXPECT_EQ(form->PDocF, nullptr);
    EXPECT_EQ(form->PTabX, nullptr);
}
