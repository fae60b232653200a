/*
 * Builds and runs the query tool's SELECT statements from definition rows. ComponiSQL turns rows
 * into the select list, the FROM with joins, WHERE and GROUP BY. Interroga runs one range of rows
 * against a table and then any SOMMAPROG and INTERODGX steps. EseguiInterrogazione picks the main
 * or chained table and either runs all rows or splits them into UNION parts and runs their joined
 * text. With Clipboard set, the statement goes into MemoPerClipboard, quotes doubled, instead of
 * being opened.
 */
#include "querytool/engine/IBFquer.h"
#include "querytool/engine/CampiCalcolati.h"
#include "querytool/engine/LetturaInAvanti.h"
#include "foundation/MemDS.h"
#include "foundation/QyxClass.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/ui/Messages.h"

namespace {

// SUM(Set) over ANAMAG becomes SUM("ANAMAG"."Set"): Set is a reserved word.
QString sostituisciSet(const QString& Voce, const QString& Tabella)
{
    // Only the first "(Set)" is replaced, in any case; 5 is its length. SUM(set) over ANAMAG
    // becomes SUM("ANAMAG"."Set").
    const qsizetype p = Voce.indexOf(QStringLiteral("(Set)"), 0, Qt::CaseInsensitive);
    if (p < 0) return Voce;
    QString v = Voce;
    return v.replace(p, 5, QStringLiteral("(\"") + Tabella + QStringLiteral("\".\"Set\")"));
}

// A join name: "alias.NAME" keeps its alias, a bare one gets Alias.
QString nomeConAlias(const QString& Nome, const QString& Alias)
{
    // A bare name gets the prefix: Alias "XX." on CODICE gives XX. followed by its reference.
    return (Nome.contains(QLatin1Char('.')) ? QString() : Alias) + TIBFQuerForm::RiferimentoSql(Nome);
}

bool condizioneFiltro(const TRigaDefinizione& r)
{
    // A row filters only when its Condizione is not empty and is neither a CALC nor an EXTRACT
    // item.
    return !r.Condizione.isEmpty() && TIBFQuerForm::EstraiCalc(r.Condizione).isEmpty()
           && TIBFQuerForm::EstraiExtract(r.Condizione).isEmpty();
}

// Items of a list written one per line, each but the last followed by ",".
class Elenco {
public:
    explicit Elenco(QStringList& Sql) : m_sql(Sql) {}
    void add(const QString& v)
    {
        // Each item is held back until the next one arrives, so a comma is added only when another
        // follows: a, b, c and then chiudi write "a,", "b,", "c". Without chiudi the last item is
        // never written.
        if (m_pendente) m_sql << m_voce + QLatin1Char(',');
        m_voce = v;
        m_pendente = true;
    }
    void chiudi()
    {
        if (m_pendente) m_sql << m_voce;
        m_pendente = false;
    }
private:
    QStringList& m_sql;
    QString m_voce;
    bool m_pendente = false;
};

QStringList raddoppiaApici(const QStringList& Righe)
{
    QStringList out;
    // Every single quote is doubled: nome='X' becomes nome=''X''.
    for (QString r : Righe) out << r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return out;
}

} // namespace

TIBFQuerForm::TIBFQuerForm(TIBLQueryForm* Owner, int Utente_, fw::Database* Database, TMemoryData* TabIntTmp,
                           fw::Table* Tabella, const QString& DirLavoro_, const QString& DirBin_,
                           const QString& Ditta_, int LivelloCatena_)
    : Utente(Utente_), LivelloCatena(LivelloCatena_), DirLavoro(DirLavoro_), DirBin(DirBin_), Ditta(Ditta_),
      m_owner(Owner), m_db(Database), m_tabIntTmp(TabIntTmp), m_tabella(Tabella)
{
}

TIBFQuerForm::~TIBFQuerForm() = default;

QString TIBFQuerForm::CodiceCollegata(const QString& Condizione)
{
    qsizetype n = 0;
    while (n < Condizione.size() && Condizione[n].isDigit()) ++n;
    QString c = Condizione.left(n);
    while (c.size() > 1 && c.startsWith(QLatin1Char('0'))) c.remove(0, 1);
    return c;
}

QString TIBFQuerForm::tabellaIntestazione(const TRigaDefinizione& Intestazione) const
{
    const QString& n = Intestazione.Nome;
    // A header named as the linked table is looked up by its code in TabelleCollegate; otherwise,
    // or when the code is unknown, the table is the condition text followed by the name without
    // its last four characters.
    if (n.startsWith(NomeCollegata())) {
        const QString t = TabelleCollegate.value(CodiceCollegata(Intestazione.Condizione));
        if (!t.isEmpty()) return t;
    }
    return Intestazione.Condizione + n.left(n.size() - 4);
}

QString TIBFQuerForm::TabellaCatena(int Livello) const
{
    // User and level as two zero-padded digits each: user 3, level 1 gives RSUCC0301.
    return QStringLiteral("RSUCC%1%2").arg(Utente, 2, 10, QLatin1Char('0')).arg(Livello, 2, 10, QLatin1Char('0'));
}

TIBFQuerForm::TComposizione TIBFQuerForm::ComponiSQL(const TRigheDefinizione& Righe, const QString& Tabella)
{
    TComposizione c;
    QStringList& sql = c.Righe;
    sql << QStringLiteral("SELECT");

    // Select list: shown fields, then per row its CALC or EXTRACT item.
    bool gruppo = false;
    // Counts shown fields and EXTRACT items; GROUP BY is written only when a grouping item exists
    // and this count is positive.
    int contati = 0;
    {
        Elenco voci(sql);
        for (const TRigaDefinizione& r : Righe) {
            if (Mostra::mostrato(r.Mostra)) {
                voci.add(TIBFQuerForm::CampoSql(r.Nome));
                ++contati;
            }
            QString voce;
            const QString calc = EstraiCalc(r.Condizione);
            if (!calc.isEmpty()) {
                const QString u = calc.toUpper();
                // SOMMAPROG and INTERODGX items are never sent to the server; they only set flags
                // for the computed steps, and SOMMAPROG wins when both appear.
                if (u.contains(QLatin1String("SOMMAPROG"))) c.SommaProg = true;
                else if (u.contains(QLatin1String("INTERODGX"))) c.Intero = true;
                else voce = calc;
            } else {
                voce = EstraiExtract(r.Condizione);
                if (!voce.isEmpty()) ++contati;
            }
            if (voce.isEmpty()) continue;
            // TestGroupBy decides whether this item makes the statement grouped.
            if (TestGroupBy(voce)) gruppo = true;
            voci.add(sostituisciSet(voce, Tabella));
        }
        voci.chiudi();
    }

    // FROM with the joins; from the second join on the earlier group is parenthesised.
    sql << QStringLiteral("FROM ");
    // The main table always takes the alias XX, which join pairs use by default.
    QStringList from{QLatin1Char('"') + Tabella + QStringLiteral("\" XX ")};
    int joins = 0;
    for (qsizetype i = 0; i < Righe.size(); ++i) {
        const TRigaDefinizione& h = Righe[i];
        if (!Mostra::intestazione(h.Mostra)) continue;
        // Each header gives a LEFT or RIGHT JOIN by its Mostra code, with the alias from the last
        // two characters of its name.
        from << (h.Mostra == Mostra::LeftJoin ? QStringLiteral("LEFT JOIN") : QStringLiteral("RIGHT JOIN"))
                    + QStringLiteral(" \"") + tabellaIntestazione(h) + QStringLiteral("\" ") + h.Nome.right(2);
        QStringList coppie;
        // The pair rows right after a header form its ON conditions, joined by AND: the pair's
        // Nome is one side, its Condizione the other, which defaults to XX.
        for (qsizetype j = i + 1; j < Righe.size() && Righe[j].Mostra == Mostra::Coppia; ++j) {
            const QString& cond = Righe[j].Condizione;
            coppie << nomeConAlias(Righe[j].Nome, QString()) + QLatin1Char('=') + nomeConAlias(cond, QStringLiteral("XX."));
        }
        from << QStringLiteral("ON (") + coppie.join(QStringLiteral(") AND (")) + QLatin1Char(')');
        // From the second join on, everything before it is wrapped: from[0] gets '(' and the ON
        // line of the previous join, at size-3, gets ')'. Three joins give ((main J1 ON1) J2 ON2)
        // J3 ON3.
        if (++joins >= 2) {
            from[0].prepend(QLatin1Char('('));
            from[from.size() - 3].append(QLatin1Char(')'));
        }
    }
    sql << from;

    // WHERE: expressions as typed, search texts as LIKE conditions.
    bool where = false;
    // A first pass decides whether WHERE is needed at all, so an empty WHERE is never written.
    for (const TRigaDefinizione& r : Righe)
        if (Mostra::campo(r.Mostra) && condizioneFiltro(r)) where = true;
    if (where) {
        sql << QStringLiteral("WHERE");
        QString pendente;
        bool inAttesa = false;
        for (const TRigaDefinizione& r : Righe) {
            if (!Mostra::campo(r.Mostra) || !condizioneFiltro(r)) continue;
            QString cond = r.Condizione;
            // A condition that starts with '(' is an expression: without a dot it is upper-cased
            // and given the row's alias, then its dates are converted. Any other condition is
            // search text made into a condition by the field's type, and text with a dot keeps its
            // case.
            if (cond.startsWith(QLatin1Char('('))) {
                // Upper-cased whole, literals too: stored definitions compare
                // with upper-case values ((nome='Rossini') finds 'ROSSINI').
                if (!cond.contains(QLatin1Char('.'))) cond = AggiungiAlias(cond.toUpper(), r.Nome);
                cond = ConvertiDateSQL(cond);
            } else {
                if (!cond.contains(QLatin1Char('.'))) cond = cond.toUpper();
                cond = CondizioneRicerca(r.Nome, cond, DeterminaTipoCampo(r.Nome, Righe));
            }
            // The same hold-back as Elenco: each condition gets parentheses and every one but the
            // last ends with "and".
            if (inAttesa) sql << QLatin1Char('(') + pendente + QStringLiteral(") and");
            pendente = cond;
            inAttesa = true;
        }
        if (inAttesa) sql << QLatin1Char('(') + pendente + QLatin1Char(')');
    }

    if (gruppo && contati > 0) {
        sql << QStringLiteral("GROUP BY");
        Elenco campi(sql);
        // GROUP BY lists the shown fields in the same form as the select list.
        for (const TRigaDefinizione& r : Righe)
            if (Mostra::mostrato(r.Mostra)) campi.add(TIBFQuerForm::CampoSql(r.Nome));
        campi.chiudi();
    }
    return c;
}

bool TIBFQuerForm::Interroga(int Da, int A, TMemoryData& Righe, fw::Query& Risposta, fw::Table& Tabella)
{
    // A private copy of the rows in range: the statement never sees later edits.
    TRigheDefinizione copia;
    for (const TRigaDefinizione& r : LeggiRighe(Righe))
        if (r.Numero >= Da && r.Numero <= A) copia << r;

    // An earlier answer of computed columns gives its scratch tables back.
    if (m_campiCalcolati) m_campiCalcolati->Rilascia(Risposta);
    Risposta.close();
    // The answer is pointed at the table's database before the new statement is set.
    Risposta.setDatabase(Tabella.database());
    Risposta.sql().clear();
    // Set only while composing, so that DeterminaTipoCampo can fall back to this table when
    // m_tabella is not open.
    m_tabellaCorrente = &Tabella;
    const TComposizione c = ComponiSQL(copia, Tabella.tableName());
    m_tabellaCorrente = nullptr;
    Risposta.sql().setLines(c.Righe);
    // With Clipboard set nothing is opened and no computed step runs.
    if (Clipboard) {
        MemoPerClipboard = raddoppiaApici(c.Righe);
        return true;
    }
    Risposta.open();
    // SOMMAPROG runs first and INTERODGX then works on the answer it left; a failed sum stops
    // before the integer step.
    if (c.SommaProg && !EseguiSommaProg(Risposta, copia)) return false;
    // A failed integer part fails the query too, rather than showing an answer without its column.
    return !c.Intero || EseguiIntero(Risposta, copia);
}

bool TIBFQuerForm::EseguiInterrogazione(int Livello, TMemoryData& Righe, const QString& TabellaPrincipale,
                                        fw::Query& Risposta, bool Union)
{
    LivelloCatena = Livello;
    // The statement only needs the table's name and database: its rows are not read here.
    fw::Table tabella(m_db);
    // Level 0 reads the main table; level n reads the chained answer table of level n-1.
    tabella.setTableName(Livello == 0 ? TabellaPrincipale : TabellaCatena(Livello - 1));
    const TRigheDefinizione righe = LeggiRighe(Righe);
    if (righe.isEmpty()) {
        fw::ui::Messages::show(MessaggioSintassi());
        return false;
    }
    RispostaOrdinata = false;

    if (!Union) {
        if (!Interroga(righe.first().Numero, righe.last().Numero, Righe, Risposta, tabella)) {
            // A stop by the person fails without a message; any other failure shows the syntax
            // message.
            if (!CalcoloAnnullato()) fw::ui::Messages::show(MessaggioSintassi());
            return false;
        }
        if (!Clipboard && ApplicaAspettoStorico) ApplicaAspettoStorico();
        return true;
    }

    // UNION: the first part ends at the first lock row; each later part
    // begins after its UNION header and ends at the next lock or chain row.
    QStringList testo;
    qsizetype inizio = 0;
    while (inizio < righe.size()) {
        // A part ends at a lock row, at a chain row after the first part, or at the last row. With
        // fields 0-2, a lock at 3, a header at 4, fields 5-6 and a lock at 7, the parts are 0..3
        // and 5..7.
        qsizetype fine = inizio;
        while (fine < righe.size() - 1 && righe[fine].Mostra != Mostra::Blocco
               && !(inizio > 0 && righe[fine].Mostra == Mostra::Catena))
            ++fine;
        RispostaOrdinata = false;
        bool riuscita = false;
        try {
            // A DbError from a part counts as a failed part.
            riuscita = Interroga(righe[inizio].Numero, righe[fine].Numero, Righe, Risposta, tabella);
        } catch (const fw::DbError&) {
        }
        if (!riuscita) {
            if (!CalcoloAnnullato()) fw::ui::Messages::show(MessaggioSintassi());
            return false;
        }
        if (!testo.isEmpty()) testo << QStringLiteral("UNION");
        // The composed text of each part is collected, with a UNION line between parts.
        testo << Risposta.sql().lines();
        qsizetype h = fine + 1;
        while (h < righe.size() && !Mostra::intestazione(righe[h].Mostra)) ++h;
        inizio = h + 1;
    }
    // The parts run together on the server, never on a part's scratch table.
    if (m_campiCalcolati) m_campiCalcolati->Rilascia(Risposta);
    Risposta.close();
    Risposta.sql().setLines(testo);
    if (Clipboard) {
        MemoPerClipboard = raddoppiaApici(testo);
        return true;
    }
    try {
        Risposta.open();
    } catch (const fw::DbError&) {
        fw::ui::Messages::show(MessaggioSintassi());
        return false;
    }
    if (ApplicaAspettoStorico) ApplicaAspettoStorico();
    return true;
}

fw::FieldType TIBFQuerForm::tipoInTabella(const QString& Tabella, const QString& Campo)
{
    // Without a database the type is Unknown.
    if (!m_db) return fw::FieldType::Unknown;
    try {
        // Its own transaction, ended at once: a transaction that has read a
        // table keeps it from being dropped (the chained answer tables).
        fw::Transaction tr(m_db);
        ImpostaLetturaConfermata(tr);
        fw::Query q(m_db, &tr);
        // FIRST 0: the columns without reading the table (a false WHERE still scans it).
        q.sql().add(QStringLiteral("SELECT FIRST 0 * FROM \"") + Tabella + QLatin1Char('"'));
        q.open();
        fw::Field* f = q.findField(Campo);
        const fw::FieldType tipo = f ? f->dataType() : fw::FieldType::Unknown;
        q.close();
        tr.commit();
        return tipo;
    } catch (const fw::DbError&) {
        return fw::FieldType::Unknown;
    }
}

fw::FieldType TIBFQuerForm::DeterminaTipoCampo(const QString& Nome, const TRigheDefinizione& Righe)
{
    if (Nome.contains(QLatin1Char('.'))) {
        // "X.FIELD": the field follows a two-character prefix, and its type comes from the table
        // of the nearest join header above the row, namely its name up to " = ", or the one
        // tabellaIntestazione gives for the linked-table name.
        const QString campo = Nome.mid(2);
        qsizetype i = 0;
        while (i < Righe.size() && Righe[i].Nome != Nome) ++i;
        if (i == Righe.size()) return fw::FieldType::Unknown;
        while (i >= 0 && !Mostra::intestazione(Righe[i].Mostra)) --i;
        if (i < 0) return fw::FieldType::Unknown;
        const QString& h = Righe[i].Nome;
        const qsizetype p = h.indexOf(QStringLiteral(" = "));
        const QString tabella = p < 0 ? h : h.left(p);
        return tipoInTabella(tabella == NomeCollegata() ? tabellaIntestazione(Righe[i]) : tabella, campo);
    }
    if (LivelloCatena == 0) {
        // Level 0 prefers the form's table when it is open, else the table being composed; an open
        // table answers from its own fields without a server query.
        fw::Table* t = m_tabella && m_tabella->active() ? m_tabella : m_tabellaCorrente;
        if (t && t->active()) {
            fw::Field* f = t->findField(Nome);
            return f ? f->dataType() : fw::FieldType::Unknown;
        }
        const QString nome = t ? t->tableName() : QString();
        return nome.isEmpty() ? fw::FieldType::Unknown : tipoInTabella(nome, Nome);
    }
    // Chained levels read the type from the previous level's answer table.
    return tipoInTabella(TabellaCatena(LivelloCatena - 1), Nome);
}
