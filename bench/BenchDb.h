#pragma once
// A benchmark's database: one table B in a new file under Cartella, filled by
// the engine itself (Valori is the VALUES list, :I the row number).
#include "fw/db/Database.h"
#include <QString>

inline QString CreaDatabaseBench(const QString& Cartella, const QString& Colonne, const QString& Valori, int Righe)
{
    const QString path = Cartella + QStringLiteral("/bench.fdb");
    fw::Database db(path);
    db.createDatabase();
    db.executeImmediate(QStringLiteral("CREATE TABLE B (") + Colonne + QLatin1Char(')'));
    db.executeImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < ") +
                        QString::number(Righe) + QStringLiteral(") DO BEGIN INSERT INTO B VALUES (") + Valori +
                        QStringLiteral("); I = I + 1; END END"));
    db.disconnect();
    return path;
}

// Table B as the query tool's and the table's benchmarks read it: ID, NOME,
// V and NOTA, Righe rows.
inline QString CreaDatabaseArticoliBench(const QString& Cartella, int Righe)
{
    return CreaDatabaseBench(Cartella, QStringLiteral("ID INTEGER, NOME VARCHAR(40), V DOUBLE PRECISION, NOTA VARCHAR(20)"),
                             QStringLiteral(":I, 'articolo numero ' || :I, :I * 1.5, 'x'"), Righe);
}
