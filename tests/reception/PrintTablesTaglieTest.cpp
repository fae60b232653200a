// Filling the size-grid layout: the half-size grid, operative size sets,
// paging by articles, a failed row, the header and the dump files.
#include "PrintTablesFixture.h"
#include <QFile>

namespace {

const QString Nul = QStringLiteral("<NULL>");
// The size-grid layout has separate texts for a failing row table and a failing header table.
const QString MsgRighe = QStringLiteral("Errore interno durante il popolamento della tabella righe di appoggio per la stampa");
const QString MsgTestate = QStringLiteral("Errore interno durante il popolamento della tabella testate di appoggio per la stampa");

QString leggiFile(const QString& nome)
{
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(f.readAll());
}

// Pads to two digits, so 1 gives "01" and 24 gives "24", as the TAGLIA01 and T01 column names
// need.
QString nn(int j) { return QStringLiteral("%1").arg(j, 2, 10, QLatin1Char('0')); }

struct PrintTablesSizeGrid : PrintTablesFixture {
    void SetUp() override
    {
        PrintTablesFixture::SetUp();
        // Set before any nuoveTabelle call, so that the tables are prepared in the size-grid
        // layout.
        moduli->modello = QStringLiteral("ZELT2012");
        esegui(QStringLiteral("INSERT INTO ORDC (ID, LINEA, DATADOCUMENTO, NDOCUMENTO, CODICECLIENTE, NOTE, VETTORE, CAUSALETRASPORTO, "
                              "DATAINIZIOTRASP, ORAINIZIOTRASP, TRASPORTOACURA, PORTO, PESO, COLLI, ASPETTOBENI, OPERATORE, INFO1, INFO2, "
                              "RAGSOCDEST, INDIRIZZODEST, CAPDEST, CITTADEST, PROVINCIADEST, NAZIONEDEST) VALUES "
                              "(70, 'WEB', '2026-03-02', '0070/W', 'C002', 'Consegna dall''ingresso', 'V01', 'VEN', "
                              "'2026-03-25', '09:00', 'Mittente', 'AS', 3.5, NULL, 'Cartoni', 1, 2.5, NULL, "
                              "'Negozio dell''Angolo', 'Via Po 40', '10124', 'Torino', 'TO', 'Italia')"));
    }
    // Each linea takes the next line number of order 70, starting at 1 in every test, since the
    // fixture is new per test.
    int riga = 0;
    // An empty estensione writes NULL. Apostrophes in the description are doubled for the SQL
    // text; the article and extension go in as they are.
    void linea(const QString& articolo, const QString& estensione, double quantita, const QString& descrizione = QStringLiteral("Articolo"))
    {
        ++riga;
        esegui(QStringLiteral("INSERT INTO RIGHEORDC (CODICEDOCUMENTO, NRIGA, CODICEARTICOLO, ESTENSIONECODICE, DESCRIZIONE, QUANTITAINCIFRE) "
                              "VALUES (70, %1, '%2', %3, '%4', %5)")
                   .arg(riga)
                   .arg(articolo, estensione.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + estensione + QLatin1Char('\''),
                        QString(descrizione).replace(QLatin1Char('\''), QStringLiteral("''")))
                   .arg(quantita));
    }
    // Writes one TAGLIEOPERATIVE row per label, numbered from 1, with label i paired to
    // estensioni[i], so estensioni needs at least as many entries as etichette. Only the labels
    // have their apostrophes doubled.
    void insieme(const QString& codice, const QStringList& etichette, const QStringList& estensioni)
    {
        QStringList s;
        for (int i = 0; i < etichette.size(); ++i)
            s << QStringLiteral("INSERT INTO TAGLIEOPERATIVE (CODICE, NRIGA, DESCRIZIONE1, DESCRIZIONE2) VALUES ('%1', %2, '%3', '%4')")
                     .arg(codice)
                     .arg(i + 1)
                     .arg(QString(etichette[i]).replace(QLatin1Char('\''), QStringLiteral("''")), estensioni[i]);
        esegui(s);
    }
    // CLASSIFICAZIONE5 gets the code passed as insieme, or NULL when it is empty.
    void articolo(int id, const QString& codice, const QString& estensione, const QString& insieme)
    {
        esegui(QStringLiteral("INSERT INTO ANAMAG (ID, CODICE, ESTENSIONE, DESCRIZIONE1, CLASSIFICAZIONE5) VALUES (%1, '%2', %3, 'Articolo', %4)")
                   .arg(id)
                   .arg(codice, estensione.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + estensione + QLatin1Char('\''),
                        insieme.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + insieme + QLatin1Char('\'')));
    }
    QList<QMap<QString, QString>> righeStampa(TStampaOrdCTabelle& t)
    {
        return righe(QStringLiteral("SELECT * FROM ") + t.NomeTabellaRighe() + QStringLiteral(" ORDER BY NPAGINA, NRIGA"));
    }
    // The 24 size labels and quantities of one printed row.
    static QStringList etichette(const QMap<QString, QString>& r)
    {
        QStringList l;
        for (int j = 1; j <= 24; ++j) l << r.value(QStringLiteral("TAGLIA") + nn(j));
        return l;
    }
    static QStringList quantita(const QMap<QString, QString>& r)
    {
        QStringList l;
        for (int j = 1; j <= 24; ++j) l << r.value(QStringLiteral("T") + nn(j));
        return l;
    }
};

TEST_F(PrintTablesSizeGrid, HalfSizeGridFromTheSmallestSize)
{
    linea("SCARPA", "365", 2, "Scarpa dell'anno");
    linea("SCARPA", "370", 3);
    linea("SCARPA", "380", 1);
    linea("SCARPA", "370", 1);
    auto t = nuoveTabelle(QStringLiteral("70"));
    ASSERT_TRUE(t->PopolaTabelle());
    EXPECT_TRUE(rec.boxes.isEmpty());

    const auto r = righeStampa(*t);
    // All four lines of the one article fold into one printed row.
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].value("NPAGINA"), "1");
    EXPECT_EQ(r[0].value("NRIGA"), "1");
    EXPECT_EQ(r[0].value("CODICEARTICOLO"), "SCARPA");
    // The grid starts at the smallest size 365, labelled 36. Its 24 columns run 36, 1/2, 37, 1/2 …
    // 47, 1/2, one per half size. So 365 lands in column 1, 370 in column 2 with 3+1=4, and 380 in
    // column 4, for 7 pieces.
    EXPECT_EQ(r[0].value("TAGLIA"), "36");
    QStringList attese;
    for (int k = 36; k <= 47; ++k) attese << QString::number(k) << "1/2";
    EXPECT_EQ(etichette(r[0]), attese);
    QStringList q(24, Nul);
    q[1] = "2";
    q[2] = "4";
    q[4] = "1";
    EXPECT_EQ(quantita(r[0]), q);
    EXPECT_EQ(r[0].value("TOTALEPEZZI"), "7");
}

TEST_F(PrintTablesSizeGrid, ArticleWithoutSizes)
{
    linea("BORSA", "", 3, "Borsa");
    linea("BORSA", "", 2, "Borsa");
    auto t = nuoveTabelle(QStringLiteral("70"));
    ASSERT_TRUE(t->PopolaTabelle());
    const auto r = righeStampa(*t);
    ASSERT_EQ(r.size(), 1);
    // With no sizes at all, the grid still starts at 36. Every quantity is NULL, but the total
    // still counts the 3+2 pieces.
    EXPECT_EQ(r[0].value("TAGLIA"), "36");
    EXPECT_EQ(quantita(r[0]), QStringList(24, Nul));
    EXPECT_EQ(r[0].value("TOTALEPEZZI"), "5");
}

TEST_F(PrintTablesSizeGrid, OperativeSetOfTenSizes)
{
    QStringList et, est;
    for (int i = 1; i <= 10; ++i) {
        // The first label holds an apostrophe, to show it is stored unchanged.
        et << (i == 1 ? QStringLiteral("S'1") : QStringLiteral("E%1").arg(i));
        est << QString::number(100 + i);
    }
    insieme("DIECI", et, est);
    articolo(100, "MAGLIA", "101", "DIECI");
    articolo(101, "MAGLIA", "105", "DIECI");
    linea("MAGLIA", "101", 1);
    linea("MAGLIA", "105", 2);
    auto t = nuoveTabelle(QStringLiteral("70"));
    ASSERT_TRUE(t->PopolaTabelle());
    EXPECT_TRUE(rec.boxes.isEmpty());
    const auto r = righeStampa(*t);
    ASSERT_EQ(r.size(), 1);
    // An operative set prints 0 in TAGLIA instead of a starting size.
    EXPECT_EQ(r[0].value("TAGLIA"), "0");
    QStringList attese = et;
    while (attese.size() < 24) attese << QString();
    EXPECT_EQ(etichette(r[0]), attese);   // the apostrophe is kept as it is
    QStringList q(24, Nul);
    q[0] = "1";
    // Extensions 101 and 105 are sizes 1 and 5 of the set, so they fill columns 0 and 4.
    q[4] = "2";
    EXPECT_EQ(quantita(r[0]), q);
    EXPECT_EQ(r[0].value("TOTALEPEZZI"), "3");
}

TEST_F(PrintTablesSizeGrid, OperativeSetOfMoreThan24SizesStopsAt24)
{
    QStringList et, est;
    for (int i = 1; i <= 30; ++i) {
        et << QStringLiteral("M%1").arg(i);
        est << QString::number(200 + i);
    }
    insieme("TRENTA", et, est);
    // The article has no extension in ANAMAG and still carries the set.
    articolo(100, "GIACCA", "", "TRENTA");
    linea("GIACCA", "224", 5);
    linea("GIACCA", "226", 9);
    auto t = nuoveTabelle(QStringLiteral("70"));
    ASSERT_TRUE(t->PopolaTabelle());
    EXPECT_TRUE(rec.boxes.isEmpty());
    const auto r = righeStampa(*t);
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(etichette(r[0]), et.mid(0, 24));
    // Extension 224 is the 24th size, the last column. 226 falls beyond the grid, yet its 9 pieces
    // still count in the total of 14.
    EXPECT_EQ(r[0].value("T24"), "5");
    EXPECT_EQ(r[0].value("TOTALEPEZZI"), "14");
}

TEST_F(PrintTablesSizeGrid, MoreArticlesThanRowsPerPageContinueOnTheNextPage)
{
    for (const char* a : {"A1", "A2", "A3", "A4", "A5"}) linea(a, "360", 1);
    auto t = nuoveTabelle(QStringLiteral("70"), 2);
    ASSERT_TRUE(t->PopolaTabelle());
    // At two articles per page, five articles take three pages and the last page holds only A5,
    // with no fillers.
    EXPECT_EQ(testi(QStringLiteral("SELECT NPAGINA, NRIGA, CODICEARTICOLO FROM ") + t->NomeTabellaRighe() + QStringLiteral(" ORDER BY NPAGINA, NRIGA")),
              QStringList({"1|1|A1", "1|2|A2", "2|1|A3", "2|2|A4", "3|1|A5"}));
    // Only one header row is expected, however many pages the rows take.
    EXPECT_EQ(testi(QStringLiteral("SELECT NPAGINA FROM ") + t->NomeTabellaTestate()), QStringList({"1"}));
}

TEST_F(PrintTablesSizeGrid, ARowThatOverflowsLetsTheNextArticlesThrough)
{
    linea("A1", "360", 123456);   // six digits do not fit T01 VARCHAR(5)
    linea("A2", "360", 4);
    auto t = nuoveTabelle(QStringLiteral("70"));
    EXPECT_FALSE(t->PopolaTabelle());
    EXPECT_EQ(rec.texts(), QStringList({MsgRighe}));
    EXPECT_EQ(rec.boxes[0].icon, fw::ui::Icon::Error);
    // The dump of this layout goes to errore.sql, and the whole failing insert is in it.
    const QString dump = leggiFile(QStringLiteral("errore.sql"));
    EXPECT_TRUE(dump.startsWith(QStringLiteral("INSERT INTO ") + t->NomeTabellaRighe() + QStringLiteral(" (NPAGINA,NRIGA,\r\n")));
    EXPECT_TRUE(dump.contains(QStringLiteral("'123456',")));

    // The next article was written (pending in the form's transaction).
    t->QueryAux2.close();
    t->QueryAux2.sql().clear();
    t->QueryAux2.sql() << QStringLiteral("SELECT NPAGINA, NRIGA, CODICEARTICOLO, T01 FROM ") + t->NomeTabellaRighe();
    t->QueryAux2.open();
    ASSERT_EQ(t->QueryAux2.recordCount(), 1);
    // A2 has place 2: the failed A1 row still used place 1.
    EXPECT_EQ(t->QueryAux2.field(1)->asString(), "2");
    EXPECT_EQ(t->QueryAux2.field(2)->asString(), "A2");
    EXPECT_EQ(t->QueryAux2.field(3)->asString(), "4");
    t->QueryAux2.close();

    // The tables still go away.
    EXPECT_TRUE(t->EliminaTabelle());
    EXPECT_FALSE(esisteTabella(t->NomeTabellaRighe()));
}

TEST_F(PrintTablesSizeGrid, HeaderRowWithDateAndNumbersWrittenRight)
{
    linea("A1", "360", 1);
    linea("A2", "370", 1);
    auto t = nuoveTabelle(QStringLiteral("70"));
    ASSERT_TRUE(t->PopolaTabelle());
    const auto h = righe(QStringLiteral("SELECT * FROM ") + t->NomeTabellaTestate());
    ASSERT_EQ(h.size(), 1);
    const QString acuto = QString(QChar(0x00B4));
    // The vettore and porto codes are decoded to descriptions. COLLI prints 0 where the order
    // holds NULL. OPERATORE keeps its code, with its description in a column of its own.
    const QMap<QString, QString> atteso = {
        {"NPAGINA", "1"}, {"NDOCUMENTO", "0070/W"}, {"DATADOCUMENTO", "02/03/2026"},
        {"NOTE1", "Consegna dall" + acuto + "ingresso"}, {"DESCRIZIONEVETTORE", "Corriere Espresso Nord"},
        {"CAUSALETRASPORTO", "Vendita"}, {"DATAINIZIOTRASP", "25/03/2026"}, {"ORAINIZIOTRASP", "09:00"},
        {"TRASPORTOACURA", "Mittente"}, {"PORTO", "Assegnato"}, {"PESO", "3,5"}, {"COLLI", "0"},
        {"ASPETTOBENI", "Cartoni"}, {"OPERATORE", "1"}, {"OPERATOREDESCRIZIONE", "Web"}, {"INFO1", "2,5"}, {"INFO2", Nul},
        {"CODICECLIENTE", "C002"}, {"PI", "09876543210"}, {"RAGSOC", "L" + acuto + "Angolo della Carta"},
        {"INDIRIZZO", "Corso Italia 5"}, {"CAP", "10121"}, {"CITTA", "Torino"}, {"PROVINCIA", "TO"}, {"NAZIONE", "Italia"},
        {"RAGSOCDEST", "Negozio dell" + acuto + "Angolo"}, {"INDIRIZZODEST", "Via Po 40"}, {"CAPDEST", "10124"},
        {"CITTADEST", "Torino"}, {"PROVINCIADEST", "TO"}, {"NAZIONEDEST", "Italia"},
    };
    EXPECT_EQ(h[0], atteso);

    // "query.sql" holds the last article's row query.
    const QString q = leggiFile(QStringLiteral("query.sql"));
    // The last article is A2, size 370. Each size becomes a summing subquery column, T1 being the
    // first.
    EXPECT_TRUE(q.startsWith(QStringLiteral("SELECT DISTINCT\r\n R.CODICEARTICOLO,R.DESCRIZIONE AS DESCRIZIONE ,(SELECT SUM(S.QUANTITAINCIFRE) FROM RIGHEORDC AS S WHERE S.CODICEARTICOLO=R.CODICEARTICOLO AND S.ESTENSIONECODICE='370' AND S.CODICEDOCUMENTO=R.CODICEDOCUMENTO AND S.CODICEARTICOLO='A2' GROUP BY S.ESTENSIONECODICE) AS T1,")));
    // The query lines end with CRLF and filter on this document and article.
    EXPECT_TRUE(q.endsWith(QStringLiteral(" FROM RIGHEORDC as R\r\n WHERE R.CODICEDOCUMENTO='70' AND R.CODICEARTICOLO='A2'\r\n")));
}

TEST_F(PrintTablesSizeGrid, WithoutArticlesOnlyTheHeaderAndItsQuery)
{
    auto t = nuoveTabelle(QStringLiteral("70"));
    ASSERT_TRUE(t->PopolaTabelle());
    // With no lines, the header is still written. Nothing then overwrites query.sql after the
    // header query, so it holds that query.
    EXPECT_EQ(testi(QStringLiteral("SELECT COUNT(*) FROM ") + t->NomeTabellaTestate()), QStringList({"1"}));
    EXPECT_EQ(testi(QStringLiteral("SELECT COUNT(*) FROM ") + t->NomeTabellaRighe()), QStringList({"0"}));
    const QString q = leggiFile(QStringLiteral("query.sql"));
    EXPECT_TRUE(q.startsWith(QStringLiteral("SELECT NDOCUMENTO,T.DATADOCUMENTO,T.NOTE AS NOTE1,")));
    EXPECT_TRUE(q.endsWith(QStringLiteral("LEFT JOIN OPERATOR as O ON T.OPERATORE=O.CODICE\r\n WHERE T.ID='70'\r\n")));
}

TEST_F(PrintTablesSizeGrid, FailingHeaderStillWritesTheRows)
{
    // Unlike the standard layout, a failing header here leaves the row fill to go on.
    esegui(QStringLiteral("UPDATE ORDC SET OPERATORE=70000 WHERE ID=70"));   // beyond the header's SMALLINT
    linea("A1", "360", 1);
    auto t = nuoveTabelle(QStringLiteral("70"));
    EXPECT_FALSE(t->PopolaTabelle());
    EXPECT_EQ(rec.texts(), QStringList({MsgTestate}));
    EXPECT_TRUE(leggiFile(QStringLiteral("errore.sql")).startsWith(QStringLiteral("INSERT INTO ") + t->NomeTabellaTestate()));
    t->QueryAux2.sql().clear();
    t->QueryAux2.sql() << QStringLiteral("SELECT COUNT(*) FROM ") + t->NomeTabellaRighe();
    t->QueryAux2.open();
    // One row is written, and it is uncommitted in the form's transaction, so it is read through
    // QueryAux2.
    EXPECT_EQ(t->QueryAux2.field(0)->asInteger(), 1);
    t->QueryAux2.close();
}

struct AvvisoCase {
    const char* nome;
    std::function<void(PrintTablesSizeGrid&)> prepara;
    // An empty avviso means the case must raise no box at all.
    const char* avviso;   // empty: none
};
inline void PrintTo(const AvvisoCase& c, std::ostream* os) { *os << c.nome; }

class PrintTablesSizeGridWarnings : public PrintTablesSizeGrid, public ::testing::WithParamInterface<AvvisoCase> {};

TEST_P(PrintTablesSizeGridWarnings, WarningsDoNotStopTheFill)
{
    const AvvisoCase& c = GetParam();
    c.prepara(*this);
    auto t = nuoveTabelle(QStringLiteral("70"));
    // Each warning shows as a box with the error icon, yet the fill still returns true and writes
    // its one row.
    EXPECT_TRUE(t->PopolaTabelle());
    if (*c.avviso) {
        ASSERT_EQ(rec.texts(), QStringList({QString::fromUtf8(c.avviso)}));
        EXPECT_EQ(rec.boxes[0].icon, fw::ui::Icon::Error);
    } else {
        EXPECT_TRUE(rec.boxes.isEmpty()) << rec.texts().join('\n').toStdString();
    }
    EXPECT_EQ(testi(QStringLiteral("SELECT COUNT(*) FROM ") + t->NomeTabellaRighe()), QStringList({"1"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintTablesSizeGridWarnings,
    ::testing::Values(
        AvvisoCase{"SpanOf115", [](PrintTablesSizeGrid& f) { f.linea("X", "360", 1); f.linea("X", "475", 1); }, ""},
        AvvisoCase{"SpanOf120", [](PrintTablesSizeGrid& f) { f.linea("X", "360", 1); f.linea("X", "480", 1); },
                   "Attenzione: l'articolo X ha troppa differenza tra la taglia minima e massima quindi non comparirà interamente nel report!"},
        AvvisoCase{"MixedSets",
                   [](PrintTablesSizeGrid& f) {
                       // X's extension 010 belongs to set UNO and 020 to DUE, a set with no rows,
                       // so the article's sizes do not share one set.
                       f.insieme("UNO", {"S", "M"}, {"010", "020"});
                       f.articolo(100, "X", "010", "UNO");
                       f.articolo(101, "X", "020", "DUE");
                       f.linea("X", "010", 1);
                   },
                   "Attenzione: l'articolo X ha una taglia operativa non omogenea per tutte le taglie"},
        AvvisoCase{"SetStartsAboveTheSmallestSize",
                   [](PrintTablesSizeGrid& f) {
                       // The set starts at 020, but the line's size 010 is smaller.
                       f.insieme("UNO", {"M", "L"}, {"020", "030"});
                       f.articolo(100, "X", "", "UNO");
                       f.linea("X", "010", 1);
                   },
                   "Attenzione: l'articolo X ha una taglia operativa minima impostata più grande della taglia minima da stampare"}),
    [](const ::testing::TestParamInfo<AvvisoCase>& i) { return std::string(i.param.nome); });

} // namespace
