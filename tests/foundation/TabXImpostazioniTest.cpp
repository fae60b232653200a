// Named settings in TABX, generators.
#include "TabXTestSupport.h"
#include "fw/db/DbError.h"

using namespace tabxtest;

namespace {

class TabXImpostazioni : public TabXBase {
protected:
    void SetUp() override
    {
        TabXBase::SetUp();
        creaDatabaseUtenti();
        creaDatabaseDitta();
        creaContesto(true);
    }
    // NOME|TESTO|UTENTE with <NULL> for NULL, in CODICE order
    QList<std::optional<QString>> righe(const QString& colonna = QStringLiteral("TESTO"))
    {
        tabx->IBTransaction1->commitRetaining();
        return leggi(fileDitta, QStringLiteral("SELECT NOME || '|' || COALESCE(") + colonna
                                    + QStringLiteral(", '<NULL>') || '|' || COALESCE(UTENTE, '<NULL>') FROM TABX ORDER BY CODICE"));
    }
};

} // namespace

// Writing with the user flag stores the value on a row that carries the context's user, 7. The
// apostrophe in the value comes back as an acute accent, both in the table and through ValoreTabX.
TEST_F(TabXImpostazioni, ScritturaPerNomeConAccentoEVuoto)
{
    ASSERT_TRUE(tabx->SettaValoreTabX(QStringLiteral("Nota"), QStringLiteral("l'ordine"), true));
    EXPECT_EQ(righe(), (QList<std::optional<QString>>{QString::fromUtf8("Nota|l´ordine|7")}));
    EXPECT_EQ(tabx->ValoreTabX(QStringLiteral("Nota"), true), QString::fromUtf8("l´ordine"));

    // Emptying the existing user row keeps it and stores empty text. The company-wide insert just
    // below stores NULL instead.
    ASSERT_TRUE(tabx->SettaValoreTabX(QStringLiteral("Nota"), QString(), true));
    EXPECT_EQ(righe(), (QList<std::optional<QString>>{QStringLiteral("Nota||7")}));   // empty text, not NULL

    // company-wide: a new row with no user; an empty value inserts NULL
    ASSERT_TRUE(tabx->SettaValoreTabX(QStringLiteral("Copie"), QString(), false));
    // Only the value's apostrophe is converted. The name "Dell'Anno" is stored and read back with
    // its plain apostrophe.
    ASSERT_TRUE(tabx->SettaValoreTabX(QStringLiteral("Dell'Anno"), QStringLiteral("2024"), false));
    EXPECT_EQ(righe(), (QList<std::optional<QString>>{QStringLiteral("Nota||7"), QStringLiteral("Copie|<NULL>|<NULL>"),
                                                      QStringLiteral("Dell'Anno|2024|<NULL>")}));
    // The one-argument call finds the row whose UTENTE is NULL.
    EXPECT_EQ(tabx->ValoreTabX(QStringLiteral("Dell'Anno")), QStringLiteral("2024"));

    // memo column
    ASSERT_TRUE(tabx->SettaValoreMTabX(QStringLiteral("Testo lungo"), QStringLiteral("c'era\nuna volta"), false));
    QString v;
    tabx->ValoreMTabX(QStringLiteral("Testo lungo"), false, v);
    EXPECT_EQ(v, QString::fromUtf8("c´era\nuna volta"));
    ASSERT_TRUE(tabx->SettaValoreMTabX(QStringLiteral("Testo lungo"), QString(), false));
    // MEMO is read through a cast because righe concatenates text. The emptied memo reads back as
    // empty, and the trailing <NULL> is the company-wide UTENTE.
    EXPECT_EQ(righe(QStringLiteral("CAST(MEMO AS VARCHAR(50))")).last(), QStringLiteral("Testo lungo||<NULL>"));
    // None of the writes above, including the empty ones, raised a message box.
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

// Two users each have a Stampante row, and user 8 alone has SoloLuigi and Memo. This shows how the
// user flag narrows the reads.
TEST_F(TabXImpostazioni, LetturaPerUtente)
{
    esegui(fileDitta, {
        QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (GEN_ID(CODICETABXCOUNTER,1), 'Stampante', 'di Luigi', '8')"),
        QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (GEN_ID(CODICETABXCOUNTER,1), 'Stampante', 'di Mario', '7')"),
        QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (GEN_ID(CODICETABXCOUNTER,1), 'SoloLuigi', 'x', '8')"),
        QStringLiteral("INSERT INTO TABX (CODICE, NOME, MEMO, UTENTE) VALUES (GEN_ID(CODICETABXCOUNTER,1), 'Memo', 'm', '8')"),
    });
    // With the flag, only the row of user 7 is read, although user 8's row has the lower CODICE.
    EXPECT_EQ(tabx->ValoreTabX(QStringLiteral("Stampante"), true), QStringLiteral("di Mario"));
    // No row for this user gives an empty string, even though another user's row of that name
    // exists.
    EXPECT_EQ(tabx->ValoreTabX(QStringLiteral("SoloLuigi"), true), QString());
    EXPECT_EQ(tabx->ValoreTabX(QStringLiteral("SoloLuigi"), false), QStringLiteral("x"));   // any user's row
    EXPECT_EQ(tabx->ValoreMTabX(QStringLiteral("Memo"), true), QString());
    EXPECT_EQ(tabx->ValoreMTabX(QStringLiteral("Memo"), false), QStringLiteral("m"));
    // The out-parameter form clears a value it was given when the name is absent: "prima" becomes
    // empty.
    QString v = QStringLiteral("prima");
    tabx->ValoreTabX(QStringLiteral("Manca"), false, v);
    EXPECT_EQ(v, QString());

    // the user's update touches only the user's row
    ASSERT_TRUE(tabx->SettaValoreTabX(QStringLiteral("Stampante"), QStringLiteral("nuova"), true));
    // The two Stampante rows come first in CODICE order, so mid(0, 2) picks exactly them.
    EXPECT_EQ(righe().mid(0, 2), (QList<std::optional<QString>>{QStringLiteral("Stampante|di Luigi|8"),
                                                                QStringLiteral("Stampante|nuova|7")}));
    // without a user every row of that name is updated
    ASSERT_TRUE(tabx->SettaValoreTabX(QStringLiteral("Stampante"), QStringLiteral("tutte"), false));
    EXPECT_EQ(righe().mid(0, 2), (QList<std::optional<QString>>{QStringLiteral("Stampante|tutte|8"),
                                                                QStringLiteral("Stampante|tutte|7")}));
}

// A 300-character value does not fit, so the write returns false and shows no box. The write after
// it still succeeds, so the failure leaves the form usable.
TEST_F(TabXImpostazioni, ScritturaFallitaSenzaMessaggio)
{
    EXPECT_FALSE(tabx->SettaValoreTabX(QStringLiteral("Lungo"), QString(300, QLatin1Char('x')), true));
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_TRUE(tabx->SettaValoreTabX(QStringLiteral("Corto"), QStringLiteral("x"), true));
}

TEST_F(TabXImpostazioni, ProgettoESituazione)
{
    // With an empty situation, the lookup is false and the add is refused. Nothing was written, so
    // the lookup for S is still false.
    EXPECT_FALSE(tabx->VerificaEsistenzaInTabX(QStringLiteral("P"), QString(), QStringLiteral("N")));
    EXPECT_FALSE(tabx->AggiungiParametroInTabX(QStringLiteral("P"), QString(), QStringLiteral("N"), {}, {}, {}, {}, {}, {}));
    EXPECT_FALSE(tabx->VerificaEsistenzaInTabX(QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("N")));

    // The arguments fill NUMERO, TESTO, DATA, MEMO, LIVELLO1 and LIVELLO2 in that order, as the
    // expected row shows. "1,5" is a comma-decimal number, the date is day/month/year, and the
    // empty last level becomes NULL.
    ASSERT_TRUE(tabx->AggiungiParametroInTabX(QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("1,5"),
                                              QStringLiteral("l'uno"), QStringLiteral("31/12/2024"), QStringLiteral("m'emo"),
                                              QStringLiteral("1"), QString()));
    EXPECT_TRUE(tabx->VerificaEsistenzaInTabX(QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("N")));
    // One pipe-joined string per row covers every column the add and update touch. NULLs are
    // spelled out so that empty text and NULL can be told apart.
    const QString sel = QStringLiteral(
        "SELECT CODPROGETTO || '|' || CODSITUAZIONE || '|' || TIPO || '|' || NOME || '|' || COALESCE(CAST(NUMERO AS VARCHAR(20)), '<NULL>') "
        "|| '|' || COALESCE(TESTO, '<NULL>') || '|' || COALESCE(CAST(DATA AS VARCHAR(10)), '<NULL>') || '|' "
        "|| COALESCE(CAST(MEMO AS VARCHAR(20)), '<NULL>') || '|' || COALESCE(LIVELLO1, '<NULL>') || '|' "
        "|| COALESCE(LIVELLO2, '<NULL>') || '|' || UTENTE FROM TABX");
    // Commits while keeping the transaction, so the separate reads on fileDitta see the new row.
    tabx->IBTransaction1->commitRetaining();
    // NUMERO's text form is taken from the server itself. The expected row embeds it, and the
    // check after it confirms it is 1.5.
    const QString numero = leggiUno(fileDitta, QStringLiteral("SELECT CAST(NUMERO AS VARCHAR(20)) FROM TABX")).value_or(QString());
    EXPECT_EQ(leggi(fileDitta, sel), (QList<std::optional<QString>>{
        QString::fromUtf8("P|S|TBX|N|") + numero + QString::fromUtf8("|l´uno|2024-12-31|m´emo|1|<NULL>|7")}));
    EXPECT_DOUBLE_EQ(numero.toDouble(), 1.5);

    // present: true and no second row
    EXPECT_TRUE(tabx->AggiungiParametroInTabX(QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("N"), {}, {}, {}, {}, {}, {}));
    EXPECT_EQ(leggi(fileDitta, QStringLiteral("SELECT COUNT(*) FROM TABX")).first(), QStringLiteral("1"));

    // update, emptied values become NULL
    ASSERT_TRUE(tabx->ScriviParametroInTabX(QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("N"), QString(),
                                            QStringLiteral("d'oro"), QString(), QString()));
    EXPECT_EQ(leggi(fileDitta, sel),
              (QList<std::optional<QString>>{QString::fromUtf8("P|S|TBX|N|<NULL>|d´oro|<NULL>|<NULL>|1|<NULL>|7")}));
    // Updating a name with no row returns false. The empty message list checked below shows it
    // does so silently.
    EXPECT_FALSE(tabx->ScriviParametroInTabX(QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("Altro"), {}, {}, {}, {}));

    // into the cache entry of that name
    tabx->Inserisci(QStringLiteral("TBX"), QStringLiteral("N"), {}, QStringLiteral("vecchio"), {}, {}, {}, {}, {});
    tabx->CaricaParametroDaTabX(QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("N"));
    EXPECT_EQ(tabx->GetV(QStringLiteral("N")), QString::fromUtf8("d´oro"));
    EXPECT_TRUE(messaggi->boxes.isEmpty());

    // a bad date: the insert is refused with its message
    EXPECT_FALSE(tabx->AggiungiParametroInTabX(QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("D"), {}, {},
                                               QStringLiteral("31/02/2024"), {}, {}, {}));
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("Errore interno di INSERT: impossibile aggiungere il parametro D")});

    // a text too long for the column: the update is refused with its message, the row unchanged
    messaggi->clear();
    EXPECT_FALSE(tabx->ScriviParametroInTabX(QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("N"), QString(),
                                             QString(300, QLatin1Char('t')), QString(), QString()));
    ASSERT_EQ(messaggi->texts(), QStringList{QStringLiteral("Errore interno di UPDATE: impossibile settare il parametro N")});
    EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
    // After the refused update, the row still holds the values of the last successful update.
    EXPECT_EQ(leggi(fileDitta, sel),
              (QList<std::optional<QString>>{QString::fromUtf8("P|S|TBX|N|<NULL>|d´oro|<NULL>|<NULL>|1|<NULL>|7")}));
}

TEST_F(TabXImpostazioni, CacheDaiTbx)
{
    // A parameter of user 7 in situation S, with text and memo set.
    tabx->AggiungiParametroInTabX(QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("Colore"), QStringLiteral("3"),
                                  QStringLiteral("rosso"), {}, QStringLiteral("nota"), {}, {});
    // Another user's row in the same project and situation. It must stay out of the cache.
    esegui(fileDitta, {QStringLiteral("INSERT INTO TABX (CODICE, CODPROGETTO, CODSITUAZIONE, TIPO, NOME, TESTO, UTENTE) "
                                      "VALUES (GEN_ID(CODICETABXCOUNTER,1), 'P', 'S', 'TBX', 'Altrui', 'no', '8')")});
    // A cache entry for Colore already holds older values, which the refresh has to replace.
    tabx->Inserisci(QStringLiteral("TBX"), QStringLiteral("Colore"), QStringLiteral("1"), QStringLiteral("blu"), {},
                    QStringLiteral("vecchia"), {}, {}, {});
    // A row in a different situation, S2, written outside the form. The refresh still loads it for
    // user 7.
    esegui(fileDitta, {QStringLiteral("INSERT INTO TABX (CODICE, CODPROGETTO, CODSITUAZIONE, TIPO, NOME, TESTO, MEMO, UTENTE) "
                                      "VALUES (GEN_ID(CODICETABXCOUNTER,1), 'P', 'S2', 'TBX', 'Forma', 'tonda', 'mm', '7')")});
    tabx->IBTransaction1->setActive(false);   // a new snapshot sees the rows written outside
    // The refresh fills GetV and GetM from every TBX row of user 7, across both situations,
    // overwriting the stale entry.
    tabx->AggiornaParametriTabX();
    EXPECT_EQ(tabx->GetV(QStringLiteral("Colore")), QStringLiteral("rosso"));
    EXPECT_EQ(tabx->GetM(QStringLiteral("Colore")), QStringLiteral("nota"));
    EXPECT_EQ(tabx->GetV(QStringLiteral("Forma")), QStringLiteral("tonda"));
    EXPECT_EQ(tabx->GetM(QStringLiteral("Forma")), QStringLiteral("mm"));
    // The user-8 row was not cached, so its lookup is empty.
    EXPECT_EQ(tabx->GetV(QStringLiteral("Altrui")), QString());
    // The cached entry keeps the row's user in its Utente field.
    ASSERT_TRUE(tabx->MemTabX->locate(QStringLiteral("Tipo;Nome"), QVariantList{QStringLiteral("TBX"), QStringLiteral("Forma")}));
    EXPECT_EQ(tabx->MemTabX->fieldByName(QStringLiteral("Utente"))->asInteger(), 7);

    // TABX values cached the way the start-up does it
    tabx->SettaValoreTabX(QStringLiteral("NCopieOrdC"), QStringLiteral("2"), false);
    tabx->Inserisci(QStringLiteral("TBX"), QStringLiteral("NCopieOrdC"), {}, tabx->ValoreTabX(QStringLiteral("NCopieOrdC"), false),
                    {}, {}, {}, {}, QStringLiteral("7"));
    EXPECT_EQ(tabx->GetV(QStringLiteral("NCopieOrdC")), QStringLiteral("2"));
}

// The generator starts beyond the 32-bit unsigned range, so the values read back must keep all
// their digits.
TEST_F(TabXImpostazioni, Generatore)
{
    esegui(fileDitta, {QStringLiteral("SET GENERATOR IDORDCCOUNTER TO 4294967296")});
    QString v;
    // Each call advances the generator by one and returns the new value. The out-parameter
    // receives the same text, and the next call gives 4294967298.
    EXPECT_EQ(tabx->ValoreGeneratore(QStringLiteral("IDORDCCOUNTER"), v), QStringLiteral("4294967297"));
    EXPECT_EQ(v, QStringLiteral("4294967297"));
    EXPECT_EQ(tabx->ValoreGeneratore(QStringLiteral("IDORDCCOUNTER")), QStringLiteral("4294967298"));
    // An unknown generator surfaces as a thrown DbError rather than an empty result.
    EXPECT_THROW(tabx->ValoreGeneratore(QStringLiteral("NONESISTE")), fw::DbError);
}
