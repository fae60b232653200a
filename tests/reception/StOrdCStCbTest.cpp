// The order print form with the real print library, loaded by name from
// the program folder: PDF archive, spool of a print on a file printer, the
// library's journal and its failures.
#include "StOrdCFixture.h"
#include "fw/platform/Win1252.h"
#include <QFileInfo>
#include <QProcess>

using namespace stordc;
using A = TStOrdCForm::TAzione;

namespace {

using Voce = QMap<QString, QString>;

QString unescape(const QString& v)
{
    QString s;
    for (int i = 0; i < v.size(); ++i) {
        if (v[i] == QLatin1Char('\\') && i + 1 < v.size()) {
            const QChar c = v[++i];
            s += c == QLatin1Char('t') ? QChar('\t') : c == QLatin1Char('n') ? QChar('\n') : c == QLatin1Char('r') ? QChar('\r') : c;
        } else {
            s += v[i];
        }
    }
    return s;
}

struct StOrdCStCb : StOrdCFixture {
    QString base = tmp.file(QStringLiteral("ArchivioPDF"));

    void SetUp() override
    {
        StOrdCFixture::SetUp();
        libreriaVera();
        fw::platform::Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    }
    void archivioAttivo()
    {
        QDir().mkpath(base + QStringLiteral("/Ordini"));
        exec(QStringLiteral("INSERT INTO PERCORSIBASE (ID, PERCORSO) VALUES (1, '%1')").arg(base));
        tabX->IBTransaction1->commitRetaining();
        cache(QStringLiteral("AbilitaGenPDFOrdC"), QStringLiteral("1"));
        cache(QStringLiteral("IDPercorsoPDFOrdC"), QStringLiteral("1"));
        cache(QStringLiteral("PercorsoParPDFOrdC"), QStringLiteral("Ordini"));
    }
    QString fileArchivio() { return base + QStringLiteral("/Ordini/C002/OrdC2026_0001_W.pdf"); }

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
    QStringList spool()
    {
        return QDir(tmp.file(QStringLiteral("StCbSpool"))).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    }
    static bool pdf(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-" && f.size() > 500;
    }
};

} // namespace

TEST_F(StOrdCStCb, StampaSuStampanteFileConArchivio)
{
    archivioAttivo();
    profilo(Ufficio);
    cache(QStringLiteral("StampanteOrdC"), FilePdf);
    cache(QStringLiteral("NCopieOrdC"), QStringLiteral("2"));
    auto form = creaForm();
    const QString testo = form->TestoParametri(A::Stampa);
    tabX->IBTransaction1->rollbackRetaining();   // only the text was wanted: no archive rows

    ASSERT_TRUE(form->EseguiAzione(A::Stampa));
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
    EXPECT_EQ(profilo(), Ufficio);
    EXPECT_EQ(stampato(), QStringLiteral("1"));
    EXPECT_EQ(committed(QStringLiteral("SELECT NOMEFILE FROM DOCESTERNI")), QStringList{QStringLiteral("OrdC2026_0001_W.pdf")});

    // The library let go of the print tables: they can be dropped.
    EXPECT_TRUE(form->EliminaTabelle());
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

TEST_F(StOrdCStCb, StampanteNonInstallataFallisce)
{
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

TEST_F(StOrdCStCb, AnteprimaArchiviaEAltreAzioniRegistrate)
{
    archivioAttivo();
    auto form = creaForm();
    ASSERT_TRUE(form->EseguiAzione(A::Anteprima));
    EXPECT_TRUE(pdf(fileArchivio()));
    ASSERT_TRUE(form->EseguiAzione(A::EditaReport));
    ASSERT_TRUE(form->EseguiAzione(A::MailConPdf));
    ASSERT_TRUE(form->EseguiAzione(A::StampaMultiOpz));
    const QList<Voce> j = journal();
    ASSERT_EQ(j.size(), 4);
    QStringList azioni, esiti, archivi, righe;
    for (const Voce& v : j) {
        azioni << v.value(QStringLiteral("azione"));
        esiti << v.value(QStringLiteral("esito"));
        archivi << v.value(QStringLiteral("archivio"));
        righe << v.value(QStringLiteral("righe"));
    }
    EXPECT_EQ(azioni, (QStringList{QStringLiteral("Anteprima"), QStringLiteral("EditaReport"), QStringLiteral("MailConPDF"),
                                   QStringLiteral("StampaMultiOpz")}));
    EXPECT_EQ(esiti, (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(archivi, (QStringList{fileArchivio(), QString(), QString(), QString()}));
    // Report editing and mail do not read the order here; preview and multi-option print do.
    EXPECT_EQ(righe, (QStringList{QStringLiteral("25"), QString(), QString(), QStringLiteral("25")}));
    EXPECT_TRUE(spool().isEmpty());
    EXPECT_TRUE(form->EliminaTabelle());
}

// Folder texts whose letter case differs from the disk: the customer folder
// is made inside the folder found, and the library writes the PDF there.
TEST_F(StOrdCStCb, ArchivioConMaiuscoleDiverseDalDisco)
{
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
    EXPECT_EQ(committed(QStringLiteral("SELECT PERCORSOPARZIALE FROM DOCESTERNI")), QStringList{QStringLiteral("ORDINI")});
    EXPECT_TRUE(form->EliminaTabelle());
}

// The exports called directly, as any program would.
TEST_F(StOrdCStCb, EsportazioniChiamatePerNome)
{
    fw::platform::Library lib;
    ASSERT_TRUE(lib.load(QStringLiteral("StCb.dll"))) << lib.errorString().toStdString();
    auto uni = lib.function<TShowStCb11UniFormD>("ShowStCb11UniFormD");
    using TDataset = void (*)(void**, void**);
    auto form = lib.function<TDataset>("ShowStCb11FormD");
    auto mem = lib.function<TDataset>("ShowStCb11MemFormD");
    ASSERT_TRUE(uni && form && mem);

    EXPECT_EQ(uni(1, 0, "non un testo"), 0);
    EXPECT_EQ(uni(1, 0, "<DGXForm><EditaReportDiretto>1</EditaReportDiretto>x</DGXForm>"), 0);
    EXPECT_EQ(uni(1, 0, "<DGXForm><NomeReport>C:\\R\\ORDC.LST</NomeReport><EditaReportDiretto>1</EditaReportDiretto></DGXForm>"), 1);
    // Tables that do not exist, and names that are not table names.
    EXPECT_EQ(uni(1, 0, "<DGXForm><TabellaTestate>TMP_NESSUNA_T</TabellaTestate><TabellaRighe>TMP_NESSUNA_R</TabellaRighe>"
                        "<StampaDiretta>1</StampaDiretta></DGXForm>"),
              0);
    EXPECT_EQ(uni(1, 0, "<DGXForm><TabellaTestate>ORDC; DROP TABLE ORDC</TabellaTestate><TabellaRighe>R</TabellaRighe>"
                        "<AnteprimaDiretta>1</AnteprimaDiretta></DGXForm>"),
              0);
    int dataset = 0, tabx = 0;
    void* pd = &dataset;
    void* pt = &tabx;
    form(&pd, &pt);
    mem(&pd, &pt);
    EXPECT_TRUE(lib.release());

    const QList<Voce> j = journal();
    ASSERT_EQ(j.size(), 7);
    QStringList esiti, errori;
    for (const Voce& v : j) {
        esiti << v.value(QStringLiteral("esito"));
        errori << v.value(QStringLiteral("errore"));
    }
    EXPECT_EQ(esiti, (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"),
                                  QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(errori.value(0), QStringLiteral("testo dei parametri non valido"));
    EXPECT_EQ(errori.value(4), QStringLiteral("nome di tabella non valido"));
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
    const QString testo = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    EXPECT_TRUE(testo.contains(QStringLiteral("Destinazione: Deposito Nord, Via Po 1, 10100 Torino"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("Intestatario fattura: ") + intestatario)) << testo.toStdString();
}
