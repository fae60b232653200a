// A database on a Firebird server: the program's built-in user and password,
// or ISC_USER / ISC_PASSWORD in their place when they are set.
#include "ServerFirebird.h"
#include "TestDb.h"
#include "foundation/QyxDB.h"
#include "foundation/Qyxin2.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/ui/Messages.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// Sets or removes an environment variable for the life of the object.
class Ambiente {
public:
    // Saves the old value and, separately, whether the variable was set, because qgetenv returns
    // an empty array both for an unset and for an empty variable.
    Ambiente(const char* nome, const std::optional<QByteArray>& valore) : m_nome(nome), m_prima(qgetenv(nome)), m_cera(qEnvironmentVariableIsSet(nome))
    {
        // nullopt removes the variable; an empty QByteArray sets it to empty, which the credential
        // cases treat as absent.
        if (valore) qputenv(nome, *valore);
        else qunsetenv(nome);
    }
    // Puts back the earlier value or removes the variable, so each loop iteration leaves the
    // environment as it found it.
    ~Ambiente() { m_cera ? qputenv(m_nome, m_prima) : qunsetenv(m_nome); }
private:
    // Only the pointer is kept, so the name must outlive the object, as the string literals used
    // here do.
    const char* m_nome;
    QByteArray m_prima;
    bool m_cera;
};

// Runs a select in its own transaction and returns the first column of the current row as text;
// the commit leaves no transaction open before the caller disconnects.
QString valore(fw::Database& db, const QString& select)
{
    fw::Transaction tr(&db);
    fw::Query q(&db, &tr);
    q.sql().add(select);
    q.open();
    const QString v = q.field(0)->asString();
    q.close();
    tr.commit();
    return v;
}

class ServerCredenziali : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::ensureApp();
        // The server is started once for the whole suite. If it does not start, the setup stops
        // here, and SetUp then fails each test with the server's error text.
        server = new testsupport::ServerFirebird;
        if (!server->avviato()) return;
        cartella = new testsupport::TempFolder;
        // file is a path on this machine; server->nome(file) turns it into a connection name that
        // goes through the server.
        file = cartella->file(QStringLiteral("archivio.fdb"));
        // Made through the server, which also has a second user.
        fw::Database db(server->nome(file));
        db.createDatabase();
        // OPERATORE is given only SELECT on T, enough for the CURRENT_USER and text checks.
        db.executeImmediate(QStringLiteral("CREATE USER OPERATORE PASSWORD 'altra' USING PLUGIN Srp"));
        db.executeImmediate(QStringLiteral("CREATE TABLE T (S VARCHAR(20))"));
        db.executeImmediate(QStringLiteral("GRANT SELECT ON T TO OPERATORE"));
        // Accented and euro characters in the row make the read-back check the character set in
        // both directions.
        db.executeImmediate(QStringLiteral("INSERT INTO T VALUES ('Perché 15€ ´')"));
        db.disconnect();
    }
    static void TearDownTestSuite()
    {
        // Deleting a null pointer does nothing, so this teardown also holds when the server never
        // started and cartella was never made.
        delete cartella;
        delete server;
    }
    void SetUp() override
    {
        // An ASSERT in SetUp keeps the test body from running without a server.
        ASSERT_TRUE(server->avviato()) << server->errore().toStdString();
        // The database-location prompt is never answered in a test.
        SetEsecuzioneDialogoServer([](TQyxIn2Form& d) { d.Risultato = 2; });
    }
    // An empty function gives back the normal handling of the prompt to later tests.
    void TearDown() override { SetEsecuzioneDialogoServer({}); }

    static inline testsupport::ServerFirebird* server = nullptr;
    static inline testsupport::TempFolder* cartella = nullptr;
    static inline QString file;
    // A non-static member, so each test records its boxes afresh instead of showing them.
    fw::ui::MessageRecorder messaggi;
};

} // namespace

TEST_F(ServerCredenziali, UtenteEPasswordIncorporatiOppureDallAmbiente)
{
    struct Caso {
        // nullopt removes the variable, an empty array sets it empty; connesso and chi are the
        // expected outcome and the user the server should report.
        std::optional<QByteArray> utente, password;
        bool connesso;
        const char* chi;
    } casi[] = {
        {std::nullopt, std::nullopt, true, "SYSDBA"},
        {QByteArray(), QByteArray(), true, "SYSDBA"},                  // empty: as absent
        {std::nullopt, QByteArray("sbagliata"), false, ""},
        {QByteArray("OPERATORE"), QByteArray("altra"), true, "OPERATORE"},
        {QByteArray("OPERATORE"), std::nullopt, false, ""},           // the built-in password is SYSDBA's
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.chi);
        // Both variables are restored by the destructors at the end of each iteration, before the
        // next case sets its own.
        Ambiente u("ISC_USER", c.utente), p("ISC_PASSWORD", c.password);
        fw::Database db;
        // prima counts the boxes already recorded, so the checks look only at what this case adds.
        const int prima = int(messaggi.boxes.size());
        const QString cartellaServer = QStringLiteral("127.0.0.1/%1:").arg(server->porta()) + cartella->path() + QLatin1Char('/');
        // ASSERT ends the case on a mismatch, since the reads below would mean nothing on the
        // wrong connection state.
        ASSERT_EQ(ApriDatabase(db, cartellaServer, QStringLiteral("archivio.fdb"), nullptr, QString(), QString()), c.connesso);
        if (!c.connesso) {
            // The refused login did not create a database in the file's place.
            EXPECT_FALSE(messaggi.texts().contains(QStringLiteral("Effettuata creazione data base")));
            EXPECT_EQ(messaggi.texts().mid(prima), (QStringList{QStringLiteral("Non trovato dati.ini"),
                                                                QStringLiteral("Apertura / creazione del database non riuscita!")}));
            continue;
        }
        EXPECT_EQ(int(messaggi.boxes.size()), prima);
        // CURRENT_USER shows which credentials the server actually accepted.
        EXPECT_EQ(valore(db, QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE")), QLatin1String(c.chi));
        // WIN1252 is known to the server: the text comes back as written.
        EXPECT_EQ(valore(db, QStringLiteral("SELECT S FROM T")), QStringLiteral("Perché 15€ ´"));
        // Disconnects before the next iteration changes the environment.
        db.disconnect();
    }
}

TEST_F(ServerCredenziali, UtenteEPasswordDelChiamanteValgonoSullAmbiente)
{
    // The environment names OPERATORE, so the SYSDBA seen below can only come from the arguments
    // passed to the call.
    Ambiente u("ISC_USER", QByteArray("OPERATORE")), p("ISC_PASSWORD", QByteArray("altra"));
    fw::Database db;
    // In this call the password comes before the user name.
    ASSERT_TRUE(ConnettiOCreaDatabase(db, server->nome(file), QString(), nullptr, QStringLiteral("plumtrail"),
                                      QStringLiteral("SYSDBA"), QString()));
    EXPECT_EQ(valore(db, QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE")), QStringLiteral("SYSDBA"));
    db.disconnect();
}
