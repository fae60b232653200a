// Warehouse module: settings, current warehouse and opening, usable
// quantity, TABX accessors.
#include "DocFTest.h"

using namespace docftest;

namespace {

// Each test changes the company or user database first and builds the module afterwards with
// creaMagF, so the settings it reads at construction already include those changes.
class MagF : public Base {};

TEST_F(MagF, DemoCompanySettings)
{
    // The demo company gives warehouse 1, opening 1 and two decimals, with every add or subtract
    // switch off and no message box shown.
    auto& m = creaMagF();
    EXPECT_TRUE(m.Valido);
    EXPECT_EQ(m.MagazzinoCorrente, "1");
    EXPECT_EQ(m.IDAperturaCorrente, "1");
    EXPECT_EQ(m.Decimali, 2);
    EXPECT_EQ(m.DecimaliImportiTot, 2);
    // FormatoQuantita is ",0." followed by one '0' per decimal, and FormatoDecimali is "0."
    // followed by one '#' per decimal: two decimals give ",0.00" and "0.##".
    EXPECT_EQ(m.FormatoQuantita, ",0.00");
    EXPECT_EQ(m.FormatoDecimali, "0.##");
    EXPECT_EQ(m.ModelloPersonalizzazioni, "BASE");
    EXPECT_FALSE(m.SommaPrecarichi || m.SottraiPrescarichi || m.SommaOrdF || m.SottraiOrdC || m.SottraiDifettosi);
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

// An emptied TABX, an empty Decimali, a NULL model and no stored current warehouse still leave the
// module valid. Each value falls back to a default: warehouse and opening "0", two decimals, model
// "BASE".
TEST_F(MagF, DefaultsWhenSettingsAreMissingOrEmpty)
{
    esegui(archivio, {QStringLiteral("DELETE FROM TABX"),
                      QStringLiteral("INSERT INTO TABX (CODICE,NOME,TESTO) VALUES (100,'Decimali','')"),
                      QStringLiteral("INSERT INTO TABX (CODICE,NOME,TESTO) VALUES (101,'ModelloPersonalizzazioni',NULL)")});
    // The current warehouse is stored per user in the user database's TABQUINDAL, not in the
    // company archive, so it is removed there.
    esegui(cartella->file(QStringLiteral("user/user.fdb")),
           {QStringLiteral("DELETE FROM TABQUINDAL WHERE PARAMETRO='MagazzinoCorrente'")});
    auto& m = creaMagF();
    EXPECT_TRUE(m.Valido);
    EXPECT_EQ(m.MagazzinoCorrente, "0");
    EXPECT_EQ(m.IDAperturaCorrente, "0");
    EXPECT_EQ(m.Decimali, 2);
    EXPECT_EQ(m.DecimaliImportiTot, 2);
    EXPECT_EQ(m.FormatoQuantita, ",0.00");
    EXPECT_EQ(m.FormatoDecimali, "0.##");
    EXPECT_EQ(m.ModelloPersonalizzazioni, "BASE");
    EXPECT_EQ(m.DataIniArrotondTestoDoc, "");
    EXPECT_FALSE(m.SommaOrdF);

    // No warehouse "0" exists
    QString msg = QStringLiteral("invariato");
    // msg starts as "invariato" so the test proves the check overwrites it. The code "0" is set
    // but names no warehouse, which gives the "not a valid warehouse" text rather than the "not
    // set" text checked later.
    EXPECT_FALSE(m.VerificaMagazzinoCorrente(msg));
    EXPECT_EQ(msg, QStringLiteral("Attenzione: non è stato impostato un magazzino valido.\r\n"
                                  "Andare in Magazzino - Magazzino corrente"));
}

// One TABX setting, given by name and text, with the decimals, formats and order switches the
// module should derive from it.
struct CasoImpostazioni {
    const char* nome;
    const char* testo;
    int decimali;
    const char* formatoQuantita;
    const char* formatoDecimali;
    bool sommaOrdF;
    bool sottraiOrdC;
};

class MagFImpostazioni : public Base, public ::testing::WithParamInterface<CasoImpostazioni> {};

TEST_P(MagFImpostazioni, ReadFromTabx)
{
    const auto& c = GetParam();
    // Only one setting is written per case, so every other field keeps its demo value and the
    // expected columns differ only where that setting reaches.
    tabxComune(QString::fromUtf8(c.nome), QString::fromUtf8(c.testo));
    auto& m = creaMagF();
    EXPECT_TRUE(m.Valido);
    EXPECT_EQ(m.Decimali, c.decimali);
    EXPECT_EQ(m.FormatoQuantita, QString::fromUtf8(c.formatoQuantita));
    EXPECT_EQ(m.FormatoDecimali, QString::fromUtf8(c.formatoDecimali));
    EXPECT_EQ(m.SommaOrdF, c.sommaOrdF);
    EXPECT_EQ(m.SottraiOrdC, c.sottraiOrdC);
}

// Booleans accept "1", "True" and "-1" as true and "0" and "false" as false. Three decimals give
// ",0.000" and "0.###"; zero decimals leave just ",0." and "0.".
INSTANTIATE_TEST_SUITE_P(Casi, MagFImpostazioni,
                         ::testing::Values(CasoImpostazioni{"Decimali", "0", 0, ",0.", "0.", false, false},
                                           CasoImpostazioni{"Decimali", "3", 3, ",0.000", "0.###", false, false},
                                           CasoImpostazioni{"SommaOrdF", "1", 2, ",0.00", "0.##", true, false},
                                           CasoImpostazioni{"SommaOrdF", "True", 2, ",0.00", "0.##", true, false},
                                           CasoImpostazioni{"SommaOrdF", "0", 2, ",0.00", "0.##", false, false},
                                           CasoImpostazioni{"SottraiOrdC", "-1", 2, ",0.00", "0.##", false, true},
                                           CasoImpostazioni{"SottraiOrdC", "false", 2, ",0.00", "0.##", false,
                                                            false}));

struct CasoNonValido {
    const char* nome;
    const char* testo;
};

class MagFImpostazioneNonValida : public Base, public ::testing::WithParamInterface<CasoNonValido> {};

// An unparsable setting marks the warehouse module invalid, and with it the documents module that
// builds it. Exactly one error box is shown, naming both the setting and its text.
TEST_P(MagFImpostazioneNonValida, ShowsABoxAndMarksTheModuleInvalid)
{
    const auto& c = GetParam();
    tabxComune(QString::fromUtf8(c.nome), QString::fromUtf8(c.testo));
    auto& d = creaDocF();   // the documents module builds its warehouse module
    // The failure reaches the owner: d.Valido follows its MagF's validity.
    EXPECT_FALSE(d.MagF->Valido);
    EXPECT_FALSE(d.Valido);
    ASSERT_EQ(messaggi->boxes.size(), 1);
    EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
    EXPECT_TRUE(messaggi->boxes[0].text.contains(QString::fromUtf8(c.nome)));
    EXPECT_TRUE(messaggi->boxes[0].text.contains(QString::fromUtf8(c.testo)));
    // The other settings are still read.
    EXPECT_EQ(d.MagF->ModelloPersonalizzazioni, "BASE");
}

// The cases cover words, a comma decimal, a word for a boolean and trailing characters after a
// digit.
INSTANTIATE_TEST_SUITE_P(Casi, MagFImpostazioneNonValida,
                         ::testing::Values(CasoNonValido{"Decimali", "due"}, CasoNonValido{"DecimaliImportiTot", "2,5"},
                                           CasoNonValido{"SommaPrecarichi", "si"},
                                           CasoNonValido{"SottraiDifettosi", "1x"}));

// ---------------------------------------------------------------------------

struct CasoQUtile {
    const char* switches;   // P S F C D: which of the five are on
    const char* codice;
    const char* estensione;
    const char* atteso;
};

// The switches string turns each of the five TABX switches on or off by letter before the module
// is built.
class MagFQUtile : public Base, public ::testing::WithParamInterface<CasoQUtile> {};

TEST_P(MagFQUtile, UsableQuantity)
{
    const auto& c = GetParam();
    const QString sw = QString::fromLatin1(c.switches);
    tabxComune(QStringLiteral("SommaPrecarichi"), sw.contains('P') ? "1" : "0");
    tabxComune(QStringLiteral("SottraiPrescarichi"), sw.contains('S') ? "1" : "0");
    tabxComune(QStringLiteral("SommaOrdF"), sw.contains('F') ? "1" : "0");
    tabxComune(QStringLiteral("SottraiOrdC"), sw.contains('C') ? "1" : "0");
    tabxComune(QStringLiteral("SottraiDifettosi"), sw.contains('D') ? "1" : "0");
    // QX holds 100.5 on hand, 10 pre-loaded, 3 pre-unloaded, 20 ordered from suppliers, 7.25
    // ordered by customers and 1 defective. With every switch on: 100.5 + 10 - 3 + 20 - 7.25 - 1 =
    // 119.25.
    esegui(archivio,
           {QStringLiteral("INSERT INTO PROGMAG (ID,MAGAZZINO,IDAPERTURA,CODICE,ESTENSIONE,QUANTITAPRESENTE,"
                           "QPRECARICATA,QPRESCARICATA,ORDINIFOR,ORDINICLI,QUANTITADIFETT) VALUES "
                           "(901,1,1,'QX',NULL,100.5,10,3,20,7.25,1)"),
            // the same article with NULL in every adding or subtracting column
            QStringLiteral("INSERT INTO PROGMAG (ID,MAGAZZINO,IDAPERTURA,CODICE,ESTENSIONE,QUANTITAPRESENTE) VALUES "
                           "(902,1,1,'QN','A',5)"),
            // another opening and another warehouse do not count
            QStringLiteral("INSERT INTO PROGMAG (ID,MAGAZZINO,IDAPERTURA,CODICE,QUANTITAPRESENTE) VALUES "
                           "(903,1,0,'QO',9)"),
            QStringLiteral("INSERT INTO PROGMAG (ID,MAGAZZINO,IDAPERTURA,CODICE,QUANTITAPRESENTE) VALUES "
                           "(904,2,1,'QO',9)")});
    auto& m = creaMagF();
    // The result is text with a comma as decimal separator and no trailing zeros. 100.5 reads
    // "100,5" and a whole 5 reads "5".
    EXPECT_EQ(m.DecodificaQUtile(QString::fromLatin1(c.codice), QString::fromLatin1(c.estensione)),
              QString::fromUtf8(c.atteso));
}

// NULL columns count as zero, so QN gives 5 with every switch on. Extension "B" finds no row and
// gives "0", while an empty extension still gives QN's 5. Rows in opening 0 or warehouse 2 give
// "0", and an apostrophe in the code gives "0" without failing.
INSTANTIATE_TEST_SUITE_P(Casi, MagFQUtile,
                         ::testing::Values(CasoQUtile{"", "QX", "", "100,5"},
                                           CasoQUtile{"P", "QX", "", "110,5"},
                                           CasoQUtile{"S", "QX", "", "97,5"},
                                           CasoQUtile{"F", "QX", "", "120,5"},
                                           CasoQUtile{"C", "QX", "", "93,25"},
                                           CasoQUtile{"D", "QX", "", "99,5"},
                                           CasoQUtile{"PSFCD", "QX", "", "119,25"},
                                           CasoQUtile{"PSFCD", "QN", "A", "5"},
                                           CasoQUtile{"PSFCD", "QN", "B", "0"},
                                           CasoQUtile{"PSFCD", "QN", "", "5"},
                                           CasoQUtile{"PSFCD", "QO", "", "0"},
                                           CasoQUtile{"", "NESSUNO", "", "0"},
                                           CasoQUtile{"", "Q'X", "", "0"}));

// ---------------------------------------------------------------------------

TEST_F(MagF, CheckUltimaAperturaSeesOpeningsCommittedElsewhere)
{
    auto& m = creaMagF();
    EXPECT_EQ(m.IDAperturaCorrente, "1");
    // When no newer opening exists, the check succeeds and leaves the current opening unchanged.
    EXPECT_TRUE(m.CheckUltimaApertura());
    EXPECT_EQ(m.IDAperturaCorrente, "1");

    // Another connection opens a newer period after the module was built.
    esegui(archivio, {QStringLiteral("INSERT INTO APERTUREMAG (MAGAZZINO,IDAPERTURA,DATAAPERTURA) "
                                     "VALUES (1,2,'2027-01-01')"),
                      QStringLiteral("INSERT INTO APERTUREMAG (MAGAZZINO,IDAPERTURA,DATAAPERTURA) "
                                     "VALUES (2,7,'2030-01-01')")});
    // The new openings are committed through the archivio connection after the module was built,
    // and the check still finds them. Opening 7 belongs to warehouse 2, so opening 2 becomes
    // current for warehouse 1.
    EXPECT_TRUE(m.CheckUltimaApertura());
    EXPECT_EQ(m.IDAperturaCorrente, "2");
    // The new current opening is written back to TABX with a NULL user, so it holds for all users.
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT TESTO FROM TABX WHERE NOME='IDAperturaCorrente'")), "2");
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT UTENTE FROM TABX WHERE NOME='IDAperturaCorrente'")),
              QStringList{QStringLiteral("<null>")});
}

TEST_F(MagF, CurrentWarehouseSwitch)
{
    // Warehouse 3 exists but has no row in APERTUREMAG.
    esegui(archivio, {QStringLiteral("INSERT INTO MAGAZZINI (CODICE,DESCRIZIONE) VALUES (3,'Deposito')")});
    auto& m = creaMagF();
    EXPECT_EQ(m.DescrizioneMagazzinoCorrente(), "Magazzino centrale");
    QString msg;
    EXPECT_TRUE(m.VerificaMagazzinoCorrente(msg));
    EXPECT_EQ(msg, "");

    // Warehouse 3 has no opening: opening 0 becomes current.
    m.SettaMagazzinoCorrente(QStringLiteral("3"));
    EXPECT_EQ(m.MagazzinoCorrente, "3");
    EXPECT_EQ(m.IDAperturaCorrente, "0");
    EXPECT_EQ(m.DescrizioneMagazzinoCorrente(), "Deposito");
    // Switching writes the warehouse to the user database, keyed by user '1' and company 'DEMO',
    // and writes the opening to the archive's TABX.
    EXPECT_EQ(leggiUno(cartella->file(QStringLiteral("user/user.fdb")),
                       QStringLiteral("SELECT VALORE FROM TABQUINDAL WHERE UTENTE='1' AND INTESTAZIONE='DEMO' "
                                      "AND PARAMETRO='MagazzinoCorrente'")),
              "3");
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT TESTO FROM TABX WHERE NOME='IDAperturaCorrente'")), "0");

    // Clearing the field by hand empties the description, and the check then gives the "not set"
    // text. Neither path shows a message box.
    m.MagazzinoCorrente.clear();
    EXPECT_EQ(m.DescrizioneMagazzinoCorrente(), "");
    EXPECT_FALSE(m.VerificaMagazzinoCorrente(msg));
    EXPECT_EQ(msg, QStringLiteral("Attenzione: non è stato impostato un magazzino.\r\n"
                                  "Andare in Magazzino - Magazzino corrente"));
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

TEST_F(MagF, TabxWriter)
{
    auto& m = creaMagF();
    // Insert, per user, with an apostrophe
    EXPECT_TRUE(m.SettaValoreTabX(QStringLiteral("ProvaMag"), QStringLiteral("l'uno"), true));
    // An apostrophe in the text is stored as U+00B4. A per-user write records UTENTE '1'.
    EXPECT_EQ(valore1(QStringLiteral("SELECT TESTO FROM TABX WHERE NOME='ProvaMag' AND UTENTE='1'")),
              QStringLiteral("l\u00B4uno"));
    EXPECT_EQ(m.ValoreTabX(QStringLiteral("ProvaMag"), true), QStringLiteral("l\u00B4uno"));
    // Committed: another connection reads it.
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT TESTO FROM TABX WHERE NOME='ProvaMag'")), QStringLiteral("l\u00B4uno"));
    // Reading without the per-user flag still returns the text the per-user write stored.
    EXPECT_EQ(m.ValoreTabX(QStringLiteral("ProvaMag"), false), QStringLiteral("l\u00B4uno"));
    // The warehouse module's update writes NULL for an empty text.
    EXPECT_TRUE(m.SettaValoreTabX(QStringLiteral("ProvaMag"), QString(), true));
    EXPECT_EQ(valore1(QStringLiteral("SELECT TESTO FROM TABX WHERE NOME='ProvaMag'")), "<null>");
    // Insert for all users with an empty value: NULL, and a name with an apostrophe
    EXPECT_TRUE(m.SettaValoreTabX(QStringLiteral("Nome'strano"), QString(), false));
    // The name keeps its apostrophe, which the query escapes by doubling, unlike the text, which
    // is converted. An empty text for all users leaves both TESTO and UTENTE NULL.
    EXPECT_EQ(valore1(QStringLiteral("SELECT COALESCE(TESTO,'<null>') || '|' || COALESCE(UTENTE,'<null>') "
                                     "FROM TABX WHERE NOME='Nome''strano'")),
              "<null>|<null>");
    // A failing statement is False without a box.
    EXPECT_FALSE(m.SettaValoreTabX(QString(300, QLatin1Char('N')), QStringLiteral("x"), false));
    // The 300-character name makes the statement fail, and SettaValoreTabX reports this only
    // through its return value, unlike the settings errors, which show a box.
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

} // namespace
