// Runs of the built program that overlap on the embedded engine: while a run
// prints, the databases stay open to the next runs, and the run lock decides.
#include "RunFixture.h"

#include <memory>
#include <vector>

using namespace ricezione;

namespace {

// The program's environment: no engine root handed down, so that each run
// sets up its engine itself.
QMap<QString, QString> ambienteProgramma()
{
    return {{QStringLiteral("FIREBIRD"), QString()}};
}

// Calls of the import library, as its journal records them.
int chiamateImport(const CartellaProgramma& c)
{
    return int(leggiFile(c.file(QStringLiteral("VelkoWebJournal.txt"))).count(QStringLiteral("fase=inizio")));
}

} // namespace

class RunSovrapposta : public RicezioneBase {};

TEST_F(RunSovrapposta, MentreUnaCorsaStampaLaSecondaTrovaIlSemaforoELaTerzaLoRilevaDopoQuindiciMinuti)
{
    prog->preparaCartellaCompleta();
    const QString segnale = temp->file(QStringLiteral("pausa.pid"));

    // The first run holds still inside its first order's print.
    QProcess prima;
    const bool ferma = avviaFermoNellaStampa(prima, *prog, segnale);
    ASSERT_TRUE(ferma) << "the first run ended before its print: " << QString::fromLocal8Bit(prima.readAll()).toStdString();
    EXPECT_TRUE(semaforo().startsWith(QStringLiteral("1|"))) << semaforo().toStdString();
    const int importPrima = chiamateImport(*prog);

    // Within the lock's 15 minutes a second run ends silently with status 0,
    // its import library never called.
    QString uscita;
    EXPECT_EQ(avvia(*prog, uscita, ambienteProgramma()), 0) << uscita.toStdString();
    EXPECT_FALSE(uscita.contains(QStringLiteral("[Ricezione Ordini Web]"))) << uscita.toStdString();
    EXPECT_EQ(chiamateImport(*prog), importPrima);
    EXPECT_TRUE(semaforo().startsWith(QStringLiteral("1|"))) << semaforo().toStdString();

    // A lock older than 15 minutes is taken over by the next run, which
    // imports, prints and commits the order that came in meanwhile and
    // releases the lock, the first run still holding its databases open.
    esegui(prog->fileDitta, {QStringLiteral("UPDATE SEMAFORI SET DATAORA = DATEADD(-16 MINUTE TO DATAORA)")});
    prog->metteOrdine(QStringLiteral("ordine-2004.json"), ordineJson(2004, QStringLiteral("C001"), {{QStringLiteral("ART001"), 2}}));
    EXPECT_EQ(avvia(*prog, uscita, ambienteProgramma()), 0) << uscita.toStdString();
    EXPECT_FALSE(uscita.contains(QStringLiteral("[Ricezione Ordini Web]"))) << uscita.toStdString();
    EXPECT_EQ(chiamateImport(*prog), importPrima + 1);
    EXPECT_EQ(uno(prog->fileDitta, QStringLiteral("SELECT STAMPATO, (SELECT COUNT(*) FROM MOVORD M WHERE M.RIFIDDOC = O.ID) "
                                                  "FROM ORDC O WHERE RIFNUMWEB = 2004")),
              QStringLiteral("1|1"));
    EXPECT_TRUE(semaforo().startsWith(QStringLiteral("0|"))) << semaforo().toStdString();
    EXPECT_EQ(prima.state(), QProcess::Running);

    prima.kill();
    prima.waitForFinished(10000);
}

// Runs started at the same moment, as a scheduler and an operator may: each
// ends with 0 and without a word, whichever of them takes the lock; every
// order that came in is imported, printed and committed once, and the lock
// is given back.
TEST_F(RunSovrapposta, CorseAvviateInsiemeFinisconoTutteBene)
{
    prog->preparaCartellaCompleta();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const int giri = 6;
    for (int giro = 0; giro < giri; ++giro) {
        prog->metteOrdine(QStringLiteral("ordine-%1.json").arg(3000 + giro),
                          ordineJson(3000 + giro, QStringLiteral("C001"), {{QStringLiteral("ART001"), 1}}));
        std::vector<std::unique_ptr<QProcess>> corse;
        for (int i = 0; i < 4; ++i) {
            auto p = std::make_unique<QProcess>();
            p->setWorkingDirectory(prog->programma);
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::MergedChannels);
            corse.push_back(std::move(p));
        }
        for (auto& p : corse) p->start(prog->file(QStringLiteral("ordiniweb")), {});
        for (auto& p : corse) {
            ASSERT_TRUE(p->waitForFinished(120000));
            const QString uscita = QString::fromLocal8Bit(p->readAll());
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0) << "giro " << giro << ": " << uscita.toStdString();
            EXPECT_TRUE(riquadri(uscita).isEmpty()) << "giro " << giro << ": " << uscita.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(prog->file(QStringLiteral("Launcher.CambioDitta.sql"))));
    EXPECT_EQ(uno(prog->fileDitta, QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT RIFNUMWEB), "
                                                  "SUM(IIF(STAMPATO = '1', 1, 0)), "
                                                  "SUM((SELECT COUNT(*) FROM MOVORD M WHERE M.RIFIDDOC = O.ID AND M.CAUSALE = 'OC')) "
                                                  "FROM ORDC O WHERE RIFNUMWEB >= 3000")),
              QStringLiteral("%1|%1|%1|%1").arg(giri));
    EXPECT_TRUE(semaforo().startsWith(QStringLiteral("0|"))) << semaforo().toStdString();
}
