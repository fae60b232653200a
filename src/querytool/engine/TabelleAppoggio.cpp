/*
 * Builds the scratch folder path and the parameterised INSERT text that fill a scratch table, and
 * copies a dataset's rows through such a statement one row at a time. The prefix form of
 * IstruzioneInserimento numbers the parameters and hands them to the list form. CopiaRighe needs
 * Inserimento to have at least as many parameters as Campi, in the same order.
 */
#include "querytool/engine/TabelleAppoggio.h"
#include "fw/data/DataSet.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/ui/Avanzamento.h"

QString CartellaAppoggio(const QString& DirLavoro, const QString& Nome)
{
    QString c = DirLavoro;
    // Without a work folder the tables stay in the current folder, never in the root.
    if (!c.isEmpty() && !c.endsWith(QLatin1Char('/'))) c += QLatin1Char('/');
    c += QStringLiteral("QUERY/RISPTMP");
    if (!Nome.isEmpty()) c += QLatin1Char('/') + Nome;
    return c;
}

QString IstruzioneInserimento(const QString& Tabella, const QStringList& Colonne, const QStringList& Parametri)
{
    QStringList nomi, valori;
    for (const QString& c : Colonne) nomi << fw::Table::quoteName(c);
    for (const QString& p : Parametri) valori << QLatin1Char(':') + p;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(fw::Table::quoteName(Tabella), nomi.join(QStringLiteral(", ")), valori.join(QStringLiteral(", ")));
}

QString IstruzioneInserimento(const QString& Tabella, const QStringList& Colonne, const QString& Prefisso)
{
    QStringList parametri;
    // Columns {"A","B"} with prefix "P" give the values ":P0, :P1".
    for (int i = 0; i < Colonne.size(); ++i) parametri << Prefisso + QString::number(i);
    return IstruzioneInserimento(Tabella, Colonne, parametri);
}

bool CopiaRighe(fw::DataSet& Sorgente, const QList<int>& Campi, fw::Query& Inserimento, const QString& Messaggio)
{
    fw::ui::Avanzamento avanzamento(Messaggio, Sorgente.recordCount());
    QList<fw::Param>& p = Inserimento.params();
    qint64 fatti = 0;
    for (Sorgente.first(); !Sorgente.eof(); Sorgente.next()) {
        // passo gets the count of rows done so far; when it returns false the loop stops, and the
        // rows already inserted stay.
        if (!avanzamento.passo(fatti++)) {
            Sorgente.first();
            return false;
        }
        // Each value is bound to the parameter at the same index as its field in Campi, then the
        // insert runs for that row.
        for (int i = 0; i < Campi.size(); ++i) p[i].setValue(Sorgente.field(Campi[i])->value());
        Inserimento.execSQL();
    }
    Sorgente.first();
    return true;
}
