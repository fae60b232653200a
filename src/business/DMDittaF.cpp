/*
 * Routes lookups of suppliers, VAT codes, payments and accounts, and three payment schedule
 * questions, to functions in external libraries. Each hook's row in kHook names the member holding
 * its configuration ID, the buffer size, what the buffer starts with, the call's signature and the
 * message ending. ChiamaHook finds the library and function names for that ID in CHIAMATEESTERNE,
 * then ChiamaFunzioneDll loads the library, calls the function, reads back its text and releases
 * it. The schedule calls skip the table and go to VelkoPX.dll. Without a connected parameter form
 * every call answers empty.
 */
#include "business/DMDittaF.h"
#include "foundation/TransazioneDitta.h"
#include "foundation/TabXContratto.h"
#include "foundation/TabX.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/platform/Library.h"
#include "fw/platform/Win1252.h"
#include "fw/ui/Messages.h"
#include <algorithm>
#include <cstring>
#include <exception>

using fw::ui::Messages;

namespace {

// The fixed library and message ending of the three payment schedule calls, which are not looked
// up in the configuration table.
const QString kVelkoPX = QStringLiteral("VelkoPX.dll");
const QString kScadenze = QStringLiteral("la decodifica scadenze");

// Every failure in this file is told to the person through this error box and then answered with
// an empty result.
void erroreBox(const QString& testo) { Messages::show(testo, QString(), fw::ui::Icon::Error, fw::ui::Buttons::Ok); }

enum class Forma {
    Ricerca,        // (utente, buffer)
    Decodifica,     // (utente, codice, buffer)
    Assegnazione,   // (utente, buffer, riferimento, "C"/"F")
    Cancellazione   // (utente, buffer, "C"/"F")
};

enum class Risposta {
    Testo,          // the first n characters
    Esistenza,      // call succeeded and n > 0
    Cancellabile    // configured, call succeeded, n != 0, released
};

// One hook: campo points at the member holding the configuration ID to look up, and forma picks
// which of the four signatures the function is called with.
struct DefinizioneHook {
    int32_t TDataModuleDittaF::*campo;
    int dimBuffer;             // bytes, terminating zero included
    const char* preriempimento; // nullptr: the code itself
    Forma forma;
    Risposta risposta;
    const char* tipo;          // "C" / "F" for the account operations
    const char* finale;        // message ending after "... DLL esterna per "
    bool duePunti;             // ":" before the exception's message
};

using M = TDataModuleDittaF;

// One row per TDataModuleDittaF::Hook, in that order.
const DefinizioneHook kHook[] = {
    {&M::FunzRicercaFornitori, 11, nullptr, Forma::Ricerca, Risposta::Testo, nullptr, "le ricerche fornitori", false},
    {&M::FunzDecodificaFornitori, 65, "RagSoc", Forma::Decodifica, Risposta::Testo, nullptr,
     "la decodifica ragione sociale fornitori", false},
    {&M::FunzRicercaCodIva, 11, nullptr, Forma::Ricerca, Risposta::Testo, nullptr, "le ricerche codici IVA", false},
    {&M::FunzDecodificaCodIva, 11, "Aliquota", Forma::Decodifica, Risposta::Testo, nullptr,
     "la decodifica aliquota codici IVA", false},
    {&M::FunzDecodificaCodIva, 19, "DescrizioneRidotta", Forma::Decodifica, Risposta::Testo, nullptr,
     "la decodifica descrizione ridotta codici IVA", true},
    {&M::FunzRicercaPagament, 11, nullptr, Forma::Ricerca, Risposta::Testo, nullptr, "le ricerche pagamenti", false},
    {&M::FunzDecodificaPagament, 31, "Descrizione", Forma::Decodifica, Risposta::Testo, nullptr,
     "la decodifica descrizione pagamenti", true},
    {&M::FunzDecodificaPagament, 23, "PercScontoSulPagamento", Forma::Decodifica, Risposta::Testo, nullptr,
     "la decodifica percentuale sconto sul pagamento", true},
    {&M::FunzRicercaPConti, 12, nullptr, Forma::Ricerca, Risposta::Testo, nullptr, "le ricerche conti", false},
    {&M::FunzDecodificaPConti, 31, "Descrizione", Forma::Decodifica, Risposta::Testo, nullptr,
     "la decodifica descrizione conti", true},
    {&M::FunzNormalizzaPConti, 12, nullptr, Forma::Ricerca, Risposta::Testo, nullptr, "la normalizzazione dei conti",
     false},
    {&M::FunzDecodificaPConti, 11, "Codice", Forma::Decodifica, Risposta::Esistenza, nullptr,
     "la verifica esistenza conti", true},
    {&M::FunzImpostaPConti, 12, nullptr, Forma::Assegnazione, Risposta::Testo, "C", "l' assegnazione dei conti", false},
    {&M::FunzImpostaPConti, 12, nullptr, Forma::Assegnazione, Risposta::Testo, "F", "l' assegnazione dei conti", false},
    {&M::FunzVerificaDelPConti, 11, nullptr, Forma::Cancellazione, Risposta::Cancellabile, "C",
     "la verifica del conto cliente", false},
    {&M::FunzVerificaDelPConti, 11, nullptr, Forma::Cancellazione, Risposta::Cancellabile, "F",
     "la verifica del conto fornitore", false},
};
// Checks only the count against the hooks, not their order: ChiamaHook indexes by the hook's
// value, so a row out of place would be used for another hook. Some IDs serve two rows, told apart
// by their buffer's starting text or by the account type.
static_assert(sizeof(kHook) / sizeof(kHook[0]) == 16);

using FnRicerca = int (*)(int32_t, char*);
using FnDecodifica = int (*)(int32_t, const char*, char*);
using FnAssegnazione = int (*)(int32_t, char*, const char*, const char*);
using FnCancellazione = int (*)(int32_t, char*, const char*);
using FnNumeroRate = int (*)(int32_t, const char*, uint8_t);
using FnScadenza = int (*)(int32_t, const char*, uint8_t, int32_t, char*);

} // namespace

// The queries are attached only when connected: QueryAux1 runs on the form's own transaction,
// QueryAux2 on Transazione2. The numbers below are the IDs of the CHIAMATEESTERNE rows; kHook
// reaches them through its member pointers, so changing one here moves that hook to another row.
TDataModuleDittaF::TDataModuleDittaF(QObject* owner, TTabXForm* PTabX_) : QObject(owner), PTabX(PTabX_)
{
    QueryAux1.objectName = QStringLiteral("QueryAux1");
    QueryAux2.objectName = QStringLiteral("QueryAux2");
    Transazione2.objectName = QStringLiteral("Transazione2");
    QueryAux1.unidirectional = true;
    QueryAux2.unidirectional = true;
    if (Collegato()) {
        PreparaTransazioneDitta(Transazione2, PTabX->IBDatabase1.get(), true);
        QueryAux1.setDatabase(PTabX->IBDatabase1.get());
        QueryAux1.setTransaction(PTabX->IBTransaction1.get());
        QueryAux2.setDatabase(PTabX->IBDatabase1.get());
        QueryAux2.setTransaction(&Transazione2);
    }
    FunzRiservata1 = 203;
    FunzRiservata2 = 1;
    FunzRicercaFornitori = 1;
    FunzDecodificaFornitori = 2;
    FunzRicercaCodIva = 3;
    FunzDecodificaCodIva = 4;
    FunzRicercaPagament = 5;
    FunzDecodificaPagament = 6;
    FunzRicercaPConti = 7;
    FunzDecodificaPConti = 8;
    FunzImpostaPConti = 9;
    FunzNormalizzaPConti = 10;
    FunzVerificaDelPConti = 27;
    FunzEsterna11 = 11;
    FunzEsterna12 = 12;
    FunzEsterna13 = 13;
    FunzEsterna14 = 14;
    FunzEsterna15 = 15;
    FunzEsterna16 = 16;
    FunzEsterna21 = 21;
    FunzEsterna22 = 22;
    FunzEsterna23 = 23;
    FunzEsterna24 = 24;
    FunzEsterna25 = 25;
    FunzEsterna26 = 26;
}

// Closes both queries so neither stays open on the form's database after the module goes.
TDataModuleDittaF::~TDataModuleDittaF()
{
    QueryAux1.close();
    QueryAux2.close();
}

// Without the parameter form there is no company database: every hook is off.
bool TDataModuleDittaF::Collegato() const { return PTabX && PTabX->IBDatabase1 && PTabX->IBTransaction1; }

// User number 0 without a parameter form; it is the first argument of every external call.
int TDataModuleDittaF::NumUtente() const { return PTabX ? PTabX->GetNumUser() : 0; }

// Enabled only when the row for ID exists and its STATUS reads exactly "1"; an absent row or any
// other value is off. QueryAux1 is closed first because every lookup shares it.
bool TDataModuleDittaF::FunzioneEsternaAbilitata(int ID)
{
    if (!Collegato()) return false;
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT STATUS FROM CHIAMATEESTERNE"));
    QueryAux1.sql().add(QStringLiteral("WHERE ID='") + QString::number(ID) + QLatin1Char('\''));
    QueryAux1.open();
    const bool abilitata = !QueryAux1.isEmpty() && QueryAux1.field(0)->asString() == QLatin1String("1");
    QueryAux1.close();
    return abilitata;
}

// Both out-parameters are cleared first, so a false answer always leaves them empty; true needs a
// row with both the library and the function name non-empty.
bool TDataModuleDittaF::GestisciFunzioneEsterna(int ID, QString& NomeDll, QString& NomeFunzione)
{
    NomeDll.clear();
    NomeFunzione.clear();
    if (!Collegato()) return false;
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql().add(QStringLiteral("SELECT NOMEDLL,NOMEFUNZIONE FROM CHIAMATEESTERNE"));
    QueryAux1.sql().add(QStringLiteral("WHERE ID='") + QString::number(ID) + QLatin1Char('\''));
    QueryAux1.open();
    bool trovata = false;
    if (!QueryAux1.isEmpty()) {
        const QString dll = QueryAux1.fieldByName(QStringLiteral("NOMEDLL"))->asString();
        const QString funzione = QueryAux1.fieldByName(QStringLiteral("NOMEFUNZIONE"))->asString();
        if (!dll.isEmpty() && !funzione.isEmpty()) {
            NomeDll = dll;
            NomeFunzione = funzione;
            trovata = true;
        }
    }
    QueryAux1.close();
    return trovata;
}

// Library not found and function not found show an error box and return the Esito untouched, with
// no call made. An exception in the call or a failed release also shows a box. Text is read back
// only after a successful call reporting at least one character.
TDataModuleDittaF::Esito TDataModuleDittaF::ChiamaFunzioneDll(const QString& NomeDll, const QString& NomeFunzione,
                                                              const QString& Finale, bool DuePunti, int dimBuffer,
                                                              const QByteArray& preriempimento,
                                                              const std::function<int(void*, char*)>& chiamata)
{
    Esito esito;
    fw::platform::Library lib;
    if (!lib.load(NomeDll)) {
        erroreBox(QStringLiteral("Non trovato il file ") + NomeDll);
        return esito;
    }
    const QByteArray nomeFunzione = fw::toWin1252(NomeFunzione);
    void* fn = lib.symbol(nomeFunzione.constData());
    if (!fn) {
        erroreBox(QStringLiteral("Non trovata funzione ") + NomeFunzione + QStringLiteral(" nel file ") + NomeDll);
        lib.release();
        return esito;
    }
    // One spare zero byte past the buffer the function is told about, so a
    // function that fills it to the end still leaves it terminated.
    QByteArray buffer(std::max(dimBuffer, 0) + 1, '\0');
    // The starting text is cut to dimBuffer - 1 bytes, so a zero byte always remains inside the
    // declared size. Example: an 11-byte buffer and a 15-byte code copy 10 bytes and leave byte 10
    // zero. With no buffer size the function gets a null pointer.
    if (dimBuffer > 0)
        std::memcpy(buffer.data(), preriempimento.constData(), size_t(std::min<qsizetype>(preriempimento.size(), dimBuffer - 1)));
    const QString stem = QStringLiteral("Errore nell'accesso alla DLL esterna per ") + Finale;
    try {
        esito.n = chiamata(fn, dimBuffer > 0 ? buffer.data() : nullptr);
        esito.riuscita = true;
    } catch (const std::exception& e) {
        const QString messaggio = QString::fromUtf8(e.what());
        erroreBox(messaggio.isEmpty() ? stem
                                      : stem + (DuePunti ? QStringLiteral(":") : QString()) + QStringLiteral("\r\r") + messaggio);
    } catch (...) {
        erroreBox(stem);
    }
    if (esito.riuscita && esito.n >= 1 && dimBuffer > 0) {
        // Never past the buffer, whatever count the function reports.
        const int n = std::min(esito.n, dimBuffer);
        const char* dati = buffer.constData();
        // The text stops at the first zero within the capped count. Example: a count of 20 in an
        // 11-byte buffer scans 11 bytes, and "ABC" followed by zeros gives "ABC"; bytes are read
        // as Windows-1252.
        const int lunghezza = int(std::find(dati, dati + n, '\0') - dati);
        esito.testo = fw::fromWin1252(dati, lunghezza);
    }
    // A failed release is flagged and shown, but any text already read is still returned; only the
    // two deletion checks refuse on it.
    if (!lib.release()) {
        esito.rilascioFallito = true;
        erroreBox(QStringLiteral("Errore interno nella DLL esterna per ") + Finale);
    }
    return esito;
}

// A decoding with an empty code, or a hook whose row is not configured, answers empty without
// loading anything. The buffer starts with the row's fixed text when it has one, otherwise with
// the code itself.
TDataModuleDittaF::Esito TDataModuleDittaF::ChiamaHook(Hook h, const QString& Codice, const QString& Riferimento)
{
    const DefinizioneHook& d = kHook[int(h)];
    const bool decodifica = d.forma == Forma::Decodifica;
    if (decodifica && Codice.isEmpty()) return {};
    QString dll, funzione;
    if (!GestisciFunzioneEsterna(this->*d.campo, dll, funzione)) return {};
    const int utente = NumUtente();
    const QByteArray codice = fw::toWin1252(Codice);
    const QByteArray riferimento = fw::toWin1252(Riferimento);
    const QByteArray tipo = d.tipo ? QByteArray(d.tipo) : QByteArray();
    const QByteArray preriempimento = d.preriempimento ? QByteArray(d.preriempimento) : codice;
    return ChiamaFunzioneDll(dll, funzione, QString::fromLatin1(d.finale), d.duePunti, d.dimBuffer, preriempimento,
                             [&](void* fn, char* buffer) -> int {
                                 switch (d.forma) {
                                 case Forma::Ricerca:
                                     return reinterpret_cast<FnRicerca>(fn)(utente, buffer);
                                 case Forma::Decodifica:
                                     return reinterpret_cast<FnDecodifica>(fn)(utente, codice.constData(), buffer);
                                 case Forma::Assegnazione:
                                     return reinterpret_cast<FnAssegnazione>(fn)(utente, buffer, riferimento.constData(),
                                                                                 tipo.constData());
                                 case Forma::Cancellazione:
                                     return reinterpret_cast<FnCancellazione>(fn)(utente, buffer, tipo.constData());
                                 }
                                 // Reached only with a forma outside the four cases.
                                 return 0;
                             });
}

// These wrappers return the text the hook left in its buffer, empty whenever the hook is off, not
// configured or failed.
QString TDataModuleDittaF::RicercaFornitoEst(const QString& Codice) { return ChiamaHook(Hook::RicercaFornito, Codice).testo; }
QString TDataModuleDittaF::DecodificaRagSocFornitoEst(const QString& Codice)
{
    return ChiamaHook(Hook::DecodificaRagSocFornito, Codice).testo;
}
QString TDataModuleDittaF::RicercaCodIvaEst(const QString& Codice) { return ChiamaHook(Hook::RicercaCodIva, Codice).testo; }
QString TDataModuleDittaF::DecodificaAliquotaCodIvaEst(const QString& Codice)
{
    return ChiamaHook(Hook::DecodificaAliquotaCodIva, Codice).testo;
}
QString TDataModuleDittaF::DecodificaDescrizioneRidottaCodIvaEst(const QString& Codice)
{
    return ChiamaHook(Hook::DecodificaDescrizioneRidottaCodIva, Codice).testo;
}
QString TDataModuleDittaF::RicercaPagamentEst(const QString& Codice) { return ChiamaHook(Hook::RicercaPagament, Codice).testo; }
QString TDataModuleDittaF::DecodificaDescrizionePagamentEst(const QString& Codice)
{
    return ChiamaHook(Hook::DecodificaDescrizionePagament, Codice).testo;
}
QString TDataModuleDittaF::DecodificaPercScontoSulPagamentoPagamentEst(const QString& Codice)
{
    return ChiamaHook(Hook::DecodificaPercScontoSulPagamento, Codice).testo;
}
QString TDataModuleDittaF::RicercaPContiEst(const QString& Codice) { return ChiamaHook(Hook::RicercaPConti, Codice).testo; }
QString TDataModuleDittaF::DecodificaDescrizionePContiEst(const QString& Codice)
{
    return ChiamaHook(Hook::DecodificaDescrizionePConti, Codice).testo;
}
QString TDataModuleDittaF::NormalizzaPContiEst(const QString& Codice) { return ChiamaHook(Hook::NormalizzaPConti, Codice).testo; }
bool TDataModuleDittaF::VerificaEsistenzaCodicePContiEst(const QString& Codice)
{
    // True only for a successful call with a positive count; the buffer's text is not looked at.
    const Esito e = ChiamaHook(Hook::VerificaEsistenzaCodicePConti, Codice);
    return e.riuscita && e.n > 0;
}
QString TDataModuleDittaF::ImpostaPContiCliEst(const QString& Codice, const QString& Riferimento)
{
    return ChiamaHook(Hook::ImpostaPContiCli, Codice, Riferimento).testo;
}
QString TDataModuleDittaF::ImpostaPContiForEst(const QString& Codice, const QString& Riferimento)
{
    return ChiamaHook(Hook::ImpostaPContiFor, Codice, Riferimento).testo;
}
// The hook's count decides: any non-zero count, negative ones included, is a
// yes (the existence check above asks for a positive one).
bool TDataModuleDittaF::VerificaDelPContiCliEst(const QString& Codice)
{
    const Esito e = ChiamaHook(Hook::VerificaDelPContiCli, Codice);
    return e.riuscita && e.n != 0 && !e.rilascioFallito;
}
bool TDataModuleDittaF::VerificaDelPContiForEst(const QString& Codice)
{
    const Esito e = ChiamaHook(Hook::VerificaDelPContiFor, Codice);
    return e.riuscita && e.n != 0 && !e.rilascioFallito;
}

// The instalment count comes back as the function's result, so no buffer is passed; 0 when
// disconnected or when the call fails.
int TDataModuleDittaF::RiceviNumeroRateEst(const QString& Codice, uint8_t Opzione)
{
    if (!Collegato()) return 0;
    const int utente = NumUtente();
    const QByteArray codice = fw::toWin1252(Codice);
    const Esito e = ChiamaFunzioneDll(kVelkoPX, QStringLiteral("RiceviNumeroRateE"), kScadenze, true, 0, QByteArray(),
                                      [&](void* fn, char*) {
                                          return reinterpret_cast<FnNumeroRate>(fn)(utente, codice.constData(), Opzione);
                                      });
    return e.riuscita ? e.n : 0;
}

QString TDataModuleDittaF::RiceviDataScadenzaEst(const QString& Codice, uint8_t Opzione, int NumeroRata)
{
    if (!Collegato()) return QString();
    const int utente = NumUtente();
    const QByteArray codice = fw::toWin1252(Codice);
    // An 11-byte buffer with a starting text; text comes back only when the function reports at
    // least one character, so a zero count gives an empty string, not the starting text.
    return ChiamaFunzioneDll(kVelkoPX, QStringLiteral("RiceviDataScadenzaE"), kScadenze, true, 11, QByteArray("01/01/1900"),
                             [&](void* fn, char* buffer) {
                                 return reinterpret_cast<FnScadenza>(fn)(utente, codice.constData(), Opzione, NumeroRata,
                                                                         buffer);
                             })
        .testo;
}

QString TDataModuleDittaF::RiceviImportoScadenzaEst(const QString& Codice, uint8_t Opzione, int NumeroRata)
{
    if (!Collegato()) return QString();
    const int utente = NumUtente();
    const QByteArray codice = fw::toWin1252(Codice);
    // As for the due date, but with a 14-byte buffer starting as "0"; a zero count again gives an
    // empty string.
    return ChiamaFunzioneDll(kVelkoPX, QStringLiteral("RiceviImportoScadenzaE"), kScadenze, true, 14, QByteArray("0"),
                             [&](void* fn, char* buffer) {
                                 return reinterpret_cast<FnScadenza>(fn)(utente, codice.constData(), Opzione, NumeroRata,
                                                                         buffer);
                             })
        .testo;
}

// The TESTO column of the named row, for this user when PerUtente is set; empty when disconnected.
QString TDataModuleDittaF::ValoreTabX(const QString& Nome, bool PerUtente)
{
    if (!Collegato()) return QString();
    return LeggiValoreTabX(QueryAux1, QStringLiteral("TESTO"), Nome, PerUtente, NumUtente());
}

// Writes through QueryAux1 on the form's main transaction; false when disconnected.
bool TDataModuleDittaF::SettaValoreTabX(const QString& Nome, const QString& Testo, bool PerUtente)
{
    if (!Collegato()) return false;
    return ScriviValoreTabX(QueryAux1, *PTabX->IBTransaction1, QStringLiteral("TESTO"), Nome, Testo, PerUtente, NumUtente());
}
