#include "querytool/engine/LetturaInAvanti.h"
#include "fw/data/DataSet.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"

namespace {

// A query on the statement of q, its parameters bound as q has them.
std::unique_ptr<fw::Query> stessaIstruzione(fw::Query& q, const QStringList& Righe)
{
    auto c = std::make_unique<fw::Query>(q.database(), q.transaction());
    c->paramCheck = q.paramCheck;
    c->sql().setLines(Righe);
    if (q.paramCheck)
        for (const fw::Param& p : q.params()) c->paramByName(p.name()).setValue(p.value());
    return c;
}

} // namespace

std::unique_ptr<fw::Query> LetturaInAvanti(fw::DataSet& Dati)
{
    auto* q = dynamic_cast<fw::Query*>(&Dati);
    if (!q || !q->active() || q->allFetched() || q->filtered() || q->cachedUpdates ||
        q->state() != fw::DataSetState::Browse)
        return nullptr;
    for (const fw::Field* f : q->fields())
        if (f->fieldKind() != fw::FieldKind::Data) return nullptr;
    auto c = stessaIstruzione(*q, q->sql().lines());
    c->unidirectional = true;
    c->open();
    if (c->fieldCount() != q->fieldCount()) return nullptr;
    for (int i = 0; i < c->fieldCount(); ++i)
        if (c->field(i)->dataType() != q->field(i)->dataType()) return nullptr;
    return c;
}

qint64 ContaRighe(fw::DataSet& Dati)
{
    auto* q = dynamic_cast<fw::Query*>(&Dati);
    if (!q || !q->active() || Dati.allFetched() || q->filtered() || q->cachedUpdates) return Dati.recordCount();
    // The answer's statement as a derived table: the database counts it
    // without handing a row over.
    QStringList righe{QStringLiteral("SELECT COUNT(*) FROM (")};
    righe << q->sql().lines() << QStringLiteral(") CONTEGGIO");
    try {
        auto c = stessaIstruzione(*q, righe);
        c->open();
        const qint64 n = c->eof() ? -1 : c->field(0)->asLargeInt();
        c->close();
        return n;
    } catch (const fw::DbError&) {
        return -1;
    }
}
