#pragma once
// Shared set-up of the TTabXForm tests: a temp program folder holding the
// user database (user/user.fdb) and a company database (archivio.fdb).
#include "TestDb.h"
#include "foundation/QyxDB.h"
#include "foundation/TabX.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Messages.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace tabxtest {

// Runs statements on a database file through a connection of its own.
inline void esegui(const QString& file, const QStringList& statements)
{
    fw::Database db(file);
    db.connect();
    fw::Transaction tr(&db);
    for (const QString& s : statements) db.executeImmediate(s, &tr);
    tr.commit();
    db.disconnect();
}

// First column of every row, NULL as an empty optional.
inline QList<std::optional<QString>> leggi(const QString& file, const QString& select)
{
    fw::Database db(file);
    db.connect();
    fw::Transaction tr(&db);
    QList<std::optional<QString>> out;
    {
        fw::Query q(&db, &tr);
        q.sql().add(select);
        q.open();
        for (q.first(); !q.eof(); q.next())
            out.append(q.field(0)->isNull() ? std::nullopt : std::optional<QString>(q.field(0)->asString()));
    }
    tr.commit();
    db.disconnect();
    return out;
}

inline std::optional<QString> leggiUno(const QString& file, const QString& select)
{
    auto r = leggi(file, select);
    return r.isEmpty() ? std::nullopt : r.first();
}

class TabXBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureApp();
        cartellaPrecedente = fw::platform::programFolder();
        cartella = std::make_unique<testsupport::TempFolder>();
        fw::platform::setProgramFolder(cartella->path());
        fileUser = cartella->file(QStringLiteral("user/user.fdb"));
        fileDitta = cartella->file(QStringLiteral("archivio.fdb"));
        messaggi = std::make_unique<fw::ui::MessageRecorder>();
    }
    void TearDown() override
    {
        tabx.reset();
        SetEsecuzioneDialogoServer({});
        messaggi.reset();
        fw::platform::setProgramFolder(cartellaPrecedente);
        cartella.reset();
    }

    // User database with users 7 (Mario, company A) and 8 (Luigi, company B).
    void creaDatabaseUtenti(const QStringList& extra = {})
    {
        testsupport::createDatabase(fileUser, {QStringLiteral("user_db.sql")});
        QStringList s = {
            QStringLiteral("INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA, PROFILOSICUREZZA) VALUES (7, 'Mario', '', 'A', 3)"),
            QStringLiteral("INSERT INTO UTENTI (CODICE, NOMEUTENTE, PWDUTENTE, DITTA, PROFILOSICUREZZA) VALUES (8, 'Luigi', 'Segreta', 'B', NULL)"),
        };
        esegui(fileUser, s + extra);
    }
    void creaDatabaseDitta()
    {
        testsupport::createDatabase(fileDitta, {QStringLiteral("company_db.sql")});
    }

    // The context in mode 0 with user 7 current and, when asked, the
    // company database connected.
    void creaContesto(bool ditta = false, quint8 modo = 0)
    {
        tabx = std::make_unique<TTabXForm>(nullptr, modo);
        tabx->SetUserPerNum(7);
        if (ditta) {
            tabx->Inserisci(QStringLiteral("QDL"), QStringLiteral("Archivio"), {}, fileDitta, {}, {}, {}, {}, QStringLiteral("7"));
            ASSERT_TRUE(tabx->ConnettiDatabase1(QStringLiteral("Archivio")));
        }
    }

    QString cartellaPrecedente;
    std::unique_ptr<testsupport::TempFolder> cartella;
    QString fileUser, fileDitta;
    std::unique_ptr<fw::ui::MessageRecorder> messaggi;
    std::unique_ptr<TTabXForm> tabx;
};

} // namespace tabxtest
