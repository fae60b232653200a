#pragma once
// The two temporary tables of the company database through which one order
// reaches the print library: a header table (base + "_T") and a row table
// (base + "_R"), named per print-form instance, created, emptied, filled and
// dropped here. The order print form owns one of these (or derives from it).
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TDataModuleDocF;

// What the print tables need from the program's modules: the company
// connection of the parameter form, the current user and generators, the
// settings, the current warehouse and opening of the warehouse module, the
// customisation model of the documents module and the company module's hooks.
class TStampaOrdCModuli {
public:
    virtual ~TStampaOrdCModuli() = default;
    virtual fw::Database* IBDatabase1() = 0;        // company database
    virtual fw::Transaction* IBTransaction1() = 0;  // the parameter form's transaction (reads)
    virtual int GetNumUser() = 0;
    virtual QString ValoreGeneratore(const QString& nome) = 0;   // next value, decimal text
    virtual QString ValoreTabX(const QString& nome) = 0;         // for all users
    virtual QString ModelloPersonalizzazioni() = 0;
    virtual QString MagazzinoCorrente() = 0;
    virtual QString IDAperturaCorrente() = 0;
    virtual bool FunzioneEsternaAbilitata(int id) = 0;
    virtual QString DecodificaAliquotaCodIvaEst(const QString& codice) = 0;
    virtual QString DecodificaDescrizionePagamentEst(const QString& codice) = 0;
};

// One column of a print table as the creating statement writes it.
struct TColonnaStampa {
    QString nome;
    QString tipo;
};

// The column lists of one layout and the spelling of its two keys.
struct TLayoutStampa {
    std::vector<TColonnaStampa> testate;
    std::vector<TColonnaStampa> righe;
    QStringList chiaveTestate;   // key lines after the columns; "%1" is the base name
    QStringList chiaveRighe;
    QString fileErrore;          // dump of a failing statement
    QString erroreCreaRighe;     // box text of a failing row-table creation
};

class TStampaOrdCTabelle {
public:
    enum class Layout { Nessuno, Standard, Taglie };

    static constexpr int FunzDecodificaCodIva = 4;
    static constexpr int FunzDecodificaPagament = 6;
    static constexpr int LunghezzaMassimaNome = 31;   // Firebird identifiers
    static constexpr int MaxTaglie = 24;

    // Binds Transazione2 ("isc_tpb_concurrency", "isc_tpb_nowait") to the
    // company database and the queries: QueryAux1 and QueryAux3 read on the
    // parameter form's transaction, QueryAux2 writes on Transazione2.
    explicit TStampaOrdCTabelle(TStampaOrdCModuli* moduli);
    // Over the program's modules: the documents module, its parameter form,
    // warehouse module and company module.
    explicit TStampaOrdCTabelle(TDataModuleDocF* PDocF);
    // Drops the tables when they may still exist.
    virtual ~TStampaOrdCTabelle();
    TStampaOrdCTabelle(const TStampaOrdCTabelle&) = delete;
    TStampaOrdCTabelle& operator=(const TStampaOrdCTabelle&) = delete;

    // State of the order print form that the tables read.
    QString IDOrdine;
    QString NomeTabelleAppoggio;
    int RighePerPagina = 25;
    bool CheckMettiPrezzi = false;
    bool CheckMettiUbicazioni = false;

    // Transazione2 comes first so that it outlives the queries.
    fw::Transaction Transazione2;
    fw::Query QueryAux1;
    fw::Query QueryAux2;
    fw::Query QueryAux3;

    TStampaOrdCModuli* moduli() const { return m_moduli; }

    // "TMP_ST_USER" + user + "_" + counter.
    static QString NomeBase(int numUser, const QString& contatore);
    // Draws the next STCBCOUNTER value and sets NomeTabelleAppoggio.
    void AssegnaNomeTabelleAppoggio();
    // The form's initialisation: fresh names, then EliminaTabelle and, when
    // it succeeded, CreaTabelle.
    bool PreparaTabelle();
    QString NomeTabellaTestate() const { return NomeTabelleAppoggio + QStringLiteral("_T"); }
    QString NomeTabellaRighe() const { return NomeTabelleAppoggio + QStringLiteral("_R"); }

    static Layout LayoutDaModello(const QString& modello);
    Layout LayoutCorrente() const;
    static const TLayoutStampa& DefinizioneLayout(Layout l);   // Standard or Taglie

    bool EliminaTabelle();
    bool CreaTabelle();
    bool SvuotaTabelle();
    // Empties and fills the tables for IDOrdine; False when anything failed
    // (the print library is then not called).
    bool PopolaTabelle();

    // The CREATE TABLE lines of one table of a layout.
    static QStringList IstruzioneCreazione(const QString& base, const TLayoutStampa& layout, bool righe);

protected:
    bool PopolaTabelleStandard();
    bool PopolaTabelleTaglie();
    // Runs one filling INSERT on QueryAux2; on failure dumps it to
    // fileErrore, shows messaggio and clears ok (the fill goes on).
    void EseguiRiga(const QStringList& istruzione, const QString& fileErrore, const QString& messaggio, bool& ok);

private:
    void Collega();
    bool EliminaTabella(const QString& nome, const QString& messaggio);
    bool EseguiDDL(const QString& messaggio, const QString& fileErrore);
    void AnnullaLavoroPendente();

    std::unique_ptr<TStampaOrdCModuli> m_moduliPropri;
    TStampaOrdCModuli* m_moduli;
    bool m_tabelleDaEliminare = false;
};
