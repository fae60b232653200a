// The print command from the answer view down to the text report's PDF.
#include "TestoPdf.h"
#include "QueryForm.h"
#include "TestDb.h"
#include "DiscoPieno.h"
#include "querytool/print/StampaCrystal.h"
#include "querytool/print/StampaQuery.h"
#include "querytool/print/TitSt.h"
#include "fw/platform/Cartelle.h"
#include "fw/platform/Clock.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Avanzamento.h"
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <cerrno>

namespace {

// Each test gets its own program folder holding copies of the engine and TEXT.rpt, a work folder
// beneath it, a fixed clock and a three-column answer already run.
class StampaQuery : public querytest::QueryForm {
protected:
    void SetUp() override
    {
        // The form is built in QueryForm::SetUp, so that comes before DirBin and DirLavoro are set
        // on it.
        QueryForm::SetUp();
        vecchia = fw::platform::programFolder();
        programma = std::make_unique<testsupport::TempFolder>();
        bin = programma->path() + QLatin1Char('/');
        fw::platform::setProgramFolder(programma->path());
        QDir().mkpath(bin + QStringLiteral("Report"));
        QFile::copy(testsupport::binDir() + QStringLiteral("/crpe32.so"), bin + QStringLiteral("crpe32.so"));
        QFile::copy(testsupport::binDir() + QStringLiteral("/Report/TEXT.rpt"), bin + QStringLiteral("Report/TEXT.rpt"));
        form->DirBin = bin;
        form->DirLavoro = bin + QStringLiteral("lavoro/");
        // The fixed clock fixes the date in the print title at 04/03/2026.
        fw::platform::Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
        soloVisibili({QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE1"), QStringLiteral("PREZZOVENDITA")});
        ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    }
    void TearDown() override
    {
        // The clock and folder are restored and the form torn down before the temporary folder
        // that its files live in is deleted.
        fw::platform::Clock::reset();
        fw::platform::setProgramFolder(vecchia);
        QueryForm::TearDown();
        programma.reset();
    }
    QString pdf() const { return bin + QStringLiteral("crpe32Spool/TEXT.pdf"); }
    QString vecchia, bin;
    std::unique_ptr<testsupport::TempFolder> programma;
};

TEST_F(StampaQuery, TipoTestoFinoAlPdf)
{
    TStatoStampa stato;
    QString titolo;
    // The dialog stub records the title it was offered, picks print type 2 and confirms.
    stato.MostraDialogo = [&](TTitStForm& d) {
        titolo = d.EditTitolo->text();
        d.setTipoStampa(2);
        d.OKBtnClick();
    };
    // Set before printing, so the check after it shows that a change of print type clears it.
    form->LayoutStampaCorrente = true;
    ButtonStampaClick(*form, stato);
    // The title has two spaces before Data; simplified() in the PDF check collapses them into one.
    EXPECT_EQ(titolo, QStringLiteral("Ditta: DEMO Tabella: ANAMAG  Data: 04/03/2026"));
    EXPECT_EQ(stato.TipoStampa, 2);
    EXPECT_FALSE(form->LayoutStampaCorrente);   // the type changed
    EXPECT_TRUE(messaggi->texts().isEmpty());
    ASSERT_TRUE(QFile::exists(pdf()));
    const QString testo = testsupport::testoPdf(pdf());
    EXPECT_TRUE(testo.simplified().contains(QStringLiteral("Ditta: DEMO Tabella: ANAMAG Data: 04/03/2026")))
        << testo.toStdString();
    EXPECT_TRUE(testo.simplified().contains(QStringLiteral("|CODICE"))) << testo.toStdString();
    EXPECT_TRUE(testo.contains(QStringLiteral("Pagina N° 1")));
}

// The font chosen for the answer view (with its colour) is the print's
// starting font and reaches the project's font line.
TEST_F(StampaQuery, IlFontDellaRispostaArrivaAlProgetto)
{
    // The dialog should start from this bold 11-point font and its colour, because it is marked as
    // chosen.
    form->FontRisposta = QFont(QStringLiteral("Courier New"), 11);
    form->FontRisposta.setBold(true);
    form->ColoreFontRisposta = QColor(255, 0, 128);
    form->FontRispostaScelto = true;
    TStatoStampa stato;
    QStringList visti;
    stato.MostraDialogo = [&](TTitStForm& d) {
        // Records the list font, the dialog font and the dialog colour, in that order, as the
        // dialog received them.
        visti << d.FontLista.family() << d.FontDialog1.family() << d.ColoreDialog1.name();
        d.setTipoStampa(0);
        d.OKBtnClick();
    };
    ButtonStampaClick(*form, stato);
    EXPECT_EQ(visti, (QStringList{"Courier New", "Courier New", "#ff0080"}));
    EXPECT_EQ(form->ColoreStampa, QColor(255, 0, 128));
    QFile f(bin + QStringLiteral("Report/DGXTemp.lst"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString progetto = QString::fromLatin1(f.readAll());
    // The font line carries the colour as its three parts and the family name last.
    EXPECT_TRUE(progetto.contains(QStringLiteral(" Font={(255,0,128),11,-16,0,0,0,700,0,0,0,0,0,0,0,0,Courier New}")))
        << progetto.toStdString();
}

TEST_F(StampaQuery, AnnullaNonStampa)
{
    TStatoStampa stato;
    stato.MostraDialogo = [](TTitStForm& d) {
        d.setTipoStampa(2);
        d.CancelBtnClick();
    };
    ButtonStampaClick(*form, stato);
    EXPECT_FALSE(QFile::exists(pdf()));
    // No work table means the cancel stopped the print before any data was prepared, not only
    // before the engine ran.
    EXPECT_FALSE(QFile::exists(form->DirLavoro + QStringLiteral("STAMPE/TEXT/RIGHET/RIGHET.DB")));
}

TEST_F(StampaQuery, AnnullaDuranteLaPreparazioneNonStampa)
{
    TStatoStampa stato;
    stato.MostraDialogo = [](TTitStForm& d) {
        d.setTipoStampa(2);
        d.OKBtnClick();
    };
    {
        fw::ui::ProgressRecorder avanzamento;
        // The recorder lives only inside this block; with annullaAlPasso at 1 the progress is
        // cancelled at its first step.
        avanzamento.annullaAlPasso = 1;
        ButtonStampaClick(*form, stato);
        // The count of open progress windows is back to zero after the cancel.
        EXPECT_EQ(avanzamento.aperti, 0);
    }
    EXPECT_FALSE(QFile::exists(pdf()));
    // A cancel is silent: no PDF and no message box.
    EXPECT_TRUE(messaggi->texts().isEmpty());
    // The recorder is gone here, so nothing cancels and the same state prints in full.
    ButtonStampaClick(*form, stato);   // not stopped: printed whole
    EXPECT_TRUE(QFile::exists(pdf()));
}

} // namespace

namespace {

// The report engine cannot write the print: a file where its output folder
// should be, or a full disk. The person is told what and where; a copy of an
// earlier print stays as it was and no partial PDF takes its name.
TEST_F(StampaQuery, StampaTestoCheNonSiPuoScrivere)
{
    TStatoStampa stato;
    stato.MostraDialogo = [&](TTitStForm& d) {
        d.setTipoStampa(2);
        d.OKBtnClick();
    };
    // The message names the report with lower-case report and a backslash, as StampaCrystal builds
    // the path.
    const QString report = bin + QStringLiteral("report\\TEXT.rpt");
    const QString cartella = bin + QStringLiteral("crpe32Spool");
    {
        // A file named crpe32Spool takes the output folder's place; arg replaces both %1 markers
        // with the same path.
        ASSERT_NO_FATAL_FAILURE(querytest::bloccaCartella(cartella));
        ButtonStampaClick(*form, stato);
        ASSERT_EQ(messaggi->boxes.size(), 1);
        EXPECT_EQ(messaggi->boxes[0].text,
                  MessaggioStampaCrystalFallita(report, QStringLiteral("Impossibile creare la cartella %1: %1 è un file, "
                                                                       "non una cartella")
                                                            .arg(cartella)));
        EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
        // Removing the file frees the spool folder for the following parts.
        QFile::remove(cartella);
    }
    {
        // The work folder's print tables cannot be made: told, nothing printed.
        QDir(form->DirLavoro + QStringLiteral("STAMPE")).removeRecursively();
        // STAMPE is blocked in the same way; the message starts with the first table tried,
        // TESTATT, then CRLF, and ends with the reason.
        ASSERT_NO_FATAL_FAILURE(querytest::bloccaCartella(form->DirLavoro + QStringLiteral("STAMPE")));
        messaggi->clear();
        ButtonStampaClick(*form, stato);
        ASSERT_EQ(messaggi->boxes.size(), 1);
        const QString testo = messaggi->boxes[0].text;
        EXPECT_TRUE(testo.startsWith(QStringLiteral("Impossibile scrivere la tabella di appoggio ") + form->DirLavoro +
                                     QStringLiteral("STAMPE/TEXT/TESTATT/TESTATT.DB\r\n")))
            << testo.toStdString();
        EXPECT_TRUE(testo.endsWith(form->DirLavoro + QStringLiteral("STAMPE è un file, non una cartella")))
            << testo.toStdString();
        EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
        EXPECT_FALSE(QFile::exists(pdf()));
        QFile::remove(form->DirLavoro + QStringLiteral("STAMPE"));
    }
    // DiscoPieno works on the spool folder; where it cannot be set up, the rest of the test is
    // skipped.
    testsupport::DiscoPieno disco(cartella);
    if (!disco.valido()) GTEST_SKIP() << "no right to mount a small file system: the full disk is not tried";
    // A PDF from an earlier print, written before the disk fills, must survive the failed print
    // unchanged.
    QFile vecchia(pdf());
    ASSERT_TRUE(vecchia.open(QIODevice::WriteOnly));
    vecchia.write("stampa di prima");
    vecchia.close();
    disco.riempi();
    messaggi->clear();
    ButtonStampaClick(*form, stato);
    ASSERT_EQ(messaggi->boxes.size(), 1);
    EXPECT_TRUE(messaggi->boxes[0].text.startsWith(
        MessaggioStampaCrystalFallita(report, QStringLiteral("Impossibile scrivere ") + pdf() + QStringLiteral(": "))))
        << messaggi->boxes[0].text.toStdString();
    EXPECT_TRUE(messaggi->boxes[0].text.endsWith(fw::platform::motivoSistema(ENOSPC)))
        << messaggi->boxes[0].text.toStdString();
    ASSERT_TRUE(vecchia.open(QIODevice::ReadOnly));
    EXPECT_EQ(vecchia.readAll(), QByteArray("stampa di prima"));
    vecchia.close();
    // Only the old TEXT.pdf and riempimento stay in the spool folder, so no partial output is left
    // behind.
    EXPECT_EQ(QDir(cartella).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("TEXT.pdf"), QStringLiteral("riempimento")}));
}

} // namespace
