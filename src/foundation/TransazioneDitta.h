#pragma once
// The modules' own transactions on the company database: snapshot
// ("isc_tpb_concurrency") and no waiting on locks ("isc_tpb_nowait"), so a
// conflicting write fails at once instead of hanging the run.
namespace fw {
class Database;
class Transaction;
}

// Binds T to Db with those parameters; Avvia starts it at once.
void PreparaTransazioneDitta(fw::Transaction& T, fw::Database* Db, bool Avvia);
