// The history of query definitions (STOINT) and answer appearance (STOASP).
#include "querytool/form/IBLquery.h"
#include "querytool/engine/LetturaInAvanti.h"
#include "foundation/MemDS.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/ui/Messages.h"

namespace {

// Matches the VarChar(27) of the Nome and NomeCampo history columns.
constexpr int LunghezzaNomeStorico = 27;

// Fifteen significant digits print Codice2 back so it matches the stored Float, e.g. 12.5 gives
// "12.5".
QString numero(double v) { return QString::number(v, 'g', 15); }

// Builds the key condition as two SQL lines; C1 3 and C2 12.5 give "WHERE (Codice1=3)AND" and
// "(Codice2=12.5)".
QStringList chiave(int C1, double C2)
{
    return {QStringLiteral("WHERE (Codice1=") + QString::number(C1) + QStringLiteral(")AND"),
            QStringLiteral("(Codice2=") + numero(C2) + QLatin1Char(')')};
}

// Null reads as an empty string, so a stored NULL and an empty text compare equal.
QString testo(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Column order of every value list read or written; CampiAsp follows the fields of TabAspRTmp and
// the rows of righeAspetto.
const QStringList CampiInt = {QStringLiteral("NUMERO"), QStringLiteral("NOME"), QStringLiteral("MOSTRA"),
                              QStringLiteral("CONDIZIONE")};
const QStringList CampiAsp = {QStringLiteral("NCAMPO"), QStringLiteral("NOMECAMPO"), QStringLiteral("DIM"),
                              QStringLiteral("VIS"), QStringLiteral("POS"), QStringLiteral("RAGGRUPPA")};

} // namespace

fw::Transaction& TIBLQueryForm::storico()
{
    // Created once on first use with the read-committed setting and shared by every history read,
    // write and table creation.
    if (!m_trStorico) {
        m_trStorico = std::make_unique<fw::Transaction>(Database);
        ImpostaLetturaConfermata(*m_trStorico);
    }
    return *m_trStorico;
}

QList<QVariantList> TIBLQueryForm::leggiStorico(const QString& Tabella, int C1, double C2, const QString& Ordine)
{
    fw::Query q(Database, &storico());
    q.sql().add(QStringLiteral("SELECT * FROM \"") + Tabella + QLatin1Char('"'));
    for (const QString& r : chiave(C1, C2)) q.sql().add(r);
    q.sql().add(Ordine);
    q.open();
    // Values are taken by the STOINT field list; any other table name uses the STOASP list.
    const QStringList& campi = Tabella == QLatin1String("STOINT") ? CampiInt : CampiAsp;
    QList<QVariantList> out;
    for (q.first(); !q.eof(); q.next()) {
        QVariantList r;
        for (const QString& c : campi) r << q.fieldByName(c)->value();
        out << r;
    }
    q.close();
    return out;
}

// Replaces the stored rows of the key in one transaction: on any error the
// stored rows stay as they were.
void TIBLQueryForm::scriviStorico(const QString& Tabella, int C1, double C2, const QList<QVariantList>& Righe,
                                  const QStringList& Campi)
{
    fw::Transaction& tr = storico();
    // Work pending on the shared transaction is committed first, so the rollback below undoes only
    // this delete and insert.
    if (tr.active()) tr.commit();
    tr.start();
    try {
        fw::Query q(Database, &tr);
        q.sql().add(QStringLiteral("DELETE FROM \"") + Tabella + QLatin1Char('"'));
        for (const QString& r : chiave(C1, C2)) q.sql().add(r);
        q.execSQL();
        fw::Query ins(Database, &tr);
        QStringList segnaposti;
        for (int i = 0; i < Campi.size(); ++i) segnaposti << QStringLiteral(":V%1").arg(i);
        ins.sql().add(QStringLiteral("INSERT INTO \"") + Tabella + QStringLiteral("\" (CODICE1,CODICE2,")
                      + Campi.join(QLatin1Char(',')) + QStringLiteral(") VALUES(:C1,:C2,")
                      + segnaposti.join(QLatin1Char(',')) + QLatin1Char(')'));
        // An empty Righe only deletes the key's rows, which is how the Elimina methods clear
        // history.
        for (const QVariantList& r : Righe) {
            ins.paramByName(QStringLiteral("C1")).setValue(C1);
            ins.paramByName(QStringLiteral("C2")).setValue(C2);
            // A row shorter than Campi writes NULL for the missing values.
            for (int i = 0; i < Campi.size(); ++i) ins.paramByName(QStringLiteral("V%1").arg(i)).setValue(r.value(i));
            ins.execSQL();
        }
        tr.commit();
    } catch (...) {
        if (tr.active()) tr.rollback();
        // After the rollback the error is passed on to the caller.
        throw;
    }
}

void TIBLQueryForm::CheckArchiviStorico()
{
    // Cleared here because RecuperaInterrogazionedaStorico only ever sets these flags; it then
    // reloads the definition before the grouping codes.
    PrecedenteEsiste = SuccessivaEsiste = false;
    RecuperaInterrogazionedaStorico(Codice1, Codice2);
    InizializzaRaggruppa(Codice1, Codice2);
}

void TIBLQueryForm::SalvaInterrogazioneSuStorico(int C1, double C2)
{
    const TRigheDefinizione righe = LeggiRighe(*TabIntTmp);
    // A name the history cannot hold is refused before anything is deleted.
    for (const TRigaDefinizione& r : righe)
        if (r.Nome.size() > LunghezzaNomeStorico) {
            fw::ui::Messages::show(QStringLiteral("Impossibile aggiornare lo storico interrogazioni: il nome \"")
                                       + r.Nome + QStringLiteral("\" supera i 27 caratteri"),
                                   QString(), fw::ui::Icon::Error);
            return;
        }
    QList<QVariantList> valori;
    for (const TRigaDefinizione& r : righe)
        valori << QVariantList{r.Numero, r.Nome, r.Mostra, r.Condizione.isEmpty() ? QVariant() : QVariant(r.Condizione)};
    scriviStorico(QStringLiteral("STOINT"), C1, C2, valori, CampiInt);
}

void TIBLQueryForm::RecuperaInterrogazionedaStorico(int C1, double C2)
{
    const QList<QVariantList> righe = leggiStorico(QStringLiteral("STOINT"), C1, C2, QStringLiteral("ORDER BY NUMERO"));
    // With no stored rows the current definition stays as it is.
    if (righe.isEmpty()) return;
    bool primo = true, bloccoVisto = false;
    ModificaRighe([&] {
        TabIntTmp->EmptyData();
        for (const QVariantList& v : righe) {
            const TRigaDefinizione r{v[0].toInt(), testo(v[1]), v[2].toInt(), testo(v[3])};
            // PrecedenteEsiste is set only by a chain row named QUERY PRECEDENTE in first
            // position.
            if (primo && r.Mostra == Mostra::Catena && r.Nome == QLatin1String("QUERY PRECEDENTE")) PrecedenteEsiste = true;
            if (r.Mostra == Mostra::Catena) {
                CatenaPresente = true;
                if (r.Nome == QLatin1String("QUERY SUCCESSIVA")) SuccessivaEsiste = true;
            }
            // Once a Blocco row is seen, any later non-chain row sets Union; the first Blocco row
            // itself does not, because bloccoVisto is set after this test.
            if (bloccoVisto && r.Mostra != Mostra::Catena) Union = true;
            if (r.Mostra == Mostra::Blocco && !bloccoVisto) {
                Bloccata = true;
                bloccoVisto = true;
            }
            primo = false;
            ScriviRighe(*TabIntTmp, {r});
        }
        TabIntTmp->SortByFields(QStringLiteral("Numero"), false, false);
        TabIntTmp->first();
    });
}

bool TIBLQueryForm::ControllaInterrogazioneSalvata(int C1, double C2)
{
    const QList<QVariantList> stored =
        leggiStorico(QStringLiteral("STOINT"), C1, C2, QStringLiteral("ORDER BY CODICE1,CODICE2,NUMERO"));
    const TRigheDefinizione righe = LeggiRighe(*TabIntTmp);
    // True means the definition differs from the stored one or nothing is stored; values are
    // compared as text.
    if (stored.isEmpty() || stored.size() != righe.size()) return true;
    for (qsizetype i = 0; i < righe.size(); ++i) {
        const QStringList a{QString::number(righe[i].Numero), righe[i].Nome, QString::number(righe[i].Mostra),
                            righe[i].Condizione};
        const QStringList b{testo(stored[i][0]), testo(stored[i][1]), testo(stored[i][2]), testo(stored[i][3])};
        if (a != b) return true;
    }
    return false;
}

void TIBLQueryForm::EliminaInterrogazioneDaStorico(int C1, double C2)
{
    scriviStorico(QStringLiteral("STOINT"), C1, C2, {}, CampiInt);
}

void TIBLQueryForm::CreaTabAspRTmp()
{
    TabAspRTmp->close();
    // Same columns as STOASP without the key; only the definitions are set, the table is not
    // opened.
    TabAspRTmp->fieldDefs() = {CampoDef("NCampo", fw::FieldType::Smallint), CampoDef("NomeCampo", fw::FieldType::String, 27),
                               CampoDef("Dim", fw::FieldType::Smallint), CampoDef("Vis", fw::FieldType::Smallint),
                               CampoDef("Pos", fw::FieldType::Smallint), CampoDef("Raggruppa", fw::FieldType::Smallint)};
}

// One row per answer field in field order; a field with no column gets position 0, width 0 and
// visible, and Raggruppa must cover every field index.
QList<QVariantList> TIBLQueryForm::righeAspetto() const
{
    QList<QVariantList> out;
    if (!TabRispTmp->active()) return out;
    for (int i = 0; i < TabRispTmp->fieldCount(); ++i) {
        int pos = 0, dim = 0;
        bool vis = true;
        for (int p = 0; p < Colonne.size(); ++p)
            if (Colonne[p].Campo == i) {
                pos = p;
                dim = Colonne[p].Dim;
                vis = Colonne[p].Vis;
            }
        out << QVariantList{i, TabRispTmp->field(i)->fieldName(), dim, vis ? 1 : 0, pos, Motore->Raggruppa[size_t(i)]};
    }
    return out;
}

void TIBLQueryForm::SalvaAspetto()
{
    TabAspRTmp->EmptyData();
    for (const QVariantList& r : righeAspetto()) TabAspRTmp->appendRecord(r);
}

void TIBLQueryForm::SalvaAspettoSuStorico(int C1, double C2)
{
    QList<QVariantList> righe;
    for (int i : TabAspRTmp->visibleRecords()) {
        QVariantList r;
        for (int f = 0; f < TabAspRTmp->fieldCount(); ++f) r << TabAspRTmp->recordFieldValue(i, f);
        righe << r;
    }
    scriviStorico(QStringLiteral("STOASP"), C1, C2, righe, CampiAsp);
}

// Compares all six fields as text, the stored rows ordered by NCampo against the local records in
// their own order.
bool TIBLQueryForm::ControllaAspettoSalvato(int C1, double C2)
{
    const QList<QVariantList> stored =
        leggiStorico(QStringLiteral("STOASP"), C1, C2, QStringLiteral("ORDER BY CODICE1,CODICE2,NCampo"));
    const QVector<int> righe = TabAspRTmp->visibleRecords();
    if (stored.isEmpty() || stored.size() != righe.size()) return true;
    for (qsizetype i = 0; i < righe.size(); ++i)
        for (int f = 0; f < 6; ++f)
            if (testo(TabAspRTmp->recordFieldValue(righe[i], f)) != testo(stored[i][f])) return true;
    return false;
}

void TIBLQueryForm::EliminaAspettoDaStorico(int C1, double C2)
{
    scriviStorico(QStringLiteral("STOASP"), C1, C2, {}, CampiAsp);
}

// Compatible when every stored name is an answer field and every answer field is among the stored
// names, ignoring case; order is not checked.
bool TIBLQueryForm::EsisteAspettoCompatibile(int C1, double C2)
{
    const QList<QVariantList> stored =
        leggiStorico(QStringLiteral("STOASP"), C1, C2, QStringLiteral("ORDER BY CODICE1,CODICE2,NCampo"));
    if (stored.isEmpty() || !TabRispTmp->active()) return false;
    QStringList nomi;
    for (const QVariantList& r : stored) {
        if (!TabRispTmp->findField(testo(r[1]))) return false;
        nomi << testo(r[1]).toUpper();
    }
    for (fw::Field* f : TabRispTmp->fields())
        if (!nomi.contains(f->fieldName().toUpper())) return false;
    return true;
}

void TIBLQueryForm::InizializzaRaggruppa(int C1, double C2)
{
    Motore->AzzeraRaggruppa();
    for (const QVariantList& r :
         leggiStorico(QStringLiteral("STOASP"), C1, C2, QStringLiteral("ORDER BY CODICE1,CODICE2,NCampo"))) {
        const int n = r[0].toInt();
        // Stored field numbers outside Raggruppa are ignored.
        if (n >= 0 && n < int(Motore->Raggruppa.size())) Motore->Raggruppa[size_t(n)] = r[5].toInt();
    }
}

void TIBLQueryForm::RecuperaAspettodaStorico(int C1, double C2)
{
    InizializzaRaggruppa(C1, C2);
    const QList<QVariantList> stored =
        leggiStorico(QStringLiteral("STOASP"), C1, C2, QStringLiteral("ORDER BY CODICE1,CODICE2,NCampo"));
    QList<QVariantList> righe;
    for (const QVariantList& r : stored) {
        // Stored rows are matched to answer fields by name, not number, so settings follow a field
        // whose position changed; unknown names are dropped.
        fw::Field* f = TabRispTmp->findField(testo(r[1]));
        if (f) righe << QVariantList{f->index(), r[2], r[3], r[4]};
    }
    // The sort is applied first because it reopens the answer, then the look is laid on the
    // result.
    applicaOrdinamento();
    applicaAspetto(righe);
}

void TIBLQueryForm::CreaTabStoInt()
{
    fw::Transaction& tr = storico();
    Database->executeImmediate(QStringLiteral(
        "CREATE TABLE STOINT (\r\nCodice1 INTEGER Not Null,\r\nCodice2 Float Not Null,\r\nNumero INTEGER Not Null,\r\n"
        "Nome VarChar(27),\r\nMostra INTEGER,\r\nCondizione VarChar(255),\r\n"
        "CONSTRAINT \"STOINT_CHIAVEPRIMARIA\" PRIMARY KEY (Codice1,Codice2,Numero))"), &tr);
    if (tr.active()) tr.commit();
}

void TIBLQueryForm::CreaTabStoAsp()
{
    fw::Transaction& tr = storico();
    Database->executeImmediate(QStringLiteral(
        "CREATE TABLE STOASP (\r\nCodice1 INTEGER Not Null,\r\nCodice2 Float Not Null,\r\nNCampo INTEGER Not Null,\r\n"
        "NomeCampo VarChar(27),\r\nDim INTEGER,\r\nVis INTEGER,\r\nPos INTEGER,\r\nRaggruppa INTEGER,\r\n"
        "CONSTRAINT \"STOASP_CHIAVEPRIMARIA\" PRIMARY KEY (Codice1,Codice2,NCampo))"), &tr);
    if (tr.active()) tr.commit();
}

// After a changed query with following queries was run again: whether the
// following query still fits the new answer.
bool TIBLQueryForm::ValidazioneNuovaRisposta()
{
    // The code of the following query comes from the last chain row named QUERY SUCCESSIVA;
    // without one, or without an active answer, the new answer is accepted.
    double codice = -1;
    for (const TRigaDefinizione& r : LeggiRighe(*TabIntTmp))
        if (r.Mostra == Mostra::Catena && r.Nome == QLatin1String("QUERY SUCCESSIVA")) codice = r.Condizione.toDouble();
    if (codice < 0 || !TabRispTmp->active()) return true;
    // Following queries are stored under Codice1 2000 with this code as Codice2.
    const QList<QVariantList> succ = leggiStorico(QStringLiteral("STOINT"), 2000, codice, QStringLiteral("ORDER BY NUMERO"));
    bool mancante = false, blocca = false;
    // Every side-by-side part reads the new answer: the walk goes through
    // all of them. The rows after a joined table's header are that table's
    // until the next UNION header; its join rows name, by their plain main
    // side, fields of the new answer that the join cannot do without.
    bool unita = false;
    for (const QVariantList& r : succ) {
        const int m = r[2].toInt();
        const QString nome = testo(r[1]);
        if (Mostra::intestazione(m)) {
            // A header starts a side-by-side part unless its condition is UNION, which returns to
            // the main part.
            unita = testo(r[3]) != QLatin1String("UNION");
            continue;
        }
        if (m == Mostra::Coppia) {
            const QString chiave = testo(r[3]).trimmed();
            // A non-empty join key whose second character is not a dot names a plain main-side
            // field: "A.CODICE" is skipped, "CODICE" must exist in the new answer.
            if (!chiave.isEmpty() && chiave.mid(1, 1) != QLatin1String(".") && !TabRispTmp->findField(chiave))
                mancante = blocca = true;
            continue;
        }
        // Non-field rows and rows of a joined table are not checked against the new answer.
        if (!Mostra::campo(m) || unita) continue;
        if (TabRispTmp->findField(nome)) continue;
        mancante = true;
        // A missing field blocks when it is shown or when any condition starting with "(" mentions
        // it.
        if (Mostra::mostrato(m)) blocca = true;
        for (const QVariantList& c : succ)
            if (testo(c[3]).startsWith(QLatin1Char('(')) && testo(c[3]).contains(nome, Qt::CaseInsensitive)) blocca = true;
    }
    // Nothing missing: the user may store the new definition, and the answer is accepted either
    // way.
    if (!mancante) {
        if (fw::ui::Messages::askOkCancel(QStringLiteral("Aggiornare lo storico interrogazioni?")))
            SalvaInterrogazioneSuStorico(ChiaveC1(), ChiaveC2());
        return true;
    }
    if (blocca) {
        fw::ui::Messages::show(QStringLiteral(
            "Attenzione: non è possibile eseguire le modifiche apportate;Ripristino la query iniziale cancellando tali cambiamenti?"));
        // Blocked: the stored definition is restored and the caller is told the answer cannot
        // stand.
        RecuperaInterrogazionedaStorico(ChiaveC1(), ChiaveC2());
        return false;
    }
    // Missing fields that block nothing: the definition is saved and the callback is told which
    // following query must change.
    SalvaInterrogazioneSuStorico(ChiaveC1(), ChiaveC2());
    if (ModificaStoQuerySucc) ModificaStoQuerySucc(codice);
    return true;
}
