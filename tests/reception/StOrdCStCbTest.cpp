// The order print form with the real print library, loaded by name from
// the program folder: PDF archive, spool of a print on a file printer, the
// library's journal and its failures.
#include "PostaFinta.h"
#include "StOrdCFixture.h"
#include "TestoPdf.h"
#include "fw/platform/Shell.h"
#include "fw/platform/Win1252.h"
#include "reception/Allegati.h"
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QPushButton>
#include <QTimer>

using namespace stordc;
using A = TStOrdCForm::TAzione;

namespace {

using Voce = QMap<QString, QString>;

QString unescape(const QString& v)
{
    QString s;
    for (int i = 0; i < v.size(); ++i) {
        if (v[i] == QLatin1Char('\\') && i + 1 < v.size()) {
            // The pre-increment steps onto the escaped character, and the loop's own ++i then
            // moves past it, so each escape pair is consumed exactly once.
            const QChar c = v[++i];
            s += c == QLatin1Char('t') ? QChar('\t') : c == QLatin1Char('n') ? QChar('\n') : c == QLatin1Char('r') ? QChar('\r') : c;
        } else {
            s += v[i];
        }
    }
    return s;
}

// Adds to StOrdCFixture what these checks need: an archive root, readers for the library's journal
// and spool folder, an automatic answer for the report editor, and PDF and workbook readers.
struct StOrdCStCb : StOrdCFixture {
    // Archive root inside the temporary folder. archivioAttivo records it as base path 1, and
    // every expected archive path is built from it.
    QString base = tmp.file(QStringLiteral("ArchivioPDF"));

    // The fixture's own setup runs first, then libreriaVera. The clock is pinned so that the
    // printed date and the year in archive file names (OrdC2026_...) are the same on every run.
    void SetUp() override
    {
        StOrdCFixture::SetUp();
        libreriaVera();
        fw::platform::Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    }
    // Turns on PDF archiving. It creates base/Ordini on disk, stores base as PERCORSIBASE row 1,
    // and points the cache keys at that row and at the partial folder Ordini. The row is committed
    // so that a later rollbackRetaining, as in the first print check, cannot undo it.
    void archivioAttivo()
    {
        QDir().mkpath(base + QStringLiteral("/Ordini"));
        exec(QStringLiteral("INSERT INTO PERCORSIBASE (ID, PERCORSO) VALUES (1, '%1')").arg(base));
        tabX->IBTransaction1->commitRetaining();
        cache(QStringLiteral("AbilitaGenPDFOrdC"), QStringLiteral("1"));
        cache(QStringLiteral("IDPercorsoPDFOrdC"), QStringLiteral("1"));
        cache(QStringLiteral("PercorsoParPDFOrdC"), QStringLiteral("Ordini"));
    }
    // Archive file of order 1: root, partial folder, customer code folder C002, then OrdC, the
    // year and the order number with its slash turned into an underscore (0001/W gives 0001_W).
    QString fileArchivio() { return base + QStringLiteral("/Ordini/C002/OrdC2026_0001_W.pdf"); }

    // One entry per non-empty journal line, one line per library call. Fields are tab-separated
    // key=value pairs. section(1) keeps everything after the first '=', so a value may contain
    // '='. Tabs inside values arrive escaped and therefore never split a field. Example:
    // esito=1<TAB>azione=Stampa gives {esito: 1, azione: Stampa}. A missing file gives an empty
    // list.
    QList<Voce> journal()
    {
        QList<Voce> out;
        QFile f(tmp.file(QStringLiteral("StCbJournal.txt")));
        if (!f.open(QIODevice::ReadOnly)) return out;
        for (const QByteArray& riga : f.readAll().split('\n')) {
            if (riga.isEmpty()) continue;
            Voce v;
            for (const QString& campo : QString::fromUtf8(riga).split(QLatin1Char('\t')))
                v.insert(campo.section(QLatin1Char('='), 0, 0), unescape(campo.section(QLatin1Char('='), 1)));
            out << v;
        }
        return out;
    }
    // PDF names in the spool folder, sorted by name, so copies _1 and _2 compare in order. An
    // empty or absent folder gives an empty list.
    QStringList spool()
    {
        return QDir(tmp.file(QStringLiteral("StCbSpool"))).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }
    // Answers the report editor once it shows: keeps its text, puts nuovo in
    // its place (when not null), presses OK or Annulla.
    static void rispondiEditore(bool ok, QString* letto = nullptr, const QString& nuovo = QString())
    {
        // A zero-delay timer runs the answer inside the event loop of the modal dialog that the
        // next action opens. It must therefore be queued before that EseguiAzione call, which
        // blocks until the dialog closes. A failed ASSERT_NE only leaves this lambda.
        QTimer::singleShot(0, [=] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            auto* testo = d->findChild<QPlainTextEdit*>();
            // The title and text are read before nuovo replaces the text, so callers see the file
            // as it was loaded.
            if (letto) *letto = d->windowTitle() + QLatin1Char('\n') + testo->toPlainText();
            if (!nuovo.isNull()) testo->setPlainText(nuovo);
            d->findChild<QDialogButtonBox*>()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
    }
    // The rows of a workbook's first sheet, cells joined by "|", read by openpyxl.
    static QStringList righeXlsx(const QString& file)
    {
        // Uses /usr/bin/python3 when present, otherwise python3 from PATH. rstrip('|') drops
        // trailing empty cells, so a totals row reads "||||Spese di trasporto|12" with its leading
        // empty cells kept.
        QProcess p;
        p.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
                {QStringLiteral("-c"),
                 QStringLiteral("import sys, openpyxl\n"
                                "for r in openpyxl.load_workbook(sys.argv[1]).worksheets[0].iter_rows(values_only=True):\n"
                                "    print('|'.join('' if v is None else str(v) for v in r).rstrip('|'))\n"),
                 file});
        // The exit status is not checked. A failing interpreter gives empty output, and the
        // caller's row-count assertion then fails. SkipEmptyParts also drops blank rows, so caller
        // indexes count only non-empty rows.
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // True only when the file opens, begins with "%PDF-" and is larger than 500 bytes, so a bare
    // header or a truncated stub does not pass.
    static bool pdf(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-" && f.size() > 500;
    }
};

} // namespace

// With two copies each copy is its own library call. The journal gets two entries and the spool
// two files named after NomeTabelleAppoggio with _1 and _2.
TEST_F(StOrdCStCb, StampaSuStampanteFileConArchivio)
{
    archivioAttivo();
    profilo(Ufficio);
    cache(QStringLiteral("StampanteOrdC"), FilePdf);
    cache(QStringLiteral("NCopieOrdC"), QStringLiteral("2"));
    auto form = creaForm();
    // Each journal entry's testo field must equal this parameter text.
    const QString testo = form->TestoParametri(A::Stampa);
    tabX->IBTransaction1->rollbackRetaining();   // only the text was wanted: no archive rows

    ASSERT_TRUE(form->EseguiAzione(A::Stampa));
    // boxes collects the message boxes shown. On failure their texts are printed.
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(pdf(fileArchivio()));
    EXPECT_EQ(spool(), (QStringList{form->NomeTabelleAppoggio + QStringLiteral("_1.pdf"), form->NomeTabelleAppoggio + QStringLiteral("_2.pdf")}));
    for (const QString& f : spool()) EXPECT_TRUE(pdf(tmp.file(QStringLiteral("StCbSpool/")) + f));

    const QList<Voce> j = journal();
    ASSERT_EQ(j.size(), 2);
    for (const Voce& v : j) {
        EXPECT_EQ(v.value(QStringLiteral("funzione")), QStringLiteral("ShowStCb11UniFormD"));
        EXPECT_EQ(v.value(QStringLiteral("utente")), QStringLiteral("1"));
        EXPECT_EQ(v.value(QStringLiteral("azione")), QStringLiteral("Stampa"));
        EXPECT_EQ(v.value(QStringLiteral("esito")), QStringLiteral("1")) << v.value(QStringLiteral("errore")).toStdString();
        EXPECT_EQ(v.value(QStringLiteral("stampante")), FilePdf);   // the switched default printer
        EXPECT_EQ(v.value(QStringLiteral("archivio")), fileArchivio());
        EXPECT_EQ(v.value(QStringLiteral("righe")), QStringLiteral("25"));   // one page of 25 rows
        EXPECT_EQ(v.value(QStringLiteral("pagine")), QStringLiteral("1"));
        EXPECT_EQ(v.value(QStringLiteral("testo")), testo);
    }
    // The default printer switched for the print is back to Ufficio afterwards, and the order is
    // flagged as printed.
    EXPECT_EQ(profilo(), Ufficio);
    EXPECT_EQ(stampato(), QStringLiteral("1"));
    // Two copies but one archive file, registered once in DOCESTERNI and committed.
    EXPECT_EQ(committed(QStringLiteral("SELECT NOMEFILE FROM DOCESTERNI")), QStringList{QStringLiteral("OrdC2026_0001_W.pdf")});

    // The library let go of the print tables: they can be dropped.
    EXPECT_TRUE(form->EliminaTabelle());
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

TEST_F(StOrdCStCb, StampanteNonInstallataFallisce)
{
    // The profile names a printer that does not exist. The library reports it by that first field,
    // while the form shows only its generic DLL message, leaves the printed flag at 0 and spools
    // nothing. The print tables can still be dropped.
    profilo(QStringLiteral("Nessuna stampante qui,X,LPT7:"));
    auto form = creaForm();
    EXPECT_FALSE(form->EseguiAzione(A::Stampa));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Errore nell'accesso alla DLL StCb")});
    EXPECT_EQ(stampato(), QStringLiteral("0"));
    const QList<Voce> j = journal();
    ASSERT_EQ(j.size(), 1);
    EXPECT_EQ(j.first().value(QStringLiteral("esito")), QStringLiteral("0"));
    EXPECT_EQ(j.first().value(QStringLiteral("errore")), QStringLiteral("stampante non trovata: Nessuna stampante qui"));
    EXPECT_TRUE(spool().isEmpty());
    EXPECT_TRUE(form->EliminaTabelle());
}

// Three actions on one form are journaled in call order. Only the preview writes the archive file,
// so the archivio field is empty for the other two.
TEST_F(StOrdCStCb, AnteprimaArchiviaEAltreAzioniRegistrate)
{
    archivioAttivo();
    auto form = creaForm();
    ASSERT_TRUE(form->EseguiAzione(A::Anteprima));
    EXPECT_TRUE(pdf(fileArchivio()));
    // Annulla is queued before EditaReport, because that action blocks until the editor closes.
    rispondiEditore(false);
    ASSERT_TRUE(form->EseguiAzione(A::EditaReport));
    ASSERT_TRUE(form->EseguiAzione(A::StampaMultiOpz));
    const QList<Voce> j = journal();
    ASSERT_EQ(j.size(), 3);
    QStringList azioni, esiti, archivi, righe;
    for (const Voce& v : j) {
        azioni << v.value(QStringLiteral("azione"));
        esiti << v.value(QStringLiteral("esito"));
        archivi << v.value(QStringLiteral("archivio"));
        righe << v.value(QStringLiteral("righe"));
    }
    EXPECT_EQ(azioni, (QStringList{QStringLiteral("Anteprima"), QStringLiteral("EditaReport"), QStringLiteral("StampaMultiOpz")}));
    EXPECT_EQ(esiti, (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(archivi, (QStringList{fileArchivio(), QString(), QString()}));
    // Report editing does not read the order; preview and multi-option print do.
    EXPECT_EQ(righe, (QStringList{QStringLiteral("25"), QString(), QStringLiteral("25")}));
    EXPECT_TRUE(spool().isEmpty());
    EXPECT_TRUE(form->EliminaTabelle());
}

// "Edita Report" opens the order's layout file in an editor: Annulla leaves
// it, OK saves the text in the file's own form (Windows-1252, CR LF).
TEST_F(StOrdCStCb, EditaReportApreIlLayout)
{
    // The layout file the form opens for ORDC, under the temporary Report folder.
    const QString layout = tmp.file(QStringLiteral("Report/ORDC.LST"));
    QDir().mkpath(QFileInfo(layout).path());
    // The content is in Windows-1252 with CR LF line ends and includes a non-ASCII byte, so the
    // check covers decoding for the editor and encoding on save.
    const QByteArray originale("[Ordine]\r\nTitolo=Per\xF2\r\n");
    {
        QFile f(layout);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(originale);
    }
    // Gives an empty array when the file cannot be opened.
    auto leggi = [&] {
        QFile f(layout);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto form = creaForm();
    QString letto;
    // Annulla after replacing the text: the file must still match the original byte for byte.
    rispondiEditore(false, &letto, QStringLiteral("scartato"));
    ASSERT_TRUE(form->EseguiAzione(A::EditaReport));
    // The title carries only the file name. The text is decoded and its CR LF ends become LF.
    EXPECT_EQ(letto, QStringLiteral("Edita Report - ORDC.LST\n[Ordine]\nTitolo=Però\n"));
    EXPECT_EQ(leggi(), originale);
    // The text has no final newline, yet on save every line, the last included, ends in CR LF and
    // the text is encoded in Windows-1252.
    rispondiEditore(true, nullptr, QStringLiteral("[Ordine]\nTitolo=Più righe"));
    ASSERT_TRUE(form->EseguiAzione(A::EditaReport));
    EXPECT_EQ(leggi(), QByteArray("[Ordine]\r\nTitolo=Pi\xF9 righe\r\n"));
    // Two edits give two entries, and the second names the layout file it opened.
    const QList<Voce> j = journal();
    ASSERT_EQ(j.size(), 2);
    EXPECT_EQ(j[1].value(QStringLiteral("file")), layout);
    EXPECT_EQ(stampato(), QStringLiteral("1"));
    EXPECT_TRUE(form->EliminaTabelle());
}

// Mail with PDF writes the order's PDF where the settings say and hands it,
// with the recipient, subject, body and the order's attachments, to the
// desktop's mail program; without one the person is told where the file is.
TEST_F(StOrdCStCb, MailConPdfScriveEConsegna)
{
    // Builds an attachment of order 1: base path 5 points at Allegati, DOCESTERNI row 20 names
    // Schede/scheda.pdf, and DOCESTERNICOLL links it to ORDC record 1. It arrives as the second
    // --attach. An empty file is enough, since only its path is handed over.
    const QString cartella = tmp.file(QStringLiteral("Export"));
    const QString allegato = tmp.file(QStringLiteral("Allegati/Schede/scheda.pdf"));
    QDir().mkpath(cartella);
    QDir().mkpath(QFileInfo(allegato).path());
    QFile(allegato).open(QIODevice::WriteOnly);
    exec(QStringLiteral("INSERT INTO PERCORSIBASE (ID, PERCORSO) VALUES (5, '%1')").arg(tmp.file(QStringLiteral("Allegati"))));
    exec(QStringLiteral("INSERT INTO DOCESTERNI (ID, PERCORSOBASE, PERCORSOPARZIALE, NOMEFILE, TIPO) VALUES (20, 5, 'Schede', 'scheda.pdf', 1)"));
    exec(QStringLiteral("INSERT INTO DOCESTERNICOLL (ID, IDDOCESTERNO, NRIGA, TIPOCOLLEGAMENTO, RIFCOLLEGAMENTO) VALUES (30, 20, 1, 'ORDC', 1)"));
    tabX->IBTransaction1->commitRetaining();
    cache(QStringLiteral("PercorsoFilePDF"), cartella);
    cache(QStringLiteral("NomeFilePDF"), QStringLiteral("ordine.pdf"));
    cache(QStringLiteral("OggettoMail"), QStringLiteral("Conferma d'ordine"));
    cache(QStringLiteral("CorpoMail"), QStringLiteral("In allegato l'ordine."));
    // The recipient is customer C002's email. It must not be empty, because it is the last
    // argument expected.
    const QString indirizzo = committed(QStringLiteral("SELECT EMAIL FROM CLIENTI WHERE CODICE='C002'")).value(0);
    ASSERT_FALSE(indirizzo.isEmpty());
    auto form = creaForm();
    const QString scritto = cartella + QStringLiteral("/ordine.pdf");
    {
        QDir().mkpath(tmp.file(QStringLiteral("posta")));
        // The object lives only for this block. argomenti() gives what the mail program received:
        // --utf8, subject, body, the written PDF first, then the order's attachments, each after
        // --attach, and the address last.
        testsupport::PostaFinta posta(tmp.file(QStringLiteral("posta")));
        ASSERT_TRUE(form->EseguiAzione(A::MailConPdf));
        EXPECT_EQ(posta.argomenti(),
                  (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Conferma d'ordine"),
                               QStringLiteral("--body"), QStringLiteral("In allegato l'ordine."), QStringLiteral("--attach"),
                               scritto, QStringLiteral("--attach"), allegato, indirizzo}));
    }
    ASSERT_TRUE(pdf(scritto));
    // The order number, with its slash, must be in the PDF's text.
    EXPECT_TRUE(testsupport::testoPdf(scritto).contains(QStringLiteral("0001/W")));
    EXPECT_EQ(stampato(), QStringLiteral("1"));

    // No export folder, no mail program: the PDF in the temporary folder, and a message.
    cache(QStringLiteral("PercorsoFilePDF"), QString());
    {
        QDir().mkpath(tmp.file(QStringLiteral("vuota")));
        // Built with true, so no mail program is available. chiamato() must stay false, and the
        // journal carries the message telling where the file is.
        testsupport::PostaFinta nessuna(tmp.file(QStringLiteral("vuota")), true);
        ASSERT_TRUE(form->EseguiAzione(A::MailConPdf));
        EXPECT_FALSE(nessuna.chiamato());
    }
    const QString temporaneo = tempDir + QStringLiteral("Ordine_0001_W.pdf");
    EXPECT_TRUE(pdf(temporaneo));
    // The first mail was delivered (posta 1) with no message. The second was not (posta 0) and its
    // message ends with the temporary path.
    const QList<Voce> j = journal();
    ASSERT_EQ(j.size(), 2);
    EXPECT_EQ(j[0].value(QStringLiteral("posta")), QStringLiteral("1"));
    EXPECT_EQ(j[0].value(QStringLiteral("file")), scritto);
    EXPECT_TRUE(j[0].value(QStringLiteral("messaggio")).isEmpty());
    EXPECT_EQ(j[1].value(QStringLiteral("posta")), QStringLiteral("0"));
    EXPECT_EQ(j[1].value(QStringLiteral("messaggio")),
              QStringLiteral("Nessun programma di posta disponibile. Il file è stato scritto in:\n") + temporaneo);
    EXPECT_TRUE(form->EliminaTabelle());
}

// Mail with spreadsheet writes the order as a workbook at the export folder
// and file name (".pdf" dropped), its lines and totals, and hands it over.
TEST_F(StOrdCStCb, MailConXlsScriveIlFoglio)
{
    const QString cartella = tmp.file(QStringLiteral("Export"));
    QDir().mkpath(cartella);
    cache(QStringLiteral("PercorsoFilePDF"), cartella);
    // An upper-case extension is dropped too: Ordine.PDF becomes Ordine.xlsx.
    cache(QStringLiteral("NomeFilePDF"), QStringLiteral("Ordine.PDF"));
    // SPESEIMBALLO is zero here, and the expected last two rows are the transport cost and the
    // taxable total.
    exec(QStringLiteral("UPDATE ORDC SET TOTALEIMPONIBILE=1234.5, SPESETRASPORTO=12, SPESEIMBALLO=0 WHERE ID=1"));
    tabX->IBTransaction1->commitRetaining();
    // Article code of the first line by NRIGA. The first line row of the workbook must start with
    // it.
    const QString primo = committed(QStringLiteral("SELECT CODICEARTICOLO FROM RIGHEORDC WHERE CODICEDOCUMENTO=1 ORDER BY NRIGA")).value(0);
    auto form = creaForm();
    const QString scritto = cartella + QStringLiteral("/Ordine.xlsx");
    {
        QDir().mkpath(tmp.file(QStringLiteral("posta")));
        testsupport::PostaFinta posta(tmp.file(QStringLiteral("posta")));
        ASSERT_TRUE(form->EseguiAzione(A::MailConXls));
        // Only --utf8 and the workbook path: no subject, body or address are handed over here.
        EXPECT_EQ(posta.argomenti(), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--attach"), scritto}));
    }
    const QStringList righe = righeXlsx(scritto);
    // Indexes count non-empty rows only, because righeXlsx drops blank ones.
    ASSERT_GE(righe.size(), 6) << righe.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(righe[1], QStringLiteral("Ordine n.|0001/W|del|02/03/2026"));
    EXPECT_EQ(righe[3], QStringLiteral("Codice|Descrizione|UdM|Quantità|Prezzo|Importo"));
    EXPECT_TRUE(righe[4].startsWith(primo + QLatin1Char('|'))) << righe[4].toStdString();
    EXPECT_EQ(righe.mid(righe.size() - 2),
              (QStringList{QStringLiteral("||||Spese di trasporto|12"), QStringLiteral("||||Totale imponibile|1234.5")}));
    // No .part file may be left beside the workbook.
    EXPECT_FALSE(QFileInfo::exists(scritto + QStringLiteral(".part")));
    EXPECT_EQ(journal().value(0).value(QStringLiteral("posta")), QStringLiteral("1"));
    EXPECT_TRUE(form->EliminaTabelle());
}

// The printed order ends with the totals its header carries, once, on its
// last page; an order printed without prices shows no amounts.
TEST_F(StOrdCStCb, TotaliDellOrdineStampati)
{
    archivioAttivo();
    exec(QStringLiteral("UPDATE ORDC SET TOTALEIMPONIBILE=1234.5, SPESETRASPORTO=12, SPESEIMBALLO=0 WHERE ID=1"));
    tabX->IBTransaction1->commitRetaining();
    auto form = creaForm();
    // Two rows per page make the order's lines run over more than one page.
    form->SettaEditRighePerPag(2);   // three lines: two pages
    ASSERT_TRUE(form->EseguiAzione(A::Anteprima));
    const QList<QStringList> pagine = testsupport::pagineTestoPdf(fileArchivio());
    ASSERT_GE(pagine.size(), 2);
    QList<int> conTotale;
    for (int i = 0; i < pagine.size(); ++i)
        if (pagine[i].join(QLatin1Char('\n')).contains(QStringLiteral("Totale imponibile"))) conTotale << i;
    // The totals appear on one page only, the last.
    EXPECT_EQ(conTotale, QList<int>{int(pagine.size()) - 1});
    const QStringList fine = pagine.last().mid(pagine.last().size() - 2);
    // Amounts print with a comma for decimals, dots for thousands and two decimals: 1234.5 prints
    // as 1.234,50.
    EXPECT_EQ(fine, (QStringList{QStringLiteral("Spese di trasporto 12,00"), QStringLiteral("Totale imponibile 1.234,50")}));
    EXPECT_TRUE(form->EliminaTabelle());

    // The user setting switches prices off. A new form is created so that it reads the setting.
    tabxUtente(QStringLiteral("MettiPrezziORDC"), QStringLiteral("0"));
    tabX->IBTransaction1->commitRetaining();
    auto senzaPrezzi = creaForm();
    ASSERT_TRUE(senzaPrezzi->EseguiAzione(A::Anteprima));
    EXPECT_FALSE(testsupport::testoPdf(fileArchivio()).contains(QStringLiteral("Totale")));
    EXPECT_TRUE(senzaPrezzi->EliminaTabelle());
}

// The order's amounts round on their stored digits, half away from zero,
// as every figure of the program does; a double on the way printed 2,67
// and 1.234.567.890,13.
TEST_F(StOrdCStCb, TotaliArrotondatiSulleCifre)
{
    archivioAttivo();
    // Each case prints one preview. In the first, 2.675 must give 2,68 and not 2,67. Half away
    // from zero turns -1.125 into -1,13, and -0.0049 into 0,00 with no minus sign.
    const struct {
        const char* trasporto;
        const char* imponibile;
        QStringList attesi;
    } casi[] = {
        {"2.675", "1234.5", {"Spese di trasporto 2,68", "Totale imponibile 1.234,50"}},
        {"1.005", "1234567890.135", {"Spese di trasporto 1,01", "Totale imponibile 1.234.567.890,14"}},
        {"-1.125", "-0.0049", {"Spese di trasporto -1,13", "Totale imponibile 0,00"}},
    };
    for (const auto& c : casi) {
        // Failures are labelled with the transport value of the case.
        SCOPED_TRACE(c.trasporto);
        // %1 is the taxable total and %2 the transport cost, in the order that arg receives them.
        exec(QStringLiteral("UPDATE ORDC SET TOTALEIMPONIBILE=%1, SPESETRASPORTO=%2, SPESEIMBALLO=0 WHERE ID=1")
                 .arg(QLatin1String(c.imponibile), QLatin1String(c.trasporto)));
        tabX->IBTransaction1->commitRetaining();
        auto form = creaForm();
        ASSERT_TRUE(form->EseguiAzione(A::Anteprima));
        const QList<QStringList> pagine = testsupport::pagineTestoPdf(fileArchivio());
        ASSERT_FALSE(pagine.isEmpty());
        // Compared as joined strings so that a failure shows both expected lines together.
        EXPECT_EQ(pagine.last().mid(pagine.last().size() - 2).join(QLatin1Char('|')).toStdString(), c.attesi.join(QLatin1Char('|')).toStdString());
        EXPECT_TRUE(form->EliminaTabelle());
    }
}

// The demo's archived PDFs open from their orders' attachments: the form
// composes the folder the file is in, each order its own file although two
// customers' orders share year and number.
TEST_F(StOrdCStCb, ArchivioApertoDagliAllegatiDellOrdine)
{
    archivioAttivo();
    // Order 2 belongs to customer C001 and has the same year and number as order 1. Its archive
    // file has the same name and must land in its own customer folder.
    exec(QStringLiteral("INSERT INTO ORDC (ID, LINEA, DATADOCUMENTO, NDOCUMENTO, CODICECLIENTE) VALUES (2, 'WEB', '2026-03-02', '0001/W', 'C001')"));
    exec(QStringLiteral("INSERT INTO RIGHEORDC (CODICEDOCUMENTO, NRIGA, CODICEARTICOLO, DESCRIZIONE, QUANTITAINCIFRE, CODIVA) "
                        "VALUES (2, 1, 'ART001', 'Riga', 1, 22)"));
    tabX->IBTransaction1->commitRetaining();
    // Each order is archived by a preview on its own form, whose tables are then dropped.
    for (const char* id : {"1", "2"}) {
        auto form = creaForm(QString::fromLatin1(id));
        ASSERT_TRUE(form->EseguiAzione(A::Anteprima));
        EXPECT_TRUE(form->EliminaTabelle());
    }
    QStringList aperti;
    // The shell opener is replaced so that the file to open is recorded and success returned,
    // instead of opening anything. It is reset at the end so that later checks get the normal
    // opener.
    fw::platform::Shell::setOpener([&](const QString& file, const QString&) {
        aperti << file;
        return true;
    });
    for (const auto& [id, cliente] : {std::pair{1, "C002"}, {2, "C001"}}) {
        SCOPED_TRACE(id);
        const QString atteso = base + QStringLiteral("/Ordini/") + QLatin1String(cliente) + QStringLiteral("/OrdC2026_0001_W.pdf");
        ASSERT_TRUE(pdf(atteso));
        // The attachments form for the order finds exactly one row. EditFile is the full path
        // composed from root, customer folder and file name, and Apri hands exactly that path to
        // the opener.
        TAllegatiForm allegati(nullptr, tabX.get());
        allegati.ImpostaRiferimento(id, QStringLiteral("OrdC"), QLatin1String(cliente), QString(), QString(), false);
        ASSERT_EQ(allegati.TableAllegati.recordCount(), 1);
        EXPECT_EQ(allegati.EditFile, atteso);
        aperti.clear();
        allegati.ButtonApriClick();
        EXPECT_EQ(aperti, QStringList{atteso});
    }
    fw::platform::Shell::setOpener({});
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
}

// Folder texts whose letter case differs from the disk: the customer folder
// is made inside the folder found, and the library writes the PDF there.
TEST_F(StOrdCStCb, ArchivioConMaiuscoleDiverseDalDisco)
{
    // The partial folder is configured in upper case while the disk folder is Ordini. No second
    // folder may appear, and DOCESTERNI keeps the configured text with a backslash separator.
    archivioAttivo();
    cache(QStringLiteral("PercorsoParPDFOrdC"), QStringLiteral("ORDINI"));
    auto form = creaForm();
    ASSERT_TRUE(form->EseguiAzione(A::Anteprima));
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(pdf(fileArchivio()));
    EXPECT_EQ(QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Ordini")});
    const QList<Voce> j = journal();
    ASSERT_EQ(j.size(), 1);
    EXPECT_EQ(j.first().value(QStringLiteral("archivio")), fileArchivio());
    EXPECT_EQ(committed(QStringLiteral("SELECT PERCORSOPARZIALE FROM DOCESTERNI")), QStringList{QStringLiteral("ORDINI\\C002")});
    EXPECT_TRUE(form->EliminaTabelle());
}

// The exports called directly, as any program would.
TEST_F(StOrdCStCb, EsportazioniChiamatePerNome)
{
    fw::platform::Library lib;
    // Loads the library by file name. errorString explains a failed load.
    ASSERT_TRUE(lib.load(QStringLiteral("StCb.dll"))) << lib.errorString().toStdString();
    auto uni = lib.function<TShowStCb11UniFormD>("ShowStCb11UniFormD");
    using TDataset = void (*)(void**, void**);
    auto form = lib.function<TDataset>("ShowStCb11FormD");
    auto mem = lib.function<TDataset>("ShowStCb11MemFormD");
    // All three exports must resolve before any call.
    ASSERT_TRUE(uni && form && mem);

    // The main export returns 0 for refused input and 1 for success. Here it gets text that is not
    // a parameter text, then a valid tag followed by stray text; both are refused.
    EXPECT_EQ(uni(1, 0, "non un testo"), 0);
    EXPECT_EQ(uni(1, 0, "<DGXForm><EditaReportDiretto>1</EditaReportDiretto>x</DGXForm>"), 0);
    rispondiEditore(false);
    // With a report name the editor opens. It is answered with Annulla and the call still returns
    // 1.
    EXPECT_EQ(uni(1, 0, "<DGXForm><NomeReport>C:\\R\\ORDC.LST</NomeReport><EditaReportDiretto>1</EditaReportDiretto></DGXForm>"), 1);
    // Tables that do not exist, and names that are not table names.
    EXPECT_EQ(uni(1, 0, "<DGXForm><TabellaTestate>TMP_NESSUNA_T</TabellaTestate><TabellaRighe>TMP_NESSUNA_R</TabellaRighe>"
                        "<StampaDiretta>1</StampaDiretta></DGXForm>"),
              0);
    // A table name that is not a plain name is refused with "nome di tabella non valido". The ORDC
    // count at the end shows the table untouched.
    EXPECT_EQ(uni(1, 0, "<DGXForm><TabellaTestate>ORDC; DROP TABLE ORDC</TabellaTestate><TabellaRighe>R</TabellaRighe>"
                        "<AnteprimaDiretta>1</AnteprimaDiretta></DGXForm>"),
              0);
    // The two dataset exports each receive pointers to pointers to local ints and are journaled
    // with esito 1.
    int dataset = 0, tabx = 0;
    void* pd = &dataset;
    void* pt = &tabx;
    form(&pd, &pt);
    mem(&pd, &pt);
    // release() must succeed, so the library can be unloaded after these calls.
    EXPECT_TRUE(lib.release());

    const QList<Voce> j = journal();
    ASSERT_EQ(j.size(), 7);
    QStringList esiti, errori;
    for (const Voce& v : j) {
        esiti << v.value(QStringLiteral("esito"));
        errori << v.value(QStringLiteral("errore"));
    }
    // One outcome per call, in call order: the two refused texts, the editor call, the two refused
    // table sets, then the two dataset exports.
    EXPECT_EQ(esiti, (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"),
                                  QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(errori.value(0), QStringLiteral("testo dei parametri non valido"));
    EXPECT_EQ(errori.value(4), QStringLiteral("nome di tabella non valido"));
    // The parameter text is journaled as passed, backslashes included, which the escape and
    // unescape round trip keeps intact.
    EXPECT_EQ(j.at(2).value(QStringLiteral("testo")),
              QStringLiteral("<DGXForm><NomeReport>C:\\R\\ORDC.LST</NomeReport><EditaReportDiretto>1</EditaReportDiretto></DGXForm>"));
    EXPECT_EQ(j.at(5).value(QStringLiteral("funzione")), QStringLiteral("ShowStCb11FormD"));
    EXPECT_EQ(j.at(6).value(QStringLiteral("funzione")), QStringLiteral("ShowStCb11MemFormD"));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM ORDC")), QStringList{QStringLiteral("1")});
}

// The printed order shows the invoice holder as such and the order's own
// goods destination as the destination.
TEST_F(StOrdCStCb, DestinazioneDellaMerceEIntestatarioFattura)
{
    archivioAttivo();
    // Order 1 gets invoice holder C003 and its own goods destination. The customer C002 stays the
    // order's customer.
    exec(QStringLiteral("UPDATE ORDC SET CODICEINTESTATARIOFATT='C003', RAGSOCDEST='Deposito Nord', INDIRIZZODEST='Via Po 1', "
                        "CAPDEST='10100', CITTADEST='Torino' WHERE ID=1"));
    tabX->IBTransaction1->commitRetaining();
    const QString intestatario = committed(QStringLiteral("SELECT RAGSOC FROM CLIENTI WHERE CODICE='C003'")).value(0);
    ASSERT_FALSE(intestatario.isEmpty());
    auto form = creaForm();
    ASSERT_TRUE(form->EseguiAzione(A::Anteprima));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), fileArchivio(), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    // simplified() collapses the -layout spacing, so the checks do not depend on column positions.
    const QString testo = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    EXPECT_TRUE(testo.contains(QStringLiteral("Destinazione: Deposito Nord, Via Po 1, 10100 Torino"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("Intestatario fattura: ") + intestatario)) << testo.toStdString();
}

// The order print takes its fixed texts from its layout file ("Edita
// Report" edits that file): the first print writes it with the texts the
// print always had and prints as before; a text edited in it shows in the
// next print.
TEST_F(StOrdCStCb, LayoutDellaStampaOrdine)
{
    archivioAttivo();
    exec(QStringLiteral("UPDATE ORDC SET TOTALEIMPONIBILE=1234.5, SPESETRASPORTO=12 WHERE ID=1"));
    tabX->IBTransaction1->commitRetaining();
    const QString layout = tmp.file(QStringLiteral("Report/ORDC.LST"));
    auto leggi = [&] {
        QFile f(layout);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Sets the report name in cache key LST/StOrdCLST, previews on a new form, drops its tables
    // and returns the archive's text page by page.
    auto stampa = [&](const QString& nomeReport) {
        cache(QStringLiteral("LST"), QStringLiteral("StOrdCLST"), nomeReport);
        auto form = creaForm();
        EXPECT_TRUE(form->EseguiAzione(A::Anteprima));
        EXPECT_TRUE(form->EliminaTabelle());
        return testsupport::pagineTestoPdf(fileArchivio());
    };

    // Without a layout file to read: the texts the print always had.
    const QList<QStringList> senzaLayout = stampa(QString());
    ASSERT_FALSE(senzaLayout.isEmpty());
    const QStringList pagina = senzaLayout.first();
    ASSERT_GE(pagina.size(), 5);
    EXPECT_EQ(pagina[0], QStringLiteral("Stampa ordine cliente"));
    EXPECT_EQ(pagina[1], QStringLiteral("Ordine n. 0001/W del 02/03/2026 Pagina 1"));
    EXPECT_TRUE(pagina[2].startsWith(QStringLiteral("Cliente: C002 - "))) << pagina[2].toStdString();
    EXPECT_TRUE(pagina.contains(QStringLiteral("Codice Descrizione UdM Quantità Prezzo Importo")));
    EXPECT_EQ(senzaLayout.last().mid(senzaLayout.last().size() - 2),
              (QStringList{QStringLiteral("Spese di trasporto 12,00"), QStringLiteral("Totale imponibile 1.234,50")}));
    // With an empty report name no layout file is written.
    EXPECT_FALSE(QFileInfo::exists(layout));

    // First use: the file written with those texts, the print the same.
    const QString nomeReport = binDir + QStringLiteral("Report\\ORDC.LST");
    EXPECT_EQ(stampa(nomeReport), senzaLayout);
    const QByteArray scritto = leggi();
    // The first print writes two comment lines and then the sections [Ordine], [Colonne] and
    // [Totali] with the default texts, in Windows-1252 with CR LF line ends.
    EXPECT_EQ(scritto, QByteArray("; Stampa ordine cliente: i testi fissi della stampa.\r\n"
                                  "; Ogni riga Chiave=testo; una chiave tolta torna al testo predefinito.\r\n"
                                  "\r\n[Ordine]\r\nTitolo=Stampa ordine cliente\r\nNumeroOrdine=Ordine n.\r\nData=del\r\n"
                                  "Pagina=Pagina\r\nCliente=Cliente\r\nIntestatarioFattura=Intestatario fattura\r\n"
                                  "Destinazione=Destinazione\r\n"
                                  "\r\n[Colonne]\r\nCodice=Codice\r\nDescrizione=Descrizione\r\nTaglia=Taglia\r\n"
                                  "QuantitaPerTaglia=Quantit\xE0 per taglia\r\nTotalePezzi=Totale\r\nUdM=UdM\r\n"
                                  "Quantita=Quantit\xE0\r\nPrezzo=Prezzo\r\nImporto=Importo\r\nUbicazione=Ubicazione\r\n"
                                  "\r\n[Totali]\r\nSpeseTrasporto=Spese di trasporto\r\nSpeseImballo=Spese di imballo\r\n"
                                  "TotaleImponibile=Totale imponibile\r\n"));
    // Read again at the next print: the same.
    EXPECT_EQ(stampa(nomeReport), senzaLayout);
    EXPECT_EQ(leggi(), scritto);

    // "Edita Report" shows the file; texts changed there show in the next print.
    QString letto;
    // The edit starts from the written file, decoded, with LF line ends as the editor shows it.
    // Several keys are changed and the taxable total key is removed.
    QString nuovo = fw::fromWin1252(scritto);
    nuovo.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    nuovo.replace(QStringLiteral("Titolo=Stampa ordine cliente"), QStringLiteral("Titolo=Conferma d'ordine"));
    nuovo.replace(QStringLiteral("Codice=Codice"), QStringLiteral("Codice=Articolo"));
    nuovo.replace(QStringLiteral("Quantita=Quantità"), QStringLiteral("Quantita=Q.tà"));
    nuovo.replace(QStringLiteral("Cliente=Cliente"), QStringLiteral("Cliente=Spett.le"));
    nuovo.replace(QStringLiteral("Data=del"), QStringLiteral("Data=in data"));
    nuovo.replace(QStringLiteral("TotaleImponibile=Totale imponibile\n"), QString());   // back to the built-in text
    nuovo.replace(QStringLiteral("SpeseTrasporto=Spese di trasporto"), QStringLiteral("SpeseTrasporto=Trasporto"));
    rispondiEditore(true, &letto, nuovo);
    {
        auto form = creaForm();
        ASSERT_TRUE(form->EseguiAzione(A::EditaReport));
        EXPECT_TRUE(form->EliminaTabelle());
    }
    // The editor showed the file exactly as the first print wrote it.
    EXPECT_EQ(letto, QStringLiteral("Edita Report - ORDC.LST\n") + fw::fromWin1252(scritto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    const QList<QStringList> modificata = stampa(nomeReport);
    ASSERT_FALSE(modificata.isEmpty());
    const QStringList prima = modificata.first();
    ASSERT_GE(prima.size(), 5);
    EXPECT_EQ(prima[0], QStringLiteral("Conferma d'ordine"));
    // Only the Data text changed in this line. The number, the date and the page number keep their
    // places.
    EXPECT_EQ(prima[1], QStringLiteral("Ordine n. 0001/W in data 02/03/2026 Pagina 1"));
    EXPECT_TRUE(prima[2].startsWith(QStringLiteral("Spett.le: C002 - "))) << prima[2].toStdString();
    EXPECT_TRUE(prima.contains(QStringLiteral("Articolo Descrizione UdM Q.tà Prezzo Importo"))) << prima.join(QLatin1Char('\n')).toStdString();
    // Transport uses its edited label, while the removed key falls back to the built-in "Totale
    // imponibile".
    EXPECT_EQ(modificata.last().mid(modificata.last().size() - 2),
              (QStringList{QStringLiteral("Trasporto 12,00"), QStringLiteral("Totale imponibile 1.234,50")}));
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
}

// "Edita Report" on an order whose layout file does not exist yet opens it
// with the texts the print uses, written on that first use.
TEST_F(StOrdCStCb, EditaReportScriveIlLayoutAlPrimoUso)
{
    const QString layout = tmp.file(QStringLiteral("Report/ORDC.LST"));
    // There must be no layout file before the edit, so that the first use creates it.
    ASSERT_FALSE(QFileInfo::exists(layout));
    auto form = creaForm();
    QString letto;
    // Annulla still leaves the file written, because it is created before the editor opens.
    rispondiEditore(false, &letto);
    ASSERT_TRUE(form->EseguiAzione(A::EditaReport));
    EXPECT_TRUE(QFileInfo::exists(layout));
    EXPECT_TRUE(letto.startsWith(QStringLiteral("Edita Report - ORDC.LST\n; Stampa ordine cliente"))) << letto.toStdString();
    EXPECT_TRUE(letto.contains(QStringLiteral("\n[Colonne]\nCodice=Codice\n"))) << letto.toStdString();
    EXPECT_TRUE(form->EliminaTabelle());
}

// A column heading that the layout file makes wider than its column is set
// smaller, then goes on over more lines: never cut, never over the next
// column nor over the first line below it. Read back word by word with
// where pdftotext finds each on the page.
TEST_F(StOrdCStCb, IntestazioneLungaStaNellaColonna)
{
    archivioAttivo();
    const QString layout = tmp.file(QStringLiteral("Report/ORDC.LST"));
    QDir().mkpath(QFileInfo(layout).path());
    // Every case prints with this layout file. It holds only the Quantita heading, and all other
    // texts use their defaults.
    cache(QStringLiteral("LST"), QStringLiteral("StOrdCLST"), binDir + QStringLiteral("Report\\ORDC.LST"));
    const struct {
        const char* caso;
        QString titolo;
        bool unaRiga;
    } casi[] = {
        {"a smaller size", QStringLiteral("Q.tà ordinata"), true},
        {"more lines", QStringLiteral("Quantità ordinata dal cliente"), false},
        {"a word wider than the column", QStringLiteral("Quantitàordinatadalcliente"), false},
    };
    struct Parola {
        QString testo;
        QRectF dove;
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        QFile f(layout);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written in Windows-1252, the encoding the layout file is read in.
        f.write(fw::toWin1252(QStringLiteral("[Colonne]\r\nQuantita=") + c.titolo + QStringLiteral("\r\n")));
        f.close();
        auto form = creaForm();
        ASSERT_TRUE(form->EseguiAzione(A::Anteprima));
        EXPECT_TRUE(form->EliminaTabelle());
        QProcess p;
        // -bbox emits each word with its box as xMin, yMin, xMax, yMax, which the expression
        // captures in that order, followed by the word's text.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), fileArchivio(), QStringLiteral("-")});
        ASSERT_TRUE(p.waitForFinished(30000));
        QList<Parola> parole;
        static const QRegularExpression parola(QStringLiteral(
            "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
        for (auto it = parola.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) {
            const auto m = it.next();
            parole << Parola{m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                                    QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))};
        }
        // Returns the box of the first word with this text. A missing word is recorded as a
        // failure and gives an empty box.
        auto trova = [&](const QString& t) {
            for (const Parola& w : parole)
                if (w.testo == t) return w.dove;
            ADD_FAILURE() << "not found: " << t.toStdString();
            return QRectF();
        };
        // The heading's room: from the column before it to the one after it,
        // above the first line of the order.
        const QRectF udm = trova(QStringLiteral("UdM")), prezzo = trova(QStringLiteral("Prezzo")), riga = trova(QStringLiteral("ART001"));
        QString letto;
        QSet<double> righe;
        for (const Parola& w : parole) {
            // No word on the page may end in an ellipsis, so no text was cut.
            EXPECT_NE(w.testo.right(1), QString(QChar(0x2026))) << w.testo.toStdString();
            // Keeps words from two UdM heights above UdM's top down to, but not including, the
            // first order line, right of UdM, and skips the Prezzo and Importo headings. What
            // remains is the heading under test.
            if (w.dove.top() < udm.top() - udm.height() * 2 || w.dove.top() >= riga.top()) continue;
            if (w.dove.left() < udm.right() || w.testo == QLatin1String("Prezzo") || w.testo == QLatin1String("Importo")) continue;
            letto += w.testo;
            righe << w.dove.top();
            // Each piece must end left of the Prezzo column and above the first order line.
            EXPECT_LT(w.dove.right(), prezzo.left()) << w.testo.toStdString();
            EXPECT_LT(w.dove.bottom(), riga.top()) << w.testo.toStdString();
        }
        // Pieces are joined without spaces and compared to the title with its spaces removed, so a
        // word broken over two lines still matches.
        EXPECT_EQ(letto, QString(c.titolo).remove(QLatin1Char(' ')));
        // The distinct word tops count the heading's lines: only the short title may fit on one
        // line.
        EXPECT_EQ(righe.size() == 1, c.unaRiga) << righe.size();
    }
}
