// Following queries: storing an answer, moving along the chain, deleting the
// last following query.
#include "querytool/form/Catene.h"
#include "querytool/engine/TabelleAppoggio.h"
#include "querytool/form/IBLquery.h"
#include "querytool/engine/LetturaInAvanti.h"
#include "foundation/MemDS.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/ui/Messages.h"
#include <algorithm>

namespace {

constexpr int CodiceCatena = 2000;
constexpr int UltimoLivello = 30;

bool marcatore(const TRigaDefinizione& r, const QString& Nome) { return r.Mostra == Mostra::Catena && r.Nome == Nome; }

} // namespace

TCatene::TCatene(TIBLQueryForm& Form) : m_form(Form) {}

QStringList TCatene::IstruzioneCopia(const QString& Tabella, const QStringList& Select)
{
    QStringList out{QStringLiteral("INSERT INTO ") + fw::Table::quoteName(Tabella)};
    for (const QString& r : Select) {
        const qsizetype p = r.indexOf(QLatin1String("ORDER BY"));
        if (p < 0) {
            out << r;
            continue;
        }
        // A statement written on one line keeps what comes before its sort.
        if (!r.left(p).trimmed().isEmpty()) out << r.left(p);
        break;
    }
    return out;
}

std::unique_ptr<fw::Transaction> TCatene::transazione() const
{
    auto tr = std::make_unique<fw::Transaction>(m_form.Database);
    ImpostaLetturaConfermata(*tr);
    return tr;
}

void TCatene::eliminaTabella(const QString& Nome, fw::Transaction& Tr)
{
    fw::Table t(m_form.Database, &Tr);
    t.setTableName(Nome);
    if (t.exists()) m_form.Database->executeImmediate(QStringLiteral("DROP TABLE ") + fw::Table::quoteName(Nome), &Tr);
}

bool TCatene::SalvaRisposta(fw::Query& Risposta, const QString& Tabella)
{
    auto tr = transazione();
    try {
        eliminaTabella(Tabella, *tr);
        tr->commit();
        // Nullable columns: a LEFT JOIN answer holds NULLs in fields that are
        // required in their own table.
        fw::Table t(m_form.Database, tr.get());
        t.setTableName(Tabella);
        QStringList colonne;
        QList<int> campi;   // the answer's fields that become columns
        for (const fw::Field* f : Risposta.fields()) {
            if (f->fieldKind() != fw::FieldKind::Data) continue;
            fw::FieldDef d = Risposta.fieldDefs().value(f->index());
            d.required = false;
            d.origin.clear();
            t.fieldDefs() << d;
            campi << f->index();
            colonne << d.name;
        }
        t.createTable();
        tr->commit();

        if (Risposta.database() == m_form.Database) {
            fw::Query ins(m_form.Database, tr.get());
            ins.paramCheck = false;   // the answer's own text, literals and all
            ins.sql().setLines(IstruzioneCopia(Tabella, Risposta.sql().lines()));
            ins.execSQL();
        } else {
            // An answer in a local scratch table cannot be selected from the
            // company database: its rows are copied one by one.
            fw::Query ins(m_form.Database, tr.get());
            ins.sql().add(IstruzioneInserimento(Tabella, colonne, QStringLiteral("P")));
            if (!CopiaRighe(Risposta, campi, ins, QStringLiteral("Salvataggio della risposta in corso..."))) {
                // Stopped: no half-copied answer is left for the next step to read.
                ins.close();
                tr->rollback();
                auto elimina = transazione();
                eliminaTabella(Tabella, *elimina);
                elimina->commit();
                return false;
            }
        }
        tr->commit();
    } catch (...) {
        if (tr->active()) tr->rollback();
        throw;
    }
    return true;
}

double TCatene::NumeroQuerySuccessiva()
{
    auto tr = transazione();
    fw::Query q(m_form.Database, tr.get());
    q.sql().add(QStringLiteral("SELECT MAX(Codice2) FROM \"STOINT\""));
    q.sql().add(QStringLiteral("WHERE Codice1=2000"));
    q.open();
    const double codice = q.field(0)->isNull() ? 1 : double(qint64(q.field(0)->asFloat()) + 1);
    q.close();
    tr->commit();
    return codice;
}

bool TCatene::eseguiCorrente()
{
    if (m_form.TestQueryCollegate && !m_form.TestQueryCollegate()) return false;
    return m_form.EseguiQuery();
}

TRigheDefinizione TCatene::definizioneStorico(const QStringList& Chiave)
{
    auto tr = transazione();
    fw::Query q(m_form.Database, tr.get());
    q.sql().add(QStringLiteral("SELECT * FROM \"STOINT\""));
    for (const QString& r : Chiave) q.sql().add(r);
    q.sql().add(QStringLiteral("ORDER BY NUMERO"));
    q.open();
    TRigheDefinizione out;
    for (q.first(); !q.eof(); q.next())
        out << TRigaDefinizione{q.fieldByName(QStringLiteral("NUMERO"))->asInteger(),
                                q.fieldByName(QStringLiteral("NOME"))->asString(),
                                q.fieldByName(QStringLiteral("MOSTRA"))->asInteger(),
                                q.fieldByName(QStringLiteral("CONDIZIONE"))->asString()};
    q.close();
    tr->commit();
    return out;
}

TRigheDefinizione TCatene::definizioneSuccessiva(double Codice)
{
    return definizioneStorico({QStringLiteral("WHERE (Codice1=2000)AND"),
                               QStringLiteral("(Codice2=") + QString::number(Codice, 'g', 15) + QLatin1Char(')')});
}

void TCatene::scriviDefinizione(const TRigheDefinizione& Righe)
{
    m_form.ModificaRighe([&] {
        m_form.TabIntTmp->EmptyData();
        ScriviRighe(*m_form.TabIntTmp, Righe);
        m_form.TabIntTmp->SortByFields(QStringLiteral("Numero"), false, false);
        m_form.TabIntTmp->first();
    });
}

// Makes the query of that level (and code, above level 0) the current one.
void TCatene::vaiAlLivello(int Livello, double Codice)
{
    TIBLQueryForm& f = m_form;
    f.LivelloCatena = Livello;
    f.Motore->LivelloCatena = Livello;
    f.CodiceQuerySucc = Livello > 0 ? Codice : 0;
    f.NomeTabellaPrincipale = Livello > 0 ? f.Motore->TabellaCatena(Livello - 1)
                              : f.TabellaSorgente ? f.TabellaSorgente->tableName()
                                                  : f.NomeTabellaPrincipale;
    f.Bloccata = f.Union = f.CatenaPresente = f.PrecedenteEsiste = f.SuccessivaEsiste = false;
    f.RecuperaInterrogazionedaStorico(f.ChiaveC1(), f.ChiaveC2());
    f.InizializzaRaggruppa(f.ChiaveC1(), f.ChiaveC2());
    f.ModificaRighe([] {});   // the views show the F11/F12 labels of the new flags
}

void TCatene::PassaAQuerySuccessiva()
{
    TIBLQueryForm& f = m_form;
    if (!f.ModalitaStorico) {
        fw::ui::Messages::show(TIBLQueryForm::MessaggioStorico());
        return;
    }
    // A table that a transaction has read cannot be dropped until that
    // transaction ends: the answer's transaction may have read the chained
    // tables of any level, so it ends here and the run below starts afresh.
    f.TabRispTmp->close();
    NuovaIstantanea(*f.Transazione);
    if (f.LivelloCatena == 0) {
        auto tr = transazione();
        for (int l = 0; l <= UltimoLivello; ++l) eliminaTabella(f.Motore->TabellaCatena(l), *tr);
        tr->commit();
    }

    TRigheDefinizione righe = LeggiRighe(*f.TabIntTmp);
    const TRigaDefinizione* successiva = nullptr;
    for (qsizetype i = righe.size() - 1; i >= 0 && !successiva; --i)
        if (marcatore(righe[i], MarcatoreSuccessiva())) successiva = &righe[i];

    const QString tabella = f.Motore->TabellaCatena(f.LivelloCatena);
    double codice = 0;
    bool nuova = !successiva;
    if (successiva) {
        if (!eseguiCorrente() || !f.ValidazioneNuovaRisposta()) return;
        codice = successiva->Condizione.toDouble();
        // A marker whose following query is no longer stored gets a new one.
        nuova = definizioneSuccessiva(codice).isEmpty();
    } else {
        // The query runs before the marker is added, so a failing run leaves
        // no marker pointing at a following query that was never made.
        if (!eseguiCorrente()) return;
        codice = NumeroQuerySuccessiva();
        righe << TRigaDefinizione{NumeroSuccessivo(righe), MarcatoreSuccessiva(), Mostra::Catena, QString::number(codice, 'f', 0)};
        scriviDefinizione(righe);
        f.SalvaInterrogazioneSuStorico(f.ChiaveC1(), f.ChiaveC2());
    }
    if (!SalvaRisposta(*f.TabRispTmp, tabella)) return;
    if (nuova) {
        TRigheDefinizione righeNuove{{1, MarcatorePrecedente(), Mostra::Catena, QString::number(f.ChiaveC2(), 'g', 15)}};
        for (const fw::FieldDef& d : f.TabRispTmp->fieldDefs())
            if (d.kind == fw::FieldKind::Data)
                righeNuove << TRigaDefinizione{NumeroSuccessivo(righeNuove), d.name, Mostra::Visibile, QString()};
        scriviDefinizione(righeNuove);
        // Not stored (a field name the history cannot hold, after its
        // message, or a failed write): the current query stays.
        auto restaQui = [&] { vaiAlLivello(f.LivelloCatena, f.LivelloCatena > 0 ? f.CodiceQuerySucc : 0); };
        try {
            f.SalvaInterrogazioneSuStorico(CodiceCatena, codice);
        } catch (...) {
            restaQui();
            throw;
        }
        if (definizioneSuccessiva(codice).isEmpty()) {
            restaQui();
            return;
        }
    }
    vaiAlLivello(f.LivelloCatena + 1, codice);
}

void TCatene::PassaAQueryPrecedente(bool Chiedi)
{
    TIBLQueryForm& f = m_form;
    if (!f.ModalitaStorico) {
        fw::ui::Messages::show(TIBLQueryForm::MessaggioStorico());
        return;
    }
    if (f.LivelloCatena == 0) return;
    if (Chiedi && f.ControllaInterrogazioneSalvata(CodiceCatena, f.CodiceQuerySucc)
        && fw::ui::Messages::askOkCancel(QStringLiteral("Aggiornare lo storico interrogazioni?")))
        f.SalvaInterrogazioneSuStorico(CodiceCatena, f.CodiceQuerySucc);
    const TRigheDefinizione righe = LeggiRighe(*f.TabIntTmp);
    if (righe.isEmpty() || righe.first().Mostra != Mostra::Catena) return;
    vaiAlLivello(f.LivelloCatena - 1, righe.first().Condizione.toDouble());
}

void TCatene::EliminaUltimaQuerySuccessiva()
{
    TIBLQueryForm& f = m_form;
    if (!f.ModalitaStorico) {
        fw::ui::Messages::show(TIBLQueryForm::MessaggioStorico());
        return;
    }
    TRigheDefinizione righe = LeggiRighe(*f.TabIntTmp);
    if (f.LivelloCatena == 0 || righe.isEmpty() || !marcatore(righe.first(), MarcatorePrecedente())) return;
    if (!fw::ui::Messages::askOkCancel(QStringLiteral("Elimino la query successiva?"))) return;
    // Rows added after the marker (a joined table) leave it inside the
    // definition: any marker means a following query exists.
    if (std::any_of(righe.begin(), righe.end(), [](const TRigaDefinizione& r) { return marcatore(r, MarcatoreSuccessiva()); })) {
        fw::ui::Messages::show(QStringLiteral("Attenzione: Si può eliminare soltanto l'ultima query successiva!"),
                               QString(), fw::ui::Icon::Warning);
        return;
    }
    f.EliminaInterrogazioneDaStorico(CodiceCatena, f.CodiceQuerySucc);
    f.EliminaAspettoDaStorico(CodiceCatena, f.CodiceQuerySucc);
    vaiAlLivello(f.LivelloCatena - 1, righe.first().Condizione.toDouble());

    // The previous query loses its marker, in the history too.
    righe = LeggiRighe(*f.TabIntTmp);
    righe.removeIf([](const TRigaDefinizione& r) { return marcatore(r, MarcatoreSuccessiva()); });
    scriviDefinizione(righe);
    f.SalvaInterrogazioneSuStorico(f.ChiaveC1(), f.ChiaveC2());
    if (f.LivelloCatena == 0) f.CatenaPresente = f.PrecedenteEsiste = false;
    f.SuccessivaEsiste = false;
    f.ModificaRighe([] {});
}

void TCatene::ModificaStoQuerySucc(double Codice)
{
    TIBLQueryForm& f = m_form;
    const TRigheDefinizione stored = definizioneSuccessiva(Codice);
    if (stored.isEmpty() || !f.TabRispTmp->active()) return;
    auto campoSemplice = [](const TRigaDefinizione& r) {
        return Mostra::campo(r.Mostra) && !(r.Nome.size() > 1 && r.Nome[1] == QLatin1Char('.'));
    };

    // The marker first, then each part in its own place (a UNION query has
    // several): its UNION header, one row per field of the new answer with
    // the role and condition the field had in that part (a new field comes
    // in not shown), then the part's joins, carried fields, lock row and
    // markers as they were.
    TRigheDefinizione nuova;
    const TRigaDefinizione& primo = stored.first();
    const bool conMarcatore = marcatore(primo, MarcatorePrecedente());
    nuova << (conMarcatore ? primo
                           : TRigaDefinizione{1, MarcatorePrecedente(), Mostra::Catena, QString::number(f.ChiaveC2(), 'g', 15)});
    qsizetype inizio = conMarcatore ? 1 : 0;
    while (inizio < stored.size()) {
        // A later part begins at the UNION header that follows the row ending the part before.
        qsizetype fine = inizio + 1;
        while (fine < stored.size()
               && !(Mostra::intestazione(stored[fine].Mostra) && stored[fine - 1].Mostra == Mostra::Blocco))
            ++fine;
        qsizetype i = inizio;
        if (inizio > 0 && Mostra::intestazione(stored[inizio].Mostra) && stored[inizio - 1].Mostra == Mostra::Blocco)
            nuova << stored[i++];
        for (const fw::FieldDef& d : f.TabRispTmp->fieldDefs()) {
            if (d.kind != fw::FieldKind::Data) continue;
            TRigaDefinizione r{0, d.name, Mostra::Nascosto, QString()};
            for (qsizetype k = i; k < fine; ++k)
                if (campoSemplice(stored[k]) && stored[k].Nome.compare(d.name, Qt::CaseInsensitive) == 0) {
                    r.Mostra = stored[k].Mostra;
                    r.Condizione = stored[k].Condizione;
                    break;
                }
            nuova << r;
        }
        for (; i < fine; ++i)
            if (!campoSemplice(stored[i])) nuova << stored[i];
        inizio = fine;
    }
    for (qsizetype i = 0; i < nuova.size(); ++i) nuova[i].Numero = int(i) + 1;

    // Written through the definition rows, which the form then gets back.
    const TRigheDefinizione corrente = LeggiRighe(*f.TabIntTmp);
    const bool b = f.Bloccata, u = f.Union, c = f.CatenaPresente, p = f.PrecedenteEsiste, s = f.SuccessivaEsiste;
    // The form gets its own definition back also when the write fails.
    auto ripristina = [&] {
        scriviDefinizione(corrente);
        f.Bloccata = b;
        f.Union = u;
        f.CatenaPresente = c;
        f.PrecedenteEsiste = p;
        f.SuccessivaEsiste = s;
    };
    scriviDefinizione(nuova);
    try {
        f.SalvaInterrogazioneSuStorico(CodiceCatena, Codice);
    } catch (...) {
        ripristina();
        throw;
    }
    ripristina();
}

void TCatene::ComandoAvanzato(const QString& Comando)
{
    if (Comando == QLatin1String("QueryAffiancata")) AggiungiUnioneQuery();
    else if (Comando == QLatin1String("TogliQueryAffiancata")) EliminaUltimaQueryAffiancata();
    else if (Comando == QLatin1String("PassaPrecedente")) PassaAQueryPrecedente(true);
    else if (Comando == QLatin1String("PassaSuccessiva")) PassaAQuerySuccessiva();
    else if (Comando == QLatin1String("EliminaSuccessiva")) EliminaUltimaQuerySuccessiva();
}

void InstallaCatene(TIBLQueryForm& Form)
{
    auto c = std::make_shared<TCatene>(Form);
    Form.PassaAQuerySuccessiva = [c] { c->PassaAQuerySuccessiva(); };
    Form.PassaAQueryPrecedente = [c](bool Chiedi) { c->PassaAQueryPrecedente(Chiedi); };
    Form.ComandoAvanzato = [c](const QString& Comando) { c->ComandoAvanzato(Comando); };
    Form.ModificaStoQuerySucc = [c](double Codice) { c->ModificaStoQuerySucc(Codice); };
    Form.TestQueryCollegate = [c] { return c->TestQueryCollegate(); };
}
