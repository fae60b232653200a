/*
 * Checks the TQyxIn2Form dialog: its designed look and tab order, where focus lands when it
 * appears, the Risultato code each way of closing leaves, and that with nobody to answer exec
 * returns Rejected at once. Each fixture test forces a present display so the dialog really shows.
 * mostraModale queues the test's actions on a zero-delay timer, so they run inside the modal loop
 * that exec starts. TearDown puts back the real display and attended mode, so later tests do not
 * inherit the forced state.
 */
#include "foundation/Qyxin2.h"
#include "fw/ui/Terminazione.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Makes the one QApplication on first use and reuses it afterwards; argc and argv are static
// because QApplication needs them to stay valid for its whole lifetime.
QApplication* qyxIn2App()
{
    static int argc = 1;
    static char name[] = "foundation_tests";
    static char* argv[] = {name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);
    // qobject_cast gives null if the existing instance is a plain QCoreApplication rather than a
    // widget application.
    return qobject_cast<QApplication*>(qApp);
}

class QyxIn2 : public ::testing::Test {
protected:
    // These tests answer the dialog themselves, as a person at a display would.
    void SetUp() override
    {
        qyxIn2App();
        // Without a forced present display, exec would return at once as cancelled, as the last
        // test shows, and nothing could be clicked.
        fw::ui::setDisplayPerProva(fw::ui::Display::Presente);
    }
    void TearDown() override
    {
        fw::ui::setDisplayPerProva(fw::ui::Display::Reale);
        fw::ui::setNonPresidiato(false);
    }

    // Shows the dialog modally, as its callers do, and lets `azione` act on it
    // once it is up; returns what the modal show returned.
    int mostraModale(TQyxIn2Form& f, const std::function<void(TQyxIn2Form&)>& azione)
    {
        // A zero-delay timer fires only once an event loop runs, here the one inside exec, so
        // azione finds the dialog shown. azione is copied into the lambda, and using &f as context
        // drops the timer if the dialog is destroyed first.
        QTimer::singleShot(0, &f, [&f, azione] {
            EXPECT_TRUE(f.isVisible());
            azione(f);
        });
        // Blocks until something closes the dialog; an azione that never closes it leaves the test
        // waiting forever.
        return f.exec();
    }
};

TEST_F(QyxIn2, AspettoProgettato)
{
    TQyxIn2Form f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Dialog"));
    EXPECT_EQ(f.Label1->text(), QStringLiteral("Inserisci data e numero:"));
    EXPECT_EQ(f.Edit1->text(), QStringLiteral("Edit1"));
    EXPECT_EQ(f.Edit2->text(), QString());
    EXPECT_EQ(f.size(), QSize(329, 148));
    EXPECT_TRUE(f.font().bold());
    EXPECT_EQ(f.font().pixelSize(), 12);
    EXPECT_LT(f.Edit1->x(), f.Edit2->x());
    // Risultato starts at 0, the same code that closing the window leaves in the case table below.
    EXPECT_EQ(f.Risultato, 0);

    // tab order Edit2, OK, Cancel, Edit1 (and round again)
    EXPECT_EQ(f.Edit2->nextInFocusChain(), f.OKBtn);
    EXPECT_EQ(f.OKBtn->nextInFocusChain(), f.CancelBtn);
    EXPECT_EQ(f.CancelBtn->nextInFocusChain(), f.Edit1);
}

TEST_F(QyxIn2, AllaComparsaIlFuocoEInEdit1)
{
    TQyxIn2Form f;
    QWidget* fuoco = nullptr;
    mostraModale(f, [&fuoco](TQyxIn2Form& d) {
        fuoco = d.focusWidget();
        // Cancel is clicked only to end the modal loop so that exec returns.
        d.CancelBtn->click();
    });
    // focusWidget was read while the dialog was up; the comparison runs after exec has returned.
    EXPECT_EQ(fuoco, f.Edit1);
}

// One way of closing and the Risultato code it must leave: OK and Return give 1, Cancel and Esc
// give 2, closing the window gives 0.
struct CasoChiusura {
    const char* nome;
    std::function<void(TQyxIn2Form&)> chiudi;
    qint16 risultato;
};

TEST_F(QyxIn2, RisultatoSecondoComeSiChiude)
{
    const CasoChiusura casi[] = {
        {"OK", [](TQyxIn2Form& d) { d.OKBtn->click(); }, 1},
        {"Cancel", [](TQyxIn2Form& d) { d.CancelBtn->click(); }, 2},
        {"Invio nel campo", [](TQyxIn2Form& d) {
             // Return is sent to Edit1, not to the dialog, so the key must travel from the field
             // and end the dialog like OK.
             QKeyEvent k(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QCoreApplication::sendEvent(d.Edit1, &k);
         }, 1},
        {"Esc", [](TQyxIn2Form& d) {
             // Escape, also sent to the field, must end the dialog like Cancel.
             QKeyEvent k(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(d.Edit1, &k);
         }, 2},
        {"chiusura della finestra", [](TQyxIn2Form& d) { d.close(); }, 0},
    };
    for (const CasoChiusura& c : casi) {
        // A fresh dialog for each case, because the previous one is already closed and still holds
        // its Risultato.
        TQyxIn2Form f;
        // Set up as a caller prompting for a missing dati.ini would: its own title and an emptied
        // Edit1 before showing.
        f.setWindowTitle(QStringLiteral("Non trovato dati.ini"));
        f.Edit1->clear();
        mostraModale(f, [&c](TQyxIn2Form& d) {
            d.Edit1->setText(QStringLiteral("server1"));
            d.Edit2->setText(QStringLiteral("D"));
            c.chiudi(d);
        });
        // The case name is streamed so that a failure says which way of closing broke.
        EXPECT_FALSE(f.isVisible()) << c.nome;
        EXPECT_EQ(f.Risultato, c.risultato) << c.nome;
        // the caller reads the two texts after the dialog is gone
        EXPECT_EQ(f.Edit1->text(), QStringLiteral("server1")) << c.nome;
        EXPECT_EQ(f.Edit2->text(), QStringLiteral("D")) << c.nome;
    }
}

} // namespace

// Nobody to answer (no display, or an unattended program): the modal show
// returns at once as cancelled.
TEST_F(QyxIn2, SenzaNessunoCheRispondaAnnullatoSubito)
{
    // Runs twice: once with no display, once with a display but unattended mode on; each condition
    // alone must be enough.
    for (bool senzaDisplay : {true, false}) {
        SCOPED_TRACE(senzaDisplay ? "senza display" : "non presidiato");
        fw::ui::setDisplayPerProva(senzaDisplay ? fw::ui::Display::Assente : fw::ui::Display::Presente);
        fw::ui::setNonPresidiato(!senzaDisplay);
        TQyxIn2Form f;
        // No timer is queued, so if the dialog did show, exec would wait with nobody to close it.
        EXPECT_EQ(f.exec(), int(QDialog::Rejected));
        // 2 is the same code that Cancel leaves.
        EXPECT_EQ(f.Risultato, 2);
        EXPECT_FALSE(f.isVisible());
    }
}
