// The context object: creation, modes, user switch, look-ups, login check,
// cache, connections, form scripts, libraries by name.
#include "TabXTestSupport.h"
#include "foundation/Qyxin2.h"
#include "fw/data/DataSet.h"
#include "fw/db/DbError.h"
#include "fw/platform/Clock.h"
#include "fw/platform/IniFile.h"
#include "fw/platform/Library.h"

using namespace tabxtest;

namespace {
// Reuses TabXBase unchanged; the name only groups the tests of the context form.
class TabXContesto : public TabXBase {};
}

TEST_F(TabXContesto, CreazioneSenzaDatabaseUtenti)
{
    // Mode 0 with no user database yet: the constructor creates the file, announces it with one
    // box and stays connected.
    tabx = std::make_unique<TTabXForm>(nullptr, 0);
    EXPECT_TRUE(QFile::exists(fileUser));
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("Effettuata creazione data base")});
    EXPECT_TRUE(tabx->IBDatabaseUser->connected());
    // The two image paths lie in a Grafica folder under the test folder.
    EXPECT_EQ(tabx->GetVerde(), cartella->path() + QStringLiteral("/Grafica/Verde.bmp"));
    EXPECT_EQ(tabx->GetRosso(), cartella->path() + QStringLiteral("/Grafica/Rosso.bmp"));
    // Destroying the form before leggiUno opens the file means the checks read the database from a
    // fresh connection.
    tabx.reset();
    // TABSCRIPT made with its key
    EXPECT_EQ(leggiUno(fileUser, QStringLiteral("SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS "
                                                "WHERE RDB$RELATION_NAME='TABSCRIPT' AND RDB$CONSTRAINT_TYPE='PRIMARY KEY'")),
              QStringLiteral("QYXTAB_CHIAVEPRIMARIA"));
    // TABSCRIPT must have exactly 9 columns.
    EXPECT_EQ(leggi(fileUser, QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                             "WHERE RDB$RELATION_NAME='TABSCRIPT' ORDER BY RDB$FIELD_POSITION")).size(), 9);
    // a second creation finds everything in place
    messaggi->clear();
    // A second construction finds the database and its tables in place, so no creation box is
    // shown.
    tabx = std::make_unique<TTabXForm>(nullptr, 0);
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

// The key name of TABSCRIPT is taken by another table: the creation fails,
// its box is shown and the form is still made and usable.
TEST_F(TabXContesto, TabScriptImpossibile)
{
    // The extra statements run after the user database is made: TABSCRIPT is dropped and its key
    // name is given to another table, so making TABSCRIPT again must fail.
    creaDatabaseUtenti({QStringLiteral("DROP TABLE TABSCRIPT"),
                        QStringLiteral("CREATE TABLE ALTRA (X INTEGER NOT NULL, CONSTRAINT QYXTAB_CHIAVEPRIMARIA PRIMARY KEY (X))")});
    tabx = std::make_unique<TTabXForm>(nullptr, 0);
    // ASSERT because the next lines read boxes[0].
    ASSERT_EQ(messaggi->texts(), QStringList{QStringLiteral("Errore interno di CREATE: impossibile creare la tabella TABSCRIPT")});
    EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
    EXPECT_EQ(messaggi->boxes[0].buttons, fw::ui::Buttons::Ok);
    // The failed creation leaves no partial TABSCRIPT behind.
    EXPECT_TRUE(leggi(fileUser, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='TABSCRIPT'")).isEmpty());
    // the user database stays usable
    tabx->SetUserPerNum(7);
    // Users 7 and 8 (Mario and Luigi) come from the data that creaDatabaseUtenti writes.
    EXPECT_EQ(tabx->GetNomeUser(), QStringLiteral("Mario"));
    tabx->SettaParametro(QStringLiteral("x"), QStringLiteral("1"));
    EXPECT_EQ(tabx->CaricaParametro(QStringLiteral("x")), QStringLiteral("1"));
    // Still only the one creation-error box.
    EXPECT_EQ(messaggi->boxes.size(), 1);
}

TEST_F(TabXContesto, DatabaseUtentiImpossibile)
{
    // "user" is a file: the folder cannot hold the database
    QFile f(cartella->file(QStringLiteral("user")));
    // An empty file called "user" takes the place of the user database folder.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The prompt is cancelled, so the failed open ends without a dialog.
    SetEsecuzioneDialogoServer([](TQyxIn2Form& d) { d.CancelBtnClick(); });
    tabx = std::make_unique<TTabXForm>(nullptr, 0);
    // Only the last box is checked, because the failed open shows its own boxes first.
    EXPECT_EQ(messaggi->texts().last(), QStringLiteral("Errore inizializzazione database utenti"));
    EXPECT_EQ(messaggi->boxes.last().icon, fw::ui::Icon::Error);
    EXPECT_FALSE(tabx->IBDatabaseUser->connected());
    // With no database the in-memory cache still works: Inserisci's arguments after the type and
    // name fill Numero, Testo, Data, Memo, Livello1, Livello2 and Utente.
    tabx->Inserisci(QStringLiteral("QDL"), QStringLiteral("X"), {}, QStringLiteral("1"), {}, {}, {}, {}, {});
    EXPECT_EQ(tabx->GetV(QStringLiteral("X")), QStringLiteral("1"));
}

TEST_F(TabXContesto, Modo3NonTieneNulla)
{
    // Mode 3 uses no user database and no ini files; every look-up answers with a default and
    // writes go nowhere.
    tabx = std::make_unique<TTabXForm>(nullptr, 3);
    EXPECT_FALSE(QDir(cartella->file(QStringLiteral("user"))).exists());
    EXPECT_FALSE(tabx->IBDatabaseUser->connected());
    EXPECT_TRUE(tabx->MemTabX->active());
    // Any name and password pass the check in mode 3.
    EXPECT_TRUE(tabx->VerificaPasswordUser(QStringLiteral("Chiunque"), QStringLiteral("x")));
    EXPECT_EQ(tabx->NomeUserPerNum(7), QString());
    EXPECT_EQ(tabx->CodiceUserPerNome(QStringLiteral("Mario")), 0);
    EXPECT_EQ(tabx->LeggiPasswordUser(QStringLiteral("Mario")), QString());
    tabx->SetUserPerNum(7);
    EXPECT_EQ(tabx->GetNumUser(), 7);
    QString v = QStringLiteral("invariato");
    // The overload that takes an output argument leaves it untouched when nothing is found.
    tabx->CaricaParametro(QStringLiteral("Archivio"), v);
    EXPECT_EQ(v, QStringLiteral("invariato"));
    tabx->SettaParametro(QStringLiteral("Archivio"), QStringLiteral("x"));
    tabx->ScriviParametroQuindal(QStringLiteral("A"), QStringLiteral("Archivio"), QStringLiteral("x"));
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_FALSE(QDir(cartella->file(QStringLiteral("user"))).exists());
    // Writing parameters makes neither the user folder nor the NOMIDIT folder.
    EXPECT_FALSE(QDir(cartella->file(QStringLiteral("NOMIDIT"))).exists());
}

TEST_F(TabXContesto, CambioUtenteELetture)
{
    creaDatabaseUtenti();
    tabx = std::make_unique<TTabXForm>(nullptr, 0);
    // A new context starts with user 0.
    EXPECT_EQ(tabx->GetNumUser(), 0);
    tabx->SetUserPerNum(8);
    EXPECT_EQ(tabx->GetNomeUser(), QStringLiteral("Luigi"));
    EXPECT_EQ(tabx->GetPasswordUser(), QStringLiteral("Segreta"));
    EXPECT_EQ(tabx->GetDitta(), QStringLiteral("B"));

    // the company written by another connection is seen at the next switch
    esegui(fileUser, {QStringLiteral("UPDATE UTENTI SET DITTA='ACME' WHERE CODICE=7")});
    tabx->SetUserPerNome(QStringLiteral("Mario"));
    EXPECT_EQ(tabx->GetNumUser(), 7);
    // Switching user reads the record again, so the other connection's change is seen.
    EXPECT_EQ(tabx->GetDitta(), QStringLiteral("ACME"));

    EXPECT_EQ(tabx->CodiceUserPerNome(QStringLiteral("Nessuno")), 0);
    EXPECT_EQ(tabx->DittaUserPerNome(QStringLiteral("Nessuno")), QString());
    EXPECT_EQ(tabx->NomeUserPerNum(99), QString());
    // A quote in the name still gives 0 and no error box.
    EXPECT_EQ(tabx->CodiceUserPerNome(QStringLiteral("l'intruso")), 0);   // no broken statement
    QStringList utenti;
    tabx->CaricaUser(utenti);
    // CaricaUser lists the users in the order Mario, Luigi, codes 7 then 8.
    EXPECT_EQ(utenti, (QStringList{QStringLiteral("Mario"), QStringLiteral("Luigi")}));
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

TEST_F(TabXContesto, VerificaPassword)
{
    creaDatabaseUtenti();
    tabx = std::make_unique<TTabXForm>(nullptr, 0);
    const struct {
        const char* nome;
        const char* password;
        bool atteso;
    } casi[] = {
        {"Mario", "qualsiasi", true},    // empty stored password
        {"Luigi", "Segreta", true},
        {"Luigi", "segreta", false},
        {"Luigi", "", false},
        {"Nessuno", "", false},
    };
    // The comparison is case-sensitive ("segreta" fails), an empty stored password accepts
    // anything, and an unknown user fails even with an empty password.
    for (const auto& c : casi)
        EXPECT_EQ(tabx->VerificaPasswordUser(QString::fromUtf8(c.nome), QString::fromUtf8(c.password)), c.atteso)
            << c.nome << "/" << c.password;
}

TEST_F(TabXContesto, Modo1UtentiEParametriInIni)
{
    // Mode 1 finds users as sections "<code> <name>" in NOMIDIT/UTENTI.INI, and each user's
    // settings in NOMIDIT/USERCFG/"<code> <name>.INI".
    fw::platform::IniFile utenti(cartella->file(QStringLiteral("NOMIDIT/UTENTI.INI")));
    utenti.writeString(QStringLiteral("7 Mario"), QStringLiteral("x"), QStringLiteral("1"));
    utenti.writeString(QStringLiteral("8 Luigi"), QStringLiteral("x"), QStringLiteral("1"));
    const QString fileMario = cartella->file(QStringLiteral("NOMIDIT/USERCFG/7 Mario.INI"));
    // UltimaDitta under STATUS MACCHINA gives the user's company, "A".
    fw::platform::IniFile(fileMario).writeString(QStringLiteral("STATUS MACCHINA"), QStringLiteral("UltimaDitta"), QStringLiteral("A"));

    tabx = std::make_unique<TTabXForm>(nullptr, 1);
    tabx->SetUserPerNum(7);
    EXPECT_EQ(tabx->GetNomeUser(), QStringLiteral("Mario"));
    EXPECT_EQ(tabx->GetDitta(), QStringLiteral("A"));
    EXPECT_TRUE(tabx->VerificaPasswordUser(QStringLiteral("Mario"), QStringLiteral("x")));

    // The parameter lands in section "A" of the user's file, the section named after the current
    // company.
    tabx->SettaParametro(QStringLiteral("Archivio"), QStringLiteral("C:\\dati\\archivio.fdb"));
    EXPECT_EQ(fw::platform::IniFile(fileMario).readString(QStringLiteral("A"), QStringLiteral("Archivio")),
              QStringLiteral("C:\\dati\\archivio.fdb"));
    EXPECT_EQ(tabx->CaricaParametro(QStringLiteral("Archivio")), QStringLiteral("C:\\dati\\archivio.fdb"));
    EXPECT_EQ(tabx->CaricaParametro(QStringLiteral("Manca")), QString());
    // SettaFileIni writes the given section and key into the same user file.
    tabx->SettaFileIni(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("V"));
    EXPECT_EQ(fw::platform::IniFile(fileMario).readString(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("V"));
}

TEST_F(TabXContesto, Cache)
{
    tabx = std::make_unique<TTabXForm>(nullptr, 3);
    tabx->Inserisci(QStringLiteral("TBX"), QStringLiteral("Nome"), QStringLiteral("12"), QStringLiteral("primo"),
                    QStringLiteral("31/12/2024"), QStringLiteral("memo 1"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("7"));
    tabx->Inserisci(QStringLiteral("QDL"), QStringLiteral("Nome"), {}, QStringLiteral("secondo"), {}, {}, {}, {}, {});
    EXPECT_EQ(tabx->GetV(QStringLiteral("Nome")), QStringLiteral("primo"));
    EXPECT_EQ(tabx->GetM(QStringLiteral("Nome")), QStringLiteral("memo 1"));
    EXPECT_EQ(tabx->GetV(QStringLiteral("nome")), QString());   // exact name only
    EXPECT_EQ(tabx->MemTabX->recordCount(), 2);
    // The cache's fields, in this order; Inserisci fills all of them but Codice.
    EXPECT_EQ(tabx->MemTabX->fieldNames(),
              (QStringList{"Codice", "Tipo", "Nome", "Numero", "Testo", "Data", "Memo", "Livello1", "Livello2", "Utente"}));
    tabx->MemTabX->first();
    // Codice is numbered from 1 in insertion order; "31/12/2024" is read as day/month/year and
    // "12" as a large integer.
    EXPECT_EQ(tabx->MemTabX->fieldByName(QStringLiteral("Codice"))->asInteger(), 1);
    EXPECT_EQ(tabx->MemTabX->fieldByName(QStringLiteral("Data"))->asDate(), QDate(2024, 12, 31));
    EXPECT_EQ(tabx->MemTabX->fieldByName(QStringLiteral("Numero"))->asLargeInt(), 12);
    tabx->MemTabX->next();
    EXPECT_EQ(tabx->MemTabX->fieldByName(QStringLiteral("Codice"))->asInteger(), 2);

    // SetV and SetM change the first matching entry in place and return true; an unknown name
    // returns false and adds no row, so the count stays 2.
    EXPECT_TRUE(tabx->SetV(QStringLiteral("Nome"), QStringLiteral("nuovo")));
    EXPECT_TRUE(tabx->SetM(QStringLiteral("Nome"), QStringLiteral("memo nuovo")));
    EXPECT_EQ(tabx->GetV(QStringLiteral("Nome")), QStringLiteral("nuovo"));
    EXPECT_EQ(tabx->GetM(QStringLiteral("Nome")), QStringLiteral("memo nuovo"));
    EXPECT_FALSE(tabx->SetV(QStringLiteral("Manca"), QStringLiteral("x")));
    EXPECT_FALSE(tabx->SetM(QStringLiteral("Manca"), QStringLiteral("x")));
    EXPECT_EQ(tabx->MemTabX->recordCount(), 2);
    EXPECT_EQ(tabx->GetV(QStringLiteral("Manca")), QString());
}

TEST_F(TabXContesto, ConnessioneArchivio)
{
    creaDatabaseUtenti();
    creaDatabaseDitta();
    // With the company database made, creaContesto(true) leaves IBDatabase1 open on fileDitta.
    creaContesto(true);
    EXPECT_TRUE(tabx->IBDatabase1->connected());
    EXPECT_EQ(tabx->IBDatabase1->databaseName(), fileDitta);
    // The form's transaction runs with the concurrency and nowait options.
    EXPECT_EQ(tabx->IBTransaction1->params(),
              (QStringList{QStringLiteral("isc_tpb_concurrency"), QStringLiteral("isc_tpb_nowait")}));
    EXPECT_TRUE(messaggi->boxes.isEmpty());

    // a path that cannot be opened: the chain's own boxes, then the caller's; false
    tabx->Inserisci(QStringLiteral("QDL"), QStringLiteral("Altro"), {}, cartella->file(QStringLiteral("manca/x.fdb")), {}, {}, {}, {}, {});
    // The prompt is cancelled, so the open fails without a dialog.
    SetEsecuzioneDialogoServer([](TQyxIn2Form& d) { d.CancelBtnClick(); });
    EXPECT_FALSE(tabx->ConnettiDatabase2(QStringLiteral("Altro")));
    EXPECT_FALSE(tabx->IBDatabase2->connected());
    // First the opening chain's two boxes, then ConnettiDatabase2's error box.
    EXPECT_EQ(messaggi->texts(), (QStringList{QStringLiteral("Non trovato dati.ini"),
                                              QStringLiteral("Apertura / creazione del database non riuscita!"),
                                              QStringLiteral("Errore apertura archivio")}));
    EXPECT_EQ(messaggi->boxes.last().icon, fw::ui::Icon::Error);
}

TEST_F(TabXContesto, ScriptDelleForm)
{
    creaDatabaseUtenti();
    creaContesto();
    // A fixed clock makes the DATAULTIMAMODIFICA written below predictable; it is reset at the end
    // of the test.
    fw::platform::Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    // Joins script and date into one text, so one comparison checks both.
    const QString sel = QStringLiteral("SELECT CAST(SCRIPT AS VARCHAR(100)) || '|' || CAST(DATAULTIMAMODIFICA AS VARCHAR(10)) FROM TABSCRIPT");
    // The third argument is the force flag; the last argument separates rows, as the call with "2"
    // below shows.
    tabx->IniScriptForm(QStringLiteral("P"), QStringLiteral("F"), QStringLiteral("0"), QStringLiteral("l'inizio"),
                        QStringLiteral("7"), QStringLiteral("1"));
    // The first call adds the row, dated by the fixed clock.
    EXPECT_EQ(leggi(fileUser, sel), (QList<std::optional<QString>>{QStringLiteral("l'inizio|2024-03-05")}));

    // present with a script and no force: nothing written
    fw::platform::Clock::setFixed(QDateTime(QDate(2024, 4, 6), QTime(10, 0)));
    tabx->IniScriptForm(QStringLiteral("P"), QStringLiteral("F"), QStringLiteral("0"), QStringLiteral("altro"),
                        QStringLiteral("7"), QStringLiteral("1"));
    EXPECT_EQ(leggi(fileUser, sel), (QList<std::optional<QString>>{QStringLiteral("l'inizio|2024-03-05")}));

    // Force "1" replaces both the script and the date with the new clock's day.
    tabx->IniScriptForm(QStringLiteral("P"), QStringLiteral("F"), QStringLiteral("1"), QStringLiteral("forzato"),
                        QStringLiteral("7"), QStringLiteral("1"));
    EXPECT_EQ(leggi(fileUser, sel), (QList<std::optional<QString>>{QStringLiteral("forzato|2024-04-06")}));

    // another context is another row
    tabx->IniScriptForm(QStringLiteral("P"), QStringLiteral("F"), QStringLiteral("0"), QStringLiteral("due"),
                        QStringLiteral("7"), QStringLiteral("2"));
    // Two rows now, one for each value of the last argument.
    EXPECT_EQ(leggi(fileUser, QStringLiteral("SELECT COUNT(*) FROM TABSCRIPT")).first(), QStringLiteral("2"));
    // Later tests see the real clock again.
    fw::platform::Clock::reset();
}

namespace {
// A global, because a plain function exported to the library loader cannot capture test state.
int g_valoreRicevuto = 0;
void funzioneX(qint32 v) { g_valoreRicevuto = v; }

// One call received by a fake print export, with the cache values it found and the pointers passed
// to it.
struct ChiamataStampa {
    QString funzione, titolo, report;
    fw::DataSet* dataset = nullptr;
    TTabXForm* tabx = nullptr;
};
QList<ChiamataStampa> g_stampe;
// When set, registra throws, standing in for a failing print export.
bool g_stampaFallisce = false;

void registra(const char* funzione, fw::DataSet** ds, TTabXForm** t)
{
    if (g_stampaFallisce) throw std::runtime_error("guasto");
    // Reads TitoloStampa and NomeReport from the cache, which LanciaStampaConDll must fill before
    // calling.
    g_stampe.append({QString::fromLatin1(funzione), (*t)->GetV(QStringLiteral("TitoloStampa")),
                     (*t)->GetV(QStringLiteral("NomeReport")), *ds, *t});
}
void showForm(fw::DataSet** ds, TTabXForm** t) { registra("ShowStCb11FormD", ds, t); }
void showMemForm(fw::DataSet** ds, TTabXForm** t) { registra("ShowStCb11MemFormD", ds, t); }
} // namespace

TEST_F(TabXContesto, FunzioneDiLibreria)
{
    tabx = std::make_unique<TTabXForm>(nullptr, 3);
    fw::platform::FakeLibrary lib;
    // The fake library maps each export name to a function pointer.
    lib.exports["FunzX"] = reinterpret_cast<void*>(&funzioneX);
    // Registered as "Modulo", yet looked up below as "Modulo.dll".
    fw::platform::Library::registerFake(QStringLiteral("Modulo"), lib);
    EXPECT_TRUE(tabx->AvviaFunzXDll(QStringLiteral("Modulo.dll"), QStringLiteral("FunzX"), 42));
    EXPECT_EQ(g_valoreRicevuto, 42);
    // A missing export or a missing library returns false without calling anything, so the value
    // stays 42, and shows no box.
    EXPECT_FALSE(tabx->AvviaFunzXDll(QStringLiteral("Modulo.dll"), QStringLiteral("Manca"), 1));
    EXPECT_FALSE(tabx->AvviaFunzXDll(QStringLiteral("Assente.dll"), QStringLiteral("FunzX"), 1));
    EXPECT_EQ(g_valoreRicevuto, 42);
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    // The form is destroyed before the fake is removed.
    tabx.reset();
    fw::platform::Library::unregisterFake(QStringLiteral("Modulo"));
}

TEST_F(TabXContesto, StampaConLibreria)
{
    creaDatabaseUtenti();
    creaDatabaseDitta();
    creaContesto(true);
    fw::platform::FakeLibrary lib;
    lib.exports["ShowStCb11FormD"] = reinterpret_cast<void*>(&showForm);
    lib.exports["ShowStCb11MemFormD"] = reinterpret_cast<void*>(&showMemForm);
    fw::platform::Library::registerFake(QStringLiteral("StCb"), lib);
    g_stampe.clear();

    // The query is never opened; the library only receives its pointer.
    fw::Query q(tabx->IBDatabase1.get(), tabx->IBTransaction1.get());
    q.sql().add(QStringLiteral("SELECT * FROM TABX"));
    fw::DataSet* ds = &q;
    // entries missing from the cache are added, so the library finds them
    tabx->LanciaStampaConDll(QStringLiteral("Ordini"), QStringLiteral("ORDC.LST"), ds);
    fw::DataSet* mem = tabx->MemTabX.get();
    tabx->LanciaStampaConDll(QStringLiteral("Elenco"), QStringLiteral("ELE.LST"), mem);
    ASSERT_EQ(g_stampe.size(), 2);
    EXPECT_EQ(g_stampe[0].funzione, QStringLiteral("ShowStCb11FormD"));
    EXPECT_EQ(g_stampe[0].titolo, QStringLiteral("Ordini"));
    EXPECT_EQ(g_stampe[0].report, QStringLiteral("ORDC.LST"));
    EXPECT_EQ(g_stampe[0].dataset, &q);
    EXPECT_EQ(g_stampe[0].tabx, tabx.get());
    EXPECT_EQ(g_stampe[1].funzione, QStringLiteral("ShowStCb11MemFormD"));
    EXPECT_EQ(g_stampe[1].titolo, QStringLiteral("Elenco"));
    EXPECT_EQ(g_stampe[1].report, QStringLiteral("ELE.LST"));
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    // one entry each, updated in place
    tabx->MemTabX->first();
    // Counts the TitoloStampa entries: after two prints there must still be just one.
    int titoli = 0;
    for (; !tabx->MemTabX->eof(); tabx->MemTabX->next())
        titoli += tabx->MemTabX->fieldByName(QStringLiteral("Nome"))->asString() == QLatin1String("TitoloStampa");
    EXPECT_EQ(titoli, 1);

    g_stampaFallisce = true;
    // The exception thrown inside the export becomes a single error box, not a crash.
    tabx->LanciaStampaConDll(QStringLiteral("Ordini"), QStringLiteral("ORDC.LST"), ds);
    g_stampaFallisce = false;
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("Errore nell'accesso alla DLL StCb delle stampe")});

    // no library: nothing called, no box
    messaggi->clear();
    fw::platform::Library::unregisterFake(QStringLiteral("StCb"));
    // With the library gone nothing is called and no box appears, but the cache is still updated
    // with the new title.
    tabx->LanciaStampaConDll(QStringLiteral("X"), QStringLiteral("Y"), ds);
    EXPECT_EQ(g_stampe.size(), 2);
    EXPECT_EQ(tabx->GetV(QStringLiteral("TitoloStampa")), QStringLiteral("X"));
}

TEST_F(TabXContesto, RegistroFinestreEProfilo)
{
    // Puts in a window-log row with IDFINESTRA 5 and handle 0, which the first write below
    // updates.
    creaDatabaseUtenti({QStringLiteral("INSERT INTO VELKOLOGFUNZ (IDFINESTRA, HANDLEFINESTRA) VALUES (5, 0)")});
    creaContesto();
    // The profile of the user that creaContesto sets up is 3.
    EXPECT_EQ(tabx->ProfiloSicurezzaUtente(), 3);
    // The update of the existing row returns true.
    EXPECT_TRUE(tabx->ScritturaHandleDiApertura(QStringLiteral("5"), QStringLiteral("123456")));
    EXPECT_TRUE(tabx->ScritturaHandleDiApertura(QStringLiteral("6"), QStringLiteral("1")));   // no row: none made
    EXPECT_EQ(leggi(fileUser, QStringLiteral("SELECT IDFINESTRA || ':' || HANDLEFINESTRA FROM VELKOLOGFUNZ")),
              (QList<std::optional<QString>>{QStringLiteral("5:123456")}));
    tabx->SetUserPerNum(8);
    EXPECT_EQ(tabx->ProfiloSicurezzaUtente(), 0);   // NULL profile
    tabx->SetUserPerNum(99);
    // An unknown user also gives profile 0.
    EXPECT_EQ(tabx->ProfiloSicurezzaUtente(), 0);
}
