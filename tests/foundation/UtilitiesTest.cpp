/*
 * Checks the foundation helpers against fixed tables of inputs and expected outputs. It covers
 * rounding, SQL date literals and their day/month swap, field extraction, text trimming, number
 * formatting, line breaking, scratch-table names, SQL literal builders, the current folder and
 * loading INI users. The number-format fixture resets the global FormatSettings before and after
 * each test, so a test that changes separators leaves the others on Italian settings. The INI test
 * points the global program folder at a temporary folder and puts the old one back at its end.
 */
#include "foundation/QyxClass.h"
#include "foundation/SqlLiterals.h"
#include "foundation/Stampe.h"
#include "fw/platform/FormatSettings.h"
#include "fw/platform/IniFile.h"
#include "fw/platform/Paths.h"
#include "TestDb.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace {

// ---------------------------------------------------------------- rounding

struct CasoArrotonda {
    // Number of decimals; a negative count behaves as zero, as the case {-1, 1.5, 2} shows.
    int n;
    double v;
    double atteso;
};

// Ties go away from zero on both signs (2.5 → 3, −2.5 → −3), and values held just below a tie,
// such as 1.005 or 2.675, still round up, so the function must add a small bias. That bias stays
// smaller than the gaps tested here: 0.49999 at 0 decimals still gives 0, and 0.004999 at 2
// decimals gives 0.
TEST(UtilArrotondaDecimali, MetaVerso_lontano_da_zero_con_bias)
{
    const CasoArrotonda casi[] = {
        {2, 1.005, 1.01},        // stored as 1.00499999...
        {0, -2.5, -3},
        {0, 2.5, 3},
        {2, 0.004999, 0},
        {2, 2.675, 2.68},        // stored as 2.67499999...
        {0, 0.49999, 0},
        {2, -1.005, -1.01},
        {2, -0.004, 0},
        {3, 1.0005, 1.001},
        {2, 1234.5678, 1234.57},
        {6, 0.1234565, 0.123457},
        {9, 0.1234567895, 0.12345679},
        {-1, 1.5, 2},            // no decimals below zero
        {2, 0, 0},
    };
    // EXPECT_EQ compares doubles exactly, so each expected value has to be the very double its
    // literal produces.
    for (const auto& c : casi)
        EXPECT_EQ(ArrotondaDecimali(c.n, c.v), c.atteso) << "N=" << c.n << " V=" << c.v;
}

// Nine decimals is the largest accepted count; 10 and above throw std::invalid_argument, and the
// message has to contain the function name.
TEST(UtilArrotondaDecimali, DieciDecimaliOPiuSonoUnErroreChiaro)
{
    EXPECT_NO_THROW(ArrotondaDecimali(9, 1.5));
    for (int n : {10, 11, 20}) {
        try {
            ArrotondaDecimali(n, 1.5);
            // Reached only when no exception was thrown.
            ADD_FAILURE() << "N=" << n << " accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("ArrotondaDecimali"), std::string::npos) << e.what();
        }
    }
}

// A value whose scaled form would not fit a 64-bit integer comes back unchanged. For example, 1e15
// + 0.25 at 6 decimals would scale to about 1e21, far past the roughly 9.22e18 limit. NaN and
// infinity also pass through.
TEST(UtilArrotondaDecimali, ValoriOltre64BitTornanoNonArrotondati)
{
    const double grandi[] = {1e17, -1e17, 1e15 + 0.25, 1e300, -1e300};
    for (double v : grandi) EXPECT_EQ(ArrotondaDecimali(6, v), v) << v;
    EXPECT_EQ(ArrotondaDecimali(0, 9.0e18), 9.0e18);
    EXPECT_TRUE(std::isnan(ArrotondaDecimali(2, std::numeric_limits<double>::quiet_NaN())));
    EXPECT_TRUE(std::isinf(ArrotondaDecimali(2, std::numeric_limits<double>::infinity())));
    // just inside the 64-bit range still rounds
    EXPECT_EQ(ArrotondaDecimali(2, 12345678901234.5), 12345678901234.5);
    // 1234567890123.5 at 0 decimals stays within 64 bits, so its tie is still rounded away from
    // zero, giving …124.
    EXPECT_EQ(ArrotondaDecimali(0, 1234567890123.5), 1234567890124.0);
}

// ---------------------------------------------------------------- dates

TEST(UtilDateSQL, LetteraliMeseGiornoAnno)
{
    // Both functions give quoted month/day/year with two-digit month and day, and they drop the
    // time of a QDateTime.
    EXPECT_EQ(DataSQL(QDate(2003, 12, 25)), QStringLiteral("'12/25/2003'"));
    EXPECT_EQ(DataSQL(QDateTime(QDate(2004, 2, 3), QTime(14, 5, 6))), QStringLiteral("'02/03/2004'"));
    EXPECT_EQ(DataSQL2(QDate(2003, 12, 25)), QStringLiteral("'12/25/2003'"));
    EXPECT_EQ(DataSQL2(QDateTime(QDate(2004, 2, 3), QTime(14, 5, 6))), QStringLiteral("'02/03/2004'"));
}

// The first two slash-separated parts inside the quotes swap places; a literal with no slash, like
// 'abc', comes back as it was.
TEST(UtilDateSQL, InvertiGiornoMese)
{
    EXPECT_EQ(InvertiGiornoMese(QStringLiteral("'25/12/2003'")), QStringLiteral("'12/25/2003'"));
    EXPECT_EQ(InvertiGiornoMese(QStringLiteral("'1/2/03'")), QStringLiteral("'2/1/03'"));
    EXPECT_EQ(InvertiGiornoMese(QStringLiteral("'abc'")), QStringLiteral("'abc'"));
}

// Each quoted day/month/year literal inside a statement is rewritten as month/day/year. A "/"
// outside quotes, quoted text that is not shaped like a date, and a literal with a single "/" are
// all left as they are.
TEST(UtilDateSQL, ConvertiDateSQL)
{
    struct Caso {
        const char* sql;
        const char* atteso;
    };
    const Caso casi[] = {
        {"SELECT * FROM T WHERE D='25/12/2003'", "SELECT * FROM T WHERE D='12/25/2003'"},
        {"WHERE D BETWEEN '1/2/2003' AND '31/1/2004' ORDER BY 1",
         "WHERE D BETWEEN '2/1/2003' AND '1/31/2004' ORDER BY 1"},
        {"WHERE D='5/12/03' AND X=1", "WHERE D='12/5/03' AND X=1"},
        {"WHERE D='15/3/04' AND X=1", "WHERE D='3/15/04' AND X=1"},
        {"SELECT A/B FROM T WHERE C='x'", "SELECT A/B FROM T WHERE C='x'"},          // "/" outside a literal
        {"WHERE N='ab/cd' AND M=1 AND P=2", "WHERE N='ab/cd' AND M=1 AND P=2"},      // not a date form
        {"WHERE N='25/12-2003' AND M=1", "WHERE N='25/12-2003' AND M=1"},            // no second "/"
        {"'1/2/3'", "'1/2/3'"},
        {"", ""},
    };
    for (const auto& c : casi)
        EXPECT_EQ(ConvertiDateSQL(QString::fromUtf8(c.sql)), QString::fromUtf8(c.atteso)) << c.sql;
}

// ---------------------------------------------------------------- fields and text

TEST(UtilCampi, EstraiCampoEEstraiCampoW)
{
    // Three fields: "a", " b " and "c".
    const QString t = QStringLiteral("a; b ;c");
    const QString sep = QStringLiteral(";");
    struct Caso {
        int n;
        QString campo, campoW;
    };
    // EstraiCampo strips every space from the field, while EstraiCampoW keeps the spaces.
    // Numbering starts at 1, and field 0 or any number past the last field gives a null QString.
    const Caso casi[] = {
        {0, QString(), QString()},
        {1, QStringLiteral("a"), QStringLiteral("a")},
        {2, QStringLiteral("b"), QStringLiteral(" b ")},
        {3, QStringLiteral("c"), QStringLiteral("c")},
        {4, QString(), QString()},
        {200, QString(), QString()},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(EstraiCampo(t, c.n, sep), c.campo) << c.n;
        EXPECT_EQ(EstraiCampoW(t, c.n, sep), c.campoW) << c.n;
    }
    // Spaces inside a field are removed too, so "x y" gives "xy". A multi-character separator such
    // as "||" splits the same way.
    EXPECT_EQ(EstraiCampo(QStringLiteral("x y"), 1, sep), QStringLiteral("xy"));
    EXPECT_EQ(EstraiCampo(QStringLiteral("12||3 4||5"), 2, QStringLiteral("||")), QStringLiteral("34"));
    // The last field has no separator after it and is still found.
    EXPECT_EQ(EstraiCampo(QStringLiteral("first;last"), 2, sep), QStringLiteral("last"));

    // r starts non-empty to show that SeparaCampo overwrites it. Here, with either last argument,
    // the result matches what EstraiCampoW gives for the same field number.
    QString r = QStringLiteral("old");
    SeparaCampo(t, 2, sep, r, 0);
    EXPECT_EQ(r, QStringLiteral(" b "));
    SeparaCampo(t, 0, sep, r, 1);
    EXPECT_EQ(r, QString());
}

// TogliSpazi removes every space, while TrimDestro removes only trailing spaces and gives a null
// QString for text that is all spaces.
TEST(UtilTesto, SpaziACapoEAllineamento)
{
    EXPECT_EQ(TogliSpazi(QStringLiteral(" a b  c ")), QStringLiteral("abc"));
    EXPECT_EQ(TrimDestro(QStringLiteral("  ab  ")), QStringLiteral("  ab"));
    EXPECT_EQ(TrimDestro(QStringLiteral("   ")), QString());
    // Each line break becomes as many spaces as it has characters (CR LF gives two, a lone CR or
    // LF gives one), so the 8-character input stays 8 characters long.
    EXPECT_EQ(SostituisciACapo(QStringLiteral("a\r\nb\nc\rd")), QStringLiteral("a  b c d"));
    // Text shorter than the width is padded on the left. Longer text keeps its start and is cut at
    // the width, so "abcdef" at width 3 gives "abc".
    EXPECT_EQ(AllineaDestra(QStringLiteral("abc"), 5), QStringLiteral("  abc"));
    EXPECT_EQ(AllineaDestra(QStringLiteral("abcdef"), 3), QStringLiteral("abc"));
    EXPECT_EQ(AllineaDestra(QStringLiteral("abc"), 3), QStringLiteral("abc"));
    EXPECT_EQ(AllineaDestra(QString(), 2), QStringLiteral("  "));
}

// ---------------------------------------------------------------- number formats

class UtilFormati : public ::testing::Test {
protected:
    // FormatSettings is process-wide, so it is reset on both sides of each test.
    void SetUp() override { fw::FormatSettings::resetItalian(); }
    void TearDown() override { fw::FormatSettings::resetItalian(); }
};

// Zero formats as an empty string. Other values get two decimals, Italian separators and rounding
// of ties away from zero, and values held just below a tie (1.005) still go up. 999.995 carries
// into 1.000,00, and a result that rounds to zero loses its minus sign.
TEST_F(UtilFormati, FormattaImporto)
{
    struct Caso {
        double v;
        const char* atteso;
    };
    const Caso casi[] = {
        {0, ""},
        {1234.5, "1.234,50"},
        {-1234.5, "-1.234,50"},
        {0.125, "0,13"},          // exact tie in binary
        {-0.125, "-0,13"},
        {1.005, "1,01"},          // stored below the tie
        {2.675, "2,68"},
        {0.1 + 0.2, "0,30"},
        {999.995, "1.000,00"},
        {1234567.891, "1.234.567,89"},
        {0.001, "0,00"},
        {-0.001, "0,00"},         // no "-0,00"
        {12, "12,00"},
    };
    for (const auto& c : casi) EXPECT_EQ(FormattaImporto(c.v), QString::fromUtf8(c.atteso)) << c.v;
}

// The same rules apply with no decimals: 1234567.5 → 1.234.568, −2.5 → −3, −0.4 → 0 with no sign,
// and zero again gives an empty string.
TEST_F(UtilFormati, FormattaIntero)
{
    struct Caso {
        double v;
        const char* atteso;
    };
    const Caso casi[] = {
        {0, ""},
        {999, "999"},
        {1000, "1.000"},
        {1234567.5, "1.234.568"},
        {-2.5, "-3"},
        {2.5, "3"},
        {0.4, "0"},
        {-0.4, "0"},
        {1e15, "1.000.000.000.000.000"},
    };
    for (const auto& c : casi) EXPECT_EQ(FormattaIntero(c.v), QString::fromUtf8(c.atteso)) << c.v;
}

// A change made through current() shows up in the very next call, and TearDown restores the
// Italian separators afterwards.
TEST_F(UtilFormati, SeguonoISeparatoriImpostati)
{
    fw::FormatSettings::current().decimalSeparator = QLatin1Char('.');
    fw::FormatSettings::current().thousandSeparator = QLatin1Char(',');
    EXPECT_EQ(FormattaImporto(1234.5), QStringLiteral("1,234.50"));
    EXPECT_EQ(FormattaIntero(1234567), QStringLiteral("1,234,567"));
}

// ---------------------------------------------------------------- line breaking

// Breaks the whole text as the printing callers do; steps are the returns.
void spezzaTutto(const QString& testo, int larghezza, QStringList& righe, QList<int>& passi)
{
    int inizio = 0;
    // A NUL character ends the text. The cap of 100 rounds bounds the loop whatever SpezzaRiga
    // returns.
    for (int giri = 0; giri < 100 && inizio < testo.size() && testo[inizio] != QChar(0); ++giri) {
        QString buffer;
        int k = SpezzaRiga(inizio, buffer, testo, larghezza);
        righe << buffer;
        passi << k;
        // A step of 0 consumed nothing, so adding it would repeat the same call forever.
        if (k == 0) break;
        inizio += k;
    }
}

// A step counts every character consumed, including the break or the single space where the line
// was cut: "uno due tre" at width 8 gives "uno due" with step 8. A word that would cross the width
// moves whole to the next line, and a word longer than the width is cut at the width. CR LF is one
// break of two characters.
TEST(UtilSpezzaRiga, Righe)
{
    struct Caso {
        QString testo;
        int larghezza;
        QStringList righe;
        QList<int> passi;
    };
    // Reading stops at the NUL, so "cd" is never reached.
    const QString conNul = QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
    const Caso casi[] = {
        {QStringLiteral("uno due tre"), 8, {QStringLiteral("uno due"), QStringLiteral("tre")}, {8, 3}},
        {QStringLiteral("aaa bbbbbb"), 6, {QStringLiteral("aaa"), QStringLiteral("bbbbbb")}, {4, 6}},
        {QStringLiteral("ab\r\ncd"), 10, {QStringLiteral("ab"), QStringLiteral("cd")}, {4, 2}},
        {QStringLiteral("ab\r"), 10, {QStringLiteral("ab")}, {3}},                   // CR last: one step
        {QStringLiteral("ab\ncd"), 10, {QStringLiteral("ab"), QStringLiteral("cd")}, {3, 2}},
        {QStringLiteral("ab\rcd"), 10, {QStringLiteral("ab"), QStringLiteral("cd")}, {3, 2}},
        {QStringLiteral("ab\r\n\r\ncd"), 10, {QStringLiteral("ab"), QString(), QStringLiteral("cd")}, {4, 2, 2}},
        {QStringLiteral("abcdefghij"), 4,
         {QStringLiteral("abcd"), QStringLiteral("efgh"), QStringLiteral("ij")}, {4, 4, 2}},
        {conNul, 10, {QStringLiteral("ab")}, {2}},
    };
    for (const auto& c : casi) {
        QStringList righe;
        QList<int> passi;
        spezzaTutto(c.testo, c.larghezza, righe, passi);
        const std::string nome = c.testo.toStdString();
        EXPECT_EQ(righe, c.righe) << nome << " -> " << righe.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(passi, c.passi) << nome;
    }
}

// A start past the end returns 0 and empties the buffer. A CR that is the last character is
// consumed as a step of 1 with an empty line.
TEST(UtilSpezzaRiga, NonLeggeOltreLaFine)
{
    QString buffer = QStringLiteral("old");
    EXPECT_EQ(SpezzaRiga(5, buffer, QStringLiteral("abc"), 10), 0);
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(SpezzaRiga(2, buffer, QStringLiteral("ab\r"), 10), 1);   // lone CR at the end
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(SpezzaRiga(0, buffer, QString(), 10), 0);
}

// Counts characters from the start position up to a space, CR, LF or NUL, capped at the third
// argument; from past the end the count is 0.
TEST(UtilSpezzaRiga, LunghezzaParola)
{
    EXPECT_EQ(LunghezzaParola(0, QStringLiteral("abc def"), 10), 3);
    EXPECT_EQ(LunghezzaParola(4, QStringLiteral("abc def"), 10), 3);
    EXPECT_EQ(LunghezzaParola(0, QStringLiteral("abcdef"), 2), 2);
    EXPECT_EQ(LunghezzaParola(0, QStringLiteral("ab\rcd"), 10), 2);
    EXPECT_EQ(LunghezzaParola(0, QStringLiteral("ab\ncd"), 10), 2);
    EXPECT_EQ(LunghezzaParola(0, QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), 10), 2);
    EXPECT_EQ(LunghezzaParola(9, QStringLiteral("abc"), 10), 0);
}

// ---------------------------------------------------------------- scratch-table names

TEST(UtilNomiTabella, ProssimoNomeTabella)
{
    // The trailing number goes up by one with at least two digits (R09 → R10, R99 → R100). A name
    // with no number gets 01 (TMP → TMP01, RISPTMP → RISPT01). In every case here the result is
    // upper case and ends in .DB, even when the input had .db.
    const std::pair<const char*, const char*> casi[] = {
        {"R01", "R02.DB"},       {"R09", "R10.DB"},         {"R99", "R100.DB"},
        {"RISPTMP", "RISPT01.DB"}, {"r05.db", "R06.DB"},    {"R01.DB", "R02.DB"},
        {"R100", "R101.DB"},     {"TMP", "TMP01.DB"},       {"RISPT01", "RISPT02.DB"},
    };
    for (const auto& c : casi)
        EXPECT_EQ(ProssimoNomeTabella(QString::fromUtf8(c.first)), QString::fromUtf8(c.second)) << c.first;
}

// ---------------------------------------------------------------- SQL literals

TEST(UtilSqlLiterals, Casi)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // SqlTesto replaces each apostrophe with QChar(0xB4), while SqlTestoQuotato doubles it, so an
    // apostrophe in the value, as in the DELETE case, stays inside the literal. A null QString
    // gives NULL unless SqlVuoto::TestoVuoto asks for ''. SqlNumero writes a dot decimal, never
    // "-0", and NULL for NaN or blank text. A string argument accepts a comma decimal and
    // surrounding spaces, and text that is not a number comes back quoted rather than bare.
    const std::pair<QString, QString> casi[] = {
        {SqlTesto(QStringLiteral("abc")), QStringLiteral("'abc'")},
        {SqlTesto(QStringLiteral("L'aquila d'oro")), QStringLiteral("'L") + QChar(0xB4) + QStringLiteral("aquila d")
                                                     + QChar(0xB4) + QStringLiteral("oro'")},
        {SqlTesto(QString()), QStringLiteral("NULL")},
        {SqlTesto(QStringLiteral(" ")), QStringLiteral("' '")},
        {SqlTestoQuotato(QStringLiteral("L'aquila")), QStringLiteral("'L''aquila'")},
        {SqlTestoQuotato(QStringLiteral("x'); DELETE FROM T; --")), QStringLiteral("'x''); DELETE FROM T; --'")},
        {SqlTestoQuotato(QString()), QStringLiteral("NULL")},
        {SqlTestoQuotato(QString(), SqlVuoto::TestoVuoto), QStringLiteral("''")},
        {SqlTestoQuotato(QStringLiteral("'"), SqlVuoto::TestoVuoto), QStringLiteral("''''")},
        {SqlTesto(QString(), SqlVuoto::TestoVuoto), QStringLiteral("''")},
        {SqlNumero(1.5), QStringLiteral("1.5")},
        {SqlNumero(-1234567.891), QStringLiteral("-1234567.891")},
        {SqlNumero(-0.0), QStringLiteral("0")},
        {SqlNumero(0.1 + 0.2), QStringLiteral("0.3")},
        {SqlNumero(nan), QStringLiteral("NULL")},
        {SqlNumero(QStringLiteral("1,5")), QStringLiteral("1.5")},
        {SqlNumero(QStringLiteral("-3,25")), QStringLiteral("-3.25")},
        {SqlNumero(QStringLiteral("12")), QStringLiteral("12")},
        {SqlNumero(QStringLiteral(" 7.5 ")), QStringLiteral("7.5")},
        {SqlNumero(QString()), QStringLiteral("NULL")},
        {SqlNumero(QStringLiteral("   ")), QStringLiteral("NULL")},
        {SqlNumero(QStringLiteral("1 OR 1=1")), QStringLiteral("'1 OR 1=1'")},
        {SqlNumero(QStringLiteral("1'; --")), QStringLiteral("'1''; --'")},
        {SqlIntero(123456789012345678LL), QStringLiteral("123456789012345678")},
        {SqlIntero(-5), QStringLiteral("-5")},
        {SqlData(QDate(2003, 12, 25)), QStringLiteral("'12/25/2003'")},
        {SqlData(QDate(2004, 1, 5)), QStringLiteral("'01/05/2004'")},
        {SqlData(QDate()), QStringLiteral("NULL")},
        {SqlDataOra(QDateTime(QDate(2003, 1, 5), QTime(14, 3, 9))), QStringLiteral("'01/05/2003 14:03:09'")},
        {SqlDataOra(QDateTime(QDate(2003, 1, 5), QTime(0, 0))), QStringLiteral("'01/05/2003 00:00:00'")},
        {SqlDataOra(QDateTime()), QStringLiteral("NULL")},
    };
    // The counter tells which case failed, since the pairs carry no name.
    int i = 0;
    for (const auto& c : casi) EXPECT_EQ(c.first, c.second) << "case " << i++;
}

// ---------------------------------------------------------------- folders and INI users

TEST(UtilCartelle, ImpostaCartellaCorrenteLaCreaELaRendeCorrente)
{
    // The missing folders a and b are created and the last one becomes current. Paths are compared
    // in canonical form, so two different spellings of the same folder still match.
    testsupport::TempFolder tmp;
    const QString dest = tmp.path() + QStringLiteral("/a/b");
    ImpostaCartellaCorrente(dest);
    EXPECT_TRUE(QFileInfo(dest).isDir());
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(dest).canonicalFilePath());

    // Backslash separators reach the same folder as forward slashes.
    ImpostaCartellaCorrente(tmp.path() + QStringLiteral("\\c\\d"));   // a path as read from settings
    EXPECT_EQ(QFileInfo(QDir::currentPath()).canonicalFilePath(),
              QFileInfo(tmp.path() + QStringLiteral("/c/d")).canonicalFilePath());
}

// The list is replaced by the section names of NOMIDIT/UTENTI.INI under the program folder, in
// file order. With no file, the list is cleared rather than left as it was.
TEST(UtilUtentiIni, SezioniDiUtentiIni)
{
    testsupport::TempFolder tmp;
    const QString vecchia = fw::platform::programFolder();
    // programFolder is global and is put back on the test's last line.
    fw::platform::setProgramFolder(tmp.path());
    QStringList lista{QStringLiteral("da togliere")};
    CaricaUtentiIni(lista);
    EXPECT_TRUE(lista.isEmpty());   // no file, no users

    QDir().mkpath(tmp.file(QStringLiteral("NOMIDIT")));
    fw::platform::IniFile ini(tmp.file(QStringLiteral("NOMIDIT/UTENTI.INI")));
    ini.writeString(QStringLiteral("MARIO ROSSI"), QStringLiteral("Codice"), QStringLiteral("1"));
    ini.writeString(QStringLiteral("ANNA"), QStringLiteral("Codice"), QStringLiteral("2"));
    lista = QStringList{QStringLiteral("da togliere")};
    CaricaUtentiIni(lista);
    EXPECT_EQ(lista, (QStringList{QStringLiteral("MARIO ROSSI"), QStringLiteral("ANNA")}));
    fw::platform::setProgramFolder(vecchia);
}

} // namespace
