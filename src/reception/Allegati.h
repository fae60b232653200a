#pragma once
// Attachments of one record of any kind (an order, a customer document...):
// a file is registered once in DOCESTERNI (base folder, partial folder, file
// name) and linked to records through numbered rows of DOCESTERNICOLL. The
// form lists the record's links, opens a file, and adds, edits, deletes and
// refreshes links. It works without a window (the order print form uses it
// hidden for the attachment list of a mail); the view (AllegatiView.h) is
// created only when the form is shown.
//
// Paths are kept in their Windows form ("\" separators, drive letters), as
// other programs read these rows; they are shown, and files touched, with
// this platform's separators.
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QObject;
class QWidget;
class TTabXForm;
class TAllegatiView;

class TAllegatiForm {
public:
    enum class TPagina { Consultazione, Inserimento };

    static const QString Inserimento;   // "INSERIMENTO"
    static const QString Editazione;    // "EDITAZIONE"
    static constexpr int Situazione = 21;       // window position in STOPOS1
    static constexpr int CodiceProgetto = 7;
    static constexpr int ColonnaLarga = 3;       // list column (from 0) made wider
    static constexpr int LarghezzaColonnaLarga = 200;
    // The list grid's own key for its layout and its search dialog, apart
    // from the window's position.
    static constexpr int SituazioneGriglia = 22;

    // Own transaction (concurrency, nowait) on the parameter form's company
    // database; caption with the user and the company; browse page.
    TAllegatiForm(QObject* AOwner, TTabXForm* PTabX);
    ~TAllegatiForm();
    TAllegatiForm(const TAllegatiForm&) = delete;
    TAllegatiForm& operator=(const TAllegatiForm&) = delete;

    // ---- Components (Transazione2 first: it outlives the queries)
    fw::Transaction Transazione2;
    fw::Query QueryAux1;
    fw::Query TableAllegati;        // the list: NRIGA, DESCRIZIONE, FILE, FILEUTENTE, NOTE
    QStringList SQLIniziale;        // the list statement without its order
    QString Caption;

    // File dialog of the edit page. Tests replace Esegui; without a display
    // it returns at once as cancelled.
    struct TOpenDialog {
        QString Filter = QStringLiteral("Tutti i file (*.*)|*.*");
        QString InitialDir;
        QString FileName;
        std::function<bool(TOpenDialog&)> Esegui;
        bool Execute(QWidget* parent);
    } OpenDialog1;

    // ---- Controls the logic reads and writes (the view binds to them)
    TPagina Pagina = TPagina::Consultazione;
    bool GrigliaAbilitata = true;
    QString EditFile;       // browse page: the current line's file
    QString EditNRiga;      // edit page: line number
    QString EditNomeFile;   // edit page: the file path typed or chosen
    QString MemoNote;       // edit page: the note

    // ---- State
    int RifID = 0;
    QString TipoCollegamento;
    QString Descrizione;
    QString CodiceCliente;
    QString CodiceFornitore;
    QString Modo;           // Inserimento or Editazione
    TTabXForm* PTabX = nullptr;

    // ---- Operations
    // Sets the record and reopens the list. With AggiornaCollegamenti the
    // record's existing links first get the new customer, supplier and
    // description; a caller that only reads the list passes false.
    void ImpostaRiferimento(int ID, const QString& Tipo, const QString& Cliente, const QString& Fornitore,
                            const QString& Descr, bool AggiornaCollegamenti = true);
    void AggiornaRiferimenti(const QString& ID, const QString& Tipo, const QString& Cliente,
                             const QString& Fornitore, const QString& Descr);
    int GeneraNRiga();
    void Decodifica();
    // SQLIniziale followed by the list's default order (line number).
    QStringList TestoLista() const;
    // The default order, added when the list opens with a text that has no
    // order of its own. A grid that hosts the list adds its order first
    // (every search and sort starts again from SQLIniziale).
    void AggiungiOrdinePredefinito();
    // The list's opening handlers as the form has them without a grid.
    void InstallaOrdinePredefinito();
    // The file of each row of an open list, in its order: the user's own
    // path when there is one; rows without a file are left out.
    static QStringList FileDellaLista(fw::DataSet& Lista);
    // What the list's FILE column shows: the name part of the path.
    static QString NomeVisualizzato(const QString& Percorso);
    // A stored path as this platform shows it: its own separators.
    static QString PercorsoLocale(const QString& Percorso);

    // ---- Handlers
    void ButtonNuovoClick();
    void ButtonEditaClick();
    void ButtonAnnullaClick();
    void ButtonEliminaClick();
    void ButtonMemorizzaClick();
    void ButtonAggiornaClick();
    void ButtonChiudiClick();
    void ButtonApriClick();
    void SpeedButton4Click();
    void DBEditNRigaChange();       // the list's current row changed
    void EditNRigaChange();
    void FormActivate();            // window position restored
    void FormClose();               // window position saved

    // ---- View (created when shown)
    void Show();
    TAllegatiView* View() const { return m_view.get(); }

private:
    friend class TAllegatiView;
    void ApriLista();
    void RiapriLista(const QVariant& NRiga);
    QString NRigaCorrente() const;
    QString Utente() const;
    bool EseguiScrittura(fw::Query& q, const QString& Messaggio);
    // Browse page shown, list enabled, the edit line following the list again.
    void TornaAllaConsultazione();
    // The edit page's line number and fields: the current line's.
    void SeguiRigaCorrente();
    QString m_rigaNuova;    // line of the placeholder "Nuovo" wrote, until saved or cancelled
    std::unique_ptr<TAllegatiView> m_view;
};
