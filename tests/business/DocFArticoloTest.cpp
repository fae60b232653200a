// Documents module: reading an article into TArticolo, and its customer
// price through the warehouse module's stored procedures.
#include "DocFTest.h"

using namespace docftest;

namespace {

// Takes Base unchanged, so every test here starts from the same archive and builds the documents
// module itself, after any changes it makes to the data.
class DocFArticolo : public Base {};

// Builds a look-up key with only Codice and Estensione set; the Latin-1 conversion keeps the
// apostrophe in "X'Y" as a plain character, and the empty default extension matches only articles
// stored without one.
TArticolo articolo(const char* codice, const char* estensione = "")
{
    TArticolo a;
    a.Codice = QString::fromLatin1(codice);
    a.Estensione = QString::fromLatin1(estensione);
    return a;
}

TEST_F(DocFArticolo, ByCodeAndExtensionWithStockOfCurrentOpening)
{
    // ART004 gets discount 5, supplier list price 0.6, a note and STATUS=1; a PROGMAG row of
    // opening 2 with 999 pieces must be ignored; NOSTOCK has no stock row at all.
    esegui(archivio,
           {QStringLiteral("UPDATE ANAMAG SET SCONTO1=5, PREZZOLISTINOFORNITORE=0.6, NOTE='nota', STATUS=1 "
                           "WHERE CODICE='ART004'"),
            // Another opening's row must not be read.
            QStringLiteral("INSERT INTO PROGMAG (ID,MAGAZZINO,IDAPERTURA,CODICE,ESTENSIONE,QUANTITAPRESENTE) "
                           "VALUES (90,1,2,'ART004','ROS',999)"),
            QStringLiteral("INSERT INTO ANAMAG (ID,CODICE,DESCRIZIONE1,PREZZOVENDITA) VALUES (90,'NOSTOCK','x',3)")});
    auto& d = creaDocF();
    // The message starts non-empty so the test shows that a successful look-up empties it.
    QString msg = QStringLiteral("prima");
    TArticolo a = articolo("ART004", "ROS");
    // A preset commission shows that the look-up overwrites the field with the archive's value, 0
    // here.
    a.Provvigione = 7;   // cleared by the look-up
    ASSERT_TRUE(d.DecodificaArticolo(a, msg));
    EXPECT_EQ(msg, "");
    EXPECT_EQ(a.Codice, "ART004");
    EXPECT_EQ(a.Estensione, "ROS");
    // This alternative code is the one the DecodificaArticoloCod2 test uses to find ART004/ROS.
    EXPECT_EQ(a.Codice2, "8001234567925");
    EXPECT_EQ(a.Descrizione1, "Evidenziatore rosso");
    EXPECT_EQ(a.Udm, "PZ");
    EXPECT_EQ(a.Note, "nota");
    EXPECT_EQ(a.CodIva, 22);
    EXPECT_DOUBLE_EQ(double(a.PrezzoVendita), 1.2);
    EXPECT_DOUBLE_EQ(double(a.PrezzoAcquistoNetto), 0.5);
    EXPECT_DOUBLE_EQ(double(a.PrezzoListinoFornitore), 0.6);
    EXPECT_DOUBLE_EQ(double(a.Sconto1), 5);
    EXPECT_DOUBLE_EQ(double(a.Provvigione), 0);
    // STATUS=1 sets Bloccato, yet this look-up still returns true; only the alternative-code
    // look-up refuses blocked articles.
    EXPECT_TRUE(a.Bloccato);   // found all the same
    // 150 is the current opening's stock; the 999 of opening 2 is neither read nor added, which
    // would give 999 or 1149.
    EXPECT_DOUBLE_EQ(a.QuantitaPresente, 150);

    // An article with no stock row is still found, with stock 0, so missing stock is not a
    // failure.
    TArticolo s = articolo("NOSTOCK");
    ASSERT_TRUE(d.DecodificaArticolo(s, msg));
    EXPECT_DOUBLE_EQ(s.QuantitaPresente, 0);
    EXPECT_DOUBLE_EQ(double(s.PrezzoVendita), 3);
}

TEST_F(DocFArticolo, MissingArticleMessageOnlyWhenControlIsOn)
{
    // The message control is off at first: each miss returns false with an empty message.
    auto& d = creaDocF();
    struct Caso {
        const char* codice;
        const char* estensione;
    };
    // An empty extension matches only articles without one; an apostrophe
    // in the code is just a character.
    for (const Caso& c : {Caso{"ART004", ""}, Caso{"ART001", "ROS"}, Caso{"X'Y", ""}}) {
        SCOPED_TRACE(c.codice);
        // Starts as "prima" so the check shows that a miss empties the message rather than leaving
        // it as it was.
        QString msg = QStringLiteral("prima");
        TArticolo a = articolo(c.codice, c.estensione);
        // ART004 exists only with ROS, ART001 has no ROS row, and X'Y exists nowhere, so all three
        // miss.
        EXPECT_FALSE(d.DecodificaArticolo(a, msg));
        EXPECT_EQ(msg, "");
    }
    // Switches on the missing-article message through ControlloTestoDoc1='1' after the module
    // exists, so the module sees this setting at call time, not only at construction.
    esegui1(QStringLiteral("INSERT INTO TABX (CODICE,NOME,TESTO) VALUES (GEN_ID(CODICETABXCOUNTER,1),"
                           "'ControlloTestoDoc1','1')"));
    QString msg;
    TArticolo a = articolo("ART004");
    EXPECT_FALSE(d.DecodificaArticolo(a, msg));
    EXPECT_EQ(msg, "Articolo inesistente");
    // "000" matches no alternative code, so the alternative-code look-up gives the same message.
    a.Codice2 = QStringLiteral("000");
    EXPECT_FALSE(d.DecodificaArticoloCod2(a, msg));
    EXPECT_EQ(msg, "Articolo inesistente");
}

TEST_F(DocFArticolo, ByAlternativeCodeRefusesBlockedArticles)
{
    // Blocks ART003 before the module is built; its alternative code is the one refused below.
    esegui(archivio, {QStringLiteral("UPDATE ANAMAG SET STATUS=1 WHERE CODICE='ART003'")});
    auto& d = creaDocF();
    QString msg;
    TArticolo a;
    a.Codice2 = QStringLiteral("8001234567925");
    // Note is preset to show that the alternative-code look-up keeps it, unlike
    // DecodificaArticolo, which read Note from the archive.
    a.Note = QStringLiteral("resta");
    // Codice and Estensione are filled in from the row that the alternative code matched.
    ASSERT_TRUE(d.DecodificaArticoloCod2(a, msg));
    EXPECT_EQ(a.Codice, "ART004");
    EXPECT_EQ(a.Estensione, "ROS");
    EXPECT_EQ(a.Descrizione1, "Evidenziatore rosso");
    EXPECT_DOUBLE_EQ(double(a.PrezzoVendita), 1.2);
    EXPECT_EQ(a.Note, "resta");

    TArticolo b;
    b.Codice2 = QStringLiteral("8001234567918");
    // The blocked article's code returns false with "Articolo bloccato", and the key is left
    // empty.
    EXPECT_FALSE(d.DecodificaArticoloCod2(b, msg));
    EXPECT_EQ(msg, "Articolo bloccato");
    EXPECT_EQ(b.Codice, "");
}

// ---------------------------------------------------------------------------
// Customer price
// ---------------------------------------------------------------------------

class MagFPrezzoArticolo : public Base {
protected:
    // Bands are on; C001 has band 2 and C003 band 3; the PREZZIFASCE rows give, in order, band,
    // code, extension, agent, net price, three discounts and commission, e.g. band 2 ART001 is 0.7
    // with 10 and 5, and the agent '1' row is 0.65 with commission 4.5.
    void SetUp() override
    {
        Base::SetUp();
        tabxComune(QStringLiteral("DocAbilitaFasce"), QStringLiteral("1"));
        esegui(archivio,
               {QStringLiteral("UPDATE CLIENTI SET TIPOPREZZO='2' WHERE CODICE='C001'"),
                QStringLiteral("UPDATE CLIENTI SET TIPOPREZZO='3' WHERE CODICE='C003'"),
                QStringLiteral("INSERT INTO PREZZIFASCE VALUES ('2','ART001','0',NULL,0.7,10,5,0,0)"),
                QStringLiteral("INSERT INTO PREZZIFASCE VALUES ('3','ART001','0',NULL,0.6,20,0,0,0)"),
                QStringLiteral("INSERT INTO PREZZIFASCE VALUES ('2','ART004','ROS',NULL,1.1,1,2,3,0)"),
                QStringLiteral("INSERT INTO PREZZIFASCE VALUES ('2','ART001','0','1',0.65,0,0,0,4.5)")});
    }
    // Dropping the agent procedure makes PrezzoArticolo ignore the agent; tests call this before
    // the warehouse module is built.
    void senzaProceduraAgente() { esegui(archivio, {QStringLiteral("DROP PROCEDURE TROVAPREZZICONSCONTIAGE")}); }
};

struct Prezzo {
    double netto, s1, s2, s3, provvigione;
};

// Checks the net price, the three discounts and the commission of a against p.
void atteso(const TArticolo& a, const Prezzo& p)
{
    EXPECT_DOUBLE_EQ(double(a.PrezzoVendita), p.netto);
    EXPECT_DOUBLE_EQ(double(a.Sconto1), p.s1);
    EXPECT_DOUBLE_EQ(double(a.Sconto2), p.s2);
    EXPECT_DOUBLE_EQ(double(a.Sconto3), p.s3);
    EXPECT_DOUBLE_EQ(double(a.Provvigione), p.provvigione);
}

TEST_F(MagFPrezzoArticolo, BandFromCustomerOrInvoiceHolder)
{
    senzaProceduraAgente();
    auto& m = creaMagF();
    TArticolo a = articolo("ART001");
    // C001 is band 2, so ART001 gets that band's row {0.7,10,5,0,0}; the agent "1" is ignored
    // without the procedure.
    ASSERT_TRUE(m.PrezzoArticolo(QStringLiteral("C001"), QStringLiteral("15/03/2026"), QStringLiteral("3"),
                                 QStringLiteral("1"), a));
    atteso(a, {0.7, 10, 5, 0, 0});

    // C002 has band 0: its invoice holder C003 gives band 3.
    TArticolo b = articolo("ART001");
    // Empty date, quantity and agent are accepted.
    ASSERT_TRUE(m.PrezzoArticolo(QStringLiteral("C002"), QString(), QString(), QString(), b));
    atteso(b, {0.6, 20, 0, 0, 0});

    // Extension passed as it is; no band row: the article's sale price.
    TArticolo c = articolo("ART004", "ROS");
    // The quantity "2,5" uses a decimal comma; ROS is passed through and matches the band 2
    // ART004/ROS row.
    ASSERT_TRUE(m.PrezzoArticolo(QStringLiteral("C001"), QString(), QStringLiteral("2,5"), QString(), c));
    atteso(c, {1.1, 1, 2, 3, 0});
    TArticolo e = articolo("ART002");
    // Band 3 has no ART002 row, so the net price is the article's own sale price 2.5, with no
    // discounts.
    ASSERT_TRUE(m.PrezzoArticolo(QStringLiteral("C003"), QString(), QString(), QString(), e));
    atteso(e, {2.5, 0, 0, 0, 0});

    // A quantity that is not a number throws EConversioneNumero instead of returning false.
    EXPECT_THROW(m.PrezzoArticolo(QStringLiteral("C001"), QString(), QStringLiteral("tre"), QString(), e),
                 EConversioneNumero);
}

TEST_F(MagFPrezzoArticolo, AgentProcedureWhenPresent)
{
    auto& m = creaMagF();
    TArticolo a = articolo("ART001");
    // With the procedure present, agent "1" picks the agent row: 0.65, no discounts, commission
    // 4.5.
    ASSERT_TRUE(m.PrezzoArticolo(QStringLiteral("C001"), QString(), QString(), QStringLiteral("1"), a));
    atteso(a, {0.65, 0, 0, 0, 4.5});
    // No agent: the procedure receives -1 and finds the row for any agent.
    TArticolo b = articolo("ART001");
    ASSERT_TRUE(m.PrezzoArticolo(QStringLiteral("C001"), QString(), QString(), QString(), b));
    atteso(b, {0.7, 10, 5, 0, 0});
}

TEST_F(MagFPrezzoArticolo, WithoutAgentProcedureTheAgentIsIgnored)
{
    senzaProceduraAgente();
    auto& m = creaMagF();
    TArticolo c = articolo("ART001");
    ASSERT_TRUE(m.PrezzoArticolo(QStringLiteral("C001"), QString(), QString(), QStringLiteral("1"), c));
    atteso(c, {0.7, 10, 5, 0, 0});
}

// The procedures see the quantity and the day they are given: a break from
// 10 pieces from 01/03/2026 prices only what reaches both.
TEST_F(MagFPrezzoArticolo, QuantityAndDayReachTheProcedure)
{
    // Quantity break for band 2 ART001: from 10 pieces and from 2026-03-01, net 0.55.
    esegui(archivio, {QStringLiteral("INSERT INTO PREZZIFASCEQTA VALUES ('2','ART001','0',10,'2026-03-01',0.55)")});
    struct Caso {
        const char* data;
        const char* quantita;
        double netto;
    };
    // The same cases run first with the agent procedure and then without it.
    for (bool conAgente : {true, false}) {
        if (!conAgente) {
            // A new connection that sees the procedure gone.
            magF.reset();
            tabx.reset();
            senzaProceduraAgente();
        }
        auto& m = creaMagF();
        // Both limits are inclusive: 12 pieces on 15/03 and exactly 10 on 01/03 get 0.55; 9,5
        // pieces, the day before the start, or no quantity keep the band price 0.7.
        for (const Caso& c : {Caso{"15/03/2026", "12", 0.55}, Caso{"01/03/2026", "10", 0.55},
                              Caso{"15/03/2026", "9,5", 0.7}, Caso{"28/02/2026", "12", 0.7},
                              Caso{"15/03/2026", "", 0.7}}) {
            SCOPED_TRACE(std::string(conAgente ? "agent " : "") + c.data + " " + c.quantita);
            TArticolo a = articolo("ART001");
            ASSERT_TRUE(m.PrezzoArticolo(QStringLiteral("C001"), QString::fromLatin1(c.data),
                                         QString::fromLatin1(c.quantita), QString(), a));
            // The band row's discounts 10 and 5 stay even when the break price applies.
            atteso(a, {c.netto, 10, 5, 0, 0});
        }
    }
}

TEST_F(MagFPrezzoArticolo, BandsOffOrNoCustomerLeaveTheArticleUntouched)
{
    auto& m = creaMagF();
    TArticolo a = articolo("ART001");
    a.PrezzoVendita = 9;
    a.Sconto1 = 8;
    // Bands are on, but no customer is given, so the call returns false.
    EXPECT_FALSE(m.PrezzoArticolo(QString(), QString(), QString(), QString(), a));
    // Bands switched off with '0' also give false.
    esegui1(QStringLiteral("UPDATE TABX SET TESTO='0' WHERE NOME='DocAbilitaFasce'"));
    EXPECT_FALSE(m.PrezzoArticolo(QStringLiteral("C001"), QString(), QString(), QString(), a));
    // With the setting deleted the call returns false too, so an absent setting counts as off.
    esegui1(QStringLiteral("DELETE FROM TABX WHERE NOME='DocAbilitaFasce'"));
    EXPECT_FALSE(m.PrezzoArticolo(QStringLiteral("C001"), QString(), QString(), QString(), a));
    // After the three refused calls, the article still holds the 9 and 8 set here.
    atteso(a, {9, 8, 0, 0, 0});
}

} // namespace
