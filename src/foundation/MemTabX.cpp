/*
 * Sets up TMemTabXData's fixed list of field definitions once, in the constructor. Each open
 * restarts the counter that numbers new rows, and posting an insert whose first value is null
 * fills it from that counter.
 */
#include "foundation/MemTabX.h"

TMemTabXData::TMemTabXData()
{
    objectName = QStringLiteral("MemTabX");
    auto def = [](const char* name, fw::FieldType t, int size = 0) {
        fw::FieldDef d;
        d.name = QString::fromLatin1(name);
        d.type = t;
        d.size = size;
        return d;
    };
    m_fieldDefs = {
        def("Codice", fw::FieldType::AutoInc),
        def("Tipo", fw::FieldType::String, 10),
        def("Nome", fw::FieldType::String, 64),
        def("Numero", fw::FieldType::Largeint),
        def("Testo", fw::FieldType::String, 128),
        def("Data", fw::FieldType::Date),
        def("Memo", fw::FieldType::Memo),
        def("Livello1", fw::FieldType::Smallint),
        def("Livello2", fw::FieldType::Smallint),
        def("Utente", fw::FieldType::Smallint),
    };
}

void TMemTabXData::internalOpen()
{
    // field definitions are fixed; the rows start empty at every open
    m_prossimoCodice = 1;
}

void TMemTabXData::internalPost(Record& rec, bool inserting, const Record*)
{
    // Only inserts take a number, so edits keep theirs. An insert that already has a first value
    // leaves the counter as it is. Example: after an open, two inserts with a null first value get
    // 1 and then 2.
    if (inserting && !rec.values.isEmpty() && rec.values[0].isNull())
        rec.values[0] = int(m_prossimoCodice++);
}
