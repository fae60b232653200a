// The grid's sort and per-user appearance: title double-click, the stored
// column layout and sort, the settings row, the search dialog's position,
// the layout editor and its reset.
#include "foundation/MemDS.h"
#include "foundation/SqlLiterals.h"
#include "foundation/grid/AvDGXGr.h"
#include "foundation/grid/Colori.h"
#include "foundation/grid/DGXGrid.h"
#include "foundation/grid/PDGXGrid.h"
#include "foundation/grid/RDGXGrid.h"
#include "foundation/grid/RadioGroup.h"
#include "fw/db/Database.h"
#include "fw/db/Identifier.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/ui/DataSetModel.h"
#include "fw/ui/Messages.h"
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>

namespace {

// Shown when a title double-click asks for a sort that ordinabile refuses.
const QString kNonIndicizzato = QStringLiteral(
    "Attenzione: Non è possibile eseguire la ricerca su un campo non indicizzato di una tabella di grandi dimensioni");
// Title colours for the second key and for the later keys of a multi-column sort, in the tables'
// $00BBGGRR form; the first key uses m_coloreOrd.
constexpr qint64 kColoreSecondo = 0x00B4B4F3;
constexpr qint64 kColoreAltri = 0x0077A4FF;

// One access to the settings database: its own transaction and query,
// committed at the end, rolled back when something fails. A read-only access
// reads committed data without a snapshot, so its commit costs nothing.
class Accesso {
public:
    enum Tipo { Lettura, Scrittura };
    explicit Accesso(fw::Database* db, Tipo tipo = Scrittura) : tr(db), q(db, &tr)
    {
        if (tipo == Lettura)
            tr.params() = QStringList{QStringLiteral("read"), QStringLiteral("read_committed"),
                                      QStringLiteral("rec_version"), QStringLiteral("nowait")};
    }
    // Whatever was not confirmed is rolled back here, so an exception or an early return leaves
    // the settings tables unchanged.
    ~Accesso()
    {
        q.close();
        if (tr.inTransaction()) tr.rollback();
    }
    // apri and esegui each close the previous statement first, so one Accesso can run several
    // statements in the same transaction.
    void apri(const QStringList& righe)
    {
        q.close();
        q.sql().setLines(righe);
        q.open();
    }
    void esegui(const QStringList& righe)
    {
        q.close();
        q.sql().setLines(righe);
        q.execSQL();
    }
    void conferma()
    {
        q.close();
        if (tr.inTransaction()) tr.commit();
    }
    fw::Transaction tr;
    fw::Query q;
};

// Reads an integer column by name; the column must be present in the current row set.
int intero(fw::Query& q, const char* campo) { return q.fieldByName(QLatin1String(campo))->asInteger(); }

} // namespace

// Quoted, so the configured name is used exactly as written. An empty name falls back to STOASP1
// even before SetSorgenteDati fills the property.
QString TDGXGrid::tabellaAspetto() const
{
    return QLatin1Char('"') + (TabellaAspettoGriglia.isEmpty() ? QStringLiteral("STOASP1") : TabellaAspettoGriglia)
           + QLatin1Char('"');
}

// The three WHERE lines that every appearance and window-position statement filters on. Example:
// Situazione 3, Utente 7 and CodiceProgetto 0 give WHERE (CodiceSituazione=3) AND (CodiceUtente=7)
// AND (CodiceProgetto=0).
QStringList TDGXGrid::righeChiave() const
{
    return {QStringLiteral("WHERE (CodiceSituazione=") + QString::number(Situazione) + QLatin1Char(')'),
            QStringLiteral("AND (CodiceUtente=") + QString::number(Utente) + QLatin1Char(')'),
            QStringLiteral("AND (CodiceProgetto=") + QString::number(CodiceProgetto) + QLatin1Char(')')};
}

// What goes into ORDER BY for a field: a custom field's expression, else its
// origin (table and column), else its name.
QString TDGXGrid::nomeSQL(const QString& Campo, const QString& Origine) const
{
    // A custom field that has no decoding entry at the same index falls back to its name,
    // unquoted.
    for (int i = 0; i < CampiPersonalizzati.size(); ++i)
        if (CampiPersonalizzati[i].compare(Campo, Qt::CaseInsensitive) == 0)
            return CampiPersonalizzatiDecodifica.value(i, Campo);
    if (Origine.isEmpty()) return fw::quoteIdentifier(Campo);
    // "TABLE.FIELD": each part as the server must read it.
    const QString origine = Origine.toUpper();
    const int punto = origine.indexOf(QLatin1Char('.'));
    // Example: the origin customers.code becomes the two upper-case parts CUSTOMERS and CODE, each
    // quoted and joined by a dot.
    if (punto < 0) return fw::quoteIdentifier(origine);
    return fw::quoteIdentifier(origine.left(punto)) + QLatin1Char('.') + fw::quoteIdentifier(origine.mid(punto + 1));
}

QString TDGXGrid::nomeSQLOrdinamento(fw::Field* f) const { return nomeSQL(f->fieldName().toUpper(), f->origin()); }

// ---------------------------------------------------------------- settings

void TDGXGrid::leggiImpostazioni()
{
    // The defaults are reset first, so a missing database or settings row leaves the built-in
    // colours and search switches.
    m_coloreRecordSelez = clSfondoSistema;
    m_coloreIndic = 0x0000FFFF;
    m_coloreOrd = 0x000000FF;
    m_timerRic = true;
    m_ricF5Sempre = false;
    fw::Database* db = databaseImpostazioni();
    if (!db) return;
    Accesso a(db, Accesso::Lettura);
    a.apri({QStringLiteral("SELECT * FROM \"") + TabellaAspettoGriglie + QLatin1Char('"'),
            QStringLiteral("WHERE (CodiceUtente=") + QString::number(Utente) + QLatin1Char(')'),
            QStringLiteral("AND (CodiceProgetto=") + QString::number(CodiceProgetto) + QLatin1Char(')')});
    if (!a.q.isEmpty()) {
        // A stored 0 means unset and keeps the default.
        auto colore = [&](const char* campo, qint64 base) {
            const qint64 v = a.q.fieldByName(QLatin1String(campo))->asLargeInt();
            return v != 0 ? v : base;
        };
        m_coloreRecordSelez = colore("ColoreRecordSelez", m_coloreRecordSelez);
        m_coloreIndic = colore("ColoreCampiIndic", m_coloreIndic);
        m_coloreOrd = colore("ColoreCampoOrd", m_coloreOrd);
        // Only the value 1 turns a switch on.
        m_timerRic = intero(a.q, "AbilitaTimerRic") == 1;
        m_ricF5Sempre = intero(a.q, "AbilitaRicF5Sempre") == 1;
    }
    a.conferma();
}

// Collects every field of every index of the bound table into CampiIndicizzati as a semicolon
// list, in index-name and segment order. A field that is in two indexes appears twice.
void TDGXGrid::leggiIndici()
{
    if (!m_table) return;
    fw::Database* db = m_table->database();
    if (!db) return;
    Accesso a(db, Accesso::Lettura);
    a.apri({QStringLiteral("SELECT S.RDB$FIELD_NAME"),
            QStringLiteral("FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON (S.RDB$INDEX_NAME=I.RDB$INDEX_NAME)"),
            QStringLiteral("WHERE (I.RDB$RELATION_NAME='") + m_table->tableName().toUpper() + QStringLiteral("')"),
            QStringLiteral("ORDER BY I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION")});
    QStringList campi;
    // Names are trimmed because the catalogue returns them padded.
    for (a.q.first(); !a.q.eof(); a.q.next()) campi << a.q.field(0)->asString().trimmed();
    a.conferma();
    CampiIndicizzati = campi.join(QLatin1Char(';'));
}

// ---------------------------------------------------------------- title double-click

void TDGXGrid::ScambiaStatoOrdinamento()
{
    // Called after Modo has already been switched. Entering multi mode (2) seeds the list with the
    // single key; leaving it keeps the list's first key as the single one.
    if (m_ordine.Modo == 2) {
        m_ordine.Multi.clear();
        if (!m_ordine.Singolo.Campo.isEmpty()) m_ordine.Multi << m_ordine.Singolo;
    } else {
        if (!m_ordine.Multi.isEmpty()) m_ordine.Singolo = m_ordine.Multi.first();
        m_ordine.Multi.clear();
    }
}

// Whether a title double-click may sort by the field: every field of
// in-memory data or of a small table, else the indexed ones.
bool TDGXGrid::ordinabile(const QString& Campo) const
{
    // The setting that always allows F5 searches also lifts this restriction.
    return TipoTabella == 2 || TabellaPiccola || m_ricF5Sempre || CampoInElenco(Campo, CampiIndicizzati);
}

void TDGXGrid::DblClickTitolo(int Colonna, bool Ctrl)
{
    fw::Field* f = CampoColonna(Colonna);
    if (!f) return;
    const QString campo = f->fieldName().toUpper();
    // The sort in force is what is stored, applied and shown. A refused click
    // is only remembered: clicking that column again goes on from it.
    const TStatoOrdinamento inVigore = m_ordine;
    // Example: a refused click on PRICE remembers PRICE ascending (1). The next click on PRICE
    // starts from that state and asks for 2; a click on any other column discards it.
    if (m_ordineRifiutato && m_campoRifiutato == campo) m_ordine = *m_ordineRifiutato;
    m_ordineRifiutato.reset();
    // Until the first open decides, a double click is a single-column sort.
    if (m_ordine.Modo == 0) m_ordine.Modo = 1;
    // Ctrl switches to multi-column sorting and a plain click switches back to single;
    // ScambiaStatoOrdinamento carries the keys across.
    if (Ctrl && m_ordine.Modo == 1) {
        m_ordine.Modo = 2;
        ScambiaStatoOrdinamento();
    } else if (!Ctrl && m_ordine.Modo == 2) {
        m_ordine.Modo = 1;
        ScambiaStatoOrdinamento();
    }
    TVoceOrdinamento voce{campo, nomeSQLOrdinamento(f), Colonna, 1};
    if (m_ordine.Modo == 1) {
        // Same column as the single key: the direction flips between 1 and 2. Another column
        // replaces the key and starts ascending (1).
        if (campo == m_ordine.Singolo.Campo.toUpper()) voce.Direzione = m_ordine.Singolo.Direzione == 1 ? 2 : 1;
        m_ordine.Singolo = voce;
    } else {
        bool trovata = false;
        // In multi mode a column already listed flips its direction and keeps its rank; a new
        // column is appended as the next key, ascending.
        for (TVoceOrdinamento& v : m_ordine.Multi)
            if (v.Campo.toUpper() == campo) {
                voce.Direzione = v.Direzione == 1 ? 2 : 1;
                v = voce;
                trovata = true;
            }
        if (!trovata) m_ordine.Multi << voce;
    }
    // The check comes after the toggle, so the refused state is exactly what the next click on
    // this column resumes from.
    if (!ordinabile(campo)) {
        m_ordineRifiutato = m_ordine;
        m_campoRifiutato = campo;
        m_ordine = inVigore;
        fw::ui::Messages::information(kNonIndicizzato);
        return;
    }
    // The new sort is stored before the reopen, because the before-open step (ApplicaOrdinamento)
    // reads the sort back from the appearance table.
    SalvaAspettoGriglia();
    QStringList campi;
    if (m_ordine.Modo == 1) campi << m_ordine.Singolo.Campo;
    else for (const TVoceOrdinamento& v : m_ordine.Multi) campi << v.Campo;
    // An in-memory sort takes a single direction for all its keys: that of the first key.
    const int primaDirezione = m_ordine.Modo == 1 ? m_ordine.Singolo.Direzione
                                                  : (m_ordine.Multi.isEmpty() ? 1 : m_ordine.Multi.first().Direzione);
    if (m_query) {
        // A query reopens on its starting text plus the current search condition; the ORDER BY
        // lines come from the before-open step.
        QStringList testo = SQLIniziale;
        if (!m_condizione.isEmpty()) testo << m_condizione;
        riapriQuery(testo);
        SetColonnaCorrente(Colonna);
    } else if (m_mem) {
        m_mem->SortByFields(campi.join(QLatin1Char(';')), true, primaDirezione == 2);
    } else if (m_table) {
        // A table takes the keys as its comma-separated orderBy and is reopened, then the stored
        // layout is applied again.
        m_table->orderBy = campi.join(QLatin1Char(','));
        m_table->close();
        m_table->open();
        CaricaAspettoGriglia();
    }
    coloraTitoliOrdinamento();
}

// Title colours: indexed fields, then the sorted ones, found by field name
// (a stored column index may be stale after the columns moved).
void TDGXGrid::coloraTitoliOrdinamento()
{
    // Every title colour is recomputed from scratch: cleared, indexed fields marked (never for
    // in-memory data), then sorted fields overwrite those colours.
    for (TColonnaGriglia& c : m_colonne) {
        c.ColoreTitolo = -1;
        if (TipoTabella != 2 && !CampiIndicizzati.isEmpty() && CampoInElenco(c.NomeCampo, CampiIndicizzati))
            c.ColoreTitolo = m_coloreIndic;
    }
    coloraOrdinati();
    applicaColonne();
}

// The sorted titles: of the order the rows are in now, a search's or the stored one.
void TDGXGrid::coloraOrdinati()
{
    auto colora = [this](const QString& campo, qint64 colore) {
        for (TColonnaGriglia& c : m_colonne)
            if (c.NomeCampo.compare(campo, Qt::CaseInsensitive) == 0) c.ColoreTitolo = colore;
    };
    // While it holds, a query search's order wins; ApplicaOrdinamento clears it once the query
    // text changes.
    if (m_query && !m_campoOrdineRicerca.isEmpty()) {
        colora(m_campoOrdineRicerca, m_coloreOrd);
    } else if (m_ordine.Modo == 2) {
        for (int k = 0; k < m_ordine.Multi.size(); ++k)
            colora(m_ordine.Multi[k].Campo, k == 0 ? m_coloreOrd : k == 1 ? kColoreSecondo : kColoreAltri);
    } else if (!m_ordine.Singolo.Campo.isEmpty()) {
        colora(m_ordine.Singolo.Campo, m_coloreOrd);
    }
}

// ---------------------------------------------------------------- stored appearance

void TDGXGrid::SalvaAspettoGriglia()
{
    fw::Database* db = databaseImpostazioni();
    if (!m_ds || !m_ds->active() || !db) return;
    // The view is read back first, so a drag or resize not yet copied into the list is saved too.
    leggiColonneDallaVista();
    const QList<TColonnaGriglia> colonne = m_colonne;
    Accesso a(db);
    QStringList sel{QStringLiteral("SELECT * FROM ") + tabellaAspetto()};
    sel << righeChiave() << QStringLiteral("ORDER BY Posizione");
    a.apri(sel);
    // Writes only when something differs: the row count, then each row's name, position and width
    // in Posizione order, then the stored direction of the single key.
    bool cambiato = a.q.recordCount() != colonne.size();
    int i = 0;
    for (a.q.first(); !cambiato && !a.q.eof(); a.q.next(), ++i)
        cambiato = a.q.fieldByName(QStringLiteral("NomeCampo"))->asString() != colonne[i].NomeCampo
                   || intero(a.q, "Posizione") != i || intero(a.q, "Larghezza") != colonne[i].Larghezza;
    if (!cambiato && m_ordine.Modo == 1 && !m_ordine.Singolo.Campo.isEmpty()) {
        for (a.q.first(); !a.q.eof(); a.q.next())
            if (a.q.fieldByName(QStringLiteral("NomeCampo"))->asString() == m_ordine.Singolo.Campo)
                cambiato = a.q.fieldByName(QStringLiteral("Ordinamento"))->isNull()
                           || intero(a.q, "Ordinamento") != m_ordine.Singolo.Direzione;
    }
    // A multi-column sort is always rewritten, because its ranks are not compared.
    if (!cambiato && m_ordine.Modo == 2) cambiato = true;
    if (cambiato) {
        // Delete and insert in one transaction: a failure leaves the old layout.
        QStringList del{QStringLiteral("DELETE FROM ") + tabellaAspetto()};
        a.esegui(del << righeChiave());
        a.q.close();
        a.q.sql().setLines(
            {QStringLiteral("INSERT INTO ") + tabellaAspetto(),
             QStringLiteral("(CodiceSituazione, CodiceUtente, CodiceProgetto, NomeCampo, Origine, Posizione, Larghezza,"),
             QStringLiteral(" NomeColonna, ColoreColonna, Visibile, Ordinamento)"),
             QStringLiteral("VALUES (:S, :U, :P, :NomeCampo, :Origine, :Posizione, :Larghezza, :NomeColonna, :Colore,"),
             QStringLiteral(" :Visibile, :Ordinamento)")});
        for (int c = 0; c < colonne.size(); ++c) {
            fw::Field* f = m_ds->findField(colonne[c].NomeCampo);
            QVariant ordine;
            // Single mode stores the direction, 1 or 2, on the key's row; every other row gets
            // NULL.
            if (m_ordine.Modo == 1 && !m_ordine.Singolo.Campo.isEmpty() && m_ordine.Singolo.Campo == colonne[c].NomeCampo)
                ordine = m_ordine.Singolo.Direzione;
            // Multi mode packs rank and direction into one number: 10 times the rank, negative for
            // descending. Example: the first key ascending stores 10, the second key descending
            // stores -20.
            if (m_ordine.Modo == 2)
                for (int k = 0; k < m_ordine.Multi.size(); ++k)
                    if (m_ordine.Multi[k].Campo == colonne[c].NomeCampo)
                        ordine = 10 * (k + 1) * (m_ordine.Multi[k].Direzione == 2 ? -1 : 1);
            a.q.paramByName(QStringLiteral("S")).setValue(Situazione);
            a.q.paramByName(QStringLiteral("U")).setValue(Utente);
            a.q.paramByName(QStringLiteral("P")).setValue(CodiceProgetto);
            a.q.paramByName(QStringLiteral("NomeCampo")).setValue(colonne[c].NomeCampo.toUpper());
            // The origin lets ApplicaOrdinamento rebuild the qualified ORDER BY name from the
            // stored row alone.
            a.q.paramByName(QStringLiteral("Origine")).setValue(f ? f->origin().toUpper() : QString());
            a.q.paramByName(QStringLiteral("Posizione")).setValue(c);
            a.q.paramByName(QStringLiteral("Larghezza")).setValue(colonne[c].Larghezza);
            a.q.paramByName(QStringLiteral("NomeColonna")).setValue(colonne[c].Titolo);
            a.q.paramByName(QStringLiteral("Colore")).setValue(colonne[c].Colore);
            a.q.paramByName(QStringLiteral("Visibile")).setValue(colonne[c].Visibile ? 1 : 0);
            a.q.paramByName(QStringLiteral("Ordinamento")).setValue(ordine);
            a.q.execSQL();
        }
    }
    // The commit runs even when nothing was written, to end the transaction.
    a.conferma();
}

void TDGXGrid::CaricaAspettoGriglia()
{
    if (!m_ds) return;
    if (!m_ds->active()) {
        // A closed query gets the search condition back, once.
        if (m_query && !m_condizione.isEmpty() && !m_query->sql().lines().contains(m_condizione))
            m_query->sql().add(m_condizione);
        return;
    }
    // A table's orderBy follows the stored single key, but not while the search dialog exists.
    if (m_table && !m_ordine.Singolo.Campo.isEmpty() && !m_dialogo) m_table->orderBy = m_ordine.Singolo.Campo;
    if (fw::Database* db = databaseImpostazioni()) {
        Accesso a(db, Accesso::Lettura);
        QStringList sel{QStringLiteral("SELECT * FROM ") + tabellaAspetto()};
        a.apri(sel << righeChiave());
        // The first pass reorders: each stored row moves its column to its stored position. The
        // rows come in no set order, so a later move can shift an earlier one; rows with unknown
        // fields or out-of-range positions are skipped.
        for (a.q.first(); !a.q.eof(); a.q.next()) {
            const QString nome = a.q.fieldByName(QStringLiteral("NomeCampo"))->asString();
            const int pos = intero(a.q, "Posizione");
            int da = -1;
            for (int i = 0; i < m_colonne.size(); ++i)
                if (m_colonne[i].NomeCampo.compare(nome, Qt::CaseInsensitive) == 0) da = i;
            if (da < 0 || pos < 0 || pos >= m_colonne.size()) continue;   // a field the grid no longer has
            m_colonne.move(da, pos);
        }
        // The second pass copies width, title, colour and visibility.
        for (a.q.first(); !a.q.eof(); a.q.next()) {
            const int pos = intero(a.q, "Posizione");
            if (pos < 0 || pos >= m_colonne.size()) continue;
            // Only onto the field the row names: a row of another layout changes nothing.
            if (m_colonne[pos].NomeCampo.compare(a.q.fieldByName(QStringLiteral("NomeCampo"))->asString(),
                                                 Qt::CaseInsensitive) != 0)
                continue;
            TColonnaGriglia& c = m_colonne[pos];
            c.Larghezza = intero(a.q, "Larghezza");
            c.Titolo = a.q.fieldByName(QStringLiteral("NomeColonna"))->asString();
            const qint64 colore = a.q.fieldByName(QStringLiteral("ColoreColonna"))->asLargeInt();
            // A stored colour of 0 keeps the column's current colour instead of resetting it.
            if (colore != 0) c.Colore = colore;
            c.Visibile = intero(a.q, "Visibile") != 0;
        }
        a.conferma();
    }
    // With a single key, in-memory data is sorted again by it, and its title takes the sort colour
    // unless a query search's order holds.
    if (!m_ordine.Singolo.Campo.isEmpty() && m_ordine.Modo != 2) {
        if (m_mem && m_mem->findField(m_ordine.Singolo.Campo))
            m_mem->SortByFields(m_ordine.Singolo.Campo, true, m_ordine.Singolo.Direzione == 2);
        if (!m_query || m_campoOrdineRicerca.isEmpty())
            for (TColonnaGriglia& c : m_colonne)
                if (c.NomeCampo.compare(m_ordine.Singolo.Campo, Qt::CaseInsensitive) == 0) c.ColoreTitolo = m_coloreOrd;
    }
    // A table refreshes its index list and recolours all titles, which also marks the indexed
    // fields.
    if (m_table) {
        leggiIndici();
        coloraTitoliOrdinamento();
    }
    applicaColonne();
}

void TDGXGrid::ApplicaOrdinamento()
{
    // The dataset's own before-open handler runs first.
    if (m_ds) m_beforeOpenTenuto(*m_ds);
    // A text other than the one a search ordered (the host reopening the
    // query with its own text): the rows no longer come in the search's order.
    if (m_query && !m_campoOrdineRicerca.isEmpty() && m_query->sql().lines() != m_testoOrdineRicerca) {
        m_campoOrdineRicerca.clear();
        m_testoOrdineRicerca.clear();
    }
    fw::Database* db = databaseImpostazioni();
    if (db) {
        Accesso a(db, Accesso::Lettura);
        const QStringList chiave = righeChiave();
        // Modo 0 is settled from storage. An absolute Ordinamento above 2 can come only from the
        // multi encoding (10, -20, …), so it selects multi mode; single mode stores only 1 or 2.
        if (m_ordine.Modo == 0) {
            QStringList sel{QStringLiteral("SELECT * FROM ") + tabellaAspetto()};
            a.apri(sel << chiave << QStringLiteral("AND (Ordinamento IS NOT NULL)") << QStringLiteral("AND (ABS(Ordinamento)>'2')"));
            m_ordine.Modo = a.q.isEmpty() ? 1 : 2;
        }
        // Single mode reloads its key from a row with a non-null Ordinamento; a stored 0 leaves no
        // sort.
        if (m_ordine.Modo == 1) {
            QStringList sel{QStringLiteral("SELECT * FROM ") + tabellaAspetto()};
            a.apri(sel << chiave << QStringLiteral("AND (Ordinamento IS NOT NULL)"));
            m_ordine.Singolo = TVoceOrdinamento();
            if (!a.q.isEmpty() && intero(a.q, "Ordinamento") != 0) {
                const QString campo = a.q.fieldByName(QStringLiteral("NomeCampo"))->asString().toUpper();
                const QString origine = a.q.fieldByName(QStringLiteral("Origine"))->asString();
                m_ordine.Singolo = {campo, nomeSQL(campo, origine), intero(a.q, "Posizione"), intero(a.q, "Ordinamento")};
            }
        } else {
            // Multi mode reloads its keys ordered by absolute value, which is rank times 10; a
            // negative value means descending (2).
            QStringList sel{QStringLiteral("SELECT ABS(Ordinamento) AS ORD,Ordinamento,NomeCampo,Origine,Posizione FROM ")
                            + tabellaAspetto()};
            a.apri(sel << chiave << QStringLiteral("AND (Ordinamento IS NOT NULL) ORDER BY ORD"));
            m_ordine.Multi.clear();
            for (a.q.first(); !a.q.eof(); a.q.next()) {
                const int ord = intero(a.q, "Ordinamento");
                if (ord == 0) continue;
                const QString campo = a.q.fieldByName(QStringLiteral("NomeCampo"))->asString().toUpper();
                const QString origine = a.q.fieldByName(QStringLiteral("Origine"))->asString();
                m_ordine.Multi << TVoceOrdinamento{campo, nomeSQL(campo, origine), intero(a.q, "Posizione"), ord < 1 ? 2 : 1};
            }
        }
        a.conferma();
    }
    // Only a query with OrderBy set gets ORDER BY lines, and only while no search dialog exists.
    if (!m_query || m_dialogo || !OrderBy) return;
    // Reopening the same text must not stack a second ORDER BY.
    QStringList testo = m_query->sql().lines();
    // Example: the text S followed by the lines L appended last time ends with L, so L is cut
    // before new lines are built. If the host replaced the text, its tail differs and nothing is
    // cut.
    if (!m_ordineAggiunto.isEmpty() && testo.size() >= m_ordineAggiunto.size()
        && testo.mid(testo.size() - m_ordineAggiunto.size()) == m_ordineAggiunto)
        testo = testo.mid(0, testo.size() - m_ordineAggiunto.size());
    // A text that already orders its rows (a search chose the order) keeps that order.
    for (const QString& r : testo)
        if (r.trimmed().startsWith(QLatin1String("ORDER BY"), Qt::CaseInsensitive)) {
            // The stripped text is kept and nothing is appended.
            m_ordineAggiunto.clear();
            if (testo != m_query->sql().lines()) m_query->sql().setLines(testo);
            return;
        }
    // RigheOrdinamento is given campoNelRisultato as its filter, checked against the stripped
    // text.
    QStringList righe = RigheOrdinamento(m_ordine, [this, &testo](const QString& c) { return campoNelRisultato(c, testo); });
    const bool nessunOrdine = (m_ordine.Modo != 2 && m_ordine.Singolo.Campo.isEmpty())
                              || (m_ordine.Modo == 2 && m_ordine.Multi.isEmpty());
    // With no sort at all, the rows are ordered by the table's primary-key fields, read from the
    // server catalogue and qualified with the table name.
    if (nessunOrdine && m_query->database()) {
        const QString tabella = NomeTabellaDaSQL(testo.join(QLatin1Char(' ')));
        if (!tabella.isEmpty()) {
            m_nomeTabella = tabella;
            Accesso a(m_query->database(), Accesso::Lettura);
            a.apri({QStringLiteral("SELECT B.RDB$FIELD_NAME"), QStringLiteral("FROM RDB$RELATION_CONSTRAINTS A LEFT JOIN"),
                    QStringLiteral("RDB$INDEX_SEGMENTS B ON"), QStringLiteral("(A.RDB$INDEX_NAME=B.RDB$INDEX_NAME)"),
                    QStringLiteral("WHERE (A.RDB$RELATION_NAME=") + SqlTestoQuotato(tabella) + QStringLiteral(")"),
                    QStringLiteral("AND(A.RDB$CONSTRAINT_TYPE='PRIMARY KEY')"),
                    QStringLiteral("ORDER BY B.RDB$FIELD_POSITION")});
            QStringList chiave;
            for (a.q.first(); !a.q.eof(); a.q.next())
                chiave << fw::quoteIdentifier(tabella) + QLatin1Char('.')
                              + fw::quoteIdentifier(a.q.field(0)->asString().trimmed());
            a.conferma();
            // An aliased table cannot be named in ORDER BY: the server must accept the lines.
            const QStringList ordine{QStringLiteral("ORDER BY ") + chiave.join(QLatin1Char(','))};
            // Used only when a key exists and campiDelTesto accepts the full text; otherwise righe
            // stays as built.
            if (!chiave.isEmpty() && campiDelTesto(m_query->database(), testo + ordine)) righe = ordine;
        }
    }
    // Remembered so the next open can strip exactly these lines.
    m_ordineAggiunto = righe;
    // The text is written only when it was stripped or lines are added; otherwise the query's SQL
    // is left untouched.
    if (testo != m_query->sql().lines() || !righe.isEmpty()) m_query->sql().setLines(testo + righe);
}

void TDGXGrid::ColoraTitoli()
{
    // The dataset's own after-open handler runs first. Layout work follows only for queries and
    // tables.
    if (m_ds) m_afterOpenTenuto(*m_ds);
    if (m_query || m_table) CaricaAspettoGriglia();
    // After a search, the current column goes back to the searched field.
    if (!m_campoRicerca.isEmpty())
        for (int i = 0; i < m_colonne.size(); ++i)
            if (m_colonne[i].NomeCampo == m_campoRicerca) SetColonnaCorrente(i);
    if (m_table) leggiIndici();
    if (m_query || m_table) coloraTitoliOrdinamento();
}

// ---------------------------------------------------------------- search dialog position

void TDGXGrid::CaricaPosizioneFinestra(TRDGXGridForm& Form)
{
    // Restores position, search type, upper-case switch and order choice from the row for this
    // situation, user and project. Without a row or a database, the form is centred on its screen.
    fw::Database* db = databaseImpostazioni();
    bool trovata = false;
    if (db) {
        Accesso a(db, Accesso::Lettura);
        QStringList sel{QStringLiteral("SELECT * FROM \"") + TabellaPosizioneFinestre + QLatin1Char('"')};
        a.apri(sel << righeChiave());
        if (!a.q.isEmpty()) {
            trovata = true;
            Form.move(intero(a.q, "PosX"), intero(a.q, "PosY"));
            Form.EditTipoRicerca->SetItemIndex(intero(a.q, "Info3"));
            Form.EditUpper->setChecked(intero(a.q, "Info4") == 1);
            Form.EditOrdinamento->SetItemIndex(intero(a.q, "Info1"));
        }
        a.conferma();
    }
    if (!trovata)
        if (QScreen* s = Form.screen()) Form.move(s->availableGeometry().center() - Form.rect().center());
}

void TDGXGrid::SalvaPosizioneFinestra(TRDGXGridForm& Form)
{
    fw::Database* db = databaseImpostazioni();
    if (!db) return;
    const int x = Form.x(), y = Form.y(), tipo = Form.EditTipoRicerca->ItemIndex(),
              ordine = Form.EditOrdinamento->ItemIndex(), upper = Form.EditUpper->isChecked() ? 1 : 0;
    Accesso a(db);
    const QString tabella = QLatin1Char('"') + TabellaPosizioneFinestre + QLatin1Char('"');
    QStringList sel{QStringLiteral("SELECT * FROM ") + tabella};
    a.apri(sel << righeChiave());
    const bool nuova = a.q.isEmpty();
    // Writes only for a new row or a change: a new row is inserted with the key values written
    // into the text, an existing one is updated through righeChiave.
    const bool cambiato = nuova || intero(a.q, "PosX") != x || intero(a.q, "PosY") != y || intero(a.q, "Info3") != tipo
                          || intero(a.q, "Info1") != ordine || intero(a.q, "Info4") != upper;
    if (cambiato) {
        QStringList righe;
        if (nuova)
            righe << QStringLiteral("INSERT INTO ") + tabella
                  << QStringLiteral("(CodiceSituazione, CodiceUtente, CodiceProgetto, PosX, PosY, Info3, Info4, Info1)")
                  << QStringLiteral("VALUES (") + QString::number(Situazione) + QLatin1Char(',') + QString::number(Utente)
                             + QLatin1Char(',') + QString::number(CodiceProgetto) + QStringLiteral(", :PosX, :PosY, :Info3, :Info4, :Info1)");
        else
            righe << QStringLiteral("UPDATE ") + tabella
                  << QStringLiteral("SET PosX=:PosX, PosY=:PosY, Info3=:Info3, Info4=:Info4, Info1=:Info1") << righeChiave();
        a.q.close();
        a.q.sql().setLines(righe);
        a.q.paramByName(QStringLiteral("PosX")).setValue(x);
        a.q.paramByName(QStringLiteral("PosY")).setValue(y);
        a.q.paramByName(QStringLiteral("Info3")).setValue(tipo);
        a.q.paramByName(QStringLiteral("Info4")).setValue(upper);
        a.q.paramByName(QStringLiteral("Info1")).setValue(ordine);
        a.q.execSQL();
    }
    a.conferma();
}

// ---------------------------------------------------------------- editor and reset

void TDGXGrid::PersonalizzaGriglia()
{
    fw::Database* db = databaseImpostazioni();
    if (!m_ds || !m_ds->active() || !db) return;
    // The current layout is stored first, so the editor starts from what is on screen.
    SalvaAspettoGriglia();
    TPDGXGridForm ed(this, TabellaAspettoGriglia, CodiceProgetto, Utente, Situazione, db);
    ed.setFont(font());
    ed.setWindowTitle(QStringLiteral("Personalizzazione Griglia"));
    connect(ed.ButtonAspettoBase, &QPushButton::clicked, this, [this] { protetto(&TDGXGrid::AspettoBase); });
    // m_editor is set only while the dialog runs; AspettoBase uses it to release the editor's
    // query and transaction.
    m_editor = &ed;
    eseguiDialogo(ed);
    m_editor = nullptr;
    // Loads whatever the editor stored.
    CaricaAspettoGriglia();
}

void TDGXGrid::AspettoBase()
{
    fw::Database* db = databaseImpostazioni();
    if (!m_ds || !db) return;
    TAvDGXGrForm av(this);
    eseguiDialogo(av);
    // Anything but OK (1) changes nothing. Without a display the warning ends as cancelled.
    if (av.Risultato != 1) return;
    // The editor's query is closed and its transaction committed before the rows are deleted;
    // CaricaGriglia reloads the editor at the end.
    if (m_editor) {
        m_editor->IBQuery1->close();
        if (m_editor->IBTransaction1->inTransaction()) m_editor->IBTransaction1->commit();
    }
    {
        // The delete runs in its own access inside a block, so it is committed and ends before the
        // reopen.
        Accesso a(db);
        QStringList del{QStringLiteral("DELETE FROM ") + tabellaAspetto()};
        a.esegui(del << righeChiave());
        a.conferma();
    }
    m_colonne.clear();   // the default layout comes back with the fields
    // A remembered refused click is dropped as well.
    m_ordineRifiutato.reset();
    if (m_query) {
        // The search condition is dropped, and the query reopens on its starting text.
        m_condizione.clear();
        riapriQuery(SQLIniziale);
    } else if (m_table) {
        m_table->close();
        m_table->open();
    } else {
        // In-memory records exist nowhere else: only the layout goes back.
        allineaColonne();
    }
    // The default layout is then stored, so the table holds fresh rows for this key.
    SalvaAspettoGriglia();
    if (m_editor) m_editor->CaricaGriglia();
}
