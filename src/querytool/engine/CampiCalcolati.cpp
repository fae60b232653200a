// Computed columns: the answer copied into a scratch table with one
// floating column per item, computed there and shown as the answer.
#include "querytool/engine/CampiCalcolati.h"
#include "querytool/engine/IBFquer.h"
#include "querytool/engine/TabelleAppoggio.h"
#include "foundation/QyxClass.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/data/Decimal.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Avanzamento.h"
#include "fw/ui/Messages.h"
#include <QDir>
#include <cmath>
#include <vector>

namespace {

// Name that the extraction helpers return when no name is found; unless the answer has a field
// with that name, campoRisposta does not find it and riempi fails the step.
const QString Nessuno = QStringLiteral("XXXXXX");

// A field's value for the computed columns: an exact number (a scaled or a
// whole one) as it is, so that sums and integer parts work on its digits;
// anything else as the nearest double.
QVariant valoreNumerico(const fw::Field& Campo)
{
    const QVariant v = Campo.value();
    // Null or invalid gives an invalid QVariant, which parteIntera turns into 0.
    if (v.isNull() || !v.isValid()) return QVariant();
    // Decimals and 32- or 64-bit integers pass unchanged, so DecimalSum and parteIntera work on
    // exact digits; any other type goes through asFloat.
    if (fw::isDecimal(v) || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) return v;
    return Campo.asFloat();
}

// The integer part, toward zero: on the digits of an exact number (through
// a double 12345678901233.9999 would give ...234).
double parteIntera(const QVariant& v)
{
    if (v.isNull()) return 0;
    if (fw::isDecimal(v)) {
        const fw::Decimal d = v.value<fw::Decimal>();
        qint64 scala = 1;
        for (int i = 0; i < d.scale; ++i) scala *= 10;
        // units is the scaled integer: 12345.67 at scale 2 has units 1234567 and scala 100, giving
        // 12345; integer division truncates toward zero, so -1234567 gives -12345.
        return double(d.units / scala);
    }
    return std::trunc(v.toDouble()) + 0.0;   // -0.5 gives 0, not "-0"
}

// The text between the "(" that follows Parola and the next ")".
QString traParentesi(const QString& Voce, const QString& Parola)
{
    // Searches an upper-cased copy, so Parola must be upper case, but slices the original text,
    // keeping its case. For Voce "SommaProg(imp, data)" '(' is at 9 and ')' at 19, which gives
    // "imp, data". Without a ')' the slice runs to the end.
    const QString u = Voce.toUpper();
    qsizetype p = u.indexOf(Parola);
    if (p < 0) return QString();
    p = u.indexOf(QLatin1Char('('), p + Parola.size());
    if (p < 0) return QString();
    const qsizetype f = u.indexOf(QLatin1Char(')'), p + 1);
    return Voce.mid(p + 1, f < 0 ? -1 : f - p - 1);
}

QList<TVoceCalcolata> voci(const TRigheDefinizione& Righe, const QString& Parola, bool Somma)
{
    QList<TVoceCalcolata> out;
    for (const TRigaDefinizione& r : Righe) {
        // Items come only from the CALC part of a row's Condizione; rows without one are skipped.
        const QString calc = TIBFQuerForm::EstraiCalc(r.Condizione);
        if (calc.isEmpty()) continue;
        const QString u = calc.toUpper();
        // The engine gives SOMMAPROG precedence when an item names both.
        if (!u.contains(Parola) || (!Somma && u.contains(QLatin1String("SOMMAPROG")))) continue;
        TVoceCalcolata v;
        // Both kinds take the column name from the "AS " part, through the progressive-sum
        // extractor.
        v.Colonna = TCampiCalcolati::EstraiNomeCampoSommaProg(calc);
        if (Somma) TCampiCalcolati::EstraiNomeCampoDaSommare(calc, v.Campo, v.CampoOrdine);
        else v.Campo = TCampiCalcolati::EstraiNomeCampoDaCalcolareIntero(calc);
        out << v;
    }
    return out;
}

// The answer field an item names; an alias prefix ("XX.") is allowed.
fw::Field* campoRisposta(fw::Query& Risposta, const QString& Nome)
{
    fw::Field* f = Risposta.findField(Nome);
    // The full name is tried first, then only the text after the last dot: "A.IMPORTO" finds
    // IMPORTO.
    if (!f && Nome.contains(QLatin1Char('.'))) f = Risposta.findField(Nome.section(QLatin1Char('.'), -1));
    return f;
}

// The statement without its trailing ORDER BY clause.
QStringList senzaOrdine(QStringList Righe)
{
    // Scans from the end, so only the last line that starts with ORDER BY is dropped, together
    // with every line after it; the clause has to begin its own line to be found.
    for (qsizetype i = Righe.size() - 1; i >= 0; --i)
        if (Righe[i].trimmed().toUpper().startsWith(QLatin1String("ORDER BY"))) {
            Righe.erase(Righe.begin() + i, Righe.end());
            break;
        }
    return Righe;
}

} // namespace

// The working directory becomes a local path once; both scratch folders are derived from it.
TCampiCalcolati::TCampiCalcolati(const QString& DirLavoro) : m_dirLavoro(fw::platform::toLocalPath(DirLavoro)) {}

TCampiCalcolati::~TCampiCalcolati()
{
    TabIntero.close();
    TabSommaProg.close();
}

QString TCampiCalcolati::CartellaSommaProg() const { return CartellaAppoggio(m_dirLavoro, QStringLiteral("SUMPROG")); }
QString TCampiCalcolati::CartellaIntero() const { return CartellaAppoggio(m_dirLavoro, QStringLiteral("INTERO")); }

QString TCampiCalcolati::EliminaSpazzi(const QString& Testo)
{
    QString t = Testo;
    // Only ordinary spaces are removed; tabs and other blanks stay.
    return t.remove(QLatin1Char(' '));
}

QString TCampiCalcolati::EstraiNomeCampoSommaProg(const QString& Voce)
{
    const QString u = Voce.toUpper();
    // The first "AS " anywhere counts. For "SOMMAPROG(IMP) AS Tot", p is 15 and no ')' follows, so
    // the upper-cased rest, "TOT", is the name.
    const qsizetype p = u.indexOf(QLatin1String("AS "));
    if (p < 0) return Nessuno;
    const qsizetype f = u.indexOf(QLatin1Char(')'), p + 3);
    const QString nome = EliminaSpazzi(u.mid(p + 3, f < 0 ? -1 : f - p - 3));
    return nome.isEmpty() ? Nessuno : nome;
}

void TCampiCalcolati::EstraiNomeCampoDaSommare(const QString& Voce, QString& Campo, QString& CampoOrdine)
{
    const QString dentro = EliminaSpazzi(traParentesi(Voce, QStringLiteral("SOMMAPROG")));
    const qsizetype v = dentro.indexOf(QLatin1Char(','));
    // After the blanks are removed, the first comma splits field from order field: "SOMMAPROG(imp,
    // data)" gives "imp" and "data". Without a comma the order is empty. Only an empty field
    // becomes Nessuno; an empty order after a comma stays empty.
    Campo = v < 0 ? dentro : dentro.left(v);
    CampoOrdine = v < 0 ? QString() : dentro.mid(v + 1);
    if (Campo.isEmpty()) Campo = Nessuno;
}

QString TCampiCalcolati::EstraiNomeCampoDaCalcolareIntero(const QString& Voce)
{
    const QString c = EliminaSpazzi(traParentesi(Voce, QStringLiteral("INTERODGX")));
    return c.isEmpty() ? Nessuno : c;
}

QList<TVoceCalcolata> TCampiCalcolati::VociSommaProg(const TRigheDefinizione& Righe)
{
    return voci(Righe, QStringLiteral("SOMMAPROG"), true);
}

QList<TVoceCalcolata> TCampiCalcolati::VociIntero(const TRigheDefinizione& Righe)
{
    return voci(Righe, QStringLiteral("INTERODGX"), false);
}

bool TCampiCalcolati::creaTabella(fw::platform::LocalTable& Tabella, const QString& Cartella, const QString& File,
                                  fw::Query& Risposta, const QList<TVoceCalcolata>& Voci)
{
    // Closing first releases this object's own handle on any earlier table before the file is
    // replaced.
    Tabella.close();
    QDir().mkpath(Cartella);
    Tabella.setFilePath(Cartella + QLatin1Char('/') + File);
    // A table held by another handle is left alone: the next free numbered name is taken.
    QString stato;
    TrovaTabellaLibera(Tabella, stato);
    // An existing file under the chosen name is deleted first; a failed delete ends the step with
    // false.
    if (Tabella.exists() && !Tabella.deleteTable()) return false;

    fw::FieldDefs campi;
    // Only the answer's data fields are copied, with their definitions, followed by one Float
    // column per item in item order; riempi fills the parameters in the same order.
    for (const fw::FieldDef& d : Risposta.fieldDefs())
        if (d.kind == fw::FieldKind::Data) campi << d;
    for (const TVoceCalcolata& v : Voci) {
        fw::FieldDef d;
        d.name = v.Colonna;
        d.type = fw::FieldType::Float;
        campi << d;
    }
    try {
        // A DbError from creation gives false; other exceptions reach the caller.
        Tabella.createTable(campi);
    } catch (const fw::DbError&) {
        return false;
    }
    // The result of the step is that of the exclusive open.
    return Tabella.openExclusive();
}

bool TCampiCalcolati::riempi(fw::platform::LocalTable& Tabella, fw::Query& Risposta,
                             const QList<TVoceCalcolata>& Voci, bool Somma)
{
    std::vector<fw::Field*> sorgenti;
    // Every source field is resolved before anything is written, so one unknown name fails the
    // whole step with the table still empty.
    for (const TVoceCalcolata& v : Voci) {
        fw::Field* f = campoRisposta(Risposta, v.Campo);
        if (!f) return false;
        sorgenti.push_back(f);
    }
    QStringList nomi;
    for (const fw::FieldDef& d : Risposta.fieldDefs())
        if (d.kind == fw::FieldKind::Data) nomi << d.name;
    const int colonneRisposta = nomi.size();
    // The names follow the column order of creaTabella: answer data fields first, then the item
    // columns, so parameter i is column i and item k is parameter colonneRisposta + k.
    for (const TVoceCalcolata& v : Voci) nomi << v.Colonna;
    fw::Query ins(&Tabella.database(), &Tabella.transaction());
    // A single prepared insert, run once per record with new parameter values.
    ins.keepPrepared = true;
    ins.sql().setText(IstruzioneInserimento(fw::platform::LocalTable::innerTableName(), nomi, QStringLiteral("C")));
    QList<fw::Param>& p = ins.params();
    // Each progressive sum runs on its own from 0, exact on the digits of
    // exact numbers: only the running total becomes a double.
    std::vector<fw::DecimalSum> somme(Voci.size());
    Risposta.disableControls();
    try {
        fw::ui::Avanzamento avanzamento(QStringLiteral("Calcolo dei campi calcolati in corso..."), Risposta.recordCount());
        qint64 fatti = 0;
        for (Risposta.first(); !Risposta.eof(); Risposta.next()) {
            // passo receives the count before the increment, 0 for the first record; a false
            // return means the person stopped.
            if (!avanzamento.passo(fatti++)) {
                // Stopped: no half-filled table is shown.
                ins.close();
                // The rows inserted so far are rolled back while the transaction stays open.
                Tabella.transaction().rollbackRetaining();
                // Annullato lets the caller tell a stop from a failure and skip the error message.
                Annullato = true;
                Risposta.enableControls();
                return false;
            }
            // Answer field i feeds parameter i, which relies on the data fields being the answer's
            // first colonneRisposta fields.
            for (int i = 0; i < colonneRisposta; ++i) p[i].setValue(Risposta.field(i)->value());
            for (size_t k = 0; k < sorgenti.size(); ++k) {
                const QVariant x = valoreNumerico(*sorgenti[k]);
                double valore;
                // Sum: the exact running total grows and its double is written, so 1.10, 2.20 and
                // 3.30 give 1.1, 3.3 and 6.6 with no drift building up in the total. Integer part:
                // each record on its own, 7.9 gives 7 and -7.9 gives -7.
                if (Somma) {
                    somme[k].add(x);
                    valore = somme[k].toDouble();
                } else {
                    valore = parteIntera(x);
                }
                p[colonneRisposta + int(k)].setValue(valore);
            }
            ins.execSQL();
        }
        ins.close();
        // Committed while the transaction is retained, since mostra reads the table through that
        // same transaction.
        Tabella.transaction().commitRetaining();
    } catch (const std::exception&) {
        Risposta.enableControls();
        return false;
    }
    Risposta.enableControls();
    return true;
}

void TCampiCalcolati::mostra(fw::platform::LocalTable& Tabella, fw::Query& Risposta)
{
    Risposta.close();
    // The original database and transaction are saved only on the first switch: after SOMMAPROG
    // and then INTERODGX, the second call must not save the first scratch table as the original.
    // Rilascia restores them.
    if (!m_locale) {
        m_dbOriginale = Risposta.database();
        m_trOriginale = Risposta.transaction();
        m_locale = true;
    }
    Risposta.setDatabase(&Tabella.database());
    Risposta.setTransaction(&Tabella.transaction());
    // The answer's statement is replaced so that it reads every column of the scratch table.
    Risposta.sql().setLines({QStringLiteral("SELECT *"),
                             QStringLiteral("FROM \"") + fw::platform::LocalTable::innerTableName() + QLatin1Char('"')});
    Risposta.open();
}

void TCampiCalcolati::Rilascia(fw::Query& Risposta)
{
    // Only a local answer is closed and given back its source; both tables are closed either way.
    if (m_locale) {
        Risposta.close();
        Risposta.setDatabase(m_dbOriginale);
        Risposta.setTransaction(m_trOriginale);
        m_locale = false;
    }
    TabIntero.close();
    TabSommaProg.close();
}

bool TCampiCalcolati::CreaTabSommaProg(fw::Query& Risposta, const QList<TVoceCalcolata>& Voci)
{
    return creaTabella(TabSommaProg, CartellaSommaProg(), QStringLiteral("SUMPROG.DB"), Risposta, Voci);
}

bool TCampiCalcolati::RiempiTabSommaProg(fw::Query& Risposta, const QList<TVoceCalcolata>& Voci)
{
    // One ORDER BY: the order field replaces any earlier clause of the statement.
    QString ordine;
    // When several items name an order field, the last one wins.
    for (const TVoceCalcolata& v : Voci)
        if (!v.CampoOrdine.isEmpty()) ordine = v.CampoOrdine;
    if (!ordine.isEmpty()) {
        Risposta.close();
        QStringList righe = senzaOrdine(Risposta.sql().lines());
        // The new clause takes two lines, the field written through RiferimentoSql.
        righe << QStringLiteral("ORDER BY") << TIBFQuerForm::RiferimentoSql(ordine);
        Risposta.sql().setLines(righe);
        // A bad order field shows the sort-settings message and fails the step.
        try {
            Risposta.open();
        } catch (const fw::DbError&) {
            fw::ui::Messages::show(MessaggioOrdinamento());
            return false;
        }
    }
    return riempi(TabSommaProg, Risposta, Voci, true);
}

bool TCampiCalcolati::CreaTabIntero(fw::Query& Risposta, const QList<TVoceCalcolata>& Voci)
{
    return creaTabella(TabIntero, CartellaIntero(), QStringLiteral("INTERO.DB"), Risposta, Voci);
}

bool TCampiCalcolati::RiempiTabIntero(fw::Query& Risposta, const QList<TVoceCalcolata>& Voci)
{
    return riempi(TabIntero, Risposta, Voci, false);
}

bool TCampiCalcolati::EseguiSommaProg(fw::Query& Risposta, const TRigheDefinizione& Righe)
{
    // Reset on each step so that a stop from an earlier run is not reported; no items means
    // nothing to do, which is success.
    Annullato = false;
    const QList<TVoceCalcolata> v = VociSommaProg(Righe);
    if (v.isEmpty()) return true;
    // On failure the half-made table is closed; the answer is switched only by mostra, which this
    // path does not reach.
    if (!CreaTabSommaProg(Risposta, v) || !RiempiTabSommaProg(Risposta, v)) {
        TabSommaProg.close();
        return false;
    }
    mostra(TabSommaProg, Risposta);
    return true;
}

bool TCampiCalcolati::EseguiIntero(fw::Query& Risposta, const TRigheDefinizione& Righe)
{
    Annullato = false;
    const QList<TVoceCalcolata> v = VociIntero(Righe);
    if (v.isEmpty()) return true;
    if (!CreaTabIntero(Risposta, v) || !RiempiTabIntero(Risposta, v)) {
        TabIntero.close();
        return false;
    }
    mostra(TabIntero, Risposta);
    // The answer no longer reads the progressive-sum copy.
    TabSommaProg.close();
    return true;
}
