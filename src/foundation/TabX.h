#pragma once
// The program's context object: current user and company, the user database,
// up to four company-side connections, the in-memory parameter cache and the
// parameter, TABX and generator operations. It has no window of its own.
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class QWidget;
class QAbstractButton;

namespace fw {
class Database;
class Transaction;
class Query;
class DataSet;
}
namespace fw::platform { class Library; }

class TTabXForm {
public:
    // Modo: 0 users and parameters in the user database, 1 in INI files,
    // 3 nowhere (no user database is opened). AOwner, when a widget, owns the
    // server prompt of the opening chain; the creator frees the object.
    explicit TTabXForm(QObject* AOwner = nullptr, quint8 Modo = 0);
    ~TTabXForm();
    TTabXForm(const TTabXForm&) = delete;
    TTabXForm& operator=(const TTabXForm&) = delete;

    // ---- Components ----
    // Cache: Codice, Tipo, Nome, Numero, Testo, Data, Memo, Livello1, Livello2, Utente.
    std::unique_ptr<fw::DataSet> MemTabX;
    // Company database and its default transaction (concurrency, nowait).
    std::unique_ptr<fw::Database> IBDatabase1;
    std::unique_ptr<fw::Transaction> IBTransaction1;
    std::unique_ptr<fw::Database> IBDatabase2;
    std::unique_ptr<fw::Transaction> IBTransaction2;
    std::unique_ptr<fw::Database> IBDatabase3;
    std::unique_ptr<fw::Transaction> IBTransaction3;
    std::unique_ptr<fw::Database> IBDatabase4;
    std::unique_ptr<fw::Transaction> IBTransaction4;
    // User database.
    std::unique_ptr<fw::Database> IBDatabaseUser;
    std::unique_ptr<fw::Transaction> TransazioneUser;
    // Shared query on the user database (user look-ups, parameter store).
    std::unique_ptr<fw::Query> QueryQuindal;

    // ---- User context ----
    void SetUserPerNum(int Num);
    void SetUserPerNome(const QString& Nome);
    int GetNumUser() const { return NumUser; }
    QString GetNomeUser() const { return NomeUser; }
    QString GetPasswordUser() const { return PasswordUser; }
    QString GetDitta() const { return Ditta; }          // current company code
    quint8 GetModo() const { return Modo; }
    void CaricaUser(QStringList& List);
    bool VerificaPasswordUser(const QString& Nome, const QString& Password);
    QString LeggiPasswordUser(const QString& Nome);
    int CodiceUserPerNome(const QString& Nome);
    QString DittaUserPerNome(const QString& Nome);
    QString NomeUserPerNum(int Num);

    // ---- Parameter cache (MemTabX) ----
    void Inserisci(const QString& Tipo, const QString& Nome, const QString& Numero, const QString& Testo,
                   const QString& Data, const QString& Memo, const QString& Livello1, const QString& Livello2,
                   const QString& Utente);
    QString GetV(const QString& Nome);
    QString GetM(const QString& Nome);
    bool SetV(const QString& Nome, const QString& Valore);
    bool SetM(const QString& Nome, const QString& Valore);

    // ---- Connections: path from the cached value Nome; false (after the
    // "Errore apertura archivio" box) when the database could not be opened.
    bool ConnettiDatabase1(const QString& Nome);
    bool ConnettiDatabase2(const QString& Nome);
    bool ConnettiDatabase3(const QString& Nome);
    bool ConnettiDatabase4(const QString& Nome);

    // ---- Small operations ----
    void SettaFileIni(const QString& Sezione, const QString& Chiave, const QString& Valore);
    void IniScriptForm(const QString& Progetto, const QString& ScriptForm, const QString& Forza,
                       const QString& Script, const QString& Utente, const QString& Contesto);
    bool AvviaFunzXDll(const QString& NomeDll, const QString& NomeFunzione, int Valore);
    void SetVerde(const QString& Percorso);
    void SetRosso(const QString& Percorso);
    QString GetVerde() const { return PercorsoVerde; }
    QString GetRosso() const { return PercorsoRosso; }
    void CaricaQuindal();

    // ---- Parameter store ----
    void CaricaParametro(const QString& Parametro, QString& Valore);
    QString CaricaParametro(const QString& Parametro);     // empty when missing
    // Mode 0: one user's parameter in one company, read from TABQUINDAL
    // whoever is current; nullopt when the user has no such row.
    std::optional<QString> ParametroQuindal(int Utente, const QString& Intestazione, const QString& Parametro);
    void ScriviParametroQuindal(const QString& Intestazione, const QString& Parametro, const QString& Valore);
    void SettaParametro(const QString& Parametro, const QString& Valore);
    void ScriviQuindal(int NumeroUtente);

    // ---- TABX (company database, IBDatabase1 / IBTransaction1) ----
    QString ValoreTabX(const QString& Nome, bool PerUtente, QString& Valore);
    QString ValoreTabX(const QString& Nome, bool PerUtente = false);
    QString ValoreMTabX(const QString& Nome, bool PerUtente, QString& Valore);
    QString ValoreMTabX(const QString& Nome, bool PerUtente = false);
    bool SettaValoreTabX(const QString& Nome, const QString& Valore, bool PerUtente);
    bool SettaValoreMTabX(const QString& Nome, const QString& Valore, bool PerUtente);
    bool VerificaEsistenzaInTabX(const QString& Progetto, const QString& Situazione, const QString& Nome);
    bool AggiungiParametroInTabX(const QString& Progetto, const QString& Situazione, const QString& Nome,
                                 const QString& Numero, const QString& Testo, const QString& Data,
                                 const QString& Memo, const QString& Livello1, const QString& Livello2);
    bool ScriviParametroInTabX(const QString& Progetto, const QString& Situazione, const QString& Nome,
                               const QString& Numero, const QString& Testo, const QString& Data,
                               const QString& Memo);
    void CaricaParametroDaTabX(const QString& Progetto, const QString& Situazione, const QString& Nome,
                               const QString& Numero = QString(), const QString& Testo = QString(),
                               const QString& Data = QString(), const QString& Memo = QString());
    void AggiornaParametriTabX();

    // Next value of generator Nome on IBDatabase1 (decimal text); a missing
    // generator raises fw::DbError.
    QString ValoreGeneratore(const QString& Nome, QString& Valore);
    QString ValoreGeneratore(const QString& Nome);

    bool ScritturaHandleDiApertura(const QString& IdFinestra, const QString& Handle);
    int ProfiloSicurezzaUtente();

    // Prints Dataset through the print library "StCb.dll"
    // (ShowStCb11FormD for a database query, ShowStCb11MemFormD otherwise).
    // The exports take (fw::DataSet** dataset, TTabXForm** form).
    void LanciaStampaConDll(const QString& Titolo, const QString& NomeReport, fw::DataSet*& Dataset);

    // The user's INI file (modes 1 and SettaFileIni).
    QString FileIniUtente() const;

    // ---- Editing helpers for a table-maintenance form ----
    // Dataset: a database query or table whose key is its first field.
    // Posizione: saved record number; Riposiziona: 1 when one was saved.
    // Pulsante: the status button (property "Tag" 1 = unsaved changes; its
    // icon loaded from the red or the green glyph file). It may be null.
    void ChiudiTransazione(fw::DataSet* Dataset, int& Posizione, QAbstractButton* Pulsante, quint8& Riposiziona);
    void AggiornaTabella(fw::DataSet* Dataset, int Posizione, quint8 Riposiziona);
    void ChiudiTransEAggiorna(fw::DataSet* Dataset, int& Posizione, QAbstractButton* Pulsante, quint8& Riposiziona);
    void NuovoIntSuLast(fw::DataSet* Dataset, int& Posizione, QAbstractButton* Pulsante, quint8& Riposiziona);
    // Tabella: the table whose key maximum is read.
    void NuovoIntSuMax(fw::DataSet* Dataset, const QString& Tabella, int& Posizione, QAbstractButton* Pulsante,
                       quint8& Riposiziona);
    void NuovoIntSuGeneratore(fw::DataSet* Dataset, const QString& Generatore, int& Posizione,
                              QAbstractButton* Pulsante, quint8& Riposiziona);
    void NuovoIntSuGenSQL(fw::DataSet* Dataset, const QString& Generatore, const QString& Tabella, int& Posizione,
                          QAbstractButton* Pulsante, quint8& Riposiziona);
    void Annulla(fw::DataSet* Dataset, int& Posizione, QAbstractButton* Pulsante, quint8& Riposiziona);
    bool Elimina(fw::DataSet* Dataset, int& Posizione, QAbstractButton* Pulsante, quint8& Riposiziona);
    void Azzera(fw::DataSet* Dataset, const QString& Tabella, int& Posizione, QAbstractButton* Pulsante,
                quint8& Riposiziona);
    void Chiudi(fw::DataSet* Dataset, QAbstractButton* Pulsante);
    void AggiornamentoDaPulsante(fw::DataSet* Dataset, int& Posizione, QAbstractButton* Pulsante, quint8& Riposiziona);
    // Before-edit probe: takes the record's write lock; another connection
    // editing it makes the edit fail with a warning (fw::AbortError).
    void EventoBeforeEditDataSet(fw::DataSet* Dataset, QAbstractButton* Pulsante, const QString& Tabella);
    // Generators of the company database (IBDatabase1).
    bool CreaGeneratore(const QString& Nome);
    bool SetGeneratore(const QString& Nome, const QString& Valore);
    bool CheckGeneratore(const QString& Nome);
    static int TagPulsante(const QAbstractButton* Pulsante);

private:
    bool ConnettiDatabase(fw::Database& Db, const QString& Nome);
    void SegnaPulsante(QAbstractButton* Pulsante, bool Modificato);
    bool TrovaVoce(const QString& Nome);
    void CaricaUtentiIni(QStringList& List);
    QString CartellaEseguibile() const;
    void CreaTabScript();

    int NumUser = 0;
    QString NomeUser;
    QString PasswordUser;
    quint8 Modo = 0;
    QString Ditta;
    QString PercorsoVerde;
    QString PercorsoRosso;
    int Riservato = 0;     // kept for layout; unused
    std::vector<std::unique_ptr<fw::platform::Library>> LibrerieCaricate;   // AvviaFunzXDll keeps them loaded
};

// Exports of the print library called by LanciaStampaConDll.
extern "C" {
typedef void (*TShowStCb11FormD)(fw::DataSet** Dataset, TTabXForm** TabX);
}
