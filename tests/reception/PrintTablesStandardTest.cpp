// Filling the standard layout: paging, every value rule on one rich order,
// the location source and line order, the hooks, and the failures.
#include "PrintTablesFixture.h"
#include "business/DMDittaF.h"
#include "business/DMDocF.h"
#include "foundation/TabX.h"
#include "fw/platform/Library.h"
#include <QFile>
#include <QSet>
#include <cmath>
#include <cstring>

namespace {

// Compared exactly with the box text, including its double blank.
const QString MsgRiversamento = QStringLiteral("Errore interno durante il riversamento dei dati nella  tabella temporanea di stampa");
// The marker that righe and testi give for NULL.
const QString Nul = QStringLiteral("<NULL>");

// Reads the whole file as Latin-1. A file that cannot be opened gives an empty string, so the
// startsWith and contains checks fail without crashing the test.
QString leggiFile(const QString& nome)
{
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(f.readAll());
}

using Coppia = std::pair<int, int>;

struct PrintTablesPages : PrintTablesFixture {
    // Turns the first two columns of each row into a (page, line) pair. As a set it ignores row
    // order; the COUNT(*) check covers the total.
    QSet<Coppia> coppie(const QString& sql)
    {
        QSet<Coppia> s;
        for (const QString& t : testi(sql)) s.insert({t.section('|', 0, 0).toInt(), t.section('|', 1, 1).toInt()});
        return s;
    }
};

// n is the number of order lines and r the lines per page.
struct PagingCase {
    int n;
    int r;
};
// Names the case in gtest failure output.
inline void PrintTo(const PagingCase& c, std::ostream* os) { *os << "N=" << c.n << " R=" << c.r; }

class PrintTablesPaging : public PrintTablesPages, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(PrintTablesPaging, EveryPageHasAHeaderAndExactlyRLines)
{
    const auto [n, r] = GetParam();
    ordineSemplice(50, n);
    auto t = nuoveTabelle(QStringLiteral("50"), r);
    ASSERT_TRUE(t->PopolaTabelle());
    EXPECT_TRUE(rec.boxes.isEmpty());

    // Pages are n/r rounded up, with at least one: n=26, r=25 gives (26+24)/25 = 2, and n=0 still
    // gives one page, because an empty order keeps its header.
    const int pagine = std::max(1, (n + r - 1) / r);
    QStringList attesiTestate;
    for (int p = 1; p <= pagine; ++p) attesiTestate << QString::number(p);
    EXPECT_EQ(testi(QStringLiteral("SELECT NPAGINA FROM ") + t->NomeTabellaTestate() + QStringLiteral(" ORDER BY NPAGINA")),
              attesiTestate);

    QSet<Coppia> righe, riempitivi;
    // The 0-based line i goes to page i/r+1, place i%r+1; for example i=25 with r=25 is page 2,
    // place 1.
    for (int i = 0; i < n; ++i) righe.insert({i / r + 1, i % r + 1});
    // ultime counts the lines on the last page: n=30, r=25 gives 5, so fillers take places 6..25
    // of page 2. n=25 gives 25 and no fillers. n=0 gives 0, so all 25 places of page 1 are
    // fillers.
    const int ultime = n - (pagine - 1) * r;
    for (int k = ultime + 1; k <= r; ++k) riempitivi.insert({pagine, k});
    // Real lines are told apart by their non-null article, and fillers by a NULL article with a
    // one-blank description.
    EXPECT_EQ(coppie(QStringLiteral("SELECT NPAGINA, NRIGA FROM ") + t->NomeTabellaRighe() + QStringLiteral(" WHERE CODICEARTICOLO IS NOT NULL")), righe);
    EXPECT_EQ(coppie(QStringLiteral("SELECT NPAGINA, NRIGA FROM ") + t->NomeTabellaRighe()
                     + QStringLiteral(" WHERE CODICEARTICOLO IS NULL AND DESCRIZIONE=' '")),
              riempitivi);
    // pages*r rows in all means that every page is full, the last one included.
    EXPECT_EQ(testi(QStringLiteral("SELECT COUNT(*) FROM ") + t->NomeTabellaRighe()), QStringList({QString::number(pagine * r)}));
    // The lines keep their order: line i of the order is at its place.
    if (n > 0) {
        // Line n sits at its computed place: n=26, r=25 gives page 2, place 1.
        EXPECT_EQ(testi(QStringLiteral("SELECT DESCRIZIONE FROM ") + t->NomeTabellaRighe() + QStringLiteral(" WHERE NPAGINA=%1 AND NRIGA=%2").arg((n - 1) / r + 1).arg((n - 1) % r + 1)),
                  QStringList({QStringLiteral("Riga %1").arg(n)}));
    }
}

// The cases are an empty order, exactly one page, one line over, a partial second page, and one
// line per page.
INSTANTIATE_TEST_SUITE_P(Cases, PrintTablesPaging,
                         ::testing::Values(PagingCase{0, 25}, PagingCase{25, 25}, PagingCase{26, 25}, PagingCase{30, 25},
                                           PagingCase{3, 1}),
                         [](const ::testing::TestParamInfo<PagingCase>& i) {
                             // Gives names such as N26_R25.
                             return "N" + std::to_string(i.param.n) + "_R" + std::to_string(i.param.r);
                         });

TEST_F(PrintTablesPages, DuplicatedStockRowsStillGiveWholePages)
{
    // Two stock rows of one article in the current warehouse and opening
    // make the line query return one row more than the order has lines.
    esegui(QStringLiteral("INSERT INTO PROGMAG (ID, MAGAZZINO, IDAPERTURA, CODICE, ESTENSIONE, UBICAZIONE) VALUES (99, 1, 1, 'ART001', NULL, 'DOPPIA')"));
    ordineSemplice(51, 2);
    auto t = nuoveTabelle(QStringLiteral("51"), 2);
    ASSERT_TRUE(t->PopolaTabelle());
    EXPECT_EQ(testi(QStringLiteral("SELECT NPAGINA FROM ") + t->NomeTabellaTestate() + QStringLiteral(" ORDER BY NPAGINA")),
              QStringList({"1", "2"}));
    EXPECT_EQ(testi(QStringLiteral("SELECT NPAGINA, COUNT(*) FROM ") + t->NomeTabellaRighe() + QStringLiteral(" GROUP BY NPAGINA")),
              QStringList({"1|2", "2|2"}));
}

// The current warehouse and opening are values, whatever they hold: an
// apostrophe neither breaks the line query nor changes it. Here the
// warehouse codes are text, as some companies keep them.
TEST_F(PrintTablesPages, CurrentWarehouseWithAnApostropheIsAValue)
{
    // A separate esegui commits the type change before the inserts that put text codes in the
    // column.
    esegui({QStringLiteral("ALTER TABLE PROGMAG ALTER MAGAZZINO TYPE VARCHAR(20)")});
    // Row 97 gives GIUSTA to warehouse D'A and row 98 gives ALTRA to warehouse 2, so a wrong match
    // shows up as the wrong location.
    esegui({QStringLiteral("INSERT INTO PROGMAG (ID, MAGAZZINO, IDAPERTURA, CODICE, ESTENSIONE, UBICAZIONE) VALUES (97, 'D''A', 1, 'ART001', NULL, 'GIUSTA')"),
            QStringLiteral("INSERT INTO PROGMAG (ID, MAGAZZINO, IDAPERTURA, CODICE, ESTENSIONE, UBICAZIONE) VALUES (98, '2', 1, 'ART001', NULL, 'ALTRA')")});
    ordineSemplice(52, 1);
    // In the second case the text is matched as a plain value. No stock row has it, so the one
    // line gets a NULL location.
    const struct {
        const char* nome;
        QString magazzino;
        QString ubicazione;   // of the one line
    } casi[] = {
        {"apostrofo", QStringLiteral("D'A"), QStringLiteral("GIUSTA")},
        {"testo che cambierebbe la condizione", QStringLiteral("9')OR('1'='1"), QStringLiteral("<NULL>")},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        moduli->magazzino = c.magazzino;
        auto t = nuoveTabelle(QStringLiteral("52"), 25);
        ASSERT_TRUE(t->PopolaTabelle());
        EXPECT_EQ(testi(QStringLiteral("SELECT UBICAZIONE FROM ") + t->NomeTabellaRighe() + QStringLiteral(" WHERE CODICEARTICOLO IS NOT NULL")),
                  QStringList{c.ubicazione});
        // Drops this case's tables before the next case prepares new ones.
        t->EliminaTabelle();
    }
}

// One order that exercises every value rule.
struct PrintTablesRichOrder : PrintTablesFixture {
    void SetUp() override
    {
        // The base SetUp must run first, so that the database and moduli exist.
        PrintTablesFixture::SetUp();
        // One committed transaction writes: a customer whose code and texts hold apostrophes; an
        // invoice holder C004 with some empty parts; order 60 with a delivery address; and three
        // lines. The lines are a full one, one with a NULL description and code 41, and NOSTOCK
        // without VAT code or stock.
        esegui({
            QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, NAZIONE, PI, CF, FAX, EMAIL) "
                           "VALUES ('D''01', 'L''Ape', 'Via dell''Orto 3', '40100', 'Bologna', 'BO', 'Italia', '12345678901', 'DPAPLA80A01A944X', NULL, 'ape@example.it')"),
            QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CAP, CITTA, PROVINCIA, NAZIONE) "
                           "VALUES ('C004', 'Holding dell''Est', NULL, '20100', NULL, 'MI', NULL)"),
            QStringLiteral("INSERT INTO ORDC (ID, LINEA, DATADOCUMENTO, NDOCUMENTO, TIPODOCUMENTO, CODICECLIENTE, CODICEINTESTATARIOFATT, "
                           "RAGSOCDEST, INDIRIZZODEST, CAPDEST, CITTADEST, PROVINCIADEST, NAZIONEDEST, "
                           "CAUSALETRASPORTO, DATAINIZIOTRASP, ORAINIZIOTRASP, TRASPORTOACURA, VETTORE, PORTO, LUOGODIPARTENZA, PESO, COLLI, ASPETTOBENI, "
                           "SPESETRASPORTO, SPESEIMBALLO, NOTE, FATTURATO, STAMPATO, SCARICATO, STATOCONTOTERZI, GENERARENOTEESENZIONE, "
                           "CODICEPAGAMENTO, DECORRENZAPAGAMENTO, CODICEBANCA, BANCA, CODICEBANCAABI, CODICESPORTELLOCAB, NCONTOCORRENTE, "
                           "AGENTE, DIVISA, CAMBIO, MOSTRAINVALUTA, TOTALEIMPONIBILE, DATACONSEGNA, SETTIMANACONSEGNA, OPERATORE, INFO1, INFO2, "
                           "PERSONARIFERIMENTO, TIPORICHIESTA, RIFNUMWEB, RIFDATAWEB) VALUES ("
                           "60, 'WEB', '2026-03-02', '0060/W', 'OW', 'D''01', 'C004', "
                           "'Magazzino dell''Angolo', 'Via Po 40', '10124', 'Torino', 'TO', NULL, "
                           "'VEN', '2026-03-05', '08:30', 'Vettore', 'V02', 'FR', 'SEDE', 3.25, 2, 'Scatola', "
                           "12.5, NULL, 'Suonare all''interno', 0, 0, 1, NULL, 0, "
                           "'BB30', '2026-04-01', 3, 'Banca dell''Adda', '03069', '01234', '000012345678', "
                           "1, 'EUR', 1.5, 0, 1234.56, '2026-03-10', 11, 1, 2.75, NULL, "
                           "'Sig. D''Amico', 'Sito web', 1060, '2026-03-01 18:42:37')"),
            QStringLiteral("INSERT INTO RIGHEORDC (CODICEDOCUMENTO, NRIGA, CODICEARTICOLO, ESTENSIONECODICE, CODICEARTICOLOCLIFOR, DESCRIZIONE, NUMERATA, UDM, "
                           "QUANTITAINCIFRE, QUANTITAINLETTERE, PREZZOUNITARIO, SCONTO, SCONTO2, SCONTO3, IMPORTO, CODIVA, QUANTITAINPREPARAZIONE, "
                           "QUANTITAINCONSEGNA, QUANTITAFATTURATA, QDISPCREAZ, NOTE, PERCPROVVIGIONE, AGENTE, SERIALE, UBICAZIONE, DATASCADENZA) VALUES ("
                           "60, 1, 'ART001', NULL, 'X''1', 'Penna l''ottima', NULL, 'PZ', 2.5, NULL, 0.123456, 10, NULL, NULL, 1.25, 22, 1.5, NULL, NULL, 7, "
                           "'nota d''una riga', 2.5, 1, 'SN''1', 'Z-9', '2027-01-31')"),
            QStringLiteral("INSERT INTO RIGHEORDC (CODICEDOCUMENTO, NRIGA, CODICEARTICOLO, ESTENSIONECODICE, DESCRIZIONE, UDM, QUANTITAINCIFRE, CODIVA, UBICAZIONE) "
                           "VALUES (60, 2, 'ART004', 'ROS', NULL, 'PZ', 4, 41, 'A-1')"),
            QStringLiteral("INSERT INTO RIGHEORDC (CODICEDOCUMENTO, NRIGA, CODICEARTICOLO, DESCRIZIONE, QUANTITAINCIFRE) "
                           "VALUES (60, 3, 'NOSTOCK', 'Senza giacenza', 1)"),
        });
    }
    // Gives the first header row, or an empty map when the table has none.
    QMap<QString, QString> testata(TStampaOrdCTabelle& t)
    {
        const auto r = righe(QStringLiteral("SELECT * FROM ") + t.NomeTabellaTestate());
        return r.isEmpty() ? QMap<QString, QString>() : r.first();
    }
    QList<QMap<QString, QString>> righeOrdine(TStampaOrdCTabelle& t)
    {
        // NRIGA<=3 keeps the order's three lines on page 1 and leaves out the fillers at places
        // 4..25.
        return righe(QStringLiteral("SELECT * FROM ") + t.NomeTabellaRighe() + QStringLiteral(" WHERE NRIGA<=3 ORDER BY NRIGA"));
    }
};

TEST_F(PrintTablesRichOrder, HeaderValuesFollowTheirRules)
{
    auto t = nuoveTabelle(QStringLiteral("60"));
    t->CheckMettiPrezzi = true;
    t->CheckMettiUbicazioni = false;
    ASSERT_TRUE(t->PopolaTabelle());
    EXPECT_TRUE(rec.boxes.isEmpty());

    // Wherever the order data held an apostrophe, the expected text has the acute accent instead:
    // L'Ape is expected as "L" + acuto + "Ape". CODICECLIENTE keeps its apostrophe.
    const QString acuto = QString(QChar(0x00B4));
    // RAGSOCDEST..NAZIONEDEST come from the invoice holder C004, and the order's own delivery
    // fields land in the DESTMERCE columns. Decimals print with a comma, and RIFORAWEB drops the
    // seconds of the web time to 00.
    const QMap<QString, QString> atteso = {
        {"NPAGINA", "1"}, {"DATADOCUMENTO", "02/03/2026"}, {"NDOCUMENTO", "0060/W"},
        // the raw rule keeps the true text
        {"CODICECLIENTE", "D'01"},
        // invoice holder: only its empty parts are NULL
        {"RAGSOCDEST", "Holding dell" + acuto + "Est"}, {"INDIRIZZODEST", Nul}, {"CAPDEST", "20100"}, {"CITTADEST", Nul},
        {"PROVINCIADEST", "MI"}, {"NAZIONEDEST", Nul},
        {"CAUSALETRASPORTO", "Vendita"}, {"DATAINIZIOTRASP", "05/03/2026"}, {"ORAINIZIOTRASP", "08:30"},
        {"TRASPORTOACURA", "Vettore"}, {"VETTORE", "Trasporti Veloci S.r.l."}, {"DESCRIZIONEPORTO", "Franco"},
        {"PESO", "3,25"}, {"COLLI", "2"}, {"ASPETTOBENI", "Scatola"}, {"SPESETRASPORTO", "12,5"}, {"SPESEIMBALLO", Nul},
        {"NOTE1", "Suonare all" + acuto + "interno"}, {"LUOGODIPARTENZA", "Sede di Milano"},
        {"FATTURATO", "0"}, {"STAMPATO", "0"}, {"SCARICATO", "1"}, {"TIPODOCUMENTO", "OW"},
        {"CODICEINTESTATARIOFATT", "C004"}, {"STATOCONTOTERZI", Nul}, {"GENERARENOTEESENZIONE", "0"},
        {"PAGAMENTO", "Bonifico bancario 30 gg d.f."}, {"DECORRENZAPAGAMENTO", "01/04/2026"}, {"CODICEBANCA", "3"},
        {"BANCA", "Banca dell" + acuto + "Adda"}, {"CODICEBANCAABI", "03069"}, {"CODICESPORTELLOCAB", "01234"},
        {"NCONTOCORRENTE", "000012345678"}, {"AGENTE", "Mario Verdi"}, {"DIVISA", "Euro"}, {"CAMBIO", "1,5"},
        {"MOSTRAINVALUTA", "0"}, {"TOTALEIMPONIBILE", "1234,56"}, {"DATACONSEGNA", "10/03/2026"},
        {"SETTIMANACONSEGNA", "11"}, {"OPERATORE", "Web"}, {"INFO1", "2,75"}, {"INFO2", Nul},
        {"PERSONARIFERIMENTO", "Sig. D" + acuto + "Amico"}, {"TIPORICHIESTA", "Sito web"}, {"RIFNUMWEB", "1060"},
        {"RIFDATAWEB", "01/03/2026"}, {"RIFORAWEB", "18:42:00"}, {"METTIPREZZI", "1"}, {"METTIUBICAZIONI", "0"},
        {"PI", "12345678901"}, {"CF", "DPAPLA80A01A944X"}, {"RAGSOC", "L" + acuto + "Ape"},
        {"INDIRIZZO", "Via dell" + acuto + "Orto 3"}, {"CAP", "40100"}, {"CITTA", "Bologna"}, {"PROVINCIA", "BO"},
        {"NAZIONE", "Italia"}, {"FAX", Nul}, {"EMAIL", "ape@example.it"}, {"NOTE2", Nul}, {"NOTE3", Nul},
        {"RAGSOCDESTMERCE", "Magazzino dell" + acuto + "Angolo"}, {"INDIRIZZODESTMERCE", "Via Po 40"},
        {"CAPDESTMERCE", "10124"}, {"CITTADESTMERCE", "Torino"}, {"PROVINCIADESTMERCE", "TO"}, {"NAZIONEDESTMERCE", Nul},
    };
    EXPECT_EQ(testata(*t), atteso);
}

TEST_F(PrintTablesRichOrder, FlagsAndNoInvoiceHolder)
{
    // Without an invoice holder all six DEST columns are NULL. Without a web date, both RIFDATAWEB
    // and RIFORAWEB are NULL.
    esegui(QStringLiteral("UPDATE ORDC SET CODICEINTESTATARIOFATT=NULL, RIFDATAWEB=NULL WHERE ID=60"));
    auto t = nuoveTabelle(QStringLiteral("60"));
    t->CheckMettiPrezzi = false;
    t->CheckMettiUbicazioni = true;
    ASSERT_TRUE(t->PopolaTabelle());
    const auto h = testata(*t);
    for (const char* c : {"RAGSOCDEST", "INDIRIZZODEST", "CAPDEST", "CITTADEST", "PROVINCIADEST", "NAZIONEDEST", "RIFDATAWEB", "RIFORAWEB"})
        EXPECT_EQ(h.value(QLatin1String(c)), Nul) << c;
    EXPECT_EQ(h.value("METTIPREZZI"), "0");
    EXPECT_EQ(h.value("METTIUBICAZIONI"), "1");
}

TEST_F(PrintTablesRichOrder, AnOrderWithoutHeaderRowStillGetsItsPage)
{
    // Order 61 has no header row and no lines. It still gets page 1 with NULL data, the flags at
    // 0, and five filler rows, one page at five per page.
    auto t = nuoveTabelle(QStringLiteral("61"), 5);
    ASSERT_TRUE(t->PopolaTabelle());
    const auto h = testata(*t);
    EXPECT_EQ(h.value("NPAGINA"), "1");
    EXPECT_EQ(h.value("RAGSOC"), Nul);
    EXPECT_EQ(h.value("METTIPREZZI"), "0");
    EXPECT_EQ(testi(QStringLiteral("SELECT COUNT(*) FROM ") + t->NomeTabellaRighe()), QStringList({"5"}));
}

TEST_F(PrintTablesRichOrder, LineValuesFollowTheirRules)
{
    auto t = nuoveTabelle(QStringLiteral("60"));
    ASSERT_TRUE(t->PopolaTabelle());
    const auto r = righeOrdine(*t);
    ASSERT_EQ(r.size(), 3);
    const QString acuto = QString(QChar(0x00B4));
    // UBICAZIONE is A01-01 from stock rather than the line's own Z-9; the settings test below
    // shows the switch. ALIQUOTA 22 comes from VAT code 22.
    const QMap<QString, QString> prima = {
        {"NPAGINA", "1"}, {"NRIGA", "1"}, {"CODICEARTICOLO", "ART001"}, {"ESTENSIONECODICE", Nul},
        {"CODICEARTICOLOCLIFOR", "X" + acuto + "1"}, {"DESCRIZIONE", "Penna l" + acuto + "ottima"}, {"NUMERATA", Nul},
        {"UDM", "PZ"}, {"QUANTITAINCIFRE", "2,5"}, {"QUANTITAINLETTERE", Nul}, {"PREZZOUNITARIO", "0,123456"},
        {"SCONTO", "10"}, {"SCONTO2", Nul}, {"SCONTO3", Nul}, {"IMPORTO", "1,25"}, {"CODIVA", "22"}, {"ALIQUOTA", "22"},
        {"QUANTITAINPREPARAZIONE", "1,5"}, {"QUANTITAINCONSEGNA", Nul}, {"QUANTITAFATTURATA", Nul}, {"QDISPCREAZ", "7"},
        {"NOTE4", "nota d" + acuto + "una riga"}, {"PERCPROVVIGIONE", "2,5"}, {"AGENTE", "1"},
        {"SERIALE", "SN" + acuto + "1"}, {"UBICAZIONE", "A01-01"}, {"DATASCADENZA", "31/01/2027"},
    };
    EXPECT_EQ(r[0], prima);
    // An empty description is one blank; the exempt code has rate 0.
    EXPECT_EQ(r[1].value("DESCRIZIONE"), " ");
    EXPECT_EQ(r[1].value("ESTENSIONECODICE"), "ROS");
    EXPECT_EQ(r[1].value("ALIQUOTA"), "0");
    EXPECT_EQ(r[1].value("UBICAZIONE"), "A02-03");
    // No stock row and no VAT code: NULL location and rate, still written.
    EXPECT_EQ(r[2].value("CODICEARTICOLO"), "NOSTOCK");
    EXPECT_EQ(r[2].value("UBICAZIONE"), Nul);
    EXPECT_EQ(r[2].value("ALIQUOTA"), Nul);
}

// An empty gestione or ordinamento means that setting is left unwritten in TABX.
struct OrdineCase {
    const char* gestione;
    const char* ordinamento;
    const char* articoli;     // codes in printed order
    const char* ubicazioni;   // locations in printed order
};
inline void PrintTo(const OrdineCase& c, std::ostream* os)
{
    *os << "GestioneUbicazioni='" << c.gestione << "' StampaOrdinamentoRigheOrdC='" << c.ordinamento << "'";
}

class PrintTablesRichOrderSettings : public PrintTablesRichOrder, public ::testing::WithParamInterface<OrdineCase> {};

TEST_P(PrintTablesRichOrderSettings, LocationSourceAndLineOrder)
{
    const OrdineCase c = GetParam();
    // Each TABX row is written only when its text is non-empty, so the last case runs with the
    // defaults of the demo data.
    if (*c.gestione) impostaTabX(QStringLiteral("GestioneUbicazioni"), QString::fromLatin1(c.gestione));
    if (*c.ordinamento) impostaTabX(QStringLiteral("StampaOrdinamentoRigheOrdC"), QString::fromLatin1(c.ordinamento));
    auto t = nuoveTabelle(QStringLiteral("60"));
    ASSERT_TRUE(t->PopolaTabelle());
    QStringList art, ubi;
    for (const auto& r : righeOrdine(*t)) {
        art << r.value("CODICEARTICOLO");
        ubi << r.value("UBICAZIONE");
    }
    EXPECT_EQ(art.join(','), QString::fromLatin1(c.articoli));
    EXPECT_EQ(ubi.join(','), QString::fromLatin1(c.ubicazioni));
}

// With gestione 1 the line's own location prints, as Z-9 and A-1; with 0 the stock location
// prints. With ordinamento 1 the lines sort by the printed location, NULL first: NOSTOCK, then A-1
// before Z-9.
INSTANTIATE_TEST_SUITE_P(
    Settings, PrintTablesRichOrderSettings,
    ::testing::Values(OrdineCase{"0", "0", "ART001,ART004,NOSTOCK", "A01-01,A02-03,<NULL>"},
                      OrdineCase{"1", "0", "ART001,ART004,NOSTOCK", "Z-9,A-1,<NULL>"},
                      OrdineCase{"0", "1", "NOSTOCK,ART001,ART004", "<NULL>,A01-01,A02-03"},
                      OrdineCase{"1", "1", "NOSTOCK,ART004,ART001", "<NULL>,A-1,Z-9"},
                      // an absent setting counts as off
                      OrdineCase{"", "", "ART001,ART004,NOSTOCK", "A01-01,A02-03,<NULL>"}),
    [](const ::testing::TestParamInfo<OrdineCase>& i) {
        // Gives names such as Gestione1Ordinamento0 or GestioneAssenteOrdinamentoAssente.
        return std::string("Gestione") + (*i.param.gestione ? i.param.gestione : "Assente") + "Ordinamento"
               + (*i.param.ordinamento ? i.param.ordinamento : "Assente");
    });

TEST_F(PrintTablesRichOrder, HooksDecodeRateAndPayment)
{
    // Id 4 gates the rate hook, as the crash test below shows, and id 6 the payment hook.
    moduli->hookAbilitati = {{4, true}, {6, true}};
    moduli->pagamentoEst = [](const QString& c) { return c == "BB30" ? QStringLiteral("Pag. d'uso") : QString(); };
    moduli->aliquotaEst = [](const QString& c) { return c == "22" ? QStringLiteral("21,5") : QString(); };
    auto t = nuoveTabelle(QStringLiteral("60"));
    ASSERT_TRUE(t->PopolaTabelle());
    EXPECT_EQ(testata(*t).value("PAGAMENTO"), "Pag. d" + QString(QChar(0x00B4)) + "uso");
    const auto r = righeOrdine(*t);
    EXPECT_EQ(r[0].value("ALIQUOTA"), "21,5");
    // An empty answer from the hook gives NULL, not the rate 0 that code 41 has without the hook.
    EXPECT_EQ(r[1].value("ALIQUOTA"), Nul);   // the hook knows nothing of 41
    EXPECT_EQ(r[2].value("ALIQUOTA"), Nul);   // no code: no call
    EXPECT_TRUE(moduli->chiamateHook.contains("aliquota 22"));
    EXPECT_TRUE(moduli->chiamateHook.contains("aliquota 41"));
    EXPECT_FALSE(moduli->chiamateHook.contains("aliquota "));

    // Payment hook on, order without payment code: NULL, and no call.
    esegui(QStringLiteral("UPDATE ORDC SET CODICEPAGAMENTO=NULL WHERE ID=60"));
    // esegui committed on another attachment. Committing tr1 ends its snapshot, so the refill on
    // the same tables reads the order without payment code.
    moduli->tr1.commit();
    moduli->chiamateHook.clear();
    ASSERT_TRUE(t->PopolaTabelle());
    EXPECT_EQ(testata(*t).value("PAGAMENTO"), Nul);
    EXPECT_FALSE(moduli->chiamateHook.contains("pagamento "));
}

TEST_F(PrintTablesRichOrder, FailingLineInsertLeavesTheTablesEmpty)
{
    // 70000 does not fit the row table's Smallint CODIVA.
    esegui(QStringLiteral("UPDATE RIGHEORDC SET CODIVA=70000 WHERE CODICEDOCUMENTO=60 AND NRIGA=2"));
    auto t = nuoveTabelle(QStringLiteral("60"));
    EXPECT_FALSE(t->PopolaTabelle());
    // Exactly one box: the failure ends the fill with no further messages.
    ASSERT_EQ(rec.texts(), QStringList({MsgRiversamento}));
    EXPECT_EQ(rec.boxes[0].icon, fw::ui::Icon::Error);
    // The header row written before the failing line is not left behind either.
    EXPECT_EQ(testi(QStringLiteral("SELECT COUNT(*) FROM ") + t->NomeTabellaTestate()), QStringList({"0"}));
    EXPECT_EQ(testi(QStringLiteral("SELECT COUNT(*) FROM ") + t->NomeTabellaRighe()), QStringList({"0"}));
    const QString dump = leggiFile(QStringLiteral("Errore.sql"));
    // Errore.sql holds the failing insert, one column or value per CRLF-ended line, closing with
    // "NULL)". The code goes in as the quoted text '70000'.
    EXPECT_TRUE(dump.startsWith(QStringLiteral("INSERT INTO ") + t->NomeTabellaRighe() + QStringLiteral(" (NPAGINA,NRIGA,\r\n")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\r\n'70000',\r\n")));
    EXPECT_TRUE(dump.endsWith(QStringLiteral("NULL)\r\n")));

    // The next fill of a sound order works on the same tables.
    rec.clear();
    esegui(QStringLiteral("UPDATE RIGHEORDC SET CODIVA=22 WHERE CODICEDOCUMENTO=60 AND NRIGA=2"));
    // The fix was committed on another attachment; committing tr1 lets the second fill read it.
    moduli->tr1.commit();
    EXPECT_TRUE(t->PopolaTabelle());
    EXPECT_TRUE(rec.boxes.isEmpty());
}

TEST_F(PrintTablesRichOrder, FailingHeaderInsertStopsBeforeTheLines)
{
    // Nine characters do not fit NDOCUMENTO Varchar(8).
    esegui(QStringLiteral("UPDATE ORDC SET NDOCUMENTO='123456789' WHERE ID=60"));
    auto t = nuoveTabelle(QStringLiteral("60"));
    EXPECT_FALSE(t->PopolaTabelle());
    EXPECT_EQ(rec.texts(), QStringList({MsgRiversamento}));
    // The dump is the header insert, and the row table stays empty, so no line insert was tried.
    EXPECT_TRUE(leggiFile(QStringLiteral("Errore.sql")).startsWith(QStringLiteral("INSERT INTO ") + t->NomeTabellaTestate() + QStringLiteral(" (NPAGINA,DATADOCUMENTO,\r\n")));
    EXPECT_EQ(testi(QStringLiteral("SELECT COUNT(*) FROM ") + t->NomeTabellaRighe()), QStringList({"0"}));
}

TEST_F(PrintTablesRichOrder, AnErrorOutsideTheInsertsFailsTheFillAndUndoesIt)
{
    moduli->hookAbilitati = {{4, true}};
    moduli->aliquotaEst = [](const QString&) -> QString { throw std::runtime_error("hook crashed"); };
    QString base;
    {
        auto t = nuoveTabelle(QStringLiteral("60"));
        // The name is kept outside the scope because the table object is gone by the time the
        // catalog is checked.
        base = t->NomeTabelleAppoggio;
        EXPECT_FALSE(t->PopolaTabelle());
        // The box carries the thrown exception's own text.
        EXPECT_EQ(rec.texts(), QStringList({QStringLiteral("hook crashed")}));
        EXPECT_EQ(rec.boxes[0].icon, fw::ui::Icon::Error);
        // The header rows written before the failure are not left behind.
        EXPECT_EQ(testi(QStringLiteral("SELECT COUNT(*) FROM ") + t->NomeTabellaTestate()), QStringList({"0"}));
    }
    // The owner went without its closing: its tables went with it.
    EXPECT_FALSE(esisteTabella(base + QStringLiteral("_T")));
    EXPECT_FALSE(esisteTabella(base + QStringLiteral("_R")));
}

// Through the program's own modules: the parameter form, the documents
// module with its warehouse module, and the company module's hooks routed to
// an in-process hook library.
extern "C" int printTablesDecodificaProva(int, const char* codice, char* buffer)
{
    const char* risposta = nullptr;
    if (std::strcmp(buffer, "Aliquota") == 0 && std::strcmp(codice, "22") == 0) risposta = "21,5";
    if (std::strcmp(buffer, "Descrizione") == 0 && std::strcmp(codice, "BB30") == 0) risposta = "Bonifico 30";
    if (!risposta) return 0;
    std::memcpy(buffer, risposta, std::strlen(risposta));
    return int(std::strlen(risposta));
}

TEST_F(PrintTablesRichOrder, ThroughTheProgramModules)
{
    testsupport::ensureApp();
    fw::platform::FakeLibrary hook;
    // Registers the function under the export Decodifica of HookProva.dll, so a Library lookup of
    // that name finds it in this process.
    hook.exports["Decodifica"] = reinterpret_cast<void*>(&printTablesDecodificaProva);
    fw::platform::Library::registerFake(QStringLiteral("HookProva.dll"), hook);
    // Hook ids 4 and 6 both point to the same function, with STATUS 1. GestioneUbicazioni 1 makes
    // the line's own location Z-9 print.
    esegui({QStringLiteral("INSERT INTO CHIAMATEESTERNE (ID, STATUS, NOMEDLL, NOMEFUNZIONE) VALUES (4, 1, 'HookProva.dll', 'Decodifica')"),
            QStringLiteral("INSERT INTO CHIAMATEESTERNE (ID, STATUS, NOMEDLL, NOMEFUNZIONE) VALUES (6, 1, 'HookProva.dll', 'Decodifica')"),
            QStringLiteral("UPDATE TABX SET TESTO='1' WHERE NOME='GestioneUbicazioni'")});

    // The parameter form opens its own connection to the test file as user 1. The documents module
    // gets the company module, which routes the hooks.
    TTabXForm tabx(nullptr, 3);
    tabx.IBDatabase1->setDatabaseName(path);
    tabx.IBDatabase1->connect();
    tabx.SetUserPerNum(1);
    TDataModuleDocF docF(nullptr, &tabx);
    TDataModuleDittaF dittaF(nullptr, &tabx);
    docF.SetPDittaF(&dittaF);
    {
        // The documents module takes ModuliProva's place as the tables' module.
        TStampaOrdCTabelle t(&docF);
        t.IDOrdine = QStringLiteral("60");
        ASSERT_TRUE(t.PreparaTabelle());
        // The base name comes from the program modules for user 1.
        EXPECT_EQ(t.NomeTabelleAppoggio, QStringLiteral("TMP_ST_USER1_1"));
        ASSERT_TRUE(t.PopolaTabelle());
        EXPECT_EQ(testata(t).value("PAGAMENTO"), "Bonifico 30");
        const auto r = righeOrdine(t);
        ASSERT_EQ(r.size(), 3);
        EXPECT_EQ(r[0].value("ALIQUOTA"), "21,5");
        EXPECT_EQ(r[0].value("UBICAZIONE"), "Z-9");
        // Dropped explicitly while the object is alive, which the test requires to succeed.
        EXPECT_TRUE(t.EliminaTabelle());
    }
    // Unregistering keeps later tests from finding this hook under that name.
    fw::platform::Library::unregisterFake(QStringLiteral("HookProva.dll"));
    // On failure, the output lists the texts of any boxes raised.
    EXPECT_TRUE(rec.boxes.isEmpty()) << rec.texts().join('\n').toStdString();
}

} // namespace
