// Documents module: line amounts, a line filled from an article, a new
// article, customisation entry points.
#include "DocFTest.h"
#include "fw/platform/Clock.h"
#include <QLineEdit>

using namespace docftest;

namespace {

class DocFRighe : public Base {
protected:
    // Releasing the query before Base::TearDown keeps it from outliving the tabx database and
    // transaction it was built on, in case the base teardown frees them. Resetting the clock stops
    // a fixed time set by one test from reaching the next.
    void TearDown() override
    {
        righe.reset();
        fw::platform::Clock::reset();
        Base::TearDown();
    }
    // The lines of order 1, edited in memory only, with a new line appended.
    fw::DataSet& nuovaRiga()
    {
        righe = std::make_unique<fw::Query>(tabx->IBDatabase1.get(), tabx->IBTransaction1.get());
        // With cached updates the second test can post its first line and append another, and
        // RIGHEORDC still gets no row.
        righe->cachedUpdates = true;
        righe->sql().add(QStringLiteral("SELECT * FROM RIGHEORDC WHERE CODICEDOCUMENTO=1"));
        righe->open();
        // append leaves the query on a fresh, empty row in insert state. AgganciaArticolo writes
        // into that row, and tests set tag and fields on it through the returned reference.
        righe->append();
        return *righe;
    }
    // campo and numero read the current row of righe, so they need nuovaRiga to have run first.
    // Until then righe is null.
    QString campo(const char* n) { return righe->fieldByName(QString::fromLatin1(n))->asString(); }
    double numero(const char* n) { return righe->fieldByName(QString::fromLatin1(n))->asFloat(); }
    std::unique_ptr<fw::Query> righe;
};

TEST_F(DocFRighe, LineAmountWithCascadedDiscountsAndRounding)
{
    auto& d = creaDocF();
    // s1..s3 are the three discount percentages, decimali is the number of digits the amount is
    // rounded to, and importo is the expected line amount.
    struct Caso {
        double prezzo, quantita, s1, s2, s3;
        int decimali;
        double importo;
    };
    const Caso casi[] = {
        {10, 3, 10, 10, 10, 2, 21.87},     // 30 less 27.1 %
        {100, 1, 100, 30, 50, 2, 0},       // a full first discount leaves nothing
        {100, 1, 0, 0, 0, 2, 100},
        {3.333, 3, 0, 0, 0, 2, 10},        // 9.999 rounded
        {1.005, 1, 0, 0, 0, 2, 1.01},      // half away from zero
        {2.5, 1, 0, 0, 0, 0, 3},
        {-10, 3, 10, 0, 0, 2, -27},        // credit lines keep their sign
        {10, 3, 10, 10, 10, 3, 21.87},
        {0.123456, 1, 0, 0, 0, 4, 0.1235},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(testing::Message() << c.prezzo << " x " << c.quantita << " - " << c.s1 << "/" << c.s2 << "/"
                                        << c.s3 << " @" << c.decimali);
        // Rounding follows MagF->Decimali, and the inner loop shows that every ImportoRiga variant
        // reads the same setting.
        d.MagF->Decimali = c.decimali;
        // Trace of the first case: 10 × 3 = 30, then 30 × 0.9 = 27, × 0.9 = 24.3, × 0.9 = 21.87.
        // With 3 digits (the eighth case) it is still 21.870. For the credit case, −10 × 3 = −30,
        // less 10 % gives −27.
        const double r = d.ImportoRigaDDT(c.prezzo, c.quantita, c.s1, c.s2, c.s3);
        EXPECT_DOUBLE_EQ(r, c.importo);
        // Every document kind computes the same.
        for (double v : {d.ImportoRigaDDTCar(c.prezzo, c.quantita, c.s1, c.s2, c.s3),
                         d.ImportoRigaFatture(c.prezzo, c.quantita, c.s1, c.s2, c.s3),
                         d.ImportoRigaFattureCar(c.prezzo, c.quantita, c.s1, c.s2, c.s3),
                         d.ImportoRigaOrdF(c.prezzo, c.quantita, c.s1, c.s2, c.s3),
                         d.ImportoRigaOrdC(c.prezzo, c.quantita, c.s1, c.s2, c.s3),
                         d.ImportoRigaCorrisp(c.prezzo, c.quantita, c.s1, c.s2, c.s3)})
            EXPECT_DOUBLE_EQ(v, r);
    }
    // ScontoComposto folds the three discounts into one percentage: 100 − 100 × 0.9 × 0.9 × 0.9 =
    // 100 − 72.9 = 27.1.
    EXPECT_DOUBLE_EQ(TDataModuleDocF::ScontoComposto(10, 10, 10), 27.1);
    // An overflowing gross amount counts as 0.
    d.MagF->Decimali = 2;
    // Decimali is set back to 2 first because the last case left it at 4. 1e308 × 1e308 is beyond
    // the range of a double.
    EXPECT_DOUBLE_EQ(d.ImportoRigaDDT(1e308, 1e308, 0, 0, 0), 0);
}

TEST_F(DocFRighe, SalesLineFromArticleWithCustomerPriceAndAgent)
{
    tabxComune(QStringLiteral("DocAbilitaFasce"), QStringLiteral("1"));
    // Customer C001 is given TIPOPREZZO '2', which matches the first column of both PREZZIFASCE
    // rows for ART001. The two rows differ in the fourth column, NULL against '1'. The row with
    // '1' is the one read when the document's agent '1' is passed.
    esegui(archivio, {QStringLiteral("UPDATE CLIENTI SET TIPOPREZZO='2' WHERE CODICE='C001'"),
                      QStringLiteral("INSERT INTO PREZZIFASCE VALUES ('2','ART001','0',NULL,0.7,10,5,0,0)"),
                      QStringLiteral("INSERT INTO PREZZIFASCE VALUES ('2','ART001','0','1',0.6,10,0,0,4.5)")});
    auto& d = creaDocF();
    fw::DataSet& r = nuovaRiga();
    // tag 1 is the case where the agent is written onto the line. The second line uses tag 0 to
    // show the opposite.
    r.tag = 1;
    // The quantity is set before the call because IMPORTO is worked out from it: 10 × 0.6 = 6,
    // less 10 % gives 5.4.
    r.fieldByName(QStringLiteral("QUANTITAINCIFRE"))->setAsFloat(10);
    ASSERT_TRUE(d.AgganciaArticolo(QStringLiteral("ART001"), QString(), QStringLiteral("C"), QStringLiteral("C001"),
                                   QStringLiteral("15/03/2026"), false, r, nullptr, QString(), QStringLiteral("1")));
    EXPECT_EQ(campo("DESCRIZIONE"), "Penna a sfera blu");
    EXPECT_EQ(campo("UDM"), "PZ");
    // The document's agent prices the line and becomes the line's agent.
    EXPECT_DOUBLE_EQ(numero("PREZZOUNITARIO"), 0.6);
    EXPECT_DOUBLE_EQ(numero("SCONTO"), 10);
    EXPECT_DOUBLE_EQ(numero("PERCPROVVIGIONE"), 4.5);
    EXPECT_EQ(campo("AGENTE"), "1");
    // CODIVA comes from the article here because no VAT code argument is passed. The second call
    // overrides it.
    EXPECT_EQ(campo("CODIVA"), "22");
    EXPECT_DOUBLE_EQ(numero("IMPORTO"), 5.4);
    // Finding the article shows no message box.
    EXPECT_TRUE(messaggi->boxes.isEmpty());

    // Another line: no agent, tag 0 (the agent is not set), VAT code forced,
    // quantity 1 by setting.
    tabx->Inserisci(QString(), QStringLiteral("Qta1Auto"), QString(), QStringLiteral("1"), QString(), QString(),
                    QString(), QString(), QString());
    // post keeps the first line in the cached query before append opens the second line on a fresh
    // row. The Qta1Auto setting inserted just above is what later forces the quantity.
    r.post();
    r.append();
    r.tag = 0;
    r.fieldByName(QStringLiteral("QUANTITAINCIFRE"))->setAsFloat(7);
    // The empty date and empty agent leave only the band row with a NULL agent to match, and "10"
    // is the forced VAT code.
    ASSERT_TRUE(d.AgganciaArticolo(QStringLiteral("ART001"), QString(), QStringLiteral("C"), QStringLiteral("C001"),
                                   QString(), false, r, nullptr, QStringLiteral("10"), QString()));
    // The 7 set on the row is replaced by 1 under the Qta1Auto setting.
    EXPECT_DOUBLE_EQ(numero("QUANTITAINCIFRE"), 1);
    EXPECT_DOUBLE_EQ(numero("PREZZOUNITARIO"), 0.7);
    EXPECT_DOUBLE_EQ(numero("SCONTO2"), 5);
    EXPECT_TRUE(righe->fieldByName(QStringLiteral("PERCPROVVIGIONE"))->isNull());
    EXPECT_EQ(campo("AGENTE"), "");
    EXPECT_EQ(campo("CODIVA"), "10");
    // Trace: 1 × 0.7 = 0.7, × 0.9 = 0.63, × 0.95 = 0.5985, which rounds to 0.60 at 2 digits.
    EXPECT_DOUBLE_EQ(numero("IMPORTO"), 0.6);   // 0.7 less 14.5 %, rounded
}

TEST_F(DocFRighe, PurchaseLineKeepsItsDiscountsAndAsksNoPrice)
{
    tabxComune(QStringLiteral("DocAbilitaFasce"), QStringLiteral("1"));
    auto& d = creaDocF();
    fw::DataSet& r = nuovaRiga();
    r.fieldByName(QStringLiteral("QUANTITAINCIFRE"))->setAsFloat(10);
    r.fieldByName(QStringLiteral("SCONTO"))->setAsFloat(5);
    // The "F" kind and the true flag mark this as a purchase line for ART004, extension ROS. The
    // agent "1" is still passed, yet AGENTE stays null.
    ASSERT_TRUE(d.AgganciaArticolo(QStringLiteral("ART004"), QStringLiteral("ROS"), QStringLiteral("F"),
                                   QStringLiteral("C001"), QString(), true, r, nullptr, QString(), QStringLiteral("1")));
    EXPECT_EQ(campo("DESCRIZIONE"), "Evidenziatore rosso");
    EXPECT_DOUBLE_EQ(numero("PREZZOUNITARIO"), 0.5);   // net purchase price
    EXPECT_DOUBLE_EQ(numero("SCONTO"), 5);
    EXPECT_TRUE(righe->fieldByName(QStringLiteral("AGENTE"))->isNull());
    // The preset 5 % discount survives the call, so the amount is 10 × 0.5 = 5, less 5 % = 4.75.
    EXPECT_DOUBLE_EQ(numero("IMPORTO"), 4.75);
}

TEST_F(DocFRighe, MissingArticleEmptyCodeOrLockedEdit)
{
    auto& d = creaDocF();
    fw::DataSet& r = nuovaRiga();
    // The code is written on the row beforehand so the test can see whether a failed lookup clears
    // it.
    r.fieldByName(QStringLiteral("CODICEARTICOLO"))->setAsString(QStringLiteral("NOPE"));
    // Without the control setting: False, nothing shown, the code stays.
    EXPECT_FALSE(d.AgganciaArticolo(QStringLiteral("NOPE"), QString(), QStringLiteral("C"), QString(), QString(), false,
                                    r, nullptr, QString(), QString()));
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_EQ(campo("CODICEARTICOLO"), "NOPE");

    // The setting is added straight into TABX, with its key taken from the CODICETABXCOUNTER
    // generator. With it on, an unknown article shows a warning and wipes both code and extension
    // from the row.
    esegui1(QStringLiteral("INSERT INTO TABX (CODICE,NOME,TESTO) VALUES (GEN_ID(CODICETABXCOUNTER,1),"
                           "'ControlloTestoDoc1','1')"));
    r.fieldByName(QStringLiteral("ESTENSIONECODICE"))->setAsString(QStringLiteral("X"));
    EXPECT_FALSE(d.AgganciaArticolo(QStringLiteral("NOPE"), QStringLiteral("X"), QStringLiteral("C"), QString(),
                                    QString(), false, r, nullptr, QString(), QString()));
    EXPECT_EQ(messaggi->texts(), QStringList{"Articolo inesistente"});
    EXPECT_EQ(messaggi->boxes.first().icon, fw::ui::Icon::Warning);
    EXPECT_EQ(campo("CODICEARTICOLO"), "");
    EXPECT_EQ(campo("ESTENSIONECODICE"), "");

    // Nothing to do: empty code, or a code that cannot change.
    QLineEdit edit;
    // A read-only edit means the code cannot change. The call returns true without looking up
    // ART001, and the empty DESCRIZIONE checked below confirms nothing was loaded by either call.
    edit.setReadOnly(true);
    EXPECT_TRUE(d.AgganciaArticolo(QStringLiteral("ART001"), QString(), QStringLiteral("C"), QString(), QString(),
                                   false, r, &edit, QString(), QString()));
    EXPECT_TRUE(d.AgganciaArticolo(QString(), QString(), QStringLiteral("C"), QString(), QString(), false, r, nullptr,
                                   QString(), QString()));
    EXPECT_EQ(campo("DESCRIZIONE"), "");
}

TEST_F(DocFRighe, NewArticleAndItsFailure)
{
    // The fixed clock makes DATACREAZIONE and DATAULTIMAMODIFICA predictable, which is why both
    // read 2026-03-15.
    fw::platform::Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(12, 0)));
    auto& d = creaDocF();
    // The apostrophes in code and description must reach the table verbatim. The read-back shows
    // BL as ESTENSIONE, C3 as CODICE3, and empty arguments stored as NULL in CODICE2 and
    // CLASSIFICAZIONE2.
    ASSERT_TRUE(d.CodificaInAnaMAg(QStringLiteral("NEW'1"), QString(), QStringLiteral("C3"), QStringLiteral("BL"),
                                   QStringLiteral("Penna dell'anno"), QStringLiteral("K1"), QString(), QString(),
                                   QString(), QStringLiteral("K5")));
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT ID||'|'||ESTENSIONE||'|'||COALESCE(CODICE2,'-')||'|'||CODICE3||"
                                                "'|'||DESCRIZIONE1||'|'||CLASSIFICAZIONE1||'|'||COALESCE(CLASSIFICAZIONE2,"
                                                "'-')||'|'||CLASSIFICAZIONE5||'|'||DATACREAZIONE||'|'||DATAULTIMAMODIFICA "
                                                "FROM ANAMAG WHERE CODICE='NEW''1'")),
              "6|BL|-|C3|Penna dell'anno|K1|-|K5|2026-03-15|2026-03-15");
    EXPECT_TRUE(messaggi->boxes.isEmpty());

    // A code too long for ANAMAG makes the insert fail. The call returns false, shows the error
    // text and writes the refused statement to Errore.sql.
    EXPECT_FALSE(d.CodificaInAnaMAg(QStringLiteral("CODICE-TROPPO-LUNGO-PER-ANAMAG"), QString(), QString(), QString(),
                                    QString(), QString(), QString(), QString(), QString(), QString()));
    EXPECT_EQ(messaggi->texts(), QStringList{"Errore nella codifica dell'articolo nell'anagrafica di magazzino"});
    QFile f(QStringLiteral("Errore.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(f.readAll()).startsWith(QStringLiteral("INSERT INTO ANAMAG")));
}

TEST_F(DocFRighe, EntryPointsKeepTheBarcodeWithoutACustomisation)
{
    auto& d = creaDocF();
    // Without a customisation each decoding entry point hands the barcode back unchanged, whatever
    // the extra arguments.
    const QString b = QStringLiteral("0112AB34CD-XL");
    const QStringList risultati{d.DecodificaCodiceArticolo(b),   d.DecodificaCodiceArticolo2(b),
                                d.DecodificaDescrizione(b),      d.DecodificaClassificazione1(b),
                                d.DecodificaClassificazione2(b), d.DecodificaClassificazione3(b, QStringLiteral("x")),
                                d.DecodificaClassificazione4(b, QStringLiteral("x"), QStringLiteral("y")),
                                d.DecodificaClassificazione5(b)};
    EXPECT_EQ(risultati, QStringList(8, b));
    fw::DataSet& r = nuovaRiga();
    QString ultimo;
    // ultimo, inModifica and nuova are passed as variables so the call has somewhere to write its
    // results.
    bool inModifica = false, nuova = false;
    EXPECT_FALSE(d.BarcodeCodiceArtSeriale(b, QStringLiteral("C"), QString(), QString(), ultimo, false, r, inModifica,
                                           nuova, nullptr));
    // messaggi collects over the whole test, so the expected list holds nine copies of the same
    // warning.
    EXPECT_EQ(messaggi->texts(),
              QStringList(9, QStringLiteral("Attenzione: personalizzazione DecodificaCodiceArticolo non trovata")));
}

} // namespace
