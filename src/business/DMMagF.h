#pragma once
// Warehouse data module: current warehouse and current stock opening, the
// warehouse settings of TABX, the usable quantity of an article, the
// module's own TABX reader and writer, and the upgrade of the stock table
// PROGMAG to the layout with openings.
#include "fw/db/Query.h"
#include "fw/db/StoredProc.h"
#include "fw/db/Transaction.h"
#include <QObject>
#include <QString>
#include <functional>

class TTabXForm;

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
};
