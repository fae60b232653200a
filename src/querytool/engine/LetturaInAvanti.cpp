#include "querytool/engine/LetturaInAvanti.h"
#include "fw/data/DataSet.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"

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

// The answer's statement whose rows may be read again as they are: an open
// query in browse mode, unfiltered, with no edits kept in memory.
fw::Query* rileggibile(fw::DataSet& Dati)
{
    auto* q = dynamic_cast<fw::Query*>(&Dati);
    if (!q || !q->active() || q->filtered() || q->cachedUpdates || q->state() != fw::DataSetState::Browse)
        return nullptr;
    return q;
}

} // namespace

std::unique_ptr<fw::Query> LetturaInAvanti(fw::DataSet& Dati)
{
    fw::Query* q = rileggibile(Dati);
    if (!q || q->allFetched()) return nullptr;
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
    fw::Query* q = rileggibile(Dati);
    if (!q || Dati.allFetched()) return Dati.recordCount();
    // The statement as a derived table whose columns are named here: the
    // answer's own names may repeat (A.CODICE and B.CODICE are both CODICE)
    // or be missing (a formula without AS). The database counts its rows
    // without handing one over.
    QStringList colonne;
    for (const fw::Field* f : q->fields())
        if (f->fieldKind() == fw::FieldKind::Data) colonne << QStringLiteral("C%1").arg(colonne.size() + 1);
    QStringList righe{QStringLiteral("SELECT COUNT(*) FROM (")};
    righe << q->sql().lines() << QStringLiteral(") CONTEGGIO (") + colonne.join(QLatin1Char(',')) + QLatin1Char(')');
    try {
        auto c = stessaIstruzione(*q, righe);
        c->open();
        return c->eof() ? -1 : c->field(0)->asLargeInt();
    } catch (const fw::DbError&) {
        return -1;
    }
}

void ImpostaIstantanea(fw::Transaction& Tr)
{
    Tr.params() = {QStringLiteral("concurrency"), QStringLiteral("read"), QStringLiteral("nowait")};
}

void ImpostaLetturaConfermata(fw::Transaction& Tr)
{
    Tr.params() = {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")};
}

void NuovaIstantanea(fw::Transaction& Tr)
{
    if (Tr.active()) Tr.commit();
}
