#pragma once
// Shared set-up of the warehouse and documents module tests: a temp program
// folder with the demo user database (user 1, company DEMO) and the demo
// company database, a parameter form in mode 0 connected to it, and a
// message recorder.
#include "QtPrint.h"
#include "TestDb.h"
#include "business/DMDocF.h"
#include "business/DMMagF.h"
#include "foundation/TabX.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/FormatSettings.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Messages.h"
#include <QDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <ostream>

namespace docftest {

// Statements on a database file through a connection of their own, committed.
inline void esegui(const QString& file, const QStringList& statements)
{
    fw::Database db(file);
    db.connect();
    fw::Transaction tr(&db);
    for (const QString& s : statements) {
        db.executeImmediate(s, &tr);
        tr.commit();
    }
    db.disconnect();
}

// First column of every row through a connection of its own; NULL as "<null>".
inline QStringList leggi(const QString& file, const QString& select)
{
    fw::Database db(file);
    db.connect();
    fw::Transaction tr(&db);
    QStringList out;
    {
        fw::Query q(&db, &tr);
        q.sql().add(select);
        q.open();
        for (q.first(); !q.eof(); q.next())
            out.append(q.field(0)->isNull() ? QStringLiteral("<null>") : q.field(0)->asString());
    }
    tr.commit();
    db.disconnect();
    return out;
}

inline QString leggiUno(const QString& file, const QString& select)
{
    const QStringList r = leggi(file, select);
    return r.isEmpty() ? QStringLiteral("<no row>") : r.first();
}

class Base : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureApp();
        fw::FormatSettings::resetItalian();
        cartellaPrecedente = fw::platform::programFolder();
        cartella = std::make_unique<testsupport::TempFolder>();
        fw::platform::setProgramFolder(cartella->path());
        archivio = cartella->file(QStringLiteral("archivio.fdb"));
        testsupport::createDatabase(archivio, {QStringLiteral("company_db.sql"), QStringLiteral("demo_data.sql")});
        const QString bin = cartella->path() + QLatin1Char('/');
        testsupport::createDatabase(cartella->file(QStringLiteral("user/user.fdb")),
                                    {QStringLiteral("user_db.sql"), QStringLiteral("demo_user.sql")},
                                    {{QStringLiteral("ARCHIVIO"), archivio},
                                     {QStringLiteral("BINDIR"), bin},
                                     {QStringLiteral("TMPDIR"), bin}});
        messaggi = std::make_unique<fw::ui::MessageRecorder>();
    }

    void TearDown() override
    {
        docF.reset();
        magF.reset();
        tabx.reset();
        messaggi.reset();
        fw::platform::setProgramFolder(cartellaPrecedente);
        cartella.reset();
    }

    // The parameter form as user 1, connected to the company database.
    void apri()
    {
        tabx = std::make_unique<TTabXForm>(nullptr, 0);
        tabx->SetUserPerNum(1);
        tabx->IBDatabase1->setDatabaseName(archivio);
        tabx->IBDatabase1->connect();
    }
    TDataModuleMagF& creaMagF()
    {
        if (!tabx) apri();
        magF = std::make_unique<TDataModuleMagF>(nullptr, tabx.get());
        return *magF;
    }
    TDataModuleDocF& creaDocF()
    {
        if (!tabx) apri();
        docF = std::make_unique<TDataModuleDocF>(nullptr, tabx.get());
        return *docF;
    }

    // Through the parameter form's own transaction (seen by the modules at once).
    void esegui1(const QString& sql)
    {
        fw::Query q(tabx->IBDatabase1.get(), tabx->IBTransaction1.get());
        q.sql().add(sql);
        q.execSQL();
    }
    QString valore1(const QString& sql)
    {
        fw::Query q(tabx->IBDatabase1.get(), tabx->IBTransaction1.get());
        q.sql().add(sql);
        q.open();
        return q.isEmpty() ? QStringLiteral("<no row>")
                           : q.field(0)->isNull() ? QStringLiteral("<null>") : q.field(0)->asString();
    }
    // TABX row for all users, replacing any of that name.
    void tabxComune(const QString& nome, const std::optional<QString>& testo)
    {
        QStringList s{QStringLiteral("DELETE FROM TABX WHERE NOME='") + nome + QStringLiteral("'")};
        if (testo)
            s << QStringLiteral("INSERT INTO TABX (CODICE,NOME,TESTO) VALUES (GEN_ID(CODICETABXCOUNTER,1),'") + nome +
                     QStringLiteral("','") + *testo + QStringLiteral("')");
        esegui(archivio, s);
    }

    QString cartellaPrecedente;
    std::unique_ptr<testsupport::TempFolder> cartella;
    QString archivio;
    std::unique_ptr<fw::ui::MessageRecorder> messaggi;
    std::unique_ptr<TTabXForm> tabx;
    std::unique_ptr<TDataModuleMagF> magF;
    std::unique_ptr<TDataModuleDocF> docF;
};

} // namespace docftest
