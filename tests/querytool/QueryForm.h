/*
 * QueryForm opens a table of the shared database on the default transaction and builds a
 * TIBLQueryForm over it, with the answer commands installed. The form is created with no parent
 * window. The helpers act on the form's definition table TabIntTmp: make a row current, read a row
 * by field name, or choose which fields are shown.
 */
#pragma once
// A query form over a table of the demo company, without a window.
#include "QueryDb.h"
#include "querytool/ComandiRisposta.h"
#include "querytool/form/IBLquery.h"

namespace querytest {

class QueryForm : public QueryDb {
protected:
    void SetUp() override
    {
        QueryDb::SetUp();
        apri(QStringLiteral("ANAMAG"));
    }
    void TearDown() override
    {
        form.reset();
        tabella.reset();
        QueryDb::TearDown();
    }
    void apri(const QString& nome)
    {
        // The old form is released before the table it was built on is replaced.
        form.reset();
        tabella = std::make_unique<fw::Table>(db.get(), tr.get());
        tabella->setTableName(nome);
        tabella->open();
        form = std::make_unique<TIBLQueryForm>(nullptr, 0, db.get(), QStringLiteral("DEMO"), cartella->path(),
                                               cartella->path(), tabella.get());
        InstallaComandiRisposta(*form);
    }
    // Makes the definition row of that field current.
    void vaiA(const QString& nome) { ASSERT_TRUE(form->TabIntTmp->locate(QStringLiteral("Nome"), nome)) << nome.toStdString(); }
    TRigaDefinizione riga(const QString& nome)
    {
        for (const TRigaDefinizione& r : LeggiRighe(*form->TabIntTmp))
            if (r.Nome == nome) return r;
        // A name with no definition row gives a default-constructed row.
        return {};
    }
    // Presses the deselect-all button, then sends F3 with each named definition row current, in
    // the list's order.
    void soloVisibili(const QStringList& nomi)
    {
        form->ButtonDeselezionaTuttoClick();
        for (const QString& n : nomi) {
            vaiA(n);
            form->DBGrid1KeyUp(Qt::Key_F3);
        }
    }
    std::unique_ptr<fw::Table> tabella;
    std::unique_ptr<TIBLQueryForm> form;
};

} // namespace querytest
