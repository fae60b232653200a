#pragma once
// The main form of the reception program. Its creation does the whole
// unattended run: PARAMETRI.INI, the company switch of the configured user,
// the working context (parameter form, cache, company connection, business
// modules), the settings check, the run lock, the web import and the
// per-order print and stock commitment; then it closes itself. It has no
// window: nothing is ever shown but message boxes.
#include "fw/db/Query.h"
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class TTabXForm;
class TDataModuleDocF;
class TDataModuleDittaF;

// Exports of the libraries loaded by name.
extern "C" {
typedef int32_t (*TImportOrdiniWebE)(int32_t Utente, char* Buffer);
typedef int32_t (*TAnteImpegnoArticoliOrdCAuto)(int32_t Utente, int32_t ID);
}

class TOrdiniWebForm : public QObject {
private:
    // Owned objects come first so that they are destroyed last.
    std::unique_ptr<TTabXForm> TabX;
    std::unique_ptr<TDataModuleDocF> DocF;
    std::unique_ptr<TDataModuleDittaF> DittaF;   // the company module belongs to this form

public:
    // Creating the form runs FormCreate (the whole reception) unless
    // EseguiCreazione is false; then the steps can be driven one by one.
    explicit TOrdiniWebForm(QObject* AOwner = nullptr, bool EseguiCreazione = true);
    ~TOrdiniWebForm() override;
    TOrdiniWebForm(const TOrdiniWebForm&) = delete;
    TOrdiniWebForm& operator=(const TOrdiniWebForm&) = delete;

    static const QString Titolo;          // "Ricezione Ordini Web"
    static const int LunghezzaRisultato;  // characters the import library may write

    // ---- Components ----
    QString Caption;
    QString Label1;      // label text (teal, Tahoma)
    fw::Query QueryAux1; // company database, IBTransaction1 of the parameter form

    // ---- State ----
    TDataModuleDocF* PDocF = nullptr;
    TTabXForm* PTabX = nullptr;
    QString Utente;
    QString Linea;
    QString TipoDoc;
    bool DocFCreato = false;
    bool TabXCreato = false;
    bool StampaOrdini = false;
    bool ImpegnaOrdini = false;

    // ---- Handlers ----
    void FormCreate();
    void FormClose();
    void Close();                 // runs FormClose once
    bool Chiuso() const { return m_chiuso; }
    // The program's exit status after the run: 1 when it could not do its
    // work (start-up file, company switch or a company the user has no
    // "Archivio" for, databases, settings, lock table, import library, stock
    // commitment, lock release, any error that ended it); 128 + the signal's
    // number when SIGTERM or SIGINT stopped it with imported orders still to
    // handle; else 0 (orders handled, nothing to import, lock held by another
    // run, a signal before the import or after the last order).
    int CodiceUscita() const { return m_fallita ? 1 : m_segnale ? 128 + m_segnale : 0; }

    // ---- Start-up steps, in the order FormCreate runs them ----
    // PARAMETRI.INI in the program folder; false after its box.
    bool LeggiParametriIni(QString& Ditta);
    // Creates the parameter form and writes Ditta into the user's UTENTI row.
    // False after its box when the user has no "Archivio" for Ditta: then
    // nothing is written.
    bool CambiaDitta(const QString& Ditta);
    // Current user, parameter cache, company connection, business modules,
    // QueryAux1 bound. False when the company database could not be opened
    // or holds no company tables, or the warehouse settings could not be read
    // (their boxes were shown).
    bool CreaContesto();

    // ---- Reception run ----
    bool CaricaImpostazioniWeb();
    bool AcquisisciSemaforo();
    // The take, one database step at a time (AcquisisciSemaforo runs them
    // all; a test can interleave two runs step by step).
    enum class StatoSemaforo { Assente, Libero, Occupato };
    enum class PassoPresa { Leggi, Segna, ConfermaSegna, Rileggi, Prendi, Conferma, Presa, Rinuncia };
    void IniziaPresa();
    // Runs the next step; false once the take has ended (taken or given up).
    bool AvanzaPresa();
    PassoPresa ProssimoPasso() const { return m_passo; }
    bool ScaricaOrdini();
    // Gives the run lock back when this run holds it; never throws.
    void RilasciaSemaforo();
    bool SemaforoAcquisito() const { return !m_oraSemaforo.isEmpty(); }

private:
    void Fallisce(const QString& testo);   // the error box, and the run failed
    bool DittaConfigurata(const QString& Ditta);
    bool ArchivioDellaDitta();
    void OrdiniLasciati(const QStringList& IDs);
    bool ArchivioInSolaLettura();
    bool RiceviOrdini();
    bool ImportaOrdini(QString& Risultato);
    void StampaOrdine(const QString& ID);
    bool ImpegnaOrdine(const QString& ID);
    void RiavviaTransazione();
    bool SemaforoRigaLibera();
    StatoSemaforo LeggiSemaforo();
    void ScriviRigaSemaforo(const QString& Stato, const QString& Ora);
    template <typename F>
    auto PassoSemaforo(F passo) -> decltype(passo());

    QString m_oraSemaforo;   // DATAORA written when this run took the lock
    QString m_oraPresa;      // DATAORA of the row the take is writing
    PassoPresa m_passo = PassoPresa::Rinuncia;
    bool m_chiuso = false;
    bool m_fallita = false;   // the run could not do its work
    int m_segnale = 0;        // the signal that stopped the order loop
};
