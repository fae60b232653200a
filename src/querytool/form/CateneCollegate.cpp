// Linked stored queries: a join header whose table is "XXXXXXXX.XXX" joins
// the answer of a stored query, kept in the company table that STOQUER names
// (made here when missing; the engine joins it by the query's code).
#include "querytool/form/Catene.h"
#include "querytool/engine/IBFquer.h"
#include "querytool/form/IBLquery.h"
#include "querytool/engine/LetturaInAvanti.h"
#include "foundation/MemDS.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/ui/Messages.h"

namespace {

struct Fallita {};

// As the history loader reads it: rows after the first Mostra 7 row that are
// not chain markers make the definition a UNION.
bool definizioneUnion(const TRigheDefinizione& Righe)
{
    bool blocco = false;
    for (const TRigaDefinizione& r : Righe) {
        if (blocco && r.Mostra != Mostra::Catena) return true;
        if (r.Mostra == Mostra::Blocco) blocco = true;
    }
    return false;
}

} // namespace

bool TCatene::OttieniUltimaRisposta(double Codice, fw::Query& Risposta, const QString& Tabella)
{
    TIBLQueryForm& f = m_form;
    TRigheDefinizione righe =
        definizioneStorico({QStringLiteral("WHERE (Codice1=0)AND(Codice2=") + QString::number(Codice, 'g', 15) + QLatin1Char(')')});
    if (righe.isEmpty()) return false;

    // Each step runs on an engine of its own over the table it reads (field
    // types come from that table): the base query over the form's source
    // table, each following one over the stored answer before it. The
    // chained tables used are those of the form's level and above, which the
    // form's own chain refills before it reads them again.
    TMemoryData definizione;
    DefinisciTabIntTmp(definizione);
    TIBFQuerForm motore(&f, f.Utente, f.Database, &definizione, nullptr, f.DirLavoro, f.DirBin, f.Ditta, 0);
    // A step with computed columns leaves the answer reading a scratch table
    // of this engine: the answer is stored here and given back its own
    // database before the engine and its scratch tables go.
    struct Ripristino {
        fw::Query& q;
        fw::Database* db;
        fw::Transaction* tr;
        ~Ripristino()
        {
            try {
                q.close();
                q.setDatabase(db);
                q.setTransaction(tr);
            } catch (...) {
            }
        }
    } ripristino{Risposta, Risposta.database(), Risposta.transaction()};
    QString tabella = f.TabellaSorgente ? f.TabellaSorgente->tableName() : f.NomeTabellaPrincipale;
    int livello = f.LivelloCatena;
    for (;;) {
        definizione.close();
        definizione.open();
        ScriviRighe(definizione, righe);
        if (!motore.EseguiInterrogazione(0, definizione, tabella, Risposta, definizioneUnion(righe))) return false;
        double successiva = -1;
        for (const TRigaDefinizione& r : righe)
            if (r.Mostra == Mostra::Catena && r.Nome == MarcatoreSuccessiva()) successiva = r.Condizione.toDouble();
        if (successiva < 0) return SalvaRisposta(Risposta, Tabella);
        if (livello > 99) return false;   // a chain that loops back on itself
        tabella = motore.TabellaCatena(livello++);
        if (!SalvaRisposta(Risposta, tabella)) return false;
        Risposta.close();
        righe = definizioneStorico({QStringLiteral("WHERE (Codice1=2000)AND(Codice2=") + QString::number(successiva, 'g', 15)
                                    + QLatin1Char(')')});
        if (righe.isEmpty()) return false;
    }
}

bool TCatene::TestQueryCollegate()
{
    TIBLQueryForm& f = m_form;
    const QString errore = QStringLiteral("Errore di esecuzione query collegate");
    try {
        f.Motore->TabelleCollegate.clear();
        for (const TRigaDefinizione& r : LeggiRighe(*f.TabIntTmp)) {
            if (!Mostra::intestazione(r.Mostra) || !r.Nome.startsWith(TIBFQuerForm::NomeCollegata())) continue;
            const QString codice = TIBFQuerForm::CodiceCollegata(r.Condizione);
            if (codice.isEmpty()) throw Fallita();
            auto tr = transazione();
            fw::Query q(f.Database, tr.get());
            q.sql().add(QStringLiteral("SELECT * FROM \"STOQUER\""));
            q.sql().add(QStringLiteral("WHERE CODICE=") + codice);
            q.open();
            if (q.isEmpty()) throw Fallita();
            const QString tabella = q.fieldByName(QStringLiteral("TABELLA"))->asString().trimmed();
            q.close();
            fw::Table t(f.Database, tr.get());
            t.setTableName(tabella);
            const bool esiste = t.exists();
            tr->commit();
            f.Motore->TabelleCollegate.insert(codice, tabella);
            if (esiste) continue;
            // The inner chain refills chained tables that the answer's
            // transaction may have read (see PassaAQuerySuccessiva).
            f.TabRispTmp->close();
            NuovaIstantanea(*f.Transazione);

            fw::Query risposta(f.Database, tr.get());
            bool riuscita = false;
            try {
                riuscita = OttieniUltimaRisposta(codice.toDouble(), risposta, tabella);
            } catch (const fw::DbError&) {
            }
            if (!riuscita) {
                fw::ui::Messages::show(QStringLiteral("Errore in esecuzione della query collegata"), QString(),
                                       fw::ui::Icon::Error);
                throw Fallita();
            }
            if (tr->active()) tr->commit();
        }
    } catch (const Fallita&) {
        fw::ui::Messages::show(errore, QString(), fw::ui::Icon::Error);
        return false;
    } catch (const fw::DbError&) {
        fw::ui::Messages::show(errore, QString(), fw::ui::Icon::Error);
        return false;
    }
    return true;
}
