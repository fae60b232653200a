// Several copies of the built program, each in its own program folder with
// its own user database, started together against one inbox and one company
// database on a Firebird server, round after round. Every other round starts
// from an empty lock table, where the runs have no row to fight over.
#include "ServerFixture.h"

#include <algorithm>
#include <cstdio>

using namespace ricezione;

namespace {

struct Corsa {
    int copie;    // programs started together
    int giri;     // rounds
    int ordini;   // new web orders in the inbox before each round
    bool chiave;  // the lock table keeps its primary key (without it two runs can both insert a row)
};

void PrintTo(const Corsa& c, std::ostream* os)
{
    *os << c.copie << " copie, " << c.giri << " giri" << (c.chiave ? "" : ", senza chiave");
}

class RunCorsa : public RicezioneServer, public ::testing::WithParamInterface<Corsa> {
protected:
    QList<QPair<qint64, qint64>> finestre();
};

// Starts the programs of every folder at once and waits for all of them.
QStringList avviaInsieme(const std::vector<std::unique_ptr<CartellaProgramma>>& copie)
{
    std::vector<std::unique_ptr<QProcess>> processi;
    for (const auto& c : copie) {
        auto p = std::make_unique<QProcess>();
        p->setWorkingDirectory(c->programma);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->setProgram(c->file(QStringLiteral("ordiniweb")));
        processi.push_back(std::move(p));
    }
    for (auto& p : processi) p->start();
    QStringList esiti;
    for (auto& p : processi) {
        if (!p->waitForFinished(120000)) {
            p->kill();
            p->waitForFinished(10000);
            esiti << QStringLiteral("ancora in corsa dopo due minuti");
            continue;
        }
        const QString uscita = QString::fromLocal8Bit(p->readAll());
        if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0)
            esiti << QStringLiteral("uscita %1: %2").arg(p->exitCode()).arg(uscita);
        else if (uscita.contains(QStringLiteral("[Ricezione Ordini Web]")))
            esiti << QStringLiteral("messaggio: ") + uscita;
    }
    return esiti;
}

// Per program folder, the first and last journal times of the libraries
// working inside the lock during the round just ended (one run per folder),
// in time order; the journals are emptied for the next round.
QList<QPair<qint64, qint64>> RunCorsa::finestre()
{
    QList<QPair<qint64, qint64>> out;
    for (const auto& c : copie) {
        QList<VoceTraccia> voci;
        for (const char* libreria : {"VelkoWeb", "VelkoElab"}) {
            const QString file = c->file(QLatin1String(libreria) + QStringLiteral("Journal.txt"));
            voci << leggiTraccia(file);
            QFile::remove(file);
        }
        if (voci.isEmpty()) continue;   // busy: ended without a library call
        QPair<qint64, qint64> w{voci[0].t, voci[0].t};
        for (const VoceTraccia& v : voci) w = {qMin(w.first, v.t), qMax(w.second, v.t)};
        out << w;
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST_P(RunCorsa, OgniOrdineImportatoImpegnatoEStampatoUnaVoltaSola)
{
    const Corsa corsa = GetParam();
    for (int i = 0; i < corsa.copie; ++i) aggiungiCopia();

    if (!corsa.chiave) esegui(ditta, {QStringLiteral("ALTER TABLE SEMAFORI DROP CONSTRAINT SEMAFORI_PK")});

    int conSemaforo = 0, sovrapposte = 0, senzaEsecuzione = 0;
    const qint64 primoNumero = 5001;
    qint64 numero = primoNumero;
    for (int giro = 0; giro < corsa.giri; ++giro) {
        for (int k = 0; k < corsa.ordini; ++k, ++numero)
            metteOrdine(numero, QStringLiteral("C00%1").arg(1 + numero % 3),
                        {{QStringLiteral("ART00%1").arg(1 + numero % 4), 2}, {QStringLiteral("ART005"), 1}});
        if (giro % 2 == 0) esegui(ditta, {QStringLiteral("DELETE FROM SEMAFORI")});
        const QStringList esiti = avviaInsieme(copie);
        EXPECT_TRUE(esiti.isEmpty()) << "giro " << giro << ": " << esiti.join(QLatin1Char('\n')).toStdString();
        // No two runs inside the lock at once: from its first to its last
        // library call, each run's window is apart from every other's.
        const QList<QPair<qint64, qint64>> f = finestre();
        conSemaforo += int(f.size());
        // Somebody must have received the orders of this round.
        if (f.isEmpty()) ++senzaEsecuzione;
        qint64 fine = f.isEmpty() ? 0 : f[0].second;
        for (int i = 1; i < f.size(); ++i) {
            if (f[i].first <= fine) ++sovrapposte;
            fine = qMax(fine, f[i].second);
        }
    }
    const int attesi = corsa.giri * corsa.ordini;

    // Imported once: one ORDC row per web number, nothing left in the inbox.
    const QStringList doppi = righe(ditta, QStringLiteral("SELECT RIFNUMWEB, COUNT(*) FROM ORDC WHERE RIFNUMWEB >= %1 "
                                                          "GROUP BY RIFNUMWEB HAVING COUNT(*) > 1").arg(primoNumero));
    EXPECT_EQ(doppi, QStringList());
    EXPECT_EQ(uno(ditta, QStringLiteral("SELECT COUNT(DISTINCT RIFNUMWEB) FROM ORDC WHERE RIFNUMWEB >= %1").arg(primoNumero)),
              QString::number(attesi));
    EXPECT_EQ(file("Arrivo"), 0);
    EXPECT_EQ(file("Scartati"), 0);

    // Committed once: each order line has exactly one movement.
    const QStringList impegni = righe(ditta, QStringLiteral(
        "SELECT O.RIFNUMWEB, (SELECT COUNT(*) FROM RIGHEORDC R WHERE R.CODICEDOCUMENTO = O.ID), "
        "(SELECT COUNT(*) FROM MOVORD M WHERE M.RIFIDDOC = O.ID AND M.CAUSALE = 'OC') "
        "FROM ORDC O WHERE O.RIFNUMWEB >= %1").arg(primoNumero));
    int movimentiDoppi = 0;
    for (const QString& r : impegni) {
        const QStringList f = r.split(QLatin1Char('|'));
        EXPECT_EQ(f[2], f[1]) << "ordine web " << f[0].toStdString();
        movimentiDoppi += qMax(0, f[2].toInt() - f[1].toInt());
    }

    // Printed once: every order marked, one print call for each.
    EXPECT_EQ(uno(ditta, QStringLiteral("SELECT COUNT(*) FROM ORDC WHERE RIFNUMWEB >= %1 AND STAMPATO = 1").arg(primoNumero)),
              QString::number(attesi));
    EXPECT_EQ(stampe(), attesi);

    EXPECT_EQ(sovrapposte, 0);
    EXPECT_EQ(senzaEsecuzione, 0);

    // The lock is one row, released.
    EXPECT_EQ(semaforo(), QStringLiteral("0"));

    std::printf("[ corsa ] %d giri (%d da tabella vuota)%s, %d programmi per giro, %d ordini, %d esecuzioni con il semaforo, "
                "%d doppi in ORDC, %d movimenti doppi, %d stampe, %d finestre sovrapposte, %d giri senza esecuzione\n",
                corsa.giri, (corsa.giri + 1) / 2, corsa.chiave ? "" : " senza chiave", corsa.copie, attesi, conSemaforo,
                int(doppi.size()), movimentiDoppi, stampe(), sovrapposte, senzaEsecuzione);
}

// 104 rounds in all, half of them from an empty lock table, split so that
// each case stays around a minute; most without the table's key, where an
// empty table let two runs both back off.
INSTANTIATE_TEST_SUITE_P(Giri, RunCorsa,
                         ::testing::Values(Corsa{2, 20, 3, false}, Corsa{2, 16, 3, true}, Corsa{4, 20, 3, false},
                                           Corsa{6, 16, 2, true}, Corsa{8, 16, 2, false}, Corsa{3, 16, 2, false}),
                         [](const auto& i) {
                             return QStringLiteral("Copie%1%2").arg(i.param.copie).arg(i.param.chiave ? "" : "SenzaChiave").toStdString();
                         });
