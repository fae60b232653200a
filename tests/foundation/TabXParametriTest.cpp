// Parameter store: TABQUINDAL rows and the text image in UTENTI.QUINDAL.
#include "TabXTestSupport.h"

using namespace tabxtest;

namespace {

// Fixture whose user database holds users 7 and 8 plus one parameter row of user 8, with a context
// whose current user is 7; every check reads only user 7's rows or image.
class TabXParametri : public TabXBase {
protected:
    void SetUp() override
    {
        // The base set-up runs first because it sets the program folder and fills fileUser, which
        // creaDatabaseUtenti writes into.
        TabXBase::SetUp();
        // a row of another user with a high number must not count
        creaDatabaseUtenti({QStringLiteral("INSERT INTO TABQUINDAL VALUES ('8', 'A', 'x', 'altro', 50)")});
        // The context is built only after the user database is filled, since it makes user 7
        // current.
        creaContesto();
    }
    // Returns each of user 7's rows as section|name|value|number, ordered by number. COALESCE is
    // needed because concatenating a NULL value would make the whole row NULL, and it also tells a
    // NULL value apart from an empty one.
    QList<std::optional<QString>> righe()
    {
        return leggi(fileUser, QStringLiteral("SELECT INTESTAZIONE || '|' || PARAMETRO || '|' || COALESCE(VALORE, '<NULL>') "
                                              "|| '|' || PROGRESSIVO FROM TABQUINDAL WHERE UTENTE='7' ORDER BY PROGRESSIVO"));
    }
    // Returns nullopt both when the user has no row and when its QUINDAL column is NULL, since
    // leggi maps NULL to an empty optional.
    std::optional<QString> immagine(int utente = 7)
    {
        return leggiUno(fileUser, QStringLiteral("SELECT QUINDAL FROM UTENTI WHERE CODICE=%1").arg(utente));
    }
};

} // namespace

// Numbers follow write order, 1 then 2, and the image has a "[section]" line followed by
// "name=value" lines, each ending in a newline. User 8's row numbered 50 is ignored, so user 7
// starts at 1.
TEST_F(TabXParametri, ProgressivoEImmagine)
{
    tabx->ScriviParametroQuindal(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("1"));
    tabx->ScriviParametroQuindal(QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("2"));
    EXPECT_EQ(righe(), (QList<std::optional<QString>>{QStringLiteral("A|x|1|1"), QStringLiteral("B|y|2|2")}));
    EXPECT_EQ(immagine(), QStringLiteral("[A]\nx=1\n[B]\ny=2\n"));

    // a rewrite keeps the row and its number
    tabx->ScriviParametroQuindal(QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("9"));
    EXPECT_EQ(righe(), (QList<std::optional<QString>>{QStringLiteral("A|x|9|1"), QStringLiteral("B|y|2|2")}));
    EXPECT_EQ(immagine(), QStringLiteral("[A]\nx=9\n[B]\ny=2\n"));
    // A new name under an existing section is placed inside that section, after x and before [B].
    // The image is grouped by section even though z has the highest number, 3.
    tabx->ScriviParametroQuindal(QStringLiteral("A"), QStringLiteral("z"), QStringLiteral("3"));
    EXPECT_EQ(immagine(), QStringLiteral("[A]\nx=9\nz=3\n[B]\ny=2\n"));
    // User 8's image was never written, so it is still NULL.
    EXPECT_EQ(immagine(8), std::nullopt);   // the other user is untouched
    EXPECT_TRUE(messaggi->boxes.isEmpty());

    // read back in the current company (A) only
    EXPECT_EQ(tabx->CaricaParametro(QStringLiteral("x")), QStringLiteral("9"));
    EXPECT_EQ(tabx->CaricaParametro(QStringLiteral("y")), QString());
}

// SettaParametro files names under the current company's section. An empty value replaces the
// stored one with NULL but keeps the row and its number.
TEST_F(TabXParametri, ValoreVuotoENull)
{
    tabx->SettaParametro(QStringLiteral("Archivio"), QStringLiteral("C:\\dati\\archivio.fdb"));
    tabx->SettaParametro(QStringLiteral("Archivio"), QString());
    EXPECT_EQ(righe(), (QList<std::optional<QString>>{QStringLiteral("A|Archivio|<NULL>|1")}));
    QString v = QStringLiteral("prima");
    // The out-parameter is overwritten with an empty string, not left at "prima".
    tabx->CaricaParametro(QStringLiteral("Archivio"), v);
    EXPECT_EQ(v, QString());
    // A NULL value is written into the image as "name=" with nothing after it.
    EXPECT_EQ(immagine(), QStringLiteral("[A]\nArchivio=\n"));
    tabx->SettaParametro(QStringLiteral("Nuovo"), QString());
    EXPECT_EQ(righe().last(), QStringLiteral("A|Nuovo|<NULL>|2"));
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

// Apostrophes in values, section names and names must produce no error boxes, so every statement
// and lookup has to quote them.
TEST_F(TabXParametri, ApostrofoNelValoreENelNome)
{
    tabx->SettaParametro(QStringLiteral("Nota"), QStringLiteral("l'ordine dell'utente"));
    tabx->ScriviParametroQuindal(QStringLiteral("D'Amico"), QStringLiteral("Dell'arte"), QStringLiteral("'"));
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_EQ(tabx->CaricaParametro(QStringLiteral("Nota")), QStringLiteral("l'ordine dell'utente"));
    tabx->SettaParametro(QStringLiteral("Nota"), QStringLiteral("un'altra"));
    EXPECT_EQ(tabx->CaricaParametro(QStringLiteral("Nota")), QStringLiteral("un'altra"));
    // Section A comes before "D'Amico" because the image is ordered by section name.
    EXPECT_EQ(immagine(), QStringLiteral("[A]\nNota=un'altra\n[D'Amico]\nDell'arte='\n"));
}

// Rows put straight into the table; the image built from them.
TEST_F(TabXParametri, ImmagineCasiLimite)
{
    // Rows with an empty or NULL section are left out of the image. When only such rows exist, the
    // image becomes NULL. An empty name with a NULL value gives a bare empty line under its
    // header.
    const struct {
        const char* nome;
        QStringList righe;   // INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO as SQL literals
        std::optional<QString> atteso;
    } casi[] = {
        {"nessuna riga", {}, std::nullopt},
        {"solo sezione vuota", {"'', 'x', '1', 1"}, std::nullopt},
        {"solo sezione NULL", {"NULL, 'x', '1', 1"}, std::nullopt},
        {"sezione vuota lasciata fuori", {"'', 'x', '1', 1", "'A', 'y', '2', 2"}, QStringLiteral("[A]\ny=2\n")},
        {"nome vuoto sotto una nuova sezione", {"'A', 'y', '2', 1", "'C', '', NULL, 2"}, QStringLiteral("[A]\ny=2\n[C]\n\n")},
        {"ordine per sezione poi progressivo", {"'B', 'b', '1', 1", "'A', 'a2', '2', 3", "'A', 'a1', '3', 2"},
         QStringLiteral("[A]\na1=3\na2=2\n[B]\nb=1\n")},
        {"valore copiato com'è", {"'A', 'k', ' a = b ', 1"}, QStringLiteral("[A]\nk= a = b \n")},
    };
    for (const auto& c : casi) {
        // Each case starts with no rows and the image set to 'vecchio', so an expected nullopt
        // proves the image was overwritten rather than left alone.
        esegui(fileUser, {QStringLiteral("DELETE FROM TABQUINDAL WHERE UTENTE='7'"),
                          QStringLiteral("UPDATE UTENTI SET QUINDAL='vecchio' WHERE CODICE=7")});
        QStringList ins;
        for (const QString& r : c.righe) ins << QStringLiteral("INSERT INTO TABQUINDAL VALUES ('7', ") + r + QStringLiteral(")");
        // A case with no rows runs no insert batch.
        if (!ins.isEmpty()) esegui(fileUser, ins);
        tabx->TransazioneUser->setActive(false);   // a snapshot that sees the rows just written
        tabx->ScriviQuindal(7);
        // The case name is streamed so that a failure says which case broke.
        EXPECT_EQ(immagine(), c.atteso) << c.nome;
    }
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

TEST_F(TabXParametri, ScritturaFallita)
{
    // a value longer than the column: nothing stored, the image rebuilt anyway
    tabx->SettaParametro(QStringLiteral("x"), QStringLiteral("1"));
    // The image is reset so that the later check shows it was rebuilt after the failed writes.
    esegui(fileUser, {QStringLiteral("UPDATE UTENTI SET QUINDAL='vecchio' WHERE CODICE=7")});
    // 2000 characters exceed the column. The new name y fails on INSERT, then the existing x fails
    // on UPDATE, and each failure shows one box.
    tabx->SettaParametro(QStringLiteral("y"), QString(2000, QLatin1Char('v')));
    tabx->SettaParametro(QStringLiteral("x"), QString(2000, QLatin1Char('v')));
    EXPECT_EQ(messaggi->texts(),
              (QStringList{QStringLiteral("Errore interno di INSERT: impossibile aggiornare la tabella dei parametri"),
                           QStringLiteral("Errore interno di UPDATE: impossibile aggiornare la tabella dei parametri")}));
    // x keeps its old value 1 and no row for y exists.
    EXPECT_EQ(righe(), (QList<std::optional<QString>>{QStringLiteral("A|x|1|1")}));
    EXPECT_EQ(immagine(), QStringLiteral("[A]\nx=1\n"));
    // the store still works afterwards
    tabx->SettaParametro(QStringLiteral("y"), QStringLiteral("2"));
    // The failed insert left no row, so numbering continues from the highest stored number: 1 + 1
    // = 2.
    EXPECT_EQ(righe().last(), QStringLiteral("A|y|2|2"));
}

// The image update is refused by the database: its box, the parameter itself
// stored, the previous image kept.
TEST_F(TabXParametri, ImmagineNonAggiornata)
{
    // The trigger raises the exception on any change to QUINDAL, so only the image write fails
    // while the TABQUINDAL insert goes through.
    esegui(fileUser, {QStringLiteral("UPDATE UTENTI SET QUINDAL='vecchio' WHERE CODICE=7"),
                      QStringLiteral("CREATE EXCEPTION NOQUINDAL 'immagine bloccata'"),
                      QStringLiteral("CREATE TRIGGER BLOCCAQUINDAL FOR UTENTI BEFORE UPDATE AS BEGIN "
                                     "IF (NEW.QUINDAL IS DISTINCT FROM OLD.QUINDAL) THEN EXCEPTION NOQUINDAL; END")});
    // The context's open transaction is closed so that its next one sees the image and trigger
    // committed through the other connection.
    tabx->TransazioneUser->setActive(false);
    tabx->SettaParametro(QStringLiteral("x"), QStringLiteral("1"));
    // written once by the parameter write, once more by SettaParametro itself
    ASSERT_EQ(messaggi->texts(),
              (QStringList(2, QStringLiteral("Errore interno di UPDATE: impossibile aggiornare i parametri quindal dell'utente"))));
    EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
    // The parameter row is stored even though the image could not be updated.
    EXPECT_EQ(righe(), (QList<std::optional<QString>>{QStringLiteral("A|x|1|1")}));
    EXPECT_EQ(immagine(), QStringLiteral("vecchio"));
}

// A value read from the parameter store is put into the in-memory table under type QDL. The
// trailing backslash survives, and the user passed as the text "7" is stored as the integer 7.
TEST_F(TabXParametri, CacheDaiParametri)
{
    tabx->SettaParametro(QStringLiteral("Directory bin"), QStringLiteral("C:\\prog\\"));
    tabx->Inserisci(QStringLiteral("QDL"), QStringLiteral("BinDir"), {}, tabx->CaricaParametro(QStringLiteral("Directory bin")),
                    {}, {}, {}, {}, QStringLiteral("7"));
    EXPECT_EQ(tabx->GetV(QStringLiteral("BinDir")), QStringLiteral("C:\\prog\\"));
    ASSERT_TRUE(tabx->MemTabX->locate(QStringLiteral("Tipo;Nome"), QVariantList{QStringLiteral("QDL"), QStringLiteral("BinDir")}));
    EXPECT_EQ(tabx->MemTabX->fieldByName(QStringLiteral("Utente"))->asInteger(), 7);
}
