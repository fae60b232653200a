// The company module's own TABX reader and writer.
#include "DittaFTest.h"

namespace {

struct DittaFTabX : dittaf::CompanyFixture {
    std::unique_ptr<TDataModuleDittaF> module;
    void SetUp() override
    {
        CompanyFixture::SetUp();
        module = std::make_unique<TDataModuleDittaF>(nullptr, tabX.get());
    }
    void TearDown() override
    {
        module.reset();
        CompanyFixture::TearDown();
    }
    // Reads one column of the row with that NOME through the fixture's value(); a NULL column
    // reads as "<null>".
    QString column(const QString& col, const QString& nome)
    {
        return value(QStringLiteral("SELECT %1 FROM TABX WHERE NOME='%2'").arg(col, nome));
    }
};

// With the user condition only user 1's row counts; ModelloPersonalizzazioni has a row read
// without the condition, "BASE", but none for user 1.
TEST_F(DittaFTabX, ReadsTheFirstRowOfTheNameForTheUserOrForAll)
{
    EXPECT_EQ(module->ValoreTabX(QStringLiteral("WEBLINEAORDINI"), true), "WEB");
    EXPECT_EQ(module->QueryAux1.sql().lines(),
              (QStringList{"SELECT TESTO FROM TABX", "WHERE (NOME='WEBLINEAORDINI')", "AND(UTENTE='1')"}));
    // Without the user condition a row of some user counts as well.
    EXPECT_EQ(module->ValoreTabX(QStringLiteral("WEBLINEAORDINI"), false), "WEB");
    EXPECT_EQ(module->QueryAux1.sql().lines(), (QStringList{"SELECT TESTO FROM TABX", "WHERE (NOME='WEBLINEAORDINI')"}));
    EXPECT_EQ(module->ValoreTabX(QStringLiteral("ModelloPersonalizzazioni"), false), "BASE");
    EXPECT_EQ(module->ValoreTabX(QStringLiteral("ModelloPersonalizzazioni"), true), QString());
    EXPECT_EQ(module->ValoreTabX(QStringLiteral("NonCe"), false), QString());
}

// Apostrophes are written as acute accents ´; a second write of the same name updates that row, so
// its text becomes '' and the row count stays 1.
TEST_F(DittaFTabX, WritesPerUserWithTheAcuteAccentThenUpdatesToEmptyText)
{
    ASSERT_TRUE(module->SettaValoreTabX(QStringLiteral("Prova"), QStringLiteral("l'ordine d'oggi"), true));
    EXPECT_EQ(column("TESTO", "Prova"), QStringLiteral("l´ordine d´oggi"));
    EXPECT_EQ(column("UTENTE", "Prova"), "1");
    EXPECT_EQ(module->ValoreTabX(QStringLiteral("Prova"), true), QStringLiteral("l´ordine d´oggi"));

    ASSERT_TRUE(module->SettaValoreTabX(QStringLiteral("Prova"), QString(), true));
    EXPECT_EQ(column("TESTO", "Prova"), QString());   // empty text, not NULL
    EXPECT_EQ(module->QueryAux1.sql().lines(),
              (QStringList{"UPDATE TABX SET TESTO=''", "WHERE (NOME='Prova')", "AND(UTENTE='1')"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM TABX WHERE NOME='Prova'"), "1");
}

// Written for all users, an empty text is stored as NULL and UTENTE is NULL as well; a second
// write updates the same row to "7".
TEST_F(DittaFTabX, WritesForAllUsersAndEmptyAsNull)
{
    ASSERT_TRUE(module->SettaValoreTabX(QStringLiteral("Comune"), QString(), false));
    EXPECT_EQ(module->QueryAux1.sql().lines(),
              (QStringList{"INSERT INTO TABX (CODICE,NOME,TESTO,UTENTE) VALUES(", "GEN_ID(CODICETABXCOUNTER,1),", "'Comune',",
                           "NULL,", "NULL)"}));
    EXPECT_EQ(column("TESTO", "Comune"), "<null>");
    EXPECT_EQ(column("UTENTE", "Comune"), "<null>");
    ASSERT_TRUE(module->SettaValoreTabX(QStringLiteral("Comune"), QStringLiteral("7"), false));
    EXPECT_EQ(column("TESTO", "Comune"), "7");
}

// Both statements commit the parameter form's transaction: another
// connection reads what was written.
TEST_F(DittaFTabX, WritesAreCommitted)
{
    // A separate connection and transaction see only committed data; "<no row>" is returned when
    // no row matches.
    auto altra = [this](const QString& nome) {
        fw::Database db(companyPath);
        db.connect();
        fw::Transaction tr(&db);
        QString v = QStringLiteral("<no row>");
        {
            fw::Query q(&db, &tr);
            q.sql().add(QStringLiteral("SELECT COALESCE(TESTO,'<null>') FROM TABX WHERE NOME='") + nome + QStringLiteral("'"));
            q.open();
            if (!q.isEmpty()) v = q.field(0)->asString();
        }
        tr.commit();
        db.disconnect();
        return v;
    };
    ASSERT_TRUE(module->SettaValoreTabX(QStringLiteral("Prova"), QStringLiteral("uno"), true));
    EXPECT_EQ(altra(QStringLiteral("Prova")), "uno");
    ASSERT_TRUE(module->SettaValoreTabX(QStringLiteral("Prova"), QStringLiteral("due"), true));
    EXPECT_EQ(altra(QStringLiteral("Prova")), "due");
}

// Every apostrophe is doubled in the SQL, so the whole name, ") OR (1=1" included, is stored as
// one literal and matches only its own row.
TEST_F(DittaFTabX, NameWithApostropheStaysOneValue)
{
    const QString nome = QStringLiteral("Nota dell'utente') OR (1=1");
    ASSERT_TRUE(module->SettaValoreTabX(nome, QStringLiteral("x"), true));
    EXPECT_EQ(module->ValoreTabX(nome, true), "x");
    EXPECT_EQ(value("SELECT COUNT(*) FROM TABX WHERE NOME='Nota dell''utente'') OR (1=1'"), "1");
    // Nothing else was touched by the name.
    EXPECT_EQ(module->ValoreTabX(QStringLiteral("WEBLINEAORDINI"), true), "WEB");
}

// 80 characters cannot fit NOME, so the insert fails: the write returns false and no box is shown.
TEST_F(DittaFTabX, FailingWriteIsFalseWithoutBox)
{
    // NOME holds 64 characters: the insert fails.
    EXPECT_FALSE(module->SettaValoreTabX(QString(80, QLatin1Char('N')), QStringLiteral("x"), true));
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

} // namespace
