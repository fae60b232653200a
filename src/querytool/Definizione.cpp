/*
 * Handles the rows of a query definition held in a memory table. DefinisciTabIntTmp sets the
 * table's four fields. LeggiRighe and ScriviRighe move rows between the table and a
 * TRigheDefinizione list. NumeroSuccessivo gives the number for a new row.
 */
#include "querytool/Definizione.h"
#include "foundation/MemDS.h"

namespace {
fw::FieldDef def(const char* n, fw::FieldType t, int size = 0)
{
    fw::FieldDef d;
    d.name = QLatin1String(n);
    d.type = t;
    d.size = size;
    return d;
}
}

void DefinisciTabIntTmp(TMemoryData& Tab)
{
    Tab.fieldDefs() = {def("Numero", fw::FieldType::Smallint), def("Nome", fw::FieldType::String, 31),
                       def("Mostra", fw::FieldType::Smallint), def("Condizione", fw::FieldType::String, 255)};
}

TRigheDefinizione LeggiRighe(fw::DataSet& Tab)
{
    TRigheDefinizione out;
    // An inactive table gives an empty list.
    if (!Tab.active()) return out;
    // Field indexes are looked up once; each call assumes the four fields defined by
    // DefinisciTabIntTmp are present.
    const int n = Tab.fieldByName(QStringLiteral("Numero"))->index();
    const int no = Tab.fieldByName(QStringLiteral("Nome"))->index();
    const int m = Tab.fieldByName(QStringLiteral("Mostra"))->index();
    const int c = Tab.fieldByName(QStringLiteral("Condizione"))->index();
    // Records are read in visible-record order, so rows hidden from the dataset are left out.
    for (int i : Tab.visibleRecords()) {
        TRigaDefinizione r;
        r.Numero = Tab.recordFieldValue(i, n).toInt();
        r.Nome = Tab.recordFieldValue(i, no).toString();
        r.Mostra = Tab.recordFieldValue(i, m).toInt();
        r.Condizione = Tab.recordFieldValue(i, c).toString();
        out << r;
    }
    return out;
}

void ScriviRighe(fw::DataSet& Tab, const TRigheDefinizione& Righe)
{
    for (const TRigaDefinizione& r : Righe)
        Tab.appendRecord({r.Numero, r.Nome, r.Mostra, r.Condizione.isEmpty() ? QVariant() : QVariant(r.Condizione)});
}

int NumeroSuccessivo(const TRigheDefinizione& Righe)
{
    // The result is the last row's Numero plus one, not the largest plus one. For example, rows
    // numbered 1, 4, 2 give 3.
    return Righe.isEmpty() ? 1 : Righe.last().Numero + 1;
}
