// Warehouse module: EAN check digit, random codes, third article code.
#include "DocFTest.h"
#include <QSet>
#include <deque>

using namespace docftest;

namespace {

// The expected digits follow the EAN-13 weights of 1 and 3 from the left. For 590123412345 the odd
// positions sum to 17 and the even ones to 22; 17 + 3 × 22 = 83, and 10 − 3 gives 7. The
// 13-character case yields the same digit as its first twelve characters.
TEST(MagFEan, CheckDigitOfPublishedCodes)
{
    // One case: the code passed to CalcolaDigitEAN and the check digit expected back as a
    // one-character string.
    struct Caso {
        const char* codice;
        const char* cifra;
    };
    // Published EAN-13 codes, and two whose weighted sum is a multiple of 10.
    const Caso casi[] = {{"400638133393", "1"}, {"590123412345", "7"}, {"978030640615", "7"},
                         {"000000000000", "0"}, {"978881234567", "0"}, {"4006381333931", "1"}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.codice);
        EXPECT_EQ(TDataModuleMagF::CalcolaDigitEAN(QString::fromLatin1(c.codice)), QString::fromLatin1(c.cifra));
    }
    // ApplicaDigitEAN returns the twelve-digit body followed by its check digit, here 7.
    EXPECT_EQ(TDataModuleMagF::ApplicaDigitEAN(QStringLiteral("590123412345")), "5901234123457");
}

// Fewer than twelve characters, the empty string included, raise std::invalid_argument. Twelve
// characters holding a letter or a space raise EConversioneNumero, so a caller has two exception
// types to handle.
TEST(MagFEan, ShortOrNonDigitCodesAreRefused)
{
    EXPECT_THROW(TDataModuleMagF::CalcolaDigitEAN(QStringLiteral("12345678901")), std::invalid_argument);
    EXPECT_THROW(TDataModuleMagF::CalcolaDigitEAN(QString()), std::invalid_argument);
    EXPECT_THROW(TDataModuleMagF::CalcolaDigitEAN(QStringLiteral("40063813339X")), EConversioneNumero);
    EXPECT_THROW(TDataModuleMagF::CalcolaDigitEAN(QStringLiteral("4006 8133393")), EConversioneNumero);
}

// Lengths of zero or below are refused. Fifty eight-character draws must keep the length, use only
// digits and uppercase letters, and never repeat.
TEST(MagFCodiceRandom, LengthAlphabetAndNoRepeatsInQuickSuccession)
{
    EXPECT_THROW(TDataModuleMagF::CreaCodiceRandom(0), std::invalid_argument);
    EXPECT_THROW(TDataModuleMagF::CreaCodiceRandom(-3), std::invalid_argument);

    QSet<QString> visti;
    for (int i = 0; i < 50; ++i) {
        const QString c = TDataModuleMagF::CreaCodiceRandom(8);
        ASSERT_EQ(c.size(), 8);
        for (QChar ch : c) EXPECT_TRUE(ch.isDigit() || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z'))) << c.toStdString();
        visti.insert(c);
    }
    // Drawn within the same clock tick: a generator re-seeded per call would repeat.
    EXPECT_EQ(visti.size(), 50);
}

// Fixture that replaces the module's random generator with a scripted one, so a test knows which
// codes GeneraCodiceRandom will try and in what order.
class MagFCodici : public Base {
protected:
    void TearDown() override
    {
        // An empty function restores unscripted drawing; otherwise this test's scripted generator
        // would stay set for later tests.
        TDataModuleMagF::SettaGeneratoreCasuale({});
        Base::TearDown();
    }
    // Draws the given codes in turn (characters of 0-9, A-Z).
    void estrai(const QStringList& codici)
    {
        // The queue is held by a shared_ptr, so the lambda handed to the module pops from the
        // queue filled here. Each draw ignores its int argument and returns the next alphabet
        // index; C0D3X comes out as 12, 0, 13, 3, 33.
        auto indici = std::make_shared<std::deque<int>>();
        const QString alfabeto = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        for (const QString& c : codici)
            for (QChar ch : c) indici->push_back(int(alfabeto.indexOf(ch)));
        TDataModuleMagF::SettaGeneratoreCasuale([indici](int) {
            const int i = indici->front();
            indici->pop_front();
            return i;
        });
    }
};

// Two codes are already stored with the generator at 2. The script offers both before C0D3X, so
// the module must pass over the stored ones and register the third with ID 3, silently.
TEST_F(MagFCodici, RandomCodeSkipsCodesAlreadyHandedOut)
{
    esegui(archivio, {QStringLiteral("INSERT INTO RANDOMCODE (ID,CODICE) VALUES (1,'AAAAA')"),
                      QStringLiteral("INSERT INTO RANDOMCODE (ID,CODICE) VALUES (2,'BBBBB')"),
                      QStringLiteral("SET GENERATOR IDRANDOMCODE TO 2")});
    auto& m = creaMagF();
    estrai({QStringLiteral("AAAAA"), QStringLiteral("BBBBB"), QStringLiteral("C0D3X")});
    EXPECT_EQ(m.GeneraCodiceRandom(5), "C0D3X");
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT CODICE FROM RANDOMCODE ORDER BY ID")),
              QStringList({"AAAAA", "BBBBB", "C0D3X"}));
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT ID FROM RANDOMCODE WHERE CODICE='C0D3X'")), "3");
    EXPECT_TRUE(messaggi->boxes.isEmpty());

    // A code another program registered after the module started.
    esegui(archivio, {QStringLiteral("INSERT INTO RANDOMCODE (ID,CODICE) VALUES (90,'D4E5F')")});
    // Row 90 was added after the module was created and is still passed over, so the existence
    // check reads the table on each call.
    estrai({QStringLiteral("D4E5F"), QStringLiteral("G6H7J")});
    EXPECT_EQ(m.GeneraCodiceRandom(5), "G6H7J");

    // Unseeded: many codes in a row, all registered, none twice.
    TDataModuleMagF::SettaGeneratoreCasuale({});
    // Thirty two-character draws on top of the five stored codes give 35 rows and 35 distinct
    // codes, so each code was inserted once and none collided.
    for (int i = 0; i < 30; ++i) m.GeneraCodiceRandom(2);
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT COUNT(DISTINCT CODICE) FROM RANDOMCODE")), "35");
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT COUNT(*) FROM RANDOMCODE")), "35");
}

// A refused registration: the box, the code all the same, nothing kept; the
// next code registers normally.
TEST_F(MagFCodici, RefusedRegistrationShowsItsBox)
{
    // The trigger refuses only KO001, so the first scripted draw fails to register and the second
    // succeeds.
    esegui(archivio, {QStringLiteral("CREATE EXCEPTION NO_CODICE 'negato'"),
                      QStringLiteral("CREATE TRIGGER NO_CODICE FOR RANDOMCODE BEFORE INSERT AS BEGIN "
                                     "IF (NEW.CODICE='KO001') THEN EXCEPTION NO_CODICE; END")});
    auto& m = creaMagF();
    estrai({QStringLiteral("KO001"), QStringLiteral("OK001")});
    // The refused code is still returned, with a single error box and no row kept.
    EXPECT_EQ(m.GeneraCodiceRandom(5), "KO001");
    EXPECT_EQ(messaggi->texts(), QStringList{"Errore interno durante l'inserimento del RANDOMCODE"});
    EXPECT_EQ(messaggi->boxes.first().icon, fw::ui::Icon::Error);
    EXPECT_EQ(messaggi->boxes.first().buttons, fw::ui::Buttons::Ok);
    EXPECT_EQ(m.GeneraCodiceRandom(5), "OK001");
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT CODICE FROM RANDOMCODE")), QStringList({"OK001"}));
    EXPECT_EQ(messaggi->boxes.size(), 1);
}

// With model ZELT2012, an article that already has a CODICE3 gets it back without a draw, and one
// with an empty CODICE3 gets a newly registered code. Another model gets an empty string and a
// warning.
TEST_F(MagFCodici, ThirdCodeKeptCreatedOrRefusedByModel)
{
    esegui(archivio, {QStringLiteral("UPDATE ANAMAG SET CODICE3='ZZ9' WHERE CODICE='ART001'"),
                      QStringLiteral("UPDATE ANAMAG SET CODICE3='' WHERE CODICE='ART002'")});
    auto& m = creaMagF();
    m.ModelloPersonalizzazioni = QStringLiteral("ZELT2012");
    estrai({QStringLiteral("NEW01")});
    EXPECT_EQ(m.GeneraCodice3RandomDaCodice1(QStringLiteral("ART001")), "ZZ9");
    // No draw was used for ART001, so the single scripted NEW01 is still queued for ART002.
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT COUNT(*) FROM RANDOMCODE")), "0");
    EXPECT_EQ(m.GeneraCodice3RandomDaCodice1(QStringLiteral("ART002")), "NEW01");
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT CODICE FROM RANDOMCODE")), QStringList({"NEW01"}));
    EXPECT_TRUE(messaggi->boxes.isEmpty());

    m.ModelloPersonalizzazioni = QStringLiteral("BASE");
    EXPECT_EQ(m.GeneraCodice3RandomDaCodice1(QStringLiteral("ART001")), "");
    EXPECT_EQ(messaggi->texts(), QStringList({"Attenzione: personalizzazione GeneraCodice3Random non trovata"}));
    EXPECT_EQ(messaggi->boxes.first().icon, fw::ui::Icon::Warning);
}

} // namespace
