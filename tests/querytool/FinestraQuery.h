#pragma once
// The query window over the fixture's form, shown as a person sees it, and
// its buttons found by their caption.
#include "QueryForm.h"
#include "querytool/form/IBLqueryView.h"
#include <QPushButton>
#include <QTest>

namespace querytest {

class FinestraQuery : public QueryForm {
protected:
    void TearDown() override
    {
        vista.reset();
        QueryForm::TearDown();
    }
    void mostraVista()
    {
        vista = std::make_unique<TIBLQueryView>(*form);
        vista->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(vista.get()));
    }
    QPushButton* bottone(const QString& testo) const
    {
        for (QPushButton* b : vista->findChildren<QPushButton*>())
            if (b->text() == testo && b->isVisible()) return b;
        ADD_FAILURE() << "no button " << testo.toStdString();
        return nullptr;
    }
    std::unique_ptr<TIBLQueryView> vista;
};

} // namespace querytest
