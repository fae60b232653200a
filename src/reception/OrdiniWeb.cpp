#include "reception/OrdiniWeb.h"
#include "business/DMDittaF.h"
#include "business/DMDocF.h"
#include "foundation/QyxClass.h"
#include "foundation/TabX.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Cartelle.h"
#include "fw/platform/Clock.h"
#include "fw/platform/Library.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Win1252.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Terminazione.h"
#include "reception/Letterali.h"
#include "reception/StOrdC.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <ibase.h>
#include <optional>
#include <stdexcept>

using fw::ui::Messages;

const QString TOrdiniWebForm::Titolo = QStringLiteral("Ricezione Ordini Web");
const int TOrdiniWebForm::LunghezzaRisultato = 20;

namespace {

const QString kVelkoWeb = QStringLiteral("VelkoWeb.dll");
const QString kVelkoElab = QStringLiteral("VelkoElab.dll");
const QString kFileErrore = QStringLiteral("errore.sql");
const QString kFileCambioDitta = QStringLiteral("Launcher.CambioDitta.sql");
// Each retry follows another run's committed switch of the same user.
const int kTentativiCambioDitta = 20;

void erroreBox(const QString& testo) { Messages::error(testo); }
void avviso(const QString& testo) { Messages::warning(testo); }

// The conversion the user code goes through; its error is the one shown.
int InteroDaTesto(const QString& testo)
{
    // Leading blanks pass, trailing ones do not.
    static const QRegularExpression intero(QStringLiteral("^ *[+-]?[0-9]+$"));
    bool ok = intero.match(testo).hasMatch();
    const int n = ok ? testo.trimmed().toInt(&ok) : 0;
    if (!ok) throw std::runtime_error(("'" + testo + "' is not a valid integer value").toStdString());
    return n;
}

// A lock that another run holds or is taking right now.
bool Conflitto(const fw::DbError& e)
{
    return e.isLockConflict() || e.hasCode(isc_unique_key_violation) || e.hasCode(isc_no_dup);
}

} // namespace

TOrdiniWebForm::TOrdiniWebForm(QObject* AOwner, bool EseguiCreazione)
    : QObject(AOwner), Caption(Titolo), Label1(Titolo)
{
    QueryAux1.objectName = QStringLiteral("QueryAux1");
    if (EseguiCreazione) FormCreate();
}

TOrdiniWebForm::~TOrdiniWebForm()
{
    Close();
}

// ---- Creation and closing ----

void TOrdiniWebForm::FormCreate()
{
    DocFCreato = false;
    TabXCreato = false;
    m_fallita = false;
    m_segnale = 0;
    bool ok = false;
    try {
        QString Ditta;
        // A step that fails (its box was shown) fails the run; a SIGTERM or
        // SIGINT ends it at the next of these points without failing it.
        auto avanti = [this](bool passo) {
            if (!passo) m_fallita = true;
            return passo && !fw::ui::terminazioneRichiesta();
        };
        ok = avanti(LeggiParametriIni(Ditta));
        if (ok) ok = avanti(CambiaDitta(Ditta));
        if (ok) ok = avanti(CreaContesto());
        if (ok) ok = avanti(CaricaImpostazioniWeb());
        if (ok) ScaricaOrdini();
    } catch (const fw::DbError& e) {
        Fallisce(e.message());
    } catch (const std::exception& e) {
        Fallisce(QString::fromUtf8(e.what()));
    } catch (...) {
        Fallisce(QStringLiteral("Errore interno non previsto"));
    }
    // A one-shot program: whatever happened, it ends here.
    Close();
}

void TOrdiniWebForm::Close()
{
    if (m_chiuso) return;
    m_chiuso = true;
    FormClose();
}

void TOrdiniWebForm::FormClose()
{
    // The main query is bound to the parameter form's connection: it goes first.
    QueryAux1.close();
    QueryAux1.setTransaction(nullptr);
    QueryAux1.setDatabase(nullptr);
    if (DocFCreato) {
        DocF.reset();
        PDocF = nullptr;
    }
    // The company module belongs to this form; it is freed here, before the
    // connection it works on.
    DittaF.reset();
    if (TabXCreato) {
        TabX.reset();
        PTabX = nullptr;
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

// ---- Start-up ----

bool TOrdiniWebForm::LeggiParametriIni(QString& Ditta)
{
    QString cartella = fw::platform::programFolder();
    if (!cartella.endsWith(QLatin1Char('/'))) cartella += QLatin1Char('/');
    const QString nome = fw::platform::findCaseInsensitive(cartella + QStringLiteral("PARAMETRI.INI"));
    if (!QFileInfo(nome).isFile()) {
        erroreBox(QStringLiteral("File PARAMETRI.INI non esistente!"));
        return false;
    }
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("PARAMETRI.INI: " + fw::platform::motivoFile(f)).toStdString());
    const QString testo = fw::fromWin1252(f.readAll());
    static const QRegularExpression fineRiga(QStringLiteral("\r\n|\n|\r"));
    QStringList righe = testo.split(fineRiga);
    if (!righe.isEmpty() && righe.last().isEmpty()) righe.removeLast();

    bool trovatoUtente = false;
    bool trovataDitta = false;
    for (const QString& riga : righe) {
        if (riga.contains(QLatin1String("UTENTE="))) {
            Utente = riga.mid(7);
            trovatoUtente = true;
        } else if (riga.contains(QLatin1String("DITTA="))) {
            Ditta = riga.mid(6);
            trovataDitta = true;
        }
    }
    if (!(trovatoUtente && trovataDitta)) {
        erroreBox(QStringLiteral("File PARAMETRI.INI non correttamente configurato!"));
        return false;
    }
    return true;
}

bool TOrdiniWebForm::CambiaDitta(const QString& Ditta)
{
    TabXCreato = true;
    TabX = std::make_unique<TTabXForm>(QCoreApplication::instance(), 0);
    PTabX = TabX.get();
    if (!DittaConfigurata(Ditta)) return false;

    fw::Query& q = *PTabX->QueryQuindal;
    fw::Transaction& tr = *PTabX->TransazioneUser;
    q.close();
    q.sql().clear();
    // Runs started together all rewrite the user's row, and the later one
    // wins: a conflict only means another run's switch was committed after
    // this transaction began. The statement is run again in a new
    // transaction, which waits for any switch still in progress.
    for (int tentativi = kTentativiCambioDitta;; --tentativi) {
        try {
            tr.setActive(false);
            tr.setActive(true);
            q.sql().clear();
            q.sql() << QStringLiteral("UPDATE UTENTI SET DITTA=") + Letterale(Ditta) + QStringLiteral(" WHERE")
                    << QStringLiteral("CODICE=") + Letterale(Utente);
            q.execSQL();
            tr.commit();
            return true;
        } catch (const fw::DbError& e) {
            try {
                if (tr.inTransaction()) tr.rollback();
            } catch (...) {
            }
            if (e.isLockConflict() && tentativi > 1) continue;
            q.sql().saveToFile(kFileCambioDitta);
            erroreBox(QStringLiteral("Errore interno: impossibile effettuare il cambio ditta. Riprovare"));
            return false;
        }
    }
}

// A company for which the user has no "Archivio" is not one of the user's
// companies (a mistyped code, most likely): the empty path would open
// whatever "archivio.fdb" lies beside the program. Said before anything is
// written, so that UTENTI.DITTA, which the user's other programs and the web
// import follow, keeps the company the user really works in. A user code
// that is no number, or a user database that cannot be read, is left to the
// switch, which reports it as it always has.
bool TOrdiniWebForm::DittaConfigurata(const QString& Ditta)
{
    int utente = 0;
    std::optional<QString> archivio;
    try {
        utente = InteroDaTesto(Utente);
        archivio = PTabX->ParametroQuindal(utente, Ditta, QStringLiteral("Archivio"));
    } catch (...) {
        return true;
    }
    if (archivio && !archivio->trimmed().isEmpty()) return true;
    erroreBox(QStringLiteral("Ditta %1 non configurata per l'utente %2: manca il parametro Archivio")
                  .arg(Ditta, QString::number(utente)));
    return false;
}

// The company database of a wrong or moved "Archivio" has just been created
// empty by the opening chain; another file may hold no company at all. Both
// are told with their path before anything is read or written there.
bool TOrdiniWebForm::ArchivioDellaDitta()
{
    TTabXForm& t = *PTabX;
    bool tabelle = false;
    {
        fw::Query q(t.IBDatabase1.get(), t.IBTransaction1.get());
        q.sql() << QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='TABX'");
        q.open();
        tabelle = !q.isEmpty();
    }
    if (!tabelle)
        erroreBox(QStringLiteral("L'archivio ") + t.IBDatabase1->databaseName()
                  + QStringLiteral(" non contiene le tabelle della ditta: è stato appena creato vuoto oppure non è "
                                   "l'archivio della ditta"));
    return tabelle;
}

bool TOrdiniWebForm::CreaContesto()
{
    DocFCreato = true;
    TTabXForm& t = *PTabX;
    t.SetUserPerNum(InteroDaTesto(Utente));

    auto inserisci = [&](const QString& Tipo, const QString& Nome, const QString& Valore) {
        t.Inserisci(Tipo, Nome, QString(), Valore, QString(), QString(), QString(), QString(), Utente);
    };
    const QString QDL = QStringLiteral("QDL");
    const QString TBX = QStringLiteral("TBX");
    const QString LST = QStringLiteral("LST");

    inserisci(QDL, QStringLiteral("Archivio"), t.CaricaParametro(QStringLiteral("Archivio")));
    inserisci(QDL, QStringLiteral("BinDir"), t.CaricaParametro(QStringLiteral("Directory bin")));
    inserisci(QDL, QStringLiteral("TempDir"), t.CaricaParametro(QStringLiteral("Directory tabelle temporanee")));

    t.IBDatabase1->disconnect();
    if (!t.ConnettiDatabase1(QStringLiteral("Archivio"))) return false;   // its box was shown
    if (!ArchivioDellaDitta()) return false;

    auto tabx = [&](const char* Nome, bool PerUtente) {
        const QString n = QString::fromLatin1(Nome);
        inserisci(TBX, n, t.ValoreTabX(n, PerUtente));
    };
    tabx("StampanteDefaultDoc", true);
    tabx("StampanteOrdC", true);
    tabx("NCopieOrdC", false);
    tabx("StampatoSuVisualizzaORDC", false);
    tabx("SalvaNRigheReport", false);
    inserisci(LST, QStringLiteral("StOrdULST"), t.GetV(QStringLiteral("BinDir")) + QStringLiteral("Report\\ORDU.LST"));
    tabx("AbilitaGenPDFOrdC", false);
    tabx("IDPercorsoPDFOrdC", false);
    tabx("PercorsoParPDFOrdC", false);
    tabx("OffsetPDFOrdC", false);
    inserisci(LST, QStringLiteral("StOrdCLST"), t.GetV(QStringLiteral("BinDir")) + QStringLiteral("Report\\ORDC.LST"));

    DocF = std::make_unique<TDataModuleDocF>(nullptr, PTabX);
    PDocF = DocF.get();
    DittaF = std::make_unique<TDataModuleDittaF>(nullptr, PTabX);   // belongs to this form
    PDocF->SetPDittaF(DittaF.get());

    QueryAux1.setDatabase(t.IBDatabase1.get());
    QueryAux1.setTransaction(t.IBTransaction1.get());

    // The warehouse module could not read its settings (its box was shown).
    return PDocF->Valido;
}

// ---- Settings check ----

bool TOrdiniWebForm::CaricaImpostazioniWeb()
{
    bool Result = true;
    StampaOrdini = PDocF->ValoreTabX(QStringLiteral("WEBSTAMPAORDINI"), true) != QLatin1String("0");
    ImpegnaOrdini = PDocF->ValoreTabX(QStringLiteral("WEBIMPEGNAORDINI"), true) != QLatin1String("0");
    Linea = PDocF->ValoreTabX(QStringLiteral("WEBLINEAORDINI"), true);
    TipoDoc = PDocF->ValoreTabX(QStringLiteral("WEBTIPOORDINI"), true);

    if (Linea.isEmpty()) {
        Result = false;
        avviso(QStringLiteral("Attenzione: non è stata impostata una linea di destinazione per gli ordini ricevuti. "
                              "Andare in Impostazioni - Internet"));
    } else {
        QueryAux1.close();
        QueryAux1.sql().clear();
        QueryAux1.sql() << QStringLiteral("SELECT * FROM LINEE WHERE NOME=") + Letterale(Linea);
        QueryAux1.open();
        if (QueryAux1.isEmpty()) {
            Result = false;
            avviso(QStringLiteral("Attenzione: non è stata impostata una linea di destinazione per gli ordini ricevuti valida (")
                   + Linea + QStringLiteral("). Verificare in Impostazioni - Internet"));
        }
    }
    if (Result && TipoDoc.isEmpty()) {
        Result = false;
        avviso(QStringLiteral("Attenzione: non è stata impostato un tipo documento di destinazione per gli ordini ricevuti. "
                              "Andare in Impostazioni - Internet"));
    }
    if (Result) {
        QueryAux1.close();
        QueryAux1.sql().clear();
        QueryAux1.sql() << QStringLiteral("SELECT * FROM TIPIDOC")
                        << QStringLiteral("WHERE (TIPODOCUMENTO=") + Letterale(TipoDoc) + QStringLiteral(")")
                        << QStringLiteral("AND(LINEA=") + Letterale(Linea) + QStringLiteral(")");
        QueryAux1.open();
        if (QueryAux1.isEmpty()) {
            Result = false;
            avviso(QStringLiteral("Attenzione: non è stato impostato un tipo documento di destinazione per gli ordini ricevuti valido (")
                   + TipoDoc + QStringLiteral("). Verificare in Impostazioni - Internet"));
        }
    }
    QueryAux1.close();
    return Result;
}

// ---- Run lock ----

void TOrdiniWebForm::RiavviaTransazione()
{
    fw::Transaction* tr = QueryAux1.transaction();
    tr->setActive(false);
    tr->setActive(true);
}

namespace {

const QString kSemaforoWhere = QStringLiteral("WHERE ((DLL='VelkoWeb.dll')");
const QString kSemaforoAnd = QStringLiteral("AND(OPERAZIONE='Scarica ordini'))");

} // namespace

// The run lock is taken on IBTransaction1 (a snapshot that does not wait).
// Several rows (left by a take that was not atomic) are one lock: free when
// every row is released ("0") or older than 15 minutes. The take that goes
// on is always the one that deletes the rows: of two runs that both find the
// lock free, the second delete of a row is an update conflict, so exactly one
// of them goes on. An empty table has nothing to delete, so a released row
// is put in first (it takes nothing) and the table read again: two runs that
// both found it empty then both see a row to delete. A conflict with another
// run's write means that run is taking the lock right now: busy. Any other
// error is dumped to "errore.sql" and goes on to the caller, so a broken
// lock table is shown instead of passing for busy.
bool TOrdiniWebForm::AcquisisciSemaforo()
{
    IniziaPresa();
    while (AvanzaPresa()) {
    }
    return SemaforoAcquisito();
}

void TOrdiniWebForm::IniziaPresa()
{
    m_oraSemaforo.clear();
    m_oraPresa.clear();
    m_passo = PassoPresa::Leggi;
}

bool TOrdiniWebForm::AvanzaPresa()
{
    const std::optional<PassoPresa> dopo = PassoSemaforo([&]() -> std::optional<PassoPresa> {
        fw::Transaction* tr = QueryAux1.transaction();
        switch (m_passo) {
        case PassoPresa::Leggi:
            switch (LeggiSemaforo()) {
            case StatoSemaforo::Occupato: return PassoPresa::Rinuncia;
            case StatoSemaforo::Libero: return PassoPresa::Prendi;
            case StatoSemaforo::Assente: return PassoPresa::Segna;
            }
            break;
        case PassoPresa::Segna:
            ScriviRigaSemaforo(QStringLiteral("0"), fw::platform::Clock::now().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")));
            return PassoPresa::ConfermaSegna;
        case PassoPresa::ConfermaSegna:
            tr->commitRetaining();
            return PassoPresa::Rileggi;
        case PassoPresa::Rileggi:
            // Still no row: another run is in the middle of its take.
            return LeggiSemaforo() == StatoSemaforo::Libero ? PassoPresa::Prendi : PassoPresa::Rinuncia;
        case PassoPresa::Prendi:
            m_oraPresa = fw::platform::Clock::now().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"));
            QueryAux1.close();
            QueryAux1.sql().clear();
            QueryAux1.sql() << QStringLiteral("DELETE FROM SEMAFORI WHERE DLL='VelkoWeb.dll' AND OPERAZIONE='Scarica ordini'");
            QueryAux1.execSQL();
            ScriviRigaSemaforo(QStringLiteral("1"), m_oraPresa);
            return PassoPresa::Conferma;
        case PassoPresa::Conferma:
            tr->commitRetaining();
            m_oraSemaforo = m_oraPresa;
            return PassoPresa::Presa;
        case PassoPresa::Presa:
        case PassoPresa::Rinuncia:
            break;
        }
        return m_passo;
    });
    m_passo = dopo.value_or(PassoPresa::Rinuncia);
    return m_passo != PassoPresa::Presa && m_passo != PassoPresa::Rinuncia;
}

template <typename F>
auto TOrdiniWebForm::PassoSemaforo(F passo) -> decltype(passo())
{
    fw::Transaction* tr = QueryAux1.transaction();
    try {
        return passo();
    } catch (const fw::DbError& e) {
        QueryAux1.close();
        try {
            if (tr && tr->inTransaction()) tr->rollback();
        } catch (...) {
        }
        m_oraSemaforo.clear();
        m_passo = PassoPresa::Rinuncia;
        if (Conflitto(e)) return {};
        QueryAux1.sql().saveToFile(kFileErrore);
        throw;
    }
}

// Reads the rows in a new snapshot, which sees what the others have
// committed until now.
TOrdiniWebForm::StatoSemaforo TOrdiniWebForm::LeggiSemaforo()
{
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql() << QStringLiteral("SELECT STATO, DATAORA FROM SEMAFORI") << kSemaforoWhere << kSemaforoAnd;
    RiavviaTransazione();
    QueryAux1.open();
    bool presente = false;
    bool occupato = false;
    for (QueryAux1.first(); !QueryAux1.eof(); QueryAux1.next()) {
        presente = true;
        if (!SemaforoRigaLibera()) occupato = true;
    }
    QueryAux1.close();
    if (occupato) return StatoSemaforo::Occupato;
    return presente ? StatoSemaforo::Libero : StatoSemaforo::Assente;
}

// The current row of QueryAux1 (STATO, DATAORA) frees the lock: released, or
// held for more than 15 minutes by the reader's clock (a row without a time
// has expired).
bool TOrdiniWebForm::SemaforoRigaLibera()
{
    const fw::Field* stato = QueryAux1.fieldByName(QStringLiteral("STATO"));
    if (!stato->isNull() && stato->asString() == QLatin1String("0")) return true;
    const fw::Field* dataOra = QueryAux1.fieldByName(QStringLiteral("DATAORA"));
    return dataOra->isNull() || fw::platform::Clock::now() > dataOra->asDateTime().addSecs(15 * 60);
}

void TOrdiniWebForm::ScriviRigaSemaforo(const QString& Stato, const QString& Ora)
{
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql() << QStringLiteral("INSERT INTO SEMAFORI(DLL,OPERAZIONE,DATAORA,STATO)VALUES('VelkoWeb.dll',"
                                      "'Scarica ordini','")
                           + Ora + QStringLiteral("','") + Stato + QStringLiteral("')");
    QueryAux1.execSQL();
}

void TOrdiniWebForm::RilasciaSemaforo()
{
    if (m_oraSemaforo.isEmpty()) return;
    const QString ora = m_oraSemaforo;
    m_oraSemaforo.clear();
    m_passo = PassoPresa::Rinuncia;
    fw::Transaction* tr = QueryAux1.transaction();
    const QString cast = QStringLiteral("CAST('") + ora + QStringLiteral("' AS TIMESTAMP)");
    try {
        RiavviaTransazione();
        // Released rows that a race on an empty table left beside ours go
        // while ours is still held, so that one row remains.
        QueryAux1.close();
        QueryAux1.sql().clear();
        QueryAux1.sql() << QStringLiteral("DELETE FROM SEMAFORI") << kSemaforoWhere << kSemaforoAnd
                        << QStringLiteral("AND(STATO='0')AND EXISTS(SELECT 1 FROM SEMAFORI S")
                        << QStringLiteral("WHERE (S.DLL='VelkoWeb.dll')AND(S.OPERAZIONE='Scarica ordini')")
                        << QStringLiteral("AND(S.STATO='1')AND(S.DATAORA=") + cast + QStringLiteral("))");
        QueryAux1.execSQL();
        QueryAux1.sql().clear();
        // Only our own lock: a run that took the row over after it expired keeps it.
        QueryAux1.sql() << QStringLiteral("UPDATE SEMAFORI SET STATO='0'")
                        << QStringLiteral("WHERE ((DLL='VelkoWeb.dll')")
                        << QStringLiteral("AND(OPERAZIONE='Scarica ordini'))")
                        << QStringLiteral("AND(STATO='1')AND(DATAORA=") + cast + QStringLiteral(")");
        QueryAux1.execSQL();
        tr->commitRetaining();
    } catch (...) {
        try {
            if (tr && tr->inTransaction()) tr->rollback();
        } catch (...) {
        }
        QueryAux1.sql().saveToFile(kFileErrore);
        // Every run of the next 15 minutes will find the lock held and end
        // silently: this run did not end as it should.
        m_fallita = true;
    }
}

// ---- The run ----

void TOrdiniWebForm::Fallisce(const QString& testo)
{
    m_fallita = true;
    erroreBox(testo);
}

// A company database set read-only would make every run fail without a
// word (the lock cannot be written): said once, and nothing is tried.
bool TOrdiniWebForm::ArchivioInSolaLettura()
{
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql() << QStringLiteral("SELECT MON$READ_ONLY FROM MON$DATABASE");
    QueryAux1.open();
    const bool solaLettura = !QueryAux1.isEmpty() && QueryAux1.field(0)->asInteger() == 1;
    QueryAux1.close();
    if (solaLettura)
        Fallisce(QStringLiteral("L'archivio della ditta è in sola lettura: impossibile ricevere gli ordini web"));
    return solaLettura;
}

bool TOrdiniWebForm::ScaricaOrdini()
{
    if (ArchivioInSolaLettura()) return false;
    if (!AcquisisciSemaforo()) return false;
    bool ok = false;
    try {
        ok = RiceviOrdini();
    } catch (...) {
        RilasciaSemaforo();
        throw;
    }
    RilasciaSemaforo();
    return ok;
}

// Calls the import library; true with its "first;last" text when it
// brought in at least one order.
bool TOrdiniWebForm::ImportaOrdini(QString& Risultato)
{
    int Count = 0;
    // One spare byte: a terminating zero written by the library stays inside.
    QByteArray Buffer(LunghezzaRisultato + 1, '\0');
    fw::platform::Library lib;
    if (!lib.load(kVelkoWeb)) {
        Fallisce(QStringLiteral("Non trovato file VelkoWeb.dll"));
        return false;
    }
    try {
        if (auto f = lib.function<TImportOrdiniWebE>("ImportOrdiniWebE")) Count = f(PTabX->GetNumUser(), Buffer.data());
        else m_fallita = true;   // a library without the import imports nothing, silently
        if (!lib.release()) throw std::runtime_error("release");
    } catch (...) {
        Fallisce(QStringLiteral("Errore nell'accesso a VelkoWeb.dll"));
        return false;
    }
    if (Count == 0) return false;   // nothing imported
    // A count that is negative or more than the buffer holds, or a text that
    // names no orders: what was imported cannot be handled.
    Risultato = Count < 0 || Count > LunghezzaRisultato ? QString() : fw::fromWin1252(Buffer.constData(), Count);
    static const QRegularExpression forma(QStringLiteral("^\\d{1,10};\\d{1,10}$"));
    if (forma.match(Risultato).hasMatch()) return true;
    m_fallita = true;
    return false;
}

bool TOrdiniWebForm::RiceviOrdini()
{
    QString Risultato;
    if (fw::ui::terminazioneRichiesta()) return false;
    bool ok = ImportaOrdini(Risultato);
    if (!ok || !(StampaOrdini || ImpegnaOrdini)) return ok;

    const QString Da = EstraiCampoW(Risultato, 1, QStringLiteral(";"));
    const QString A = EstraiCampoW(Risultato, 2, QStringLiteral(";"));

    RiavviaTransazione();
    QueryAux1.close();
    QueryAux1.sql().clear();
    QueryAux1.sql() << QStringLiteral("SELECT ID FROM ORDC")
                    << QStringLiteral("WHERE (LINEA=") + Letterale(Linea) + QStringLiteral(")")
                    << QStringLiteral("AND(TIPODOCUMENTO=") + Letterale(TipoDoc) + QStringLiteral(")")
                    << QStringLiteral("AND(RIFNUMWEB IS NOT NULL)")
                    << QStringLiteral("AND(ID>='") + Da + QStringLiteral("')AND(ID<='") + A + QStringLiteral("')");
    QueryAux1.open();
    QueryAux1.first();
    if (QueryAux1.eof()) return false;
    // The IDs are taken first: printing may end the transaction the query is on.
    QStringList ids;
    for (; !QueryAux1.eof(); QueryAux1.next()) ids << QueryAux1.fieldByName(QStringLiteral("ID"))->asString();

    qsizetype fatti = 0;
    while (ok && fatti < ids.size() && !fw::ui::terminazioneRichiesta()) {
        const QString& ID = ids[fatti++];
        if (StampaOrdini) StampaOrdine(ID);
        if (ImpegnaOrdini) ok = ImpegnaOrdine(ID);
    }
    // A stock commitment that failed, or a signal, stops the orders still to
    // handle; no later run takes them up, so they are named.
    const QStringList lasciati = ids.mid(fatti);
    if (!lasciati.isEmpty()) {
        if (ok) m_segnale = fw::ui::segnaleTerminazione();
        OrdiniLasciati(lasciati);
    }
    if (!ok) m_fallita = true;
    return ok;
}

// One line, also on the error stream when the boxes are shown on a display
// (without one, or once a signal came, the box itself goes there).
void TOrdiniWebForm::OrdiniLasciati(const QStringList& IDs)
{
    const QString testo = QStringLiteral("Ricezione interrotta: ordini web importati e lasciati né stampati né impegnati (ID ")
                          + IDs.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (fw::ui::boxInterattivi()) std::fprintf(stderr, "[%s] %s\n", qPrintable(Titolo), qPrintable(testo));
    erroreBox(testo);
}

void TOrdiniWebForm::StampaOrdine(const QString& ID)
{
    // A hidden print form per order; its outcome does not change the run.
    TStOrdCForm StOrdCForm(QCoreApplication::instance(), PDocF, ID);
    StOrdCForm.ButtonStampaClick();
    StOrdCForm.EliminaTabelle();
}

bool TOrdiniWebForm::ImpegnaOrdine(const QString& ID)
{
    bool ok = true;
    fw::platform::Library lib;
    if (!lib.load(kVelkoElab)) {
        erroreBox(QStringLiteral("Non trovato il file VelkoElab.dll"));
        return false;
    }
    auto f = lib.function<TAnteImpegnoArticoliOrdCAuto>("AnteImpegnoArticoliOrdCAuto");
    if (!f) {
        ok = false;
        erroreBox(QStringLiteral("Non trovata funzione AnteImpegnoArticoliOrdCAuto nel file VelkoElab.dll"));
    }
    if (ok) {
        try {
            f(PTabX->GetNumUser(), InteroDaTesto(ID));
        } catch (...) {
            ok = false;
            erroreBox(QStringLiteral("Errore nell'accesso alla DLL esterna per l'impegno di magazzino"));
        }
    }
    bool rilasciata = false;
    try {
        rilasciata = lib.release();
    } catch (...) {
    }
    if (!rilasciata) {
        ok = false;
        erroreBox(QStringLiteral("Errore interno nella DLL esterna per l'impegno di magazzino"));
    }
    return ok;
}
