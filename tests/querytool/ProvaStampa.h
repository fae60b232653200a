/*
 * TestoStampa builds on the shared database fixture for the print tests. Before each test it saves
 * the current program folder, points the program folder at a new temporary folder and rebuilds
 * PROVASTAMPA. The table gets three rows: a plain one, a name holding a doubled quote with no
 * notes, and one with neither amount nor notes. TearDown puts the saved folder back before the
 * temporary one is deleted.
 */
#pragma once
// A small answer table for the print tests, and a program folder of their own
// (quindal.ini lives there).
#include "QueryDb.h"
#include "fw/platform/Paths.h"

namespace querytest {

class TestoStampa : public QueryDb {
protected:
    void SetUp() override
    {
        QueryDb::SetUp();
        vecchia = fw::platform::programFolder();
        programma = std::make_unique<testsupport::TempFolder>();
        fw::platform::setProgramFolder(programma->path());
        esegui(QStringLiteral("RECREATE TABLE PROVASTAMPA (CODICE INTEGER, NOME VARCHAR(10), "
                              "IMPORTO DOUBLE PRECISION, NOTE BLOB SUB_TYPE 1)"));
        esegui(QStringLiteral("INSERT INTO PROVASTAMPA VALUES (1, 'Rossi', 1234.5, 'uno due tre quattro')"));
        esegui(QStringLiteral("INSERT INTO PROVASTAMPA VALUES (2, 'D''Amico', 0.125, NULL)"));
        esegui(QStringLiteral("INSERT INTO PROVASTAMPA VALUES (3, 'Verdi', NULL, NULL)"));
    }
    void TearDown() override
    {
        // Restored before programma is reset, so the program folder never names a folder that has
        // already been removed.
        fw::platform::setProgramFolder(vecchia);
        programma.reset();
        QueryDb::TearDown();
    }
    QString vecchia;
    std::unique_ptr<testsupport::TempFolder> programma;
};

} // namespace querytest
