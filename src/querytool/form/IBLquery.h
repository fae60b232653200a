#pragma once
// The query form: the definition rows of one query over a main table, the
// editing commands of the definition view, the run into the answer, the
// answer view's grouping codes and one-row view, the history of definitions
// and appearance. It works without a window; TIBLQueryView shows it.
#include "querytool/engine/Definizione.h"
#include "querytool/engine/IBFquer.h"
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TMemoryData;
class TTabXForm;
class QObject;
namespace fw {
class Database;
class Query;
class Table;
class Transaction;
class Field;
}

// What the definition and answer commands ask a person. Each returns false
// when cancelled; an empty entry counts as cancelled (so without a display
// the commands change nothing).
struct TDialoghiQuery {
    // Range of values (or dates when Data): lower and upper bound.
    std::function<bool(bool Data, QString& Da, QString& A)> Range;
    // One value (a date when Data).
    std::function<bool(bool Data, QString& Valore)> Valore;
    // Formula: expression and optional name.
    std::function<bool(QString& Espressione, QString& Nome)> Formula;
    // Multi-line condition editor.
    std::function<bool(QString& Testo)> EditorCondizione;
    // The engine form with its memo; true when its "Ok" was pressed.
    std::function<bool(const QStringList& Memo)> MostraMemo;
    // Join dialog: appends its rows to the definition; gets the next alias.
    std::function<bool(TRigheDefinizione& Nuove, const QString& Alias)> AggiungiTabella;
    // Removal dialog: the header Nome of the table to remove.
    std::function<bool(QString& Intestazione)> EliminaTabella;
    // Advanced dialog: returns its command word (empty: cancelled).
    std::function<QString()> ElabAvanzate;
    // Sum dialog over the main table: field and title.
    std::function<bool(QString& Campo, QString& Titolo)> Somma;
    // Sort and totals dialog over the answer's codes.
    std::function<bool(std::array<int, 256>& Codici)> OrdinaTotali;
    // Visible-fields dialog over the definition rows; true when it rewrote them.
    std::function<bool()> CampiVisibili;
    // Lock dialog over the definition rows; true when it changed the lock.
    std::function<bool()> BloccaQuery;
};

// One answer column as the answer view shows it.
struct TColonnaRisposta {
    int Campo = 0;          // field index in the answer
    int Dim = 0;            // display width (characters)
    bool Vis = true;
    QString Titolo;
};

class TIBLQueryForm {
public:
    TIBLQueryForm(QObject* Owner, int Utente, fw::Database* Database, const QString& Ditta, const QString& DirLavoro,
                  const QString& DirBin, fw::Table* Tabella);
    ~TIBLQueryForm();
    TIBLQueryForm(const TIBLQueryForm&) = delete;
    TIBLQueryForm& operator=(const TIBLQueryForm&) = delete;

    // ---- Components ----
    std::unique_ptr<TMemoryData> TabIntTmp;     // definition rows
    std::unique_ptr<fw::Transaction> Transazione;  // the answer's snapshot, read only
    std::unique_ptr<fw::Query> TabRispTmp;      // the answer
    std::unique_ptr<TMemoryData> TabRecTmp;     // one-row view: NomeCampo, Dato
    std::unique_ptr<TMemoryData> TabAspRTmp;    // appearance rows
    std::unique_ptr<TIBFQuerForm> Motore;       // the engine
    TDialoghiQuery Dialoghi;
    QFont FontStampa;
    QColor ColoreStampa{Qt::black};
    // The answer view's "Font" choice, copied into the print dialog once made.
    bool FontRispostaScelto = false;
    QFont FontRisposta;
    QColor ColoreFontRisposta{Qt::black};

    // ---- State ----
    fw::Table* TabellaSorgente = nullptr;
    QString NomeTabellaPrincipale;
    QString Ditta, DirLavoro, DirBin, FileImpostazioni;
    int Utente = 0;
    TTabXForm* PTabX = nullptr;
    bool PossiedeTabX = false;
    fw::Database* Database = nullptr;
    bool ModalitaStorico = false;
    bool SoloRisposta = false;
    int Codice1 = 0;
    double Codice2 = 0;
    int LivelloCatena = 0;
    double CodiceQuerySucc = 0;
    bool EseguiAdAttivazione = false;
    bool UnRecordAdApertura = false;
    int RigaPreimpostata = 0;
    QString CondizionePreimpostata;
    bool Occupato = false;
    bool Bloccata = false;              // query lock
    bool Union = false;
    bool CatenaPresente = false, PrecedenteEsiste = false, SuccessivaEsiste = false;
    bool VistaRisposta = false;         // the answer view is shown
    bool VistaUnRecord = false;
    int Esecuzioni = 0;                 // runs so far: a new one is a new answer
    bool SecondoChiudi = false;         // the answer view's own "&Chiudi" is shown
    bool LayoutStampaCorrente = false;
    int LunghezzaMassimaDato = 0;
    QString AliasCorrente;              // last alias given to a joined table
    QList<TColonnaRisposta> Colonne;    // answer columns in display order
    // Scratch names.
    QString NomeIntTmp, NomeRispTmp, NomeAspRTmp, NomeRecTmp, NomeRigheT, NomeTestaT;

    // ---- Lifecycle ----
    void FormActivate();                // one-time steps run once per opening
    bool ButtonChiudiClick();           // true: the form closes
    void FormClose();
    QString Caption() const { return QStringLiteral("Query - Ditta: ") + Ditta; }
    // Settings of the form: the parameter store with a user, else the
    // company's section of the query tool's settings file.
    void SalvaParametro(const QString& Nome, const QString& Valore);
    QString CaricaParametro(const QString& Nome);
    static QString FileQuindal();

    // ---- Definition view ----
    void DBGrid1KeyUp(int Tasto);       // Qt key code of F3..F10
    void DBGrid1DblClick() { SelezionaRigaInt(); }
    void SelezionaRigaInt();
    void MettiParentesi();
    void InserisciNomeCampo();
    void InserisciRange();
    void InserisciFormule();
    void EditorCondizione();
    void InserisciValore();
    void ButtonSelezionaTuttoClick();
    void ButtonDeselezionaTuttoClick();
    void ButtonAggiungiTClick();
    void ButtonEliminaTClick();
    void ButtonElabAvanzateClick();
    bool ButtonEseguiInterrogazioneClick();   // true when the answer is shown
    void CopiaSqlnelclipboard1Click();
    void Inseriscisommaconraggruppamentocorrente1Click();
    bool Successiva1Click();                  // true when the form ran the query
    bool Precedente1Click();                  // true when the form closes
    bool InModifica() const { return m_modifica; }   // the grid may edit Condizione now
    // Typing into the current row's Condizione (what the grid's editor does).
    void scriviPerTest(const QString& Testo) { scriviCondizione(Testo); }
    static QString MessaggioBloccata() { return QStringLiteral("Attenzione: operazione non possibile, la Query è bloccata!"); }
    static QString MessaggioStorico() { return QStringLiteral("Operazione possibile solo in modalità Archivio Storico"); }

    // ---- Run ----
    bool EseguiQuery();                 // engine run; sets up the answer on success
    // Runs the linked stored queries (none of a grid's query has any).
    std::function<bool()> TestQueryCollegate;
    // Chain steps and the advanced commands, supplied by the chain and
    // dialog parts of the tool; unset, they do nothing.
    std::function<void(bool Chiedi)> PassaAQueryPrecedente;
    std::function<void()> PassaAQuerySuccessiva;
    std::function<void(const QString& Comando)> ComandoAvanzato;
    std::function<void(double Codice)> ModificaStoQuerySucc;

    // ---- Answer view ----
    void SettaFormRisposta();
    void DBGrid2KeyUp(int Tasto, int Colonna);   // Colonna: display index
    void ButtonOrdinaClick();
    void ButtonRitornaQueryClick();
    QString ButtonNumeroRecordClick();           // the message shown
    void MostraUnRecord(bool Attiva);
    void ButtonCappottaClick();
    void VRVisualizza();                // the answer-only layout
    // Text of an answer cell as drawn (numbers by their display digit).
    QString TestoCella(const fw::Field* Campo) const;
    QString TestoValore(int Campo, const QVariant& Valore) const;   // the same for a stored value
    void ColonnaSpostata(int Da, int A);
    // Callbacks of the later print, export and chart commands.
    std::function<void()> Stampa, Esporta, Grafico, SommaRisposta;

    // ---- History ----
    void CheckArchiviStorico();
    void SalvaInterrogazioneSuStorico(int C1, double C2);
    void RecuperaInterrogazionedaStorico(int C1, double C2);
    bool ControllaInterrogazioneSalvata(int C1, double C2);
    void EliminaInterrogazioneDaStorico(int C1, double C2);
    void SalvaAspetto();
    void SalvaAspettoSuStorico(int C1, double C2);
    bool ControllaAspettoSalvato(int C1, double C2);
    void EliminaAspettoDaStorico(int C1, double C2);
    bool EsisteAspettoCompatibile(int C1, double C2);
    void RecuperaAspettodaStorico(int C1, double C2);
    void InizializzaRaggruppa(int C1, double C2);
    void CreaTabAspRTmp();
    void CreaTabStoInt();
    void CreaTabStoAsp();
    bool ValidazioneNuovaRisposta();
    // The key of the current query: 2000 and the chain code above level 0.
    int ChiaveC1() const { return LivelloCatena > 0 ? 2000 : Codice1; }
    double ChiaveC2() const { return LivelloCatena > 0 ? CodiceQuerySucc : Codice2; }

    // Changes the definition rows as the form itself (guards lifted).
    void ModificaRighe(const std::function<void()>& f);
    // Observers of the views.
    std::function<void()> OnCambiamento;

private:
    void ridisegna();
    void cambiaTutti(int Da, int A);
    bool rigaCampo() const;
    QString condizioneCorrente() const;
    QString nomeCorrente() const;
    int mostraCorrente() const;
    QString valoreNumerico(const QString& Testo, bool& Ok) const;
    void scriviCondizione(const QString& Testo, bool Modifica = false);
    fw::FieldType tipoCorrente();
    void colonneBase();
    void applicaOrdinamento();
    void applicaAspetto(const QList<QVariantList>& Righe);
    QList<QVariantList> leggiStorico(const QString& Tabella, int C1, double C2, const QString& Ordine);
    void scriviStorico(const QString& Tabella, int C1, double C2, const QList<QVariantList>& Righe,
                       const QStringList& Campi);
    QList<QVariantList> righeAspetto() const;
    std::unique_ptr<TTabXForm> m_tabX;
    std::unique_ptr<fw::Transaction> m_trStorico;
    fw::Transaction& storico();
    bool m_attivato = false;
    bool m_modifica = false;
};
