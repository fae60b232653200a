// The query tool opened with F8 from the attachments form's grid: it works
// for the user's company and folders, so it prints and draws a chart there
// as from any other grid.
#include "../reception/AllegatiFixture.h"
#include "querytool/ApriQuery.h"
#include "querytool/print/Grafico.h"
#include "querytool/form/IBLquery.h"
#include "querytool/print/StampaQuery.h"
#include "querytool/print/TitSt.h"
#include "foundation/grid/DGXGrid.h"
#include "reception/AllegatiView.h"
#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QTest>

using namespace allegati;

namespace {

struct AllegatiQuery : AllegatiFixture {
    void SetUp() override
    {
        AllegatiFixture::SetUp();
        // The program's parameter form: users and their parameters in the user database.
        tabX = std::make_unique<TTabXForm>(nullptr, 0);
        tabX->IBDatabase1->setDatabaseName(companyPath);
        tabX->IBDatabase1->connect();
        tabX->SetUserPerNum(1);
        QDir().mkpath(binDir + QStringLiteral("Report"));
        QDir().mkpath(tempDir);
        ASSERT_TRUE(QFile::copy(testsupport::binDir() + QStringLiteral("/crpe32.so"), binDir + QStringLiteral("crpe32.so")));
        const QDir report(testsupport::binDir() + QStringLiteral("/Report"));
        for (const QString& r : report.entryList({QStringLiteral("QGr*.RPT"), QStringLiteral("TEXT.rpt")}))
            ASSERT_TRUE(QFile::copy(report.filePath(r), binDir + QStringLiteral("Report/") + r));
        dueFile();
        collega(101, 11, 2, QStringLiteral("ORDC"), 1, QStringLiteral("A scheda"));
        collega(102, 10, 1, QStringLiteral("ORDC"), 1, QStringLiteral("B disegno"));
        RegistraQueryTool();
    }
    void TearDown() override
    {
        SetMostraQueryForm({});
        TDGXGrid::RegistraApriQuery({});
        AllegatiFixture::TearDown();
    }
    // F8 on the form's grid, as its shortcut triggers it.
    static void f8(TDGXGrid& g)
    {
        QAction* azione = nullptr;
        for (QAction* a : g.Voci())
            if (a->shortcut() == QKeySequence(Qt::Key_F8)) azione = a;
        ASSERT_TRUE(azione && azione->isEnabled());
        azione->trigger();
    }
};

} // namespace

TEST_F(AllegatiQuery, F8PrintsAndDrawsInTheUsersFolders)
{
    auto f = creaAllegati();
    f->Show();
    TDGXGrid* g = f->View()->DGXGrid1;
    ASSERT_NE(g, nullptr);
    int aperture = 0;
    SetMostraQueryForm([&](TIBLQueryForm& q) {
        ++aperture;
        EXPECT_EQ(q.Caption(), QStringLiteral("Query - Ditta: DEMO"));
        EXPECT_EQ(q.DirBin, binDir);
        EXPECT_EQ(q.DirLavoro, tempDir);
        q.FormActivate();
        ASSERT_TRUE(q.ButtonEseguiInterrogazioneClick());
        ASSERT_EQ(q.TabRispTmp->recordCount(), 2);

        // "Stampa", text type: the stand-in engine writes the report's PDF.
        TStatoStampa stato;
        stato.MostraDialogo = [](TTitStForm& d) {
            d.setTipoStampa(2);
            d.OKBtnClick();
        };
        ButtonStampaClick(q, stato);
        EXPECT_TRUE(QFile::exists(binDir + QStringLiteral("crpe32Spool/TEXT.pdf")));

        // "Grafico": the chart of the line numbers by description.
        ButtonGraficoClick(q, [](TGraficoForm& d) {
            d.EditDescrizione1->setCurrentText(QStringLiteral("DESCRIZIONE"));
            d.EditValore->setCurrentText(QStringLiteral("NRIGA"));
            d.TipoXY->button(0)->click();
            d.ButtonVisualizzaClick();
        });
        EXPECT_FALSE(QDir(binDir + QStringLiteral("crpe32Spool")).entryList({QStringLiteral("*.png")}).isEmpty());
    });
    f8(*g);
    EXPECT_EQ(aperture, 1);
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
}
