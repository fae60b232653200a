/*
 * Holds helpers shared by the dialogs. EseguiDialogo runs a dialog through an injectable callback
 * or modally. GrigliaScelta builds a read-only grid that selects one row at a time; the caller
 * fills its rows. TabelleDatabase and CampiTabella read a database's user tables and a table's
 * columns, each in its own committed transaction.
 */
#include "querytool/dialogs/DialoghiComuni.h"
#include "querytool/dialogs/DialogoRisultato.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include <QHeaderView>
#include <QTableWidget>

// A set callback, such as one a test uses to fill the dialog and press a button, fully replaces
// the modal exec.
void EseguiDialogo(TDialogoRisultato& Dialogo, const TMostraDialogo& Mostra)
{
    if (Mostra) Mostra(Dialogo);
    else Dialogo.exec();
}

QTableWidget* GrigliaScelta(QWidget* Parent, const QStringList& Titoli)
{
    auto* g = new QTableWidget(0, int(Titoli.size()), Parent);
    g->setHorizontalHeaderLabels(Titoli);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    // Rows are just four pixels taller than the font.
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 4);
    return g;
}

// A null database gives an empty list. The filter keeps user tables only: a null system flag
// counts as 0, and relations with view BLR, meaning views, are dropped. TRIM removes the blank
// padding of the stored names.
QStringList TabelleDatabase(fw::Database* Database)
{
    QStringList nomi;
    if (!Database) return nomi;
    fw::Transaction t(Database);
    fw::Query q(Database, &t);
    q.sql() << QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS")
            << QStringLiteral("WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL")
            << QStringLiteral("ORDER BY 1");
    q.open();
    for (q.first(); !q.eof(); q.next()) nomi << q.field(0)->asString();
    q.close();
    t.commit();
    return nomi;
}

// The name is quoted, so it must match the stored name exactly, including case. A null database,
// an empty name or a DbError all give empty definitions; other exceptions propagate.
fw::FieldDefs CampiTabella(fw::Database* Database, const QString& Tabella)
{
    if (!Database || Tabella.isEmpty()) return {};
    try {
        fw::Transaction t(Database);
        fw::Query q(Database, &t);
        // FIRST 0: the columns without reading the table.
        q.sql() << QStringLiteral("SELECT FIRST 0 * FROM \"") + Tabella + QLatin1Char('"');
        q.open();
        const fw::FieldDefs campi = q.fieldDefs();
        q.close();
        t.commit();
        return campi;
    } catch (const fw::DbError&) {
        return {};
    }
}
