// The paged preview view both print stand-ins show their pages in, driven
// with keys and the page field as a person would.
#include "VistaPagine.h"
#include "TestDb.h"
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct Finestra {
    QWidget w;
    QSet<int> disegnate;
    VistaPagine* vista;
    QSpinBox* campo;
    QLabel* di;

    explicit Finestra(int pagine)
    {
        vista = new VistaPagine(QSizeF(210, 297), [this](QPainter&, int i) { disegnate.insert(i); }, &w);
        auto* l = new QVBoxLayout(&w);
        l->addWidget(vista->campoPagina(&w));
        l->addWidget(vista, 1);
        vista->impostaPagine(pagine);
        w.resize(800, 600);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        campo = w.findChild<QSpinBox*>(QStringLiteral("pagina"));
        di = w.findChild<QLabel*>(QStringLiteral("pagine"));
        vista->setFocus();
    }
    // The page on top after the view has painted, and the pages it drew.
    int inAlto()
    {
        disegnate.clear();
        vista->viewport()->repaint();
        return vista->paginaInAlto();
    }
};

} // namespace

TEST(VistaPagine, KeysGoToFirstAndLastPage)
{
    testsupport::ensureApp();
    Finestra f(2000);
    ASSERT_TRUE(f.campo && f.di);
    EXPECT_EQ(f.inAlto(), 0);
    EXPECT_EQ(f.di->text(), QStringLiteral("di 2000"));
    const struct {
        Qt::Key tasto;
        Qt::KeyboardModifiers modificatori;
        int pagina;
    } casi[] = {
        {Qt::Key_End, Qt::NoModifier, 1999},
        {Qt::Key_Home, Qt::NoModifier, 0},
        {Qt::Key_End, Qt::ControlModifier, 1999},
        {Qt::Key_PageUp, Qt::NoModifier, -1},   // only moves back, not to the first page
        {Qt::Key_Home, Qt::ControlModifier, 0},
    };
    for (const auto& c : casi) {
        const int prima = f.vista->paginaInAlto();
        QTest::keyClick(f.vista, c.tasto, c.modificatori);
        const int dopo = f.inAlto();
        if (c.pagina < 0) {
            EXPECT_LT(dopo, prima);
            EXPECT_GT(dopo, 0);
            continue;
        }
        EXPECT_EQ(dopo, c.pagina) << QKeySequence(c.tasto | c.modificatori).toString().toStdString();
        EXPECT_EQ(f.campo->value(), c.pagina + 1);
        // Only what is in view is drawn.
        EXPECT_TRUE(f.disegnate.contains(c.pagina));
        EXPECT_LE(f.disegnate.size(), 3);
    }
}

TEST(VistaPagine, PageFieldJumpsToTheTypedPage)
{
    testsupport::ensureApp();
    Finestra f(2000);
    ASSERT_TRUE(f.campo);
    const struct {
        const char* scritto;
        int pagina;
    } casi[] = {{"1234", 1233}, {"1", 0}, {"2000", 1999}, {"17", 16}};
    for (const auto& c : casi) {
        f.campo->setFocus();
        f.campo->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(f.campo->findChild<QLineEdit*>(), QString::fromLatin1(c.scritto));
        QTest::keyClick(f.campo->findChild<QLineEdit*>(), Qt::Key_Return);
        EXPECT_EQ(f.inAlto(), c.pagina) << c.scritto;
        EXPECT_TRUE(f.disegnate.contains(c.pagina)) << c.scritto;
    }
    // Pages still being laid out: the count grows and the field takes the new pages.
    f.vista->impostaPagine(2500);
    EXPECT_EQ(f.di->text(), QStringLiteral("di 2500"));
    f.campo->setFocus();
    f.campo->findChild<QLineEdit*>()->selectAll();
    QTest::keyClicks(f.campo->findChild<QLineEdit*>(), QStringLiteral("2400"));
    QTest::keyClick(f.campo->findChild<QLineEdit*>(), Qt::Key_Return);
    EXPECT_EQ(f.inAlto(), 2399);
    QTest::keyClick(f.vista, Qt::Key_End);
    EXPECT_EQ(f.inAlto(), 2499);
}
