#pragma once
// The data-aware grid: rows of a query, a table or an in-memory dataset with
// a search on the current column (F5, timed while typing), cancel (F6), the
// query tool (F8), half width (F9), title double-click sorting and a column
// layout stored per situation, user and project in the settings database.
//
// Hosting: create it, set the properties (PopupMenu too, when the host has
// one), call Loaded(), then SetSorgenteDati(dataset) before the dataset
// opens. A query grid also needs SQLIniziale (the query text every search
// and sort starts from) and the same text in the query. Cells are edited
// through the model; a host that only browses sets Modello()->readOnly.
#include "foundation/grid/DGXGridSQL.h"
#include "foundation/grid/RDGXGrid.h"
#include "fw/data/DataSet.h"
#include <QPointer>
#include <optional>
#include <QTableView>
#include <functional>

class QMenu;
class QAction;
class QTimer;
class QDialog;
class TRDGXGridForm;
class TPDGXGridForm;
class TMemoryData;
namespace fw {
class Database;
class Query;
class Table;
class Transaction;
}
namespace fw::ui { class DataSetModel; }
namespace fw::platform { class LocalTable; }

class TDGXGrid;
// The query tool's entry, registered by the query tool at start-up.
using TApriQueryGriglia = std::function<void(TDGXGrid& Griglia)>;

// The columns of the answer of a query text (prepared, not run); none when
// the server refuses the text.
std::optional<QStringList> campiDelTesto(fw::Database* Db, const QStringList& Testo);

// One column as the grid shows it, in display order.
struct TColonnaGriglia {
    QString NomeCampo;
    int Larghezza = 64;
    QString Titolo;
    qint64 Colore = 0;              // 0: default
    qint64 ColoreTitolo = -1;       // -1: default title colour
    bool Visibile = true;
};

class TDGXGrid : public QTableView, public fw::DataSetObserver {
    Q_OBJECT
public:
    explicit TDGXGrid(QWidget* Owner = nullptr);
    ~TDGXGrid() override;

    // ---- Published properties ----
    QStringList SQLIniziale;
    bool TabellaPiccola = false;
    QString TabellaAspettoGriglia;          // empty: "STOASP1"
    fw::Database* DatabaseImpostazioni = nullptr;
    int Situazione = 0;
    int Utente = 0;
    int TipoTabella = 0;                    // 0 query, 1 table, 2 in-memory; set by SetSorgenteDati
    int CodiceProgetto = 0;
    QString TabellaPosizioneFinestre;       // empty: "STOPOS1"
    QString TabellaAspettoGriglie;          // empty: "SETGRID"
    qint64 ColoreRecordSelezionato() const { return m_coloreRecordSelez; }
    QString CampiIndicizzati;
    fw::DataSet* SorgenteDati() const { return m_ds; }
    void SetSorgenteDati(fw::DataSet* Dataset);
    bool OrderBy = true;
    std::function<void(TDGXGrid*)> OnInizioRicerca, OnFineRicerca;
    fw::platform::LocalTable* TabellaAppoggio = nullptr; // scratch table of the query tool
    QStringList CampiPersonalizzati, CampiPersonalizzatiDecodifica;
    QMenu* PopupMenu = nullptr;             // the host's menu, set before Loaded()
    // Texts for the query tool (empty unless the host sets them).
    QString DirectoryBin, FileImpostazioni, SezioneImpostazioni, DirectoryLavoro;

    // ---- Life ----
    void Loaded();                          // builds the menu, clears the sort state

    // ---- Commands ----
    void RicercaCampoCorrente();            // F5
    void AnnullaRicerca();                  // F6
    void Query();                           // F8
    void DimezzaLarghezzaColonna();         // F9
    void PersonalizzaGriglia();
    void AspettoBase();
    void RicercaTuttiICampi();
    void EseguiRicerca();
    void FiltraRecord(fw::DataSet& Dataset, bool& Accept);
    void AbilitaVociMenu();

    // ---- Sort and appearance ----
    // Double-click on the title of display column Colonna, Ctrl held or not.
    void DblClickTitolo(int Colonna, bool Ctrl);
    void ScambiaStatoOrdinamento();
    void SalvaAspettoGriglia();
    void CaricaAspettoGriglia();
    void ApplicaOrdinamento();
    void ColoraTitoli();
    void CaricaPosizioneFinestra(TRDGXGridForm& Form);
    void SalvaPosizioneFinestra(TRDGXGridForm& Form);

    // ---- State the host and the query tool read ----
    const TStatoOrdinamento& StatoOrdinamento() const { return m_ordine; }
    QString CondizioneRicerca() const { return m_condizione; }
    QString NomeTabella() const { return m_nomeTabella; }
    QString CampoRicerca() const { return m_campoRicerca; }
    bool AbilitaTimerRic() const { return m_timerRic; }
    bool AbilitaRicF5Sempre() const { return m_ricF5Sempre; }
    qint64 ColoreCampiIndic() const { return m_coloreIndic; }
    qint64 ColoreCampoOrd() const { return m_coloreOrd; }
    QTimer* TimerRicerca() const { return m_timer; }
    TRDGXGridForm* DialogoRicerca() const { return m_dialogo; }
    QMenu* Menu() const { return m_menu; }
    QList<QAction*> Voci() const { return m_voci; }
    fw::ui::DataSetModel* Modello() const { return m_model; }
    // Columns in display order, as shown now.
    QList<TColonnaGriglia> Colonne() const;
    int ColonnaCorrente() const;            // display index; -1 when none
    fw::Field* CampoColonna(int Colonna) const;
    void SetColonnaCorrente(int Colonna);
    qint64 ColoreTitolo(int Colonna) const; // -1: default

    // The query tool registers here at start-up; empty: "Query" stays disabled.
    static void RegistraApriQuery(TApriQueryGriglia f);
    static bool QueryRegistrata();
    // How the grid shows its modal dialogs (search, editor, warning). Empty:
    // exec(), or nothing without a display (the dialog ends as cancelled).
    static void SetEsecuzioneDialogo(std::function<void(QDialog&)> f);

    // DataSetObserver
    void activeChanged(fw::DataSet*) override;
    void dataSetDestroyed(fw::DataSet*) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    QModelIndex moveCursor(CursorAction Azione, Qt::KeyboardModifiers Modificatori) override;

private:
    friend class ModelloGriglia;
    void costruisciMenu();
    void protetto(const std::function<void()>& Comando);
    void protetto(void (TDGXGrid::*Comando)());
    void staccaDataSet();
    void riavviaTimerRicerca();
    bool tastoRicerca(QKeyEvent* k);
    void cambiaRicercaTuttiICampi();
    void ripristinaQuery();
    // Reopens the query on Testo; CampoOrdine: the field a search orders it by.
    void riapriQuery(const QStringList& Testo, const QString& CampoOrdine = QString());
    void avviaRicerca();
    void fineRicerca();
    bool guardiaIndicizzato(const QString& Campo);
    bool ordinabile(const QString& Campo) const;
    QString espressioneCampo(const QString& Campo) const;
    QString nomeSQLOrdinamento(fw::Field* f) const;
    QString nomeSQL(const QString& Campo, const QString& Origine) const;
    bool campoNelRisultato(const QString& Campo, const QStringList& Testo);
    void coloraTitoliOrdinamento();
    void coloraOrdinati();
    void leggiImpostazioni();
    void leggiIndici();
    void eseguiDialogo(QDialog& d);
    fw::Database* databaseImpostazioni() const;
    fw::Database* databaseDati() const;
    QString tabellaAspetto() const;
    QStringList righeChiave() const;
    void allineaColonne();                  // after a model reset
    void applicaColonne();
    void leggiColonneDallaVista();
    int colonnaDelCampo(const QString& Campo) const;
    int larghezzaBase(fw::Field* f) const;

    fw::DataSet* m_ds = nullptr;
    fw::Query* m_query = nullptr;
    fw::Table* m_table = nullptr;
    TMemoryData* m_mem = nullptr;
    fw::Event<fw::DataSet&> m_beforeOpenTenuto, m_afterOpenTenuto;
    fw::ui::DataSetModel* m_model = nullptr;
    QTimer* m_timer = nullptr;
    QMenu* m_menu = nullptr;
    QMenu* m_menuProprio = nullptr;
    QList<QAction*> m_voci;                 // F5, F6, F7, F8, F9, Personalizza
    QPointer<TRDGXGridForm> m_dialogo;
    TPDGXGridForm* m_editor = nullptr;
    QString m_captionTenuta;

    QString m_campoRicerca, m_espressioneRicerca;
    QString m_condizione;                   // last condition line of a search
    // The field a search ordered the query's rows by ("Cresc."/"Decres."):
    // while that order holds, its title is the sorted one, not the stored sort's.
    QString m_campoOrdineRicerca;
    QStringList m_testoOrdineRicerca;       // the text that search opened
    QStringList m_ordineAggiunto;           // ORDER BY lines the before-open step appended
    QString m_testoRicerca;
    bool m_upper = true;
    int m_tipoRicerca = 0;
    int m_tipoOrdinamento = 1;
    QString m_data1, m_data2;
    QMetaObject::Connection m_connTesto;    // text edit -> timed search
    bool m_gestoriTesto = true;             // text edit keys handled by the grid
    int m_colonnaCorrente = 0;
    bool m_filtroInRicerca = false;         // the filter's choices are current
    struct {                                // what the filter handler keeps between records
        const fw::DataSet* dataset = nullptr;
        int indice = -1;
        QString campo, nome, testo, T;
        bool upper = true;
    } m_filtro;
    QString m_nomeTabella;

    qint64 m_coloreRecordSelez = 0x80000001;
    qint64 m_coloreIndic = 0x0000FFFF;
    qint64 m_coloreOrd = 0x000000FF;
    bool m_timerRic = true;
    bool m_ricF5Sempre = false;

    TStatoOrdinamento m_ordine;             // the sort in force: stored, applied, shown
    // The state a refused title click left, and its column: only the next
    // click on that column goes on from it.
    std::optional<TStatoOrdinamento> m_ordineRifiutato;
    QString m_campoRifiutato;
    QList<TColonnaGriglia> m_colonne;       // the layout, in display order
    bool m_applicando = false;
    bool m_ctrlDoppioClic = false;
};
