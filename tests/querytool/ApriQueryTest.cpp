// The way in: F8 from the three kinds of grid, the private connection, the
// form's activation and its settings file.
#include "QueryDb.h"
#include "querytool/ApriQuery.h"
#include "querytool/form/IBLquery.h"
#include "foundation/grid/DGXGrid.h"
#include "foundation/TabX.h"
#include "fw/platform/IniFile.h"
#include "fw/platform/LocalTable.h"
#include "fw/platform/Paths.h"
#include <QAction>
#include <QDir>
#include <QFile>

using namespace querytest;

namespace {

// What the form saw while it was open.
struct Visto {
    // How many times the form was shown.
    int aperture = 0;
    // The form's main table name.
    QString tabella;
    // Names of the definition rows, in order.
    QStringList nomi;
    // The answer's rows, each as a list of strings.
    QList<QStringList> risposta;
    // Type names of the answer's fields, in order.
    QStringList tipi;
    // The connection the form was given, compared against the fixture's.
    fw::Database* database = nullptr;
    QString dirLavoro, dirBin;
    bool comandiRisposta = false;   // print, export and chart commands given
};

} // namespace

class ApriQueryTest : public QueryDb {
protected:
    void SetUp() override
    {
        QueryDb::SetUp();
        // Registers the tool as the grids' F8 handler; without it F8 is disabled.
        RegistraQueryTool();
        // Replaces showing the form: records what it holds, runs the query, reads the answer and
        // closes it.
        SetMostraQueryForm([this](TIBLQueryForm& f) {
            ++visto.aperture;
            visto.tabella = f.NomeTabellaPrincipale;
            for (const TRigaDefinizione& r : LeggiRighe(*f.TabIntTmp)) visto.nomi << r.Nome;
            visto.database = f.Database;
            visto.dirLavoro = f.DirLavoro;
            visto.dirBin = f.DirBin;
            visto.comandiRisposta = f.Stampa && f.Esporta && f.Grafico;
            // Activation comes before the run, as when the form first appears.
            f.FormActivate();
            // A failed ASSERT only leaves this callback; the test then fails on what visto holds.
            ASSERT_TRUE(f.ButtonEseguiInterrogazioneClick());
            visto.risposta = righe(*f.TabRispTmp);
            for (fw::Field* c : f.TabRispTmp->fields()) visto.tipi << fw::fieldTypeName(c->dataType());
            EXPECT_TRUE(f.ButtonChiudiClick());
        });
    }
    void TearDown() override
    {
        // Both hooks are cleared so later tests do not run this fixture's callback.
        SetMostraQueryForm({});
        TDGXGrid::RegistraApriQuery({});
        // The grid is destroyed before the databases it reads from go.
        griglia.reset();
        QueryDb::TearDown();
    }
    // Each call replaces the previous grid; user 0, and both folders point at the temporary
    // folder.
    TDGXGrid& nuovaGriglia(fw::DataSet* ds)
    {
        griglia = std::make_unique<TDGXGrid>();
        griglia->Utente = 0;
        griglia->DirectoryLavoro = cartella->path();
        griglia->DirectoryBin = cartella->path();
        // Loaded runs before the data source is set.
        griglia->Loaded();
        griglia->SetSorgenteDati(ds);
        return *griglia;
    }
    bool f8Abilitato()
    {
        // Menu state is refreshed first, so F8's enabled state reflects the current source and
        // registration.
        griglia->AbilitaVociMenu();
        for (QAction* a : griglia->Voci())
            if (a->shortcut() == QKeySequence(Qt::Key_F8)) return a->isEnabled();
        // A grid without an F8 entry counts as disabled.
        return false;
    }
    Visto visto;
    std::unique_ptr<TDGXGrid> griglia;
};

TEST_F(ApriQueryTest, QueryGridOpensTheToolOnTheTableOfItsSql)
{
    fw::Query q(db.get(), tr.get());
    q.sql().add(QStringLiteral("SELECT * FROM \"CODIVA\" WHERE ALIQUOTA > 5"));
    TDGXGrid& g = nuovaGriglia(&q);
    // The grid gets the SQL text, from which the tool takes the table name.
    g.SQLIniziale = q.sql().lines();
    q.open();
    ASSERT_TRUE(f8Abilitato());
    // Query runs the same path as F8.
    g.Query();
    EXPECT_EQ(visto.aperture, 1);
    EXPECT_EQ(visto.tabella, QStringLiteral("CODIVA"));
    // The definition rows follow the table's column order.
    EXPECT_EQ(visto.nomi, (QStringList{"CODICE", "DESCRIZIONE", "ALIQUOTA", "DESCRIZIONERIDOTTA"}));
    // Its own connection, and the whole table (the grid's condition is not the tool's).
    EXPECT_NE(visto.database, db.get());
    EXPECT_EQ(visto.risposta.size(), 4);
    EXPECT_TRUE(visto.comandiRisposta);
    // No message box was shown along the way.
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

TEST_F(ApriQueryTest, WithoutRegistrationF8IsDisabled)
{
    // Clears the registration SetUp made.
    TDGXGrid::RegistraApriQuery({});
    fw::Query q(db.get(), tr.get());
    q.sql().add(QStringLiteral("SELECT * FROM \"CODIVA\""));
    TDGXGrid& g = nuovaGriglia(&q);
    g.SQLIniziale = q.sql().lines();
    q.open();
    EXPECT_FALSE(f8Abilitato());
}

TEST_F(ApriQueryTest, TableGridOpensTheToolOnItsTable)
{
    // A Table source gives its own table name.
    fw::Table t(db.get(), tr.get());
    t.setTableName(QStringLiteral("PAGAMENT"));
    TDGXGrid& g = nuovaGriglia(&t);
    t.open();
    ASSERT_TRUE(f8Abilitato());
    g.Query();
    EXPECT_EQ(visto.tabella, QStringLiteral("PAGAMENT"));
    // The answer matches every row of PAGAMENT.
    EXPECT_EQ(visto.risposta, righe(QStringLiteral("SELECT * FROM PAGAMENT")));
}

TEST_F(ApriQueryTest, InMemoryGridCopiesTypedValuesIntoItsScratchTable)
{
    // An in-memory source has no database table, so its rows are copied to a scratch table.
    TMemoryData m;
    m.fieldDefs() = {CampoDef("CODICE", fw::FieldType::String, 10), CampoDef("QTA", fw::FieldType::Integer),
                     CampoDef("PREZZO", fw::FieldType::Float), CampoDef("DATA", fw::FieldType::Date)};
    m.open();
    // A quote in a value and, below, a null date are copied as they are.
    m.appendRecord({QStringLiteral("A'1"), 3, 2.5, QDate(2026, 3, 1)});
    m.appendRecord({QStringLiteral("B2"), 40, 0.125, QVariant()});
    // The scratch table lives under QUERY/APPOGGIO in the work folder; the folder is not made
    // here.
    fw::platform::LocalTable appoggio(cartella->path() + QStringLiteral("/QUERY/APPOGGIO/APPOGGIO.DB"));
    TDGXGrid& g = nuovaGriglia(&m);
    g.TabellaAppoggio = &appoggio;
    g.Query();
    ASSERT_EQ(visto.aperture, 1);
    // The tool works on the scratch table's inner name.
    EXPECT_EQ(visto.tabella, fw::platform::LocalTable::innerTableName());
    // Field types are kept in the copy, not turned into strings.
    EXPECT_EQ(visto.tipi, (QStringList{fw::fieldTypeName(fw::FieldType::String), fw::fieldTypeName(fw::FieldType::Integer),
                                       fw::fieldTypeName(fw::FieldType::Float), fw::fieldTypeName(fw::FieldType::Date)}));
    EXPECT_EQ(visto.risposta, righe(m));

    // A second F8 replaces the copy with the rows of now.
    griglia.reset();
    // A third row, added before the second F8.
    m.appendRecord({QStringLiteral("C3"), 1, 1.0, QDate(2026, 1, 2)});
    nuovaGriglia(&m).TabellaAppoggio = &appoggio;
    griglia->Query();
    // Three rows, not five: the copy replaces the earlier rows rather than adding to them.
    EXPECT_EQ(visto.risposta.size(), 3);
}

TEST_F(ApriQueryTest, FailedCopyIsRolledBackAndOpensNothing)
{
    TMemoryData m;
    fw::FieldDef d;
    d.name = QStringLiteral("CODICE");
    d.type = fw::FieldType::String;
    // The source allows 30 characters.
    d.size = 30;
    m.fieldDefs() = {d};
    m.open();
    m.appendRecord({QStringLiteral("corto")});
    fw::platform::LocalTable appoggio(cartella->path() + QStringLiteral("/QUERY/APPOGGIO/CORTO.DB"));
    QDir().mkpath(cartella->file(QStringLiteral("QUERY/APPOGGIO")));
    fw::FieldDef stretto = d;
    stretto.size = 5;
    // The scratch table already exists with a 5-character field.
    appoggio.createTable({stretto});    // an older layout with a narrower field
    ASSERT_TRUE(appoggio.open());
    // "prima" is five characters, so it fits.
    appoggio.table().appendRecord({QStringLiteral("prima")});
    appoggio.transaction().commit();
    // Closed so the grid's copy can open it.
    appoggio.close();

    // Same name and type: the layout is kept, and the longer text cannot go in.
    m.appendRecord({QStringLiteral("troppo lungo per cinque")});
    TDGXGrid& g = nuovaGriglia(&m);
    g.TabellaAppoggio = &appoggio;
    // The copy throws, and the form is never shown.
    EXPECT_ANY_THROW(ApriQueryGriglia(g));
    EXPECT_EQ(visto.aperture, 0);
    ASSERT_TRUE(appoggio.open());
    // The old row is still there, so the emptying and the inserts were rolled back.
    EXPECT_EQ(righe(appoggio.table()), (QList<QStringList>{{"prima"}}));
    appoggio.close();
}

TEST_F(ApriQueryTest, SettingsWithoutUserGoToQuindalIniInTheProgramFolder)
{
    // The program folder is saved and restored at the end.
    const QString prima = fw::platform::programFolder();
    fw::platform::setProgramFolder(cartella->path());
    fw::Table t(db.get(), tr.get());
    t.setTableName(QStringLiteral("CODIVA"));
    t.open();
    {
        // User 0 and empty folders, so settings go to the settings file rather than a user store.
        TIBLQueryForm f(nullptr, 0, db.get(), QStringLiteral("DEMO"), QString(), QString(), &t);
        // Without a user, a parameter is saved in quindal.ini in the program folder, under the
        // company's section.
        f.SalvaParametro(QStringLiteral("Carattere stampa"), QStringLiteral("Arial"));
        EXPECT_EQ(f.CaricaParametro(QStringLiteral("Carattere stampa")), QStringLiteral("Arial"));
        // A parameter never saved reads as empty.
        EXPECT_TRUE(f.CaricaParametro(QStringLiteral("Assente")).isEmpty());
    }
    EXPECT_EQ(fw::platform::IniFile(cartella->file(QStringLiteral("quindal.ini")))
                  .readString(QStringLiteral("DEMO"), QStringLiteral("Carattere stampa")),
              QStringLiteral("Arial"));

    // Empty folders with no entry in the settings file.
    SetMostraQueryForm([this](TIBLQueryForm& f) {
        visto.dirLavoro = f.DirLavoro;
        visto.dirBin = f.DirBin;
    });
    // Arguments: table, database, bin folder, work folder, company, then a settings file that has
    // no entries yet.
    ApriInterrogazione(t, *db, QString(), QString(), QStringLiteral("DEMO"), false, cartella->file(QStringLiteral("impostazioni.ini")));
    // With no folder given and no entry, both folders fall back to "C:\WINDOWS".
    EXPECT_EQ(visto.dirLavoro, QStringLiteral("C:\\WINDOWS"));
    EXPECT_EQ(visto.dirBin, QStringLiteral("C:\\WINDOWS"));

    // The company's entries fill the empty folders; a folder passed in stays.
    {
        fw::platform::IniFile ini(cartella->file(QStringLiteral("impostazioni.ini")));
        ini.writeString(QStringLiteral("DEMO"), QStringLiteral("Directory di lavoro"), QStringLiteral("/srv/lavoro/"));
        ini.writeString(QStringLiteral("DEMO"), QStringLiteral("Directory bin"), QStringLiteral("/srv/bin/"));
        // Another company's entry is not used for DEMO.
        ini.writeString(QStringLiteral("ALTRA"), QStringLiteral("Directory bin"), QStringLiteral("/altra/bin/"));
    }
    ApriInterrogazione(t, *db, QString(), QString(), QStringLiteral("DEMO"), false, cartella->file(QStringLiteral("impostazioni.ini")));
    EXPECT_EQ(visto.dirLavoro, QStringLiteral("/srv/lavoro/"));
    EXPECT_EQ(visto.dirBin, QStringLiteral("/srv/bin/"));
    // A bin folder passed in wins over the file; the work folder still comes from it.
    ApriInterrogazione(t, *db, QStringLiteral("/mio/bin/"), QString(), QStringLiteral("DEMO"), false,
                       cartella->file(QStringLiteral("impostazioni.ini")));
    EXPECT_EQ(visto.dirLavoro, QStringLiteral("/srv/lavoro/"));
    EXPECT_EQ(visto.dirBin, QStringLiteral("/mio/bin/"));
    fw::platform::setProgramFolder(prima);
}

// A user number gives the form its own parameter store: the user's cached
// settings, and its settings kept per user in the user database.
TEST_F(ApriQueryTest, UserNumberGivesTheFormItsParameterStore)
{
    const QString prima = fw::platform::programFolder();
    testsupport::TempFolder programma;
    fw::platform::setProgramFolder(programma.path());
    const QString fileUser = programma.file(QStringLiteral("user/user.fdb"));
    // A user database built from its script in the program folder's "user" subfolder.
    testsupport::createDatabase(fileUser, {QStringLiteral("user_db.sql")});
    {
        fw::Database u(fileUser);
        u.connect();
        fw::Transaction t(&u);
        // User 7 of company A, with two parameters stored for that user and company.
        for (const char* s : {"INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA) VALUES (7, 'Mario', '', 'A')",
                              "INSERT INTO TABQUINDAL VALUES ('7', 'A', 'Archivio', '/dati/archivio.fdb', 1)",
                              "INSERT INTO TABQUINDAL VALUES ('7', 'A', 'Directory tabelle temporanee', '/dati/tmp/', 2)"})
            u.executeImmediate(QString::fromLatin1(s), &t);
        t.commit();
        u.disconnect();
    }
    fw::Table t(db.get(), tr.get());
    t.setTableName(QStringLiteral("CODIVA"));
    t.open();
    {
        // User number 7 makes the form build its own parameter store.
        TIBLQueryForm f(nullptr, 7, db.get(), QStringLiteral("DEMO"), cartella->path(), cartella->path(), &t);
        ASSERT_TRUE(f.PTabX);
        EXPECT_TRUE(f.PossiedeTabX);
        EXPECT_EQ(f.PTabX->GetV(QStringLiteral("Archivio")), QStringLiteral("/dati/archivio.fdb"));
        // "TempDir" gives the value stored as "Directory tabelle temporanee".
        EXPECT_EQ(f.PTabX->GetV(QStringLiteral("TempDir")), QStringLiteral("/dati/tmp/"));
        // With a user, the parameter goes to the user database, not to quindal.ini.
        f.SalvaParametro(QStringLiteral("Carattere stampa"), QStringLiteral("Arial"));
        EXPECT_EQ(f.CaricaParametro(QStringLiteral("Carattere stampa")), QStringLiteral("Arial"));
        EXPECT_EQ(f.CaricaParametro(QStringLiteral("Directory tabelle temporanee")), QStringLiteral("/dati/tmp/"));
        // FormClose releases the store the form owns.
        f.FormClose();
        EXPECT_FALSE(f.PTabX);
        EXPECT_FALSE(f.PossiedeTabX);
    }
    EXPECT_FALSE(QFile::exists(programma.file(QStringLiteral("quindal.ini"))));
    {
        fw::Database u(fileUser);
        u.connect();
        fw::Transaction tu(&u);
        fw::Query q(&u, &tu);
        q.sql().add(QStringLiteral("SELECT UTENTE, INTESTAZIONE, VALORE FROM TABQUINDAL WHERE PARAMETRO='Carattere stampa'"));
        q.open();
        // The saved row carries the user's company A, not the form's DEMO.
        EXPECT_EQ(righe(q), (QList<QStringList>{{"7", "A", "Arial"}}));
        q.close();
        tu.commit();
        u.disconnect();
    }
    fw::platform::setProgramFolder(prima);
}

// The answer-only layout and the one-row opening, asked through the entry.
TEST_F(ApriQueryTest, AnswerOnlyAndOneRowOpeningThroughTheEntry)
{
    fw::Table t(db.get(), tr.get());
    t.setTableName(QStringLiteral("CODIVA"));
    t.open();
    struct Stato {
        bool risposta, unRecord, secondoChiudi;
        bool operator==(const Stato&) const = default;
    };
    QList<Stato> stati;
    // Records the view state: answer view, one-row view, and whether the answer has its own
    // "Chiudi".
    auto stato = [&](TIBLQueryForm& f) { stati << Stato{f.VistaRisposta, f.VistaUnRecord, f.SecondoChiudi}; };
    SetMostraQueryForm([&](TIBLQueryForm& f) {
        f.FormActivate();
        stato(f);
        f.ButtonCappottaClick();   // the one-row button
        stato(f);
        // Goes back to the definition if the button left the answer showing.
        if (f.VistaRisposta) f.ButtonRitornaQueryClick();
        ASSERT_TRUE(f.ButtonEseguiInterrogazioneClick());
        stato(f);
        EXPECT_TRUE(f.ButtonChiudiClick());
    });
    // Opened in one-row mode the button goes back to the definition, and the
    // next run shows the one-row view again.
    ApriInterrogazioneTabella(t, *db, cartella->path(), cartella->path(), QStringLiteral("DEMO"), true, QString(), 0,
                              TOpzioniApertura{true, true});
    // One-row mode: the view opens one-row, the button leads back to the definition, and the run
    // shows the one-row view again.
    EXPECT_EQ(stati, (QList<Stato>{{true, true, true}, {false, false, false}, {true, true, true}}));
    // Answer-only without one-row: the answer's own "Chiudi", the button toggles the view.
    stati.clear();
    ApriInterrogazioneTabella(t, *db, cartella->path(), cartella->path(), QStringLiteral("DEMO"), true, QString(), 0,
                              TOpzioniApertura{true, false});
    // Answer-only: the view opens as a grid, the button switches to one-row, and the run comes
    // back in the grid without a second "Chiudi".
    EXPECT_EQ(stati, (QList<Stato>{{true, false, true}, {true, true, true}, {true, false, false}}));
    // Neither: the answer view has no "Chiudi" of its own.
    stati.clear();
    ApriInterrogazioneTabella(t, *db, cartella->path(), cartella->path(), QStringLiteral("DEMO"), true, QString(), 0);
    // Without options the first view has no "Chiudi" of its own, though the one-row view does.
    EXPECT_EQ(stati, (QList<Stato>{{true, false, false}, {true, true, true}, {true, false, false}}));
}

TEST_F(ApriQueryTest, ActivationStepsRunOncePerOpening)
{
    fw::Table t(db.get(), tr.get());
    t.setTableName(QStringLiteral("CODIVA"));
    t.open();
    TIBLQueryForm f(nullptr, 0, db.get(), QStringLiteral("DEMO"), cartella->path(), cartella->path(), &t);
    // Activation runs the query at once.
    f.EseguiAdAttivazione = true;
    // The preset condition goes to the third definition row, index 2.
    f.RigaPreimpostata = 3;
    f.CondizionePreimpostata = QStringLiteral("(ALIQUOTA>5)");
    f.FormActivate();
    EXPECT_TRUE(f.VistaRisposta);
    // Two CODIVA rows have an ALIQUOTA above 5.
    EXPECT_EQ(righe(*f.TabRispTmp).size(), 2);
    f.ButtonRitornaQueryClick();
    // A second activation does not run the query again, so the definition stays in view.
    f.FormActivate();   // focus back on the window
    EXPECT_FALSE(f.VistaRisposta);
    EXPECT_EQ(LeggiRighe(*f.TabIntTmp)[2].Condizione, QStringLiteral("(ALIQUOTA>5)"));
}
