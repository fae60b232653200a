// Warehouse module: upgrade of the stock table PROGMAG to the layout with
// openings, and the creation of APERTUREMAG.
#include "DocFTest.h"

using namespace docftest;

namespace {

const QStringList colonneVecchie = {
    "ID Integer NOT NULL", "MAGAZZINO Integer", "CODICE Varchar(20)", "ESTENSIONE Varchar(3)",
    "QUANTITAPRESENTE Decimal(15,2)", "GIACENZAINIZIALE Decimal(15,2)", "PREZZOMEDIOINIZIALE Decimal(15,3)",
    "PREZZOMEDIO Decimal(15,3)", "ORDINICLI Decimal(15,2)", "ORDINIFOR Decimal(15,2)", "QACQUISTATA Decimal(15,2)",
    "QVENDUTA Decimal(15,2)", "QALTRICARICHI Decimal(15,2)", "QALTRISCARICHI Decimal(15,2)",
    "SCORTAMINIMA Decimal(15,2)", "QUANTITADIRIPRISTINO Decimal(15,2)", "UBICAZIONE Varchar(12)",
    "QUANTITADIFETT Decimal(15,2)", "ULTIMOPREZZOACQUISTO Decimal(15,3)", "ULTIMADATAACQUISTO Date",
    "ULTIMADATAVENDITA Date", "QPRECARICATA Decimal(15,2)", "QPRESCARICATA Decimal(15,2)",
    "PREZZOMEDIOPONDERATO Decimal(15,2)"};

// Rows of the old layout: ID, warehouse, code, extension, quantity, location, last purchase date.
const QStringList righeVecchie = {
    "1,1,'A001',NULL,10.5,'S1','2020-05-04'", "2,1,'A002','XL',3,NULL,NULL", "3,2,'A001',NULL,-2,'S2',NULL",
    "4,1,'B''7',NULL,0,NULL,'2019-12-31'"};

QStringList tabellaVecchia(const QString& nome)
{
    QStringList s{QStringLiteral("CREATE TABLE ") + nome + QStringLiteral(" (") + colonneVecchie.join(", ") +
                  QStringLiteral(", CONSTRAINT ") + nome + QStringLiteral("_PKV PRIMARY KEY (ID))")};
    for (const QString& r : righeVecchie)
        s << QStringLiteral("INSERT INTO ") + nome +
                 QStringLiteral(" (ID,MAGAZZINO,CODICE,ESTENSIONE,QUANTITAPRESENTE,UBICAZIONE,ULTIMADATAACQUISTO) "
                                "VALUES (") +
                 r + QStringLiteral(")");
    return s;
}

const QString righeSelect = QStringLiteral(
    "SELECT ID || '|' || MAGAZZINO || '|' || IDAPERTURA || '|' || CODICE || '|' || COALESCE(ESTENSIONE,'-') || '|' || "
    "QUANTITAPRESENTE || '|' || COALESCE(UBICAZIONE,'-') || '|' || COALESCE(ULTIMADATAACQUISTO,'-') || '|' || "
    "STATUSNEGATIVITA || '|' || COALESCE(DATAAPERTURA,'-') FROM PROGMAG ORDER BY ID");

const QStringList righeAttese = {"1|1|0|A001|-|10.50|S1|2020-05-04|0|-", "2|1|0|A002|XL|3.00|-|-|0|-",
                                 "3|2|0|A001|-|-2.00|S2|-|0|-", "4|1|0|B'7|-|0.00|-|2019-12-31|0|-"};

const QString domanda = QStringLiteral(
    "Attenzione: la tabella PROGMAG non è aggiornata. Procedere all'aggiornamento?\r\n"
    "(Non consentendo l'aggiornamento, non sarà possibile aprire l'anagrafica di magazzino)");

class MagFAggiornamento : public Base {
protected:
    bool esiste(const QString& tabella)
    {
        return !leggi(archivio, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='") + tabella +
                                    QStringLiteral("'"))
                    .isEmpty();
    }
    bool haIdApertura()
    {
        return !leggi(archivio, QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='PROGMAG' "
                                               "AND RDB$FIELD_NAME='IDAPERTURA'"))
                    .isEmpty();
    }
    void schemaVecchio()
    {
        QStringList s{QStringLiteral("DROP TABLE PROGMAG")};
        s << tabellaVecchia(QStringLiteral("PROGMAG"));
        esegui(archivio, s);
    }
};

TEST_F(MagFAggiornamento, OldLayoutKeepsEveryRow)
{
    schemaVecchio();
    esegui(archivio, {QStringLiteral("DROP TABLE APERTUREMAG")});
    auto& m = creaMagF();
    messaggi->clear();
    EXPECT_TRUE(m.DiagnosticaApertureMag());

    ASSERT_EQ(messaggi->boxes.size(), 2);
    EXPECT_EQ(messaggi->boxes[0].text, domanda);
    EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Warning);
    EXPECT_EQ(messaggi->boxes[0].buttons, fw::ui::Buttons::YesNo);
    EXPECT_EQ(messaggi->boxes[1].text, "Creazione tabella APERTUREMAG");
    EXPECT_EQ(messaggi->boxes[1].icon, fw::ui::Icon::Information);

    EXPECT_TRUE(haIdApertura());
    EXPECT_EQ(leggi(archivio, righeSelect), righeAttese);
    EXPECT_TRUE(esiste("APERTUREMAG"));
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE "
                                             "RDB$RELATION_NAME='PROGMAG' AND RDB$INDEX_NAME STARTING 'PROGMAG_' "
                                             "ORDER BY 1")),
              (QStringList{"PROGMAG_CHIAVEPRIMARIA", "PROGMAG_CODEST", "PROGMAG_RICERCA", "PROGMAG_UBICAZIONE"}));

    // A second call finds nothing to do and asks nothing.
    messaggi->clear();
    EXPECT_TRUE(m.DiagnosticaApertureMag());
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

TEST_F(MagFAggiornamento, AnsweringNoChangesNothing)
{
    schemaVecchio();
    esegui(archivio, {QStringLiteral("DROP TABLE APERTUREMAG")});
    auto& m = creaMagF();
    messaggi->answer(fw::ui::Button::No);
    EXPECT_FALSE(m.DiagnosticaApertureMag());
    EXPECT_EQ(messaggi->texts(), QStringList{domanda});
    EXPECT_FALSE(haIdApertura());
    EXPECT_FALSE(esiste("TMPPROGMAG"));
    EXPECT_FALSE(esiste("APERTUREMAG"));
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT COUNT(*) FROM PROGMAG")), QStringList{"4"});
}

TEST_F(MagFAggiornamento, CurrentLayoutOnlyCreatesMissingOpenings)
{
    esegui(archivio, {QStringLiteral("DROP TABLE APERTUREMAG")});
    auto& m = creaMagF();
    EXPECT_TRUE(m.DiagnosticaApertureMag());
    EXPECT_EQ(messaggi->texts(), QStringList{"Creazione tabella APERTUREMAG"});
    EXPECT_TRUE(esiste("APERTUREMAG"));
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT COUNT(*) FROM PROGMAG")), QStringList{"5"});
}

TEST_F(MagFAggiornamento, LeftoverCopyBesideTheOldTableIsReplaced)
{
    schemaVecchio();
    // A stale copy from an earlier attempt that stopped before PROGMAG was dropped.
    esegui(archivio, {QStringLiteral("CREATE TABLE TMPPROGMAG (ID Integer NOT NULL)"),
                      QStringLiteral("INSERT INTO TMPPROGMAG VALUES (99)")});
    auto& m = creaMagF();
    EXPECT_TRUE(m.DiagnosticaApertureMag());
    EXPECT_EQ(leggi(archivio, righeSelect), righeAttese);
}

TEST_F(MagFAggiornamento, ResumesFromTheCopyWhenTheTableWasAlreadyDropped)
{
    // An attempt stopped right after dropping PROGMAG: the rows live only in TMPPROGMAG.
    QStringList s{QStringLiteral("DROP TABLE PROGMAG")};
    s << tabellaVecchia(QStringLiteral("TMPPROGMAG"));
    esegui(archivio, s);
    auto& m = creaMagF();
    EXPECT_TRUE(m.DiagnosticaApertureMag());
    EXPECT_EQ(messaggi->texts(), QStringList{domanda});
    EXPECT_EQ(leggi(archivio, righeSelect), righeAttese);
    // Every row is back: the temporary copy is gone.
    EXPECT_FALSE(esiste("TMPPROGMAG"));
}

TEST_F(MagFAggiornamento, InterruptedUpgradeResumesWithoutLoss)
{
    schemaVecchio();
    // An index of another table holds one of the names the upgrade needs, so
    // the first attempt stops after PROGMAG has been dropped.
    esegui(archivio, {QStringLiteral("CREATE TABLE INTRUSA (X Integer)"),
                      QStringLiteral("CREATE INDEX PROGMAG_UBICAZIONE ON INTRUSA (X)")});
    auto& m = creaMagF();
    EXPECT_FALSE(m.DiagnosticaApertureMag());
    ASSERT_EQ(messaggi->boxes.size(), 2);
    EXPECT_EQ(messaggi->boxes[1].text, "Errore interno durante la creazione della tabella PROGMAG");
    EXPECT_EQ(messaggi->boxes[1].icon, fw::ui::Icon::Error);
    // The rows are still in the copy; the half-built table is gone.
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT COUNT(*) FROM TMPPROGMAG")), QStringList{"4"});
    EXPECT_FALSE(esiste("PROGMAG"));

    // A second attempt while the obstacle is still there must not lose the copy.
    messaggi->clear();
    EXPECT_FALSE(m.DiagnosticaApertureMag());
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT COUNT(*) FROM TMPPROGMAG")), QStringList{"4"});

    // The obstacle is removed; the next start of the program resumes.
    magF.reset();
    tabx.reset();
    esegui(archivio, {QStringLiteral("DROP INDEX PROGMAG_UBICAZIONE")});
    messaggi->clear();
    EXPECT_TRUE(creaMagF().DiagnosticaApertureMag());
    EXPECT_EQ(messaggi->texts(), QStringList{domanda});
    EXPECT_EQ(leggi(archivio, righeSelect), righeAttese);
}

// The copy back fails and so does the drop of the new, empty PROGMAG: the
// next call finds the new layout with no rows while they sit in TMPPROGMAG,
// and finishes the copy before anything else.
TEST_F(MagFAggiornamento, HalfDoneUpgradeIsFinishedByTheNextCall)
{
    QStringList s{QStringLiteral("DROP TABLE PROGMAG")};
    // A code too long for the new table stops the copy back.
    for (QString r : tabellaVecchia(QStringLiteral("TMPPROGMAG")))
        s << r.replace(QStringLiteral("CODICE Varchar(20)"), QStringLiteral("CODICE Varchar(40)"));
    s << QStringLiteral("INSERT INTO TMPPROGMAG (ID,MAGAZZINO,CODICE) VALUES (5,1,'CODICE-DI-TRENTA-CARATTERI-XYZ')")
      << QStringLiteral("CREATE EXCEPTION NONSICANCELLA 'PROGMAG non si cancella'")
      << QStringLiteral("CREATE TRIGGER BLOCCADROP BEFORE DROP TABLE AS BEGIN "
                        "IF (RDB$GET_CONTEXT('DDL_TRIGGER','OBJECT_NAME')='PROGMAG') THEN EXCEPTION NONSICANCELLA; END");
    esegui(archivio, s);
    auto& m = creaMagF();
    EXPECT_FALSE(m.DiagnosticaApertureMag());
    EXPECT_EQ(messaggi->texts(), (QStringList{domanda, "Errore interno durante il riversamento dati nella tabella PROGMAG",
                                              "Errore interno durante la ristrutturazione di PROGMAG"}));
    EXPECT_TRUE(haIdApertura());
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT COUNT(*) FROM PROGMAG")), QStringList{"0"});
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT COUNT(*) FROM TMPPROGMAG")), QStringList{"5"});

    // The obstacles go; the next start of the program finishes the copy without asking.
    magF.reset();
    tabx.reset();
    esegui(archivio, {QStringLiteral("DROP TRIGGER BLOCCADROP"), QStringLiteral("DELETE FROM TMPPROGMAG WHERE ID=5")});
    messaggi->clear();
    EXPECT_TRUE(creaMagF().DiagnosticaApertureMag());
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join(" / ").toStdString();
    EXPECT_EQ(leggi(archivio, righeSelect), righeAttese);
    EXPECT_FALSE(esiste("TMPPROGMAG"));
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$RELATION_NAME='PROGMAG' "
                                             "AND RDB$INDEX_NAME STARTING 'PROGMAG_'")),
              QStringList{"4"});
}

// The new layout beside a leftover TMPPROGMAG, as an upgrade made elsewhere
// leaves it: PROGMAG holds rows, so it is the table in use and nothing moves.
TEST_F(MagFAggiornamento, LeftoverCopyBesideAFilledNewTableIsLeftAlone)
{
    esegui(archivio, tabellaVecchia(QStringLiteral("TMPPROGMAG")));
    const QStringList prima = leggi(archivio, righeSelect);
    auto& m = creaMagF();
    EXPECT_TRUE(m.DiagnosticaApertureMag());
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_EQ(leggi(archivio, righeSelect), prima);
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT COUNT(*) FROM TMPPROGMAG")), QStringList{"4"});
}

// A row that another workstation commits after this program's transaction
// began is not in that transaction's snapshot: the copy misses it, and the
// old table must not be dropped.
TEST_F(MagFAggiornamento, RowCommittedElsewhereStopsTheDrop)
{
    schemaVecchio();
    auto& m = creaMagF();
    ASSERT_TRUE(tabx->IBTransaction1->inTransaction());
    esegui(archivio, {QStringLiteral("INSERT INTO PROGMAG (ID,MAGAZZINO,CODICE,QUANTITAPRESENTE) VALUES (5,1,'C9',7)")});

    EXPECT_FALSE(m.DiagnosticaApertureMag());
    EXPECT_EQ(messaggi->texts(),
              (QStringList{domanda, "Errore interno durante il riversamento dati nella tabella temporanea TMPPROGMAG"}));
    EXPECT_FALSE(haIdApertura());
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT COUNT(*) FROM PROGMAG")), QStringList{"5"});

    // With a fresh start the upgrade sees the row and keeps it.
    magF.reset();
    tabx.reset();
    messaggi->clear();
    EXPECT_TRUE(creaMagF().DiagnosticaApertureMag());
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT ID || '|' || CODICE || '|' || QUANTITAPRESENTE || '|' || IDAPERTURA "
                                             "FROM PROGMAG WHERE ID=5")),
              QStringList{"5|C9|7.00|0"});
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT COUNT(*) FROM PROGMAG")), QStringList{"5"});
}

TEST_F(MagFAggiornamento, UpgradedTableServesTheStockRebuild)
{
    schemaVecchio();
    auto& m = creaMagF();
    ASSERT_TRUE(m.DiagnosticaApertureMag());
    // The rebuild reads the defective stock at the opening; the upgraded
    // table has the column, empty until the business system fills it.
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT COALESCE(GIACENZAINIZIALEDIF,-1) FROM PROGMAG WHERE ID=1")),
              QStringList{"-1"});
    esegui1(QStringLiteral("UPDATE PROGMAG SET GIACENZAINIZIALEDIF=2 WHERE ID=1"));
    tabx->IBTransaction1->commitRetaining();
    QString msg;
    ASSERT_TRUE(m.RicalcoloProgMag(QStringLiteral("1"), QStringLiteral("0"), QDate(), QDate(), QStringLiteral("A001"),
                                   QString(), msg))
        << msg.toStdString();
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT QUANTITADIFETT FROM PROGMAG WHERE ID=1")), QStringList{"2"});
}

} // namespace
