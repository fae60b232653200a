// Text export of an answer and the plain text of rich-text memos.
#include "TestDb.h"
#include "querytool/export/EsportaTesto.h"
#include "fw/db/Query.h"
#include "fw/platform/Win1252.h"
#include "fw/ui/Avanzamento.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Each test gets a database made anew in a temporary folder from export_answer.sql, with the C3
// row changed and an open query over five columns whose display widths are fixed.
struct EsportaTesto : ::testing::Test {
    testsupport::TempFolder tmp;
    // The member is built before SetUp runs, on the same path that SetUp then creates, so it
    // connects only after the file exists.
    fw::Database db{tmp.file(QStringLiteral("ditta.fdb"))};
    std::unique_ptr<fw::Transaction> tr;
    std::unique_ptr<fw::Query> q;

    void SetUp() override
    {
        testsupport::createDatabase(tmp.file(QStringLiteral("ditta.fdb")), {QStringLiteral("export_answer.sql")});
        db.connect();
        tr = std::make_unique<fw::Transaction>(&db);
        // C3's memo gets "a;b", CR LF, "c": a separator and a line break inside one cell, which
        // both export modes must handle.
        db.executeImmediate(QStringLiteral("UPDATE ARTICOLI SET NOTE = 'a;b' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'c' "
                                           "WHERE CODICE = 'C3'"), tr.get());
        // A bare LF in the description; the expected rows show it as a blank ("due righe").
        db.executeImmediate(QStringLiteral("UPDATE ARTICOLI SET DESCRIZIONE = 'due' || ASCII_CHAR(10) || 'righe' "
                                           "WHERE CODICE = 'C3'"), tr.get());
        // commitRetaining keeps tr usable as the query's transaction.
        tr->commitRetaining();
        q = std::make_unique<fw::Query>(&db, tr.get());
        q->sql().setText(QStringLiteral("SELECT CODICE, DESCRIZIONE, PREZZO, QTA, NOTE FROM ARTICOLI ORDER BY CODICE"));
        q->open();
        // Widths in SELECT order. Each column is as wide as the larger of its display width and
        // its label: CODICE's label is 6 characters against a width of 2, so the column is 6 wide,
        // and DESCRIZIONE's 11-character label cuts "L'ultimo caffè €" to "L'ultimo ca".
        const int larghezze[] = {2, 6, 10, 3, 5};
        for (int i = 0; i < 5; ++i) q->field(i)->displayWidth = larghezze[i];
    }
    void TearDown() override
    {
        q.reset();
        tr.reset();
        db.disconnect();
    }
    QByteArray esporta(OpzioniEsportaTesto o)
    {
        // With no grouping given, only PREZZO (column 2) gets grouping 1, two decimals
        // right-aligned to its width ("     12,34" fills 10). Options are passed by value, so the
        // caller's o keeps no grouping.
        if (!o.raggruppamento) o.raggruppamento = [](int i) { return i == 2 ? 1 : 0; };
        const QString nome = tmp.file(QStringLiteral("ARTICOLI.TXT"));
        QString errore;
        EXPECT_TRUE(EsportaRispostaTesto(*q, nome, o, &errore)) << errore.toStdString();
        QFile f(nome);
        // An unreadable file yields empty bytes, so the comparison fails instead of the test
        // stopping.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Widths: the larger of display width and label; the amount right-aligned
// by its grouping; a text cut to its width with its line breaks as blanks.
TEST_F(EsportaTesto, SeparatedAndFixedWidth)
{
    // The 17-character label widens DESCRIZIONE to 17 in both modes, while the header still prints
    // the field name.
    q->field(1)->setDisplayLabel(QStringLiteral("Descrizione lunga"));   // 17 characters
    OpzioniEsportaTesto o;
    EXPECT_EQ(esporta(o), QByteArray("CODICE;DESCRIZIONE;PREZZO;QTA;NOTE;\r\n"
                                     "A1;L'ultimo caffè €;     12,34;3;nota:;\r\n"
                                     "B2;Però;     -0,50;0;;\r\n"
                                     "C3;due righe;;;a;b;\r\n")
                                     .replace("è", "\xE8").replace("€", "\x80").replace("ò", "\xF2"));
    o.lunghezzaFissa = true;
    o.separatore = QStringLiteral("|");
    EXPECT_EQ(fw::fromWin1252(esporta(o)).toStdString(),
              QStringLiteral("CODICE|DESCRIZIONE      |PREZZO    |QTA|NOTE |\r\n"
                             "A1    |L'ultimo caffè € |     12,34|3  |nota:|\r\n"
                             "B2    |Però             |     -0,50|0  |     |\r\n"
                             "C3    |due righe        |          |   |a;b  |\r\n").toStdString());
}
// Grouping type 2: whole numbers with thousands separators, right-aligned;
// a zero or empty amount gives an empty cell.
TEST_F(EsportaTesto, WholeNumbersOfGroupingTypeTwo)
{
    // With grouping 2, 1234567.5 becomes "1.234.568" and B2's -0.50 becomes "-1", both rounded
    // away from zero, while C3's zero gives an empty cell.
    db.executeImmediate(QStringLiteral("UPDATE ARTICOLI SET PREZZO = 1234567.5 WHERE CODICE = 'A1'"), tr.get());
    db.executeImmediate(QStringLiteral("UPDATE ARTICOLI SET PREZZO = 0 WHERE CODICE = 'C3'"), tr.get());
    tr->commitRetaining();
    // Reopened so the updated rows are read; the widths are then set again as in SetUp.
    q->close();
    q->open();
    const int larghezze[] = {2, 6, 10, 3, 5};
    for (int i = 0; i < 5; ++i) q->field(i)->displayWidth = larghezze[i];
    OpzioniEsportaTesto o;
    o.raggruppamento = [](int i) { return i == 2 ? 2 : 0; };
    EXPECT_EQ(fw::fromWin1252(esporta(o)).toStdString(),
              QStringLiteral("CODICE;DESCRIZIONE;PREZZO;QTA;NOTE;\r\n"
                             "A1;L'ultimo ca; 1.234.568;3;nota:;\r\n"
                             "B2;Però;        -1;0;;\r\n"
                             "C3;due righe;;;a;b;\r\n").toStdString());
}

// Extended memos go out whole, ";" turned into ",", rich text made plain;
// hidden fields stay out.
TEST_F(EsportaTesto, ExtendedMemosAndHiddenFields)
{
    // B2 gets an RTF memo with ';' inside its font table and text, and an \'e8 escape; each
    // backslash is doubled in the C++ literal.
    db.executeImmediate(QStringLiteral("UPDATE ARTICOLI SET NOTE = '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Prezzo\\''e8 ok;\\par fine}' "
                                       "WHERE CODICE = 'B2'"), tr.get());
    tr->commitRetaining();
    q->close();
    q->open();
    // All widths are 5, yet with memoEstesi the memos are written whole.
    for (int i = 0; i < 5; ++i) q->field(i)->displayWidth = 5;
    // With three fields hidden, only CODICE and NOTE appear in the header and in each row.
    q->field(1)->visible = false;
    q->field(2)->visible = false;
    q->field(3)->visible = false;
    OpzioniEsportaTesto o;
    o.memoEstesi = true;
    EXPECT_EQ(fw::fromWin1252(esporta(o)).toStdString(),
              QStringLiteral("CODICE;NOTE;\r\nA1;nota: 1/2 € \"x\";\r\n"
                             "B2;{\\rtf1\\ansi{\\fonttbl{\\f0 Arial,}}\\f0 Prezzo\\'e8 ok,\\par fine};\r\n"
                             "C3;a,b\r\nc;\r\n").toStdString());
    // Only B2's RTF changes: its \par becomes CR LF and \'e8 becomes è, while the ';' to ','
    // replacement still applies.
    o.rtfInChiaro = true;
    EXPECT_EQ(fw::fromWin1252(esporta(o)).toStdString(),
              QStringLiteral("CODICE;NOTE;\r\nA1;nota: 1/2 € \"x\";\r\nB2;Prezzoè ok,\r\nfine;\r\nC3;a,b\r\nc;\r\n").toStdString());
}

TEST_F(EsportaTesto, EmptyAnswerAndUnwritableFile)
{
    q->close();
    // WHERE 1 = 0 yields no rows, so only the header line is written.
    q->sql().setText(QStringLiteral("SELECT CODICE, QTA FROM ARTICOLI WHERE 1 = 0"));
    q->open();
    EXPECT_EQ(esporta(OpzioniEsportaTesto()), QByteArray("CODICE;QTA;\r\n"));

    QString errore;
    // The folder "manca" does not exist: the call returns false, fills errore and creates no file.
    EXPECT_FALSE(EsportaRispostaTesto(*q, tmp.file(QStringLiteral("manca/X.TXT")), OpzioniEsportaTesto(), &errore));
    EXPECT_FALSE(errore.isEmpty());
    EXPECT_FALSE(QFile::exists(tmp.file(QStringLiteral("manca/X.TXT"))));
}

TEST(RTFInChiaro, ControlWordsGroupsAndEscapes)
{
    const struct { const char* rtf; const char* chiaro; } casi[] = {
        {"testo semplice; \\par resta", "testo semplice; \\par resta"},
        {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
         "\\viewkind4\\uc1\\pard\\f0\\fs20 Riga uno\\par\r\n{\\b Grassetto} e \\'e8\\'80\\par}",
         "Riga uno\r\nGrassetto e \xC3\xA8\xE2\x82\xAC\r\n"},
        {"{\\rtf1{\\*\\generator Msftedit;}Graffe \\{ \\} e \\\\ barra\\line a\\tab b}", "Graffe { } e \\ barra\r\na\tb"},
        {"{\\rtf1\\uc1 Unicode \\u8364? euro}", "Unicode \xE2\x82\xAC euro"},
        {"{\\rtf1 L\xC2\xB4" "apostrofo}", "L'apostrofo"},
        {"{\\rtf1 tronco\\", "tronco"},
    };
    for (const auto& c : casi)
        EXPECT_EQ(EsportaRTFInChiaro(QString::fromUtf8(c.rtf)).toStdString(), std::string(c.chiaro)) << c.rtf;
}

} // namespace

// "Annulla" half-way: the file stays as it was before the export.
TEST_F(EsportaTesto, AnnullaLeavesTheFileAsItWas)
{
    // The file is first filled with "vecchio", so a cancelled export can be seen not to have
    // replaced it.
    const QString nome = tmp.file(QStringLiteral("ARTICOLI.TXT"));
    QFile vecchio(nome);
    ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
    vecchio.write("vecchio");
    vecchio.close();
    fw::ui::ProgressRecorder avanzamento;
    // The recorder asks to cancel at the first progress step.
    avanzamento.annullaAlPasso = 1;
    bool annullata = false;
    // Default options and no error string; annullata reports the cancel.
    EXPECT_FALSE(EsportaRispostaTesto(*q, nome, {}, nullptr, &annullata));
    EXPECT_TRUE(annullata);
    EXPECT_EQ(avanzamento.testi, QStringList{QStringLiteral("Esportazione in corso...")});
    ASSERT_TRUE(vecchio.open(QIODevice::ReadOnly));
    EXPECT_EQ(vecchio.readAll(), QByteArray("vecchio"));
    // The query's controls are enabled again after the cancel.
    EXPECT_FALSE(q->controlsDisabled());
}
