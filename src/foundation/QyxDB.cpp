/*
 * Opens a database through a chain of attempts. ApriDatabase first reads dati.ini in the given
 * folder: a PercorsoDatabase entry builds a share path from it and from Nome Server, and that
 * single attempt ends the chain. Otherwise a folder containing a double backslash is resolved by
 * RisolviPercorsoUNC into a server-qualified name, then ConnettiOCreaDatabase tries to connect
 * and, on failure, creates the file. When that still fails and no message has been given yet,
 * ChiediServerDatabase reads or asks for server and drive letter for one last attempt. The server
 * prompt runs through a replaceable function held in a function-local static.
 */
#include "foundation/QyxDB.h"
#include "foundation/Qyxin2.h"
#include "fw/db/Credenziali.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/platform/IniFile.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Messages.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>

namespace {

// Section of dati.ini that holds every key read or written here.
const QString kSezione = QStringLiteral("CONFIG");

// Constructed on first use, so it exists before any call to SetEsecuzioneDialogoServer whatever
// the order of static initialisation; while empty, ChiediServerDatabase runs the dialog modally.
EsecuzioneDialogoServer& esecuzioneDialogo()
{
    static EsecuzioneDialogoServer f;
    return f;
}

// The folder becomes a local path with a trailing '/' (an empty folder stays empty), and the full
// name of dati.ini is then looked up through findCaseInsensitive.
QString fileDatiIni(const QString& Cartella)
{
    QString c = fw::platform::toLocalPath(Cartella);
    if (!c.isEmpty() && !c.endsWith(QLatin1Char('/'))) c += QLatin1Char('/');
    return fw::platform::findCaseInsensitive(c + QStringLiteral("dati.ini"));
}

// Every notice to the operator in this file goes through here: text only, no title, no icon, an OK
// button.
void messaggio(const QString& testo)
{
    fw::ui::Messages::show(testo, QString(), fw::ui::Icon::None, fw::ui::Buttons::Ok);
}

// "srv:D:\dati\...": a server name before the colon (longer than a drive
// letter, no folder separator in it). A share path "\\srv\share\..." is a
// file path, not a server name: the file system reaches it.
bool NomeConServer(const QString& Percorso)
{
    // A colon at 0 or 1 is rejected along with no colon (-1): "D:\x" has c = 1 and stays a plain
    // path, while "srv:D:\x" has c = 3.
    const qsizetype c = Percorso.indexOf(QLatin1Char(':'));
    if (c < 2) return false;
    const QString prima = Percorso.left(c);
    // A separator before the colon means the text before it is a path, not a server name.
    return !prima.contains(QLatin1Char('/')) && !prima.contains(QLatin1Char('\\'));
}

} // namespace

// Moves f into the shared slot; an empty function brings back the modal exec.
void SetEsecuzioneDialogoServer(EsecuzioneDialogoServer f) { esecuzioneDialogo() = std::move(f); }

// A name with a server goes to the connection unchanged: the server resolves
// its own paths. A local file is one the embedded engine opens here.
QString NomeConnessioneDatabase(const QString& Percorso, const QString& Server, const QString& Lettera)
{
    // Without a server, a name already carrying one ("srv:path") passes untouched; anything else
    // becomes a local path.
    if (Server.isEmpty()) return NomeConServer(Percorso) ? Percorso : fw::platform::toLocalPath(Percorso);
    QString nome = Percorso;
    // The drive letter replaces the first character of the path: Lettera "E" and "D:\dati\a.fdb"
    // give "E:\dati\a.fdb", so the result is "srv:E:\dati\a.fdb".
    if (!Lettera.isEmpty()) nome = Lettera + Percorso.mid(1);
    return Server + QLatin1Char(':') + nome;
}

bool ConnettiOCreaDatabase(fw::Database& Database, const QString& Percorso, const QString& Server, QWidget*,
                           const QString& Password, const QString& Utente, const QString& Lettera)
{
    // An empty user or password falls back to the defaults from fw::utentePredefinito and
    // fw::passwordPredefinita.
    const QString utente = Utente.isEmpty() ? fw::utentePredefinito() : Utente;
    const QString password = Password.isEmpty() ? fw::passwordPredefinita() : Password;
    // Any earlier connection is dropped first; a disconnect error is ignored so the new attempt
    // still runs.
    try { Database.disconnect(); } catch (const fw::DbError&) {}
    // No login dialog: the credentials travel in params as key=value pairs.
    Database.loginPrompt = false;
    Database.params() = QStringList{QStringLiteral("user_name=") + utente, QStringLiteral("password=") + password};
    Database.setDatabaseName(NomeConnessioneDatabase(Percorso, Server, Lettera));
    try {
        Database.connect();
        return true;
    } catch (const fw::DbError&) {
    }
    // Every connection failure ends up here: the same name is used to create a new database, with
    // parameters in the USER "..." / PASSWORD "..." form and a 4096-byte page.
    Database.params() = QStringList{QStringLiteral("USER \"") + utente + QLatin1Char('"'),
                                    QStringLiteral("PASSWORD \"") + password + QLatin1Char('"'),
                                    QStringLiteral("PAGE_SIZE 4096")};
    Database.sqlDialect = 3;
    try {
        Database.createDatabase();
    } catch (const fw::DbError&) {
        // Both connection and creation failed: false, with no message here; ApriDatabase decides
        // what to tell the operator.
        return false;
    }
    messaggio(QStringLiteral("Effettuata creazione data base"));
    return true;
}

// Splits the text after its first two characters into server and share: "\\srv\D\dati" gives
// server "srv", resto "D\dati" and share "D".
bool RisolviPercorsoUNC(const QString& Cartella, const QString& PercorsoNelServer, QString& CartellaRisolta,
                        bool& CondivisaConNome)
{
    QString resto = Cartella.mid(2);
    int p = resto.indexOf(QLatin1Char('\\'));
    const QString server = p < 0 ? resto : resto.left(p);
    resto = p < 0 ? QString() : resto.mid(p + 1);
    p = resto.indexOf(QLatin1Char('\\'));
    const QString condivisa = p < 0 ? resto : resto.left(p);

    // A share name shorter than 2 characters is taken as a drive letter, and a colon goes before
    // the first separator of resto: "D\dati" becomes "D:\dati" and CartellaRisolta becomes
    // "srv:D:\dati"; "\\srv\D" gives "srv:D". Returns false, so the caller still connects.
    if (condivisa.size() < 2) {
        // share named by a drive letter: "srv:D:\rest"
        QString r = resto;
        int b = r.indexOf(QLatin1Char('\\'));
        if (b >= 0) r.insert(b, QLatin1Char(':'));
        CartellaRisolta = server + QLatin1Char(':') + r;
        return false;
    }
    // The flag lets ApriDatabase report a later failure on a named share; the "Percorso Nel
    // Server" entry from dati.ini supplies the folder as seen by the server.
    CondivisaConNome = true;
    if (!PercorsoNelServer.isEmpty()) {
        CartellaRisolta = server + QLatin1Char(':') + PercorsoNelServer;
        return false;
    }
    messaggio(QStringLiteral("Attenzione: il disco con gli archivi è stato condiviso in rete con un nome - ") + condivisa
              + QStringLiteral(" - e non con la lettera che lo identifica. Si consiglia di correggere la condivisione oppure ")
              + QStringLiteral("di correggere manualmente la sezione Percorso Nel Server nel file Dati.ini accanto al database"));
    // True: the operator has been warned, so ApriDatabase makes no connection attempt and shows no
    // prompt, and ends with false.
    return true;
}

void ChiediServerDatabase(QString& Server, QString& Lettera, const QString& Cartella, QString& ServerScelto,
                          QWidget* Owner)
{
    const QString ini = fileDatiIni(Cartella);
    {
        // The reading IniFile lives in a block of its own, so it is gone before a second one
        // writes the same file.
        fw::platform::IniFile f(ini);
        Server = f.readString(kSezione, QStringLiteral("Nome Server"));
        Lettera = f.readString(kSezione, QStringLiteral("Lettera Disco Server"));
    }
    // Only an empty server leads to the question; a server that was read is returned together with
    // its letter.
    if (Server.isEmpty()) {
        messaggio(QStringLiteral("Non trovato dati.ini"));
        TQyxIn2Form dlg(Owner);
        dlg.setWindowTitle(QStringLiteral("Non trovato dati.ini"));
        dlg.Label1->setText(QStringLiteral("Inserire il nome del computer e la lettera della sua") + QStringLiteral("\r\n")
                            + QStringLiteral("unità disco dove risulta ospitato (o sarà ospitato) il database"));
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(8);
        font.setBold(false);
        font.setItalic(false);
        dlg.Label1->setFont(font);
        dlg.Label1->adjustSize();
        dlg.Label1->move(dlg.Label1->x(), dlg.Label1->y() - 10);
        dlg.Edit1->clear();
        // The replaceable runner answers the dialog when set; otherwise exec, which returns at
        // once as cancelled when nobody can answer.
        if (esecuzioneDialogo()) esecuzioneDialogo()(dlg);
        else dlg.exec();
        // Only OK stores the answers: the server always, the letter only when one was typed. On
        // cancel Server stays empty and ApriDatabase reports the failure.
        if (dlg.Risultato == 1) {
            Server = dlg.Edit1->text();
            Lettera = dlg.Edit2->text();
            fw::platform::IniFile f(ini);
            f.writeString(kSezione, QStringLiteral("Nome Server"), Server);
            if (!Lettera.isEmpty()) f.writeString(kSezione, QStringLiteral("Lettera Disco Server"), Lettera);
        }
    }
    ServerScelto = Server;
}

bool ApriDatabase(fw::Database& Database, const QString& Cartella, const QString& NomeFile, QWidget* Owner,
                  const QString& Password, const QString& Utente)
{
    QString cartella = Cartella;
    bool ok = false;
    bool gestito = false;
    bool condivisaConNome = false;
    const QString nomeFile = NomeFile.isEmpty() ? QStringLiteral("archivio.fdb") : NomeFile;

    const fw::platform::IniFile ini(fileDatiIni(Cartella));
    const QString percorsoDatabase = ini.readString(kSezione, QStringLiteral("PercorsoDatabase"));
    // A PercorsoDatabase entry overrides the folder: server "srv" and PercorsoDatabase "dati" give
    // "\\srv\dati\archivio.fdb". A failure of this attempt returns false with no prompt.
    if (!percorsoDatabase.isEmpty()) {
        const QString server = ini.readString(kSezione, QStringLiteral("Nome Server"));
        cartella = QStringLiteral("\\\\") + server + QLatin1Char('\\') + percorsoDatabase;
        if (!cartella.endsWith(QLatin1Char('\\'))) cartella += QLatin1Char('\\');
        ok = ConnettiOCreaDatabase(Database, cartella + nomeFile, QString(), Owner, Password, Utente, QString());
        return ok;
    }
    // Only a folder containing a double backslash goes through share resolution; cartella may be
    // replaced by a server-qualified folder.
    if (Cartella.contains(QStringLiteral("\\\\"))) {
        const QString percorsoNelServer = ini.readString(kSezione, QStringLiteral("Percorso Nel Server"));
        gestito = RisolviPercorsoUNC(Cartella, percorsoNelServer, cartella, condivisaConNome);
    }
    if (!gestito) ok = ConnettiOCreaDatabase(Database, cartella + nomeFile, QString(), Owner, Password, Utente, QString());
    // A named share with a Percorso Nel Server entry that still fails is reported here, which also
    // skips the prompt below.
    if (!gestito && condivisaConNome && !ok) {
        gestito = true;
        messaggio(QStringLiteral("Errore: nonostante le configurazioni, il particolare percorso di rete sta rendendo "
                                 "impossibile l'attivazione del database"));
    }
    // Last resort: server and letter from dati.ini or the operator, applied to cartella through
    // NomeConnessioneDatabase.
    if (!ok && !gestito) {
        QString server, lettera, scelto;
        ChiediServerDatabase(server, lettera, Cartella, scelto, Owner);
        if (server.isEmpty())
            messaggio(QStringLiteral("Apertura / creazione del database non riuscita!"));
        else
            ok = ConnettiOCreaDatabase(Database, cartella + nomeFile, server, Owner, Password, Utente, lettera);
    }
    return ok;
}
