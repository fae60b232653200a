#pragma once
// Long work over a query's answer (prints, charts, export) that must neither
// move the grid's dataset nor fill it: the answer read again on a cursor of
// its own, forward only, and its size asked of the database. Both run in the
// answer's own transaction, a snapshot taken when the answer is run: they see
// the rows the grid sees, however far it has read and whatever other users
// have committed since.
#include <QtGlobal>
#include <memory>

namespace fw {
class DataSet;
class Query;
class Transaction;
}

// A second cursor on a query's statement, read forward only: the rows passed
// are dropped, and the query itself (the grid's answer) is neither moved nor
// filled. Null when the answer is already read whole (it is walked where it
// is) or is not a plain query whose rows its statement gives again as they are.
std::unique_ptr<fw::Query> LetturaInAvanti(fw::DataSet& Dati);

// The rows of the answer: its own count when it is read whole, else counted
// by the database on the query's statement, whatever its columns, the dataset
// left as it is. -1 when the database cannot count it.
qint64 ContaRighe(fw::DataSet& Dati);

// The answer's transaction: one snapshot, read only, so that the answer and
// every re-read of it (above) see one state of the database.
void ImpostaIstantanea(fw::Transaction& Tr);
// The tool's work beside the answer (history, chains, copies): each
// statement sees what others have committed, and none waits on a lock.
void ImpostaLetturaConfermata(fw::Transaction& Tr);
// Ends the answer's snapshot (closing the datasets on it): the answer's next
// opening takes a new one.
void NuovaIstantanea(fw::Transaction& Tr);
