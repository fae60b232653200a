// The list engine, loaded by name as the query tool loads it, driven with the
// call sequence of a print; the pages it writes are read back with pdftotext.
#include "../../extlibs/CM32L6/CM32L6.h"
#include "QtPrint.h"
#include "TestoPdf.h"
#include "TestDb.h"
#include "fw/platform/FormatSettings.h"
#include "fw/platform/Library.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Win1252.h"
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>

using namespace cm32l6;

namespace {

// A list project as the query tool writes it, cut to what the engine reads:
// portrait page, a table of two columns with a heading line, a detail line,
// a totals line, then page number, title and notes. %1: the detail columns.
const char* progettoModello =
    "[List description]\r\n[Description]\r\n Text=Report\r\n FileVersion=3\r\n Units=SCM-Units\r\n"
    " TextQuote.Start=168\r\n TextQuote.End=168\r\n"
    "[Layout]\r\n xSize=210000\r\n ySize=296300\r\n Orientation=1\r\n Decimals=2\r\n"
    " DefFont={(0,0,0),12,-16,0,0,0,400,0,0,0,0,0,0,0,0,Arial}\r\n"
    "[UserSection]\r\n[SumVariables]\r\n Sum1=@Sum01;F;\r\n"
    "[Layer]\r\n Name=Base\r\n Condition=\r\n WorkspaceColor=(0,0,0)\r\n Visible=TRUE\r\n LayerID=0\r\n"
    "[Layer]\r\n Name=First Page\r\n Condition=Page() = 1\r\n WorkspaceColor=(0,128,64)\r\n Visible=TRUE\r\n LayerID=1\r\n"
    "[Object]\r\n ObjectID=6\r\n ObjectName=Elenco\r\n Identifier=\r\n Rect=(11600,27400,193600,269400)\r\n"
    " FgColor=(0,0,0)\r\n BkColor=(255,255,128)\r\n Condition=\r\n LayerID=0\r\n"
    " Font={(0,0,0),10,-16,0,0,0,400,0,0,0,0,0,0,0,0,Arial}\r\n"
    " [ColumnsX]\r\n  {\r\n  bStripes=FALSE\r\n  }\r\n"
    " [Columns]\r\n  {\r\n%1"
    "  Frame0=,Show=TRUE,Width=0,SpaceOut=0\r\n  LFont=default\r\n  LCondition=TipoRiga='DETTAGLI'\r\n  IgnoreEmpty=1\r\n  }\r\n"
    " [Columns1]\r\n  {\r\n"
    "  ,Width=40000,Separator=TRUE,SepWidth=0,Expression=TRUE, Font={(0,0,0),10,-11,0,0,0,700,0,0,0,0,3,2,1,34,Arial},"
    "Space=(1000,500,1000,500),bRTF=FALSE,Text=\xA8\"Totale generale\"\xA8\r\n"
    "  ,Width=24000,Align=2,Separator=TRUE,SepWidth=0,Expression=TRUE, Font={(0,0,0),10,-11,0,0,0,700,0,0,0,0,3,2,1,34,Arial},"
    "Space=(1000,500,1000,500),bRTF=FALSE,Text=\xA8" "Fstr$(Totale.IMPORTO,\"---,---,---,--&.##\",1)\xA8\r\n"
    "  LFont=default\r\n  LCondition=TipoRiga='TOTALI'\r\n  IgnoreEmpty=1\r\n  }\r\n"
    " [HeaderColumns]\r\n  {\r\n"
    "  ,Width=40000,Separator=TRUE,SepWidth=0,Expression=TRUE,Space=(1000,500,1000,500),bRTF=FALSE,Text=\xA8\"CODICE\"\xA8\r\n"
    "  ,Width=24000,Separator=TRUE,SepWidth=0,Expression=TRUE,Space=(1000,500,1000,500),bRTF=FALSE,Text=\xA8\"IMPORTO\"\xA8\r\n"
    "  LFont=default\r\n  LCondition=\r\n  IgnoreEmpty=1\r\n  }\r\n"
    " [GroupColumnsX]\r\n  {\r\n  DataLineMustFollow=TRUE\r\n  }\r\n"
    "[Object]\r\n ObjectID=1\r\n ObjectName=Testo\r\n Identifier=\r\n Rect=(161600,276700,188500,284100)\r\n Condition=\r\n"
    " LayerID=0\r\n [Lines]\r\n  {\r\n  ,OptimSpaces=TRUE,Text=\xA8\"Pagina n\xB0 \"+str$(Page(),2,0)\xA8\r\n  }\r\n"
    "[Object]\r\n ObjectID=1\r\n ObjectName=Testo\r\n Identifier=\r\n Rect=(12200,7900,194400,13400)\r\n Condition=\r\n"
    " LayerID=0\r\n [Lines]\r\n  {\r\n  ,OptimSpaces=TRUE,Text=\xA8Titolo\xA8\r\n  }\r\n"
    "[Object]\r\n ObjectID=1\r\n ObjectName=Testo\r\n Identifier=\r\n Rect=(12200,17000,194400,25400)\r\n Condition=\r\n"
    " LayerID=1\r\n [Lines]\r\n  {\r\n  ,OptimSpaces=TRUE,Text=\xA8Note\xA8\r\n  }\r\n"
    "[UserVariables]\r\n User1=@User01\r\n";

// The default detail columns for progetto(): CODICE shown as the field itself, and IMPORTO through
// an Fstr$ mask with Align=2. Their widths, 40000 and 24000, match the two header columns and the
// two totals columns of the template.
const char* colonneDettaglio =
    "  ,Width=40000,Separator=TRUE,SepWidth=0,Expression=TRUE,Space=(1000,500,1000,500),bRTF=FALSE,Text=\xA8" "CODICE\xA8\r\n"
    "  ,Width=24000,Align=2,Separator=TRUE,SepWidth=0,Expression=TRUE,Space=(1000,500,1000,500),bRTF=FALSE,"
    "Text=\xA8" "Fstr$(IMPORTO,\"---,---,---,--&.##\",1)\xA8\r\n";

// Builds a whole project by putting `colonne` where the template holds %1, inside its [Columns]
// block. Tests that need other detail columns pass their own lines in the same "
// ,Width=...,Text=..." form, each ending in CR LF.
QByteArray progetto(const char* colonne = colonneDettaglio)
{
    // The template holds a single %1, so replace() inserts the columns once. The inserted text is
    // not searched again, so a %1 inside a column's text would stay as it is.
    return QByteArray(progettoModello).replace("%1", colonne);
}

// Holds the loaded library and one typed function pointer per engine entry point. The fixture
// calls the engine only through names resolved at run time, as a caller loading it by name would.
struct Motore {
    // The pointers below are taken from lib. The blocked-folder test calls lib.release() and then
    // carica() again, which overwrites every one of them from the newly loaded copy.
    fw::platform::Library lib;
    // Each pointer starts null through {}, so the check at the end of carica() fails for any
    // export that was not found.
    TLlJobOpen JobOpen{};
    TLlJobClose JobClose{};
    TLlSetOption SetOption{};
    TLlGetOption GetOption{};
    TLlDefineVariableStart DefineVariableStart{};
    TLlDefineFieldStart DefineFieldStart{};
    TLlDefineVariableExt DefineVariableExt{};
    TLlDefineFieldExt DefineFieldExt{};
    TLlPrintWithBoxStart PrintWithBoxStart{};
    TLlPrintOptionsDialog PrintOptionsDialog{};
    TLlPrint Print{};
    TLlPrintFields PrintFields{};
    TLlPrintFieldsEnd PrintFieldsEnd{};
    TLlPrintSetBoxText PrintSetBoxText{};
    TLlPrintEnd PrintEnd{};
    TLlPreviewDisplay PreviewDisplay{};
    TLlPreviewDeleteFiles PreviewDeleteFiles{};
    TLlDefineLayout DefineLayout{};

    // Loads the library and resolves its eighteen exports by their exported names. The result is
    // true only when the load worked and every lookup gave a non-null pointer.
    bool carica()
    {
        // On a failed load it returns before any lookup, leaving the pointers as they were; SetUp
        // then reports lib.errorString().
        if (!lib.load(QStringLiteral("CM32L6.DLL"))) return false;
        JobOpen = lib.function<TLlJobOpen>("LlJobOpen");
        JobClose = lib.function<TLlJobClose>("LlJobClose");
        SetOption = lib.function<TLlSetOption>("LlSetOption");
        GetOption = lib.function<TLlGetOption>("LlGetOption");
        DefineVariableStart = lib.function<TLlDefineVariableStart>("LlDefineVariableStart");
        DefineFieldStart = lib.function<TLlDefineFieldStart>("LlDefineFieldStart");
        DefineVariableExt = lib.function<TLlDefineVariableExt>("LlDefineVariableExt");
        DefineFieldExt = lib.function<TLlDefineFieldExt>("LlDefineFieldExt");
        PrintWithBoxStart = lib.function<TLlPrintWithBoxStart>("LlPrintWithBoxStart");
        PrintOptionsDialog = lib.function<TLlPrintOptionsDialog>("LlPrintOptionsDialog");
        Print = lib.function<TLlPrint>("LlPrint");
        PrintFields = lib.function<TLlPrintFields>("LlPrintFields");
        PrintFieldsEnd = lib.function<TLlPrintFieldsEnd>("LlPrintFieldsEnd");
        PrintSetBoxText = lib.function<TLlPrintSetBoxText>("LlPrintSetBoxText");
        PrintEnd = lib.function<TLlPrintEnd>("LlPrintEnd");
        PreviewDisplay = lib.function<TLlPreviewDisplay>("LlPreviewDisplay");
        PreviewDeleteFiles = lib.function<TLlPreviewDeleteFiles>("LlPreviewDeleteFiles");
        DefineLayout = lib.function<TLlDefineLayout>("LlDefineLayout");
        // A single missing export fails the whole load, so no test reaches a call through a null
        // pointer.
        return JobOpen && JobClose && SetOption && GetOption && DefineVariableStart && DefineFieldStart &&
               DefineVariableExt && DefineFieldExt && PrintWithBoxStart && PrintOptionsDialog && Print && PrintFields &&
               PrintFieldsEnd && PrintSetBoxText && PrintEnd && PreviewDisplay && PreviewDeleteFiles && DefineLayout;
    }
};

// Each test gets a new temporary folder, a new Motore and a job opened in SetUp. job holds -1
// whenever there is no open job for TearDown to close.
struct CM32L6 : ::testing::Test {
    testsupport::TempFolder tmp;
    Motore m;
    int32_t job = -1;

    void SetUp() override
    {
        // The application object must exist before the engine is used, because the engine shows Qt
        // windows, such as the progress box and the designer dialog, from inside its calls.
        testsupport::ensureApp();
        // The program folder is set before carica(). The blocked-folder test relies on the folder
        // in effect at load time deciding which copy is loaded and where its spool folder lies.
        fw::platform::setProgramFolder(testsupport::binDir());
        // ASSERT in SetUp stops the test before its body, so no test runs with an engine that
        // failed to load.
        ASSERT_TRUE(m.carica()) << m.lib.errorString().toStdString();
        job = m.JobOpen(LANGUAGE_DEFAULT);
        // A negative answer from JobOpen is a refusal; every later call takes this handle as its
        // first argument.
        ASSERT_GE(job, 0);
    }
    void TearDown() override
    {
        // Tests that close the job themselves set job back to -1, so the handle is never closed
        // twice.
        if (job >= 0) m.JobClose(job);
    }

    // Writes the bytes exactly as given, so the CR LF line ends and single-byte characters of a
    // project reach the engine unchanged. The file is closed when f goes out of scope, before the
    // caller hands its path on.
    QString scrivi(const QString& nome, const QByteArray& testo)
    {
        QFile f(tmp.file(nome));
        // EXPECT rather than ASSERT, so a failed open is reported and the path is still returned.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testo);
        return f.fileName();
    }
    // Defines one text variable of the open job. The value goes through Windows-1252 because the
    // engine takes single-byte strings, and any answer but 0 fails the test.
    void variabile(const char* nome, const QString& valore)
    {
        EXPECT_EQ(m.DefineVariableExt(job, nome, fw::toWin1252(valore).constData(), TYPE_TEXT, 0), 0);
    }
    // Same as variabile() but for fields, with the type chosen by the caller. A TYPE_NUMBER field
    // takes its value as the text of the number, such as "1007.25".
    void campo(const char* nome, const QString& valore, int32_t tipo = TYPE_TEXT)
    {
        EXPECT_EQ(m.DefineFieldExt(job, nome, fw::toWin1252(valore).constData(), tipo, 0), 0);
    }
    // Starts a new variable set and defines the three variables. Titolo and Note are printed by
    // the project's text objects, and the page number goes into Titolo so each page shows which
    // page it was defined for.
    void definisciVariabili(int pagina)
    {
        m.DefineVariableStart(job);
        variabile("Titolo", QStringLiteral("Elenco prova (pagina scritta %1)").arg(pagina));
        variabile("Note", QStringLiteral("Note solo in prima pagina"));
        variabile("NumeraPagine", QStringLiteral("Si"));
    }
    // Starts a new field set with the four fields the template reads. TipoRiga picks the table
    // line: 'DETTAGLI' matches the detail line's LCondition and 'TOTALI' the totals line's, while
    // an empty TipoRiga matches neither.
    void definisciCampi(const QString& codice, const QString& importo, const QString& tipoRiga, const QString& totale)
    {
        m.DefineFieldStart(job);
        campo("CODICE", codice);
        // IMPORTO and Totale.IMPORTO are numbers, so the Fstr$ masks of the detail and totals
        // columns can format them. An empty value defines the field without a number.
        campo("IMPORTO", importo, TYPE_NUMBER);
        campo("TipoRiga", tipoRiga);
        campo("Totale.IMPORTO", totale, TYPE_NUMBER);
    }
    // Starts a print of the list project at `file` towards the preview, with a progress box whose
    // title is the last argument, as the cancel test checks. Returns 0 when the print began,
    // otherwise an error code such as FILE_NOT_FOUND or OUTPUT_FAILED.
    int32_t avvia(const QString& file)
    {
        // The path is turned into its local form and then into Windows-1252 bytes. f must outlive
        // the call, since only its constData() is passed.
        const QByteArray f = fw::toWin1252(fw::platform::toLocalPath(file));
        return m.PrintWithBoxStart(job, PROJECT_LIST, f.constData(), DESTINATION_PREVIEW, BOX_KIND, 0, "Stampa in corso...");
    }
    // Where a print without a display writes its PDF.
    const QDir spool{testsupport::binDir() + QStringLiteral("/CM32L6Spool")};
    // A project of its own, "<prefisso><pid>.lst" (its name into `nome`),
    // ready to print: its variables and empty fields defined.
    QString progettoProprio(const QString& prefisso, QString& nome)
    {
        // The process id in the name keeps test processes running at the same time from using the
        // same files in the spool folder, which lies in the shared binary folder.
        nome = prefisso + QString::number(QCoreApplication::applicationPid());
        definisciVariabili(1);
        // Fields are defined, empty, before the start so that every name the project's columns use
        // exists when the project is read. The first test shows that a column naming an undefined
        // field refuses the start.
        definisciCampi(QString(), QString(), QString(), QString());
        // The PDF in the spool folder takes the project's name, which is why `nome` is handed back
        // to the caller.
        return scrivi(nome + QStringLiteral(".lst"), progetto());
    }
    // The files of the project `nome` in the spool folder.
    QStringList nelloSpool(const QString& nome) const
    {
        // The pattern nome* matches nome.pdf, a second print's nome-2.pdf and the status file
        // nome.txt alike, so an empty list means nothing of this project is left.
        return spool.entryList({nome + QLatin1Char('*')}, QDir::Files);
    }
    // A print of `record` records whose codes start with `prefisso`, through
    // its page breaks; the first result that is neither 0 nor PAGE_FULL.
    int32_t stampaRecord(const QString& file, const QString& prefisso, int record, bool mostra = true)
    {
        // Each step returns the first nonzero answer at once, so a caller learns at which call the
        // print stopped. A 0 from the start begins the print, and Print opens its first page.
        if (const int32_t r = avvia(file)) return r;
        if (const int32_t r = m.Print(job)) return r;
        for (int n = 1; n <= record; ++n) {
            definisciCampi(prefisso + QString::number(n), QStringLiteral("1"), QStringLiteral("DETTAGLI"), QStringLiteral("1"));
            int32_t r;
            // On PAGE_FULL, Print opens the next page and the same field set is handed over again.
            // With pages of 40 records, for example, the 41st record is refused once and then
            // printed first on page 2.
            while ((r = m.PrintFields(job)) == PAGE_FULL)
                if (const int32_t p = m.Print(job)) return p;
            // Any answer other than 0 or PAGE_FULL, such as CANCELLED or OUTPUT_FAILED, ends the
            // print here.
            if (r) return r;
        }
        // The closing order is PrintFieldsEnd, then PrintEnd, then PreviewDisplay. The tests look
        // for the PDF in the spool folder only after PreviewDisplay.
        if (const int32_t r = m.PrintFieldsEnd(job)) return r;
        if (const int32_t r = m.PrintEnd(job, 0)) return r;
        return mostra ? m.PreviewDisplay(job, fw::toWin1252(file).constData(), "", 0) : 0;
    }
    // Looks LlGetErrortext up on each call instead of in carica(), and returns the engine's text
    // for `codice` decoded from Windows-1252.
    QString testoErrore(int32_t codice)
    {
        auto errore = m.lib.function<TLlGetErrortext>("LlGetErrortext");
        EXPECT_TRUE(errore);
        // The buffer starts as "?" so that a call writing nothing still leaves a terminated
        // string. With the export missing, -1 is compared with 0 and the expectation fails without
        // any call.
        char b[1024] = "?";
        EXPECT_EQ(errore ? errore(codice, b, sizeof b) : -1, 0);
        return fw::fromWin1252(QByteArray(b));
    }
    // The preview written without a display, page by page.
    QStringList pagineStampate(const QString& nome)
    {
        // The PDF of a print without a display lies in CM32L6Spool beside the binaries, named
        // after the project.
        const QString pdf = testsupport::binDir() + QStringLiteral("/CM32L6Spool/") + nome + QStringLiteral(".pdf");
        EXPECT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
        // pdftotext ends every page with a form feed, so splitting on it gives one piece per page
        // plus an empty last piece. Three pages, "p1\fp2\fp3\f", give four pieces.
        QStringList pagine = testsupport::testoPdf(pdf).split(QLatin1Char('\f'));
        // The PDF is removed once read, so a later print under the same name cannot be mistaken
        // for this one.
        QFile::remove(pdf);
        // Dropping the blank last piece makes the list's size equal to the page count the tests
        // compare.
        if (!pagine.isEmpty() && pagine.last().trimmed().isEmpty()) pagine.removeLast();
        return pagine;
    }
};

// A missing project answers FILE_NOT_FOUND, and an unreadable one another negative code. In both
// cases nothing is started and the job stays usable for the next start.
TEST_F(CM32L6, MissingOrUnusableProjectIsRefused)
{
    definisciVariabili(1);
    definisciCampi(QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("DETTAGLI"), QStringLiteral("0"));
    // The Report folder was never made inside the temporary folder, so this path cannot exist.
    EXPECT_EQ(avvia(tmp.file(QStringLiteral("Report/NONCE.LST"))), FILE_NOT_FOUND);

    const struct {
        const char* caso;
        QByteArray testo;
    } casi[] = {
        {"column naming an undefined field",
         progetto("  ,Width=40000,Expression=TRUE,Text=\xA8" "CODICE\xA8\r\n  ,Width=20000,Expression=TRUE,Text=\xA8PREZZO\xA8\r\n")},
        {"unknown function", progetto("  ,Width=40000,Expression=TRUE,Text=\xA8Lower$(CODICE)\xA8\r\n")},
        {"expression left open", progetto("  ,Width=40000,Expression=TRUE,Text=\xA8\"Cod: \"+\xA8\r\n")},
        {"width that is no number", progetto("  ,Width=abc,Expression=TRUE,Text=\xA8" "CODICE\xA8\r\n")},
        {"not a list project", QByteArray("MZ\x90\x03 not a project\r\n")},
        {"empty file", QByteArray()},
    };
    // Every case overwrites the same rotto.lst and starts on the same job, so each refusal must
    // leave the job ready for the next case.
    for (const auto& c : casi) {
        const int32_t r = avvia(scrivi(QStringLiteral("rotto.lst"), c.testo));
        EXPECT_LT(r, 0) << c.caso;
        EXPECT_NE(r, FILE_NOT_FOUND) << c.caso;
        // BAD_JOB from Print is how the test sees that the refused start left no print open.
        EXPECT_EQ(m.Print(job), BAD_JOB) << c.caso;   // nothing started
    }
    // The same job still prints a sound project, found whatever the case of its name.
    scrivi(QStringLiteral("Buono.lst"), progetto());
    // The file was written as Buono.lst. Here it is named in upper case after a backslash, and the
    // start must still find it.
    EXPECT_EQ(avvia(tmp.path() + QStringLiteral("\\BUONO.LST")), 0);
}

// Records until the third page holds a few, then the totals line: three
// pages, every record once and in order, the totals on the last page only.
TEST_F(CM32L6, ListOfThreePagesWithTotalsOnTheLast)
{
    const QString nome = QStringLiteral("TrePagine%1").arg(QCoreApplication::applicationPid());
    const QString file = scrivi(nome + QStringLiteral(".lst"), progetto());
    definisciVariabili(1);
    definisciCampi(QString(), QString(), QString(), QString());
    ASSERT_EQ(avvia(file), 0);
    // The options dialog is called between the start and the first Print, and must answer 0.
    ASSERT_EQ(m.PrintOptionsDialog(job, 0, "Configurazione parametri di stampa"), 0);
    // pagina counts the pages opened so far; the first Print opens page 1.
    int pagina = 1;
    ASSERT_EQ(m.Print(job), 0);

    double somma = 0;
    // primoDiPagina[p] is the first record of page p, indexed by page number, so [0] is unused and
    // [1] is 1. dopoCambio counts the records accepted since the last page was opened.
    int record = 0, primoDiPagina[4] = {0, 1, 0, 0}, dopoCambio = 0;
    // The loop goes on until the third page is open and holds four records, so the totals line
    // lands on page 3 after a few of them.
    while (pagina < 3 || dopoCambio < 4) {
        ++record;
        // Each amount has a quarter fraction and rises with the record: record 7 gives 1007.25.
        // somma keeps the running total, which each record also sends as Totale.IMPORTO.
        const double importo = 1000 + record + 0.25;
        somma += importo;
        definisciCampi(QStringLiteral("R%1").arg(record, 3, 10, QLatin1Char('0')), QString::number(importo, 'f', 2),
                       QStringLiteral("DETTAGLI"), QString::number(somma, 'f', 2));
        int32_t r;
        // A refused record is handed over again after the new page opens. Its number is stored as
        // that page's first record and dopoCambio restarts from 0.
        while ((r = m.PrintFields(job)) == PAGE_FULL) {
            // A full page stays full until the caller opens the next one.
            ASSERT_EQ(m.PrintFields(job), PAGE_FULL);
            // Only three pages are expected, so a fourth page break fails the test at once.
            ASSERT_LT(pagina, 3) << "a fourth page";
            // The variables are redefined before Print so the new page's title names its own page
            // number, which the check on "pagina scritta" reads back.
            definisciVariabili(++pagina);
            ASSERT_EQ(m.Print(job), 0);
            primoDiPagina[pagina] = record;
            dopoCambio = 0;
        }
        // After the inner loop the record has been accepted; only then is it counted for the
        // current page.
        ASSERT_EQ(r, 0);
        ++dopoCambio;
        // A bound of 1000 records stops the loop if the engine never answers PAGE_FULL.
        ASSERT_LT(record, 1000) << "the page never fills";
    }
    // TipoRiga 'TOTALI' selects the [Columns1] line, which prints "Totale generale" and
    // Totale.IMPORTO through the same mask as the amounts.
    definisciCampi(QString(), QString(), QStringLiteral("TOTALI"), QString::number(somma, 'f', 2));
    ASSERT_EQ(m.PrintFields(job), 0);
    EXPECT_EQ(m.PrintFieldsEnd(job), 0);
    EXPECT_EQ(m.PrintEnd(job, 0), 0);
    const QByteArray f = fw::toWin1252(file);
    EXPECT_EQ(m.PreviewDisplay(job, f.constData(), "", 0), 0);
    // PreviewDeleteFiles after the display must answer 0; the test then still expects the PDF in
    // the spool folder below.
    EXPECT_EQ(m.PreviewDeleteFiles(job, f.constData(), ""), 0);

    const QStringList pagine = pagineStampate(nome);
    ASSERT_EQ(pagine.size(), 3);
    // The expected total is formatted with the current format settings and two decimals, as each
    // record's amount is below. It therefore matches whatever separators those settings use.
    const QString totale = fw::FormatSettings::current().formatNumber(somma, 2);
    int visto = 0;
    for (int p = 0; p < 3; ++p) {
        const QString& t = pagine[p];
        SCOPED_TRACE(t.toStdString());
        // Page numbers come from Page(), while the title comes from the variables defined before
        // each Print; both must match the page's position.
        EXPECT_TRUE(t.contains(QStringLiteral("Pagina n\u00B0 %1").arg(p + 1)));
        EXPECT_TRUE(t.contains(QStringLiteral("Elenco prova (pagina scritta %1)").arg(p + 1)));
        EXPECT_EQ(t.contains(QStringLiteral("Note solo in prima pagina")), p == 0);   // layer "First Page"
        EXPECT_TRUE(t.contains(QRegularExpression(QStringLiteral("CODICE +IMPORTO"))));
        EXPECT_EQ(t.contains(QStringLiteral("Totale generale")), p == 2);
        EXPECT_EQ(t.contains(totale), p == 2);
        // This page's records, in order; the one refused as the page was full opens the next page.
        const int fine = p == 2 ? record : primoDiPagina[p + 2] - 1;
        for (int n = primoDiPagina[p + 1]; n <= fine; ++n) {
            const QString codice = QStringLiteral("R%1").arg(n, 3, 10, QLatin1Char('0'));
            // A record's code and its amount must appear on one line, separated only by spaces.
            // The amount is escaped because the formatted number may hold characters, such as '.',
            // that are special in a regular expression.
            const QRegularExpression riga(codice + QStringLiteral(" +") +
                                          QRegularExpression::escape(fw::FormatSettings::current().formatNumber(1000 + n + 0.25, 2)));
            EXPECT_TRUE(t.contains(riga)) << codice.toStdString();
            ++visto;
        }
    }
    // visto counts the codes looked for across the three pages; equal to record, it shows the
    // three ranges together cover every record exactly once.
    EXPECT_EQ(visto, record);
}

// What a column shows for each kind of value and the number masks.
TEST_F(CM32L6, ValuesAsPrinted)
{
    // Each case sends X with the given type and value, prints it through its expression and looks
    // for the expected text on the page. The expectations use ',' for decimals and '.' for
    // thousands.
    const struct {
        int32_t tipo;
        const char* valore;
        const char* espressione;
        const char* atteso;
    } casi[] = {
        {TYPE_NUMBER, "1234.5", "X", "[1234,5]"},
        {TYPE_NUMBER, "1234567.891", "Fstr$(X,\"---,---,---,--&.##\",1)", "[1.234.567,89]"},
        {TYPE_NUMBER, "-1234567", "Fstr$(X,\"---,---,---,---\",1)", "[-1.234.567]"},
        {TYPE_NUMBER, "0.4", "Fstr$(X,\"---,---,---,--&.##\",1)", "[0,40]"},
        {TYPE_NUMBER, "", "Fstr$(X,\"---,---,---,--&.##\",1)", "[]"},
        {TYPE_DATE, "45001", "X", "[16/03/2023]"},
        {TYPE_DATE, "", "X", "[]"},
        {TYPE_BOOLEAN, "True", "X", "[True]"},
        {TYPE_TEXT, "Per\xF2 \"citato\"", "X", "[Per\u00F2 \"citato\"]"},
        {TYPE_TEXT, "A", "(X='A')", "[1]"},
        {TYPE_TEXT, "A", "(X<>'A')", "[0]"},
    };
    int n = 0;
    for (const auto& c : casi) {
        // Each case has its own project and PDF name, numbered from 1, so no case reads another
        // case's output.
        const QString nome = QStringLiteral("Valori%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
        // The expression is wrapped in "[" and "]", so an empty result still prints as "[]" and
        // the brackets bound each value.
        const QByteArray colonna = QByteArray("  ,Width=150000,Expression=TRUE,Text=\xA8\"[\"+") + c.espressione + "+\"]\"\xA8\r\n";
        const QString file = scrivi(nome + QStringLiteral(".lst"), progetto(colonna.constData()));
        definisciVariabili(1);
        // TipoRiga 'DETTAGLI' makes the one detail line print.
        definisciCampi(QString(), QString(), QStringLiteral("DETTAGLI"), QString());
        // X follows definisciCampi, since every field set in this file begins with
        // DefineFieldStart. Its value is passed as raw bytes, already single-byte, while atteso is
        // UTF-8 and is compared with the decoded page text.
        EXPECT_EQ(m.DefineFieldExt(job, "X", c.valore, c.tipo, 0), 0);
        ASSERT_EQ(avvia(file), 0) << c.espressione;
        // The answers of Print and PrintEnd are not checked in this test. The single PrintFields
        // must answer 0, and the display must write exactly one page.
        m.Print(job);
        EXPECT_EQ(m.PrintFields(job), 0);
        m.PrintEnd(job, 0);
        ASSERT_EQ(m.PreviewDisplay(job, fw::toWin1252(file).constData(), "", 0), 0);
        const QStringList pagine = pagineStampate(nome);
        ASSERT_EQ(pagine.size(), 1);
        EXPECT_TRUE(pagine[0].contains(QString::fromUtf8(c.atteso))) << c.espressione << " " << c.valore << "\n" << pagine[0].toStdString();
    }
}

// Amounts round half away from zero on the digits they are given with, as
// the answer view shows them: a NUMERIC(18,4) comes as its exact text, a
// DOUBLE as its 15 significant digits, a total as the caller sums it. Bound
// to binary doubles, 2.675 would print 2,67.
TEST_F(CM32L6, AmountsRoundAsTheViewShowsThem)
{
    // Each case gives the value as text, the expected two-decimal result and the expected whole
    // result.
    const struct {
        const char* valore;
        const char* importo;   // grouping 1: two decimals
        const char* intero;    // grouping 2: whole
    } casi[] = {
        {"2.6750", "2,68", "3"},           {"2.675", "2,68", "3"},
        {"-2.6750", "-2,68", "-3"},        {"-2.675", "-2,68", "-3"},
        {"1.0050", "1,01", "1"},           {"1.005", "1,01", "1"},
        {"-1.0050", "-1,01", "-1"},        {"-1.005", "-1,01", "-1"},
        {"0.0050", "0,01", "0"},           {"0.005", "0,01", "0"},
        {"9.9950", "10,00", "10"},         {"9.995", "10,00", "10"},
        {"-0.0049", "0,00", "0"},          {"2.5", "2,50", "3"},
        {"-2.5", "-2,50", "-3"},           {"1234567.125", "1.234.567,13", "1.234.567"},
        {"12345678901234.5650", "12.345.678.901.234,57", "12.345.678.901.235"},
        {"-99999999999999.9950", "-100.000.000.000.000,00", "-100.000.000.000.000"},
        {"5e-03", "0,01", "0"},
    };
    // One project and one page serve all the cases. Each record prints "<code|two
    // decimals|whole|Str$>", so a case is found by its code with its three results side by side.
    const QString nome = QStringLiteral("Arrotonda%1").arg(QCoreApplication::applicationPid());
    const QString file = scrivi(nome + QStringLiteral(".lst"),
                                progetto("  ,Width=150000,Expression=TRUE,Text=\xA8\"<\"+CODICE+\"|\"+"
                                         "Fstr$(X,\"---,---,---,--&.##\",1)+\"|\"+Fstr$(X,\"---,---,---,---\",1)+\"|\"+"
                                         "Str$(X,1,2)+\">\"\xA8\r\n"));
    definisciVariabili(1);
    definisciCampi(QString(), QString(), QString(), QString());
    // X is defined before the start because a column naming an undefined field refuses the
    // project, as the first test shows.
    campo("X", QString(), TYPE_NUMBER);
    ASSERT_EQ(avvia(file), 0);
    ASSERT_EQ(m.Print(job), 0);
    int n = 0;
    for (const auto& c : casi) {
        definisciCampi(QStringLiteral("R%1").arg(++n), QString(), QStringLiteral("DETTAGLI"), QString());
        // The value goes in as its text with no conversion to double in the test, so the engine
        // sees "2.6750" and "2.675" exactly as given.
        campo("X", QString::fromLatin1(c.valore), TYPE_NUMBER);
        ASSERT_EQ(m.PrintFields(job), 0);
    }
    // The totals line: a total rounds as its values do.
    definisciCampi(QString(), QString(), QStringLiteral("TOTALI"), QStringLiteral("-1.0050"));
    ASSERT_EQ(m.PrintFields(job), 0);
    ASSERT_EQ(m.PrintEnd(job, 0), 0);
    ASSERT_EQ(m.PreviewDisplay(job, fw::toWin1252(file).constData(), "", 0), 0);
    const QStringList pagine = pagineStampate(nome);
    ASSERT_EQ(pagine.size(), 1);
    // Spaces are removed from a copy, since pagine is const and pdftotext may set blanks between
    // the parts. "Totale generale" is then looked for as "Totalegenerale".
    const QString testo = QString(pagine[0]).remove(QLatin1Char(' '));
    n = 0;
    for (const auto& c : casi) {
        // The Str$ part is expected as the two-decimal text without grouping dots: "1.234.567,13"
        // gives "1234567,13".
        const QString atteso = QStringLiteral("<R%1|%2|%3|%4>").arg(++n).arg(QString::fromUtf8(c.importo), QString::fromUtf8(c.intero),
                                                                    QString::fromUtf8(c.importo).remove(QLatin1Char('.')));
        EXPECT_TRUE(testo.contains(atteso)) << c.valore << " -> " << atteso.toStdString();
    }
    EXPECT_TRUE(testo.contains(QStringLiteral("Totalegenerale-1,01"))) << pagine[0].toStdString();
}

// Without a display each font prints in the standard font of its kind (a
// "Sans Serif" is no serif, a narrow sans is a sans), every text stays
// inside its column in the font it is set in, and a tab or another control
// character prints as a blank.
TEST_F(CM32L6, FontsPrintByTheirKindInsideTheirColumns)
{
    // famiglia is the start of the family name pdftohtml reports for the font a text is set in, so
    // each case checks the font by kind, not by name.
    const struct {
        const char* font;
        const char* famiglia;   // as pdftohtml names the standard font
    } casi[] = {
        {"MS Sans Serif", "Helvetica"},        {"Microsoft Sans Serif", "Helvetica"},
        {"DejaVu Sans Condensed", "Helvetica"}, {"Nimbus Sans Narrow", "Helvetica"},
        {"Arial", "Helvetica"},                {"Times New Roman", "Times"},
        {"DejaVu Serif", "Times"},             {"Courier New", "Courier"},
        {"DejaVu Sans Mono", "Courier"},
    };
    // Texts about as wide as the column in a narrow font.
    QStringList testi;
    // Seventeen texts of 11 to 16 letters, W for even n and M for odd, each followed by its
    // number. n=0 gives eleven W and " 0"; n=5 gives sixteen M and " 5".
    for (int n = 0; n < 17; ++n)
        testi << QString(11 + n % 6, QLatin1Char(n % 2 ? 'M' : 'W')) + QStringLiteral(" %1").arg(n);
    // Right edge of the first column: the table's left edge and 40 mm, in points.
    const double destra = (11600 + 40000) * 72.0 / 25400;
    for (const auto& c : casi) {
        SCOPED_TRACE(c.font);
        // The font name without spaces gives each case its own project and PDF name.
        const QString nome = QStringLiteral("Font%1_%2").arg(QCoreApplication::applicationPid()).arg(QString::fromLatin1(c.font).remove(QLatin1Char(' ')));
        QByteArray testo = progetto();
        // Only the table object's Font matches this text, size 10 at weight 400. The page's
        // DefFont, size 12, and the bold totals font do not match and stay Arial.
        testo.replace("10,-16,0,0,0,400,0,0,0,0,0,0,0,0,Arial}", QByteArray("10,-16,0,0,0,400,0,0,0,0,0,0,0,0,") + c.font + "}");
        const QString file = scrivi(nome + QStringLiteral(".lst"), testo);
        definisciVariabili(1);
        definisciCampi(QString(), QString(), QString(), QString());
        ASSERT_EQ(avvia(file), 0);
        ASSERT_EQ(m.Print(job), 0);
        for (const QString& t : testi) {
            // Each text goes into CODICE, the first column, 40000 wide.
            definisciCampi(t, QStringLiteral("1"), QStringLiteral("DETTAGLI"), QString());
            ASSERT_EQ(m.PrintFields(job), 0);
        }
        // A tab and a control character inside a code; the page must show "tab x y", each
        // character as one blank.
        definisciCampi(QStringLiteral("tab\tx\x01y"), QStringLiteral("1"), QStringLiteral("DETTAGLI"), QString());
        ASSERT_EQ(m.PrintFields(job), 0);
        ASSERT_EQ(m.PrintEnd(job, 0), 0);
        ASSERT_EQ(m.PreviewDisplay(job, fw::toWin1252(file).constData(), "", 0), 0);
        const QString pdf = testsupport::binDir() + QStringLiteral("/CM32L6Spool/") + nome + QStringLiteral(".pdf");

        // The font of the records' texts.
        QProcess html;
        // pdftohtml -xml writes each text with the id of its font, plus a fontspec per id naming
        // the family. -i leaves images out, and -stdout sends the XML to this process.
        html.start(QStringLiteral("pdftohtml"), {QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-stdout"), pdf});
        html.waitForFinished(60000);
        const QString xml = QString::fromUtf8(html.readAllStandardOutput());
        // The first text beginning with four W is a record's text. Its font id leads to the
        // fontspec, whose family must start with the expected standard font.
        const QRegularExpressionMatch testoW = QRegularExpression(QStringLiteral("font=\"(\\d+)\"[^>]*>WWWW")).match(xml);
        ASSERT_TRUE(testoW.hasMatch()) << xml.toStdString();
        const QRegularExpressionMatch spec = QRegularExpression(QStringLiteral("<fontspec id=\"%1\"[^>]*family=\"([^\"]+)\"").arg(testoW.captured(1))).match(xml);
        ASSERT_TRUE(spec.hasMatch());
        EXPECT_TRUE(spec.captured(1).startsWith(QString::fromLatin1(c.famiglia))) << spec.captured(1).toStdString();

        // Every word of the first column ends inside it.
        QProcess bbox;
        // pdftotext -bbox writes every word with its box in points, including xMin and xMax; "-"
        // sends the output to this process.
        bbox.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        bbox.waitForFinished(60000);
        const QString parole = QString::fromUtf8(bbox.readAllStandardOutput());
        int viste = 0;
        const QRegularExpression parola(QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)<"));
        for (auto it = parola.globalMatch(parole); it.hasNext();) {
            const auto w = it.next();
            // A word starting right of the column's edge belongs to another column. A word inside
            // the column that starts with neither W nor M, such as a record's number or a heading,
            // is skipped too.
            if (w.captured(1).toDouble() > destra) continue;   // another column
            if (!w.captured(3).startsWith(QLatin1Char('W')) && !w.captured(3).startsWith(QLatin1Char('M'))) continue;
            ++viste;
            // Every W or M word must end no more than 0.1 point past the column's right edge, so
            // no record text runs over into the next column.
            EXPECT_LE(w.captured(2).toDouble(), destra + 0.1) << w.captured(3).toStdString();
        }
        // At least seventeen words, one per text, must have been checked, so the test cannot pass
        // by finding none.
        EXPECT_GE(viste, 17);
        const QString pagina = pagineStampate(nome).join(QString());
        EXPECT_TRUE(pagina.contains(QStringLiteral("tab x y"))) << pagina.toStdString();
        // The status file the engine may write beside the PDF is removed, so a later run does not
        // read it.
        QFile::remove(testsupport::binDir() + QStringLiteral("/CM32L6Spool/") + nome + QStringLiteral(".txt"));
    }
}

// A memo that does not fit the rest of the page goes on over the next pages
// ("Stampa campi memo estesi"): each call that fills a page answers
// PAGE_FULL and the next one, after LlPrint, goes on with the rest; every
// word is printed once and in order, the record's other values once, and
// the next record follows the memo's end.
TEST_F(CM32L6, MemoLongerThanAPageGoesOnOverTheNextPages)
{
    const QString nome = QStringLiteral("Memo%1").arg(QCoreApplication::applicationPid());
    // The first detail column, with Fit=1, takes CODICE, into which the memo text is put below.
    const QString file = scrivi(nome + QStringLiteral(".lst"),
                                progetto("  ,Width=40000,Separator=TRUE,Fit=1,SepWidth=0,Expression=TRUE,"
                                         "Space=(1000,500,1000,500),bRTF=FALSE,Text=\xA8" "CODICE\xA8\r\n"
                                         "  ,Width=24000,Align=2,Separator=TRUE,SepWidth=0,Expression=TRUE,Space=(1000,500,1000,500),"
                                         "bRTF=FALSE,Text=\xA8" "Fstr$(IMPORTO,\"---,---,---,--&.##\",1)\xA8\r\n"));
    definisciVariabili(1);
    definisciCampi(QString(), QString(), QString(), QString());
    ASSERT_EQ(avvia(file), 0);
    ASSERT_EQ(m.Print(job), 0);
    // Twenty short records come first, so the memo begins part-way down page 1 and its rest cannot
    // fit there.
    for (int r = 1; r <= 20; ++r) {
        definisciCampi(QStringLiteral("prima%1").arg(r), QStringLiteral("1"), QStringLiteral("DETTAGLI"), QString());
        ASSERT_EQ(m.PrintFields(job), 0);
    }
    QStringList parole;
    for (int i = 1; i <= 400; ++i) parole << QStringLiteral("parola%1").arg(i);
    // The memo is 400 numbered words, "parola1" to "parola400", in one CODICE value, with IMPORTO
    // 777.5.
    definisciCampi(parole.join(QLatin1Char(' ')), QStringLiteral("777.5"), QStringLiteral("DETTAGLI"), QString());
    int pagine = 1, r;
    // The same field set is handed over again after each new page. Each call goes on with the rest
    // of the memo until one answers 0.
    while ((r = m.PrintFields(job)) == PAGE_FULL) {
        // A bound of twenty pages ends the loop if PAGE_FULL never stops.
        ASSERT_LT(pagine, 20) << "the memo never ends";
        definisciVariabili(++pagine);
        ASSERT_EQ(m.Print(job), 0);
    }
    ASSERT_EQ(r, 0);
    // The record after the memo must follow its last word on the last page.
    definisciCampi(QStringLiteral("dopo"), QStringLiteral("2"), QStringLiteral("DETTAGLI"), QString());
    ASSERT_EQ(m.PrintFields(job), 0);
    EXPECT_EQ(m.PrintEnd(job, 0), 0);
    EXPECT_EQ(m.PreviewDisplay(job, fw::toWin1252(file).constData(), "", 0), 0);
    const QStringList testi = pagineStampate(nome);
    QFile::remove(testsupport::binDir() + QStringLiteral("/CM32L6Spool/") + nome + QStringLiteral(".txt"));
    // The PDF must hold exactly the pages opened by the loop, and the memo must have taken at
    // least three of them.
    ASSERT_EQ(testi.size(), pagine);
    ASSERT_GE(pagine, 3);
    QList<int> lette;
    const QRegularExpression parola(QStringLiteral("parola(\\d+)"));
    for (int p = 0; p < testi.size(); ++p) {
        int sullaPagina = 0;
        // Word numbers are collected page by page in reading order. Reading 1 to 400 in order
        // means no word was lost, repeated or moved.
        for (auto it = parola.globalMatch(testi[p]); it.hasNext(); ++sullaPagina) lette << it.next().captured(1).toInt();
        EXPECT_GT(sullaPagina, 0) << "page " << p + 1;   // the memo starts under the first records
    }
    QList<int> attese;
    for (int i = 1; i <= 400; ++i) attese << i;
    EXPECT_EQ(lette, attese);
    const QString tutto = testi.join(QLatin1Char('\f'));
    // The memo record's amount prints as 777,50 once across all pages, not again on each
    // continuation page.
    EXPECT_EQ(tutto.count(QStringLiteral("777,50")), 1);
    EXPECT_TRUE(testi[0].contains(QStringLiteral("prima20")));
    // [\s\S]* crosses line ends, so "dopo" may stand anywhere after "parola400" on the last page.
    EXPECT_TRUE(testi.last().contains(QRegularExpression(QStringLiteral("parola400[\\s\\S]*dopo"))));
}

// A table wider than the page loses no column: the page turns to landscape,
// then font and columns shrink down to a legible size, then the remaining
// columns go on continuation lines; the preview's status says which.
TEST_F(CM32L6, WideTablesKeepEveryColumn)
{
    // Each case has that many columns of 20000, and the table object is 182000 wide, from 11600 to
    // 193600. So 8 columns, 160000, fit and leave the page as it is, while 12 columns, 240000, do
    // not.
    const struct {
        int colonne;
        const char* fatto;    // the status, "" when nothing had to be done
        bool orizzontale;
    } casi[] = {
        {8, "", false},
        {12, "Pagina girata in orizzontale", true},
        {16, "Pagina girata in orizzontale; carattere ridotto da 10 a 8,4 punti", true},
        {40, "Pagina girata in orizzontale; carattere ridotto da 10 a 6 punti; 18 colonne su righe di continuazione", true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.colonne);
        QByteArray dettaglio, testata;
        for (int i = 1; i <= c.colonne; ++i) {
            // Two-digit numbers name both the fields and the headings: 7 gives V07 and COL07,
            // matching the field names defined below.
            const QByteArray n = QByteArray::number(i).rightJustified(2, '0');
            dettaglio += "  ,Width=20000,Separator=TRUE,SepWidth=0,Expression=TRUE,Space=(1000,500,1000,500),bRTF=FALSE,"
                         "Text=\xA8V" + n + "\xA8\r\n";
            testata += "  ,Width=20000,Separator=TRUE,SepWidth=0,Expression=TRUE,Space=(1000,500,1000,500),bRTF=FALSE,"
                       "Text=\xA8\"COL" + n + "\"\xA8\r\n";
        }
        QByteArray testo = progetto(dettaglio.constData());
        // The template's two header columns are cut out, from the end of the block's opening line
        // to its first LFont line, and replaced by one COLnn heading per column. Searching from
        // inizio finds the header block's LFont, not the earlier ones.
        const QByteArray blocco(" [HeaderColumns]\r\n  {\r\n");
        const qsizetype inizio = testo.indexOf(blocco) + blocco.size();
        testo.replace(inizio, testo.indexOf("  LFont=default", inizio) - inizio, testata);
        const QString nome = QStringLiteral("Larga%1_%2").arg(QCoreApplication::applicationPid()).arg(c.colonne);
        const QString file = scrivi(nome + QStringLiteral(".lst"), testo);
        definisciVariabili(1);
        definisciCampi(QString(), QString(), QStringLiteral("DETTAGLI"), QString());
        // One field per column, V01 onwards, with values val01 onwards. The same field set is
        // printed three times below, so each value must appear exactly three times.
        for (int i = 1; i <= c.colonne; ++i)
            campo(QStringLiteral("V%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData(),
                  QStringLiteral("val%1").arg(i, 2, 10, QLatin1Char('0')));
        ASSERT_EQ(avvia(file), 0);
        ASSERT_EQ(m.Print(job), 0);
        for (int r = 0; r < 3; ++r) ASSERT_EQ(m.PrintFields(job), 0);
        ASSERT_EQ(m.PrintEnd(job, 0), 0);
        ASSERT_EQ(m.PreviewDisplay(job, fw::toWin1252(file).constData(), "", 0), 0);

        const QString spool = testsupport::binDir() + QStringLiteral("/CM32L6Spool/") + nome;
        QProcess info;
        // pdfinfo reports the page size as "width x height" in points; a width greater than the
        // height means the page was turned.
        info.start(QStringLiteral("pdfinfo"), {spool + QStringLiteral(".pdf")});
        info.waitForFinished(60000);
        const QRegularExpressionMatch misure =
            QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
        ASSERT_TRUE(misure.hasMatch());
        EXPECT_EQ(misure.captured(1).toDouble() > misure.captured(2).toDouble(), c.orizzontale);
        QFile stato(spool + QStringLiteral(".txt"));
        // The status is read from the .txt beside the PDF, and the file is removed afterwards. A
        // missing file reads as "", the status expected when nothing had to change.
        const QString avviso = stato.open(QIODevice::ReadOnly) ? QString::fromUtf8(stato.readAll()).trimmed() : QString();
        stato.remove();
        EXPECT_EQ(avviso, QString::fromUtf8(c.fatto));

        const QStringList pagine = pagineStampate(nome);
        // Continuation lines stay on the same page: three records of up to 40 columns still make
        // one page.
        ASSERT_EQ(pagine.size(), 1);
        const QString& t = pagine[0];
        for (int i = 1; i <= c.colonne; ++i) {
            const QString n = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            EXPECT_TRUE(t.contains(QStringLiteral("COL") + n)) << n.toStdString() << "\n" << t.toStdString();
            EXPECT_EQ(t.count(QStringLiteral("val") + n), 3) << n.toStdString();
        }
    }
}

// A single text line wider than its column (the simple print's prepared
// lines) is set smaller to the legible size, then goes on below: its end,
// where the amounts are, is never cut away.
TEST_F(CM32L6, LongTextLineIsNeverCut)
{
    const QString nome = QStringLiteral("Righe%1").arg(QCoreApplication::applicationPid());
    // A single column 269000 wide, wider than the table's 182000, holding CODICE.
    const QString file = scrivi(nome + QStringLiteral(".lst"),
                                progetto("  ,Width=269000,Separator=TRUE,SepWidth=0,Expression=TRUE,"
                                         "Space=(1000,500,1000,500),bRTF=FALSE,Text=\xA8" "CODICE\xA8\r\n"));
    definisciVariabili(1);
    definisciCampi(QString(), QString(), QString(), QString());
    ASSERT_EQ(avvia(file), 0);
    ASSERT_EQ(m.Print(job), 0);
    // Two prepared lines, each ending with an amount between bars: 120 x and 300 y. The status
    // expects one text to go on below.
    const QString corta = QStringLiteral("|") + QString(120, QLatin1Char('x')) + QStringLiteral("|  1.234,50|");
    const QString lunga = QStringLiteral("|") + QString(300, QLatin1Char('y')) + QStringLiteral("|  9.876,50|");
    for (const QString& riga : {corta, lunga}) {
        definisciCampi(riga, QString(), QStringLiteral("DETTAGLI"), QString());
        ASSERT_EQ(m.PrintFields(job), 0);
    }
    ASSERT_EQ(m.PrintEnd(job, 0), 0);
    ASSERT_EQ(m.PreviewDisplay(job, fw::toWin1252(file).constData(), "", 0), 0);
    QFile stato(testsupport::binDir() + QStringLiteral("/CM32L6Spool/") + nome + QStringLiteral(".txt"));
    ASSERT_TRUE(stato.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(stato.readAll()).trimmed(),
              QStringLiteral("Testi ridotti fino a 6 punti per stare nelle colonne; 1 testo troppo lungo prosegue a capo"));
    stato.remove();
    const QStringList pagine = pagineStampate(nome);
    ASSERT_EQ(pagine.size(), 1);
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("1.234,50|"))) << pagine[0].toStdString();
    EXPECT_TRUE(pagine[0].contains(QStringLiteral("9.876,50|"))) << pagine[0].toStdString();
    // Removing every character but y leaves only the long line's y's, since no other text on the
    // page holds a lowercase y. A count of 300 shows none was cut or printed twice.
    EXPECT_EQ(QString(pagine[0]).remove(QRegularExpression(QStringLiteral("[^y]"))).size(), 300);
}

// The designer shows the defined names beside the project's text; OK saves
// the edited text (Windows-1252, CR LF), Cancel leaves the file as it was.
TEST_F(CM32L6, DesignerSavesOnOkOnly)
{
    const QByteArray originale = progetto();
    const QString file = scrivi(QStringLiteral("DGXTemp.lst"), originale);
    definisciVariabili(1);
    definisciCampi(QString(), QString(), QString(), QString());

    // Cancel runs first, so the OK round still finds the original text in the file.
    for (const bool ok : {false, true}) {
        QStringList nomi;
        QString letto;
        // DefineLayout shows a modal dialog and returns only once it closes. The zero timer fires
        // inside that dialog's event loop, where the lambda reads and drives the dialog.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            auto* albero = d->findChild<QTreeWidget*>();
            // The iterator walks every item of the tree, nested ones included, and takes the first
            // column's text, where the defined names must appear.
            for (QTreeWidgetItemIterator it(albero); *it; ++it) nomi << (*it)->text(0);
            auto* testo = d->findChild<QPlainTextEdit*>();
            letto = testo->toPlainText();
            // The new text uses LF line ends and "ò" as a Unicode character. On OK the file must
            // hold CR LF and the letter's single Windows-1252 byte.
            testo->setPlainText(QStringLiteral("[List description]\n Text=Però modificato\n"));
            auto* pulsanti = d->findChild<QDialogButtonBox*>();
            pulsanti->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        // OK answers 0 and Cancel answers CANCELLED. The file path goes through its local form and
        // Windows-1252, as in avvia().
        const int32_t r = m.DefineLayout(job, 0, "Design Lists", PROJECT_LIST | DESIGN_FLAGS,
                                         fw::toWin1252(fw::platform::toLocalPath(file)).constData());
        EXPECT_EQ(r, ok ? 0 : CANCELLED);
        for (const char* n : {"Titolo", "Note", "CODICE", "IMPORTO", "Totale.IMPORTO", "TipoRiga"})
            EXPECT_TRUE(nomi.contains(QLatin1String(n))) << n;
        // The editor shows the project decoded from Windows-1252 with its CR removed, so line ends
        // are plain LF.
        EXPECT_EQ(letto, fw::fromWin1252(originale).remove(QLatin1Char('\r')));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), ok ? QByteArray("[List description]\r\n Text=Per\xF2 modificato\r\n") : originale);
    }
}

TEST_F(CM32L6, JobsLanguagesAndOptions)
{
    // Each language is tried with a job of its own: -1, 0 and 41 must open one, while 42 and -2
    // must be refused.
    for (const auto& [lingua, apre] : {std::pair{-1, true}, {0, true}, {41, true}, {42, false}, {-2, false}}) {
        const int32_t j = m.JobOpen(lingua);
        EXPECT_EQ(j >= 0, apre) << lingua;
        if (j >= 0) {
            // A new job must get a handle other than the fixture's still-open one.
            EXPECT_NE(j, job);
            m.JobClose(j);
        }
    }
    int dato = 0;
    // The callback parameter is stored and read back as the pointer's integer value, unchanged.
    EXPECT_EQ(m.SetOption(job, OPTION_CALLBACKPARAMETER, reinterpret_cast<intptr_t>(&dato)), 0);
    EXPECT_EQ(m.GetOption(job, OPTION_CALLBACKPARAMETER), reinterpret_cast<intptr_t>(&dato));
    EXPECT_EQ(m.GetOption(job, OPTION_CALLBACKMASK), 0);
    // The mask starts at 0, so the OR leaves exactly CB_PAGE.
    m.SetOption(job, OPTION_CALLBACKMASK, m.GetOption(job, OPTION_CALLBACKMASK) | CB_PAGE);
    EXPECT_EQ(m.GetOption(job, OPTION_CALLBACKMASK), CB_PAGE);
    // A closed job answers errors, not crashes.
    ASSERT_EQ(m.JobClose(job), 0);
    // The old handle must answer BAD_JOB alike to options, printing and field definitions.
    EXPECT_EQ(m.SetOption(job, OPTION_ONLYONETABLE, 1), BAD_JOB);
    EXPECT_EQ(m.PrintFields(job), BAD_JOB);
    EXPECT_EQ(m.DefineFieldExt(job, "A", "1", TYPE_TEXT, 0), BAD_JOB);
    // The handle is already closed, so -1 keeps TearDown from closing it again.
    job = -1;
}

} // namespace

namespace {

// Returns the first visible top-level widget with the given object name, or nullptr. A box that is
// only hidden counts as gone.
QWidget* finestraDi(const char* nome)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(nome) && w->isVisible()) return w;
    return nullptr;
}

} // namespace

// While records are handed over, the box shows the caller's title, text and
// percent; its "Annulla" stops the print: every later call answers
// CANCELLED, the preview shows nothing and no PDF, whole or half, is left.
TEST_F(CM32L6, AnnullaInTheBoxStopsThePrintAndLeavesNoPdf)
{
    QString nome;
    const QString file = progettoProprio(QStringLiteral("Annullata"), nome);
    // Any PDF left under this name is removed first, so the empty-spool check below cannot be
    // fooled by it.
    QFile::remove(spool.filePath(nome + QStringLiteral(".pdf")));
    ASSERT_EQ(avvia(file), 0);
    ASSERT_EQ(m.Print(job), 0);
    for (int record = 1; record <= 200; ++record) {
        // The percent is record / 4, so the last of the 200 calls sets 50, the value the bar must
        // show.
        ASSERT_EQ(m.PrintSetBoxText(job, "Preparazione alla stampa in corso...", record / 4), 0);
        definisciCampi(QStringLiteral("R%1").arg(record), QStringLiteral("1"), QStringLiteral("DETTAGLI"), QStringLiteral("1"));
        int32_t r;
        while ((r = m.PrintFields(job)) == PAGE_FULL) ASSERT_EQ(m.Print(job), 0);
        ASSERT_EQ(r, 0);
    }
    // The box is still shown here because PrintEnd has not yet been called.
    QWidget* box = finestraDi("CM32L6Avanzamento");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Stampa in corso..."));
    auto* testo = box->findChild<QLabel*>(QStringLiteral("CM32L6Testo"));
    auto* percento = box->findChild<QProgressBar*>(QStringLiteral("CM32L6Percento"));
    auto* annulla = box->findChild<QPushButton*>(QStringLiteral("CM32L6Annulla"));
    ASSERT_TRUE(testo && percento && annulla);
    EXPECT_EQ(testo->text(), QStringLiteral("Preparazione alla stampa in corso..."));
    EXPECT_EQ(percento->value(), 50);
    EXPECT_EQ(annulla->text(), QStringLiteral("Annulla"));
    // The click is delivered before the next engine call, which must already see the print
    // stopped.
    QTest::mouseClick(annulla, Qt::LeftButton);

    definisciCampi(QStringLiteral("R201"), QStringLiteral("1"), QStringLiteral("DETTAGLI"), QStringLiteral("1"));
    EXPECT_EQ(m.PrintFields(job), CANCELLED);
    EXPECT_EQ(m.Print(job), CANCELLED);
    EXPECT_EQ(m.PrintFieldsEnd(job), CANCELLED);
    // PrintEnd still answers 0 after the stop, while PreviewDisplay answers CANCELLED and shows
    // nothing.
    EXPECT_EQ(m.PrintEnd(job, 0), 0);
    const QByteArray f = fw::toWin1252(file);
    EXPECT_EQ(m.PreviewDisplay(job, f.constData(), "", 0), CANCELLED);
    EXPECT_EQ(m.PreviewDeleteFiles(job, f.constData(), ""), 0);
    // The box must be gone once the stopped print has been closed.
    EXPECT_FALSE(finestraDi("CM32L6Avanzamento"));
    EXPECT_TRUE(nelloSpool(nome).isEmpty()) << nelloSpool(nome).join(QLatin1Char(' ')).toStdString();   // nothing half written left behind

    // The job prints again afterwards, whole, and the box goes when the records are all in.
    ASSERT_EQ(avvia(file), 0);
    ASSERT_EQ(m.Print(job), 0);
    definisciCampi(QStringLiteral("R1"), QStringLiteral("1"), QStringLiteral("DETTAGLI"), QStringLiteral("1"));
    ASSERT_EQ(m.PrintFields(job), 0);
    ASSERT_EQ(m.PrintEnd(job, 0), 0);
    // The check comes after PrintEnd and before the display, so the box must already be gone at
    // this point.
    EXPECT_FALSE(finestraDi("CM32L6Avanzamento"));
    ASSERT_EQ(m.PreviewDisplay(job, f.constData(), "", 0), 0);
    EXPECT_EQ(pagineStampate(nome).size(), 1);
}

// The spool folder cannot be made (a file stands in its way): the start
// answers OUTPUT_FAILED, not a refused project, and the engine tells what
// could not be written and why.
TEST_F(CM32L6, OutputFolderThatCannotBeMadeIsToldWithItsPathAndReason)
{
    // A copy of the engine of its own, whose spool folder the test may block.
    const QString programma = tmp.file(QStringLiteral("programma"));
    // A program folder of its own inside the temporary folder holds a copy of the engine library.
    ASSERT_TRUE(QDir().mkpath(programma));
    ASSERT_TRUE(QFile::copy(testsupport::binDir() + QStringLiteral("/CM32L6.so"), programma + QStringLiteral("/CM32L6.so")));
    // An empty regular file named CM32L6Spool takes the place where the copy's spool folder would
    // be made.
    QFile inMezzo(programma + QStringLiteral("/CM32L6Spool"));
    ASSERT_TRUE(inMezzo.open(QIODevice::WriteOnly));
    inMezzo.close();
    // The fixture's job is closed and the library released before the copy is loaded; the copy
    // then opens a new job.
    m.JobClose(job);
    m.lib.release();
    // The program folder points at the copy only while carica() runs, and is restored before the
    // ASSERT, so a failed load cannot leave later tests with the wrong folder.
    fw::platform::setProgramFolder(programma);
    const bool caricata = m.carica();
    fw::platform::setProgramFolder(testsupport::binDir());
    ASSERT_TRUE(caricata) << m.lib.errorString().toStdString();
    job = m.JobOpen(LANGUAGE_DEFAULT);
    ASSERT_GE(job, 0);

    const QString file = scrivi(QStringLiteral("Bloccata.lst"), progetto());
    definisciVariabili(1);
    definisciCampi(QString(), QString(), QString(), QString());
    // The start answers OUTPUT_FAILED, not a project error, and BAD_JOB from Print shows nothing
    // was started.
    EXPECT_EQ(avvia(file), OUTPUT_FAILED);
    EXPECT_EQ(m.Print(job), BAD_JOB);   // nothing started
    // The error text names the full path of the blocked spool folder and the reason, "non è una
    // cartella".
    EXPECT_EQ(testoErrore(OUTPUT_FAILED),
              QStringLiteral("Impossibile scrivere ") + programma + QStringLiteral("/CM32L6Spool: non è una cartella"));
    // With the way free the same job prints.
    ASSERT_TRUE(QFile::remove(programma + QStringLiteral("/CM32L6Spool")));
    // Once the file is removed, the same job prints three records and writes its PDF in the copy's
    // own spool folder.
    EXPECT_EQ(stampaRecord(file, QStringLiteral("R"), 3), 0);
    EXPECT_TRUE(QFile::exists(programma + QStringLiteral("/CM32L6Spool/Bloccata.pdf")));
}

// The disk fills while the pages are written (a file size limit stands in
// for it): the call that wrote the page answers OUTPUT_FAILED, and so does
// every later one; no file is left, neither the part written nor an earlier
// print's copy; the error text names the PDF and the system's reason.
TEST_F(CM32L6, FullDiskIsToldAtTheCallAndLeavesNoFile)
{
    QString nome;
    const QString file = progettoProprio(QStringLiteral("Piena"), nome);
    // This earlier print leaves nome.pdf, which the failed print below must also remove.
    ASSERT_EQ(stampaRecord(file, QStringLiteral("R"), 3), 0);   // an earlier, whole print
    ASSERT_EQ(nelloSpool(nome), QStringList{nome + QStringLiteral(".pdf")});

    rlimit prima {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &prima), 0);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write fails with EFBIG instead, and the engine sees an ordinary write error.
    const auto segnale = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = prima;
    // The soft limit becomes 48 KiB, 49152 bytes, for every file this process writes; prima keeps
    // the old limits to restore.
    limite.rlim_cur = 48 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    int32_t r = 0;
    int record = 0;
    ASSERT_EQ(avvia(file), 0);
    ASSERT_EQ(m.Print(job), 0);
    // Records go on until a call answers something other than 0, or until 20000 records have been
    // sent. PAGE_FULL is answered with Print, and a nonzero Print ends both loops with its answer
    // in r.
    while (r == 0 && record < 20000) {
        definisciCampi(QStringLiteral("R%1").arg(++record), QStringLiteral("1"), QStringLiteral("DETTAGLI"), QStringLiteral("1"));
        while ((r = m.PrintFields(job)) == PAGE_FULL) {
            if ((r = m.Print(job)) != 0) break;
        }
    }
    // The limit and the signal handler are restored before anything else writes a file, so the
    // checks below and later tests write freely.
    setrlimit(RLIMIT_FSIZE, &prima);
    std::signal(SIGXFSZ, segnale);
    EXPECT_EQ(r, OUTPUT_FAILED) << "after " << record << " records";
    // Once failed, every later call must answer OUTPUT_FAILED too, except PreviewDeleteFiles,
    // which answers 0.
    EXPECT_EQ(m.PrintFields(job), OUTPUT_FAILED);
    EXPECT_EQ(m.Print(job), OUTPUT_FAILED);
    EXPECT_EQ(m.PrintFieldsEnd(job), OUTPUT_FAILED);
    EXPECT_EQ(m.PrintEnd(job, 0), OUTPUT_FAILED);
    EXPECT_EQ(m.PreviewDisplay(job, fw::toWin1252(file).constData(), "", 0), OUTPUT_FAILED);
    EXPECT_EQ(m.PreviewDeleteFiles(job, fw::toWin1252(file).constData(), ""), 0);
    // Neither the part written nor the earlier whole nome.pdf may be left.
    EXPECT_TRUE(nelloSpool(nome).isEmpty()) << nelloSpool(nome).join(QLatin1Char(' ')).toStdString();
    // The text names the PDF's full path and the system's reason, "file troppo grande".
    EXPECT_EQ(testoErrore(OUTPUT_FAILED),
              QStringLiteral("Impossibile scrivere ") + spool.filePath(nome + QStringLiteral(".pdf")) + QStringLiteral(": file troppo grande"));
}

// A stopped print leaves no file under its name, not even the one an earlier
// print left there; two prints of one project at the same time write two
// files, the later one under "<project>-2.pdf", and the name is free again
// once the first is whole.
TEST_F(CM32L6, StoppedPrintLeavesNoFileAndTwoPrintsNeverShareOne)
{
    QString nome;
    const QString file = progettoProprio(QStringLiteral("DueInsieme"), nome);
    // An earlier whole print of two records, VECCHIA1 and VECCHIA2, leaves nome.pdf.
    ASSERT_EQ(stampaRecord(file, QStringLiteral("VECCHIA"), 2), 0);
    ASSERT_EQ(nelloSpool(nome), QStringList{nome + QStringLiteral(".pdf")});

    // "Annulla" part-way: no PDF of this project is left, the earlier one
    // neither (it would pass for this print's output).
    ASSERT_EQ(avvia(file), 0);
    ASSERT_EQ(m.Print(job), 0);
    definisciCampi(QStringLiteral("FERMATA"), QStringLiteral("1"), QStringLiteral("DETTAGLI"), QStringLiteral("1"));
    ASSERT_EQ(m.PrintFields(job), 0);
    // As soon as the new print has begun, the earlier nome.pdf must already be gone.
    EXPECT_FALSE(spool.exists(nome + QStringLiteral(".pdf")));
    QWidget* box = finestraDi("CM32L6Avanzamento");
    ASSERT_TRUE(box);
    QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("CM32L6Annulla")), Qt::LeftButton);
    EXPECT_EQ(m.PrintFields(job), CANCELLED);
    m.PrintEnd(job, 0);
    EXPECT_EQ(m.PreviewDisplay(job, fw::toWin1252(file).constData(), "", 0), CANCELLED);
    // Empty names are passed here, and the answer is not checked.
    m.PreviewDeleteFiles(job, "", "");
    EXPECT_TRUE(nelloSpool(nome).isEmpty()) << nelloSpool(nome).join(QLatin1Char(' ')).toStdString();

    // Two jobs at once on the same project.
    const int32_t altro = m.JobOpen(LANGUAGE_DEFAULT);
    ASSERT_GE(altro, 0);
    // primo keeps the first handle, since the helpers always act on the member job.
    const int32_t primo = job;
    definisciCampi(QString(), QString(), QString(), QString());
    ASSERT_EQ(avvia(file), 0);
    ASSERT_EQ(m.Print(job), 0);
    definisciCampi(QStringLiteral("PRIMA"), QStringLiteral("1"), QStringLiteral("DETTAGLI"), QStringLiteral("1"));
    ASSERT_EQ(m.PrintFields(job), 0);
    // Switching job makes the helpers drive the second job, which gets its own variables and
    // fields before its print.
    job = altro;
    definisciVariabili(1);
    definisciCampi(QString(), QString(), QString(), QString());
    ASSERT_EQ(stampaRecord(file, QStringLiteral("SECONDA"), 1), 0);   // starts and ends while the first is written
    job = primo;
    ASSERT_EQ(m.PrintEnd(job, 0), 0);
    // The first print ends after the second one is whole. The first keeps nome.pdf, and the
    // second, started while nome.pdf was in use, wrote nome-2.pdf.
    ASSERT_EQ(m.PreviewDisplay(job, fw::toWin1252(file).constData(), "", 0), 0);
    m.JobClose(altro);
    auto elenco = nelloSpool(nome);
    // Sorting puts "-2.pdf" first, because '-' comes before '.', which matches the order of the
    // expected list.
    elenco.sort();
    EXPECT_EQ(elenco, (QStringList{nome + QStringLiteral("-2.pdf"), nome + QStringLiteral(".pdf")}));
    const QString prima = testsupport::testoPdf(spool.filePath(nome + QStringLiteral(".pdf")));
    const QString seconda = testsupport::testoPdf(spool.filePath(nome + QStringLiteral("-2.pdf")));
    EXPECT_TRUE(prima.contains(QStringLiteral("PRIMA")) && !prima.contains(QStringLiteral("SECONDA"))) << prima.toStdString();
    EXPECT_TRUE(seconda.contains(QStringLiteral("SECONDA1")) && !seconda.contains(QStringLiteral("PRIMA"))) << seconda.toStdString();
    // With nome-2.pdf removed, a third print alone must take the project's own name again, in
    // place of the first print's file.
    QFile::remove(spool.filePath(nome + QStringLiteral("-2.pdf")));
    // Alone again: the project's own name.
    ASSERT_EQ(stampaRecord(file, QStringLiteral("TERZA"), 1), 0);
    EXPECT_EQ(nelloSpool(nome), QStringList{nome + QStringLiteral(".pdf")});
    EXPECT_TRUE(pagineStampate(nome).join(QString()).contains(QStringLiteral("TERZA1")));
}

// A print of over a thousand pages: every page in the PDF, in order, each
// with its own records, and its page number whole on one line however many
// digits it has.
TEST_F(CM32L6, LongPrintHasEveryPageInOrderWithItsNumberWhole)
{
    const QString nome = QStringLiteral("Lunga%1").arg(QCoreApplication::applicationPid());
    const QString file = scrivi(nome + QStringLiteral(".lst"), progetto());
    definisciVariabili(1);
    definisciCampi(QString(), QString(), QString(), QString());
    ASSERT_EQ(avvia(file), 0);
    // 1003 pages of 3 records each, 3009 records in all, take the page number to four digits.
    constexpr int pagine = 1003, perPagina = 3;
    int record = 0;
    // Each page is opened by Print after its variables are set. Three records always fit, so
    // PrintFields must answer 0 and never PAGE_FULL.
    for (int p = 1; p <= pagine; ++p) {
        definisciVariabili(p);
        ASSERT_EQ(m.Print(job), 0);
        for (int k = 0; k < perPagina; ++k) {
            ++record;
            // Codes have five digits with leading zeros, such as R00007, so R(\d{5}) reads each
            // one whole; the amount is the record's number.
            definisciCampi(QStringLiteral("R%1").arg(record, 5, 10, QLatin1Char('0')), QString::number(record),
                           QStringLiteral("DETTAGLI"), QString());
            ASSERT_EQ(m.PrintFields(job), 0);
        }
    }
    ASSERT_EQ(m.PrintFieldsEnd(job), 0);
    ASSERT_EQ(m.PrintEnd(job, 0), 0);
    ASSERT_EQ(m.PreviewDisplay(job, fw::toWin1252(file).constData(), "", 0), 0);
    const QStringList testi = pagineStampate(nome);
    QFile::remove(testsupport::binDir() + QStringLiteral("/CM32L6Spool/") + nome + QStringLiteral(".txt"));
    ASSERT_EQ(testi.size(), pagine);
    for (int p = 1; p <= pagine; ++p) {
        const QString& t = testi[p - 1];
        SCOPED_TRACE(QStringLiteral("page %1:\n%2").arg(p).arg(t).toStdString());
        // The page number is anchored to the end of the page's text. It must be the last thing
        // read there and printed whole, four digits on pages 1000 to 1003.
        ASSERT_TRUE(t.contains(QRegularExpression(QStringLiteral("Pagina n\u00B0 %1\\s*$").arg(p))));
        ASSERT_TRUE(t.contains(QStringLiteral("Elenco prova (pagina scritta %1)").arg(p)));
        int ultimo = 0;
        const QRegularExpression codice(QStringLiteral("R(\\d{5})"));
        for (auto it = codice.globalMatch(t); it.hasNext();) {
            const int n = it.next().captured(1).toInt();
            // Codes on a page must run one by one from (p - 1) * 3 + 1, and the last must be p *
            // 3. Page 2, for example, holds R00004 to R00006.
            ASSERT_EQ(n, ultimo ? ultimo + 1 : (p - 1) * perPagina + 1);
            ultimo = n;
        }
        ASSERT_EQ(ultimo, p * perPagina);
    }
}
