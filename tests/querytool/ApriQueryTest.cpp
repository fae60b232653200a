// The way in: F8 from the three kinds of grid, the private connection, the
// form's activation and its settings file.
#include "QueryDb.h"
#include "querytool/ApriQuery.h"
#include "querytool/IBLquery.h"
#include "foundation/grid/DGXGrid.h"
#include "fw/platform/IniFile.h"
#include "fw/platform/LocalTable.h"
#include "fw/platform/Paths.h"
#include <QAction>
#include <QDir>

using namespace querytest;

namespace {

// What the form saw while it was open.
struct Visto {
    int aperture = 0;
    QString tabella;
    QStringList nomi;
    QList<QStringList> risposta;
    QStringList tipi;
    fw::Database* database = nullptr;
    QString dirLavoro, dirBin;
};

} // namespace

class ApriQueryTest : public QueryDb {
protected:
    void SetUp() override
    {
        QueryDb::SetUp();
        RegistraQueryTool();
        SetMostraQueryForm([this](TIBLQueryForm& f) {
            ++visto.aperture;
            visto.tabella = f.NomeTabellaPrincipale;
            for (const TRigaDefinizione& r : LeggiRighe(*f.TabIntTmp)) visto.nomi << r.Nome;
            visto.database = f.Database;
            visto.dirLavoro = f.DirLavoro;
            visto.dirBin = f.DirBin;
            f.FormActivate();
            ASSERT_TRUE(f.ButtonEseguiInterrogazioneClick());
            visto.risposta = righe(*f.TabRispTmp);
            for (fw::Field* c : f.TabRispTmp->fields()) visto.tipi << fw::fieldTypeName(c->dataType());
            EXPECT_TRUE(f.ButtonChiudiClick());
        });
    }
    void TearDown() override
    {
        SetMostraQueryForm({});
        TDGXGrid::RegistraApriQuery({});
        griglia.reset();
        QueryDb::TearDown();
    }
    TDGXGrid& nuovaGriglia(fw::DataSet* ds)
    {
        griglia = std::make_unique<TDGXGrid>();
        griglia->Utente = 0;
        griglia->DirectoryLavoro = cartella->path();
        griglia->DirectoryBin = cartella->path();
        griglia->Loaded();
        griglia->SetSorgenteDati(ds);
        return *griglia;
    }
    bool f8Abilitato()
    {
        griglia->AbilitaVociMenu();
        for (QAction* a : griglia->Voci())
            if (a->shortcut() == QKeySequence(Qt::Key_F8)) return a->isEnabled();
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
    g.SQLIniziale = q.sql().lines();
    q.open();
    ASSERT_TRUE(f8Abilitato());
    g.Query();
    EXPECT_EQ(visto.aperture, 1);
    EXPECT_EQ(visto.tabella, QStringLiteral("CODIVA"));
    EXPECT_EQ(visto.nomi, (QStringList{"CODICE", "DESCRIZIONE", "ALIQUOTA", "DESCRIZIONERIDOTTA"}));
    // Its own connection, and the whole table (the grid's condition is not the tool's).
    EXPECT_NE(visto.database, db.get());
    EXPECT_EQ(visto.risposta.size(), 4);
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

TEST_F(ApriQueryTest, WithoutRegistrationF8IsDisabled)
{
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
    fw::Table t(db.get(), tr.get());
    t.setTableName(QStringLiteral("PAGAMENT"));
    TDGXGrid& g = nuovaGriglia(&t);
    t.open();
    ASSERT_TRUE(f8Abilitato());
    g.Query();
    EXPECT_EQ(visto.tabella, QStringLiteral("PAGAMENT"));
    EXPECT_EQ(visto.risposta, righe(QStringLiteral("SELECT * FROM PAGAMENT")));
}

TEST_F(ApriQueryTest, InMemoryGridCopiesTypedValuesIntoItsScratchTable)
{
    TMemoryData m;
    m.fieldDefs() = {CampoDef("CODICE", fw::FieldType::String, 10), CampoDef("QTA", fw::FieldType::Integer),
                     CampoDef("PREZZO", fw::FieldType::Float), CampoDef("DATA", fw::FieldType::Date)};
    m.open();
    m.appendRecord({QStringLiteral("A'1"), 3, 2.5, QDate(2026, 3, 1)});
    m.appendRecord({QStringLiteral("B2"), 40, 0.125, QVariant()});
    fw::platform::LocalTable appoggio(cartella->path() + QStringLiteral("/QUERY/APPOGGIO/APPOGGIO.DB"));
    TDGXGrid& g = nuovaGriglia(&m);
    g.TabellaAppoggio = &appoggio;
    g.Query();
    ASSERT_EQ(visto.aperture, 1);
    EXPECT_EQ(visto.tabella, fw::platform::LocalTable::innerTableName());
    EXPECT_EQ(visto.tipi, (QStringList{fw::fieldTypeName(fw::FieldType::String), fw::fieldTypeName(fw::FieldType::Integer),
                                       fw::fieldTypeName(fw::FieldType::Float), fw::fieldTypeName(fw::FieldType::Date)}));
    EXPECT_EQ(visto.risposta, righe(m));

    // A second F8 replaces the copy with the rows of now.
    griglia.reset();
    m.appendRecord({QStringLiteral("C3"), 1, 1.0, QDate(2026, 1, 2)});
    nuovaGriglia(&m).TabellaAppoggio = &appoggio;
    griglia->Query();
    EXPECT_EQ(visto.risposta.size(), 3);
}

TEST_F(ApriQueryTest, FailedCopyIsRolledBackAndOpensNothing)
{
    TMemoryData m;
    fw::FieldDef d;
    d.name = QStringLiteral("CODICE");
    d.type = fw::FieldType::String;
    d.size = 30;
    m.fieldDefs() = {d};
    m.open();
    m.appendRecord({QStringLiteral("corto")});
    fw::platform::LocalTable appoggio(cartella->path() + QStringLiteral("/QUERY/APPOGGIO/CORTO.DB"));
    QDir().mkpath(cartella->file(QStringLiteral("QUERY/APPOGGIO")));
    fw::FieldDef stretto = d;
    stretto.size = 5;
    appoggio.createTable({stretto});    // an older layout with a narrower field
    ASSERT_TRUE(appoggio.open());
    appoggio.table().appendRecord({QStringLiteral("prima")});
    appoggio.transaction().commit();
    appoggio.close();

    // Same name and type: the layout is kept, and the longer text cannot go in.
    m.appendRecord({QStringLiteral("troppo lungo per cinque")});
    TDGXGrid& g = nuovaGriglia(&m);
    g.TabellaAppoggio = &appoggio;
    EXPECT_ANY_THROW(ApriQueryGriglia(g));
    EXPECT_EQ(visto.aperture, 0);
    ASSERT_TRUE(appoggio.open());
    EXPECT_EQ(righe(appoggio.table()), (QList<QStringList>{{"prima"}}));
    appoggio.close();
}

TEST_F(ApriQueryTest, SettingsWithoutUserGoToQuindalIniInTheProgramFolder)
{
    const QString prima = fw::platform::programFolder();
    fw::platform::setProgramFolder(cartella->path());
    fw::Table t(db.get(), tr.get());
    t.setTableName(QStringLiteral("CODIVA"));
    t.open();
    {
        TIBLQueryForm f(nullptr, 0, db.get(), QStringLiteral("DEMO"), QString(), QString(), &t);
        f.SalvaParametro(QStringLiteral("Carattere stampa"), QStringLiteral("Arial"));
        EXPECT_EQ(f.CaricaParametro(QStringLiteral("Carattere stampa")), QStringLiteral("Arial"));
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
    ApriInterrogazione(t, *db, QString(), QString(), QStringLiteral("DEMO"), false, cartella->file(QStringLiteral("impostazioni.ini")));
    EXPECT_EQ(visto.dirLavoro, QStringLiteral("C:\\WINDOWS"));
    EXPECT_EQ(visto.dirBin, QStringLiteral("C:\\WINDOWS"));
    fw::platform::setProgramFolder(prima);
}

TEST_F(ApriQueryTest, ActivationStepsRunOncePerOpening)
{
    fw::Table t(db.get(), tr.get());
    t.setTableName(QStringLiteral("CODIVA"));
    t.open();
    TIBLQueryForm f(nullptr, 0, db.get(), QStringLiteral("DEMO"), cartella->path(), cartella->path(), &t);
    f.EseguiAdAttivazione = true;
    f.RigaPreimpostata = 3;
    f.CondizionePreimpostata = QStringLiteral("(ALIQUOTA>5)");
    f.FormActivate();
    EXPECT_TRUE(f.VistaRisposta);
    EXPECT_EQ(righe(*f.TabRispTmp).size(), 2);
    f.ButtonRitornaQueryClick();
    f.FormActivate();   // focus back on the window
    EXPECT_FALSE(f.VistaRisposta);
    EXPECT_EQ(LeggiRighe(*f.TabIntTmp)[2].Condizione, QStringLiteral("(ALIQUOTA>5)"));
}
