/*
 * Defines the columns of the in-memory definition table, converts between its records and plain
 * TRigaDefinizione rows, and derives from those rows the next row number and a free join alias.
 * Reading and writing both use the four columns Numero, Nome, Mostra and Condizione, in that
 * order.
 */
#include "querytool/engine/Definizione.h"
#include "foundation/MemDS.h"

fw::FieldDef CampoDef(const char* Nome, fw::FieldType Tipo, int Dimensione)
{
    fw::FieldDef d;
    d.name = QLatin1String(Nome);
    d.type = Tipo;
    d.size = Dimensione;
    return d;
}

void DefinisciTabIntTmp(TMemoryData& Tab)
{
    Tab.fieldDefs() = {CampoDef("Numero", fw::FieldType::Smallint), CampoDef("Nome", fw::FieldType::String, 31),
                       CampoDef("Mostra", fw::FieldType::Smallint), CampoDef("Condizione", fw::FieldType::String, 255)};
}

TRigheDefinizione LeggiRighe(fw::DataSet& Tab)
{
    TRigheDefinizione out;
    if (!Tab.active()) return out;
    // Indexes are found once by name, then values are read by record index without moving the
    // cursor.
    const int n = Tab.fieldByName(QStringLiteral("Numero"))->index();
    const int no = Tab.fieldByName(QStringLiteral("Nome"))->index();
    const int m = Tab.fieldByName(QStringLiteral("Mostra"))->index();
    const int c = Tab.fieldByName(QStringLiteral("Condizione"))->index();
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
    // The last row's Numero is used, not the largest, so the rows are expected in ascending order.
    return Righe.isEmpty() ? 1 : Righe.last().Numero + 1;
}

QString AliasLibero(const TRigheDefinizione& Righe)
{
    QString usate;
    for (const TRigaDefinizione& r : Righe) {
        // A letter is used when it starts a name as "X." or ends the name of a join header: rows
        // "A.COD" and a header ending in B mark A and B, so "C." is returned.
        if (r.Nome.size() > 1 && r.Nome[1] == QLatin1Char('.')) usate += r.Nome[0];
        if (Mostra::intestazione(r.Mostra) && !r.Nome.isEmpty()) usate += r.Nome.right(1);
    }
    for (char c = 'A'; c <= 'Z'; ++c)
        if (!usate.contains(QLatin1Char(c))) return QString(QLatin1Char(c)) + QLatin1Char('.');
    return QString();
}
