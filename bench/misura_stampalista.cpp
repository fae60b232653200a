// Measurement driver: the list engine (CM32L6.so) alone, driven through its
// calls as the query tool's two list prints drive it, on a synthetic answer.
//
//   simple:   a project of one text column, fed prepared text lines in pages
//             of 47 (as the text tables hold them), a new page per page row;
//   advanced: a project of six columns with heading, totals line, page
//             number, title and notes, fed one record at a time.
//
// Prints, for each print, the seconds to the first page shown (with a display)
// and to the end (PDF written without a display; preview closed with one),
// the peak memory above the memory before the print and the memory left after
// the preview files are deleted.
//
// Environment: BENCH_RIGHE records (2,000 when not set; 600000 for the
// measurement), BENCH_STAMPE "semplice", "avanzato" or both (default),
// BENCH_LIB the folder of CM32L6.so (default: the build folder),
// BENCH_RESTA=1 leaves the preview open for a person (with a display),
// BENCH_ANNULLA=n clicks the progress box's "Annulla" after n records.
#include "../extlibs/CM32L6/CM32L6.h"
#include "fw/platform/Library.h"
#include "fw/platform/Win1252.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include "Memoria.h"
#include <QWidget>
#include <cstdio>

using namespace cm32l6;

namespace {

using misura::azzeraPicco;
using misura::memoria;

// Shared opening of both projects. The Text values in the projects below are wrapped in byte 0xA8,
// which is the value 168 that TextQuote.Start and TextQuote.End set.
const char* intestazione =
    "[List description]\r\n[Description]\r\n Text=Report\r\n FileVersion=3\r\n Units=SCM-Units\r\n"
    " TextQuote.Start=168\r\n TextQuote.End=168\r\n";

// Three layers added to both projects after their Layout section: Base has no condition, First
// Page has Page() = 1 and Following Pages has Page() <> 1. Every object here uses LayerID=0, the
// Base layer.
const char* livelli =
    "[Layer]\r\n Name=Base\r\n Condition=\r\n WorkspaceColor=(0,0,0)\r\n Visible=TRUE\r\n LayerID=0\r\n"
    "[Layer]\r\n Name=First Page\r\n Condition=Page() = 1\r\n WorkspaceColor=(0,128,64)\r\n Visible=TRUE\r\n LayerID=1\r\n"
    "[Layer]\r\n Name=Following Pages\r\n Condition=Page() <> 1\r\n WorkspaceColor=(0,0,255)\r\n Visible=TRUE\r\n LayerID=2\r\n";

// Project for the simple print: one list object with one column whose expression is the field
// Descrizione. It uses a Courier New font, so the padded text lines built in stampa keep their
// column positions.
QByteArray progettoSemplice()
{
    return QByteArray(intestazione) +
           "[Layout]\r\n xSize=210000\r\n ySize=296900\r\n Orientation=1\r\n Decimals=2\r\n"
           " DefFont={(0,0,0),12,-16,0,0,0,400,0,0,0,0,0,0,0,0,Arial}\r\n" +
           livelli +
           "[Object]\r\n ObjectID=6\r\n ObjectName=Elenco\r\n Identifier=\r\n Rect=(12000,6000,196700,276700)\r\n"
           " FgColor=(255,255,255)\r\n BkColor=(255,255,255)\r\n Condition=\r\n LayerID=0\r\n"
           " Font={(0,0,0),10,-16,0,0,0,400,0,0,0,0,0,0,0,0,Courier New}\r\n"
           " [Columns]\r\n  {\r\n"
           "  ,Width=269000,Separator=TRUE,SepWidth=0,Expression=TRUE,Space=(1000,500,1000,500),bRTF=FALSE,"
           "Text=\xA8" "Descrizione\xA8\r\n"
           "  Frame0=,Show=TRUE,Width=0,SpaceOut=0\r\n  LFont=default\r\n  LCondition=\r\n  IgnoreEmpty=1\r\n  }\r\n"
           " [GroupColumnsX]\r\n  {\r\n  DataLineMustFollow=TRUE\r\n  }\r\n";
}

// Project for the advanced print: a list object with a data line shown when TipoRiga is
// 'DETTAGLI', a totals line shown when it is 'TOTALI' and a header line, then three text objects
// for page number, title and notes.
QByteArray progettoAvanzato()
{
    // testo goes between the quote bytes as an expression. So "ID" reads the field ID, while the
    // quoted "\"ID\"" prints the literal text. destra adds Align=2.
    auto colonna = [](int larghezza, bool destra, const char* testo) {
        return QByteArray("  ,Width=") + QByteArray::number(larghezza) + (destra ? ",Align=2" : "") +
               ",Separator=TRUE,SepWidth=0,Expression=TRUE,Space=(1000,500,1000,500),bRTF=FALSE,Text=\xA8" + testo +
               "\xA8\r\n";
    };
    const char* totale = " Font={(0,0,0),10,-11,0,0,0,700,0,0,0,0,3,2,1,34,Arial},";
    // Same column line as colonna, with the totale font entry inserted before Space.
    auto colonnaTotale = [&](int larghezza, bool destra, const char* testo) {
        return QByteArray("  ,Width=") + QByteArray::number(larghezza) + (destra ? ",Align=2" : "") +
               ",Separator=TRUE,SepWidth=0,Expression=TRUE," + totale +
               "Space=(1000,500,1000,500),bRTF=FALSE,Text=\xA8" + testo + "\xA8\r\n";
    };
    QByteArray p = QByteArray(intestazione) +
                   "[Layout]\r\n xSize=210000\r\n ySize=296300\r\n Orientation=1\r\n Decimals=2\r\n"
                   " DefFont={(0,0,0),12,-16,0,0,0,400,0,0,0,0,0,0,0,0,Arial}\r\n" +
                   livelli +
                   "[Object]\r\n ObjectID=6\r\n ObjectName=Elenco\r\n Identifier=\r\n Rect=(11600,27400,193600,269400)\r\n"
                   " FgColor=(0,0,0)\r\n BkColor=(255,255,128)\r\n Condition=\r\n LayerID=0\r\n"
                   " Font={(0,0,0),10,-16,0,0,0,400,0,0,0,0,0,0,0,0,Arial}\r\n"
                   " [Columns]\r\n  {\r\n";
    // Six data columns in the order stampa defines the fields. The widths
    // 16000+20000+60000+28000+16000+20000 = 160000 are repeated in the totals and header lines so
    // that they line up.
    p += colonna(16000, true, "ID") + colonna(20000, false, "CODICE") + colonna(60000, false, "NOME") +
         colonna(28000, true, "Fstr$(V,\"---,---,---,--&.##\",1)") + colonna(16000, true, "Q") + colonna(20000, false, "D");
    p += "  Frame0=,Show=TRUE,Width=0,SpaceOut=0\r\n  LFont=default\r\n  LCondition=TipoRiga='DETTAGLI'\r\n"
         "  IgnoreEmpty=1\r\n  }\r\n [Columns1]\r\n  {\r\n";
    // Only the V column of the totals line shows a value, Totale.V. The other five print a literal
    // single space.
    p += colonnaTotale(16000, true, "\" \"") + colonnaTotale(20000, false, "\" \"") + colonnaTotale(60000, false, "\" \"") +
         colonnaTotale(28000, true, "Fstr$(Totale.V,\"---,---,---,--&.##\",1)") + colonnaTotale(16000, true, "\" \"") +
         colonnaTotale(20000, false, "\" \"");
    p += "  LFont=default\r\n  LCondition=TipoRiga='TOTALI'\r\n  IgnoreEmpty=1\r\n  }\r\n [HeaderColumns]\r\n  {\r\n";
    // Header cells are quoted literals, so they print the column names rather than field values.
    // They are all left-aligned.
    for (auto [w, n] : {std::pair{16000, "ID"}, {20000, "CODICE"}, {60000, "NOME"}, {28000, "V"}, {16000, "Q"}, {20000, "D"}})
        p += colonna(w, false, (QByteArray("\"") + n + "\"").constData());
    p += "  LFont=default\r\n  LCondition=\r\n  IgnoreEmpty=1\r\n  }\r\n"
         " [GroupColumnsX]\r\n  {\r\n  DataLineMustFollow=TRUE\r\n  }\r\n"
         "[Object]\r\n ObjectID=1\r\n ObjectName=Testo\r\n Identifier=\r\n Rect=(161600,276700,188500,284100)\r\n"
         " Condition=\r\n LayerID=0\r\n [Lines]\r\n  {\r\n  ,OptimSpaces=TRUE,Text=\xA8\"Pagina n\xB0 \"+str$(Page(),2,0)\xA8\r\n"
         "  }\r\n"
         "[Object]\r\n ObjectID=1\r\n ObjectName=Testo\r\n Identifier=\r\n Rect=(12200,7900,194400,13400)\r\n"
         " Condition=\r\n LayerID=0\r\n [Lines]\r\n  {\r\n  ,OptimSpaces=TRUE,Text=\xA8Titolo\xA8\r\n  }\r\n"
         "[Object]\r\n ObjectID=1\r\n ObjectName=Testo\r\n Identifier=\r\n Rect=(12200,17000,194400,25400)\r\n"
         " Condition=\r\n LayerID=0\r\n [Lines]\r\n  {\r\n  ,OptimSpaces=TRUE,Text=\xA8Note\xA8\r\n  }\r\n";
    return p;
}

// One loaded engine library with one pointer per engine call. Each pointer stays null until carica
// finds it.
struct Motore {
    fw::platform::Library lib;
// FUNZIONE(n) declares member n of type TLln, starting as nullptr.
#define FUNZIONE(n) TLl##n n = nullptr;
    FUNZIONE(JobOpen) FUNZIONE(JobClose) FUNZIONE(DefineVariableStart) FUNZIONE(DefineFieldStart)
    FUNZIONE(DefineVariableExt) FUNZIONE(DefineFieldExt) FUNZIONE(PrintWithBoxStart) FUNZIONE(PrintOptionsDialog)
    FUNZIONE(Print) FUNZIONE(PrintFields) FUNZIONE(PrintFieldsEnd) FUNZIONE(PrintSetBoxText) FUNZIONE(PrintEnd)
    FUNZIONE(PreviewDisplay) FUNZIONE(PreviewDeleteFiles)
#undef FUNZIONE
    bool carica(const QString& file)
    {
        // On a failed load no pointer is set and carica returns false.
        if (!lib.load(file)) return false;
// CARICA(n) looks up the exported symbol "Ll" followed by n.
#define CARICA(n) n = lib.function<TLl##n>("Ll" #n);
        CARICA(JobOpen) CARICA(JobClose) CARICA(DefineVariableStart) CARICA(DefineFieldStart) CARICA(DefineVariableExt)
        CARICA(DefineFieldExt) CARICA(PrintWithBoxStart) CARICA(PrintOptionsDialog) CARICA(Print) CARICA(PrintFields)
        CARICA(PrintFieldsEnd) CARICA(PrintSetBoxText) CARICA(PrintEnd) CARICA(PreviewDisplay) CARICA(PreviewDeleteFiles)
#undef CARICA
        return JobOpen && PreviewDeleteFiles;
    }
};

// State shared by main and stampa. main starts orologio and sets resta and annullaDopo, stampa
// updates record after each record, and guarda fills primaPagina.
struct Misura {
    QElapsedTimer orologio;
    // Stays -1 when no preview window is seen, for example without a display, and is then printed
    // as -1.00.
    double primaPagina = -1;
    bool resta = false;
    // A value of -1 means no click. It is set back to -1 after the click, so the click happens
    // only once.
    int annullaDopo = -1;
    int record = 0;

    // Called between records: notes the preview's first appearance and, when
    // asked, clicks "Annulla" once.
    void guarda()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (primaPagina < 0 && w->isVisible() && w->objectName() == QLatin1String("CM32L6Anteprima"))
                primaPagina = orologio.elapsed() / 1000.0;
            // The click needs both the record count reached and the progress window present. If
            // the button is not found, the next call tries again.
            if (annullaDopo >= 0 && record >= annullaDopo && w->objectName() == QLatin1String("CM32L6Avanzamento"))
                if (auto* b = w->findChild<QAbstractButton*>(QStringLiteral("CM32L6Annulla"))) {
                    b->click();
                    annullaDopo = -1;
                }
        }
    }
};

// Variables and fields go through the same call shape. variabili picks DefineVariableExt or
// DefineFieldExt, and the last argument is always 0.
void definisci(Motore& m, int32_t job, bool variabili, const char* nome, const QByteArray& valore, int32_t tipo)
{
    (variabili ? m.DefineVariableExt : m.DefineFieldExt)(job, nome, valore.constData(), tipo, 0);
}

// One print through the whole call sequence; false when it could not start.
bool stampa(Motore& m, const QString& progetto, bool semplice, int righe, Misura& mis)
{
    // Every later call uses this job. JobClose at the end releases it.
    const int32_t job = m.JobOpen(LANGUAGE_DEFAULT);
    // The project path is passed to the engine as Windows-1252 bytes for the start, the preview
    // and the file deletion.
    const QByteArray file = fw::toWin1252(progetto);
    // Each call starts a fresh set of variables with DefineVariableStart. The simple print defines
    // only the page number. The advanced print defines fixed texts and ignores pagina.
    auto variabili = [&](int pagina) {
        m.DefineVariableStart(job);
        if (semplice) {
            definisci(m, job, true, "NumeroPagina", QByteArray::number(pagina), TYPE_NUMBER);
        } else {
            definisci(m, job, true, "NumeraPagine", "Si", TYPE_TEXT);
            definisci(m, job, true, "Titolo", "Elenco articoli", TYPE_TEXT);
            definisci(m, job, true, "Note", "Stampa di prova del motore", TYPE_TEXT);
        }
    };
    // Running sum of V over the records defined so far, sent with each record as Totale.V.
    double totale = 0;
    auto campi = [&](int i, bool totali) {
        if (semplice) {
            // Fixed-width line. For i=3 the value 3 is right-aligned in 8, "articolo numero 3" is
            // left-aligned in 40 (a negative width pads on the right), 4.50 is right-aligned in 14
            // and "nota" is left-aligned in 20.
            const QByteArray r = QStringLiteral("|%1|%2|%3|%4|")
                                     .arg(i, 8)
                                     .arg(QStringLiteral("articolo numero %1").arg(i), -40)
                                     .arg(QString::number(i * 1.5, 'f', 2), 14)
                                     .arg(QStringLiteral("nota"), -20)
                                     .toLatin1();
            definisci(m, job, false, "Descrizione", r, TYPE_TEXT);
            return;
        }
        // totale is added before the fields are defined, so record 3 carries 1.5+3+4.5 = 9.00.
        totale += i * 1.5;
        definisci(m, job, false, "ID", QByteArray::number(i), TYPE_NUMBER);
        definisci(m, job, false, "CODICE", "A" + QByteArray::number(i), TYPE_TEXT);
        definisci(m, job, false, "NOME", "articolo numero " + QByteArray::number(i), TYPE_TEXT);
        definisci(m, job, false, "V", QByteArray::number(i * 1.5, 'f', 2), TYPE_NUMBER);
        // Q repeats every 1000 records and D cycles through 365 consecutive values.
        definisci(m, job, false, "Q", QByteArray::number(i % 1000), TYPE_NUMBER);
        definisci(m, job, false, "D", QByteArray::number(46000 + i % 365), TYPE_DATE);
        // Selects which line of the project, details or totals, this record prints.
        definisci(m, job, false, "TipoRiga", totali ? "TOTALI" : "DETTAGLI", TYPE_TEXT);
        definisci(m, job, false, "Totale.V", QByteArray::number(totale, 'f', 2), TYPE_NUMBER);
    };
    // Variables and fields are defined once, with record 1's values, before the print starts.
    variabili(1);
    m.DefineFieldStart(job);
    campi(1, false);
    // A non-zero return means the print did not start. main then prints "not started" and goes on
    // to the next print.
    if (m.PrintWithBoxStart(job, PROJECT_LIST, file.constData(), DESTINATION_PREVIEW, BOX_KIND, 0, "Stampa in corso...") != 0)
        return false;
    m.PrintOptionsDialog(job, 0, "Configurazione parametri di stampa");
    bool annullata = false;
    // Turns an engine return into "this record is done". Any value but PAGE_FULL ends the retry
    // loop. CANCELLED also sets annullata, which stops the record loops and skips PrintFieldsEnd.
    auto fine = [&](int32_t r) {
        if (r == CANCELLED) annullata = true;
        return r != PAGE_FULL;
    };
    if (semplice) {
        constexpr int perPagina = 47;
        // i runs across pages while pagina advances every 47 records. With righe=100 there are
        // three pages of 47, 47 and 6 lines, each preceded by its page variables and a Print.
        for (int pagina = 1, i = 1; i <= righe && !annullata; ++pagina) {
            variabili(pagina);
            if (m.Print(job) == CANCELLED) break;
            for (int k = 0; k < perPagina && i <= righe && !annullata; ++k, ++i) {
                // Percentage rounded to nearest. With righe=2000 and i=1 it gives 0.05+0.5, cut to
                // 0.
                m.PrintSetBoxText(job, "Stampa in corso...", int(100.0 * i / righe + 0.5));
                campi(i, false);
                while (!fine(m.PrintFields(job))) m.Print(job);
                mis.record = i;
                // Windows are scanned only every 500 records.
                if (i % 500 == 0) mis.guarda();
            }
        }
    } else {
        // One Print before the first record. Records 1 to righe are details and record righe+1 is
        // the totals line.
        m.Print(job);
        for (int i = 1; i <= righe + 1 && !annullata; ++i) {
            m.PrintSetBoxText(job, "Preparazione alla stampa in corso...", int(100.0 * i / righe + 0.5));
            campi(i, i > righe);
            // On a full page the variables are defined again before Print starts the next page,
            // and then the record is resent.
            while (!fine(m.PrintFields(job))) {
                variabili(0);
                m.Print(job);
            }
            mis.record = i;
            if (i % 500 == 0) mis.guarda();
        }
    }
    while (!annullata && !fine(m.PrintFieldsEnd(job))) m.Print(job);
    m.PrintEnd(job, 0);
    // With a display the preview waits for its window to close: closed as soon as seen, unless a person stays.
    QTimer chiudi;
    // Runs every 50 ms while PreviewDisplay holds its own loop. It notes the preview's first
    // appearance and closes the preview unless a person stays.
    QObject::connect(&chiudi, &QTimer::timeout, [&] {
        mis.guarda();
        if (mis.resta) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->objectName() == QLatin1String("CM32L6Anteprima")) w->close();
    });
    chiudi.start(50);
    // With a display this returns once the preview window is closed.
    const int32_t r = m.PreviewDisplay(job, file.constData(), "", 0);
    chiudi.stop();
    std::printf("  LlPreviewDisplay: %d%s\n", r, annullata ? " (annullata)" : "");
    // The memory printed as "dopo" in main is read after these files are deleted.
    m.PreviewDeleteFiles(job, file.constData(), "");
    m.JobClose(job);
    return true;
}

} // namespace

// Runs one print per comma-separated name in BENCH_STAMPE, in order. Any name other than
// "semplice" runs the advanced print.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int righe = qEnvironmentVariableIsSet("BENCH_RIGHE") ? qEnvironmentVariableIntValue("BENCH_RIGHE") : 2000;
    const QString stampe = qEnvironmentVariable("BENCH_STAMPE", QStringLiteral("semplice,avanzato"));
    const QString cartella = qEnvironmentVariable("BENCH_LIB", QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    Motore m;
    // When the library is not loaded the run ends with 1 before any print.
    if (!m.carica(QDir(cartella).absoluteFilePath(QStringLiteral("CM32L6.so")))) {
        std::fprintf(stderr, "CM32L6.so not loaded from %s\n", qPrintable(cartella));
        return 1;
    }
    QTemporaryDir dir;
    for (const QString& tipo : stampe.split(QLatin1Char(','))) {
        const bool semplice = tipo == QLatin1String("semplice");
        const QString progetto = dir.filePath(semplice ? QStringLiteral("SEMPLICE.lst") : QStringLiteral("AVANZATO.lst"));
        QFile f(progetto);
        // A project file that cannot be written ends the whole run with 1.
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(semplice ? progettoSemplice() : progettoAvanzato());
        f.close();
        Misura mis;
        // resta is set only when BENCH_RESTA is exactly 1.
        mis.resta = qEnvironmentVariableIntValue("BENCH_RESTA") == 1;
        mis.annullaDopo = qEnvironmentVariableIsSet("BENCH_ANNULLA") ? qEnvironmentVariableIntValue("BENCH_ANNULLA") : -1;
        // The memory is read before the peak is reset, so picco minus prima is the rise during
        // this print alone.
        const double prima = memoria("VmRSS");
        azzeraPicco();
        mis.orologio.start();
        std::printf("%s, %d record\n", semplice ? "semplice" : "avanzato", righe);
        std::fflush(stdout);
        if (!stampa(m, progetto, semplice, righe, mis)) {
            std::printf("  not started\n");
            continue;
        }
        const double tempo = mis.orologio.elapsed() / 1000.0;
        const double picco = memoria("VmHWM");
        // The PDF is looked for in CM32L6Spool under the library folder and named after the
        // project, for example SEMPLICE.pdf. QFileInfo reports size 0 when it is absent.
        const QString pdf = QDir(cartella).absoluteFilePath(QStringLiteral("CM32L6Spool/") + QFileInfo(progetto).completeBaseName() +
                                                            QStringLiteral(".pdf"));
        std::printf("  prima pagina mostrata %8.2f s\n", mis.primaPagina);
        std::printf("  fine                  %8.2f s\n", tempo);
        std::printf("  PDF %s: %lld byte\n", qPrintable(pdf), QFileInfo(pdf).size());
        std::printf("  memoria prima %.0f MB, picco %.0f MB (+%.0f MB), dopo %.0f MB\n", prima, picco, picco - prima,
                    memoria("VmRSS"));
        std::fflush(stdout);
    }
    return 0;
}
