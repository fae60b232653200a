// The reception run with printing on: each order printed through its own
// print tables before its stock is committed, STAMPATO, the tables dropped;
// and the run's end on SIGTERM / SIGINT and without anyone to answer.
#include "RunFixture.h"
#include "fw/ui/Terminazione.h"

#include <QApplication>
#include <QDialog>
#include <QRegularExpression>
#include <QTimer>
#include <csignal>
#include <cstring>

using namespace ricezione;

namespace {

QString g_fileDitta;
QStringList g_eventi;        // "W" per import call, "S <NDOCUMENTO>" per print call, "I <ID>" per commitment
QStringList g_tabelle;       // print tables named to the print library
int g_segnaleAllaStampa = 0; // raised at the print call number g_stampaDelSegnale
int g_stampaDelSegnale = 1;
int g_segnaleAllImport = 0;  // raised inside the import call
bool g_impegnoFallisce = false;

QString lasciati(const QString& ids)
{
    return QStringLiteral("Ricezione interrotta: ordini web importati e lasciati né stampati né impegnati (ID ") + ids
           + QLatin1Char(')');
}

QString valoreTag(const QString& testo, const QString& tag)
{
    const QRegularExpression re(QLatin1Char('<') + tag + QStringLiteral(">([^<]*)</") + tag + QLatin1Char('>'));
    return re.match(testo).captured(1);
}

int32_t fintaStampa(int32_t, int32_t, const char* testo)
{
    // As the print library does: it reads the header table through its own attachment.
    const QString t = QString::fromLatin1(testo);
    const QString testate = valoreTag(t, QStringLiteral("TabellaTestate"));
    g_tabelle << testate << valoreTag(t, QStringLiteral("TabellaRighe"));
    g_eventi << QStringLiteral("S ") + uno(g_fileDitta, QStringLiteral("SELECT NDOCUMENTO FROM ") + testate);
    if (g_segnaleAllaStampa && --g_stampaDelSegnale == 0) {
        std::raise(g_segnaleAllaStampa);
        g_segnaleAllaStampa = 0;
    }
    return 1;
}
int32_t fintoImport(int32_t, char* buffer)
{
    g_eventi << QStringLiteral("W");
    if (g_segnaleAllImport) std::raise(g_segnaleAllImport);
    std::memcpy(buffer, "2;7", 3);
    return 3;
}
int32_t fintoImpegno(int32_t, int32_t id)
{
    g_eventi << QStringLiteral("I %1").arg(id);
    if (g_impegnoFallisce) throw std::runtime_error("impegno");
    return 1;
}

QString ordine(int id, const QString& web)
{
    return QStringLiteral("INSERT INTO ORDC (ID, LINEA, DATADOCUMENTO, NDOCUMENTO, TIPODOCUMENTO, CODICECLIENTE, RIFNUMWEB, STAMPATO) "
                          "VALUES (%1, 'WEB', '2026-03-05', '%2', 'OW', 'C001', %3, '0')")
        .arg(id)
        .arg(QStringLiteral("%1/W").arg(id, 4, 10, QLatin1Char('0')), web);
}

} // namespace

class RunStampaTest : public RicezioneBase {
protected:
    void SetUp() override
    {
        RicezioneBase::SetUp();
        prog->preparaDemo();
        g_fileDitta = prog->fileDitta;
        esegui(prog->fileDitta, {ordine(2, "3002"), ordine(5, "NULL"), ordine(6, "3006"), ordine(7, "3007"),
                                 QStringLiteral("SET GENERATOR IDORDCCOUNTER TO 10")});
        g_eventi.clear();
        g_tabelle.clear();
        g_segnaleAllaStampa = 0;
        g_stampaDelSegnale = 1;
        g_segnaleAllImport = 0;
        g_impegnoFallisce = false;
        fw::platform::FakeLibrary web, elab, stampa;
        web.exports["ImportOrdiniWebE"] = reinterpret_cast<void*>(&fintoImport);
        elab.exports["AnteImpegnoArticoliOrdCAuto"] = reinterpret_cast<void*>(&fintoImpegno);
        stampa.exports["ShowStCb11UniFormD"] = reinterpret_cast<void*>(&fintaStampa);
        fw::platform::Library::registerFake(QStringLiteral("VelkoWeb.dll"), web);
        fw::platform::Library::registerFake(QStringLiteral("VelkoElab.dll"), elab);
        fw::platform::Library::registerFake(QStringLiteral("StCb.dll"), stampa);
    }
    void TearDown() override
    {
        fw::ui::azzeraTerminazione();
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        RicezioneBase::TearDown();
    }
    QStringList stampati() const
    {
        return righe(prog->fileDitta, QStringLiteral("SELECT ID FROM ORDC WHERE STAMPATO='1' ORDER BY ID"));
    }
    QStringList tabelleRimaste() const
    {
        return righe(prog->fileDitta, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                                     "WHERE RDB$RELATION_NAME STARTING WITH 'TMP_ST_'"));
    }
};

TEST_F(RunStampaTest, OgniOrdineStampatoPrimaDelSuoImpegno)
{
    eseguiForm();
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join("\n").toStdString();
    EXPECT_EQ(g_eventi, (QStringList{"W", "S 0002/W", "I 2", "S 0006/W", "I 6", "S 0007/W", "I 7"}));
    EXPECT_EQ(stampati(), (QStringList{"2", "6", "7"}));
    // Each order its own pair of print tables, all dropped afterwards.
    EXPECT_EQ(QSet<QString>(g_tabelle.begin(), g_tabelle.end()).size(), 6);
    EXPECT_TRUE(tabelleRimaste().isEmpty()) << tabelleRimaste().join(' ').toStdString();
    EXPECT_TRUE(semaforo().startsWith(QStringLiteral("0|")));
}

TEST_F(RunStampaTest, Interruttori)
{
    struct Caso {
        const char* nome;
        std::optional<QString> stampa, impegno;
        QStringList eventi;
    };
    const Caso casi[] = {
        {"stampa spenta", QStringLiteral("0"), std::nullopt, {"W", "I 2", "I 6", "I 7"}},
        {"stampa con un valore diverso da 0", QStringLiteral("00"), QStringLiteral("0"), {"W", "S 0002/W", "S 0006/W", "S 0007/W"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        g_eventi.clear();
        esegui(prog->fileDitta, {QStringLiteral("UPDATE ORDC SET STAMPATO='0'")});
        impostazione(QStringLiteral("WEBSTAMPAORDINI"), c.stampa);
        impostazione(QStringLiteral("WEBIMPEGNAORDINI"), c.impegno);
        eseguiForm();
        EXPECT_EQ(g_eventi, c.eventi);
        EXPECT_EQ(stampati().size(), c.stampa == QStringLiteral("0") ? 0 : 3);
    }
}

TEST_F(RunStampaTest, StampatoAncheSeIlSuoImpegnoFallisce)
{
    g_impegnoFallisce = true;
    eseguiForm();
    EXPECT_EQ(g_eventi, (QStringList{"W", "S 0002/W", "I 2"}));
    EXPECT_EQ(stampati(), QStringList{"2"});
    // The box of the failed commitment, then the orders the run leaves.
    EXPECT_EQ(messaggi->texts(), (QStringList{QStringLiteral("Errore nell'accesso alla DLL esterna per l'impegno di magazzino"),
                                              lasciati(QStringLiteral("6, 7"))}));
    EXPECT_EQ(form->CodiceUscita(), 1);
    EXPECT_TRUE(tabelleRimaste().isEmpty());
    EXPECT_TRUE(semaforo().startsWith(QStringLiteral("0|")));
}

// SIGTERM or SIGINT during the run: the order in hand is finished, no other
// is started, the lock is given back and the program ends as usual. Orders
// imported and left are named, and the exit status tells the signal; a
// signal before the import or in the last order leaves nothing behind.
TEST_F(RunStampaTest, SegnaleDiTerminazioneFermaIlCiclo)
{
    struct Caso {
        const char* nome;
        bool prima;        // the signal came before the run started
        bool import;       // raised inside the import call
        int stampa;        // raised inside this print call (0: none)
        QStringList eventi, stampati;
        QString lasciati;  // empty: none, exit status 0
    };
    const Caso casi[] = {
        {"prima dell'import", true, false, 0, {}, {}, {}},
        {"durante l'import", false, true, 0, {"W"}, {}, QStringLiteral("2, 6, 7")},
        {"nella stampa del primo ordine", false, false, 1, {"W", "S 0002/W", "I 2"}, {"2"}, QStringLiteral("6, 7")},
        {"nella stampa dell'ultimo ordine", false, false, 3,
         {"W", "S 0002/W", "I 2", "S 0006/W", "I 6", "S 0007/W", "I 7"}, {"2", "6", "7"}, {}},
    };
    for (const Caso& c : casi) {
        for (int segnale : {SIGTERM, SIGINT}) {
            SCOPED_TRACE(c.nome);
            SCOPED_TRACE(segnale);
            g_eventi.clear();
            messaggi->clear();
            fw::ui::azzeraTerminazione();
            fw::ui::installaGestoreTerminazione();
            esegui(prog->fileDitta, {QStringLiteral("UPDATE ORDC SET STAMPATO='0'"), QStringLiteral("DELETE FROM SEMAFORI")});
            if (c.prima) std::raise(segnale);
            g_segnaleAllImport = c.import ? segnale : 0;
            g_segnaleAllaStampa = c.stampa ? segnale : 0;
            g_stampaDelSegnale = c.stampa;
            eseguiForm();
            EXPECT_TRUE(fw::ui::terminazioneRichiesta());
            EXPECT_EQ(fw::ui::segnaleTerminazione(), segnale);
            EXPECT_EQ(g_eventi, c.eventi);
            EXPECT_EQ(stampati(), c.stampati);
            EXPECT_TRUE(tabelleRimaste().isEmpty());
            if (!c.prima) {
                EXPECT_TRUE(semaforo().startsWith(QStringLiteral("0|"))) << semaforo().toStdString();
            }
            EXPECT_EQ(form->PTabX, nullptr);
            EXPECT_EQ(messaggi->texts(), c.lasciati.isEmpty() ? QStringList{} : QStringList{lasciati(c.lasciati)});
            EXPECT_EQ(form->CodiceUscita(), c.lasciati.isEmpty() ? 0 : 128 + segnale);
        }
    }
}

class RunSenzaRispostaTest : public RicezioneBase {
protected:
    void TearDown() override
    {
        timerGuardia.reset();
        fw::ui::setDisplayPerProva(fw::ui::Display::Reale);
        fw::ui::setNonPresidiato(false);
        fw::ui::azzeraTerminazione();
        std::signal(SIGTERM, SIG_DFL);
        RicezioneBase::TearDown();
    }
    // Closes a modal window still waiting after a while; true when one was.
    bool appeso = false;
    std::unique_ptr<QTimer> timerGuardia;
    void guardia(int ms)
    {
        timerGuardia = std::make_unique<QTimer>();
        timerGuardia->setSingleShot(true);
        QObject::connect(timerGuardia.get(), &QTimer::timeout, [this] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                appeso = true;
                d->done(QDialog::Rejected);
            }
        });
        timerGuardia->start(ms);
    }
};

// The user database can be neither opened nor created and there is no
// "dati.ini": the server question is cancelled at once when nobody can
// answer it, and the run ends along the cancelled path.
TEST_F(RunSenzaRispostaTest, DomandaDelServerAnnullataSubito)
{
    struct Caso {
        const char* nome;
        fw::ui::Display display;
        bool nonPresidiato;
    };
    const Caso casi[] = {
        {"senza display", fw::ui::Display::Reale, false},
        {"programma non presidiato con display", fw::ui::Display::Presente, true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        prog->scriviParametri("UTENTE=1\r\nDITTA=DEMO\r\n");
        scriviFile(prog->file(QStringLiteral("user")), "not a folder");
        SetEsecuzioneDialogoServer({});   // the real modal show
        fw::ui::setDisplayPerProva(c.display);
        fw::ui::setNonPresidiato(c.nonPresidiato);
        messaggi->clear();
        appeso = false;
        guardia(10000);
        eseguiForm();
        EXPECT_FALSE(appeso);
        const QStringList t = messaggi->texts();
        ASSERT_GE(t.size(), 3) << t.join('\n').toStdString();
        EXPECT_EQ(t.mid(0, 3), (QStringList{QStringLiteral("Non trovato dati.ini"),
                                            QStringLiteral("Apertura / creazione del database non riuscita!"),
                                            QStringLiteral("Errore inizializzazione database utenti")}));
        EXPECT_FALSE(QFile::exists(prog->file(QStringLiteral("user/dati.ini"))));
        EXPECT_TRUE(form->Chiuso());
        EXPECT_EQ(form->PTabX, nullptr);
        form.reset();
    }
}

// With a display and someone expected to answer, a SIGTERM while the
// question waits closes it as cancelled; the run then ends.
TEST_F(RunSenzaRispostaTest, SegnaleChiudeLaDomandaInAttesa)
{
    prog->scriviParametri("UTENTE=1\r\nDITTA=DEMO\r\n");
    scriviFile(prog->file(QStringLiteral("user")), "not a folder");
    SetEsecuzioneDialogoServer({});
    fw::ui::setDisplayPerProva(fw::ui::Display::Presente);
    fw::ui::installaGestoreTerminazione();
    QTimer segnale;
    segnale.setSingleShot(true);
    QObject::connect(&segnale, &QTimer::timeout, [] { std::raise(SIGTERM); });
    segnale.start(200);
    guardia(10000);
    eseguiForm();
    EXPECT_FALSE(appeso);
    EXPECT_TRUE(fw::ui::terminazioneRichiesta());
    EXPECT_EQ(messaggi->texts().mid(0, 3), (QStringList{QStringLiteral("Non trovato dati.ini"),
                                                        QStringLiteral("Apertura / creazione del database non riuscita!"),
                                                        QStringLiteral("Errore inizializzazione database utenti")}));
    EXPECT_EQ(form->PTabX, nullptr);
}
