#pragma once
// Shared set-up of the company-module tests: a demo company database in a
// temp folder, a parameter form connected to it as user 1, a message
// recorder, and the program folder restored afterwards.
#include "QtPrint.h"
#include "TestDb.h"
#include "business/DMDittaF.h"
#include "foundation/TabX.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Library.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Messages.h"
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace dittaf {

struct CompanyFixture : ::testing::Test {
    testsupport::TempFolder tmp;
    QString companyPath = tmp.file(QStringLiteral("archivio.fdb"));
    QString oldProgramFolder = fw::platform::programFolder();
    std::unique_ptr<TTabXForm> tabX;
    std::unique_ptr<fw::ui::MessageRecorder> boxes;

    void SetUp() override
    {
        testsupport::ensureApp();
        testsupport::createDatabase(companyPath, {QStringLiteral("company_db.sql"), QStringLiteral("demo_data.sql")});
        tabX = std::make_unique<TTabXForm>(nullptr, 3);
        tabX->IBDatabase1->setDatabaseName(companyPath);
        tabX->IBDatabase1->connect();
        tabX->SetUserPerNum(1);
        boxes = std::make_unique<fw::ui::MessageRecorder>();
    }
    void TearDown() override
    {
        boxes.reset();
        fw::platform::Library::clearFakes();
        fw::platform::setProgramFolder(oldProgramFolder);
    }
    // A statement in the parameter form's transaction, so the module sees it at once.
    void exec(const QString& sql)
    {
        fw::Query q(tabX->IBDatabase1.get(), tabX->IBTransaction1.get());
        q.sql().add(sql);
        q.execSQL();
    }
    QString value(const QString& sql)
    {
        fw::Query q(tabX->IBDatabase1.get(), tabX->IBTransaction1.get());
        q.sql().add(sql);
        q.open();
        return q.isEmpty() ? QStringLiteral("<no row>") : q.field(0)->isNull() ? QStringLiteral("<null>") : q.field(0)->asString();
    }
};

} // namespace dittaf
