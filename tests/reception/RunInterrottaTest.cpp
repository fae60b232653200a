// A run killed (SIGKILL) while an order is being printed or committed, then
// the runs that follow it: within the lock's 15 minutes and after them.
#include "ServerFixture.h"

#include <csignal>

using namespace ricezione;

namespace {

struct Interruzione {
    const char* punto;       // the stand-in the run is killed in
    int stampatiDopo;        // orders marked printed when it is killed
};

void PrintTo(const Interruzione& i, std::ostream* os) { *os << i.punto; }

class RunInterrotta : public RicezioneServer, public ::testing::WithParamInterface<Interruzione> {
protected:
    // The counts a later run must leave alone: printed, movements, stock
    // committed, print calls, calls of the import library.
    QString stato() const
    {
        return uno(ditta, QStringLiteral("SELECT (SELECT COUNT(*) FROM ORDC WHERE RIFNUMWEB BETWEEN 6001 AND 6003 AND STAMPATO = 1), "
                                         "(SELECT COUNT(*) FROM MOVORD M JOIN ORDC O ON O.ID = M.RIFIDDOC WHERE O.RIFNUMWEB BETWEEN 6001 AND 6003) "
                                         "FROM RDB$DATABASE"))
               + QStringLiteral("|%1").arg(spool());
    }
    // Whole quantities only in these orders.
    int impegnato() const { return uno(ditta, QStringLiteral("SELECT CAST(COALESCE(SUM(ORDINICLI), 0) AS INTEGER) FROM PROGMAG")).toInt(); }
    int spool() const { return QDir(copie[0]->file(QStringLiteral("StCbSpool"))).entryList({QStringLiteral("*.pdf")}, QDir::Files).size(); }
    int chiamateImport() const { return int(traccia("VelkoWeb").size()); }
};

} // namespace

TEST_P(RunInterrotta, NienteSegnatoStampatoSenzaStampaENienteFattoDueVolte)
{
    const Interruzione caso = GetParam();
    const CartellaProgramma& c = aggiungiCopia();
    for (qint64 n = 6001; n <= 6003; ++n) metteOrdine(n, QStringLiteral("C001"), {{QStringLiteral("ART001"), 3}});
    const QString segnale = temp->file(QStringLiteral("pausa.pid"));
    const int impegnatoPrima = impegnato();

    QProcess p;
    p.setWorkingDirectory(c.programma);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORDINIWEB_PAUSA"), QLatin1String(caso.punto));
    env.insert(QStringLiteral("ORDINIWEB_PAUSA_FILE"), segnale);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(c.file(QStringLiteral("ordiniweb")), {});
    ASSERT_TRUE(p.waitForStarted(10000));
    bool fermo = false;
    for (int i = 0; i < 1200 && !fermo; ++i) {   // at most two minutes
        fermo = QFile::exists(segnale) && !leggiFile(segnale).isEmpty();
        if (!fermo && p.waitForFinished(100)) break;
    }
    ASSERT_TRUE(fermo) << "the run ended before the pause: " << QString::fromLocal8Bit(p.readAll()).toStdString()
                       << leggiFile(c.file(QStringLiteral("VelkoWebJournal.txt"))).toStdString()
                       << leggiFile(c.file(QStringLiteral("VelkoElabJournal.txt"))).toStdString()
                       << leggiFile(c.file(QStringLiteral("StCbJournal.txt"))).toStdString();
    p.kill();   // SIGKILL
    ASSERT_TRUE(p.waitForFinished(10000));
    ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);

    // Killed: imported, the lock still held, nothing committed (the server
    // rolled back the commitment in progress), and no order marked printed
    // without its print in the print library's hands.
    EXPECT_EQ(uno(ditta, QStringLiteral("SELECT COUNT(*) FROM ORDC WHERE RIFNUMWEB BETWEEN 6001 AND 6003")), QStringLiteral("3"));
    EXPECT_EQ(semaforo(), QStringLiteral("1"));
    const QString dopoInterruzione = stato();
    EXPECT_EQ(dopoInterruzione, QStringLiteral("%1|0|1").arg(caso.stampatiDopo));
    EXPECT_EQ(impegnato(), impegnatoPrima);

    // Within 15 minutes the next run finds the lock busy and ends silently.
    QString uscita;
    const int importPrima = chiamateImport();
    ASSERT_EQ(avvia(c, uscita), 0) << uscita.toStdString();
    EXPECT_FALSE(uscita.contains(QStringLiteral("[Ricezione Ordini Web]"))) << uscita.toStdString();
    EXPECT_EQ(chiamateImport(), importPrima);
    EXPECT_EQ(semaforo(), QStringLiteral("1"));
    EXPECT_EQ(stato(), dopoInterruzione);
    EXPECT_EQ(impegnato(), impegnatoPrima);

    // After 15 minutes the next run takes the lock over and handles what the
    // import brings now; the orders the killed run left are not touched
    // again (their import is done: nothing selects them any more).
    esegui(ditta, {QStringLiteral("UPDATE SEMAFORI SET DATAORA = DATEADD(-16 MINUTE TO DATAORA)")});
    metteOrdine(6004, QStringLiteral("C002"), {{QStringLiteral("ART002"), 2}});
    ASSERT_EQ(avvia(c, uscita), 0) << uscita.toStdString();
    EXPECT_FALSE(uscita.contains(QStringLiteral("[Ricezione Ordini Web]"))) << uscita.toStdString();
    EXPECT_EQ(semaforo(), QStringLiteral("0"));
    EXPECT_EQ(uno(ditta, QStringLiteral("SELECT STAMPATO, (SELECT COUNT(*) FROM MOVORD M WHERE M.RIFIDDOC = O.ID) FROM ORDC O "
                                        "WHERE RIFNUMWEB = 6004")),
              QStringLiteral("1|1"));
    EXPECT_EQ(stato(), QStringLiteral("%1|0|2").arg(caso.stampatiDopo));
    EXPECT_EQ(impegnato(), impegnatoPrima + 2);
    EXPECT_EQ(uno(ditta, QStringLiteral("SELECT COUNT(*) FROM ORDC WHERE RIFNUMWEB BETWEEN 6001 AND 6004")), QStringLiteral("4"));
}

INSTANTIATE_TEST_SUITE_P(Punti, RunInterrotta,
                         ::testing::Values(Interruzione{"StCb", 0}, Interruzione{"VelkoElab", 1}),
                         [](const auto& i) { return std::string(i.param.punto); });
