// Invoice, purchase-invoice and receipt totals on the demo company database:
// VAT groups and their order, document discount, the charges group, the
// header columns written, the VAT hook, and the failure paths.
#include "DocFTest.h"
#include "business/DMDittaF.h"
#include "fw/platform/Library.h"
#include <QFile>
#include <cstring>

using namespace docftest;

namespace {

// Column stems of one VAT slot; slot n is these stems with n appended, so slot 2 reads
// IMPONIBILE2, CODIVA2, PERCIVA2, IMPOSTA2 and ESENZIONE2, in this order.
const QStringList kSlot = {QStringLiteral("IMPONIBILE"), QStringLiteral("CODIVA"), QStringLiteral("PERCIVA"),
                           QStringLiteral("IMPOSTA"), QStringLiteral("ESENZIONE")};
// Header totals that totali() reads, in the order the expected strings list them.
const QStringList kTotali = {QStringLiteral("TOTALEMERCE"),      QStringLiteral("NETTOMERCE"),
                             QStringLiteral("TOTALEIMPONIBILE"), QStringLiteral("TOTALEIVA"),
                             QStringLiteral("TOTALEDOCUMENTO"),  QStringLiteral("TOTNETTODAPAGARE")};
// What slot() returns for a slot whose five columns are all NULL, that is, one the calculation
// left untouched.
const QString kNullSlot = QStringLiteral("<null>|<null>|<null>|<null>|<null>");

// The VAT hook: rates and short descriptions by code, as the hook answers them.
QMap<QByteArray, QByteArray> g_aliquote, g_descrizioni;
// Fake export that gancioIva() registers as "Decodifica". The int argument is ignored. The buffer
// must arrive NUL-terminated and holding the request word: "Aliquota" picks the rate map, and any
// other word picks the description map. The answer overwrites the buffer with exactly its bytes,
// with no terminator added, and its length is returned.
int decodificaIva(int, const char* codice, char* buffer)
{
    const bool aliquota = std::strcmp(buffer, "Aliquota") == 0;
    // A code missing from the chosen map gives an empty array, so nothing is copied and 0 is
    // returned.
    const QByteArray r = (aliquota ? g_aliquote : g_descrizioni).value(QByteArray(codice));
    std::memcpy(buffer, r.constData(), size_t(r.size()));
    return int(r.size());
}

// One document line: its VAT code and its amount as SQL literal text, which documento() pastes
// into the INSERT unchanged, so "100.55" stays exact.
struct Riga {
    int codIva;   // 0x7fffffff: no VAT code
    const char* importo;
};
// Sentinel that documento() turns into a NULL CODIVA.
const int SenzaCodice = 0x7fffffff;

} // namespace

// Fixture that adds VAT codes to the demo CODIVA table before each test and can install the VAT
// hook.
class DocFTotali : public Base {
protected:
    void SetUp() override
    {
        // Must run first: it creates the company database that the inserts below write to.
        Base::SetUp();
        // Code 1 is 22 %. Code 5 has rate 0 and a wording holding a comma and a doubled quote,
        // which SQL stores as one apostrophe. Codes 0 and -1 are not above zero, and -1 has a
        // negative rate. Code 23 is a second 22 % code, used for the equal-rate ordering case.
        esegui(archivio, {QStringLiteral("INSERT INTO CODIVA (CODICE,ALIQUOTA,DESCRIZIONERIDOTTA) VALUES (1,22,'IVA 22')"),
                          QStringLiteral("INSERT INTO CODIVA (CODICE,ALIQUOTA,DESCRIZIONERIDOTTA) VALUES "
                                         "(5,0,'Es.art15, c''1')"),
                          QStringLiteral("INSERT INTO CODIVA (CODICE,ALIQUOTA,DESCRIZIONERIDOTTA) VALUES (0,0,'Fuori')"),
                          QStringLiteral("INSERT INTO CODIVA (CODICE,ALIQUOTA,DESCRIZIONERIDOTTA) VALUES (-1,-5,'Neg')"),
                          QStringLiteral("INSERT INTO CODIVA (CODICE,ALIQUOTA,DESCRIZIONERIDOTTA) VALUES (23,22,'IVA bis')")});
    }
    // The fakes are cleared so a hook library cannot reach the next test. dittaF is dropped before
    // Base::TearDown because it was built on tabx, which Base resets.
    void TearDown() override
    {
        fw::platform::Library::clearFakes();
        dittaF.reset();
        Base::TearDown();
    }

    // A header with its charges and lines; colonne are extra "COL=value" pairs.
    void documento(const QString& testata, const QString& righe, const QString& collegamento, int id,
                   const QList<Riga>& linee, const QString& colonne = QString())
    {
        // colonne is split at its first '='. "PERCSCONTO,SCONTO2=10,5" with id 940 gives INSERT
        // INTO FATTURE (ID,PERCSCONTO,SCONTO2) VALUES (940,10,5). The chained arg() calls fill %1
        // and %2, then %3, then %4.
        QStringList s{QStringLiteral("INSERT INTO %1 (ID%2) VALUES (%3%4)")
                          .arg(testata, colonne.isEmpty() ? QString() : QStringLiteral(",") + colonne.section('=', 0, 0))
                          .arg(id)
                          .arg(colonne.isEmpty() ? QString() : QStringLiteral(",") + colonne.section('=', 1))};
        // NRIGA counts from 1 in list order. An empty list inserts the header only.
        int n = 0;
        for (const Riga& r : linee)
            s << QStringLiteral("INSERT INTO %1 (%2,NRIGA,CODIVA,IMPORTO) VALUES (%3,%4,%5,%6)")
                     .arg(righe, collegamento)
                     .arg(id)
                     .arg(++n)
                     .arg(r.codIva == SenzaCodice ? QStringLiteral("NULL") : QString::number(r.codIva))
                     .arg(QString::fromLatin1(r.importo));
        // esegui commits after each statement on its own connection, so the module's connection
        // sees every row.
        esegui(archivio, s);
    }
    void fattura(int id, const QList<Riga>& linee, const QString& colonne = QString())
    {
        // Sales invoice header and lines, linked by the lines' CODICEFATTURA.
        documento(QStringLiteral("FATTURE"), QStringLiteral("RIGHE"), QStringLiteral("CODICEFATTURA"), id, linee, colonne);
    }
    void fatturaCar(int id, const QList<Riga>& linee, const QString& colonne = QString())
    {
        // Purchase invoice tables, linked by the same column name.
        documento(QStringLiteral("FATTURECAR"), QStringLiteral("RIGHEFATTURECAR"), QStringLiteral("CODICEFATTURA"), id,
                  linee, colonne);
    }

    // Columns as text through the module's own transaction ("<null>" for NULL).
    QString colonne(const QString& tabella, int id, const QStringList& nomi)
    {
        QStringList c;
        // Each column goes through COALESCE because one NULL would make the whole '||'
        // concatenation NULL. With the cast, decimals come back as e.g. "100.00".
        for (const QString& n : nomi) c << QStringLiteral("COALESCE(CAST(%1 AS VARCHAR(40)),'<null>')").arg(n);
        // Read through valore1, so the form must be open. Writes still uncommitted in the form's
        // transaction are visible. A missing row gives "<no row>".
        return valore1(QStringLiteral("SELECT ") + c.join(QStringLiteral("||'|'||")) + QStringLiteral(" FROM ") +
                       tabella + QStringLiteral(" WHERE ID=") + QString::number(id));
    }
    QString slot(const QString& tabella, int id, int n)
    {
        QStringList nomi;
        // For n = 3 this reads IMPONIBILE3 through ESENZIONE3.
        for (const QString& s : kSlot) nomi << s + QString::number(n);
        return colonne(tabella, id, nomi);
    }
    QString totali(const QString& tabella, int id) { return colonne(tabella, id, kTotali); }

    void gancioIva(int stato)
    {
        // The fake is registered under the DLL name that the CHIAMATEESTERNE row names. That row
        // carries the stato, which the tests set to 1 for on and 0 for off.
        fw::platform::FakeLibrary f;
        f.exports = {{"Decodifica", reinterpret_cast<void*>(&decodificaIva)}};
        fw::platform::Library::registerFake(QStringLiteral("GancioIva.dll"), f);
        // esegui1 needs the form's connection, so the form is opened first if no module opened it
        // yet.
        if (!tabx) apri();
        // Written in the form's transaction, so the company module built next on the same form
        // sees the row without a commit.
        esegui1(QStringLiteral("INSERT INTO CHIAMATEESTERNE (ID,STATUS,NOMEDLL,NOMEFUNZIONE) VALUES "
                               "(4,%1,'GancioIva.dll','Decodifica')")
                    .arg(stato));
        dittaF = std::make_unique<TDataModuleDittaF>(nullptr, tabx.get());
    }

    // Stays null unless gancioIva() ran; VatHookOnAndOff passes it to the module even when null.
    std::unique_ptr<TDataModuleDittaF> dittaF;
};

// The worked invoice: 22 % group of 1,000.00, exempt group of 200.00, 10 %
// discount, transport 50; the exempt group is the last with a code above 0
// and takes the charges. Every header column is checked.
TEST_F(DocFTotali, InvoiceWithDiscountChargesAndExemptGroup)
{
    // Code 1 lines sum to 1000 and code 5 to 200. The 999 line without a code counts nowhere, so
    // goods are 1200. Slot 2 is 200 less 10 %, which is 180, plus transport 50, giving 230 with no
    // tax.
    fattura(900, {{1, "600"}, {5, "200"}, {1, "400"}, {SenzaCodice, "999"}},
            QStringLiteral("PERCSCONTO,SCONTO2,SPESETRASPORTO,ARTICOLO15A,ARTICOLO15B,RITACC,ENASARCO=10,0,50,10,4,20,5"));
    auto& d = creaDocF();
    // true asks the method to commit its writes itself.
    ASSERT_TRUE(d.CalcolaImportiTotaliFattura(QStringLiteral("900"), true));
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    // 1000 less 10 % is 900, and 22 % of that is 198.
    EXPECT_EQ(slot("FATTURE", 900, 1), "900.00|1|22.00|198.00|<null>");
    // The short description keeps its apostrophe; its comma becomes a point.
    EXPECT_EQ(slot("FATTURE", 900, 2), "230.00|5|<null>|<null>|Es.art15. c'1");
    // Only two VAT groups exist, so slots 3 to 5 keep their NULLs.
    for (int n = 3; n <= 5; ++n) EXPECT_EQ(slot("FATTURE", 900, n), kNullSlot) << n;
    // Goods 1200, net 1080, taxable 1130, VAT 198, document 1328 + 10 - 4,
    // to pay less withholding 20 and contribution 5.
    EXPECT_EQ(totali("FATTURE", 900), "1200.00|1080.00|1130.00|198.00|1334.00|1309.00");
    // Committed: another connection sees it.
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT CAST(TOTALEDOCUMENTO AS VARCHAR(20)) FROM FATTURE WHERE ID=900")),
              "1334.00");
}

TEST_F(DocFTotali, WithoutCommitTheCallerDecides)
{
    fattura(901, {{1, "100"}});
    auto& d = creaDocF();
    // false leaves the writes pending in the form's transaction.
    ASSERT_TRUE(d.CalcolaImportiTotaliFattura(QStringLiteral("901"), false));
    // valore1 shares that transaction, so it already sees the totals.
    EXPECT_EQ(totali("FATTURE", 901), "100.00|100.00|100.00|22.00|122.00|122.00");
    const QString letto = QStringLiteral("SELECT CAST(TOTALEDOCUMENTO AS VARCHAR(20)) FROM FATTURE WHERE ID=901");
    // A separate connection still reads the old NULL until the form commits.
    EXPECT_EQ(leggiUno(archivio, letto), "<null>");
    tabx->IBTransaction1->commitRetaining();
    EXPECT_EQ(leggiUno(archivio, letto), "122.00");
}

// Two document discounts cascade: 10 % then 5 % of the rest is 14.5 %, not
// 15 %.
TEST_F(DocFTotali, BothDocumentDiscountsCascade)
{
    // 1000 × 0.90 = 900, then 900 × 0.95 = 855. Tax at 22 % is 188.10, and the document total is
    // 855 + 188.10 = 1043.10.
    const QString sconti = QStringLiteral("PERCSCONTO,SCONTO2=10,5");
    fattura(940, {{1, "1000"}}, sconti);
    fatturaCar(940, {{1, "1000"}}, sconti);
    auto& d = creaDocF();
    // Both document kinds read the same discount columns and must give the same figures.
    for (bool acquisto : {false, true}) {
        SCOPED_TRACE(acquisto ? "purchase" : "invoice");
        ASSERT_TRUE(acquisto ? d.CalcolaImportiTotaliFatturaCar(QStringLiteral("940"), true)
                             : d.CalcolaImportiTotaliFattura(QStringLiteral("940"), true));
        const QString tabella = acquisto ? QStringLiteral("FATTURECAR") : QStringLiteral("FATTURE");
        EXPECT_EQ(slot(tabella, 940, 1), "855.00|1|22.00|188.10|<null>");
        EXPECT_EQ(totali(tabella, 940), "1000.00|855.00|855.00|188.10|1043.10|1043.10");
    }
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

// Slots in rate order, highest first; equal rates keep the query's order
// (largest taxable amount first); the charges group per document kind.
struct CasoGruppi {
    const char* nome;
    bool acquisto;
    QList<Riga> righe;
    QStringList slot;       // slots 1..n as written
    // The six header totals joined by '|', in kTotali order.
    const char* totali;
};
// gtest prints only the case name when a parameterised test fails.
void PrintTo(const CasoGruppi& c, std::ostream* os) { *os << c.nome; }

class DocFTotaliGruppi : public DocFTotali, public ::testing::WithParamInterface<CasoGruppi> {};

TEST_P(DocFTotaliGruppi, SlotsAndCharges)
{
    const CasoGruppi& c = GetParam();
    // Bank 1, transport 2 and packing 3: the 6 of charges that exactly one group takes.
    const QString charges = QStringLiteral("SPESEBANCARIE,SPESETRASPORTO,SPESEIMBALLO=1,2,3");
    c.acquisto ? fatturaCar(910, c.righe, charges) : fattura(910, c.righe, charges);
    auto& d = creaDocF();
    const QString tabella = c.acquisto ? QStringLiteral("FATTURECAR") : QStringLiteral("FATTURE");
    ASSERT_TRUE(c.acquisto ? d.CalcolaImportiTotaliFatturaCar(QStringLiteral("910"), true)
                           : d.CalcolaImportiTotaliFattura(QStringLiteral("910"), true));
    // Slots beyond the case's list, up to 5, must stay all NULL.
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(slot(tabella, 910, n), n <= c.slot.size() ? c.slot[n - 1] : kNullSlot) << "slot " << n;
    EXPECT_EQ(totali(tabella, 910), QString::fromLatin1(c.totali));
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

// First case: the 4 % group is 100 + 6 = 106 with tax 4.24, so taxable is 306 and the document is
// 306 + 26.24. In the purchase case code 0 takes the 6, so tax is only 22 + 4. In
// EqualRatesKeepAmountOrder, code 23 with 300 comes before code 22 with 100, and the 10 % group
// takes the charges: 506 at 10 % is 50.60. For the missing code, ESENZIONE is written empty, not
// NULL.
const CasoGruppi casiGruppi[] = {
    // 22 %, 4 %, then the group of code 0: an invoice puts the charges into
    // the 4 % group (last with a code above 0), a purchase invoice into the
    // last group, the lowest rate.
    {"InvoiceChargesToLastPositiveCode", false, {{0, "100"}, {4, "100"}, {1, "100"}},
     {"100.00|1|22.00|22.00|<null>", "106.00|4|4.00|4.24|<null>", "100.00|0|<null>|<null>|Fuori"},
     "300.00|300.00|306.00|26.24|332.24|332.24"},
    {"PurchaseChargesToLowestRate", true, {{0, "100"}, {4, "100"}, {1, "100"}},
     {"100.00|1|22.00|22.00|<null>", "100.00|4|4.00|4.00|<null>", "106.00|0|<null>|<null>|Fuori"},
     "300.00|300.00|306.00|26.00|332.00|332.00"},
    // Only codes 0 and below: on an invoice nobody takes the charges.
    {"InvoiceOnlyCodesNotAboveZero", false, {{0, "100"}, {-1, "50"}},
     {"100.00|0|<null>|<null>|Fuori", "50.00|-1|<null>|<null>|Neg"}, "150.00|150.00|150.00|0.00|150.00|150.00"},
    {"PurchaseOnlyCodesNotAboveZero", true, {{0, "100"}, {-1, "50"}},
     {"100.00|0|<null>|<null>|Fuori", "56.00|-1|<null>|<null>|Neg"}, "150.00|150.00|156.00|0.00|156.00|156.00"},
    // Two groups at 22 %: the larger amount comes first, whatever its code.
    {"EqualRatesKeepAmountOrder", false, {{22, "100"}, {10, "500"}, {23, "300"}},
     {"300.00|23|22.00|66.00|<null>", "100.00|22|22.00|22.00|<null>", "506.00|10|10.00|50.60|<null>"},
     "900.00|900.00|906.00|138.60|1044.60|1044.60"},
    // A code missing from CODIVA: no rate, no wording, written as exempt.
    {"CodeMissingFromVatTable", false, {{77, "80"}}, {"86.00|77|<null>|<null>|"},
     "80.00|80.00|86.00|0.00|86.00|86.00"},
    // No line with a VAT code: nothing but zeros.
    {"NoVatCodeOnAnyLine", false, {{SenzaCodice, "80"}}, {}, "0.00|0.00|0.00|0.00|0.00|0.00"},
};

// Each instance is named after its case's nome.
INSTANTIATE_TEST_SUITE_P(Casi, DocFTotaliGruppi, ::testing::ValuesIn(casiGruppi),
                         [](const ::testing::TestParamInfo<CasoGruppi>& i) { return std::string(i.param.nome); });

TEST_F(DocFTotali, NoLinesKeepsArticle15AndWithholdings)
{
    // With no lines, no group takes the 50 of transport. The document is 0 + 10 − 3 = 7, and the
    // amount to pay is 7 − 2 − 1 = 4.
    fattura(920, {}, QStringLiteral("ARTICOLO15A,ARTICOLO15B,RITACC,ENASARCO,SPESETRASPORTO=10,3,2,1,50"));
    auto& d = creaDocF();
    ASSERT_TRUE(d.CalcolaImportiTotaliFattura(QStringLiteral("920"), true));
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(slot("FATTURE", 920, n), kNullSlot) << n;
    EXPECT_EQ(totali("FATTURE", 920), "0.00|0.00|0.00|0.00|7.00|4.00");
}

TEST_F(DocFTotali, SixVatCodesLeaveTheHeaderAlone)
{
    // Adds codes 2, 3, 6, 7 and 8, each with a rate equal to its code; with code 1 that makes six
    // distinct codes on one document, one more than the five slots.
    for (int c : {2, 3, 6, 7, 8}) esegui(archivio, {QStringLiteral("INSERT INTO CODIVA (CODICE,ALIQUOTA) VALUES (%1,%1)").arg(c)});
    const QList<Riga> sei = {{1, "1"}, {2, "1"}, {3, "1"}, {6, "1"}, {7, "1"}, {8, "1"}};
    // Preset values that must survive, showing the failed run wrote nothing to the header.
    fattura(930, sei, QStringLiteral("TOTALEMERCE,IMPONIBILE1=77,66"));
    fatturaCar(930, sei, QStringLiteral("TOTALEMERCE,IMPONIBILE1=77,66"));
    auto& d = creaDocF();
    for (bool acquisto : {false, true}) {
        SCOPED_TRACE(acquisto ? "purchase" : "invoice");
        // Cleared so the second loop pass checks only its own box.
        messaggi->clear();
        EXPECT_FALSE(acquisto ? d.CalcolaImportiTotaliFatturaCar(QStringLiteral("930"), true)
                              : d.CalcolaImportiTotaliFattura(QStringLiteral("930"), true));
        EXPECT_EQ(messaggi->texts(), QStringList{"Superato il numero massimo di codici IVA gestibili"});
        EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
        const QString tabella = acquisto ? QStringLiteral("FATTURECAR") : QStringLiteral("FATTURE");
        // CODIVA1 still NULL confirms that no slot was written either.
        EXPECT_EQ(colonne(tabella, 930, {QStringLiteral("TOTALEMERCE"), QStringLiteral("IMPONIBILE1"),
                                         QStringLiteral("CODIVA1")}),
                  "77.00|66.00|<null>");
    }
}

TEST_F(DocFTotali, ReceiptTotals)
{
    // 22 % and 4 % add their tax; the negative rate adds none; a line
    // without a code is left out; 1234.5 is written with a point.
    esegui(archivio, {QStringLiteral("INSERT INTO CORRISP (ID,TOTALEIMPONIBILE) VALUES (940,1)"),
                      QStringLiteral("INSERT INTO RCORRISP (CODICEDOCUMENTO,NRIGA,CODIVA,IMPORTO) VALUES (940,1,1,100)"),
                      QStringLiteral("INSERT INTO RCORRISP (CODICEDOCUMENTO,NRIGA,CODIVA,IMPORTO) VALUES (940,2,4,100.55)"),
                      QStringLiteral("INSERT INTO RCORRISP (CODICEDOCUMENTO,NRIGA,CODIVA,IMPORTO) VALUES (940,3,-1,50)"),
                      QStringLiteral("INSERT INTO RCORRISP (CODICEDOCUMENTO,NRIGA,CODIVA,IMPORTO) VALUES (940,4,5,1234.5)"),
                      QStringLiteral("INSERT INTO RCORRISP (CODICEDOCUMENTO,NRIGA,CODIVA,IMPORTO) VALUES (940,5,NULL,30)")});
    auto& d = creaDocF();
    // true commits, so the second read below, on another connection, sees the totals.
    ASSERT_TRUE(d.CalcolaTotIvatoCorrisp(QStringLiteral("940"), true));
    // Taxable 1485.05; tax 22 + 4.02.
    EXPECT_EQ(colonne(QStringLiteral("CORRISP"), 940, {QStringLiteral("TOTALEIMPONIBILE"), QStringLiteral("TOTALEIVATO")}),
              "1485.05|1511.07");
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT CAST(TOTALEIVATO AS VARCHAR(20)) FROM CORRISP WHERE ID=940")),
              "1511.07");
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

// With the VAT hook enabled, rates and wordings come from the hook, not from
// CODIVA; disabled, or without a company module, CODIVA is read.
TEST_F(DocFTotali, VatHookOnAndOff)
{
    // The rate "4,5" has a decimal comma and yields 4.50. Code 5's rate 0 lets its hook wording
    // fill ESENZIONE. Code 1's wording is never used because its rate is not zero.
    g_aliquote = {{"1", "10"}, {"5", "0"}, {"4", "4,5"}};
    g_descrizioni = {{"5", "Dal gancio"}, {"1", "non usata"}};
    fattura(950, {{1, "100"}, {5, "100"}, {4, "100"}});
    // Receipt lines of 100 at codes 1 and 4: with the hook 10 + 4.50 of tax gives 214.50, and from
    // CODIVA 22 + 4 gives 226.00.
    esegui(archivio, {QStringLiteral("INSERT INTO CORRISP (ID) VALUES (950)"),
                      QStringLiteral("INSERT INTO RCORRISP (CODICEDOCUMENTO,NRIGA,CODIVA,IMPORTO) VALUES (950,1,1,100)"),
                      QStringLiteral("INSERT INTO RCORRISP (CODICEDOCUMENTO,NRIGA,CODIVA,IMPORTO) VALUES (950,2,4,100)")});
    struct Caso {
        const char* nome;
        int stato;        // -1: no company module
        QStringList slot;
        const char* corrisp;
    };
    const Caso casi[] = {
        {"hook on", 1,
         {"100.00|1|10.00|10.00|<null>", "100.00|4|4.50|4.50|<null>", "100.00|5|<null>|<null>|Dal gancio"},
         "200.00|214.50"},
        {"hook off", 0,
         {"100.00|1|22.00|22.00|<null>", "100.00|4|4.00|4.00|<null>", "100.00|5|<null>|<null>|Es.art15. c'1"},
         "200.00|226.00"},
        {"no company module", -1,
         {"100.00|1|22.00|22.00|<null>", "100.00|4|4.00|4.00|<null>", "100.00|5|<null>|<null>|Es.art15. c'1"},
         "200.00|226.00"},
    };
    // Opened once so the first esegui1 below has a connection.
    apri();
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Each case starts with no hook row, no fake library and no company module, so nothing
        // carries over from the previous case.
        esegui1(QStringLiteral("DELETE FROM CHIAMATEESTERNE"));
        fw::platform::Library::clearFakes();
        dittaF.reset();
        if (c.stato >= 0) gancioIva(c.stato);
        // A new documents module per case, bound to the company module that case built.
        auto& d = creaDocF();
        // In the "no company module" case this passes a null pointer.
        d.SetPDittaF(dittaF.get());
        ASSERT_TRUE(d.CalcolaImportiTotaliFattura(QStringLiteral("950"), true));
        for (int n = 1; n <= 3; ++n) EXPECT_EQ(slot("FATTURE", 950, n), c.slot[n - 1]) << n;
        ASSERT_TRUE(d.CalcolaTotIvatoCorrisp(QStringLiteral("950"), true));
        EXPECT_EQ(colonne(QStringLiteral("CORRISP"), 950,
                          {QStringLiteral("TOTALEIMPONIBILE"), QStringLiteral("TOTALEIVATO")}),
                  QString::fromLatin1(c.corrisp));
        EXPECT_TRUE(messaggi->boxes.isEmpty());
    }
}

TEST_F(DocFTotali, HookRateThatIsNotANumberWritesNothing)
{
    // A rate that is not a number makes the method throw instead of returning false.
    g_aliquote = {{"1", "dieci"}};
    g_descrizioni = {};
    fattura(960, {{1, "100"}}, QStringLiteral("TOTALEMERCE=5"));
    gancioIva(1);
    auto& d = creaDocF();
    d.SetPDittaF(dittaF.get());
    EXPECT_THROW(d.CalcolaImportiTotaliFattura(QStringLiteral("960"), true), std::exception);
    // Nothing was written: TOTALEMERCE keeps its preset 5 and the other totals stay NULL.
    EXPECT_EQ(totali("FATTURE", 960), "5.00|<null>|<null>|<null>|<null>|<null>");
}

// A refused update: its statement in "errore.sql", the box, and with Commit
// the transaction rolled back (the header keeps its totals).
TEST_F(DocFTotali, RefusedUpdate)
{
    // Both triggers refuse every UPDATE. The receipt starts with TOTALEIVATO 9, so a rollback can
    // be told apart from a write.
    esegui(archivio, {QStringLiteral("CREATE EXCEPTION RIFIUTO 'rifiutato'"),
                      QStringLiteral("CREATE TRIGGER NO_FATTURE FOR FATTURE BEFORE UPDATE AS BEGIN EXCEPTION RIFIUTO; END"),
                      QStringLiteral("CREATE TRIGGER NO_CORRISP FOR CORRISP BEFORE UPDATE AS BEGIN EXCEPTION RIFIUTO; END"),
                      QStringLiteral("INSERT INTO CORRISP (ID,TOTALEIVATO) VALUES (970,9)"),
                      QStringLiteral("INSERT INTO RCORRISP (CODICEDOCUMENTO,NRIGA,CODIVA,IMPORTO) VALUES (970,1,1,100)")});
    fattura(970, {{1, "100"}}, QStringLiteral("TOTALEMERCE=5"));
    auto& d = creaDocF();

    EXPECT_FALSE(d.CalcolaImportiTotaliFattura(QStringLiteral("970"), true));
    EXPECT_EQ(messaggi->texts(), QStringList{"Errore interno durante il calcolo degli imponibili e delle imposte"});
    EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
    // Opened by relative name, where the refused statement is expected to be written.
    QFile f(QStringLiteral("errore.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString dump = QString::fromLatin1(f.readAll());
    f.close();
    // The dump starts with "UPDATE FATTURE SET", then "ID=ID", then one comma-led column per line
    // with its value quoted. Values like 100 come without decimals, and lines end in CRLF.
    EXPECT_TRUE(dump.startsWith(QStringLiteral("UPDATE FATTURE SET\r\nID=ID\r\n,IMPONIBILE1='100'\r\n,CODIVA1='1'\r\n")))
        << dump.toStdString();
    EXPECT_TRUE(dump.endsWith(QStringLiteral(",TOTNETTODAPAGARE='122'\r\nWHERE ID='970'\r\n"))) << dump.toStdString();
    EXPECT_FALSE(QFile::exists(QStringLiteral("Errore.sql")));
    // The rolled-back transaction leaves the header as inserted.
    EXPECT_EQ(totali("FATTURE", 970), "5.00|<null>|<null>|<null>|<null>|<null>");

    messaggi->clear();
    EXPECT_FALSE(d.CalcolaTotIvatoCorrisp(QStringLiteral("970"), true));
    EXPECT_EQ(messaggi->texts(), QStringList{"Errore interno durante il calcolo dei totali"});
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The receipt's failure replaces the file's content, so only its own statement is left.
    EXPECT_EQ(QString::fromLatin1(f.readAll()), QStringLiteral("UPDATE CORRISP SET\r\nID=ID\r\n,TOTALEIMPONIBILE='100'\r\n"
                                                               ",TOTALEIVATO='122'\r\nWHERE ID='970'\r\n"));
    // Still 9: the refused receipt update was rolled back too.
    EXPECT_EQ(colonne(QStringLiteral("CORRISP"), 970, {QStringLiteral("TOTALEIVATO")}), "9.00");
}
