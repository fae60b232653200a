/*
 * Adapts the documents module to TStampaOrdCModuli: connection, transaction, user number,
 * generators and settings come from the parameter form that PDocF holds, warehouse and opening
 * from its warehouse module, the customisation model from PDocF itself, and the hooks from the
 * company module when PDocF has one.
 */
#include "reception/PrintTablesModuli.h"
#include "business/DMDittaF.h"
#include "business/DMDocF.h"
#include "business/DMMagF.h"
#include "foundation/TabX.h"
#include "fw/db/Database.h"
#include "fw/db/Transaction.h"

// PTabX is read once here, so a later change of PDocF->PTabX is not seen.
TStampaOrdCModuliDocF::TStampaOrdCModuliDocF(TDataModuleDocF* PDocF) : PDocF(PDocF), PTabX(PDocF->PTabX) {}

fw::Database* TStampaOrdCModuliDocF::IBDatabase1() { return PTabX->IBDatabase1.get(); }
fw::Transaction* TStampaOrdCModuliDocF::IBTransaction1() { return PTabX->IBTransaction1.get(); }
int TStampaOrdCModuliDocF::GetNumUser() { return PTabX->GetNumUser(); }
QString TStampaOrdCModuliDocF::ValoreGeneratore(const QString& nome) { return PTabX->ValoreGeneratore(nome); }
QString TStampaOrdCModuliDocF::ValoreTabX(const QString& nome) { return PTabX->ValoreTabX(nome, false); }
QString TStampaOrdCModuliDocF::ModelloPersonalizzazioni() { return PDocF->ModelloPersonalizzazioni; }
QString TStampaOrdCModuliDocF::MagazzinoCorrente() { return PDocF->MagF->MagazzinoCorrente; }
QString TStampaOrdCModuliDocF::IDAperturaCorrente() { return PDocF->MagF->IDAperturaCorrente; }

bool TStampaOrdCModuliDocF::FunzioneEsternaAbilitata(int id)
{
    // With no company module each hook counts as disabled, and the two decodings below return an
    // empty string.
    return PDocF->PDittaF && PDocF->PDittaF->FunzioneEsternaAbilitata(id);
}

QString TStampaOrdCModuliDocF::DecodificaAliquotaCodIvaEst(const QString& codice)
{
    return PDocF->PDittaF ? PDocF->PDittaF->DecodificaAliquotaCodIvaEst(codice) : QString();
}

QString TStampaOrdCModuliDocF::DecodificaDescrizionePagamentEst(const QString& codice)
{
    return PDocF->PDittaF ? PDocF->PDittaF->DecodificaDescrizionePagamentEst(codice) : QString();
}
