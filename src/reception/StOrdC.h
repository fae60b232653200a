#pragma once
// Printing of one customer order through the print library "StCb.dll":
// settings, printer check, the temporary print tables, the six library
// actions with their parameter text, and the PDF archive of printed orders.
// It works without a window (the reception run never shows it); the view
// (StOrdCView.h) is created only when the form is shown.
#include "fw/db/Query.h"
#include "reception/PrintTables.h"
#include "reception/PrintTablesModuli.h"
#include <QString>
#include <cstdint>
#include <memory>

class QObject;
class TTabXForm;
class TDataModuleDocF;
class TStOrdCView;

// Export of the print library: (user number, 0, parameter text in
// Windows-1252). Non-zero when the library did what the text asks, 0 when it
// failed.
extern "C" {
typedef int32_t (*TShowStCb11UniFormD)(int32_t Utente, int32_t Riservato, const char* Parametri);
}

// Built before the print tables, which use the modules from their constructor.
struct TStOrdCModuliBase {
    explicit TStOrdCModuliBase(TDataModuleDocF* PDocF) : ModuliStOrdC(PDocF) {}
    TStampaOrdCModuliDocF ModuliStOrdC;
};

class TStOrdCForm : private TStOrdCModuliBase, public TStampaOrdCTabelle {
public:
    enum class TAzione { Stampa, Anteprima, StampaMultiOpz, EditaReport, MailConPdf, MailConXls };
    // What became of the library call of one action.
    enum class TEsitoLibreria { NonRaggiunta, Riuscita, Fallita };

    static const QString Caption;          // "Stampa Ordine cliente"
    static const QString DispositivoNullo; // ",,,": the profile has no default printer
    static constexpr int MinRighePerPag = 1;
    static constexpr int MaxRighePerPag = 99;

    // Takes the parameter form from the documents module and runs
    // Inizializzazione. The creator frees the form; the view is a top-level window.
    TStOrdCForm(QObject* AOwner, TDataModuleDocF* PDocF, const QString& IDOrdine);
    // Drops the print tables when nothing else did; closes the view.
    ~TStOrdCForm() override;

    // ---- Components (QueryAux1..3 and Transazione2 come with the print tables)
    fw::Query QueryAux4;   // Transazione2: line numbers of the archive links

    // ---- State (the view binds the spin edit and the check boxes;
    // CheckMettiPrezzi, CheckMettiUbicazioni, RighePerPagina, IDOrdine and
    // NomeTabelleAppoggio come with the print tables)
    TDataModuleDocF* PDocF = nullptr;
    TTabXForm* PTabX = nullptr;
    int NCopie = 1;
    QString NomeReport;
    QString StampanteSistema;
    QString StampanteDefaultDoc;
    QString StampanteOrdC;
    QString AbilitaGenPDF, IDPercorsoPDF, PercorsoParPDF, OffsetPDF;
    QString DispositivoStampa;     // the last entry written as the default printer
    QString EditRighePerPag;       // text of the spin edit
    QString FileIcona;             // "Grafica/VELKODOC.ICO" when present

    // ---- Operations
    void Inizializzazione();
    void CaricaIcona();
    void ButtonStampaClick();
    void ButtonAnteprimaClick();
    void ButtonStampaMultiOpzClick();
    void ButtonEditaClick();
    void ButtonMailConPdfClick();
    void ButtonMailConXlsClick();
    void ButtonChiudiClick();      // closes the form (FormClose)
    void ButtonImpoMailClick() {}
    // One action: printer switch, fill, own checks, library call, STAMPATO,
    // printer restored on every way out. True when the order was marked printed.
    bool EseguiAzione(TAzione Azione);
    // Writes the entry as the profile's default printer.
    bool SettaStampantePredefinita(const QString& Stampante);
    // STAMPATO = '1' and commit-retaining of the parameter form's transaction.
    bool SettaCheckStampato();
    // Sets the spin edit (kept within 1 to 99) and runs its change handler.
    void SettaEditRighePerPag(int Valore);
    void EditRighePerPagChange();
    void CheckMettiUbicazioniClick();
    void FormClose();

    // The printer an action uses: order printer, document printer, system default.
    QString StampanteAzione() const;
    // Number of library calls of an action.
    int ChiamateAzione(TAzione Azione) const;
    // The parameter text of an action; for print, preview and spreadsheet
    // mail it also runs the archive decision.
    QString TestoParametri(TAzione Azione);
    // True when the library is to write the order's PDF at Path (Windows
    // form, "\" separators), with its DOCESTERNI rows written.
    bool AbilitaGeneraPDF(QString& Path);
    // The archive file name of an order: characters that cannot stand in a
    // file name become "_".
    static QString NomeFilePDF(const QString& Anno, const QString& NDocumento);

    // ---- View (created when shown)
    void Show();
    int ShowModal();
    TStOrdCView* View() const { return m_view.get(); }

private:
    friend class TStOrdCView;
    bool VerificaStampanti();
    bool ControlliMailConXls();
    TEsitoLibreria ChiamaLibreria(TAzione Azione);
    void ConsolidaArchivio();
    QString TestoMailConPdf();
    QString SegmentoFileExport(const QString& Cartella, const QString& File, bool Assoluta) const;
    static bool CartellaAssoluta(const QString& Cartella);
    TStOrdCView* CreaView();

    QObject* m_owner = nullptr;
    bool m_righeArchivioPendenti = false;   // DOCESTERNI rows waiting for a commit
    bool m_chiuso = false;
    std::unique_ptr<TStOrdCView> m_view;
};
