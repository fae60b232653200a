// Editing helpers of TTabXForm for a table-maintenance form: commit and
// refresh keeping the position, new integer keys, cancel, delete, empty,
// close, the before-edit lock probe and generator statements.
#include "foundation/SqlLiterals.h"
#include "foundation/TabX.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Identifier.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Protetto.h"
#include <QAbstractButton>
#include <QIcon>

namespace {

// Only a Query or a Table has a transaction here; any other dataset kind gives nullptr, which
// every caller tests before committing, rolling back or starting.
fw::Transaction* transazioneDi(fw::DataSet* ds)
{
    if (auto* q = dynamic_cast<fw::Query*>(ds)) return q->transaction();
    if (auto* t = dynamic_cast<fw::Table*>(ds)) return t->transaction();
    return nullptr;
}

// Scalare, Esegui and the lock probe hand this database to a new query, so a dataset that is
// neither a Query nor a Table gives that query no database.
fw::Database* databaseDi(fw::DataSet* ds)
{
    if (auto* q = dynamic_cast<fw::Query*>(ds)) return q->database();
    if (auto* t = dynamic_cast<fw::Table*>(ds)) return t->database();
    return nullptr;
}

// The key value as an SQL literal of its type (text keys between apostrophes).
QString LetteraleChiave(fw::Field* f)
{
    // A null key becomes a bare NULL before its type is examined; integer types are written as
    // plain digits, floats, dates and date-times through the SqlLiterals helpers, and every other
    // type as quoted text.
    if (f->isNull()) return QStringLiteral("NULL");
    const fw::FieldType t = f->dataType();
    if (fw::isIntegerType(t)) return QString::number(f->asLargeInt());
    if (fw::isFloatType(t)) return SqlNumero(f->asFloat());
    if (t == fw::FieldType::Date) return SqlData(f->asDate());
    if (t == fw::FieldType::DateTime) return SqlDataOra(f->asDateTime());
    return SqlTestoQuotato(f->asString());
}

// The one-off query runs on the dataset's own database and transaction; it returns the first
// column of the first row, or a null QVariant when the select yields no row.
QVariant Scalare(fw::DataSet* ds, const QString& sql)
{
    fw::Query q(databaseDi(ds), transazioneDi(ds));
    q.sql().add(sql);
    q.open();
    const QVariant v = q.isEmpty() ? QVariant() : q.field(0)->value();
    q.close();
    return v;
}

// The statement runs inside the dataset's transaction and is not committed here; callers follow it
// with ChiudiTransEAggiorna, which commits it.
void Esegui(fw::DataSet* ds, const QString& sql)
{
    fw::Query q(databaseDi(ds), transazioneDi(ds));
    q.sql().add(sql);
    q.execSQL();
}

// The dataset's key (its first field) as written in a statement.
QString NomeChiave(fw::DataSet* ds) { return fw::quoteIdentifier(ds->field(0)->fieldName()); }

QString SelezionaGeneratore(const QString& Generatore)
{
    // GEN_ID with step 1 advances the generator and returns the new value; RDB$DATABASE has a
    // single row, so the select yields exactly one value.
    return QStringLiteral("SELECT GEN_ID(") + fw::quoteIdentifier(Generatore) + QStringLiteral(",1) FROM RDB$DATABASE;");
}

// The field list of a table's first index, for its opening select: the
// first of its index definitions, or, without any, of the indexes the
// database has for it (the primary key first, then by name). Empty: none.
QString PrimoIndice(fw::Table* t)
{
    QString campi;
    if (!t->indexDefs().isEmpty()) {
        campi = t->indexDefs().first().fields;
    } else {
        // Without index definitions the system tables are read instead, in the table's own
        // transaction.
        fw::Query q(t->database(), t->transaction());
        q.sql().setLines({QStringLiteral("SELECT I.RDB$INDEX_NAME, S.RDB$FIELD_NAME"),
                          QStringLiteral("FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON (S.RDB$INDEX_NAME=I.RDB$INDEX_NAME)"),
                          QStringLiteral("LEFT JOIN RDB$RELATION_CONSTRAINTS C ON (C.RDB$INDEX_NAME=I.RDB$INDEX_NAME)"),
                          QStringLiteral("WHERE I.RDB$RELATION_NAME=:TABELLA"),
                          QStringLiteral("ORDER BY IIF(C.RDB$CONSTRAINT_TYPE='PRIMARY KEY',0,1), I.RDB$INDEX_NAME, S.RDB$FIELD_POSITION")});
        // The table name is passed as a parameter, not spliced into the text.
        q.paramByName(QStringLiteral("TABELLA")).setValue(t->tableName());
        q.open();
        QStringList l;
        // The ordering puts the primary key's index first, so the first row names the chosen
        // index; names are trimmed because system tables pad their CHAR name columns with spaces.
        const QString primo = q.isEmpty() ? QString() : q.field(0)->asString().trimmed();
        // The loop stops at the first segment of a different index, so only the chosen index's
        // fields are collected, already in field position order.
        for (; !q.eof() && q.field(0)->asString().trimmed() == primo; q.next()) l << q.field(1)->asString().trimmed();
        q.close();
        // Joining with ';' gives the same shape as an index definition's field list, so both
        // branches go through the split below.
        campi = l.join(QLatin1Char(';'));
    }
    QStringList nomi;
    // Empty pieces are skipped, so an empty list gives an empty order; otherwise each name is
    // quoted by fw::Table::quoteName, e.g. "CODICE;ANNO" becomes the two quoted names joined by a
    // comma.
    for (const QString& n : campi.split(QLatin1Char(';'), Qt::SkipEmptyParts)) nomi << fw::Table::quoteName(n.trimmed());
    return nomi.join(QLatin1Char(','));
}

} // namespace

int TTabXForm::TagPulsante(const QAbstractButton* Pulsante)
{
    // The button's Tag property is the modified flag: 1 while changes are uncommitted, 0
    // otherwise; a missing button reads as 0, that is, unmodified.
    return Pulsante ? Pulsante->property("Tag").toInt() : 0;
}

void TTabXForm::SegnaPulsante(QAbstractButton* Pulsante, bool Modificato)
{
    if (!Pulsante) return;
    // Icon and Tag always change together: red with Tag 1, green with Tag 0; a null button is
    // ignored.
    Pulsante->setIcon(QIcon(Modificato ? PercorsoRosso : PercorsoVerde));
    Pulsante->setProperty("Tag", Modificato ? 1 : 0);
}

void TTabXForm::ChiudiTransazione(fw::DataSet* Dataset, int& Posizione, QAbstractButton* Pulsante, quint8& Riposiziona)
{
    fw::Transaction* tr = transazioneDi(Dataset);
    if (Dataset->active()) {
        Dataset->checkBrowseMode();
        // The record number is read before the commit so AggiornaTabella can return to it after
        // reopening.
        Posizione = Dataset->recNo();
        if (tr && tr->inTransaction()) tr->commit();
        // Riposiziona records whether Posizione is fresh: 1 only when the dataset was open;
        // otherwise Posizione is left as it was and 0 turns repositioning off.
        Riposiziona = 1;
    } else {
        if (tr && tr->inTransaction()) tr->commit();
        Riposiziona = 0;
    }
    // The button is reset to unmodified in both branches, after the commit.
    SegnaPulsante(Pulsante, false);
}

void TTabXForm::AggiornaTabella(fw::DataSet* Dataset, int Posizione, quint8 Riposiziona)
{
    fw::Transaction* tr = transazioneDi(Dataset);
    // The transaction committed by ChiudiTransazione is started again before reopening, so the
    // data is read in a new transaction.
    if (tr && !tr->inTransaction()) tr->start();
    Dataset->close();
    // A sort the grid put on a table does not outlive the refresh.
    if (auto* t = dynamic_cast<fw::Table*>(Dataset)) t->orderBy = PrimoIndice(t);
    Dataset->open();
    // The position is restored only inside 1..recordCount: with Posizione 10 and 8 rows after
    // reopening, the dataset stays where open left it.
    if (Riposiziona && Posizione >= 1 && Posizione <= Dataset->recordCount()) Dataset->setRecNo(Posizione);
}

void TTabXForm::ChiudiTransEAggiorna(fw::DataSet* Dataset, int& Posizione, QAbstractButton* Pulsante,
                                     quint8& Riposiziona)
{
    // Commit first, then reopen; each key helper below calls this pair before and after its
    // change, so the new row lands in its own committed transaction.
    ChiudiTransazione(Dataset, Posizione, Pulsante, Riposiziona);
    AggiornaTabella(Dataset, Posizione, Riposiziona);
}

void TTabXForm::NuovoIntSuLast(fw::DataSet* Dataset, int& Posizione, QAbstractButton* Pulsante, quint8& Riposiziona)
{
    ChiudiTransEAggiorna(Dataset, Posizione, Pulsante, Riposiziona);
    Dataset->last();
    // The key follows the last record in the dataset's current order, which for a Table is the
    // first index set by AggiornaTabella: last key 41 gives 42, an empty dataset gives 1.
    const qint64 chiave = Dataset->isEmpty() ? 1 : Dataset->field(0)->asLargeInt() + 1;
    Dataset->append();
    Dataset->field(0)->setValue(chiave);
    Dataset->post();
    // The appended row is posted and committed at once, so the button ends unmodified.
    ChiudiTransEAggiorna(Dataset, Posizione, Pulsante, Riposiziona);
}

void TTabXForm::NuovoIntSuMax(fw::DataSet* Dataset, const QString& Tabella, int& Posizione, QAbstractButton* Pulsante,
                              quint8& Riposiziona)
{
    ChiudiTransEAggiorna(Dataset, Posizione, Pulsante, Riposiziona);
    // MAX runs over the whole table, so rows the dataset does not show still count; an empty table
    // gives a null result and so the key 1.
    const QVariant max = Scalare(Dataset, QStringLiteral("SELECT MAX(") + NomeChiave(Dataset) + QStringLiteral(") FROM ")
                                              + fw::quoteIdentifier(Tabella));
    const qint64 chiave = max.isNull() ? 1 : max.toLongLong() + 1;
    Dataset->append();
    Dataset->field(0)->setValue(chiave);
    Dataset->post();
    ChiudiTransEAggiorna(Dataset, Posizione, Pulsante, Riposiziona);
}

void TTabXForm::NuovoIntSuGeneratore(fw::DataSet* Dataset, const QString& Generatore, int& Posizione,
                                     QAbstractButton* Pulsante, quint8& Riposiziona)
{
    ChiudiTransEAggiorna(Dataset, Posizione, Pulsante, Riposiziona);
    // The generator value is taken before the append and is not handed back if the record is later
    // cancelled.
    const QVariant v = Scalare(Dataset, SelezionaGeneratore(Generatore));
    Dataset->append();
    // Unlike the other key helpers, the record stays in insert state, unposted, and the button is
    // marked modified, so Annulla or Chiudi settles it.
    Dataset->field(0)->setValue(v);
    SegnaPulsante(Pulsante, true);
}

void TTabXForm::NuovoIntSuGenSQL(fw::DataSet* Dataset, const QString& Generatore, const QString& Tabella,
                                 int& Posizione, QAbstractButton* Pulsante, quint8& Riposiziona)
{
    ChiudiTransEAggiorna(Dataset, Posizione, Pulsante, Riposiziona);
    const QVariant v = Scalare(Dataset, SelezionaGeneratore(Generatore));
    // Only the key column is inserted, straight into the table; a null generator result would be
    // written as 0, since an empty QVariant converts to 0.
    Esegui(Dataset, QStringLiteral("INSERT INTO ") + fw::quoteIdentifier(Tabella) + QLatin1Char('(') + NomeChiave(Dataset)
                        + QLatin1Char(')') + QStringLiteral("VALUES (") + QString::number(v.toLongLong()) + QLatin1Char(')'));
    ChiudiTransEAggiorna(Dataset, Posizione, Pulsante, Riposiziona);
    // After the reopening the cursor is moved to the first record, not to the inserted row.
    Dataset->first();
}

void TTabXForm::Annulla(fw::DataSet* Dataset, int& Posizione, QAbstractButton* Pulsante, quint8& Riposiziona)
{
    // Nothing happens unless the button flags uncommitted changes and the user confirms.
    if (TagPulsante(Pulsante) != 1) return;
    if (!fw::ui::Messages::askYesNo(QStringLiteral("Conferma l'annullamento delle modifiche apportate?"))) return;
    // A pending edit or insert is cancelled before the rollback, then the dataset is reopened
    // using the Posizione and Riposiziona left by the last ChiudiTransazione.
    if (Dataset->state() == fw::DataSetState::Edit || Dataset->state() == fw::DataSetState::Insert) Dataset->cancel();
    fw::Transaction* tr = transazioneDi(Dataset);
    if (tr && tr->inTransaction()) tr->rollback();
    SegnaPulsante(Pulsante, false);
    AggiornaTabella(Dataset, Posizione, Riposiziona);
}

bool TTabXForm::Elimina(fw::DataSet* Dataset, int& Posizione, QAbstractButton* Pulsante, quint8& Riposiziona)
{
    // Returns true only when the record was deleted and the deletion committed.
    if (!Dataset->active() || Dataset->isEmpty()) {
        fw::ui::Messages::information(QStringLiteral("La tabella è vuota"));
        return false;
    }
    if (!fw::ui::Messages::askYesNo(QStringLiteral("Conferma la cacellazione del record?"))) return false;
    fw::Field* chiave = Dataset->field(0);
    // The key value is saved before the refresh because reopening may move the cursor off the
    // chosen record.
    const QVariant valore = chiave->value();
    // A fresh look at the table: another session may have deleted the record.
    ChiudiTransEAggiorna(Dataset, Posizione, Pulsante, Riposiziona);
    // The record is found again by the first field's name and the saved value; not finding it
    // means another session removed it.
    if (!Dataset->locate(Dataset->field(0)->fieldName(), valore)) {
        fw::ui::Messages::warning(QStringLiteral(
            "Questo record è già stato cancellato da un altro utente in un'altra sessione di lavoro"));
        return false;
    }
    try {
        Dataset->deleteRecord();
    } catch (const fw::DbError& e) {
        // Only a lock conflict becomes a warning; any other database error propagates to the
        // caller.
        if (!e.isLockConflict()) throw;
        fw::ui::Messages::warning(QStringLiteral(
            "Impossibile cancellare questo record, altri utenti stanno lavorando su questo record."));
        return false;
    }
    ChiudiTransEAggiorna(Dataset, Posizione, Pulsante, Riposiziona);
    return true;
}

void TTabXForm::Azzera(fw::DataSet* Dataset, const QString& Tabella, int& Posizione, QAbstractButton* Pulsante,
                       quint8& Riposiziona)
{
    // A Table is emptied through emptyTable, any other dataset by a DELETE on Tabella; one message
    // covers a database error in the refresh, the emptying or the commit.
    if (!fw::ui::Messages::askYesNo(QStringLiteral("Confermare l'azzeramento della tabella?"))) return;
    try {
        ChiudiTransEAggiorna(Dataset, Posizione, Pulsante, Riposiziona);
        if (auto* t = dynamic_cast<fw::Table*>(Dataset)) t->emptyTable();
        else Esegui(Dataset, QStringLiteral("DELETE FROM ") + fw::quoteIdentifier(Tabella));
        ChiudiTransEAggiorna(Dataset, Posizione, Pulsante, Riposiziona);
    } catch (const fw::DbError&) {
        fw::ui::Messages::error(QStringLiteral("Impossibile azzerare la tabella!"));
    }
}

void TTabXForm::Chiudi(fw::DataSet* Dataset, QAbstractButton* Pulsante)
{
    // Acts only when the button flags uncommitted changes; the button is not reset and the dataset
    // is not reopened.
    if (TagPulsante(Pulsante) != 1) return;
    fw::Transaction* tr = transazioneDi(Dataset);
    if (fw::ui::Messages::askYesNo(QStringLiteral("Salvare le modifiche apportate?"))) {
        // Answering yes leaves browse mode before committing; answering no cancels any pending
        // edit and rolls back.
        if (Dataset->active()) Dataset->checkBrowseMode();
        if (tr && tr->inTransaction()) tr->commit();
    } else {
        if (Dataset->active() && Dataset->state() != fw::DataSetState::Browse) Dataset->cancel();
        if (tr && tr->inTransaction()) tr->rollback();
    }
}

void TTabXForm::AggiornamentoDaPulsante(fw::DataSet* Dataset, int& Posizione, QAbstractButton* Pulsante,
                                        quint8& Riposiziona)
{
    // Only a flagged button combined with a "no" discards the changes; otherwise the following
    // ChiudiTransEAggiorna commits them before reopening.
    if (TagPulsante(Pulsante) == 1
        && !fw::ui::Messages::askYesNo(QStringLiteral(
            "Attenzione: sono state fatte delle modifiche che non sono state ancora salvate. Prima di aggiornare la "
            "griglia si desidera salvare gli aggiornamenti?"))) {
        if (Dataset->active() && Dataset->state() != fw::DataSetState::Browse) Dataset->cancel();
        fw::Transaction* tr = transazioneDi(Dataset);
        if (tr && tr->inTransaction()) tr->rollback();
        SegnaPulsante(Pulsante, false);
    }
    ChiudiTransEAggiorna(Dataset, Posizione, Pulsante, Riposiziona);
}

// Lock probe: setting the key to its own value changes no data but writes the row in the dataset's
// transaction, so a row already written by another uncommitted transaction fails with a lock
// conflict.
void TTabXForm::EventoBeforeEditDataSet(fw::DataSet* Dataset, QAbstractButton* Pulsante, const QString& Tabella)
{
    const QString chiave = NomeChiave(Dataset);
    // The literal comes from the current record, e.g. integer key 42 yields UPDATE ... SET key=42
    // WHERE key=42.
    const QString valore = LetteraleChiave(Dataset->field(0));
    try {
        fw::Query q(databaseDi(Dataset), transazioneDi(Dataset));
        q.sql().add(QStringLiteral("UPDATE ") + fw::quoteIdentifier(Tabella));
        q.sql().add(QStringLiteral("SET ") + chiave + QLatin1Char('=') + valore);
        q.sql().add(QStringLiteral("WHERE ") + chiave + QLatin1Char('=') + valore);
        q.execSQL();
    } catch (const fw::DbError& e) {
        // Only a record held by another transaction is another user; any
        // other failure is told as what it is.
        if (e.isLockConflict())
            fw::ui::Messages::warning(QStringLiteral(
                "Attenzione: altri utenti stanno lavorando su questo record. Provare ad aggiornare la griglia. Nel caso "
                "in cui questo messaggio riapparisse, provare ad editare il record in un secondo momento."));
        else
            fw::ui::Messages::error(fw::ui::testoErroreInterno(e));
        // Every failure ends in fw::AbortError after its message, so the button is marked modified
        // only when the probe succeeded.
        throw fw::AbortError();
    }
    SegnaPulsante(Pulsante, true);
}

bool TTabXForm::CreaGeneratore(const QString& Nome)
{
    // Each generator helper uses its own transaction on IBDatabase1 and commits it at once; a
    // failure throws from execSQL, so true is the only value these helpers return.
    fw::Transaction tr(IBDatabase1.get());
    fw::Query q(IBDatabase1.get(), &tr);
    q.sql().add(QStringLiteral("CREATE GENERATOR ") + fw::quoteIdentifier(Nome));
    q.execSQL();
    tr.commit();
    return true;
}

bool TTabXForm::SetGeneratore(const QString& Nome, const QString& Valore)
{
    fw::Transaction tr(IBDatabase1.get());
    fw::Query q(IBDatabase1.get(), &tr);
    // Valore goes into the statement as given, unquoted, so it must already be numeric text.
    q.sql().add(QStringLiteral("SET GENERATOR ") + fw::quoteIdentifier(Nome) + QStringLiteral(" TO ") + Valore
                + QLatin1Char(';'));
    q.execSQL();
    tr.commit();
    return true;
}

bool TTabXForm::CheckGeneratore(const QString& Nome)
{
    fw::Transaction tr(IBDatabase1.get());
    fw::Query q(IBDatabase1.get(), &tr);
    q.sql().add(QStringLiteral("SELECT RDB$GENERATOR_NAME"));
    q.sql().add(QStringLiteral("FROM RDB$GENERATORS"));
    // Nome is compared as quoted text, with SqlVuoto::TestoVuoto for the empty case; the result is
    // true when any generator row matches.
    q.sql().add(QStringLiteral("WHERE RDB$GENERATOR_NAME=") + SqlTestoQuotato(Nome, SqlVuoto::TestoVuoto)
                + QLatin1Char(';'));
    q.open();
    const bool c = !q.isEmpty();
    q.close();
    tr.commit();
    return c;
}
