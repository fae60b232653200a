// The paged preview view both print stand-ins show their pages in, driven
// with keys and the page field as a person would.
#include "VistaPagine.h"
#include "../../extlibs/CM32L6/Avanzamento.h"
#include "TestDb.h"
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A preview window as both previews make it: the page field above the pages.
struct Finestra {
    QDialog w;
    QSet<int> disegnate;
    QTransform trasformazione;   // of the last page drawn
    VistaPagine* vista;
    QLineEdit* campo;            // where the page number is typed
    QLabel* di;

    explicit Finestra(int pagine, QSizeF foglio = QSizeF(210, 297), QSize dimensioni = QSize(800, 600))
    {
        vista = new VistaPagine(foglio,
                                [this](QPainter& p, int i) {
                                    disegnate.insert(i);
                                    trasformazione = p.worldTransform();
                                },
                                &w);
        auto* l = new QVBoxLayout(&w);
        l->addWidget(vista->campoPagina(&w));
        l->addWidget(vista, 1);
        vista->impostaPagine(pagine);
        w.resize(dimensioni);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        QWidget* pagina = w.findChild<QWidget*>(QStringLiteral("pagina"));
        campo = qobject_cast<QLineEdit*>(pagina);
        if (!campo && pagina) campo = pagina->findChild<QLineEdit*>();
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
    // Types a page number as a person does, then `tasto` to confirm it.
    void scrivi(const QString& testo, Qt::Key tasto = Qt::Key_Return)
    {
        campo->setFocus();
        campo->selectAll();
        QTest::keyClicks(campo, testo);
        QTest::keyClick(campo, tasto);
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
        EXPECT_EQ(f.campo->text(), QString::number(c.pagina + 1));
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
        f.scrivi(QString::fromLatin1(c.scritto));
        EXPECT_EQ(f.inAlto(), c.pagina) << c.scritto;
        EXPECT_TRUE(f.disegnate.contains(c.pagina)) << c.scritto;
    }
    // Pages still being laid out: the count grows and the field takes the new pages.
    f.vista->impostaPagine(2500);
    EXPECT_EQ(f.di->text(), QStringLiteral("di 2500"));
    f.scrivi(QStringLiteral("2400"));
    EXPECT_EQ(f.inAlto(), 2399);
    QTest::keyClick(f.vista, Qt::Key_End);
    EXPECT_EQ(f.inAlto(), 2499);
}

// Every digit typed counts: a number beyond the last page goes to the last
// page there is (the last laid out so far while the print still grows),
// never to the page its first digits make; the field then shows that page.
TEST(VistaPagine, PageBeyondTheLastGoesToTheLastNeverToItsFirstDigits)
{
    testsupport::ensureApp();
    const struct {
        int pagine;
        const char* scritto;
        int pagina;
    } casi[] = {
        {13954, "99999", 13953},
        {702, "12345", 701},         // a growing preview with 702 pages so far
        {702, "7020", 701},
        {702, "701", 700},
        {702, "0", 0},
        {702, "99999999999999999999", 701},   // more digits than any page count has
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.scritto);
        Finestra f(c.pagine);
        ASSERT_TRUE(f.campo);
        f.vista->vaiA(c.pagine / 2);
        f.scrivi(QString::fromLatin1(c.scritto));
        EXPECT_EQ(f.inAlto(), c.pagina);
        EXPECT_EQ(f.campo->text(), QString::number(c.pagina + 1));
    }
    // Leaving the field after typing counts as Enter; leaving it untouched
    // keeps the page the view has scrolled to since.
    Finestra f(702);
    f.scrivi(QStringLiteral("12345"), Qt::Key_Tab);
    EXPECT_EQ(f.inAlto(), 701);
    f.campo->setFocus();
    f.vista->vaiA(99);
    f.vista->setFocus();
    EXPECT_EQ(f.inAlto(), 99);
    EXPECT_EQ(f.campo->text(), QStringLiteral("100"));
    // Pages laid out while a number is typed leave it as typed.
    f.campo->setFocus();
    f.campo->selectAll();
    QTest::keyClicks(f.campo, QStringLiteral("75"));
    f.vista->impostaPagine(760);
    QTest::keyClicks(f.campo, QStringLiteral("0"));
    f.vista->impostaPagine(800);
    QTest::keyClick(f.campo, Qt::Key_Return);
    EXPECT_EQ(f.inAlto(), 749);
}

// Enter in a list preview still being laid out goes to the typed page and
// nowhere else: not to the progress box shown over it (whose "Annulla"
// would stop the print), nor to a default button of the window. Enter on
// the pages does not stop the print either.
TEST(VistaPagine, EnterGoesToThePageNeverToAnnulla)
{
    testsupport::ensureApp();
    // The list preview has no default button of its own; a window that has
    // one keeps it for Enter on the pages, never for the page field's.
    for (const bool conPredefinito : {false, true}) {
        SCOPED_TRACE(conPredefinito ? "window with a default button" : "list preview");
        Finestra f(702);
        ASSERT_TRUE(f.campo);
        bool premuto = false;
        if (conPredefinito) {
            auto* predefinito = new QPushButton(QStringLiteral("Chiudi"), &f.w);
            predefinito->setDefault(true);
            predefinito->show();
            QObject::connect(predefinito, &QPushButton::clicked, [&] { premuto = true; });
        }
        // The progress box as the list print shows it: its own window first,
        // then kept over the preview once page 1 is there.
        auto* box = new cm32l6::Avanzamento(QStringLiteral("Stampa in corso..."), nullptr);
        box->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        box->hide();
        box->setParent(&f.w, box->windowFlags());
        box->show();
        box->raise();
        const struct {
            const char* caso;
            QWidget* dove;
            const char* scritto;
            int pagina;
        } casi[] = {
            {"page field", f.campo, "17", 16},
            {"page field, page beyond the last", f.campo, "12345", 701},
            {"pages", f.vista, nullptr, 701},
        };
        for (const auto& c : casi) {
            SCOPED_TRACE(c.caso);
            f.w.activateWindow();
            c.dove->setFocus();
            if (c.scritto) {
                f.campo->selectAll();
                QTest::keyClicks(f.campo, QString::fromLatin1(c.scritto));
            }
            for (Qt::Key tasto : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(c.dove, tasto);
            EXPECT_EQ(f.inAlto(), c.pagina);
            EXPECT_FALSE(box->annullata());
            EXPECT_TRUE(box->isVisible());
            EXPECT_EQ(premuto, conPredefinito && c.dove == f.vista);
            premuto = false;
        }
        // Only "Annulla" stops it.
        QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("CM32L6Annulla")), Qt::LeftButton);
        EXPECT_TRUE(box->annullata());
    }
}

// A landscape page opens fitted to the window's width, its right edge (the
// page number's corner) in view without scrolling; a page that fits as it
// is keeps its size.
TEST(VistaPagine, WidePageOpensFittedToTheWidth)
{
    testsupport::ensureApp();
    const struct {
        const char* caso;
        QSizeF foglio;
        int pagine;
        bool ridotta;
    } casi[] = {
        {"landscape, one page", QSizeF(297, 210), 1, true},
        {"landscape, many pages", QSizeF(297, 210), 40, true},
        {"portrait", QSizeF(210, 297), 40, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        Finestra f(c.pagine, c.foglio, QSize(1000, 900));
        f.inAlto();
        const QPointF destra = f.trasformazione.map(QPointF(f.vista->foglioPixel().width(), 0));
        EXPECT_LE(destra.x(), f.vista->viewport()->width());
        EXPECT_GT(destra.x(), f.vista->viewport()->width() * 0.8);
        EXPECT_EQ(f.vista->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(f.trasformazione.m11() < 0.999, c.ridotta);
        // More pages laid out later bring the vertical scroll bar, and the page still fits.
        f.vista->impostaPagine(c.pagine + 100);
        f.inAlto();
        EXPECT_LE(f.trasformazione.map(QPointF(f.vista->foglioPixel().width(), 0)).x(), f.vista->viewport()->width());
        EXPECT_EQ(f.vista->horizontalScrollBar()->maximum(), 0);
    }
}
