#pragma once
// The print tables over the program's own modules: the parameter form
// reached through the documents module, its warehouse module and the
// company module that the documents module points to.
#include "reception/PrintTables.h"

class TTabXForm;
class TDataModuleDocF;

class TStampaOrdCModuliDocF : public TStampaOrdCModuli {
public:
    explicit TStampaOrdCModuliDocF(TDataModuleDocF* PDocF);

    TDataModuleDocF* PDocF;
    TTabXForm* PTabX;

    fw::Database* IBDatabase1() override;
    fw::Transaction* IBTransaction1() override;
    int GetNumUser() override;
    QString ValoreGeneratore(const QString& nome) override;
    QString ValoreTabX(const QString& nome) override;
    QString ModelloPersonalizzazioni() override;
    QString MagazzinoCorrente() override;
    QString IDAperturaCorrente() override;
    // Without a company module no hook is enabled.
    bool FunzioneEsternaAbilitata(int id) override;
    QString DecodificaAliquotaCodIvaEst(const QString& codice) override;
    QString DecodificaDescrizionePagamentEst(const QString& codice) override;
};
