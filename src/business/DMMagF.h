#pragma once
// Warehouse data module: current warehouse and current stock opening, the
// warehouse settings of TABX, the usable quantity of an article, the
// module's own TABX reader and writer, the upgrade of the stock table
// PROGMAG to the layout with openings, prices and price lists, stock
// progressives and average cost, and article codes.
#include "fw/db/Query.h"
#include "fw/db/StoredProc.h"
#include "fw/db/Transaction.h"
#include <QDate>
#include <QObject>
#include <QString>
#include <QVector>
#include <array>
#include <functional>

class TTabXForm;

// An article as the documents module reads it and the price look-up prices
// it.
struct TArticolo {
    QString Codice;
    QString Estensione;              // empty = none
    QString Codice2;
    QString Descrizione1;
    QString Udm;
    QString Note;
    qint32 CodIva = 0;
    long double PrezzoListinoFornitore = 0;
    long double Sconto1 = 0;
    long double Sconto2 = 0;
    long double Sconto3 = 0;
    long double PrezzoAcquistoNetto = 0;
    long double PrezzoVendita = 0;   // the customer's net price once priced
    long double Provvigione = 0;     // agent commission percentage
    bool Bloccato = false;
    double QuantitaPresente = 0;     // current warehouse and opening
};

// One movement as the average cost sees it: signed quantity and price.
struct TMovimentoCosto {
    double Quantita = 0;
    double Prezzo = 0;
};

class TDataModuleMagF : public QObject {
public:
    // Reads the settings. A setting whose text is not a valid number or
    // Boolean shows an error box naming it, keeps its default and leaves
    // Valido false: the caller then ends the run instead of working on.
    TDataModuleMagF(QObject* owner, TTabXForm* PTabX);
    ~TDataModuleMagF() override;

    // Components; Transazione2 comes first so that it outlives the queries.
    fw::Transaction Transazione2;   // company database, concurrency + nowait
    fw::Query QueryAux1;            // company database, transaction of the parameter form
    fw::StoredProc StoProc1;        // company database, Transazione2
    fw::Query QueryAux2;            // company database, Transazione2
    fw::Query QueryListino;         // supplier price-list database

    TTabXForm* PTabX = nullptr;

    QString MagazzinoCorrente;
    QString IDAperturaCorrente;
    int Decimali = 2;
    int DecimaliImportiTot = 2;
    QString DataIniArrotondTestoDoc;
    QString FormatoQuantita;
    QString FormatoDecimali;
    QString ModelloPersonalizzazioni;
    bool SommaPrecarichi = false;
    bool SottraiPrescarichi = false;
    bool SommaOrdF = false;
    bool SottraiOrdC = false;
    bool SottraiDifettosi = false;

    // False when a setting could not be read (its box was shown).
    bool Valido = true;

    void SettaMagazzinoCorrente(const QString& Codice);
    bool VerificaMagazzinoCorrente(QString& Messaggio);
    bool CheckUltimaApertura();
    QString DescrizioneMagazzinoCorrente();
    QString DecodificaQUtile(const QString& Codice, const QString& Estensione);

    QString ValoreTabX(const QString& Nome, bool PerUtente);
    bool SettaValoreTabX(const QString& Nome, const QString& Testo, bool PerUtente);

    bool DiagnosticaApertureMag();

    // ---- Prices and price lists ----
    bool PrezzoArticolo(const QString& Cliente, const QString& Data, const QString& Quantita, const QString& Agente,
                        TArticolo& Articolo);
    double PrezzoDaListSc(const QString& Articolo, const QString& Estensione, const QString& IDListino,
                          const QDate& Data);
    // Start ("dd/mm/yyyy") of the row valid at Data; empty when none.
    QString VerificaDataInizioValiditaListSc(const QString& Articolo, const QString& Estensione,
                                             const QString& IDListino, const QDate& Data, QString& DataInizio);
    // The day before the next start after Data ("dd/mm/yyyy"); empty when none.
    QString ProponiDataFineValiditaListSc(const QString& Articolo, const QString& Estensione,
                                          const QString& IDListino, const QDate& Data, QString& DataFine);
    // Writers of LISTSCDTNET and ANAMAG: they do not commit; false (and the
    // statement in "Errore.sql") on failure.
    bool SettaPrezzoInListSc(const QString& Articolo, const QString& Estensione, const QString& IDListino,
                             const QString& Prezzo, const QString& DataInizio, const QString& DataFine);
    bool SettaDataFineValiditaListSc(const QString& Articolo, const QString& Estensione, const QString& IDListino,
                                     const QDate& Data, const QDate& DataFine);
    bool ModificaPrezzoInListSc(const QString& Articolo, const QString& Estensione, const QString& IDListino,
                                const QString& Prezzo, const QDate& DataInizio);
    bool RiassegnaPrezzoVendita(const QString& Articolo, const QString& Estensione, const QString& Prezzo);
    bool RiassegnaPrezzoListinoForn(const QString& Articolo, const QString& Estensione, const QString& Prezzo);
    // Price histories.
    bool SincStoricoVendita(const QString& Articolo, const QString& Estensione, const QString& Prezzo,
                            const QString& IDListino, bool Commit);
    bool SincStoricoPubbl(const QString& Articolo, const QString& Estensione, const QString& Prezzo,
                          const QString& IDListino, bool Commit);
    bool SincStoricoPubblico(const QString& Articolo, const QString& Estensione, const QString& Prezzo,
                             const QString& IDListino, bool Commit);
    bool AggiornaStoricoPrezziVendita(const QString& Articolo, const QString& Estensione, const QString& IDListino,
                                      const QString& Prezzo, bool Conferma);
    bool AggiornaStoricoPrezziVenditaForza(const QString& Articolo, const QString& Estensione,
                                           const QString& IDListino, const QString& Prezzo, bool Conferma);
    bool AssegnaStoricoPrezziVendita(const QString& Articolo, const QString& Estensione, const QString& IDListino,
                                     const QString& Prezzo, bool Conferma);
    bool AggiornaStoricoPrezziPubblico(const QString& Articolo, const QString& Estensione, const QString& IDListino,
                                       const QString& Prezzo, bool Conferma);
    // Articles from the supplier price list.
    bool RiversaArtListinoInAnaMag(const QString& IDRiga, const QString& Codice, const QString& TipoArticolo,
                                   QString& Estensione, QString& ID, QString& Messaggio);
    bool RiversaArtMulListinoInAnaMag(const QString& IDPrima, const QString& IDUltima, const QString& TipoArticolo,
                                      QString& ID, QString& Messaggio);

    // One step of a discount cascade: Valore less Sconto percent when Sconto
    // is positive, Valore itself otherwise.
    static double ApplicaSconto(double Valore, double Sconto);

    // ---- Stock progressives and average cost ----
    // An invalid DataDa means "from the opening date"; an invalid DataA "today".
    bool RicalcoloProgMag(const QString& Magazzino, const QString& IDApertura, const QDate& DataDa,
                          const QDate& DataA, const QString& Articolo, const QString& Estensione, QString& Messaggio);
    double CalcolaQuantitaPresente(const QString& Magazzino, const QString& IDApertura, const QDate& DataDa,
                                   const QDate& DataA, const QString& Articolo, const QString& Estensione);
    void CalcoloQtaDaMovMag(const QString& Magazzino, const QString& IDApertura, const QDate& DataDa,
                            const QDate& DataA, const QString& Articolo, const QString& Estensione,
                            double& Acquistata, double& Venduta, double& AltriCarichi, double& AltriScarichi,
                            double& Precaricata, double& Prescaricata, double& Difettosa);
    void CalcoloQtaDaMovOrd(const QString& Magazzino, const QDate& DataDa, const QDate& DataA,
                            const QString& Articolo, const QString& Estensione, double& OrdiniFor,
                            double& OrdiniCli);
    void TrovaUltimaDataVendita(const QString& Magazzino, const QString& Articolo, const QString& Estensione,
                                QDate& Data);
    void TrovaUltimaDataAcquisto(const QString& Magazzino, const QString& Articolo, const QString& Estensione,
                                 QDate& Data);
    double TrovaUltimoPrezzoAcquisto(const QString& Magazzino, const QString& Articolo, const QString& Estensione,
                                     const QDate& DataUltimoAcquisto);
    double CalcolaPrezzoMedioProdotto(const QString& Magazzino, const QString& IDApertura, const QDate& DataDa,
                                      const QDate& DataA, const QString& Articolo, const QString& Estensione,
                                      bool& Negativo);
    double PrezzoMedioPerPeriodo(const QString& Magazzino, const QString& IDApertura, const QDate& DataDa,
                                 const QDate& DataA, const QString& Articolo, const QString& Estensione,
                                 bool& Negativo);
    double PrezzoMedioPerMovimento(const QString& Magazzino, const QString& IDApertura, const QDate& DataDa,
                                   const QDate& DataA, const QString& Articolo, const QString& Estensione,
                                   bool& Negativo, bool ConCriteri);
    void RecuperaUbicazione(const QString& Magazzino, const QString& IDApertura, const QDate& DataDa,
                            const QString& Articolo, const QString& Estensione, QString& Ubicazione);
    bool CalcoloGiacenze(const QString& Magazzino, const QString& Articolo, const QString& Estensione);
    bool CalcoloUbicazioneGiacenze(const QString& Magazzino, const QString& Ubicazione, const QString& Articolo,
                                   const QString& Estensione);
    double DecodificaGiacenzaIniziale(const QString& Articolo, const QString& Estensione, const QString& Magazzino,
                                      const QString& IDApertura, const QDate& DataApertura);
    double DecodificaPrezzoMedioIniziale(const QString& Articolo, const QString& Estensione,
                                         const QString& Magazzino, const QString& IDApertura,
                                         const QDate& DataApertura);
    void ComponiNomeOperazione(const QString& Causale, const QString& NumeroDoc, const QString& DataDoc,
                               QString& Nome);

    // The two average-cost methods on movements already read (Q0, P0: the
    // opening quantity and price). Negativo is set, never cleared.
    static double MediaPerPeriodo(double Q0, double P0, const QVector<TMovimentoCosto>& Movimenti, bool& Negativo);
    static double MediaPerMovimento(double Q0, double P0, const QVector<TMovimentoCosto>& Movimenti,
                                    bool& Negativo);

    // ---- Article codes ----
    // EAN-13 check digit of the first 12 characters. A code shorter than 12
    // characters raises std::invalid_argument, a non-digit EConversioneNumero.
    static QString CalcolaDigitEAN(const QString& Codice);
    static QString ApplicaDigitEAN(const QString& Codice);
    // Random code of Lunghezza characters from 0-9 and A-Z; a length below 1
    // raises std::invalid_argument.
    static QString CreaCodiceRandom(int Lunghezza);
    // A random code not yet in RANDOMCODE, registered there.
    QString GeneraCodiceRandom(int Lunghezza);
    // The article's third code: its own when it has one, else a new random
    // code of 5 characters ("ZELT2012" model only).
    QString GeneraCodice3RandomDaCodice1(const QString& Codice1);

    // The random source of the code generator: returns an index 0..n-1. One
    // generator per process, seeded once; tests replace it (an empty
    // function restores the default).
    using GeneratoreCasuale = std::function<int(int n)>;
    static void SettaGeneratoreCasuale(GeneratoreCasuale g);

private:
    int LeggiIntero(const QString& Nome, int Default);
    bool LeggiBooleano(const QString& Nome, bool Default);
    void ImpostazioneNonValida(const QString& Nome, const QString& Testo);
    bool TabellaEsiste(const QString& Nome);
    // First column of a COUNT(*) select, read in a fresh snapshot.
    qint64 ContaRigheOra(const QString& Select);
    // Runs QueryAux1's SQL and commits retaining; on failure rolls back
    // retaining and shows Messaggio. False on failure.
    bool EseguiPasso(const QString& Messaggio);
    // False, with Messaggio in an error box, when Condizione is false or raises.
    bool Verifica(const std::function<bool()>& Condizione, const QString& Messaggio);
    // Every row of Origine (by ID) is also in Destinazione, counted in a fresh
    // snapshot; otherwise Messaggio in an error box and false.
    bool RigheTutteIn(const QString& Origine, const QString& Destinazione, const QString& Messaggio);

    // Prices
    static QStringList FiltroListino(const QString& Articolo, const QString& Estensione, const QString& IDListino);
    static QStringList ValidoAl(const QDate& Data);
    static QStringList FiltroAnaMag(const QString& Articolo, const QString& Estensione);
    void ApriAux1(const QStringList& Righe);
    // The date in the first row of a look-up on LISTSCDTNET ("dd/mm/yyyy"),
    // moved by Giorni; empty when none.
    QString PrimaDataListino(const QStringList& Righe, int Giorni);
    enum class Storico { Vendita, VenditaForza, AssegnaVendita, Pubblico };
    bool AggiornaStorico(Storico Tipo, const QString& Articolo, const QString& Estensione, const QString& IDListino,
                         const QString& Prezzo, bool Conferma);
    enum class Sinc { Vendita, Pubbl, Pubblico };
    bool SincStorico(Sinc Tipo, const QString& Articolo, const QString& Estensione, const QString& Prezzo,
                     const QString& IDListino, bool Commit);
    bool InserisciArticoloDaListino(const QString& Codice, const QString& Estensione, const QString& TipoArticolo,
                                    QString& ID, QString& Messaggio);

    // Stock progressives
    struct ImpostazioniProgressivi {
        QString CausaleApertura, CausaleChiusura, MetodoCalcoloPrezzoMedio, CriteriCalcoloPrMedPonderato,
            RecuperoUbicazioni;
        // Each setting's TABX name with where its text goes.
        std::array<std::pair<const char*, QString*>, 5> Voci()
        {
            return {{{"CausaleApertura", &CausaleApertura},
                     {"CausaleChiusura", &CausaleChiusura},
                     {"MetodoCalcoloPrezzoMedio", &MetodoCalcoloPrezzoMedio},
                     {"CriteriCalcoloPrMedPonderato", &CriteriCalcoloPrMedPonderato},
                     {"RecuperoUbicazioni", &RecuperoUbicazioni}}};
        }
    };
    ImpostazioniProgressivi LeggiImpostazioniProgressivi();
    void ApriAux2(const QStringList& Righe);
    void RiavviaTransazione2();
    QDate DataApertura(const QString& Magazzino, const QString& IDApertura);
    // Whether PROGMAG has GIACENZAINIZIALEDIF (tables upgraded by older
    // versions lack it).
    bool ColonnaGiacenzaDifettosi();
    bool GiacenzaDifettosiNota = false;
    bool ConGiacenzaDifettosi = false;
    void FinestraMovimenti(const QString& Magazzino, const QString& IDApertura, const QDate& DataDa,
                           const QDate& DataA, QDate& Da, QDate& A);
    static QStringList FiltroMovimenti(const QString& Magazzino, const QString& Articolo, const QString& Estensione,
                                       const QString& Prefisso);
    static QStringList Finestra(const QDate& Da, const QDate& A);
    static QStringList SommeOrdini(const QString& Magazzino, const QString& Articolo, const QString& Estensione,
                                   const QDate& Da, const QDate& A);
    double PrezzoMedio(bool PerMovimento, const QString& Magazzino, const QString& IDApertura, const QDate& DataDa,
                       const QDate& DataA, const QString& Articolo, const QString& Estensione, bool& Negativo,
                       bool ConCriteri);
    double ValoreIniziale(const QString& Colonna, const QString& Articolo, const QString& Estensione,
                          const QString& Magazzino, const QString& IDApertura, const QDate& DataApertura);
    QDate UltimaDataMovimenti(const QString& Colonna, const QString& Flag, const QString& RigaMagazzino,
                              const QString& Magazzino, const QString& Articolo, const QString& Estensione);
    QDate UltimaDataUbicazione(const QString& Magazzino, const QString& Ubicazione, const QString& Articolo,
                               const QString& Estensione, bool Carico);
};
