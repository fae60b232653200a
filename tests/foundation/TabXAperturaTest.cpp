// Opening or creating a database: names, creation, dati.ini, the server prompt.
#include "TabXTestSupport.h"
#include "foundation/Qyxin2.h"
#include "fw/platform/IniFile.h"

#include <QLabel>
#include <QLineEdit>

using namespace tabxtest;

namespace {

// One input to NomeConnessioneDatabase, a path, a server name and a drive letter, with the
// connection name it must give.
struct CasoNome {
    const char* percorso;
    const char* server;
    const char* lettera;
    const char* atteso;
};

// One input to RisolviPercorsoUNC, a share folder and the "Percorso Nel Server" value, with
// whether it must report the case as handled and the share as named.
struct CasoUNC {
    const char* cartella;
    const char* percorsoNelServer;
    bool gestito;
    bool condivisaConNome;
    const char* risolta;      // nullptr: left as it was
};

} // namespace

TEST(TabXApertura, NomeDellaConnessione)
{
    const CasoNome casi[] = {
        {"C:\\prog\\user\\user.fdb", "srv", "E", "srv:E:\\prog\\user\\user.fdb"},
        {"C:\\prog\\user\\user.fdb", "srv", "", "srv:C:\\prog\\user\\user.fdb"},
        // a name that carries its server is the server's to resolve
        {"srv:D:\\dati\\archivio.fdb", "", "", "srv:D:\\dati\\archivio.fdb"},
        // a file, also on a share: the path as this system writes it
        {"\\\\srv\\Archivi\\dati\\archivio.fdb", "", "", "//srv/Archivi/dati/archivio.fdb"},
        {"C:\\prog\\user\\user.fdb", "", "", "C:/prog/user/user.fdb"},
        {"/var/dati/archivio.fdb", "", "E", "/var/dati/archivio.fdb"},
        {"dati\\arch:ivio.fdb", "", "", "dati/arch:ivio.fdb"},
    };
    // Each failure prints the three inputs of its case.
    for (const auto& c : casi)
        EXPECT_EQ(NomeConnessioneDatabase(QString::fromUtf8(c.percorso), QString::fromUtf8(c.server), QString::fromUtf8(c.lettera)),
                  QString::fromUtf8(c.atteso))
            << c.percorso << " " << c.server << " " << c.lettera;
}

TEST(TabXApertura, PercorsiDiRete)
{
    fw::ui::MessageRecorder messaggi;
    // A share named by one letter, "\\srv\D\dati\", reads as drive D on srv, and any server path
    // is then ignored. A named share takes the drive and path of its server path. A named share
    // without one is handled with a warning, and risolta is left alone.
    const CasoUNC casi[] = {
        {"\\\\srv\\D\\dati\\", "", false, false, "srv:D:\\dati\\"},
        {"\\\\srv\\D\\dati\\", "X:\\ignorato\\", false, false, "srv:D:\\dati\\"},
        {"\\\\srv\\Archivi\\dati\\", "E:\\archivi\\dati\\", false, true, "srv:E:\\archivi\\dati\\"},
        {"\\\\srv\\Archivi\\dati\\", "", true, true, nullptr},
    };
    for (const auto& c : casi) {
        messaggi.clear();
        // "prima" is a marker, so the test can tell whether the function wrote risolta at all.
        QString risolta = QStringLiteral("prima");
        bool conNome = false;
        const bool gestito = RisolviPercorsoUNC(QString::fromUtf8(c.cartella), QString::fromUtf8(c.percorsoNelServer), risolta, conNome);
        EXPECT_EQ(gestito, c.gestito) << c.cartella;
        EXPECT_EQ(conNome, c.condivisaConNome) << c.cartella;
        EXPECT_EQ(risolta, c.risolta ? QString::fromUtf8(c.risolta) : QStringLiteral("prima")) << c.cartella;
        // Only the handled case shows a box: the warning with the share name between dashes.
        if (gestito) {
            ASSERT_EQ(messaggi.boxes.size(), 1);
            EXPECT_EQ(messaggi.boxes[0].text,
                      QStringLiteral("Attenzione: il disco con gli archivi è stato condiviso in rete con un nome - Archivi - e non con la "
                                     "lettera che lo identifica. Si consiglia di correggere la condivisione oppure di correggere "
                                     "manualmente la sezione Percorso Nel Server nel file Dati.ini accanto al database"));
        } else {
            EXPECT_TRUE(messaggi.boxes.isEmpty()) << c.cartella;
        }
    }
}

// Reuses TabXBase unchanged; the name only groups the database-opening tests.
class TabXAperturaDb : public TabXBase {};

TEST_F(TabXAperturaDb, FileMancanteVieneCreato)
{
    // A new empty folder holding neither a database nor a dati.ini.
    const QString cartellaDb = cartella->path() + QStringLiteral("/nuova/");
    QDir().mkpath(cartellaDb);
    fw::Database db;
    // An empty file name falls back to archivio.fdb, as the name check below shows.
    ASSERT_TRUE(ApriDatabase(db, cartellaDb, QString(), nullptr, QString(), QString()));
    EXPECT_TRUE(db.connected());
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("Effettuata creazione data base")});
    EXPECT_EQ(db.databaseName(), cartellaDb + QStringLiteral("archivio.fdb"));
    // Creation uses quoted USER and PASSWORD parameters with PAGE_SIZE 4096, a different form from
    // the user_name= and password= used when only opening an existing file.
    EXPECT_EQ(db.params(), (QStringList{QStringLiteral("USER \"SYSDBA\""), QStringLiteral("PASSWORD \"plumtrail\""),
                                        QStringLiteral("PAGE_SIZE 4096")}));
    db.disconnect();
    // Reopening the file checks that the page size and SQL dialect 3 really took effect.
    EXPECT_EQ(leggiUno(cartellaDb + QStringLiteral("archivio.fdb"), QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")),
              QStringLiteral("4096"));
    EXPECT_EQ(leggiUno(cartellaDb + QStringLiteral("archivio.fdb"), QStringLiteral("SELECT MON$SQL_DIALECT FROM MON$DATABASE")),
              QStringLiteral("3"));
    // Creating a database in a local folder writes no dati.ini.
    EXPECT_FALSE(QFile::exists(cartellaDb + QStringLiteral("dati.ini")));
}

TEST_F(TabXAperturaDb, FileEsistenteSoloAperto)
{
    // Makes the user database beforehand, so ApriDatabase finds the file and has nothing to
    // create.
    creaDatabaseUtenti();
    int prompt = 0;
    // Counts any attempt to show the server prompt; an existing file must open without one.
    SetEsecuzioneDialogoServer([&](TQyxIn2Form&) { ++prompt; });
    fw::Database db;
    ASSERT_TRUE(ApriDatabase(db, cartella->path() + QStringLiteral("/user/"), QStringLiteral("user.fdb"), nullptr,
                             QString(), QString()));
    EXPECT_TRUE(db.connected());
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_EQ(prompt, 0);
    EXPECT_EQ(db.params(), (QStringList{QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=plumtrail")}));
    EXPECT_FALSE(QFile::exists(cartella->file(QStringLiteral("user/dati.ini"))));
    db.disconnect();

    // given user and password replace the defaults
    ASSERT_TRUE(ConnettiOCreaDatabase(db, fileUser, QString(), nullptr, QStringLiteral("pw"), QStringLiteral("OPERATORE"), QString()));
    EXPECT_EQ(db.params(), (QStringList{QStringLiteral("user_name=OPERATORE"), QStringLiteral("password=pw")}));
}

TEST_F(TabXAperturaDb, CondivisaConNomeSenzaPercorsoNelServer)
{
    int prompt = 0;
    SetEsecuzioneDialogoServer([&](TQyxIn2Form&) { ++prompt; });
    fw::Database db;
    // A share with a name and no server path in a dati.ini fails before any prompt or connection
    // attempt.
    EXPECT_FALSE(ApriDatabase(db, QStringLiteral("\\\\srv\\Archivi\\dati\\"), QStringLiteral("archivio.fdb"), nullptr,
                              QString(), QString()));
    EXPECT_EQ(prompt, 0);
    EXPECT_TRUE(db.databaseName().isEmpty());   // no connection was tried
    ASSERT_EQ(messaggi->boxes.size(), 1);
    // The warning box names the share.
    EXPECT_TRUE(messaggi->boxes[0].text.contains(QStringLiteral("- Archivi -")));
}

// A folder that cannot hold a database: the connection and the creation fail.
TEST_F(TabXAperturaDb, RichiestaServerAnnullata)
{
    // The "manca" folder is never created.
    const QString cartellaDb = cartella->path() + QStringLiteral("/manca/");
    QString titolo, etichetta, primo;
    // The handler records what the prompt shows, types a server and then cancels, so the typed
    // name must not be saved.
    SetEsecuzioneDialogoServer([&](TQyxIn2Form& f) {
        titolo = f.windowTitle();
        etichetta = f.Label1->text();
        primo = f.Edit1->text();
        f.Edit1->setText(QStringLiteral("srv"));
        f.CancelBtnClick();
    });
    fw::Database db;
    EXPECT_FALSE(ApriDatabase(db, cartellaDb, QStringLiteral("user.fdb"), nullptr, QString(), QString()));
    // Two boxes: the missing dati.ini notice first, then the failure.
    EXPECT_EQ(messaggi->texts(), (QStringList{QStringLiteral("Non trovato dati.ini"),
                                              QStringLiteral("Apertura / creazione del database non riuscita!")}));
    EXPECT_EQ(titolo, QStringLiteral("Non trovato dati.ini"));
    EXPECT_EQ(etichetta, QStringLiteral("Inserire il nome del computer e la lettera della sua\r\n"
                                        "unità disco dove risulta ospitato (o sarà ospitato) il database"));
    // Edit1 is emptied before the prompt appears, unlike the designed "Edit1" text.
    EXPECT_TRUE(primo.isEmpty());
    // A cancelled prompt writes no dati.ini.
    EXPECT_FALSE(QFile::exists(cartellaDb + QStringLiteral("dati.ini")));
}

TEST_F(TabXAperturaDb, RichiestaServerConfermata)
{
    // C:\prog\user\ is a relative path here, below the temp folder, and does not exist
    SetEsecuzioneDialogoServer([&](TQyxIn2Form& f) {
        // Confirming "srv" and "E" turns the name into "srv:E:" plus the path after the drive, as
        // in the first NomeConnessioneDatabase case.
        f.Edit1->setText(QStringLiteral("srv"));
        f.Edit2->setText(QStringLiteral("E"));
        f.OKBtnClick();
    });
    fw::Database db;
    // The connection fails because srv does not exist, but the name tried and the answers are
    // kept.
    EXPECT_FALSE(ApriDatabase(db, QStringLiteral("C:\\prog\\user\\"), QStringLiteral("user.fdb"), nullptr, QString(), QString()));
    EXPECT_EQ(db.databaseName(), QStringLiteral("srv:E:\\prog\\user\\user.fdb"));
    // Unlike the cancelled prompt, only the missing dati.ini notice is shown, without the failure
    // box.
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("Non trovato dati.ini")});
    // The answers are saved in a dati.ini beside the database, in the relative folder under the
    // temp folder.
    fw::platform::IniFile ini(cartella->file(QStringLiteral("C:/prog/user/dati.ini")));
    EXPECT_EQ(ini.readString(QStringLiteral("CONFIG"), QStringLiteral("Nome Server")), QStringLiteral("srv"));
    EXPECT_EQ(ini.readString(QStringLiteral("CONFIG"), QStringLiteral("Lettera Disco Server")), QStringLiteral("E"));

    // the next time the server comes from dati.ini: no prompt
    messaggi->clear();
    int prompt = 0;
    SetEsecuzioneDialogoServer([&](TQyxIn2Form&) { ++prompt; });
    // The second open reads srv and E from dati.ini: no prompt, no box, the same name.
    EXPECT_FALSE(ApriDatabase(db, QStringLiteral("C:\\prog\\user\\"), QStringLiteral("user.fdb"), nullptr, QString(), QString()));
    EXPECT_EQ(prompt, 0);
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_EQ(db.databaseName(), QStringLiteral("srv:E:\\prog\\user\\user.fdb"));
}

TEST_F(TabXAperturaDb, PercorsoDatabaseInDatiIni)
{
    const QString cartellaDb = cartella->path() + QStringLiteral("/conf/");
    fw::platform::IniFile ini(cartellaDb + QStringLiteral("dati.ini"));
    // PercorsoDatabase with Nome Server "srv" gives the share path
    // //srv/Archivi/dati/archivio.fdb, and the conf folder holding the ini does not appear in it.
    ini.writeString(QStringLiteral("CONFIG"), QStringLiteral("PercorsoDatabase"), QStringLiteral("Archivi\\dati"));
    ini.writeString(QStringLiteral("CONFIG"), QStringLiteral("Nome Server"), QStringLiteral("srv"));
    int prompt = 0;
    SetEsecuzioneDialogoServer([&](TQyxIn2Form&) { ++prompt; });
    fw::Database db;
    // The open fails because there is no such share, but databaseName still records what was
    // tried.
    EXPECT_FALSE(ApriDatabase(db, cartellaDb, QString(), nullptr, QString(), QString()));
    EXPECT_EQ(db.databaseName(), QStringLiteral("//srv/Archivi/dati/archivio.fdb"));
    EXPECT_EQ(prompt, 0);
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

// A named share with "Percorso Nel Server" set, and a server that does not
// answer: the network-path error, no prompt. The share path is made to fall
// on the temp folder ("\\tmp\name\" is "/tmp/name/" here), where its
// dati.ini lies.
TEST_F(TabXAperturaDb, PercorsoDiReteImpossibile)
{
    // Splits, for example, "/tmp/abc" into "tmp" and "abc", which the share path then uses as
    // server and share name.
    const QStringList parti = cartella->path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Only a two-level folder can be written as \\server\share\.
    if (parti.size() != 2) GTEST_SKIP() << "temp folder not two levels deep: " << cartella->path().toStdString();
    fw::platform::IniFile ini(cartella->file(QStringLiteral("dati/dati.ini")));
    ini.writeString(QStringLiteral("CONFIG"), QStringLiteral("Percorso Nel Server"), QStringLiteral("E:\\archivi\\dati\\"));
    int prompt = 0;
    SetEsecuzioneDialogoServer([&](TQyxIn2Form&) { ++prompt; });
    fw::Database db;
    // For example "\\tmp\abc\dati\", which here falls on the temp folder's dati subfolder where
    // the ini was written.
    const QString condivisa = QStringLiteral("\\\\") + parti[0] + QLatin1Char('\\') + parti[1] + QStringLiteral("\\dati\\");
    EXPECT_FALSE(ApriDatabase(db, condivisa, QStringLiteral("archivio.fdb"), nullptr, QString(), QString()));
    EXPECT_EQ(prompt, 0);
    // The first component is used as the server: "tmp:E:\archivi\dati\archivio.fdb" in the
    // example.
    EXPECT_EQ(db.databaseName(), parti[0] + QStringLiteral(":E:\\archivi\\dati\\archivio.fdb"));
    // The single box is the network-path error.
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("Errore: nonostante le configurazioni, il particolare percorso di "
                                                            "rete sta rendendo impossibile l'attivazione del database")});
}
