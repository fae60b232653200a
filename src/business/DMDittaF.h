#pragma once
// Company and accounting data module: look-ups that an installation may
// route to its own library functions (external hooks, table
// CHIAMATEESTERNE), the instalment schedule of a payment code from the
// instalment library, and the module's own TABX reader and writer.
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

class TTabXForm;

class TDataModuleDittaF : public QObject {
public:
    TDataModuleDittaF(QObject* owner, TTabXForm* PTabX);
    ~TDataModuleDittaF() override;

    // Components; Transazione2 comes first so that it outlives the queries.
    fw::Transaction Transazione2;
    fw::Query QueryAux1;   // company database, transaction of the parameter form
    fw::Query QueryAux2;   // company database, Transazione2

    TTabXForm* PTabX = nullptr;

    // Hook identifiers (CHIAMATEESTERNE.ID), filled by the constructor.
    int32_t FunzRiservata1 = 0;
    int32_t FunzRiservata2 = 0;
    int32_t FunzRicercaFornitori = 0;
    int32_t FunzDecodificaFornitori = 0;
    int32_t FunzRicercaCodIva = 0;
    int32_t FunzDecodificaCodIva = 0;
    int32_t FunzRicercaPagament = 0;
    int32_t FunzDecodificaPagament = 0;
    int32_t FunzRicercaPConti = 0;
    int32_t FunzDecodificaPConti = 0;
    int32_t FunzImpostaPConti = 0;
    int32_t FunzNormalizzaPConti = 0;
    int32_t FunzVerificaDelPConti = 0;
    int32_t FunzEsterna11 = 0, FunzEsterna12 = 0, FunzEsterna13 = 0, FunzEsterna14 = 0, FunzEsterna15 = 0,
            FunzEsterna16 = 0;
    int32_t FunzEsterna21 = 0, FunzEsterna22 = 0, FunzEsterna23 = 0, FunzEsterna24 = 0, FunzEsterna25 = 0,
            FunzEsterna26 = 0;

    bool FunzioneEsternaAbilitata(int ID);
    bool GestisciFunzioneEsterna(int ID, QString& NomeDll, QString& NomeFunzione);

    // Hooks
    QString RicercaFornitoEst(const QString& Codice);
    QString DecodificaRagSocFornitoEst(const QString& Codice);
    QString RicercaCodIvaEst(const QString& Codice);
    QString DecodificaAliquotaCodIvaEst(const QString& Codice);
    QString DecodificaDescrizioneRidottaCodIvaEst(const QString& Codice);
    QString RicercaPagamentEst(const QString& Codice);
    QString DecodificaDescrizionePagamentEst(const QString& Codice);
    QString DecodificaPercScontoSulPagamentoPagamentEst(const QString& Codice);
    QString RicercaPContiEst(const QString& Codice);
    QString DecodificaDescrizionePContiEst(const QString& Codice);
    QString NormalizzaPContiEst(const QString& Codice);
    bool VerificaEsistenzaCodicePContiEst(const QString& Codice);
    QString ImpostaPContiCliEst(const QString& Codice, const QString& Riferimento);
    QString ImpostaPContiForEst(const QString& Codice, const QString& Riferimento);
    bool VerificaDelPContiCliEst(const QString& Codice);
    bool VerificaDelPContiForEst(const QString& Codice);

    // Instalments ("VelkoPX.dll")
    int RiceviNumeroRateEst(const QString& Codice, uint8_t Opzione);
    QString RiceviDataScadenzaEst(const QString& Codice, uint8_t Opzione, int NumeroRata);
    QString RiceviImportoScadenzaEst(const QString& Codice, uint8_t Opzione, int NumeroRata);

    // TABX by name
    QString ValoreTabX(const QString& Nome, bool PerUtente);
    bool SettaValoreTabX(const QString& Nome, const QString& Testo, bool PerUtente);

    // The sixteen hook operations, in the order of their table.
    enum class Hook {
        RicercaFornito, DecodificaRagSocFornito, RicercaCodIva, DecodificaAliquotaCodIva,
        DecodificaDescrizioneRidottaCodIva, RicercaPagament, DecodificaDescrizionePagament,
        DecodificaPercScontoSulPagamento, RicercaPConti, DecodificaDescrizionePConti, NormalizzaPConti,
        VerificaEsistenzaCodicePConti, ImpostaPContiCli, ImpostaPContiFor, VerificaDelPContiCli,
        VerificaDelPContiFor
    };

private:
    struct Esito {
        bool riuscita = false;         // the function ran and returned
        int n = 0;                     // what it returned
        QString testo;                 // the first n characters of the buffer
        bool rilascioFallito = false;
    };
    // Loads the library, looks up the function, calls it once through
    // `chiamata` with a buffer of `dimBuffer` bytes holding `preriempimento`,
    // releases the library; every failure shows its box.
    Esito ChiamaFunzioneDll(const QString& NomeDll, const QString& NomeFunzione, const QString& Finale, bool DuePunti,
                            int dimBuffer, const QByteArray& preriempimento,
                            const std::function<int(void* fn, char* buffer)>& chiamata);
    Esito ChiamaHook(Hook h, const QString& Codice, const QString& Riferimento = QString());
    bool Collegato() const;
    int NumUtente() const;
};
