// Documents module: construction, TABX accessors, numbering and header rows.
#include "DocFTest.h"
#include <QMap>
#include <QFile>
#include <functional>

using namespace docftest;

namespace {

// Takes Base unchanged; each test prepares the archive, then builds the module.
class DocF : public Base {};

TEST_F(DocF, ConstructionReadsLastLinesAndCustomisation)
{
    // Per-user last lines in the user database, for user 1 and heading DEMO: 'OC' for delivery
    // notes and 'NONE' for invoices.
    esegui(cartella->file(QStringLiteral("user/user.fdb")),
           {QStringLiteral("INSERT INTO TABQUINDAL (UTENTE,INTESTAZIONE,PARAMETRO,VALORE,PROGRESSIVO) "
                           "VALUES ('1','DEMO','UltimaLineaDDT','OC',6)"),
            QStringLiteral("INSERT INTO TABQUINDAL (UTENTE,INTESTAZIONE,PARAMETRO,VALORE,PROGRESSIVO) "
                           "VALUES ('1','DEMO','UltimaLineaFT','NONE',7)")});
    // Only "1" counts as on: AbilitaSegnEcc gets "1", while AbilitaTagSpecialiDistinte gets "True"
    // and stays off.
    tabxComune(QStringLiteral("AbilitaSegnEcc"), QStringLiteral("1"));
    tabxComune(QStringLiteral("AbilitaTagSpecialiDistinte"), QStringLiteral("True"));
    tabxComune(QStringLiteral("DescrStdArticoliComposti"), QStringLiteral("Composto"));
    auto& d = creaDocF();
    EXPECT_TRUE(d.Valido);
    ASSERT_TRUE(d.MagF);
    // The documents module also builds its warehouse module, which starts on warehouse "1".
    EXPECT_EQ(d.MagF->MagazzinoCorrente, "1");
    EXPECT_EQ(d.UltimaLineaORDC, "WEB");
    EXPECT_EQ(d.TipoDocDefaultORDC, "OW");
    EXPECT_EQ(d.UltimaLineaDDT, "OC");
    EXPECT_EQ(d.TipoDocDefaultDDT, "OC");
    EXPECT_EQ(d.UltimaLineaFT, "NONE");
    // The invoice last line 'NONE' yields an empty default type.
    EXPECT_EQ(d.TipoDocDefaultFT, "");
    EXPECT_EQ(d.UltimaLineaCorrisp, "");
    EXPECT_EQ(d.TipoDocDefaultCorrisp, "");
    EXPECT_EQ(d.ModelloPersonalizzazioni, "BASE");
    EXPECT_TRUE(d.AbilitaSegnEcc);
    EXPECT_FALSE(d.AbilitaTagSpecialiDistinte);   // only "1" switches it on
    EXPECT_EQ(d.DescrStdArticoliComposti, "Composto");
    EXPECT_EQ(d.CodCompNulloInDistinta, "");
    EXPECT_EQ(d.PDittaF, nullptr);
    // The web settings that the reception run reads through the module.
    EXPECT_EQ(d.ValoreTabX(QStringLiteral("WEBSTAMPAORDINI"), true), "1");
    EXPECT_EQ(d.ValoreTabX(QStringLiteral("WEBIMPEGNAORDINI"), true), "1");
    EXPECT_EQ(d.ValoreTabX(QStringLiteral("WEBLINEAORDINI"), true), "WEB");
    EXPECT_EQ(d.ValoreTabX(QStringLiteral("WEBTIPOORDINI"), true), "OW");
    // Construction shows no message box.
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

TEST_F(DocF, CustomisationModelIsEmptyWhenAbsent)
{
    // With the model setting removed, the documents module reads it as empty while its warehouse
    // module still reports BASE.
    tabxComune(QStringLiteral("ModelloPersonalizzazioni"), std::nullopt);
    auto& d = creaDocF();
    EXPECT_EQ(d.ModelloPersonalizzazioni, "");
    EXPECT_EQ(d.MagF->ModelloPersonalizzazioni, "BASE");
}

TEST_F(DocF, TabxTextAndMemo)
{
    auto& d = creaDocF();
    struct Accessori {
        const char* colonna;
        std::function<bool(const QString&, const QString&, bool)> scrivi;
        std::function<QString(const QString&, bool)> leggi;
    };
    // Pairs each TABX column with its writer and reader, so the same checks run on TESTO and on
    // MEMO.
    const Accessori casi[] = {
        {"TESTO", [&](const QString& n, const QString& v, bool u) { return d.SettaValoreTabX(n, v, u); },
         [&](const QString& n, bool u) { return d.ValoreTabX(n, u); }},
        {"MEMO", [&](const QString& n, const QString& v, bool u) { return d.SettaValoreMTabX(n, v, u); },
         [&](const QString& n, bool u) { return d.ValoreMTabX(n, u); }},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.colonna);
        const QString col = QString::fromLatin1(c.colonna);
        const QString nome = QStringLiteral("Prova") + col;
        // The apostrophe is stored as an acute accent (U+00B4), and the user flag writes UTENTE
        // '1'.
        EXPECT_TRUE(c.scrivi(nome, QStringLiteral("dell'anno"), true));
        EXPECT_EQ(valore1(QStringLiteral("SELECT ") + col + QStringLiteral(" || '|' || UTENTE FROM TABX WHERE NOME='") +
                          nome + QStringLiteral("'")),
                  QStringLiteral("dell\u00B4anno|1"));
        // Reading gives back the stored accent; the apostrophe is not restored.
        EXPECT_EQ(c.leggi(nome, true), QStringLiteral("dell\u00B4anno"));
        // Committed on the main transaction: another connection sees it.
        EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT ") + col + QStringLiteral(" FROM TABX WHERE NOME='") + nome +
                                         QStringLiteral("'")),
                  QStringLiteral("dell\u00B4anno"));
        // An update with an empty value writes the empty text, not NULL.
        EXPECT_TRUE(c.scrivi(nome, QString(), true));
        // The module's own view shows an empty text rather than NULL after the empty update.
        EXPECT_EQ(valore1(QStringLiteral("SELECT COALESCE(") + col + QStringLiteral(",'<null>') FROM TABX WHERE NOME='") +
                          nome + QStringLiteral("'")),
                  "");
        EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT COALESCE(") + col +
                                         QStringLiteral(",'<null>') FROM TABX WHERE NOME='") + nome + QStringLiteral("'")),
                  "");
        // An insert with an empty value writes NULL, for all users.
        EXPECT_TRUE(c.scrivi(nome + QStringLiteral("2"), QString(), false));
        EXPECT_EQ(valore1(QStringLiteral("SELECT COALESCE(") + col + QStringLiteral(",'<null>') || COALESCE(UTENTE,'|all') "
                                                                        "FROM TABX WHERE NOME='") +
                          nome + QStringLiteral("2'")),
                  "<null>|all");
        // A name with no row reads as an empty string.
        EXPECT_EQ(c.leggi(QStringLiteral("NonEsiste"), false), "");
        // A 100-character name makes the write fail, returning false without showing a box.
        EXPECT_FALSE(c.scrivi(QString(100, QLatin1Char('X')), QStringLiteral("v"), false));
    }
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

// ---------------------------------------------------------------------------
// Numbering
// ---------------------------------------------------------------------------

using Numeratore = QString (TDataModuleDocF::*)(const QString&, const QDate&);

// Pairs a header table with the TDataModuleDocF method that numbers it, so one parameterised test
// covers all seven kinds.
struct Genere {
    const char* tabella;
    Numeratore numera;
};

const Genere DDT{"DDT", &TDataModuleDocF::NumeroDocumentoDDT};
const Genere DDTCAR{"DDTCAR", &TDataModuleDocF::NumeroDocumentoDDTCar};
const Genere FATTURE{"FATTURE", &TDataModuleDocF::NumeroDocumentoFatture};
const Genere FATTURECAR{"FATTURECAR", &TDataModuleDocF::NumeroDocumentoFattureCar};
const Genere ORDF{"ORDF", &TDataModuleDocF::NumeroDocumentoOrdF};
const Genere ORDC{"ORDC", &TDataModuleDocF::NumeroDocumentoOrdC};
const Genere CORRISP{"CORRISP", &TDataModuleDocF::NumeroDocumentoCorrisp};

// Sentinels outside any real digit count: CifreNull writes NCIFRENUMDOC as NULL and SenzaLinea
// skips the LINEE row.
constexpr int CifreNull = -100;   // NCIFRENUMDOC NULL
constexpr int SenzaLinea = -200;  // no LINEE row

// One numbering case: each entry of esistenti is "number@date", plus "@line" when it is not NL.
struct CasoNumero {
    const char* nome;
    Genere genere;
    int cifre;
    const char* suffisso;           // nullptr = NULL
    QStringList esistenti;          // "number@yyyy-mm-dd[@line]"
    const char* data;
    const char* atteso;
};

// Lets gtest print the case by its name.
void PrintTo(const CasoNumero& c, std::ostream* os) { *os << c.nome; }

class DocFNumerazione : public Base, public ::testing::WithParamInterface<CasoNumero> {};

TEST_P(DocFNumerazione, NextNumber)
{
    const auto& c = GetParam();
    QStringList s;
    // The LINEE row for NL has the given digits and suffix, each written as NULL when asked for.
    if (c.cifre != SenzaLinea)
        s << QStringLiteral("INSERT INTO LINEE (NOME,NCIFRENUMDOC,ESTENSIONENUMERAZIONE) VALUES ('NL',%1,%2)")
                 .arg(c.cifre == CifreNull ? QStringLiteral("NULL") : QString::number(c.cifre),
                      c.suffisso ? QStringLiteral("'") + QString::fromLatin1(c.suffisso) + QStringLiteral("'")
                                 : QStringLiteral("NULL"));
    // The existing documents get IDs from 500 upward.
    int id = 500;
    for (const QString& e : c.esistenti) {
        // p[0] is the number, p[1] the date, and p[2], if present, the line.
        const QStringList p = e.split('@');
        s << QStringLiteral("INSERT INTO %1 (ID,LINEA,DATADOCUMENTO,NDOCUMENTO) VALUES (%2,'%3','%4','%5')")
                 .arg(QString::fromLatin1(c.genere.tabella))
                 .arg(id++)
                 .arg(p.size() > 2 ? p[2] : QStringLiteral("NL"), p[1], p[0]);
    }
    // Nothing runs when there is neither a line row nor an existing document.
    if (!s.isEmpty()) esegui(archivio, s);

    auto& d = creaDocF();
    const QDate data = QDate::fromString(QString::fromLatin1(c.data), Qt::ISODate);
    // The method under test is called through its member pointer for line NL and the case's date,
    // and its result is compared with the expected text.
    EXPECT_EQ((d.*c.genere.numera)(QStringLiteral("NL"), data), QString::fromLatin1(c.atteso));
}

// Worked cases: 0012B with no configured suffix gives 0013B, while a configured /A gives 0013/A;
// 0010/W, though dated earlier, beats 0009/W; for 2024-06-01 only 0041 of 2024 counts, giving
// 0042; 000001/ABCDEFG (13 characters) is cut to 000001/ABCDE; NULL digits mean 4, and ORDF raises
// 2 to 4, while DDTCAR keeps 2, 3 or 0 digits; 9999 goes on to 10000.
INSTANTIATE_TEST_SUITE_P(
    Casi, DocFNumerazione,
    ::testing::Values(
        CasoNumero{"first_of_line_with_suffix", DDT, 4, "/A", {}, "2025-03-01", "0001/A"},
        CasoNumero{"keeps_previous_suffix", DDT, 4, nullptr, {"0012B@2025-02-01"}, "2025-03-01", "0013B"},
        CasoNumero{"configured_suffix_wins", DDT, 4, "/A", {"0012B@2025-02-01"}, "2025-03-01", "0013/A"},
        CasoNumero{"carry_into_hundreds", FATTURE, 4, nullptr, {"0099@2025-01-10"}, "2025-06-30", "0100"},
        CasoNumero{"six_digits", FATTURECAR, 6, nullptr, {"000099@2025-01-10"}, "2025-06-30", "000100"},
        CasoNumero{"digits_null_means_four", ORDC, CifreNull, nullptr, {"0007@2025-01-10"}, "2025-06-30", "0008"},
        CasoNumero{"digits_below_four_raised", ORDF, 2, nullptr, {"0003@2025-01-10"}, "2025-06-30", "0004"},
        CasoNumero{"line_missing", CORRISP, SenzaLinea, nullptr, {}, "2025-06-30", "0001"},
        CasoNumero{"highest_in_text_order", ORDC, 4, "/W", {"0009/W@2025-01-10", "0010/W@2025-01-09"}, "2025-06-30",
                   "0011/W"},
        CasoNumero{"other_lines_do_not_count", ORDC, 4, nullptr, {"0050@2025-01-10@XX"}, "2025-06-30", "0001"},
        CasoNumero{"other_year_does_not_count", ORDC, 4, nullptr, {"0041@2024-12-31"}, "2025-01-01", "0001"},
        CasoNumero{"last_day_of_year_counts", ORDC, 4, nullptr, {"0041@2024-12-31", "0003@2025-01-01"}, "2024-06-01",
                   "0042"},
        CasoNumero{"cut_to_twelve", FATTURE, 6, "/ABCDEFG", {}, "2025-06-30", "000001/ABCDE"},
        CasoNumero{"long_previous_suffix", ORDF, 4, nullptr, {"0001-LUNGO-X@2025-01-01"}, "2025-06-30",
                   "0002-LUNGO-X"},
        CasoNumero{"carry_then_cut_to_twelve", ORDF, 4, nullptr, {"9999-LUNGO-X@2025-01-01"}, "2025-06-30",
                   "10000-LUNGO-"},
        CasoNumero{"goods_in_two_digits", DDTCAR, 2, nullptr, {}, "2025-06-30", "01"},
        CasoNumero{"goods_in_three_digits", DDTCAR, 3, nullptr, {"012@2025-01-01"}, "2025-06-30", "013"},
        CasoNumero{"goods_in_zero_digits", DDTCAR, 0, "/C", {"0005/C@2025-01-01"}, "2025-06-30", "1/C"},
        CasoNumero{"goods_in_null_digits", DDTCAR, CifreNull, nullptr, {"0005@2025-01-01"}, "2025-06-30", "0006"},
        CasoNumero{"counter_outgrows_digits", FATTURE, 4, nullptr, {"9999@2025-01-01"}, "2025-06-30", "10000"}),
    [](const ::testing::TestParamInfo<CasoNumero>& i) { return std::string(i.param.nome); });

TEST_F(DocF, NumberingSeesRowsCommittedElsewhereAfterConstruction)
{
    esegui(archivio, {QStringLiteral("INSERT INTO LINEE (NOME,NCIFRENUMDOC) VALUES ('NL',4)")});
    auto& d = creaDocF();
    // The line has no documents yet, so numbering starts at 0001.
    EXPECT_EQ(d.NumeroDocumentoOrdC(QStringLiteral("NL"), QDate(2025, 5, 1)), "0001");
    // Committed through another connection after the module was built.
    esegui(archivio, {QStringLiteral("INSERT INTO ORDC (ID,LINEA,DATADOCUMENTO,NDOCUMENTO) "
                                     "VALUES (700,'NL','2025-04-01','0001')")});
    // The next call sees that row, so numbering is not bound to what existed at construction.
    EXPECT_EQ(d.NumeroDocumentoOrdC(QStringLiteral("NL"), QDate(2025, 5, 1)), "0002");
}

TEST_F(DocF, NumberThatIsNotANumberRaisesAndNothingIsInserted)
{
    esegui(archivio, {QStringLiteral("INSERT INTO LINEE (NOME,NCIFRENUMDOC) VALUES ('NL',4)"),
                      QStringLiteral("INSERT INTO ORDC (ID,LINEA,DATADOCUMENTO,NDOCUMENTO) "
                                     "VALUES (700,'NL','2025-04-01','AB12')")});
    auto& d = creaDocF();
    // 'AB12' is the highest number of the year and is not numeric, so numbering throws.
    EXPECT_THROW(d.NumeroDocumentoOrdC(QStringLiteral("NL"), QDate(2025, 5, 1)), EConversioneNumero);
    QString id;
    // The insert throws the same exception, and the count below shows that only the seeded row
    // exists.
    EXPECT_THROW(d.InserisciOrdC(id, QStringLiteral("NL"), QDate(2025, 5, 1), QStringLiteral("OC")),
                 EConversioneNumero);
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT COUNT(*) FROM ORDC WHERE LINEA='NL'")), QStringList{"1"});
}

TEST_F(DocF, LineWithApostropheIsQuoted)
{
    // Apostrophes in the line name and type are doubled in SQL; the line numbers with 5 digits and
    // the suffix /Q.
    esegui(archivio, {QStringLiteral("INSERT INTO LINEE (NOME,NCIFRENUMDOC,ESTENSIONENUMERAZIONE,TIPODOCDEF) "
                                     "VALUES ('L''X',5,'/Q','T''D')"),
                      QStringLiteral("INSERT INTO ORDC (ID,LINEA,DATADOCUMENTO,NDOCUMENTO) "
                                     "VALUES (700,'L''X','2025-04-01','00004/Q')")});
    auto& d = creaDocF();
    // The line name with its apostrophe finds 00004/Q and yields 00005/Q.
    EXPECT_EQ(d.NumeroDocumentoOrdC(QStringLiteral("L'X"), QDate(2025, 5, 1)), "00005/Q");
    EXPECT_EQ(d.TipoDocDefaultLinea(QStringLiteral("L'X")), "T'D");
    // An empty line name gives an empty default type.
    EXPECT_EQ(d.TipoDocDefaultLinea(QString()), "");
}

// ---------------------------------------------------------------------------
// Header rows
// ---------------------------------------------------------------------------

using Inseritore = std::function<bool(TDataModuleDocF&, QString&, const QString&, const QDate&, const QString&)>;

// One header-row kind: its table, its ID generator, an insert call, the flag columns expected as
// 0, and whether a failure writes Errore.sql.
struct CasoTestata {
    const char* nome;
    const char* tabella;
    const char* generatore;
    Inseritore inserisci;
    const char* flag;          // flag columns set to 0
    bool dumpSuErrore;         // "Errore.sql" on failure
};

void PrintTo(const CasoTestata& c, std::ostream* os) { *os << c.nome; }

// Adapts each Inserisci method to the Inseritore signature so the table below can hold them all.
#define INS(m) [](TDataModuleDocF& d, QString& id, const QString& l, const QDate& dt, const QString& t) { return d.m(id, l, dt, t); }

// Nine kinds; only the two DDT kinds write Errore.sql on failure.
const CasoTestata casiTestata[] = {
    {"DDT", "DDT", "IDDDTCOUNTER", INS(InserisciDDT), "FATTURATO,STAMPATO,SCARICATO,GENERARENOTEESENZIONE", true},
    {"DDTDatiTrasporto", "DDT", "IDDDTCOUNTER", INS(InserisciDDTDatiTrasporto),
     "FATTURATO,STAMPATO,SCARICATO,GENERARENOTEESENZIONE", true},
    {"DDTCar", "DDTCAR", "IDDDTCARCOUNTER", INS(InserisciDDTCar), "FATTURATO,STAMPATO,SCARICATO,GENERARENOTEESENZIONE",
     false},
    {"DDTCarDatiTrasporto", "DDTCAR", "IDDDTCARCOUNTER", INS(InserisciDDTCarDatiTrasporto),
     "FATTURATO,STAMPATO,SCARICATO,GENERARENOTEESENZIONE", false},
    {"Fattura", "FATTURE", "IDFATTURECOUNTER", INS(InserisciFattura), "PAGATO,STAMPATO,REGISTRATO,SCARICATO,ACC", false},
    {"FatturaCar", "FATTURECAR", "IDFATTURECARCOUNTER", INS(InserisciFatturaCar),
     "PAGATO,STAMPATO,REGISTRATO,SCARICATO,ACC", false},
    {"OrdF", "ORDF", "IDORDFCOUNTER", INS(InserisciOrdF), "FATTURATO,STAMPATO,SCARICATO", false},
    {"OrdC", "ORDC", "IDORDCCOUNTER", INS(InserisciOrdC), "FATTURATO,STAMPATO,SCARICATO", false},
    {"Corrisp", "CORRISP", "IDCORRISPCOUNTER", INS(InserisciCorrisp), "FATTURATO,STAMPATO,SCARICATO,GENERARENOTEESENZIONE",
     false},
};

#undef INS

// The statements of the first insert of each kind (line NL, 15 July 2025,
// type T'1, ID 41, user 1): the numbering read, then the last statement of
// the insert (the header row, or the transport update that follows it).
struct TestoAtteso {
    // Lines of the numbering query text.
    QStringList numerazione;
    // Lines of the last statement of the insert.
    QStringList ultima;
};

// The year bounds appear as month/day/year: 01/01/2025 to 12/31/2025 for a 2025 date, highest
// number first.
QStringList numerazioneDi(const char* tabella)
{
    return {QStringLiteral("SELECT NDOCUMENTO FROM ") + QString::fromLatin1(tabella), "WHERE (LINEA='NL')",
            "AND(DATADOCUMENTO>='01/01/2025')", "AND (DATADOCUMENTO<='12/31/2025')", "ORDER BY NDOCUMENTO DESC"};
}

const QMap<QString, TestoAtteso>& testiAttesi()
{
    // ID 41, line NL, the date as 07/15/2025, and number 0001/N from 4 digits and suffix /N.
    const QStringList valori = {"'41',", "'NL',", "'07/15/2025',", "'0001/N',"};
    // The transport update writes four columns as NULL, selected by the new ID.
    const QStringList trasporto = {"CAUSALETRASPORTO=NULL,", "TRASPORTOACURA=NULL,", "PORTO=NULL,", "LUOGODIPARTENZA=NULL",
                                   "WHERE ID='41'"};
    // Built once and then shared by every case.
    static const QMap<QString, TestoAtteso> t = {
        {"DDT",
         {numerazioneDi("DDT"),
          QStringList{"INSERT INTO DDT (ID,LINEA,DATADOCUMENTO,NDOCUMENTO,", "FATTURATO,STAMPATO,SCARICATO,TIPODOCUMENTO,",
                      "GENERARENOTEESENZIONE,OPERATORE) VALUES("} +
              valori + QStringList{"'0',", "'0',", "'0',", "'T''1',", "'0',", "'1')"}}},
        {"DDTDatiTrasporto", {numerazioneDi("DDT"), QStringList{"UPDATE DDT SET"} + trasporto}},
        {"DDTCar",
         {numerazioneDi("DDTCAR"),
          QStringList{"INSERT INTO DDTCAR (ID,LINEA,DATADOCUMENTO,NDOCUMENTO,", "FATTURATO,STAMPATO,SCARICATO,TIPODOCUMENTO,",
                      "GENERARENOTEESENZIONE,OPERATORE) VALUES("} +
              valori + QStringList{"'0',", "'0',", "'0',", "'T''1',", "'0',", "'1')"}}},
        {"DDTCarDatiTrasporto", {numerazioneDi("DDTCAR"), QStringList{"UPDATE DDTCAR SET"} + trasporto}},
        {"Fattura",
         {numerazioneDi("FATTURE"),
          QStringList{"INSERT INTO FATTURE (ID,LINEA,DATADOCUMENTO,NDOCUMENTO,",
                      "PAGATO,STAMPATO,REGISTRATO,SCARICATO,ACC,TIPODOCUMENTO,", "OPERATORE) VALUES("} +
              valori + QStringList{"'0',", "'0',", "'0',", "'0',", "'0',", "'T''1',", "'1')"}}},
        {"FatturaCar",
         {numerazioneDi("FATTURECAR"),
          QStringList{"INSERT INTO FATTURECAR (ID,LINEA,DATADOCUMENTO,NDOCUMENTO,",
                      "PAGATO,STAMPATO,REGISTRATO,SCARICATO,ACC,TIPODOCUMENTO,", "OPERATORE) VALUES("} +
              valori + QStringList{"'0',", "'0',", "'0',", "'0',", "'0',", "'T''1',", "'1')"}}},
        {"OrdF",
         {numerazioneDi("ORDF"),
          QStringList{"INSERT INTO ORDF (ID,LINEA,DATADOCUMENTO,NDOCUMENTO,",
                      "FATTURATO,STAMPATO,SCARICATO,TIPODOCUMENTO,OPERATORE) VALUES("} +
              valori + QStringList{"'0',", "'0',", "'0',", "'T''1',", "'1')"}}},
        {"OrdC",
         {numerazioneDi("ORDC"),
          QStringList{"INSERT INTO ORDC (ID,LINEA,DATADOCUMENTO,NDOCUMENTO,",
                      "FATTURATO,STAMPATO,SCARICATO,TIPODOCUMENTO,OPERATORE) VALUES("} +
              valori + QStringList{"'0',", "'0',", "'0',", "'T''1',", "'1')"}}},
        {"Corrisp",
         {numerazioneDi("CORRISP"),
          QStringList{"INSERT INTO CORRISP (ID,LINEA,DATADOCUMENTO,NDOCUMENTO,", "FATTURATO,STAMPATO,SCARICATO,TIPODOCUMENTO,",
                      "GENERARENOTEESENZIONE,OPERATORE) VALUES("} +
              valori + QStringList{"'0',", "'0',", "'0',", "'T''1',", "'0',", "'1')"}}},
    };
    return t;
}

class DocFTestata : public Base, public ::testing::WithParamInterface<CasoTestata> {
protected:
    // Joins the row's fields with '|', turning the flag list into SQL concatenation:
    // "PAGATO,STAMPATO" becomes "PAGATO || ',' || STAMPATO".
    QString riga(const QString& id)
    {
        const auto& c = GetParam();
        QString flag = QString::fromLatin1(c.flag);
        flag.replace(',', QStringLiteral(" || ',' || "));
        return valore1(QStringLiteral("SELECT LINEA || '|' || DATADOCUMENTO || '|' || COALESCE(NDOCUMENTO,'<null>') || "
                                      "'|' || COALESCE(TIPODOCUMENTO,'<null>') || '|' || OPERATORE || '|' || ") +
                       flag + QStringLiteral(" FROM ") + QString::fromLatin1(c.tabella) + QStringLiteral(" WHERE ID=") +
                       id);
    }
    // One "0" per flag column: three flags give "0,0,0".
    QString zeri() const
    {
        const int n = QString::fromLatin1(GetParam().flag).count(',') + 1;
        QStringList z;
        for (int i = 0; i < n; ++i) z << QStringLiteral("0");
        return z.join(',');
    }
};

TEST_P(DocFTestata, InsertsAHeaderRow)
{
    const auto& c = GetParam();
    // Sets the generator to 40 so the first insert gets ID 41; line NL numbers with 4 digits and
    // suffix /N.
    esegui(archivio, {QStringLiteral("INSERT INTO LINEE (NOME,NCIFRENUMDOC,ESTENSIONENUMERAZIONE) VALUES ('NL',4,'/N')"),
                      QStringLiteral("SET GENERATOR %1 TO 40").arg(QString::fromLatin1(c.generatore))});
    auto& d = creaDocF();
    QString id;
    // Type T'1 is stored with its apostrophe, which appears doubled in the SQL text.
    ASSERT_TRUE(c.inserisci(d, id, QStringLiteral("NL"), QDate(2025, 7, 15), QStringLiteral("T'1")));
    EXPECT_EQ(id, "41");
    EXPECT_EQ(riga(id), QStringLiteral("NL|2025-07-15|0001/N|T'1|1|") + zeri());
    ASSERT_TRUE(testiAttesi().contains(QString::fromLatin1(c.nome)));
    const TestoAtteso& atteso = testiAttesi()[QString::fromLatin1(c.nome)];
    // QueryAux3 holds the numbering query and QueryAux1 the last statement of the insert.
    EXPECT_EQ(d.QueryAux3.sql().lines(), atteso.numerazione);
    EXPECT_EQ(d.QueryAux1.sql().lines(), atteso.ultima);

    // The row is committed (seen by another connection) and numbering goes on.
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT NDOCUMENTO FROM ") + QString::fromLatin1(c.tabella) +
                                     QStringLiteral(" WHERE ID=41")),
              "0001/N");
    // An insert on the next day with an empty type gets ID 42, number 0002/N and a NULL type.
    ASSERT_TRUE(c.inserisci(d, id, QStringLiteral("NL"), QDate(2025, 7, 16), QString()));
    EXPECT_EQ(id, "42");
    EXPECT_EQ(riga(id), QStringLiteral("NL|2025-07-16|0002/N|<null>|1|") + zeri());
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

TEST_P(DocFTestata, FailingInsertShowsItsBoxAndReturnsFalse)
{
    const auto& c = GetParam();
    auto& d = creaDocF();
    QString id;
    // The line does not fit the column.
    EXPECT_FALSE(c.inserisci(d, id, QStringLiteral("LINEATROPPOLUNGA"), QDate(2025, 7, 15), QStringLiteral("T")));
    // The failed insert still leaves the generator value in id, though no row carries it.
    EXPECT_FALSE(id.isEmpty());   // the generator value stays
    EXPECT_EQ(messaggi->texts(), QStringList{"Errore interno: impossibile inserire un nuovo record"});
    EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
    // Errore.sql holds the failed statement with CRLF line ends, so it starts with the DDT insert
    // and contains the too-long line.
    EXPECT_EQ(QFile::exists(QStringLiteral("Errore.sql")), c.dumpSuErrore);
    if (c.dumpSuErrore) {
        QFile f(QStringLiteral("Errore.sql"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString testo = QString::fromLatin1(f.readAll());
        EXPECT_TRUE(testo.startsWith(QStringLiteral("INSERT INTO DDT (ID,LINEA,DATADOCUMENTO,NDOCUMENTO,\r\n")));
        EXPECT_TRUE(testo.contains(QStringLiteral("'LINEATROPPOLUNGA',\r\n")));
    }
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(c.tabella) +
                                  QStringLiteral(" WHERE ID=") + id),
              QStringList{"0"});
}

INSTANTIATE_TEST_SUITE_P(Casi, DocFTestata, ::testing::ValuesIn(casiTestata),
                         [](const ::testing::TestParamInfo<CasoTestata>& i) { return std::string(i.param.nome); });

TEST_F(DocF, DeliveryNoteWithoutNumbering)
{
    esegui(archivio, {QStringLiteral("INSERT INTO LINEE (NOME,NCIFRENUMDOC) VALUES ('NL',4)")});
    auto& d = creaDocF();
    // Adds NumDocDDT through the parameter form after the module is built; with it, a delivery
    // note is saved with no number.
    tabx->Inserisci(QStringLiteral("TBX"), QStringLiteral("NumDocDDT"), QString(), QStringLiteral("1"), QString(),
                    QString(), QString(), QString(), QString());
    QString id;
    ASSERT_TRUE(d.InserisciDDT(id, QStringLiteral("NL"), QDate(2025, 7, 15), QStringLiteral("B")));
    EXPECT_EQ(valore1(QStringLiteral("SELECT COALESCE(NDOCUMENTO,'<null>') FROM DDT WHERE ID=") + id), "<null>");
    // The goods-in note is always numbered.
    ASSERT_TRUE(d.InserisciDDTCar(id, QStringLiteral("NL"), QDate(2025, 7, 15), QStringLiteral("B")));
    EXPECT_EQ(valore1(QStringLiteral("SELECT NDOCUMENTO FROM DDTCAR WHERE ID=") + id), "0001");
}

// The caller gives the number, here with an apostrophe that is stored as is; the arguments come in
// the order number, date, line, type.
TEST_F(DocF, PurchaseInvoiceWithTheCallersNumber)
{
    auto& d = creaDocF();
    QString id;
    ASSERT_TRUE(d.InserisciFatturaCarNum(id, QStringLiteral("F'77"), QDate(2025, 2, 3), QStringLiteral("NL"),
                                         QStringLiteral("FA")));
    EXPECT_EQ(valore1(QStringLiteral("SELECT NDOCUMENTO || '|' || LINEA || '|' || DATADOCUMENTO || '|' || "
                                     "TIPODOCUMENTO FROM FATTURECAR WHERE ID=") +
                      id),
              "F'77|NL|2025-02-03|FA");
    // An empty number is written as NULL, without numbering.
    ASSERT_TRUE(d.InserisciFatturaCarNum(id, QString(), QDate(2025, 2, 3), QStringLiteral("NL"), QString()));
    EXPECT_EQ(valore1(QStringLiteral("SELECT COALESCE(NDOCUMENTO,'<null>') FROM FATTURECAR WHERE ID=") + id), "<null>");
}

TEST_F(DocF, TransportValuesAreWrittenNull)
{
    auto& d = creaDocF();
    QString id;
    // The header is inserted, then the transport update leaves the four columns NULL.
    ASSERT_TRUE(d.InserisciDDTDatiTrasporto(id, QStringLiteral("NL"), QDate(2025, 7, 15), QStringLiteral("B")));
    EXPECT_EQ(valore1(QStringLiteral("SELECT COALESCE(CAUSALETRASPORTO,'n') || COALESCE(TRASPORTOACURA,'n') || "
                                     "COALESCE(PORTO,'n') || COALESCE(LUOGODIPARTENZA,'n') FROM DDT WHERE ID=") +
                      id),
              "nnnn");
    // A failing header insert stops before the update: one box only.
    EXPECT_FALSE(d.InserisciDDTCarDatiTrasporto(id, QStringLiteral("LINEATROPPOLUNGA"), QDate(2025, 7, 15),
                                                QStringLiteral("B")));
    EXPECT_EQ(messaggi->boxes.size(), 1);
}

} // namespace
