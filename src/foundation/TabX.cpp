/*
 * Holds a program's shared state: an in-memory parameter table (MemTabX), four database
 * connections each paired with its transaction, and a user database with QueryQuindal for user
 * lookups. The constructor links each database to its transaction. Except in Modo 3, it also sets
 * the image paths, opens or creates user/user.fdb below the program folder and makes sure
 * TABSCRIPT exists there. Modo 0 alone reads the UTENTI table and Modo 1 reads NOMIDIT/UTENTI.INI;
 * otherwise lookups give empty, 0 or true. Parameters are added with Inserisci and read or changed
 * by Nome, and ConnettiDatabaseN opens a path stored as a parameter.
 */
#include "foundation/TabX.h"
#include "foundation/MemDS.h"
#include "foundation/QyxDB.h"
#include "foundation/SqlLiterals.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Clock.h"
#include "fw/platform/IniFile.h"
#include "fw/platform/Library.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Messages.h"

#include <QDir>
#include <QObject>
#include <QWidget>

namespace {

void erroreOk(const QString& testo) { fw::ui::Messages::error(testo); }

// The cache: an in-memory dataset with the entry fields.
std::unique_ptr<fw::DataSet> creaMemTabX()
{
    // Codice is AutoInc, so Inserisci never sets it.
    auto m = std::make_unique<TMemoryData>();
    m->objectName = QStringLiteral("MemTabX");
    auto def = [](const char* name, fw::FieldType t, int size = 0) {
        fw::FieldDef d;
        d.name = QString::fromLatin1(name);
        d.type = t;
        d.size = size;
        return d;
    };
    m->fieldDefs() = {
        def("Codice", fw::FieldType::AutoInc),
        def("Tipo", fw::FieldType::String, 10),
        def("Nome", fw::FieldType::String, 64),
        def("Numero", fw::FieldType::Largeint),
        def("Testo", fw::FieldType::String, 128),
        def("Data", fw::FieldType::Date),
        def("Memo", fw::FieldType::Memo),
        def("Livello1", fw::FieldType::Smallint),
        def("Livello2", fw::FieldType::Smallint),
        def("Utente", fw::FieldType::Smallint),
    };
    return m;
}

// Closes first so the query can take new text; an error from open reaches the caller, and
// CreaTabScript alone catches it.
void apriQuery(fw::Query& q, const QStringList& righe)
{
    q.close();
    q.sql().clear();
    for (const QString& r : righe) q.sql().add(r);
    q.open();
}

} // namespace

TTabXForm::TTabXForm(QObject* AOwner, quint8 modo)
    : MemTabX(creaMemTabX()),
      IBDatabase1(std::make_unique<fw::Database>()),
      IBTransaction1(std::make_unique<fw::Transaction>()),
      IBDatabase2(std::make_unique<fw::Database>()),
      IBTransaction2(std::make_unique<fw::Transaction>()),
      IBDatabase3(std::make_unique<fw::Database>()),
      IBTransaction3(std::make_unique<fw::Transaction>()),
      IBDatabase4(std::make_unique<fw::Database>()),
      IBTransaction4(std::make_unique<fw::Transaction>()),
      IBDatabaseUser(std::make_unique<fw::Database>()),
      TransazioneUser(std::make_unique<fw::Transaction>()),
      Modo(modo)
{
    // Links a database to its transaction in both directions and sets dialect 3; every Database
    // here goes through it.
    auto lega = [](fw::Database& db, fw::Transaction& tr, const char* nomeDb, const char* nomeTr) {
        db.objectName = QString::fromLatin1(nomeDb);
        tr.objectName = QString::fromLatin1(nomeTr);
        db.sqlDialect = 3;
        tr.setDefaultDatabase(&db);
        db.setDefaultTransaction(&tr);
    };
    lega(*IBDatabase1, *IBTransaction1, "IBDatabase1", "IBTransaction1");
    // Only the first transaction gets explicit parameters: concurrency (snapshot) isolation and no
    // waiting on locks.
    IBTransaction1->params() = QStringList{QStringLiteral("isc_tpb_concurrency"), QStringLiteral("isc_tpb_nowait")};
    lega(*IBDatabase2, *IBTransaction2, "IBDatabase2", "IBTransaction2");
    lega(*IBDatabase3, *IBTransaction3, "IBDatabase3", "IBTransaction3");
    lega(*IBDatabase4, *IBTransaction4, "IBDatabase4", "IBTransaction4");
    lega(*IBDatabaseUser, *TransazioneUser, "IBDatabaseUser", "TransazioneUser");
    // QueryQuindal runs every user lookup and the TABSCRIPT check against the user database.
    QueryQuindal = std::make_unique<fw::Query>(IBDatabaseUser.get(), TransazioneUser.get());
    QueryQuindal->objectName = QStringLiteral("QueryQuindal");

    const QString cartella = CartellaEseguibile();
    // Modo 3 skips the images, the user folder and the user database, so IBDatabaseUser is left
    // unconnected.
    if (Modo != 3) {
        SetVerde(cartella + QStringLiteral("Grafica/Verde.bmp"));
        SetRosso(cartella + QStringLiteral("Grafica/Rosso.bmp"));
        // The folder must exist before ApriDatabase, which may create user.fdb in it.
        if (!QDir(cartella + QStringLiteral("user")).exists()) QDir().mkpath(cartella + QStringLiteral("user"));
        QWidget* owner = qobject_cast<QWidget*>(AOwner);
        // A failure is reported but construction continues; TABSCRIPT is only checked when the
        // connection is up.
        if (!ApriDatabase(*IBDatabaseUser, cartella + QStringLiteral("user/"), QStringLiteral("user.fdb"), owner,
                          QString(), QString()))
            erroreOk(QStringLiteral("Errore inizializzazione database utenti"));
        if (IBDatabaseUser->connected()) CreaTabScript();
    }
    // The cache is opened, empty, in every Modo.
    MemTabX->open();
}

TTabXForm::~TTabXForm()
{
    // The query is released before the databases it uses; each connection is then closed with
    // every error swallowed, because a destructor must not throw.
    QueryQuindal.reset();
    MemTabX.reset();
    for (fw::Database* db : {IBDatabase1.get(), IBDatabase2.get(), IBDatabase3.get(), IBDatabase4.get(), IBDatabaseUser.get()}) {
        try { db->disconnect(); } catch (...) {}
    }
}

QString TTabXForm::CartellaEseguibile() const
{
    QString c = fw::platform::programFolder();
    if (!c.endsWith(QLatin1Char('/'))) c += QLatin1Char('/');
    return c;
}

void TTabXForm::CreaTabScript()
{
    try {
        // Looks TABSCRIPT up in the system table; an error during this check ends the method
        // silently, with nothing created.
        apriQuery(*QueryQuindal, {QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS"),
                                  QStringLiteral("WHERE RDB$RELATION_NAME='TABSCRIPT'")});
        const bool esiste = !QueryQuindal->isEmpty();
        QueryQuindal->close();
        if (esiste) return;
    } catch (const fw::DbError&) {
        return;
    }
    try {
        QueryQuindal->sql().clear();
        // Key (PROGETTO, SCRIPTFORM, CONTESTO, UTENTE): one row per project, form, context and
        // user, which IniScriptForm relies on when it looks a row up by those four values.
        QueryQuindal->sql() << QStringLiteral("CREATE TABLE TABSCRIPT(")
                            << QStringLiteral("PROGETTO VARCHAR(15) NOT NULL,")
                            << QStringLiteral("SCRIPTFORM VARCHAR(15) NOT NULL,")
                            << QStringLiteral("CONTESTO SMALLINT NOT NULL,")
                            << QStringLiteral("UTENTE VARCHAR(15) NOT NULL,")
                            << QStringLiteral("DESCRIZIONESITUAZIONE BLOB,")
                            << QStringLiteral("SCRIPT BLOB,")
                            << QStringLiteral("MODIFICATODAUTENTE SMALLINT,")
                            << QStringLiteral("DATAULTIMAMODIFICA DATE,")
                            << QStringLiteral("STATUS SMALLINT,")
                            << QStringLiteral("CONSTRAINT QYXTAB_CHIAVEPRIMARIA PRIMARY KEY (PROGETTO, SCRIPTFORM, CONTESTO, UTENTE));");
        QueryQuindal->execSQL();
        // The commit makes the new table permanent.
        TransazioneUser->commit();
    } catch (const fw::DbError&) {
        // Rolls back only when a transaction is open; an error there is ignored so the message
        // still shows.
        try { if (TransazioneUser->inTransaction()) TransazioneUser->rollback(); } catch (...) {}
        erroreOk(QStringLiteral("Errore interno di CREATE: impossibile creare la tabella TABSCRIPT"));
    }
}

// ---- User context ----

void TTabXForm::SetUserPerNum(int Num)
{
    // The order matters: NomeUser must be set before LeggiPasswordUser and before FileIniUtente,
    // which builds its name from NumUser and NomeUser.
    NumUser = Num;
    NomeUser = NomeUserPerNum(Num);
    PasswordUser = LeggiPasswordUser(NomeUser);
    // Modo 1 takes Ditta from UltimaDitta in the user's INI; Modo 0 takes it from UTENTI, looking
    // the name up again by number.
    if (Modo == 1) {
        fw::platform::IniFile ini(FileIniUtente());
        Ditta = ini.readString(QStringLiteral("STATUS MACCHINA"), QStringLiteral("UltimaDitta"));
    } else if (Modo == 0) {
        Ditta = DittaUserPerNome(NomeUserPerNum(Num));
        CaricaQuindal();
    }
}

// An unknown name in Modo 0, or any name in the other modes, gives code 0, and user 0 is then set.
void TTabXForm::SetUserPerNome(const QString& Nome) { SetUserPerNum(CodiceUserPerNome(Nome)); }

void TTabXForm::CaricaUser(QStringList& List)
{
    if (Modo == 0) {
        // Appends to List without clearing it, in CODICE order.
        apriQuery(*QueryQuindal, {QStringLiteral("SELECT NOMEUTENTE FROM UTENTI"), QStringLiteral("ORDER BY CODICE")});
        for (QueryQuindal->first(); !QueryQuindal->eof(); QueryQuindal->next())
            List.append(QueryQuindal->field(0)->asString());
        QueryQuindal->close();
    } else if (Modo == 1) {
        CaricaUtentiIni(List);
    }
}

void TTabXForm::CaricaUtentiIni(QStringList& List)
{
    // Every section name of the INI is appended as a user entry.
    fw::platform::IniFile ini(CartellaEseguibile() + QStringLiteral("NOMIDIT/UTENTI.INI"));
    List.append(ini.readSections());
}

QString TTabXForm::FileIniUtente() const
{
    // NumUser 3 and NomeUser "ADMIN" give "<program folder>/NOMIDIT/USERCFG/3 ADMIN.INI".
    return CartellaEseguibile() + QStringLiteral("NOMIDIT/USERCFG/") + QString::number(NumUser) + QLatin1Char(' ')
        + NomeUser + QStringLiteral(".INI");
}

bool TTabXForm::VerificaPasswordUser(const QString& Nome, const QString& Password)
{
    // Outside Modo 0 every password is accepted. In Modo 0 an unknown name fails, an empty stored
    // password accepts anything, and otherwise an exact match is needed.
    if (Modo != 0) return true;
    apriQuery(*QueryQuindal, {QStringLiteral("SELECT PWDUTENTE FROM UTENTI"),
                              QStringLiteral("WHERE (NOMEUTENTE=") +
                                  SqlTestoQuotato(Nome, SqlVuoto::TestoVuoto) + QStringLiteral(")")});
    if (QueryQuindal->isEmpty()) return false;
    const QString salvata = QueryQuindal->field(0)->asString();
    if (salvata.isEmpty()) return true;
    return salvata == Password;
}

QString TTabXForm::LeggiPasswordUser(const QString& Nome)
{
    if (Modo != 0) return QString();
    apriQuery(*QueryQuindal, {QStringLiteral("SELECT PWDUTENTE FROM UTENTI"),
                              QStringLiteral("WHERE (NOMEUTENTE=") +
                                  SqlTestoQuotato(Nome, SqlVuoto::TestoVuoto) + QStringLiteral(")")});
    return QueryQuindal->isEmpty() ? QString() : QueryQuindal->field(0)->asString();
}

int TTabXForm::CodiceUserPerNome(const QString& Nome)
{
    if (Modo != 0) return 0;
    apriQuery(*QueryQuindal, {QStringLiteral("SELECT CODICE FROM UTENTI"),
                              QStringLiteral("WHERE (NOMEUTENTE=") +
                                  SqlTestoQuotato(Nome, SqlVuoto::TestoVuoto) + QStringLiteral(")")});
    return QueryQuindal->isEmpty() ? 0 : QueryQuindal->field(0)->asInteger();
}

QString TTabXForm::DittaUserPerNome(const QString& Nome)
{
    if (Modo != 0) return QString();
    // Closes the query and restarts TransazioneUser, so this read runs in a new transaction.
    QueryQuindal->close();
    TransazioneUser->setActive(false);
    TransazioneUser->setActive(true);
    apriQuery(*QueryQuindal, {QStringLiteral("SELECT DITTA FROM UTENTI"),
                              QStringLiteral("WHERE (NOMEUTENTE=") +
                                  SqlTestoQuotato(Nome, SqlVuoto::TestoVuoto) + QStringLiteral(")")});
    return QueryQuindal->isEmpty() ? QString() : QueryQuindal->field(0)->asString();
}

QString TTabXForm::NomeUserPerNum(int Num)
{
    // In Modo 1 the last section name that contains the number as text wins, minus its first two
    // characters: section "3 ADMIN" with Num 3 gives "ADMIN".
    if (Modo == 1) {
        QStringList utenti;
        CaricaUser(utenti);
        QString nome;
        const QString numero = QString::number(Num);
        for (const QString& u : utenti)
            if (u.contains(numero)) nome = u.mid(2);
        return nome;
    }
    if (Modo != 0) return QString();
    apriQuery(*QueryQuindal, {QStringLiteral("SELECT NOMEUTENTE FROM UTENTI"),
                              QStringLiteral("WHERE (CODICE='") + QString::number(Num) + QStringLiteral("')")});
    return QueryQuindal->isEmpty() ? QString() : QueryQuindal->field(0)->asString();
}

// ---- Parameter cache ----

// Moves to the first entry named Nome. The search starts from the first
// entry, so with two entries of one name the older one is found.
bool TTabXForm::TrovaVoce(const QString& Nome)
{
    // An inactive or empty cache finds nothing, so GetV and GetM return empty and SetV and SetM
    // return false.
    if (!MemTabX->active() || MemTabX->isEmpty()) return false;
    MemTabX->first();
    return MemTabX->locate(QStringLiteral("Nome"), Nome);
}

void TTabXForm::Inserisci(const QString& Tipo, const QString& Nome, const QString& Numero, const QString& Testo,
                          const QString& Data, const QString& Memo, const QString& Livello1, const QString& Livello2,
                          const QString& Utente)
{
    fw::DataSet& m = *MemTabX;
    if (!m.active()) m.open();
    // Appended after the last row; every value arrives as text and is set with setAsString on a
    // field of its own type.
    m.last();
    m.append();
    m.fieldByName(QStringLiteral("Tipo"))->setAsString(Tipo);
    m.fieldByName(QStringLiteral("Nome"))->setAsString(Nome);
    m.fieldByName(QStringLiteral("Numero"))->setAsString(Numero);
    m.fieldByName(QStringLiteral("Testo"))->setAsString(Testo);
    m.fieldByName(QStringLiteral("Data"))->setAsString(Data);
    m.fieldByName(QStringLiteral("Memo"))->setAsString(Memo);
    m.fieldByName(QStringLiteral("Livello1"))->setAsString(Livello1);
    m.fieldByName(QStringLiteral("Livello2"))->setAsString(Livello2);
    m.fieldByName(QStringLiteral("Utente"))->setAsString(Utente);
    m.post();
}

QString TTabXForm::GetV(const QString& Nome)
{
    if (!TrovaVoce(Nome)) return QString();
    return MemTabX->fieldByName(QStringLiteral("Testo"))->asString();
}

QString TTabXForm::GetM(const QString& Nome)
{
    if (!TrovaVoce(Nome)) return QString();
    return MemTabX->fieldByName(QStringLiteral("Memo"))->asString();
}

// Changes only the first entry with that name; returns false and adds nothing when there is none.
bool TTabXForm::SetV(const QString& Nome, const QString& Valore)
{
    if (!TrovaVoce(Nome)) return false;
    MemTabX->edit();
    MemTabX->fieldByName(QStringLiteral("Testo"))->setAsString(Valore);
    MemTabX->post();
    return true;
}

bool TTabXForm::SetM(const QString& Nome, const QString& Valore)
{
    if (!TrovaVoce(Nome)) return false;
    MemTabX->edit();
    MemTabX->fieldByName(QStringLiteral("Memo"))->setAsString(Valore);
    MemTabX->post();
    return true;
}

// ---- Connections ----

bool TTabXForm::ConnettiDatabase(fw::Database& Db, const QString& Nome)
{
    // The parameter holds a full path, split at the last '\' or '/': "C:\dati\a.fdb" gives folder
    // "C:\dati\" and file "a.fdb". With no separator p is -1, the folder is empty and the file is
    // the whole text; an empty file name makes ApriDatabase use archivio.fdb.
    const QString percorso = GetV(Nome);
    const int p = qMax(percorso.lastIndexOf(QLatin1Char('\\')), percorso.lastIndexOf(QLatin1Char('/')));
    const QString cartella = percorso.left(p + 1);
    const QString file = percorso.mid(p + 1);
    // No owner widget, so a server prompt opens without a parent.
    if (!ApriDatabase(Db, cartella, file, nullptr, QString(), QString())) {
        erroreOk(QStringLiteral("Errore apertura archivio"));
        return false;
    }
    return true;
}

bool TTabXForm::ConnettiDatabase1(const QString& Nome) { return ConnettiDatabase(*IBDatabase1, Nome); }
bool TTabXForm::ConnettiDatabase2(const QString& Nome) { return ConnettiDatabase(*IBDatabase2, Nome); }
bool TTabXForm::ConnettiDatabase3(const QString& Nome) { return ConnettiDatabase(*IBDatabase3, Nome); }
bool TTabXForm::ConnettiDatabase4(const QString& Nome) { return ConnettiDatabase(*IBDatabase4, Nome); }

// ---- Small operations ----

void TTabXForm::SettaFileIni(const QString& Sezione, const QString& Chiave, const QString& Valore)
{
    // Writes into the current user's file, so SetUserPerNum must have set NumUser and NomeUser
    // first.
    fw::platform::IniFile ini(FileIniUtente());
    ini.writeString(Sezione, Chiave, Valore);
}

void TTabXForm::IniScriptForm(const QString& Progetto, const QString& ScriptForm, const QString& Forza,
                              const QString& Script, const QString& Utente, const QString& Contesto)
{
    fw::Query q(IBDatabaseUser.get(), TransazioneUser.get());
    // The four primary-key columns of TABSCRIPT, each as quoted text (CONTESTO too); the select
    // and the update both use them.
    const QStringList dove = {QStringLiteral("WHERE (PROGETTO=") +
                                  SqlTestoQuotato(Progetto, SqlVuoto::TestoVuoto) + QStringLiteral(")AND"),
                              QStringLiteral("(SCRIPTFORM=") +
                                  SqlTestoQuotato(ScriptForm, SqlVuoto::TestoVuoto) + QStringLiteral(")AND"),
                              QStringLiteral("(CONTESTO=") +
                                  SqlTestoQuotato(Contesto, SqlVuoto::TestoVuoto) + QStringLiteral(")AND"),
                              QStringLiteral("(UTENTE=") +
                                  SqlTestoQuotato(Utente, SqlVuoto::TestoVuoto) + QStringLiteral(");")};
    q.sql().add(QStringLiteral("SELECT * FROM TABSCRIPT"));
    for (const QString& r : dove) q.sql().add(r);
    q.open();
    // Today as 'mm/dd/yyyy', for DATAULTIMAMODIFICA.
    const QString oggi = SqlData(fw::platform::Clock::today());
    bool scritto = false;
    // No row yet: values are inserted by position in column order, with DESCRIZIONESITUAZIONE,
    // MODIFICATODAUTENTE and STATUS set to NULL.
    if (q.isEmpty()) {
        q.close();
        q.sql().clear();
        q.sql() << QStringLiteral("INSERT INTO TABSCRIPT")
                << QStringLiteral("VALUES (") + SqlTestoQuotato(Progetto, SqlVuoto::TestoVuoto) + QLatin1Char(',')
                       + SqlTestoQuotato(ScriptForm, SqlVuoto::TestoVuoto) + QLatin1Char(',')
                       + SqlTestoQuotato(Contesto, SqlVuoto::TestoVuoto) + QLatin1Char(',')
                       + SqlTestoQuotato(Utente, SqlVuoto::TestoVuoto) + QStringLiteral(",NULL,")
                       + SqlTestoQuotato(Script, SqlVuoto::TestoVuoto) + QStringLiteral(",NULL,") + oggi
                       + QStringLiteral(",NULL);");
        q.execSQL();
        scritto = true;
    } else if (q.fieldByName(QStringLiteral("SCRIPT"))->asString().isEmpty() || Forza == QLatin1String("1")) {
        q.close();
        q.sql().clear();
        q.sql() << QStringLiteral("UPDATE TABSCRIPT") << QStringLiteral("SET SCRIPT=") +
                       SqlTestoQuotato(Script, SqlVuoto::TestoVuoto) + QStringLiteral(",")
                << QStringLiteral("DATAULTIMAMODIFICA=") + oggi;
        for (const QString& r : dove) q.sql().add(r);
        q.execSQL();
        scritto = true;
    }
    // Commits only after a write; the select alone leaves the transaction as it was.
    if (scritto) TransazioneUser->commit();
}

bool TTabXForm::AvviaFunzXDll(const QString& NomeDll, const QString& NomeFunzione, int Valore)
{
    auto lib = std::make_unique<fw::platform::Library>();
    // A library that fails to load is dropped, and false is returned.
    if (!lib->load(NomeDll)) return false;
    using Funzione = void (*)(qint32);
    auto f = lib->function<Funzione>(NomeFunzione.toLatin1().constData());
    if (!f) {
        // The library is kept in LibrerieCaricate even when the function is missing, so the object
        // is not destroyed when this method returns.
        LibrerieCaricate.push_back(std::move(lib));
        return false;
    }
    LibrerieCaricate.push_back(std::move(lib));
    // Called only after the library has been stored, so it is still held while the function runs
    // and afterwards.
    f(Valore);
    return true;
}

// Only stores the path; the constructor passes Grafica/Verde.bmp and Grafica/Rosso.bmp below the
// program folder.
void TTabXForm::SetVerde(const QString& Percorso) { PercorsoVerde = Percorso; }
void TTabXForm::SetRosso(const QString& Percorso) { PercorsoRosso = Percorso; }

void TTabXForm::CaricaQuindal() {}
