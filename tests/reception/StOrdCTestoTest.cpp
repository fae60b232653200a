// The parameter text of each action, as the print library receives it.
#include "StOrdCFixture.h"
#include "fw/platform/Win1252.h"

using namespace stordc;
using A = TStOrdCForm::TAzione;

namespace {

// One row of the text table: the action, the customisation model, the parameter-cache entries, the
// customer's three addresses, and the expected text with placeholders.
struct CasoTesto {
    const char* nome;
    A azione;
    QString modello;                 // ModelloPersonalizzazioni
    QMap<QString, QString> cache;    // parameter-cache entries
    QStringList mail;                // EMAIL, MAILFATTURAZIONE, MAILORDINI of the order's customer
    QString atteso;                  // {REP} layout, {TMP} temporary folder, {B} table base name
};
inline void PrintTo(const CasoTesto& c, std::ostream* os) { *os << c.nome; }

// The opening shared by every action except MailConPdf. The placeholders are replaced once the
// form exists.
const QString Testa = QStringLiteral(
    "<DGXForm><NomeReport>{REP}</NomeReport><TitoloStampa>Stampa ordine cliente</TitoloStampa>"
    "<PercorsoTemporaneo>{TMP}</PercorsoTemporaneo><NascondiOpzioniPrint>1</NascondiOpzioniPrint>"
    "<TabellaTestate>{B}_T</TabellaTestate><TabellaRighe>{B}_R</TabellaRighe>");
// Comes right after the opening for the wide model ZELT2012, and after the row tables in the mail
// text.
const QString Orizzontale = QStringLiteral("<OrientamentoStampa>ORIZZONTALE</OrientamentoStampa>");
const QString Fine = QStringLiteral("</DGXForm>");

// The MailConPdf text is laid out differently from Testa: the mail fields follow the title, there
// is no NascondiOpzioniPrint, and the rows tag repeats with the bare base name. The dopoRighe part
// goes between the row tables and TabXInizializzato. The subject and body are placed exactly as
// given, without escaping.
QString mailPdf(const QString& indirizzo, const QString& dopoRighe = QString(), const QString& oggetto = QString(),
                const QString& corpo = QString())
{
    return QStringLiteral("<DGXForm><NomeReport>{REP}</NomeReport><TitoloStampa>Stampa ordine cliente</TitoloStampa>"
                          "<IndirizzoMail>")
        + indirizzo + QStringLiteral("</IndirizzoMail><OggettoMail>") + oggetto + QStringLiteral("</OggettoMail><CorpoMail>")
        + corpo
        + QStringLiteral("</CorpoMail><UsaApplicativoMailDiDefault></UsaApplicativoMailDiDefault>"
                         "<PercorsoTemporaneo>{TMP}</PercorsoTemporaneo><TabellaTestate>{B}_T</TabellaTestate>"
                         "<TabellaRighe>{B}_R</TabellaRighe><TabellaRighe>{B}</TabellaRighe>")
        + dopoRighe + QStringLiteral("<TabXInizializzato>1</TabXInizializzato><MailConPDFDiretta>1</MailConPDFDiretta></DGXForm>");
}

// In column order these are EMAIL, MAILFATTURAZIONE and MAILORDINI, as written to customer C002.
const QStringList MailCliente = {QStringLiteral("info@c002.it"), QStringLiteral("fatture@c002.it"), QStringLiteral("ordini@c002.it")};

// Builds the folder and file-name cache entries used by the export cases.
QMap<QString, QString> xls(const QString& cartella, const QString& file)
{
    return {{QStringLiteral("PercorsoFilePDF"), cartella}, {QStringLiteral("NomeFilePDF"), file}};
}

} // namespace

struct StOrdCTesto : StOrdCFixture, ::testing::WithParamInterface<CasoTesto> {};

TEST_P(StOrdCTesto, Segmenti)
{
    const CasoTesto c = GetParam();
    // The cache entries are written before the form is created, because the form reads them at
    // start-up.
    for (auto it = c.cache.begin(); it != c.cache.end(); ++it) cache(it.key(), it.value());
    if (!c.mail.isEmpty()) {
        // An empty address is written as SQL NULL; any other address is written quoted.
        auto v = [](const QString& s) { return s.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + s + QLatin1Char('\''); };
        exec(QStringLiteral("UPDATE CLIENTI SET EMAIL=%1, MAILFATTURAZIONE=%2, MAILORDINI=%3 WHERE CODICE='C002'")
                 .arg(v(c.mail.value(0)), v(c.mail.value(1)), v(c.mail.value(2))));
    }
    // When the row gives no model, BASE is used.
    creaModuli(c.modello.isEmpty() ? QStringLiteral("BASE") : c.modello);
    auto form = creaForm();
    QString atteso = c.atteso;
    // The placeholders are replaced only after creation, because the table base name belongs to
    // the new form.
    atteso.replace(QLatin1String("{REP}"), binDir + QStringLiteral("Report\\ORDC.LST"))
        .replace(QLatin1String("{TMP}"), tempDir)
        .replace(QLatin1String("{B}"), form->NomeTabelleAppoggio);
    EXPECT_EQ(form->TestoParametri(c.azione), atteso);
    form->EliminaTabelle();
}

// For the spreadsheet export, "ordine.pdf" in C:\Export gives C:\Export\ordine, with the extension
// dropped and a backslash added. "Ordine.Pdf.PDF" loses both extensions whatever their case, and a
// folder that already ends in a backslash is not given a second one. A relative folder is placed
// under the temporary folder, and an empty name leaves out FileExport. For mail, the address comes
// from MailDef: EMAIL by default, or the invoice or order address. An unknown choice gives no
// address, and a copy address is joined with ";". The mail export keeps the .pdf extension.
INSTANTIATE_TEST_SUITE_P(
    Tabella, StOrdCTesto,
    ::testing::Values(
        CasoTesto{"stampa", A::Stampa, {}, {}, {}, Testa + QStringLiteral("<StampaDiretta>1</StampaDiretta>") + Fine},
        CasoTesto{"anteprima", A::Anteprima, {}, {}, {}, Testa + QStringLiteral("<AnteprimaDiretta>1</AnteprimaDiretta>") + Fine},
        CasoTesto{"multiopzioni", A::StampaMultiOpz, {}, {}, {},
                  Testa + QStringLiteral("<StampaMultiOpzDiretta>1</StampaMultiOpzDiretta>") + Fine},
        CasoTesto{"edita", A::EditaReport, {}, {}, {}, Testa + QStringLiteral("<EditaReportDiretto>1</EditaReportDiretto>") + Fine},
        CasoTesto{"stampa_larga", A::Stampa, QStringLiteral("ZELT2012"), {}, {},
                  Testa + Orizzontale + QStringLiteral("<StampaDiretta>1</StampaDiretta>") + Fine},
        CasoTesto{"xls_disco", A::MailConXls, {}, xls(QStringLiteral("C:\\Export"), QStringLiteral("ordine.pdf")), {},
                  Testa + QStringLiteral("<FileExport>C:\\Export\\ordine</FileExport><MailConXLSDiretta>1</MailConXLSDiretta>") + Fine},
        CasoTesto{"xls_pdf_ogni_maiuscola", A::MailConXls, {}, xls(QStringLiteral("C:\\Export\\"), QStringLiteral("Ordine.Pdf.PDF")), {},
                  Testa + QStringLiteral("<FileExport>C:\\Export\\Ordine</FileExport><MailConXLSDiretta>1</MailConXLSDiretta>") + Fine},
        CasoTesto{"xls_rete", A::MailConXls, {}, xls(QStringLiteral("\\\\server\\export"), QStringLiteral("o")), {},
                  Testa + QStringLiteral("<FileExport>\\\\server\\export\\o</FileExport><MailConXLSDiretta>1</MailConXLSDiretta>") + Fine},
        CasoTesto{"xls_relativa", A::MailConXls, {}, xls(QStringLiteral("Export"), QStringLiteral("o.pdf")), {},
                  Testa + QStringLiteral("<FileExport>{TMP}Export\\o</FileExport><MailConXLSDiretta>1</MailConXLSDiretta>") + Fine},
        CasoTesto{"xls_relativa_senza_nome", A::MailConXls, {}, xls(QStringLiteral("Export"), QString()), {},
                  Testa + QStringLiteral("<MailConXLSDiretta>1</MailConXLSDiretta>") + Fine},
        CasoTesto{"xls_radice", A::MailConXls, {}, xls(QStringLiteral("/srv/export"), QStringLiteral("o")), {},
                  Testa + QStringLiteral("<FileExport>/srv/export\\o</FileExport><MailConXLSDiretta>1</MailConXLSDiretta>") + Fine},
        CasoTesto{"xls_larga", A::MailConXls, QStringLiteral("ZELT2012"), xls(QStringLiteral("C:\\X"), QStringLiteral("o")), {},
                  Testa + Orizzontale + QStringLiteral("<FileExport>C:\\X\\o</FileExport><MailConXLSDiretta>1</MailConXLSDiretta>") + Fine},
        CasoTesto{"mail_principale", A::MailConPdf, {}, {}, MailCliente, mailPdf(QStringLiteral("info@c002.it"))},
        CasoTesto{"mail_fatture", A::MailConPdf, {}, {{QStringLiteral("MailDef"), QStringLiteral("Mail fatture")}}, MailCliente,
                  mailPdf(QStringLiteral("fatture@c002.it"))},
        CasoTesto{"mail_ordini_con_copia", A::MailConPdf, {},
                  {{QStringLiteral("MailDef"), QStringLiteral("Mail ordini")}, {QStringLiteral("MailPerConoscenza"), QStringLiteral("copia@ditta.it")}},
                  MailCliente, mailPdf(QStringLiteral("ordini@c002.it;copia@ditta.it"))},
        CasoTesto{"mail_altra_scelta", A::MailConPdf, {}, {{QStringLiteral("MailDef"), QStringLiteral("Mail PEC")}}, MailCliente,
                  mailPdf(QString())},
        CasoTesto{"mail_solo_copia", A::MailConPdf, {}, {{QStringLiteral("MailPerConoscenza"), QStringLiteral("copia@ditta.it")}},
                  QStringList{QString(), QStringLiteral("f@c"), QStringLiteral("o@c")}, mailPdf(QStringLiteral("copia@ditta.it"))},
        CasoTesto{"mail_valori_come_sono", A::MailConPdf, {},
                  {{QStringLiteral("OggettoMail"), QStringLiteral("Ordine <1> & co")}, {QStringLiteral("CorpoMail"), QStringLiteral("Riga 1\r\nRiga 2")}},
                  MailCliente, mailPdf(QStringLiteral("info@c002.it"), QString(), QStringLiteral("Ordine <1> & co"), QStringLiteral("Riga 1\r\nRiga 2"))},
        CasoTesto{"mail_larga_con_export", A::MailConPdf, QStringLiteral("ZELT2012"), xls(QStringLiteral("C:\\Export"), QStringLiteral("ordine.pdf")),
                  MailCliente, mailPdf(QStringLiteral("info@c002.it"), Orizzontale + QStringLiteral("<FileExport>C:\\Export\\ordine.pdf</FileExport>"))},
        CasoTesto{"mail_export_relativo", A::MailConPdf, {}, xls(QStringLiteral("Export"), QStringLiteral("o.pdf")), MailCliente,
                  mailPdf(QStringLiteral("info@c002.it"), QStringLiteral("<FileExport>{TMP}Export\\o.pdf</FileExport>"))},
        CasoTesto{"mail_export_senza_cartella", A::MailConPdf, {}, xls(QString(), QStringLiteral("o.pdf")), MailCliente,
                  mailPdf(QStringLiteral("info@c002.it"))}),
    [](const ::testing::TestParamInfo<CasoTesto>& i) { return std::string(i.param.nome); });

// What reaches the library: the same text, single-byte Windows-1252, every copy.
TEST_F(StOrdCFixture, TestoInviatoInWindows1252)
{
    // The non-ASCII letters in the layout and temporary paths show how the text is encoded for the
    // library.
    const QString report = binDir + QStringLiteral("Report\\Ordini più.LST");
    cache(QStringLiteral("LST"), QStringLiteral("StOrdCLST"), report);
    cache(QStringLiteral("QDL"), QStringLiteral("TempDir"), QStringLiteral("C:\\Temporanei è\\"));
    cache(QStringLiteral("NCopieOrdC"), QStringLiteral("2"));
    libreriaFinta();
    auto form = creaForm();
    const QString atteso = QStringLiteral("<DGXForm><NomeReport>") + report
        + QStringLiteral("</NomeReport><TitoloStampa>Stampa ordine cliente</TitoloStampa>"
                         "<PercorsoTemporaneo>C:\\Temporanei è\\</PercorsoTemporaneo><NascondiOpzioniPrint>1</NascondiOpzioniPrint>"
                         "<TabellaTestate>")
        + form->NomeTabelleAppoggio + QStringLiteral("_T</TabellaTestate><TabellaRighe>") + form->NomeTabelleAppoggio
        + QStringLiteral("_R</TabellaRighe><StampaDiretta>1</StampaDiretta></DGXForm>");
    ASSERT_TRUE(form->EseguiAzione(A::Stampa));
    // Two copies give two calls with identical bytes.
    ASSERT_EQ(registro().testi.size(), 2);
    const QByteArray byte = registro().testi.first();
    EXPECT_EQ(byte, fw::toWin1252(atteso));
    EXPECT_EQ(registro().testi.at(1), byte);
    // In Windows-1252, ù is the single byte F9 and è is E8.
    EXPECT_TRUE(byte.contains("Ordini pi\xF9.LST"));
    EXPECT_TRUE(byte.contains("Temporanei \xE8\\"));
    // Equal lengths show that no character took more than one byte.
    EXPECT_EQ(byte.size(), atteso.size());   // one byte per character
    form->EliminaTabelle();
}
