/*
 * Rebinds a transaction to a company database with snapshot, no-wait parameters, deactivating it
 * first so the new database and parameters apply when it next starts.
 */
#include "foundation/TransazioneDitta.h"
#include "fw/db/Database.h"
#include "fw/db/Transaction.h"

void PreparaTransazioneDitta(fw::Transaction& T, fw::Database* Db, bool Avvia)
{
    T.setActive(false);
    T.setDefaultDatabase(Db);
    T.params().clear();
    T.params() << QStringLiteral("isc_tpb_concurrency") << QStringLiteral("isc_tpb_nowait");
    if (Avvia) T.setActive(true);
}
