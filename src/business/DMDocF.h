#pragma once
// Documents data module: the user's last-used line of each document kind,
// customisation settings, its own TABX reader and writer, the numbering and
// the header rows of the seven document kinds, the printer check, the field
// sequences of data-entry forms and a few small look-ups. It owns its
// warehouse module.
#include "business/DMMagF.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include "business/ModuliComuni.h"
#include <memory>

class QLineEdit;
class QWidget;
class TTabXForm;
namespace fw {
class DataSet;
}
class TDataModuleDittaF;

class TDataModuleDocF : public QObject {
public:
    TDataModuleDocF(QObject* owner, TTabXForm* PTabX);
    ~TDataModuleDocF() override;

    // Components; Transazione2 comes first so that it outlives the queries.
    fw::Transaction Transazione2;   // company database, concurrency + nowait
    fw::Query QueryAux1;            // company database, transaction of the parameter form
    fw::Query QueryAux3;            // company database, Transazione2 (numbering reads)
    fw::Query QueryAux2;            // company database, transaction of the parameter form

    TTabXForm* PTabX = nullptr;
    TDataModuleDittaF* PDittaF = nullptr;   // not owned; set by the creator
    void SetPDittaF(TDataModuleDittaF* p) { PDittaF = p; }
    std::unique_ptr<TDataModuleMagF> MagF;

    QString UltimaLineaDDT, TipoDocDefaultDDT;
    QString UltimaLineaDDTCar, TipoDocDefaultDDTCar;
    QString UltimaLineaFT, TipoDocDefaultFT;
    QString UltimaLineaFTCar, TipoDocDefaultFTCar;
    QString UltimaLineaORDF, TipoDocDefaultORDF;
    QString UltimaLineaORDC, TipoDocDefaultORDC;
    QString UltimaLineaCorrisp, TipoDocDefaultCorrisp;

    QString ModelloPersonalizzazioni;
    QString DescrStdArticoliComposti, CodCompNulloInDistinta, EstCompNulloInDistinta;
    bool AbilitaSegnEcc = false;
    bool AbilitaTagSpecialiDistinte = false;

    // False when the warehouse module could not read its settings (its box
    // was shown): the caller ends the run.
    bool Valido = true;

    QString TipoDocDefaultLinea(const QString& Linea);

    // TABX by name
    QString ValoreTabX(const QString& Nome, bool PerUtente);
    bool SettaValoreTabX(const QString& Nome, const QString& Valore, bool PerUtente);
    QString ValoreMTabX(const QString& Nome, bool PerUtente);
    bool SettaValoreMTabX(const QString& Nome, const QString& Valore, bool PerUtente);

    // Next document number of a line in the calendar year of Data. A stored
    // number whose leading digits are not a number raises EConversioneNumero.
    QString NumeroDocumentoDDT(const QString& Linea, const QDate& Data);
    QString NumeroDocumentoDDTCar(const QString& Linea, const QDate& Data);
    QString NumeroDocumentoFatture(const QString& Linea, const QDate& Data);
    QString NumeroDocumentoFattureCar(const QString& Linea, const QDate& Data);
    QString NumeroDocumentoOrdF(const QString& Linea, const QDate& Data);
    QString NumeroDocumentoOrdC(const QString& Linea, const QDate& Data);
    QString NumeroDocumentoCorrisp(const QString& Linea, const QDate& Data);

    // New header rows; ID receives the generated ID. False (after the box)
    // when the row could not be written.
    bool InserisciDDT(QString& ID, const QString& Linea, const QDate& Data, const QString& TipoDocumento);
    bool InserisciDDTDatiTrasporto(QString& ID, const QString& Linea, const QDate& Data, const QString& TipoDocumento);
    bool InserisciDDTCar(QString& ID, const QString& Linea, const QDate& Data, const QString& TipoDocumento);
    bool InserisciDDTCarDatiTrasporto(QString& ID, const QString& Linea, const QDate& Data,
                                      const QString& TipoDocumento);
    bool InserisciFattura(QString& ID, const QString& Linea, const QDate& Data, const QString& TipoDocumento);
    bool InserisciFatturaCar(QString& ID, const QString& Linea, const QDate& Data, const QString& TipoDocumento);
    bool InserisciFatturaCarNum(QString& ID, const QString& NDocumento, const QDate& Data, const QString& Linea,
                                const QString& TipoDocumento);
    bool InserisciOrdF(QString& ID, const QString& Linea, const QDate& Data, const QString& TipoDocumento);
    bool InserisciOrdC(QString& ID, const QString& Linea, const QDate& Data, const QString& TipoDocumento);
    bool InserisciCorrisp(QString& ID, const QString& Linea, const QDate& Data, const QString& TipoDocumento);

    // Totals of a stored document written into its header. With Commit the
    // update is committed (rolled back on failure); True when written.
    bool CalcolaImportiTotaliFattura(const QString& ID, bool Commit);
    bool CalcolaImportiTotaliFatturaCar(const QString& ID, bool Commit);
    bool CalcolaTotIvatoCorrisp(const QString& ID, bool Commit);

    // Exchanges a reserved serial on a delivery note with the serial of the
    // piece actually shipped, everywhere both are referenced, as one
    // transaction. True when everything was written and committed.
    bool SwapSerialiDDT(const QString& IDDDT, const QString& SerialePrenotato, const QString& SerialeEvaso);

    // Printer identity "name,driver,port", compared without letter case.
    bool VerificaEsistenzaStampante(const QString& Stampante);

    // Field sequences (SEQINVIO). The data-aware edits of a form are its
    // QLineEdit descendants carrying the dynamic property "dataField" (the
    // name of the dataset field they show); tab order is the focus chain.
    void CaricaListeFocus(const QString& TipoLinea, QStringList& ListaOrigine, QStringList& ListaDestinazione,
                          QStringList& ListaDecodifica, QStringList& ListaNuovoRecord, QStringList* ListaEcc = nullptr);
    bool ImpostaFocus(QWidget* Form, const QString& NomeControllo, bool Primo, const QStringList& ListaOrigine,
                      const QStringList& ListaDestinazione);

    bool ProceduraEsternaPersonalizzata(const QString& Contesto, const QString& Codice, QString& NomeDll,
                                        QString& NomeFunzione, QString& Etichetta);
    QString MagazzinoLinea(const QString& Linea, const QString& Tabella, const QString& ID);
    QString MagazzinoLineaLabel(const QString& Linea, const QString& Tabella, const QString& ID);
    QString RicavaAgenteZona(const QString& CodiceArticolo, const QString& Estensione, const QString& CodiceCliente);
    double CalcolaSpeseBancarie(const QString& CodicePagamento);
    QString ComponiDicituraLettEs(const QString& CodiceCliente);

    // ---- Document lines ----
    // Article by Codice and Estensione (empty = none) into Articolo, with the
    // stock of the warehouse module's current warehouse and opening. False
    // when there is no such article (Messaggio "Articolo inesistente" when
    // TABX "ControlloTestoDoc1" is "1"); a blocked article is found.
    bool DecodificaArticolo(TArticolo& Articolo, QString& Messaggio);
    // Article by Codice2; a blocked article gives False, "Articolo bloccato".
    bool DecodificaArticoloCod2(TArticolo& Articolo, QString& Messaggio);

    // Line amount: price times quantity less the three cascaded discounts,
    // rounded to the warehouse module's Decimali. One per document kind.
    double ImportoRigaDDT(double Prezzo, double Quantita, double Sconto1, double Sconto2, double Sconto3);
    double ImportoRigaDDTCar(double Prezzo, double Quantita, double Sconto1, double Sconto2, double Sconto3);
    double ImportoRigaFatture(double Prezzo, double Quantita, double Sconto1, double Sconto2, double Sconto3);
    double ImportoRigaFattureCar(double Prezzo, double Quantita, double Sconto1, double Sconto2, double Sconto3);
    double ImportoRigaOrdF(double Prezzo, double Quantita, double Sconto1, double Sconto2, double Sconto3);
    double ImportoRigaOrdC(double Prezzo, double Quantita, double Sconto1, double Sconto2, double Sconto3);
    double ImportoRigaCorrisp(double Prezzo, double Quantita, double Sconto1, double Sconto2, double Sconto3);
    // The combined percentage of three cascaded discounts (10, 10, 10: 27.1).
    static double ScontoComposto(double Sconto1, double Sconto2, double Sconto3);

    // Sets IMPORTO of the current line of Righe.
    void CalcolaImportoRiga(bool Carico, fw::DataSet& Righe);
    // Fills the current line of Righe from an article. Ciclo "F": purchase
    // side (net purchase price, no customer price); "C": sales with agents.
    // EditCodice may be null; a read-only one means the code cannot change.
    bool AgganciaArticolo(const QString& Codice, const QString& Estensione, const QString& Ciclo,
                          const QString& Cliente, const QString& Data, bool Carico, fw::DataSet& Righe,
                          QLineEdit* EditCodice, const QString& CodIvaDefault, const QString& AgenteDocumento);
    // Creates an article; false (after "Errore.sql" and the box) on failure.
    bool CodificaInAnaMAg(const QString& Codice, const QString& Codice2, const QString& Codice3,
                          const QString& Estensione, const QString& Descrizione, const QString& Classificazione1,
                          const QString& Classificazione2, const QString& Classificazione3,
                          const QString& Classificazione4, const QString& Classificazione5);

    // Customisation entry points: the barcode itself unless a customisation
    // model decodes it.
    QString DecodificaCodiceArticolo(const QString& Barcode);
    QString DecodificaCodiceArticolo2(const QString& Barcode);
    QString DecodificaDescrizione(const QString& Barcode);
    QString DecodificaClassificazione1(const QString& Barcode);
    QString DecodificaClassificazione2(const QString& Barcode);
    QString DecodificaClassificazione3(const QString& Barcode, const QString& Classificazione2);
    QString DecodificaClassificazione4(const QString& Barcode, const QString& Classificazione3,
                                       const QString& Classificazione2);
    QString DecodificaClassificazione5(const QString& Barcode);
    bool BarcodeCodiceArtSeriale(const QString& Barcode, const QString& Ciclo, const QString& Cliente,
                                 const QString& Data, QString& UltimoBarcode, bool Carico, fw::DataSet& Righe,
                                 bool& InModifica, bool& NuovaRiga, QLineEdit* EditCodice);
    void ImpegnoArticoliOrdC() {}

    // ---- Model "ZELT2012": articles read from a structured barcode ----
    // Positions 1-2 first classification, 3-4 season (position 4 "0": old
    // format, season from position 18), 5-8 and 9-12 third and fourth
    // classification, 14-16 extension and fifth classification.
    QString RiconoscimentoStagioniVecchieZelt(const QString& Barcode);
    QString DecodificaCodiceArticoloZELT(const QString& Barcode);
    QString DecodificaCodiceArticolo2ZELT(const QString& Barcode);
    QString DecodificaCodiceArticolo3ZELT(const QString& Codice);
    QString DecodificaEstensioneCodiceArticoloZELT(const QString& Barcode);
    QString DecodificaDescrizioneZELT(const QString& Barcode);
    QString DecodificaClassificazione1ZELT(const QString& Barcode);
    QString DecodificaClassificazione2ZELT(const QString& Barcode);
    QString DecodificaClassificazione3ZELT(const QString& Barcode, const QString& Classificazione2);
    QString DecodificaClassificazione4ZELT(const QString& Barcode, const QString& Classificazione3,
                                           const QString& Classificazione2);
    QString DecodificaClassificazione5ZELT(const QString& Barcode);
    // A scanned serial: a new line (created article included) or, scanned
    // again, one more piece on the last line (then False).
    bool BarcodeCodiceArtSerialeZELT(const QString& Barcode, const QString& Ciclo, const QString& Cliente,
                                     const QString& Data, QString& UltimoBarcode, bool Carico, fw::DataSet& Righe,
                                     bool& InModifica, bool& NuovaRiga, QLineEdit* EditCodice);

private:
    double ImportoRiga(double Prezzo, double Quantita, double Sconto1, double Sconto2, double Sconto3);
    void PersonalizzazioneNonTrovata();
    bool Zelt() const;   // customisation model "ZELT2012"
    enum class Tipo { DDT, DDTCar, Fattura, FatturaCar, OrdF, OrdC, Corrisp };
    QString NumeroDocumento(Tipo t, const QString& Linea, const QDate& Data);
    bool InserisciTestata(Tipo t, QString& ID, const QString& Linea, const QDate& Data, const QString& TipoDocumento,
                          const QString* NDocumentoDato);
    bool AggiornaDatiTrasporto(const QString& Tabella, const QString& ID);
    QString ValoreTabXColonna(const QString& Colonna, const QString& Nome, bool PerUtente);
    bool SettaValoreTabXColonna(const QString& Colonna, const QString& Nome, const QString& Valore, bool PerUtente);
    // Warehouse linked to the line (or the document's line), else the current
    // warehouse; Collegato tells whether it came from the line. False when
    // there is no line at all.
    bool MagazzinoDellaLinea(const QString& Linea, const QString& Tabella, const QString& ID, QString& Magazzino,
                             bool& Collegato);
};
