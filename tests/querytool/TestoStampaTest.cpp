// Text print tables: each case builds the tables from a real answer and
// compares every RIGHET row (page, line, text) with the expected lines.
#include "ProvaStampa.h"
#include "DiscoPieno.h"
#include "fw/platform/Cartelle.h"
#include "querytool/print/GenTabSt.h"
#include "fw/platform/IniFile.h"
#include "fw/platform/LocalTable.h"
#include "fw/ui/Avanzamento.h"
#include "fw/platform/Paths.h"
#include "querytool/engine/Definizione.h"
#include "fw/db/Query.h"
#include <QDir>
#include <QFileInfo>
#include <cerrno>

namespace {

using querytest::TestoStampa;

struct Caso {
    const char* nome;
    const char* righePerPagina;   // nullptr: key missing
    bool numeraPagine;
    bool memoEstesi;
    const char* select;
    QList<TColonnaTesto> colonne;
    QList<int> totali;            // field indexes asking for totals
    QList<int> importi;           // field indexes of grouping type 1
    QStringList attese;           // "page:text"
};

QString riempi(const QString& testata)
{
    QString r = testata;
    for (QChar& c : r)
        if (c != QLatin1Char('|')) c = QLatin1Char(' ');
    return r;
}

QStringList pagina(int n, const QString& testata, const QStringList& righe)
{
    QStringList out;
    const QStringList testa{QStringLiteral("Titolo"), QStringLiteral("Note"), QString(), testata,
                            QString(testata.size(), QLatin1Char('-'))};
    for (const QString& r : testa + righe) out << QString::number(n) + QLatin1Char(':') + r;
    return out;
}

QString piede(const QString& testata, int n)
{
    return QString(testata.size(), QLatin1Char('-')) + QStringLiteral("\nPagina N° ") + QString::number(n);
}

QList<Caso> casi()
{
    QList<Caso> c;
    const QString t3 = QStringLiteral("|CODICE|NOME      |IMPORTO     |");
    {   // Page break inside the totals, filler and page numbers, widths never below the label.
        Caso k{"pagine e totali", "10", true, false,
               "SELECT CODICE, NOME, IMPORTO FROM PROVASTAMPA WHERE CODICE < 4 ORDER BY CODICE",
               {{0, 3}, {1, 10}, {2, 12}}, {0, 2}, {2}, {}};
        k.attese = pagina(1, t3, QStringList{QStringLiteral("|1     |Rossi     |    1.234,50|"),
                                  QStringLiteral("|2     |D'Amico   |        0,13|"),
                                  QStringLiteral("|3     |Verdi     |            |")}
                                     + piede(t3, 1).split(QLatin1Char('\n')))
                   + pagina(2, t3, QStringList{QString(t3.size(), QLatin1Char('-')),
                                    QStringLiteral("|6     |          |    1.234,63|"), riempi(t3)}
                                       + piede(t3, 2).split(QLatin1Char('\n')));
        c << k;
    }
    {   // Page numbers off: exactly L lines per page and no page line.
        Caso k{"senza numeri di pagina", "7", false, false,
               "SELECT CODICE, NOME, IMPORTO FROM PROVASTAMPA WHERE CODICE < 4 ORDER BY CODICE",
               {{0, 6}, {1, 10}, {2, 12}}, {}, {2}, {}};
        k.attese = pagina(1, t3, {QStringLiteral("|1     |Rossi     |    1.234,50|"),
                                  QStringLiteral("|2     |D'Amico   |        0,13|")})
                   + pagina(2, t3, {QStringLiteral("|3     |Verdi     |            |"), riempi(t3)});
        c << k;
    }
    {   // NUMERIC amounts (read as BCD) are amounts: formatted, right-aligned, with decimals in the total.
        const QString t = QStringLiteral("|CODICE|PREZZO    |");
        Caso k{"importi NUMERIC", "12", false, false,
               "SELECT CODICE, CAST(CASE CODICE WHEN 1 THEN 12 WHEN 2 THEN 2.5 ELSE 6.9 END AS NUMERIC(15,4)) "
               "AS PREZZO FROM PROVASTAMPA WHERE CODICE < 4 ORDER BY CODICE",
               {{0, 6}, {1, 10}}, {1}, {1}, {}};
        k.attese = pagina(1, t, {QStringLiteral("|1     |     12,00|"), QStringLiteral("|2     |      2,50|"),
                                 QStringLiteral("|3     |      6,90|"), QString(t.size(), QLatin1Char('-')),
                                 QStringLiteral("|      |     21,40|"), riempi(t), riempi(t)});
        c << k;
    }
    const QString t1 = QStringLiteral("|CODICE|");
    QStringList vuote(43, riempi(t1));
    for (const char* righe : {static_cast<const char*>(nullptr), "abc"}) {
        // An empty answer: heading, filler and page number; no number or no key gives 50 lines.
        Caso k{righe ? "righe non numeriche" : "risposta vuota", righe, true, false,
               "SELECT CODICE FROM PROVASTAMPA WHERE CODICE < 0", {{0, 6}}, {}, {}, {}};
        k.attese = pagina(1, t1, vuote + piede(t1, 1).split(QLatin1Char('\n')));
        c << k;
    }
    {   // Lines per page below the heading: clamped so that each page holds a line.
        Caso k{"righe troppo poche", "3", false, false,
               "SELECT CODICE FROM PROVASTAMPA WHERE CODICE < 3 ORDER BY CODICE", {{0, 6}}, {}, {}, {}};
        k.attese = pagina(1, t1, {QStringLiteral("|1     |")}) + pagina(2, t1, {QStringLiteral("|2     |")});
        c << k;
    }
    {   // A last page full to its page line still gets the page number.
        Caso k{"ultima pagina piena", "8", true, false,
               "SELECT CODICE FROM PROVASTAMPA WHERE CODICE = 1", {{0, 6}}, {}, {}, {}};
        k.attese = pagina(1, t1, QStringList{QStringLiteral("|1     |")} + piede(t1, 1).split(QLatin1Char('\n')));
        c << k;
    }
    {   // Wider than 137: the third column is cut at the limit, the fourth left out.
        Caso k{"oltre 137 caratteri", "50", false, false,
               "SELECT NOME AS A, NOME AS B, NOTE AS C, CODICE AS D FROM PROVASTAMPA WHERE CODICE = 1",
               {{0, 60}, {1, 60}, {2, 30}, {3, 5}}, {}, {}, {}};
        const QString testata = QStringLiteral("|A") + QString(59, QLatin1Char(' ')) + QStringLiteral("|B")
                                + QString(59, QLatin1Char(' ')) + QStringLiteral("|C") + QString(12, QLatin1Char(' '))
                                + QLatin1Char('|');
        // The stored line keeps 136 of its 137 characters.
        const QString cut = testata.left(136);
        const QString riga = (QStringLiteral("|Rossi") + QString(55, QLatin1Char(' '))).repeated(2)
                             + QStringLiteral("|uno due tre q|");
        QStringList righe{riga.left(136)};
        righe += QStringList(44, riempi(testata).left(136));
        QStringList attese;
        for (const QString& r : QStringList{QStringLiteral("Titolo"), QStringLiteral("Note"), QString(), cut,
                                            QString(136, QLatin1Char('-'))} + righe)
            attese << QStringLiteral("1:") + r;
        k.attese = attese;
        c << k;
    }
    {   // A memo wrapping to 3 lines; the other columns are blank on lines 2 and 3.
        const QString t = QStringLiteral("|CODICE|NOTE    |");
        Caso k{"memo su tre righe", "12", true, true,
               "SELECT CODICE, NOTE FROM PROVASTAMPA WHERE CODICE IN (1, 3) ORDER BY CODICE",
               {{0, 6}, {1, 8}}, {}, {}, {}};
        k.attese = pagina(1, t, QStringList{QStringLiteral("|1     |uno due |"), QStringLiteral("|      |tre     |"),
                                 QStringLiteral("|      |quattro |"), QStringLiteral("|3     |        |"), riempi(t)}
                                    + piede(t, 1).split(QLatin1Char('\n')));
        c << k;
    }
    return c;
}

QStringList righeT(TGenTabStForm& tab, int& pagine)
{
    fw::Query q(&tab.RigheT.database(), &tab.RigheT.transaction());
    q.sql().setText(QStringLiteral("SELECT * FROM T ORDER BY \"NumeroPagina\", \"NumeroRiga\""));
    q.open();
    QStringList out;
    int pag = 0, riga = 0;
    for (; !q.eof(); q.next()) {
        const int p = q.fieldByName(QStringLiteral("NumeroPagina"))->asInteger();
        riga = p == pag ? riga + 1 : 1;
        pag = p;
        EXPECT_EQ(q.fieldByName(QStringLiteral("NumeroRiga"))->asInteger(), riga);
        out << QString::number(p) + QLatin1Char(':') + q.fieldByName(QStringLiteral("Descrizione"))->asString();
    }
    q.close();
    fw::Query t(&tab.TestatT.database(), &tab.TestatT.transaction());
    t.sql().setText(QStringLiteral("SELECT COUNT(*), MIN(\"NumeroPagina\"), MAX(\"NumeroPagina\") FROM T"));
    t.open();
    pagine = t.field(0)->asInteger();
    EXPECT_EQ(t.field(1)->asInteger(), 1);
    EXPECT_EQ(t.field(2)->asInteger(), pagine);
    return out;
}

TEST_F(TestoStampa, RighePerCaso)
{
    for (const Caso& k : casi()) {
        SCOPED_TRACE(k.nome);
        fw::platform::IniFile ini(fw::platform::windowsFolder() + QStringLiteral("/quindal.ini"));
        if (k.righePerPagina)
            ini.writeString(QStringLiteral("DITTA1"), QStringLiteral("RigheStampaQuery"),
                            QString::fromLatin1(k.righePerPagina));
        else
            QFile::remove(fw::platform::windowsFolder() + QStringLiteral("/quindal.ini"));
        fw::Query q(db.get(), tr.get());
        q.sql().setText(QString::fromLatin1(k.select));
        q.open();
        q.last();
        const int prima = q.recNo();
        TOpzioniTesto o;
        o.NumeraPagine = k.numeraPagine;
        o.MemoEstesi = k.memoEstesi;
        o.ControlloSuTotali = [&](int c) { return k.totali.contains(c); };
        o.TipoRaggruppamento = [&](int c) { return k.importi.contains(c) ? 1 : 0; };
        auto tab = GeneraTabelleTesto(q, k.colonne, cartella->file(QStringLiteral("lavoro")), QStringLiteral("DITTA1"),
                                      QStringLiteral("Titolo"), QStringLiteral("Note"), o);
        EXPECT_EQ(q.recNo(), prima);   // the answer keeps its position
        int pagine = 0;
        const QStringList righe = righeT(*tab, pagine);
        const QStringList attese = k.attese;
        EXPECT_EQ(righe.size(), attese.size());
        for (qsizetype i = 0; i < std::min(righe.size(), attese.size()); ++i) EXPECT_EQ(righe[i], attese[i]) << i;
        EXPECT_EQ(pagine, attese.isEmpty() ? 0 : attese.last().section(QLatin1Char(':'), 0, 0).toInt());
        q.close();
    }
}

TEST_F(TestoStampa, TabelleNellaCartellaDiLavoro)
{
    fw::Query q(db.get(), tr.get());
    q.sql().setText(QStringLiteral("SELECT CODICE FROM PROVASTAMPA"));
    q.open();
    const QString lavoro = cartella->file(QStringLiteral("lavoro2"));
    auto tab = GeneraTabelleTesto(q, {{0, 6}}, lavoro, QStringLiteral("DITTA1"), QString(), QString(), {});
    EXPECT_EQ(tab->Caption(), QStringLiteral("Query Clienti - Ditta: DITTA1"));
    EXPECT_TRUE(QFile::exists(lavoro + QStringLiteral("/STAMPE/TEXT/TESTATT/TESTATT.DB")));
    EXPECT_TRUE(QFile::exists(lavoro + QStringLiteral("/STAMPE/TEXT/RIGHET/RIGHET.DB")));
    tab.reset();
    // A second print reuses the same tables (emptied), and their files stay.
    auto di_nuovo = GeneraTabelleTesto(q, {{0, 6}}, lavoro, QStringLiteral("DITTA1"), QString(), QString(), {});
    int pagine = 0;
    EXPECT_EQ(righeT(*di_nuovo, pagine).size(), 50);
    EXPECT_EQ(di_nuovo->RigheT.tableName(), QStringLiteral("RIGHET.DB"));
}

// Rows in one text table file.
int righeInTabella(const QString& file)
{
    fw::platform::LocalTable t(file);
    if (!t.open()) return -1;
    fw::Query q(&t.database(), &t.transaction());
    q.sql().setText(QStringLiteral("SELECT COUNT(*) FROM T"));
    q.open();
    const int n = q.field(0)->asInteger();
    q.close();
    return n;
}

TEST_F(TestoStampa, RispostaNonLettaInteraResta)
{
    // The grid's answer has read only its first rows: the print reads the
    // rest on a cursor of its own and leaves the answer as it was.
    fw::Query q(db.get(), tr.get());
    q.sql().setText(QStringLiteral("SELECT CODICE, NOME FROM PROVASTAMPA ORDER BY CODICE"));
    q.open();
    ASSERT_FALSE(q.allFetched());
    const QString lavoro = cartella->file(QStringLiteral("lavoro"));
    auto tab = GeneraTabelleTesto(q, {{0, 6}, {1, 10}}, lavoro, QStringLiteral("DITTA1"), QString(), QString(), {});
    EXPECT_FALSE(q.allFetched());
    EXPECT_EQ(q.recNo(), 1);
    int pagine = 0;
    const QStringList avanti = righeT(*tab, pagine);
    tab.reset();
    q.last();   // the same answer read whole and walked where it is
    tab = GeneraTabelleTesto(q, {{0, 6}, {1, 10}}, lavoro, QStringLiteral("DITTA1"), QString(), QString(), {});
    EXPECT_EQ(avanti, righeT(*tab, pagine));
    EXPECT_TRUE(avanti.contains(QStringLiteral("1:|3     |Verdi     |")));
}

TEST_F(TestoStampa, AnnullaLasciaLeTabelleVuote)
{
    fw::Query q(db.get(), tr.get());
    q.sql().setText(QStringLiteral("SELECT CODICE FROM PROVASTAMPA ORDER BY CODICE"));
    q.open();
    const QString lavoro = cartella->file(QStringLiteral("lavoro"));
    const QString righe = lavoro + QStringLiteral("/STAMPE/TEXT/RIGHET/RIGHET.DB");
    const QString testate = lavoro + QStringLiteral("/STAMPE/TEXT/TESTATT/TESTATT.DB");
    fw::ui::ProgressRecorder avanzamento;
    for (int passo : {1, 3}) {   // on the first record and on the last
        SCOPED_TRACE(passo);
        avanzamento.annullaAlPasso = passo;
        EXPECT_EQ(GeneraTabelleTesto(q, {{0, 6}}, lavoro, QStringLiteral("DITTA1"), QString(), QString(), {}), nullptr);
        EXPECT_EQ(avanzamento.aperti, 0);
        EXPECT_EQ(righeInTabella(righe), 0);
        EXPECT_EQ(righeInTabella(testate), 0);
    }
    EXPECT_EQ(avanzamento.testi.value(0), QStringLiteral("Preparazione della stampa in corso..."));
    // The next print finds the same tables free and writes them whole.
    avanzamento.annullaAlPasso = -1;
    auto tab = GeneraTabelleTesto(q, {{0, 6}}, lavoro, QStringLiteral("DITTA1"), QString(), QString(), {});
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->RigheT.filePath(), righe);
    int pagine = 0;
    EXPECT_EQ(righeT(*tab, pagine).size(), 50);
}

// A number column of two records with its total: the printed values are the
// figures the answer view shows; the total keeps the decimals it has, and a
// whole total (or the whole display mode) prints as a whole number.
TEST_F(TestoStampa, NumeriConILoroDecimaliEComeInteri)
{
    struct CasoNumero {
        const char* nome;
        const char* tipo;          // SQL type of N
        const char* primo;
        const char* secondo;
        int cifra;                 // display digit of N
        QStringList attese;        // the two record lines and the totals line
    };
    const CasoNumero casi[] = {
        {"NUMERIC shown as stored", "NUMERIC(15,2)", "317.80", "NULL", 0,
         {"|317,80    |", "|          |", "|317,80    |"}},
        {"NUMERIC adding up to a whole total", "NUMERIC(15,2)", "317.80", "0.20", 0,
         {"|317,80    |", "|0,20      |", "|318       |"}},
        {"NUMERIC(15,4) keeps its scale", "NUMERIC(15,4)", "2.5", "1000", 0,
         {"|2,5000    |", "|1000,0000 |", "|1.002,5000|"}},
        {"DOUBLE with decimals", "DOUBLE PRECISION", "317.8", "1", 0, {"|317,8     |", "|1         |", "|318,8     |"}},
        {"DOUBLE sum free of binary rests", "DOUBLE PRECISION", "0.1", "0.2", 0, {"|0,1       |", "|0,2       |", "|0,3       |"}},
        {"DOUBLE whole numbers", "DOUBLE PRECISION", "1500", "2000", 0, {"|1500      |", "|2000      |", "|3.500     |"}},
        {"INTEGER", "INTEGER", "1500", "2000", 0, {"|1500      |", "|2000      |", "|3.500     |"}},
        {"amount mode", "NUMERIC(15,2)", "317.80", "0.25", 1, {"|    317,80|", "|      0,25|", "|    318,05|"}},
        {"whole mode", "NUMERIC(15,2)", "317.80", "0.25", 2, {"|       318|", "|         0|", "|       318|"}},
    };
    for (const CasoNumero& k : casi) {
        SCOPED_TRACE(k.nome);
        fw::Query q(db.get(), tr.get());
        q.sql().setText(QStringLiteral("SELECT CAST(CASE CODICE WHEN 1 THEN %1 ELSE %2 END AS %3) AS N FROM PROVASTAMPA "
                                       "WHERE CODICE < 3 ORDER BY CODICE")
                            .arg(QLatin1String(k.primo), QLatin1String(k.secondo), QLatin1String(k.tipo)));
        q.open();
        TOpzioniTesto o;
        o.NumeraPagine = false;
        o.ControlloSuTotali = [](int) { return true; };
        o.TipoRaggruppamento = [&](int) { return k.cifra; };
        auto tab = GeneraTabelleTesto(q, {{0, 10}}, cartella->file(QStringLiteral("lavoro")), QStringLiteral("DITTA1"),
                                      QStringLiteral("Titolo"), QStringLiteral("Note"), o);
        ASSERT_TRUE(tab);
        int pagine = 0;
        const QStringList righe = righeT(*tab, pagine);
        ASSERT_GE(righe.size(), 9);
        const QStringList attese{QStringLiteral("1:") + k.attese[0], QStringLiteral("1:") + k.attese[1],
                                 QStringLiteral("1:------------"), QStringLiteral("1:") + k.attese[2]};
        EXPECT_EQ(righe.mid(5, 4).join(QLatin1Char('\n')).toStdString(), attese.join(QLatin1Char('\n')).toStdString());
        q.close();
    }
}

} // namespace

namespace {

// Page numbers past 32,767 (a long print at few lines a page): the pages go
// on, also over tables left by an earlier version with a small page number.
TEST_F(TestoStampa, OltreLe32767Pagine)
{
    const std::array<QString, 5> testa{QStringLiteral("Titolo"), QStringLiteral("Note"), QString(),
                                       QStringLiteral("|CODICE|"), QStringLiteral("--------")};
    for (bool vecchie : {false, true}) {
        SCOPED_TRACE(vecchie ? "old tables" : "new tables");
        const QString lavoro = cartella->file(vecchie ? QStringLiteral("vecchie") : QStringLiteral("nuove"));
        if (vecchie) {
            // The tables as an earlier version made them: a SMALLINT page number.
            const fw::FieldDef pagina = CampoDef("NumeroPagina", fw::FieldType::Smallint);
            const QList<std::pair<QString, fw::FieldDefs>> tabelle{
                {TGenTabStForm::CartellaTestatT(lavoro) + QStringLiteral("/TESTATT.DB"), {pagina}},
                {TGenTabStForm::CartellaRigheT(lavoro) + QStringLiteral("/RIGHET.DB"),
                 {pagina, CampoDef("NumeroRiga", fw::FieldType::Float), CampoDef("TipoRiga", fw::FieldType::Smallint),
                  CampoDef("Descrizione", fw::FieldType::String, 140)}}};
            for (const auto& [file, campi] : tabelle) {
                QDir().mkpath(QFileInfo(file).path());
                fw::platform::LocalTable t(file);
                t.createTable(campi);
                t.close();
            }
        }
        TGenTabStForm tab(lavoro, QStringLiteral("DEMO"), true, testa);
        tab.Pagina = 32766;   // as after 32,765 full pages
        for (int i = 0; i < 100; ++i) tab.AggiungiRiga(QStringLiteral("|%1|").arg(i));
        tab.TerminaUltimaPagina();
        EXPECT_EQ(tab.Pagina, 32768);
        fw::Query q(&tab.TestatT.database(), &tab.TestatT.transaction());
        q.sql().setText(QStringLiteral("SELECT MAX(\"NumeroPagina\") FROM T"));
        q.open();
        EXPECT_EQ(q.field(0)->asInteger(), 32768);
        q.close();
        fw::Query r(&tab.RigheT.database(), &tab.RigheT.transaction());
        r.sql().setText(QStringLiteral("SELECT COUNT(*) FROM T WHERE \"NumeroPagina\" = 32768"));
        r.open();
        EXPECT_EQ(r.field(0)->asInteger(), 50);
        r.close();
    }
}

} // namespace

namespace {

// A full disk under the text tables half-way through a long print: the print
// stops with the box of the table that cannot be written and the system's
// reason in Italian, and leaves neither lines to print nor the tables' files.
TEST_F(TestoStampa, DiscoPienoSottoLeTabelle)
{
    const QString lavoro = cartella->file(QStringLiteral("pieno"));
    testsupport::DiscoPieno disco(lavoro, QStringLiteral("3m"));
    if (!disco.valido()) GTEST_SKIP() << "no right to mount a small file system: the full disk is not tried";
    esegui(QStringLiteral("RECREATE TABLE MOLTE (N INTEGER)"));
    esegui(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 20000) DO BEGIN "
                          "INSERT INTO MOLTE VALUES (:I); I = I + 1; END END"));
    if (tr->active()) tr->commit();
    fw::Query q(db.get(), tr.get());
    q.sql().setText(QStringLiteral("SELECT N, CAST('riga numero ' || N AS VARCHAR(100)) AS TESTO FROM MOLTE ORDER BY N"));
    q.open();
    const QString righe = lavoro + QStringLiteral("/STAMPE/TEXT/RIGHET/RIGHET.DB");
    EXPECT_EQ(GeneraTabelleTesto(q, {{0, 10}, {1, 100}}, lavoro, QStringLiteral("DITTA1"), QStringLiteral("Titolo"),
                                 QStringLiteral("Note"), {}),
              nullptr);
    ASSERT_EQ(messaggi->boxes.size(), 1);
    EXPECT_EQ(messaggi->boxes[0].text, MessaggioTabellaNonScritta(righe, fw::platform::motivoSistema(ENOSPC)));
    EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
    EXPECT_FALSE(QFile::exists(righe));
    EXPECT_FALSE(QFile::exists(lavoro + QStringLiteral("/STAMPE/TEXT/TESTATT/TESTATT.DB")));
    // With room again the same print is written whole.
    q.sql().setText(QStringLiteral("SELECT N FROM MOLTE WHERE N < 100 ORDER BY N"));
    q.open();
    messaggi->clear();
    auto tab = GeneraTabelleTesto(q, {{0, 10}}, lavoro, QStringLiteral("DITTA1"), QString(), QString(), {});
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    int pagine = 0;
    EXPECT_EQ(righeT(*tab, pagine).size(), 150);
}

} // namespace
