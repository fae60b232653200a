// The built program, started in a folder laid out as a user would have it,
// and the demo folder of scripts/run-demo.sh (laid out and summed up by the
// RunDemo cases when ORDINIWEB_DEMO_DIR names it).
#include "RunFixture.h"

#include <QDirIterator>
#include "fw/db/Database.h"
#include "fw/db/Transaction.h"
#include <cstdio>

using namespace ricezione;

namespace {

// What a run left in the demo company database and the inbox folders.
QString riepilogo(const CartellaProgramma& c)
{
    QStringList out;
    const QStringList ordini = righe(c.fileDitta,
        QStringLiteral("SELECT A.ID, A.NDOCUMENTO, A.RIFNUMWEB, A.CODICECLIENTE, "
                       "(SELECT COUNT(*) FROM RIGHEORDC B WHERE B.CODICEDOCUMENTO = A.ID), "
                       "(SELECT COUNT(*) FROM MOVORD M WHERE M.RIFIDDOC = A.ID AND M.CAUSALE = 'OC'), COALESCE(A.STAMPATO, 0) "
                       "FROM ORDC A WHERE A.RIFNUMWEB IS NOT NULL ORDER BY A.ID"));
    out << QStringLiteral("Ordini web in ORDC: %1").arg(ordini.size());
    for (const QString& r : ordini) {
        const QStringList f = r.split(QLatin1Char('|'));
        auto siNo = [](const QString& v) { return v == QLatin1String("0") ? QStringLiteral("no") : QStringLiteral("sì"); };
        out << QStringLiteral("  ID %1  n. %2  web %3  cliente %4  righe %5  impegnato: %6  stampato: %7")
                   .arg(f[0], f[1], f[2], f[3], f[4], siNo(f[5]), siNo(f[6]));
    }
    const QStringList impegni = righe(c.fileDitta,
        QStringLiteral("SELECT TRIM(CODICE || ' ' || COALESCE(ESTENSIONE, '')), CAST(ORDINICLI AS NUMERIC(15,2)) "
                       "FROM PROGMAG WHERE ORDINICLI <> 0 ORDER BY CODICE, ESTENSIONE"));
    out << QStringLiteral("Impegnato per articolo (PROGMAG.ORDINICLI): %1")
               .arg(impegni.isEmpty() ? QStringLiteral("nulla") : impegni.join(QStringLiteral(", ")).replace(QLatin1Char('|'), QStringLiteral(": ")));
    const QString s = uno(c.fileDitta, QStringLiteral("SELECT STATO, DATAORA FROM SEMAFORI WHERE DLL='VelkoWeb.dll' "
                                                      "AND OPERAZIONE='Scarica ordini'"));
    out << (s.isEmpty() ? QStringLiteral("Semaforo: nessuna riga")
                        : QStringLiteral("Semaforo: STATO %1 (%2), DATAORA %3")
                              .arg(s.section(QLatin1Char('|'), 0, 0),
                                   s.startsWith(QLatin1Char('0')) ? QStringLiteral("libero") : QStringLiteral("preso"),
                                   s.section(QLatin1Char('|'), 1)));
    auto conta = [&](const char* cartella) {
        return QDir(c.file(QStringLiteral("OrdiniWeb/") + QLatin1String(cartella))).entryList({QStringLiteral("*.json")}, QDir::Files).size();
    };
    out << QStringLiteral("OrdiniWeb: %1 in arrivo, %2 importati, %3 scartati").arg(conta("Arrivo")).arg(conta("Importati")).arg(conta("Scartati"));
    out << QStringLiteral("Stampe nella cartella StCbSpool: %1")
               .arg(QDir(c.file(QStringLiteral("StCbSpool"))).entryList({QStringLiteral("*.pdf")}, QDir::Files).size());
    QStringList archiviati;
    QDirIterator it(c.file(QStringLiteral("Archivio")), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) archiviati << QDir(c.programma).relativeFilePath(it.next());
    archiviati.sort();
    out << QStringLiteral("PDF archiviati: %1").arg(archiviati.size());
    for (const QString& f : archiviati) out << QStringLiteral("  ") + f;
    return out.join(QLatin1Char('\n'));
}

// The demo company archives every printed order as a PDF below the demo folder.
void attivaArchivioPdf(const CartellaProgramma& c)
{
    QDir().mkpath(c.file(QStringLiteral("Archivio/Ordini")));
    fw::Database db(c.fileDitta);
    db.connect();
    fw::Transaction tr(&db);
    db.executeImmediate(QStringLiteral("INSERT INTO PERCORSIBASE (ID, PERCORSO) VALUES (1, '%1')").arg(c.file(QStringLiteral("Archivio"))), &tr);
    db.executeImmediate(QStringLiteral("UPDATE TABX SET TESTO='1' WHERE NOME='AbilitaGenPDFOrdC'"), &tr);
    tr.commit();
    db.disconnect();
}

QString cartellaDemo() { return qEnvironmentVariable("ORDINIWEB_DEMO_DIR"); }

} // namespace

class RunProgrammaTest : public RicezioneBase {};

TEST_F(RunProgrammaTest, ProgrammaCompilatoImportaStampaEImpegnaGliOrdiniDiEsempio)
{
    prog->preparaCartellaCompleta();
    fw::platform::setProgramFolder(cartellaPrecedente);   // the program finds its own folder

    QString uscita;
    ASSERT_EQ(avvia(*prog, uscita), 0) << uscita.toStdString();
    // Without a display a box would be written to the error stream: none was shown.
    EXPECT_FALSE(uscita.contains(QStringLiteral("[Ricezione Ordini Web]"))) << uscita.toStdString();
    const QString primo = riepilogo(*prog);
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
    EXPECT_TRUE(secondo.contains(QStringLiteral("Stampe nella cartella StCbSpool: 3"))) << secondo.toStdString();
    EXPECT_TRUE(secondo.contains(QStringLiteral("Semaforo: STATO 0 (libero)"))) << secondo.toStdString();
}

// Lays out the demo folder named by ORDINIWEB_DEMO_DIR (scripts/run-demo.sh);
// without it, a temp folder, checked.
TEST(RunDemo, PreparaCartella)
{
    testsupport::ensureApp();
    std::unique_ptr<testsupport::TempFolder> temp;
    QString cartella = cartellaDemo();
    if (cartella.isEmpty()) {
        temp = std::make_unique<testsupport::TempFolder>();
        cartella = temp->path() + QStringLiteral("/demo");
    } else {
        QDir(cartella).removeRecursively();
    }
    CartellaProgramma c(cartella);
    c.preparaCartellaCompleta();
    if (!cartellaDemo().isEmpty()) attivaArchivioPdf(c);
    for (const QString& f : {QStringLiteral("ordiniweb"), QStringLiteral("VelkoWeb.so"), QStringLiteral("VelkoElab.so"),
                             QStringLiteral("PARAMETRI.INI"), QStringLiteral("user/user.fdb"), QStringLiteral("archivio.fdb")})
        EXPECT_TRUE(QFile::exists(c.file(f))) << f.toStdString();
    EXPECT_EQ(QDir(c.arrivo()).entryList(QDir::Files, QDir::Name), esempi());
    EXPECT_EQ(uno(c.fileUser, QStringLiteral("SELECT VALORE FROM TABQUINDAL WHERE PARAMETRO='Archivio'")), c.fileDitta);
    EXPECT_TRUE(riepilogo(c).startsWith(QStringLiteral("Ordini web in ORDC: 1\n")));
}

// Prints what the runs left in the demo folder named by ORDINIWEB_DEMO_DIR.
TEST(RunDemo, Riepilogo)
{
    testsupport::ensureApp();
    if (cartellaDemo().isEmpty()) GTEST_SKIP() << "ORDINIWEB_DEMO_DIR not set";
    const QString r = riepilogo(CartellaProgramma(cartellaDemo()));
    std::printf("%s\n", r.toLocal8Bit().constData());
    EXPECT_FALSE(r.isEmpty());
}
