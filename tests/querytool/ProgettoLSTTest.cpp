// List projects written for the list print engine, compared with the text the
// engine expects, byte for byte where the whole file is fixed.
#include "TestDb.h"
#include "querytool/print/ProgettoLST.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using fw::FieldType;

namespace {

const QString Q = QStringLiteral("\u00A8");

// Returns an empty array when the file cannot be opened, so a missing project shows up as a failed
// comparison instead of an exception.
QByteArray leggi(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Splits on LF only: the raw string literals below hold bare LF, and the whole-file test adds the
// CR LF itself when it rebuilds the expected bytes.
QStringList righe(const QString& testo) { return testo.split(QLatin1Char('\n')); }

// The lines between the first line equal to `da` and the next equal to `a` (excluded).
QStringList tratto(const QStringList& r, const QString& da, const QString& a)
{
    // Example: r = [a, X, b, Y, c] with da X and a Y gives i 1, j 3, and mid(1, 2) = [X, b]. With
    // no later `a` the block runs to the end of r; with no `da` at all the result is empty and the
    // caller's comparison fails.
    const qsizetype i = r.indexOf(da);
    if (i < 0) return {};
    // The end marker is searched from i + 1, so a marker that also matches the start line, such as
    // "  }" in the counts below, still closes the block after it.
    const qsizetype j = r.indexOf(a, i + 1);
    return r.mid(i, (j < 0 ? r.size() : j) - i);
}

// Grouping defaults to 0 and totals to off, so a bare col() call asks for neither.
LstColonna col(const char* nome, FieldType tipo, int larghezza, int raggruppamento = 0, bool totali = false)
{
    LstColonna c;
    c.nome = QString::fromLatin1(nome);
    c.tipo = tipo;
    c.larghezza = larghezza;
    c.raggruppamento = raggruppamento;
    c.totali = totali;
    return c;
}

// The colour 0x00804020 is expected back in the project's Font lines as (32,64,128), red first,
// from the low byte up.
LstFont fontProva()
{
    LstFont f;
    f.nome = QStringLiteral("Courier New");
    f.punti = 9;
    f.colore = 0x00804020;   // red 0x20, green 0x40, blue 0x80
    f.grassetto = true;
    f.sottolineato = true;
    return f;
}

// Every %1 takes the same value from one arg() call, the page height: 296900 in the standard
// project, 296300 in the advanced one. Width and height stay portrait here; the landscape variant
// swaps them.
const char* layoutVerticale = R"([Layout]
 P1.Template=
 P2.Template=
 xOffset=0
 yOffset=0
 xSize=210000
 ySize=%1
 P1.xOffset=0
 P1.yOffset=0
 P1.xSize=210000
 P1.ySize=%1
 P2.xOffset=0
 P2.yOffset=0
 P2.xSize=210000
 P2.ySize=%1
 xGrid=1000
 yGrid=1000
 GridShow=FALSE
 GridSnap=FALSE
 PhysicalPage=TRUE
 P1.PhysicalPage=TRUE
 P2.PhysicalPage=TRUE
 Orientation=1
 P1.Orientation=1
 P2.Orientation=1
 EnhancedExpressions=TRUE
 EnhancedOldExpressions=FALSE
 Decimals=2
 DefFont={(0,0,0),12,-16,0,0,0,400,0,0,0,0,0,0,0,0,Arial})";

// The three layers are shared word for word by the standard file and the advanced one, and both
// are compared against this block.
const char* livelli = R"([Layer]
 Name=Base
 Condition=
 WorkspaceColor=(0,0,0)
 Visible=TRUE
 LayerID=0
[Layer]
 Name=First Page
 Condition=Page() = 1
 WorkspaceColor=(0,128,64)
 Visible=TRUE
 LayerID=1
[Layer]
 Name=Following Pages
 Condition=Page() <> 1
 WorkspaceColor=(0,0,255)
 Visible=TRUE
 LayerID=2)";

// 100 entries after the header: 1 to 9 padded as @User01 to @User09, 10 to 50 unpadded, then 51 to
// 100 map to @Utente numbered n − 50, so n 55 gives " User55=@Utente05" and n 60 gives "
// User60=@Utente10".
QStringList variabiliUtente()
{
    QStringList r{QStringLiteral("[UserVariables]")};
    for (int n = 1; n <= 9; ++n) r << QStringLiteral(" User%1=@User0%1").arg(n);
    for (int n = 10; n <= 50; ++n) r << QStringLiteral(" User%1=@User%1").arg(n);
    for (int n = 51; n <= 59; ++n) r << QStringLiteral(" User%1=@Utente0%2").arg(n).arg(n - 50);
    for (int n = 60; n <= 100; ++n) r << QStringLiteral(" User%1=@Utente%2").arg(n).arg(n - 50);
    return r;
}

// The only test that fixes the whole file: every section of the standard project is rebuilt below,
// in order, and compared line for line.
TEST(ProgettoLST, SimpleProjectWholeFile)
{
    testsupport::TempFolder tmp;
    // CreaFileLSTStandard has to create the Report folder before writing.
    const QString nome = tmp.file(QStringLiteral("Report/DGXTemp.lst"));   // the folder does not exist yet
    QString errore;
    ASSERT_TRUE(CreaFileLSTStandard(nome, fontProva(), &errore)) << errore.toStdString();

    QStringList atteso = righe(QStringLiteral(R"([List description]
[Description]
 Text=Stampa Query
 FileVersion=3
 Units=SCM-Units
 TextQuote.Start=168
 TextQuote.End=168
 Created=20/09/1999, 15:48:25
 CreatedByApp=ordiniweb [1.0]
 CreatedByDLL=CMBTL6.DLL [6.042]
 CreatedByUser=ordiniweb on server
 LastModified=20/01/2000, 17:46:46
 LastModifiedByApp=ordiniweb []
 LastModifiedByDLL=CM32L6.DLL [6.042]
 LastModifiedByUser=ordiniweb on server)"));
    // The standard project uses the taller page height, 296900.
    atteso << righe(QString::fromLatin1(layoutVerticale).arg(296900));
    atteso << QStringLiteral("[UserSection]") << QStringLiteral("[SumVariables]");
    // Fifty sum variables: 1 to 9 padded (@Sum01), 10 to 25 unpadded, 26 to 50 named @Summe
    // followed by the number.
    for (int n = 1; n <= 9; ++n) atteso << QStringLiteral(" Sum%1=@Sum0%1;F;").arg(n);
    for (int n = 10; n <= 25; ++n) atteso << QStringLiteral(" Sum%1=@Sum%1;F;").arg(n);
    for (int n = 26; n <= 50; ++n) atteso << QStringLiteral(" Sum%1=@Summe%1;F;").arg(n);
    atteso << righe(QString::fromLatin1(livelli));
    atteso << righe(QStringLiteral(R"([Object]
 ObjectID=6
 ObjectName=Elenco
 Identifier=
 Rect=(12000,6000,196700,276700)
 FgColor=(255,255,255)
 BkColor=(255,255,255)
 Locked=FALSE
 UserLocked=FALSE
 Condition=
 LinkID=14
 LinkToID=0
 LinkMode=32
 LinkTest=-26860
 LayerID=0
 GroupID=0
 Font={(32,64,128),9,-16,0,0,0,700,0,1,0,0,0,0,0,0,Courier New}
 bFooterOnBottom=FALSE
 bFillBottom=FALSE
 bTransparent=TRUE
 [ColumnsX]
  {
  bStripes=FALSE
  StripesRaster=1
  StripesRasterColor=(192,192,192)
  bWrapAllowed=FALSE
  }
 [Columns]
  {
  ,Width=269000,Separator=TRUE,SepWidth=0,Expression=TRUE,Space=(1000,500,1000,500),bRTF=FALSE,Text=¨Descrizione¨
  Frame0=,Show=TRUE,Width=0,SpaceOut=0
  Frame1=,Show=TRUE,Width=0,SpaceOut=0
  Frame2=,Show=TRUE,Width=0,SpaceOut=0
  Frame3=,Show=TRUE,Width=0,SpaceOut=0
  LFont=default
  LCondition=
  IgnoreEmpty=1
  }
 [GroupColumnsX]
  {
  DataLineMustFollow=TRUE
  })"));
    atteso << variabiliUtente();

    // Windows-1252 bytes (¨ is 0xA8), every line ended by CR LF.
    QByteArray bytes;
    // toLatin1 keeps the quote character Q as the single byte 0xA8; every line, the last one
    // included, ends with CR LF.
    for (const QString& r : atteso) bytes += r.toLatin1() + "\r\n";
    const QByteArray scritto = leggi(nome);
    // Checks the raw quote byte directly, because the next comparison decodes both sides and would
    // not tell which byte differs.
    EXPECT_TRUE(scritto.contains("Text=\xA8" "Descrizione\xA8\r\n"));
    // Both sides go through std::string so a mismatch prints as readable text in the failure
    // message.
    EXPECT_EQ(QString::fromLatin1(scritto).toStdString(), QString::fromLatin1(bytes).toStdString());
}

// A typical answer in portrait: an amount with totals, an integer count, a
// narrow text, a boolean and a hidden memo.
LstProgettoAvanzato progettoTipico()
{
    LstProgettoAvanzato p;
    // IMPORTO and ATTIVO ask for totals, PEZZI groups at 2 without totals, and SIGLA is only 2
    // wide. NOTE is the fifth column, which the next line hides.
    p.colonne = {col("IMPORTO", FieldType::Float, 12, 1, true), col("PEZZI", FieldType::Integer, 6, 2),
               col("SIGLA", FieldType::String, 2), col("ATTIVO", FieldType::Boolean, 3, 1, true),
               col("NOTE", FieldType::Memo, 10)};
    p.colonne[4].visibile = false;
    p.font = fontProva();
    return p;
}

TEST(ProgettoLST, AdvancedProjectColumnBlocks)
{
    const QStringList r = RigheFileLSTAvanzato(progettoTipico());
    // Totals columns carry this font inline, between Expression and Space; detail and heading
    // columns carry no font of their own.
    const QString font = QStringLiteral("Font={(32,64,128),9,-11,0,0,0,700,0,1,0,0,3,2,1,34,Courier New}");
    const QString coda = QStringLiteral(",Separator=TRUE,SepWidth=0,Expression=TRUE,Space=(1000,500,1000,500),bRTF=FALSE,Text=");
    const QString codaTot = QStringLiteral(",Separator=TRUE,SepWidth=0,Expression=TRUE, ") + font +
                            QStringLiteral(",Space=(1000,500,1000,500),bRTF=FALSE,Text=");
    QStringList cornici;   // one per printed column
    for (int i = 0; i < 4; ++i) cornici << QStringLiteral("  Frame%1=,Show=TRUE,Width=0,SpaceOut=0").arg(i);
    const QStringList chiusura{QStringLiteral("  LFont=default")};

    // Widths as written: 12 gives 24000, 6 gives 12000 and 3 gives 6000, so 2000 per unit, but
    // SIGLA at 2 comes out 20000. Only the two numeric columns are right-aligned (Align=2), and
    // the hidden NOTE has no line.
    QStringList dettaglio{QStringLiteral(" [Columns]"), QStringLiteral("  {"),
                          QStringLiteral("  ,Width=24000,Align=2") + coda + Q + QStringLiteral("Fstr$(IMPORTO,\"---,---,---,--&.##\",1)") + Q,
                          QStringLiteral("  ,Width=12000,Align=2") + coda + Q + QStringLiteral("Fstr$(PEZZI,\"---,---,---,---\",1)") + Q,
                          QStringLiteral("  ,Width=20000") + coda + Q + QStringLiteral("SIGLA") + Q,
                          QStringLiteral("  ,Width=6000") + coda + Q + QStringLiteral("ATTIVO") + Q};
    dettaglio << cornici << QStringLiteral("  LFont=default") << QStringLiteral("  LCondition=TipoRiga='DETTAGLI'")
              << QStringLiteral("  IgnoreEmpty=1") << QStringLiteral("  }");
    EXPECT_EQ(tratto(r, QStringLiteral(" [Columns]"), QStringLiteral(" [Columns1]")), dettaglio);

    // Only columns with totals show Totale.<name>: IMPORTO keeps its decimal mask, the boolean
    // ATTIVO stays unformatted. PEZZI and SIGLA print a quoted blank.
    QStringList totali{QStringLiteral(" [Columns1]"), QStringLiteral("  {"),
                       QStringLiteral("  ,Width=24000,Align=2") + codaTot + Q + QStringLiteral("Fstr$(Totale.IMPORTO,\"---,---,---,--&.##\",1)") + Q,
                       QStringLiteral("  ,Width=12000,Align=2") + codaTot + Q + QStringLiteral("\" \"") + Q,
                       QStringLiteral("  ,Width=20000") + codaTot + Q + QStringLiteral("\" \"") + Q,
                       QStringLiteral("  ,Width=6000") + codaTot + Q + QStringLiteral("Totale.ATTIVO") + Q};
    totali << cornici << QStringLiteral("  LFont=default") << QStringLiteral("  LCondition=TipoRiga='TOTALI'")
           << QStringLiteral("  IgnoreEmpty=1") << QStringLiteral("  }");
    EXPECT_EQ(tratto(r, QStringLiteral(" [Columns1]"), QStringLiteral(" [HeaderColumns]")), totali);

    // Headings: the printed columns, the hidden memo left out as in the data.
    QStringList testata{QStringLiteral(" [HeaderColumns]"), QStringLiteral("  {")};
    // Each heading is the column name as a quoted string inside the ¨ quotes, with the same width
    // as its data column.
    for (const auto& [n, w] : {std::pair{"IMPORTO", 24000}, {"PEZZI", 12000}, {"SIGLA", 20000}, {"ATTIVO", 6000}})
        testata << QStringLiteral("  ,Width=%1").arg(w) + coda + Q + QLatin1Char('"') + QLatin1String(n) + QLatin1Char('"') + Q;
    testata << cornici << QStringLiteral("  LFont=default") << QStringLiteral("  LCondition=")
            << QStringLiteral("  IgnoreEmpty=1") << QStringLiteral("  }");
    EXPECT_EQ(tratto(r, QStringLiteral(" [HeaderColumns]"), QStringLiteral(" [GroupColumnsX]")), testata);

    // Page number, title and notes, then the user variables to the end.
    const qsizetype pag = r.indexOf(QStringLiteral(" Rect=(161600,276700,188500,284100)"));
    ASSERT_GT(pag, 0);
    EXPECT_EQ(r.mid(pag - 4, 4), (QStringList{"[Object]", " ObjectID=1", " ObjectName=Testo", " Identifier="}));
    // The text expression joins the fixed label with Page() printed as str$ at width 2 with 0
    // decimals.
    EXPECT_EQ(r.at(pag + 16), QStringLiteral("  ,OptimSpaces=TRUE,Text=") + Q + QStringLiteral("\"Pagina n\u00B0 \"+str$(Page(),2,0)") + Q);
    // The user variables must run from their header to the very last line of the file.
    EXPECT_EQ(r.mid(r.indexOf(QStringLiteral("[UserVariables]"))), variabiliUtente());
    // The title object is found by its rectangle in the same way; its text is the plain word
    // Titolo within ¨ quotes.
    EXPECT_EQ(r.at(r.indexOf(QStringLiteral(" Rect=(12200,7900,194400,13400)")) + 16),
              QStringLiteral("  ,OptimSpaces=TRUE,Text=") + Q + QStringLiteral("Titolo") + Q);
}

TEST(ProgettoLST, AdvancedProjectHeaderAndLayout)
{
    const QStringList r = RigheFileLSTAvanzato(progettoTipico());
    // The advanced header differs from the standard one: Text=Report, other timestamps, and no
    // CreatedByUser or LastModifiedByUser lines, so it is 13 lines long.
    EXPECT_EQ(r.mid(0, 13), righe(QStringLiteral(R"([List description]
[Description]
 Text=Report
 FileVersion=3
 Units=SCM-Units
 TextQuote.Start=168
 TextQuote.End=168
 Created=08/09/1999, 08:59:15
 CreatedByApp=ordiniweb [1.0]
 CreatedByDLL=CMBTL6.DLL [6.042]
 LastModified=09/09/1999, 10:37:37
 LastModifiedByApp=ordiniweb []
 LastModifiedByDLL=CMBTL6.DLL [6.042])")));
    // The same layout as the standard file except for the page height, 296300.
    EXPECT_EQ(tratto(r, QStringLiteral("[Layout]"), QStringLiteral("[UserSection]")), righe(QString::fromLatin1(layoutVerticale).arg(296300)));
    // Sum26 sitting 25 lines after Sum1 means Sum1 to Sum25 are written one per line with nothing
    // between them.
    EXPECT_EQ(r.indexOf(QStringLiteral(" Sum26=@Sum26;F;")), r.indexOf(QStringLiteral(" Sum1=@Sum01;F;")) + 25);
    EXPECT_EQ(tratto(r, QStringLiteral("[Layer]"), QStringLiteral("[Object]")), righe(QString::fromLatin1(livelli)));
    EXPECT_TRUE(r.contains(QStringLiteral(" Rect=(11600,27400,193600,269400)")));
    EXPECT_TRUE(r.contains(QStringLiteral(" Font={(32,64,128),9,-16,0,0,0,700,0,1,0,0,0,0,0,0,Courier New}")));
}

// How many lines a block holds, and which rectangles, across the variants.
TEST(ProgettoLST, AdvancedProjectVariants)
{
    // Ten columns 10 wide, each written 20000 wide: 200000 in all against the 182000 the portrait
    // table holds.
    LstProgettoAvanzato dieci;
    for (int i = 0; i < 10; ++i) dieci.colonne << col("C", FieldType::String, 10);

    // Counts the lines starting with the prefix from the block's header up to its first "  }", so
    // only the first group of that block is counted.
    auto conta = [](const QStringList& r, const QString& blocco, const QString& prefisso) {
        const QStringList t = tratto(r, blocco, QStringLiteral("  }"));
        return std::count_if(t.begin(), t.end(), [&](const QString& s) { return s.startsWith(prefisso); });
    };
    // In portrait with page numbers on there are three text objects: page number, title and notes.
    auto oggettiTesto = [](const QStringList& r) { return r.count(QStringLiteral(" ObjectName=Testo")); };

    {   // Portrait: all ten 20000-wide columns are written, past the 182000 the table
        // holds: the engine fits them instead of the project leaving one out.
        const QStringList r = RigheFileLSTAvanzato(dieci);
        EXPECT_EQ(conta(r, QStringLiteral(" [Columns]"), QStringLiteral("  ,Width=20000")), 10);
        EXPECT_EQ(conta(r, QStringLiteral(" [Columns1]"), QStringLiteral("  ,Width=20000")), 10);
        EXPECT_EQ(conta(r, QStringLiteral(" [HeaderColumns]"), QStringLiteral("  ,Width=20000")), 10);
        EXPECT_EQ(conta(r, QStringLiteral(" [Columns]"), QStringLiteral("  Frame")), 10);
        EXPECT_EQ(oggettiTesto(r), 3);
    }
    {   // Landscape: all ten fit; sizes swapped, table and page number moved, title and notes stay.
        LstProgettoAvanzato p = dieci;
        p.orizzontale = true;
        const QStringList r = RigheFileLSTAvanzato(p);
        EXPECT_EQ(conta(r, QStringLiteral(" [Columns]"), QStringLiteral("  ,Width=20000")), 10);
        for (const char* riga : {" xSize=296300", " ySize=210000", " P1.xSize=296300", " P2.ySize=210000", " Orientation=2",
                                 " P1.Orientation=2", " P2.Orientation=2", " Rect=(11600,27400,269400,193600)",
                                 " Rect=(242500,196700,269400,204100)", " Rect=(12200,7900,194400,13400)",
                                 " Rect=(12200,17000,194400,25400)"})
            EXPECT_TRUE(r.contains(QString::fromLatin1(riga))) << riga;
        // QStringList::contains compares whole lines, so " Orientation=1" does not match the P1
        // and P2 lines; this checks that the main orientation switched as well.
        EXPECT_FALSE(r.contains(QStringLiteral(" Orientation=1")));
    }
    {   // A column wider than the page keeps the later, narrower ones in.
        LstProgettoAvanzato p;
        // A is far wider than any page, and B and C come after it; each of the three must still
        // get a data line and a heading.
        p.colonne = {col("A", FieldType::String, 100), col("B", FieldType::String, 20), col("C", FieldType::String, 1)};
            const QStringList r = RigheFileLSTAvanzato(p);
        EXPECT_EQ(conta(r, QStringLiteral(" [Columns]"), QStringLiteral("  ,Width=")), 3);
        EXPECT_EQ(conta(r, QStringLiteral(" [HeaderColumns]"), QStringLiteral("  ,Width=")), 3);
    }
    {   // Page numbers off: title and notes only. One-row view: no totals block.
        LstProgettoAvanzato p = dieci;
        p.numeraPagine = false;
        p.vistaUnRecord = true;
        const QStringList r = RigheFileLSTAvanzato(p);
        EXPECT_EQ(oggettiTesto(r), 2);
        EXPECT_FALSE(r.contains(QStringLiteral(" Rect=(161600,276700,188500,284100)")));
        EXPECT_FALSE(r.contains(QStringLiteral(" [Columns1]")));
        EXPECT_TRUE(r.contains(QStringLiteral(" [HeaderColumns]")));
    }
    {   // Memo lines wanted: memo columns may grow, others do not; not wanted: none grows.
        LstProgettoAvanzato p;
        p.colonne = {col("NOTE", FieldType::Memo, 10), col("TESTO", FieldType::String, 10)};
            p.righeMemo = true;
        const QStringList r = RigheFileLSTAvanzato(p);
        const QStringList t = tratto(r, QStringLiteral(" [Columns]"), QStringLiteral("  }"));
        // t.at(2) is the first column line, after " [Columns]" and "  {": the memo column carries
        // Fit=1 between Separator and SepWidth.
        EXPECT_TRUE(t.at(2).contains(QStringLiteral(",Separator=TRUE,Fit=1,SepWidth=0,"))) << t.at(2).toStdString();
        EXPECT_FALSE(t.at(3).contains(QStringLiteral("Fit=1")));
        p.righeMemo = false;
        // Without memo lines no line anywhere in the project may contain Fit=1.
        EXPECT_FALSE(RigheFileLSTAvanzato(p).join(QLatin1Char('\n')).contains(QStringLiteral("Fit=1")));
    }
}

TEST(ProgettoLST, NumberMasksByTypeAndGrouping)
{
    // The grouping, not the exact numeric type, picks the mask: 1 gives two decimals, 2 gives
    // none, 0 gives the bare name. Boolean, string and date are never masked. TOTALI puts Totale.
    // in front of the name.
    struct Caso { FieldType tipo; int gruppo; const char* tipoRiga; const char* atteso; } casi[] = {
        {FieldType::Float, 1, "DETTAGLI", "Fstr$(IMPORTO,\"---,---,---,--&.##\",1)"},
        {FieldType::Currency, 2, "TOTALI", "Fstr$(Totale.IMPORTO,\"---,---,---,---\",1)"},
        {FieldType::BCD, 0, "TOTALI", "Totale.IMPORTO"},
        {FieldType::Smallint, 1, "DETTAGLI", "Fstr$(IMPORTO,\"---,---,---,--&.##\",1)"},
        {FieldType::Boolean, 1, "DETTAGLI", "IMPORTO"},
        {FieldType::String, 2, "TOTALI", "Totale.IMPORTO"},
        {FieldType::Date, 1, "DETTAGLI", "IMPORTO"},
    };
    for (const Caso& c : casi) {
        // The type is printed as its number so a failing case names itself.
        EXPECT_EQ(FormattazioneCampoReportLSTAvanzato(col("IMPORTO", c.tipo, 10, c.gruppo), QString::fromLatin1(c.tipoRiga)),
                  QString::fromLatin1(c.atteso))
            << int(c.tipo) << " " << c.gruppo;
    }
}

// A folder that cannot be made is reported, not thrown.
TEST(ProgettoLST, FolderThatCannotBeMadeIsReported)
{
    testsupport::TempFolder tmp;
    // A plain file called Report stands where the folder must go, so creating Report or anything
    // below it fails.
    QFile blocco(tmp.file(QStringLiteral("Report")));   // a file where the folder should be
    ASSERT_TRUE(blocco.open(QIODevice::WriteOnly));
    blocco.close();
    // Which folder and why, for the person to mend it.
    const QString motivo = QStringLiteral("Impossibile creare la cartella %1: %2 è un file, non una cartella");
    struct Caso {
        const char* file;
        const char* cartella;
    };
    for (const Caso& k : {Caso{"Report/DGXTemp.lst", "Report"}, Caso{"Report/Sotto/DGXTemp.lst", "Report/Sotto"}}) {
        SCOPED_TRACE(k.file);
        // Even for Report/Sotto the message names the plain file Report as the cause, together
        // with the folder that was wanted.
        const QString atteso = motivo.arg(tmp.file(QLatin1String(k.cartella)), tmp.file(QStringLiteral("Report")));
        QString errore;
        EXPECT_FALSE(CreaFileLSTStandard(tmp.file(QLatin1String(k.file)), LstFont(), &errore));
        EXPECT_EQ(errore, atteso);
        // Cleared so the next check sees only the message from the advanced call.
        errore.clear();
        EXPECT_FALSE(CreaFileLSTAvanzato(tmp.file(QLatin1String(k.file)), progettoTipico(), &errore));
        EXPECT_EQ(errore, atteso);
    }
}

} // namespace
