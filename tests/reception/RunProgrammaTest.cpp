// The built program, started in a folder laid out as a user would have it,
// and the demo script on this build.
#include "RunFixture.h"

#include <QDirIterator>
#include "fw/db/Database.h"
#include "fw/db/Transaction.h"
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <csignal>
#include <cstdio>

using namespace ricezione;

namespace {

// What a run left in the demo company database and the inbox folders.
QString riepilogo(const CartellaProgramma& c)
{
    QStringList out;
    // Only orders with a web number are listed; each row gives the line count and the count of OC
    // movements, and a null STAMPATO reads as 0.
    const QStringList ordini = righe(c.fileDitta,
        QStringLiteral("SELECT A.ID, A.NDOCUMENTO, A.RIFNUMWEB, A.CODICECLIENTE, "
                       "(SELECT COUNT(*) FROM RIGHEORDC B WHERE B.CODICEDOCUMENTO = A.ID), "
                       "(SELECT COUNT(*) FROM MOVORD M WHERE M.RIFIDDOC = A.ID AND M.CAUSALE = 'OC'), COALESCE(A.STAMPATO, 0) "
                       "FROM ORDC A WHERE A.RIFNUMWEB IS NOT NULL ORDER BY A.ID"));
    out << QStringLiteral("Ordini web in ORDC: %1").arg(ordini.size());
    for (const QString& r : ordini) {
        const QStringList f = r.split(QLatin1Char('|'));
        // Only "0" reads "no", so any count of movements above zero, such as 2, shows "impegnato:
        // sì".
        auto siNo = [](const QString& v) { return v == QLatin1String("0") ? QStringLiteral("no") : QStringLiteral("sì"); };
        out << QStringLiteral("  ID %1  n. %2  web %3  cliente %4  righe %5  impegnato: %6  stampato: %7")
                   .arg(f[0], f[1], f[2], f[3], f[4], siNo(f[5]), siNo(f[6]));
    }
    // A null extension leaves just the code after TRIM, while ART004 with ROS gives "ART004 ROS";
    // articles with nothing committed are left out.
    const QStringList impegni = righe(c.fileDitta,
        QStringLiteral("SELECT TRIM(CODICE || ' ' || COALESCE(ESTENSIONE, '')), CAST(ORDINICLI AS NUMERIC(15,2)) "
                       "FROM PROGMAG WHERE ORDINICLI <> 0 ORDER BY CODICE, ESTENSIONE"));
    // Each "CODE|qty" row becomes "CODE: qty", for example "ART001: 100"; with no rows the line
    // says "nulla".
    out << QStringLiteral("Impegnato per articolo (PROGMAG.ORDINICLI): %1")
               .arg(impegni.isEmpty() ? QStringLiteral("nulla") : impegni.join(QStringLiteral(", ")).replace(QLatin1Char('|'), QStringLiteral(": ")));
    // The one lock row of the import library; an empty result means no row, which the next line
    // reports as such.
    const QString s = uno(c.fileDitta, QStringLiteral("SELECT STATO, DATAORA FROM SEMAFORI WHERE DLL='VelkoWeb.dll' "
                                                      "AND OPERAZIONE='Scarica ordini'"));
    // A STATO starting with '0' reads free and anything else taken; everything after the first '|'
    // is shown as the time.
    out << (s.isEmpty() ? QStringLiteral("Semaforo: nessuna riga")
                        : QStringLiteral("Semaforo: STATO %1 (%2), DATAORA %3")
                              .arg(s.section(QLatin1Char('|'), 0, 0),
                                   s.startsWith(QLatin1Char('0')) ? QStringLiteral("libero") : QStringLiteral("preso"),
                                   s.section(QLatin1Char('|'), 1)));
    // Only .json files are counted, so a text file left in Arrivo or a .motivo.txt beside a
    // discarded order does not count.
    auto conta = [&](const char* cartella) {
        return QDir(c.file(QStringLiteral("OrdiniWeb/") + QLatin1String(cartella))).entryList({QStringLiteral("*.json")}, QDir::Files).size();
    };
    out << QStringLiteral("OrdiniWeb: %1 in arrivo, %2 importati, %3 scartati").arg(conta("Arrivo")).arg(conta("Importati")).arg(conta("Scartati"));
    out << QStringLiteral("Stampe nella cartella StCbSpool: %1")
               .arg(QDir(c.file(QStringLiteral("StCbSpool"))).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
    // Archived PDFs are found in every subfolder and named relative to the program folder; sorting
    // them gives a stable order to compare.
    QStringList archiviati;
    QDirIterator it(c.file(QStringLiteral("Archivio")), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) archiviati << QDir(c.programma).relativeFilePath(it.next());
    archiviati.sort();
    out << QStringLiteral("PDF archiviati: %1").arg(archiviati.size());
    for (const QString& f : archiviati) out << QStringLiteral("  ") + f;
    return out.join(QLatin1Char('\n'));
}

} // namespace

// The fixture adds nothing to RicezioneBase; each test lays out its own folder.
class RunProgrammaTest : public RicezioneBase {};

TEST_F(RunProgrammaTest, ProgrammaCompilatoImportaStampaEImpegnaGliOrdiniDiEsempio)
{
    prog->preparaCartellaCompleta();
    fw::platform::setProgramFolder(cartellaPrecedente);   // the program finds its own folder

    QString uscita;
    // avvia returns the program's exit status and fills uscita with what it wrote.
    ASSERT_EQ(avvia(*prog, uscita), 0) << uscita.toStdString();
    // Without a display a box would be written to the error stream: none was shown.
    EXPECT_FALSE(uscita.contains(QStringLiteral("[Ricezione Ordini Web]"))) << uscita.toStdString();
    const QString primo = riepilogo(*prog);
    // Three orders from the inbox plus the demo order 1001, which this run neither prints nor
    // commits.
    EXPECT_TRUE(primo.contains(QStringLiteral("Ordini web in ORDC: 4"))) << primo.toStdString();
    EXPECT_TRUE(primo.contains(QStringLiteral("web 2001  cliente C001  righe 2  impegnato: sì  stampato: sì"))) << primo.toStdString();
    EXPECT_TRUE(primo.contains(QStringLiteral("web 2002  cliente C002  righe 2  impegnato: sì  stampato: sì"))) << primo.toStdString();
    EXPECT_TRUE(primo.contains(QStringLiteral("web 2003  cliente C003  righe 1  impegnato: sì  stampato: sì"))) << primo.toStdString();
    EXPECT_TRUE(primo.contains(QStringLiteral("web 1001  cliente C002  righe 3  impegnato: no  stampato: no"))) << primo.toStdString();
    EXPECT_TRUE(primo.contains(QStringLiteral("Semaforo: STATO 0 (libero)"))) << primo.toStdString();
    EXPECT_TRUE(primo.contains(QStringLiteral("OrdiniWeb: 0 in arrivo, 3 importati, 0 scartati"))) << primo.toStdString();
    EXPECT_TRUE(primo.contains(QStringLiteral("Stampe nella cartella StCbSpool: 3"))) << primo.toStdString();

    // Started again: nothing new, still a clean end.
    ASSERT_EQ(avvia(*prog, uscita), 0) << uscita.toStdString();
    EXPECT_FALSE(uscita.contains(QStringLiteral("[Ricezione Ordini Web]"))) << uscita.toStdString();
    const QString secondo = riepilogo(*prog);
    EXPECT_EQ(secondo.section(QLatin1Char('\n'), 0, 5), primo.section(QLatin1Char('\n'), 0, 5));
    // Still three prints: the second run printed nothing more.
    EXPECT_TRUE(secondo.contains(QStringLiteral("Stampe nella cartella StCbSpool: 3"))) << secondo.toStdString();
    EXPECT_TRUE(secondo.contains(QStringLiteral("Semaforo: STATO 0 (libero)"))) << secondo.toStdString();
}

// The built program where the company is not what it should be: a mistyped
// code in PARAMETRI.INI, then its company database moved away. Each run ends
// with status 1 and its message on the error stream; no lock row is written
// and the inbox is left alone.
TEST_F(RunProgrammaTest, DittaSbagliataEArchivioSpostato)
{
    prog->preparaCartellaCompleta();
    fw::platform::setProgramFolder(cartellaPrecedente);
    // Counts every row of the lock table, of any library or operation.
    const QString semaforo = QStringLiteral("SELECT COUNT(*) FROM SEMAFORI");
    const QString arrivo = QStringLiteral("OrdiniWeb: 3 in arrivo, 0 importati, 0 scartati");

    QString uscita;
    // An unknown company code, written with CRLF line ends.
    prog->scriviParametri("UTENTE=1\r\nDITTA=NONESISTE\r\n");
    ASSERT_EQ(avvia(*prog, uscita), 1) << uscita.toStdString();
    EXPECT_EQ(riquadri(uscita), QStringList{QStringLiteral("Ditta NONESISTE non configurata per l'utente 1: "
                                                           "manca il parametro Archivio")});
    EXPECT_EQ(uno(prog->fileDitta, semaforo), QStringLiteral("0"));
    // The user's own company in UTENTI stays DEMO: the wrong code in the parameters file is not
    // written back.
    EXPECT_EQ(uno(prog->fileUser, QStringLiteral("SELECT DITTA FROM UTENTI WHERE CODICE=1")), QStringLiteral("DEMO"));
    EXPECT_TRUE(riepilogo(*prog).contains(arrivo));

    prog->scriviParametri("UTENTE=1\r\nDITTA=DEMO\r\n");
    // With the file gone the program creates a new empty database at the same path, as the first
    // message below shows.
    ASSERT_TRUE(QFile::rename(prog->fileDitta, prog->file(QStringLiteral("archivio.spostato"))));
    const QString vuoto = QStringLiteral("L'archivio ") + prog->fileDitta +
                          QStringLiteral(" non contiene le tabelle della ditta: è stato appena creato vuoto oppure non è "
                                         "l'archivio della ditta");
    ASSERT_EQ(avvia(*prog, uscita), 1) << uscita.toStdString();
    // The first run reports the creation and then refuses the empty file; the second sees no
    // creation, only the refusal.
    EXPECT_EQ(riquadri(uscita), (QStringList{QStringLiteral("Effettuata creazione data base"), vuoto}));
    // The next run finds the empty file and says the same.
    ASSERT_EQ(avvia(*prog, uscita), 1) << uscita.toStdString();
    EXPECT_EQ(riquadri(uscita), QStringList{vuoto});
    // The recreated file has no user tables at all.
    EXPECT_EQ(uno(prog->fileDitta, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG=0")),
              QStringLiteral("0"));
    // All three orders are still waiting in the inbox.
    EXPECT_EQ(QDir(prog->arrivo()).entryList({QStringLiteral("*.json")}, QDir::Files).size(), 3);
}

// The built program stopped by SIGTERM inside its first order's print: that
// order is finished, the two others are named and left, the lock is given
// back, and the status is the signal's.
TEST_F(RunProgrammaTest, FermatoDaSigtermNellaPrimaStampa)
{
    prog->preparaCartellaCompleta();
    fw::platform::setProgramFolder(cartellaPrecedente);
    // The run writes to this file when it has paused inside the print, and waits while it exists.
    const QString pausa = temp->file(QStringLiteral("pausa.pid"));

    QProcess p;
    // Returns true once the run is paused in the first order's print; on false the merged output
    // explains why.
    const bool fermo = avviaFermoNellaStampa(p, *prog, pausa);
    ASSERT_TRUE(fermo) << QString::fromLocal8Bit(p.readAll()).toStdString();
    // The signal is sent while the run is still paused, so it arrives inside the print.
    p.terminate();                // SIGTERM, in the print library's hands
    // Removing the pause file lets the print finish, so the first order completes before the run
    // stops.
    QFile::remove(pausa);         // the print goes on
    ASSERT_TRUE(p.waitForFinished(120000));
    // A normal exit, not a crash: the program handles SIGTERM and returns 128 + 15 = 143 on its
    // own.
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit);
    const QString uscita = QString::fromLocal8Bit(p.readAll());
    EXPECT_EQ(p.exitCode(), 128 + SIGTERM) << uscita.toStdString();

    // The orders in the order the run selected them: the first finished.
    const QStringList web = righe(prog->fileDitta, QStringLiteral("SELECT ID, STAMPATO, IIF(EXISTS(SELECT 1 FROM MOVORD M "
                                                                  "WHERE M.RIFIDDOC = O.ID), 1, 0) FROM ORDC O "
                                                                  "WHERE RIFNUMWEB BETWEEN 2001 AND 2003 ORDER BY ID"));
    ASSERT_EQ(web.size(), 3);
    EXPECT_EQ(web[0].section(QLatin1Char('|'), 1), QStringLiteral("1|1"));
    EXPECT_EQ(web[1].section(QLatin1Char('|'), 1), QStringLiteral("0|0"));
    EXPECT_EQ(web[2].section(QLatin1Char('|'), 1), QStringLiteral("0|0"));
    // The message names the two orders left, with their IDs taken from the rows just read.
    EXPECT_EQ(riquadri(uscita), QStringList{QStringLiteral("Ricezione interrotta: ordini web importati e lasciati "
                                                           "né stampati né impegnati (ID %1, %2)")
                                                .arg(web[1].section(QLatin1Char('|'), 0, 0), web[2].section(QLatin1Char('|'), 0, 0))});
    EXPECT_TRUE(riepilogo(*prog).contains(QStringLiteral("Semaforo: STATO 0 (libero)")));
}

// The demo script on this build: two runs in a folder of its own, and what
// it shows of each.
TEST(RunDemo, ScriptDellaDemo)
{
    // The script runs under bash with the build's binary folder and a fresh demo folder; it gets
    // at most five minutes.
    testsupport::ensureApp();
    testsupport::TempFolder temp;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {testsupport::fixturePath(QStringLiteral("../../scripts/demo.sh")), testsupport::binDir(),
                                     temp.path() + QStringLiteral("/demo")});
    ASSERT_TRUE(p.waitForFinished(300000));
    const QString uscita = QString::fromLocal8Bit(p.readAll());
    ASSERT_EQ(p.exitCode(), 0) << uscita.toStdString();
    // The output splits at the second-run heading into the two runs, each checked the same way
    // below.
    const QString prima = uscita.section(QStringLiteral("== Seconda ricezione"), 0, 0);
    const QString seconda = uscita.section(QStringLiteral("== Seconda ricezione"), 1);
    // Groups 3 to 7 are the web number, customer, line count and the two yes/no columns; groups 1
    // and 2 are matched but not compared.
    static const QRegularExpression ordine(QStringLiteral("\\n\\s+(\\d+) (\\S+)\\s+(\\d+) (\\S+)\\s+(\\d+) (si|no)\\s+(si|no)"));
    for (const QString& parte : {prima, seconda}) {
        EXPECT_TRUE(parte.contains(QStringLiteral("uscita del programma: 0"))) << parte.toStdString();
        QStringList ordini;
        for (auto it = ordine.globalMatch(parte); it.hasNext();) {
            const auto m = it.next();
            // Matches are gathered in output order, so the expected list also checks the order of
            // the rows.
            ordini << QStringList{m.captured(3), m.captured(4), m.captured(5), m.captured(6), m.captured(7)}.join(QLatin1Char(' '));
        }
        EXPECT_EQ(ordini, (QStringList{"1001 C002 3 no no", "2001 C001 2 si si", "2002 C002 2 si si", "2003 C003 1 si si"}))
            << parte.toStdString();
        EXPECT_TRUE(parte.contains(QStringLiteral("OrdiniWeb: 0 in arrivo, 3 importati, 0 scartati"))) << parte.toStdString();
        EXPECT_TRUE(parte.contains(QStringLiteral("Stampe nella cartella StCbSpool: 3"))) << parte.toStdString();
        // Each run reports the same three PDFs under Archivio/Ordini/: the second run adds no
        // archived copy.
        EXPECT_EQ(parte.count(QStringLiteral("Archivio/Ordini/")), 3) << parte.toStdString();
    }
    // No message box text appears anywhere in the script's output, in either run.
    EXPECT_FALSE(uscita.contains(QStringLiteral("[Ricezione Ordini Web]"))) << uscita.toStdString();
}
