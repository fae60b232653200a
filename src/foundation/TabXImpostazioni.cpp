// Named settings in TABX, generators, the window-handle log, the security
// profile and the print-library launch.
#include "foundation/TabX.h"
#include "foundation/TabXContratto.h"
#include "foundation/TabXLetterali.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Identifier.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Library.h"
#include "fw/ui/Messages.h"

#include <stdexcept>

namespace {

QString utenteSql(int n) { return QLatin1Char('\'') + QString::number(n) + QLatin1Char('\''); }

} // namespace

// ---- Plain by name ----

// Each read and write of TABX by name uses its own short query on the company transaction.
static QString leggiTabX(TTabXForm& t, const QString& colonna, const QString& Nome, bool PerUtente)
{
    // The query lives only for this call and runs on the company connection; PerUtente narrows the
    // read to the current user number.
    fw::Query q(t.IBDatabase1.get(), t.IBTransaction1.get());
    return LeggiValoreTabX(q, colonna, Nome, PerUtente, t.GetNumUser());
}

static bool scriviTabX(TTabXForm& t, const QString& colonna, const QString& Nome, const QString& Valore, bool PerUtente)
{
    fw::Query q(t.IBDatabase1.get(), t.IBTransaction1.get());
    return ScriviValoreTabX(q, *t.IBTransaction1, colonna, Nome, Valore, PerUtente, t.GetNumUser());
}

QString TTabXForm::ValoreTabX(const QString& Nome, bool PerUtente, QString& Valore)
{
    // The result is both stored in the out-parameter and returned, so callers can use either form.
    Valore.clear();
    Valore = leggiTabX(*this, QStringLiteral("TESTO"), Nome, PerUtente);
    return Valore;
}

QString TTabXForm::ValoreTabX(const QString& Nome, bool PerUtente)
{
    QString v;
    return ValoreTabX(Nome, PerUtente, v);
}

QString TTabXForm::ValoreMTabX(const QString& Nome, bool PerUtente, QString& Valore)
{
    Valore.clear();
    Valore = leggiTabX(*this, QStringLiteral("MEMO"), Nome, PerUtente);
    return Valore;
}

QString TTabXForm::ValoreMTabX(const QString& Nome, bool PerUtente)
{
    QString v;
    return ValoreMTabX(Nome, PerUtente, v);
}

bool TTabXForm::SettaValoreTabX(const QString& Nome, const QString& Valore, bool PerUtente)
{
    // The write inserts the row when it is missing and commits retaining on IBTransaction1; false
    // means the statement failed and nothing was committed.
    return scriviTabX(*this, QStringLiteral("TESTO"), Nome, Valore, PerUtente);
}

bool TTabXForm::SettaValoreMTabX(const QString& Nome, const QString& Valore, bool PerUtente)
{
    return scriviTabX(*this, QStringLiteral("MEMO"), Nome, Valore, PerUtente);
}

// ---- By project and situation ----

static QStringList doveProgetto(const QString& Progetto, const QString& Situazione, const QString& Nome, int utente)
{
    // The four fragments are joined by the trailing AND of the first three, and the caller
    // supplies the WHERE. The user is always part of the key, so a project parameter of user 3 is
    // invisible to user 4.
    return {QStringLiteral("(CODPROGETTO=") + SqlTestoQuotato(Progetto, SqlVuoto::TestoVuoto) + QStringLiteral(")AND"),
            QStringLiteral("(CODSITUAZIONE=") +
                SqlTestoQuotato(Situazione, SqlVuoto::TestoVuoto) + QStringLiteral(")AND"),
            QStringLiteral("(NOME=") + SqlTestoQuotato(Nome, SqlVuoto::TestoVuoto) + QStringLiteral(")AND"),
            QStringLiteral("(UTENTE=") + utenteSql(utente) + QStringLiteral(")")};
}

bool TTabXForm::VerificaEsistenzaInTabX(const QString& Progetto, const QString& Situazione, const QString& Nome)
{
    // Any empty key part gives false without querying.
    if (Progetto.isEmpty() || Situazione.isEmpty() || Nome.isEmpty()) return false;
    fw::Query q(IBDatabase1.get(), IBTransaction1.get());
    q.sql() << QStringLiteral("SELECT * FROM TABX WHERE ");
    for (const QString& r : doveProgetto(Progetto, Situazione, Nome, NumUser)) q.sql() << r;
    q.open();
    return !q.isEmpty();
}

bool TTabXForm::AggiungiParametroInTabX(const QString& Progetto, const QString& Situazione, const QString& Nome,
                                        const QString& Numero, const QString& Testo, const QString& Data,
                                        const QString& Memo, const QString& Livello1, const QString& Livello2)
{
    bool risultato = !Progetto.isEmpty() && !Situazione.isEmpty() && !Nome.isEmpty();
    // An empty key part returns false, but a row that already exists returns true without writing
    // anything, so callers cannot tell an insert from a row that was already there.
    if (!risultato || VerificaEsistenzaInTabX(Progetto, Situazione, Nome)) return risultato;
    try {
        fw::Query q(IBDatabase1.get(), IBTransaction1.get());
        // The INSERT has no column list, so its values follow the table's column order: code from
        // the generator, project, situation, type 'TBX', name, number, text, date, memo, two
        // levels and the user.
        q.sql() << QStringLiteral("INSERT INTO TABX VALUES(") << QStringLiteral("GEN_ID(CODICETABXCOUNTER,1),")
                << SqlTestoQuotato(Progetto, SqlVuoto::TestoVuoto) + QStringLiteral(",")
                << SqlTestoQuotato(Situazione, SqlVuoto::TestoVuoto) + QStringLiteral(",") << QStringLiteral("'TBX',")
                << SqlTestoQuotato(Nome, SqlVuoto::TestoVuoto) + QStringLiteral(",")
                << tabx::Numero(Numero) + QStringLiteral(",")
                << SqlTesto(Testo) + QStringLiteral(",")
                << tabx::Data(Data) + QStringLiteral(",")
                << SqlTesto(Memo) + QStringLiteral(",")
                << tabx::Numero(Livello1) + QStringLiteral(",")
                << tabx::Numero(Livello2) + QStringLiteral(",")
                << utenteSql(NumUser) + QStringLiteral(")");
        q.execSQL();
        // A full commit is used here, unlike the commitRetaining of the by-name writes.
        IBTransaction1->commit();
    } catch (const std::exception&) {
        risultato = false;
        // The box is shown before false is returned, so callers need no message of their own.
        fw::ui::Messages::error(QStringLiteral("Errore interno di INSERT: impossibile aggiungere il parametro ") + Nome);
    }
    return risultato;
}

bool TTabXForm::ScriviParametroInTabX(const QString& Progetto, const QString& Situazione, const QString& Nome,
                                      const QString& Numero, const QString& Testo, const QString& Data,
                                      const QString& Memo)
{
    // Only an existing row is updated; a missing one returns false with no message.
    if (!VerificaEsistenzaInTabX(Progetto, Situazione, Nome)) return false;
    try {
        fw::Query q(IBDatabase1.get(), IBTransaction1.get());
        q.sql() << QStringLiteral("UPDATE TABX SET")
                << QStringLiteral("NUMERO=") + tabx::Numero(Numero) + QStringLiteral(",")
                << QStringLiteral("TESTO=") + SqlTesto(Testo) + QStringLiteral(",")
                << QStringLiteral("DATA=") + tabx::Data(Data) + QStringLiteral(",")
                << QStringLiteral("MEMO=") + SqlTesto(Memo);
        QStringList dove = doveProgetto(Progetto, Situazione, Nome, NumUser);
        // The UPDATE text ends at the SET list, so WHERE goes in front of the first key fragment.
        dove[0].prepend(QStringLiteral("WHERE "));
        for (const QString& r : dove) q.sql() << r;
        q.execSQL();
        IBTransaction1->commit();
    } catch (const std::exception&) {
        fw::ui::Messages::error(QStringLiteral("Errore interno di UPDATE: impossibile settare il parametro ") + Nome);
        return false;
    }
    return true;
}

void TTabXForm::CaricaParametroDaTabX(const QString& Progetto, const QString& Situazione, const QString& Nome,
                                      const QString&, const QString&, const QString&, const QString&)
{
    if (!VerificaEsistenzaInTabX(Progetto, Situazione, Nome)) return;
    // Both the TABX row and a cache entry for Nome must exist; otherwise the cache is left as it
    // is.
    if (!TrovaVoce(Nome)) return;
    fw::Query q(IBDatabase1.get(), IBTransaction1.get());
    q.sql() << QStringLiteral("SELECT * FROM TABX WHERE ");
    for (const QString& r : doveProgetto(Progetto, Situazione, Nome, NumUser)) q.sql() << r;
    q.open();
    if (q.isEmpty()) return;
    // Only TESTO and MEMO are copied into the cache, under the plain name.
    SetV(Nome, q.fieldByName(QStringLiteral("TESTO"))->asString());
    SetM(Nome, q.fieldByName(QStringLiteral("MEMO"))->asString());
}

void TTabXForm::AggiornaParametriTabX()
{
    fw::Query q(IBDatabase1.get(), IBTransaction1.get());
    // Only the current user's rows of type TBX are merged into the cache.
    q.sql() << QStringLiteral("SELECT * FROM TABX WHERE")
            << QStringLiteral("(UTENTE=") + utenteSql(NumUser) + QStringLiteral(")AND")
            << QStringLiteral("(TIPO='TBX')");
    q.open();
    // The cache is opened on demand so that the locate and the inserts work on a first call.
    if (!MemTabX->active()) MemTabX->open();
    auto testo = [&q](const char* c) { return q.fieldByName(QString::fromLatin1(c))->asString(); };
    for (q.first(); !q.eof(); q.next()) {
        const QString nome = testo("NOME");
        // Each row repositions the cache at its start before the search for its Tipo and Nome
        // pair.
        MemTabX->first();
        if (!MemTabX->locate(QStringLiteral("Tipo;Nome"), QVariantList{QStringLiteral("TBX"), nome})) {
            Inserisci(QStringLiteral("TBX"), nome, testo("NUMERO"), testo("TESTO"), testo("DATA"), testo("MEMO"),
                      testo("LIVELLO1"), testo("LIVELLO2"), testo("UTENTE"));
            continue;
        }
        // an existing entry takes only what the row fills in
        MemTabX->edit();
        for (const char* c : {"NUMERO", "TESTO", "DATA", "MEMO", "LIVELLO1", "LIVELLO2", "UTENTE"}) {
            const QString v = testo(c);
            // An empty database value never clears a field the cache already holds.
            if (v.isEmpty()) continue;
            QString campo = QString::fromLatin1(c).toLower();
            // Column names map to cache field names by keeping only the first letter upper case,
            // so LIVELLO1 becomes Livello1.
            campo[0] = campo[0].toUpper();
            MemTabX->fieldByName(campo)->setAsString(v);
        }
        MemTabX->post();
    }
}

// ---- Generators ----

QString TTabXForm::ValoreGeneratore(const QString& Nome, QString& Valore)
{
    fw::Query q(IBDatabase1.get(), IBDatabase1->defaultTransaction());
    // Each call advances the generator by 1, so reading a value also consumes it; RDB$DATABASE
    // returns one row, giving one value.
    q.sql() << QStringLiteral("SELECT GEN_ID(") + fw::quoteIdentifier(Nome) + QStringLiteral(",1) FROM RDB$DATABASE;");
    q.open();
    // The 64-bit generator value is turned into decimal text, for example 1042 becomes "1042".
    Valore = QString::number(q.field(0)->asLargeInt());
    return Valore;
}

QString TTabXForm::ValoreGeneratore(const QString& Nome)
{
    QString v;
    return ValoreGeneratore(Nome, v);
}

// ---- User database: window log and security profile ----

bool TTabXForm::ScritturaHandleDiApertura(const QString& IdFinestra, const QString& Handle)
{
    fw::Query& q = *QueryQuindal;
    q.close();
    TransazioneUser->setActive(false);
    // Turning the shared user transaction off and on ends whatever it held, so the statement runs
    // in a new transaction.
    TransazioneUser->setActive(true);
    q.sql().clear();
    q.sql() << QStringLiteral("UPDATE VELKOLOGFUNZ SET HANDLEFINESTRA=") + SqlTestoQuotato(Handle, SqlVuoto::TestoVuoto)
            << QStringLiteral("WHERE IDFINESTRA=") + SqlTestoQuotato(IdFinestra, SqlVuoto::TestoVuoto);
    // There is no catch here: a failing UPDATE raises its exception to the caller, and true comes
    // back only after the commit.
    q.execSQL();
    TransazioneUser->commitRetaining();
    return true;
}

int TTabXForm::ProfiloSicurezzaUtente()
{
    fw::Query& q = *QueryQuindal;
    q.close();
    // The same restart as in the window log is done before the user row is read.
    TransazioneUser->setActive(false);
    TransazioneUser->setActive(true);
    q.sql().clear();
    q.sql() << QStringLiteral("SELECT PROFILOSICUREZZA") << QStringLiteral("FROM UTENTI")
            << QStringLiteral("WHERE CODICE=") + utenteSql(NumUser);
    q.open();
    // A missing user row or an empty profile both give 0.
    if (q.isEmpty() || q.field(0)->asString().isEmpty()) return 0;
    return q.field(0)->asInteger();
}

// ---- Print library ----

void TTabXForm::LanciaStampaConDll(const QString& Titolo, const QString& NomeReport, fw::DataSet*& Dataset)
{
    fw::platform::Library lib;
    // When the library does not load, the title and report name are still written into the cache,
    // but nothing is printed.
    const bool caricata = lib.load(QStringLiteral("StCb.dll"));
    // the library reads both from the cache: add them when they are not there yet
    if (!SetV(QStringLiteral("TitoloStampa"), Titolo))
        Inserisci(QString(), QStringLiteral("TitoloStampa"), QString(), Titolo, QString(), QString(), QString(),
                  QString(), QString());
    // SetV returning false is taken as a sign that the entry is missing, so the entry is added
    // with the value in its Testo field.
    if (!SetV(QStringLiteral("NomeReport"), NomeReport))
        Inserisci(QString(), QStringLiteral("NomeReport"), QString(), NomeReport, QString(), QString(), QString(),
                  QString(), QString());
    if (caricata) {
        // A dataset that is a database query uses the query export; any other dataset, including
        // an in-memory one, uses the Mem export.
        const char* esportazione = dynamic_cast<fw::Query*>(Dataset) ? "ShowStCb11FormD" : "ShowStCb11MemFormD";
        auto f = lib.function<TShowStCb11FormD>(esportazione);
        if (f) {
            // The export takes a pointer to a pointer, so this is first copied into a local
            // variable whose address can be passed.
            TTabXForm* io = this;
            try {
                // The export receives the caller's pointer variable itself, so whatever it stores
                // through that address stays in Dataset after the call.
                f(&Dataset, &io);
            } catch (...) {
                fw::ui::Messages::error(QStringLiteral("Errore nell'accesso alla DLL StCb delle stampe"));
            }
        }
        // The library is released only when it loaded, and that happens after the print call
        // returns or after the error box.
        lib.release();
    }
}
