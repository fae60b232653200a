#pragma once
// The query definition rows: one per field of the main table, join headers
// and pairs, chain and lock markers. The form keeps them in TabIntTmp (an
// in-memory dataset); the engine and the history read them as plain rows.
#include "fw/data/Field.h"
#include <QList>
#include <QString>

class TMemoryData;
namespace fw { class DataSet; }

struct TRigaDefinizione {
    int Numero = 0;
    QString Nome;
    int Mostra = 0;
    QString Condizione;
    bool operator==(const TRigaDefinizione&) const = default;
};
using TRigheDefinizione = QList<TRigaDefinizione>;

// Role codes of Mostra.
namespace Mostra {
constexpr int Nascosto = 0, Visibile = 1, RightJoin = 3, Catena = 4, VisibileGrigio = 5, VisibileUnion = 6,
              Blocco = 7, Coppia = 8, LeftJoin = 9;
inline bool campo(int m) { return m == Nascosto || m == Visibile || m == VisibileGrigio || m == VisibileUnion; }
inline bool mostrato(int m) { return m == Visibile || m == VisibileGrigio || m == VisibileUnion; }
inline bool intestazione(int m) { return m == LeftJoin || m == RightJoin; }
}

// A field definition of the tool's in-memory tables.
fw::FieldDef CampoDef(const char* Nome, fw::FieldType Tipo, int Dimensione = 0);

// Numero smallint, Nome 31, Mostra smallint, Condizione 255; the dataset
// must be closed.
void DefinisciTabIntTmp(TMemoryData& Tab);
// Every row in the dataset's order (the current record is kept).
TRigheDefinizione LeggiRighe(fw::DataSet& Tab);
// Appends the rows (the dataset must be open and writable).
void ScriviRighe(fw::DataSet& Tab, const TRigheDefinizione& Righe);
// The next free number: 1 for no rows, else the last row's Numero plus 1.
int NumeroSuccessivo(const TRigheDefinizione& Righe);
// The alias for a new joined table: the first letter that no row uses yet
// ("A." when none), empty when every letter is taken.
QString AliasLibero(const TRigheDefinizione& Righe);
