// Enter in the query window and in the tool's dialogs: it answers a dialog
// only through its OK, and never runs a command that changes the definition
// or the answer.
#include "FinestraQuery.h"
#include "querytool/dialogs/BloccaQ.h"
#include "querytool/dialogs/CalcSomma.h"
#include "querytool/dialogs/EditCond.h"
#include "querytool/dialogs/ElabAvan.h"
#include "querytool/dialogs/Elimina.h"
#include "querytool/dialogs/Formule.h"
#include "querytool/dialogs/IBAgg.h"
#include "querytool/dialogs/IBCamVis.h"
#include "querytool/dialogs/ListTab.h"
#include "querytool/dialogs/Ordetot.h"
#include "querytool/dialogs/Qyxdata.h"
#include "querytool/dialogs/Qyxin1.h"
#include "querytool/dialogs/Range.h"
#include "querytool/dialogs/SceltaFont.h"
#include "querytool/dialogs/Somma.h"
#include "querytool/export/QIBEsp.h"
#include "querytool/form/IBLqueryView.h"
#include "querytool/print/Grafico.h"
#include "querytool/print/TitSt.h"
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace querytest;

namespace {

// Empty fixture: these tests run under the suite name Invio with everything FinestraQuery
// provides.
class Invio : public FinestraQuery {};

// Every button of a shown dialog: only the one captioned Ok may take Enter
// (empty: none), neither as the first button nor once it has the focus.
void soloOkPredefinito(QDialog& d, const QString& Ok)
{
    // The dialog is shown first because the default button is settled when a dialog becomes
    // visible, so a hidden dialog would not show the first-button case.
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    bool okPredefinito = false;
    // findChildren searches recursively, so buttons inside nested panels and group boxes are
    // checked too.
    for (QPushButton* b : d.findChildren<QPushButton*>()) {
        SCOPED_TRACE(b->text().toStdString());
        // No button may be autoDefault, so moving the focus onto a button can never make it take
        // Enter.
        EXPECT_FALSE(b->autoDefault());
        // Only buttons that are default go on, and each of them must carry the Ok caption.
        if (!b->isDefault()) continue;
        EXPECT_EQ(b->text(), Ok);
        okPredefinito = okPredefinito || b->text() == Ok;
    }
    // With Ok empty, any default button fails here: a button with empty text would pass the
    // caption check above, but it would still set the flag. With Ok "OK", at least one default
    // button captioned OK is required.
    EXPECT_EQ(okPredefinito, !Ok.isEmpty());
}

} // namespace

// Hide a field with F3, then Enter with no condition being edited (once,
// twice, as after ending a condition): the field stays hidden, the current
// row stays, the query is not run.
TEST_F(Invio, EnterAfterF3KeepsTheChosenFields)
{
    mostraVista();
    TIBLQueryView& v = *vista;
    QTableView* g = v.DBGrid1;
    vaiA(QStringLiteral("CODICE"));
    // The record number counts from 1, so r is the grid's 0-based model row for the current
    // definition row.
    const int r = form->TabIntTmp->recNo() - 1;
    const QModelIndex i = g->model()->index(r, 0);
    // Scrolling first keeps visualRect inside the viewport; a click outside it would not select
    // the row.
    g->scrollTo(i);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
    ASSERT_EQ(g->currentIndex().row(), r);
    g->setFocus();
    QTest::keyClick(g, Qt::Key_F3);
    ASSERT_EQ(riga(QStringLiteral("CODICE")).Mostra, Mostra::Nascosto);
    // Return, keypad Enter, then Return again, so a second press is also checked after the first
    // changed nothing.
    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Return}) {
        // Keypad Enter carries KeypadModifier, as the key from a real keypad does.
        QTest::keyClick(g, k, k == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(riga(QStringLiteral("CODICE")).Mostra, Mostra::Nascosto);
        EXPECT_EQ(g->currentIndex().row(), r);
        EXPECT_FALSE(form->VistaRisposta);
    }
    // A condition ended with Enter, then Enter again.
    vaiA(QStringLiteral("DESCRIZIONE1"));
    const int d = form->TabIntTmp->recNo() - 1;
    const QModelIndex c = g->model()->index(d, 2);
    g->setCurrentIndex(c);
    g->edit(c);
    QWidget* editor = QApplication::focusWidget();
    // Once edit opens the delegate's editor, that editor holds the focus rather than the grid.
    ASSERT_TRUE(editor && editor != g);
    QTest::keyClicks(editor, QStringLiteral("LIKE 'A%'"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Processing events lets the editor commit and close, so focus is back on the grid before the
    // next Return.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), g);
    QTest::keyClick(g, Qt::Key_Return);
    EXPECT_EQ(riga(QStringLiteral("DESCRIZIONE1")).Condizione, QStringLiteral("LIKE 'A%'"));
    EXPECT_EQ(riga(QStringLiteral("CODICE")).Mostra, Mostra::Nascosto);
    EXPECT_FALSE(form->VistaRisposta);
    // After all the Enters, no push button of the view is default or autoDefault.
    for (QPushButton* b : v.findChildren<QPushButton*>()) {
        EXPECT_FALSE(b->isDefault()) << b->text().toStdString();
        EXPECT_FALSE(b->autoDefault()) << b->text().toStdString();
    }
    // The failure output lists the texts of any message boxes that appeared.
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join(QLatin1Char('\n')).toStdString();
}

// Each dialog of the tool, shown: its OK takes Enter, no other button does.
TEST_F(Invio, OnlyOkTakesEnterInEveryDialog)
{
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE1"), QStringLiteral("PREZZOVENDITA")});
    // The query must run so that TabRispTmp holds an answer for the dialogs that take it.
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    TRigheDefinizione righe = LeggiRighe(*form->TabIntTmp);
    TRigheDefinizione nuove;
    bool bloccata = false;
    QString comando, titolo, note, nomeFile, separatore;
    bool numera = true;
    std::array<int, 256> codici{};
    const QString ditta = QStringLiteral("DEMO");
    const QString dir = cartella->path();
    // A case holds a name for the trace, a factory and the caption that alone may take Enter; an
    // empty caption means no button may.
    struct Caso {
        const char* nome;
        std::function<std::unique_ptr<QDialog>()> crea;
        QString ok;
    };
    // The factories capture the locals above by reference, and each dialog is built only when its
    // case runs.
    const std::vector<Caso> casi = {
        {"BloccaQ", [&] { return std::make_unique<TBloccaQForm>(nullptr, bloccata, ditta, righe); }, "OK"},
        {"CalcSomma", [&] { return std::make_unique<TCalcSommaForm>(nullptr, QStringLiteral("ANAMAG"), db.get()); }, "Ok"},
        {"EditCond", [&] { return std::make_unique<TEditCondForm>(nullptr); }, "OK"},
        {"ElabAvan", [&] { return std::make_unique<TElabAvanForm>(nullptr, false, false, false, 0, ditta, comando); }, ""},
        {"Elimina", [&] { return std::make_unique<TEliminaForm>(nullptr, righe, ditta); }, "OK"},
        {"Formule", [&] { return std::make_unique<TFormuleForm>(nullptr, *form->TabIntTmp); }, "OK"},
        {"IBAgg", [&] { return std::make_unique<TIBAggForm>(nullptr, ditta, db.get(), QStringLiteral("ANAMAG"), righe, nuove, QStringLiteral("A.")); }, ""},
        {"IBCamVis", [&] { return std::make_unique<TIBCamVisForm>(nullptr, ditta, db.get(), QStringLiteral("ANAMAG"), righe); }, ""},
        {"ListTab", [&] { return std::make_unique<TListTabForm>(nullptr, db.get(), ditta); }, "Apri"},
        {"Ordetot", [&] { return std::make_unique<TOrdETotForm>(nullptr, ditta, *form->TabRispTmp, codici); }, ""},
        {"Qyxdata", [&] { return std::make_unique<TQyxDataForm>(nullptr); }, "OK"},
        {"Qyxin1", [&] { return std::make_unique<TQyxIn1Form>(nullptr); }, "OK"},
        {"Range", [&] { return std::make_unique<TRangeForm>(nullptr); }, "OK"},
        {"Somma", [&] { return std::make_unique<TSommaForm>(nullptr, ditta, dir, dir, *form->TabRispTmp); }, ""},
        {"TitSt", [&] { return std::make_unique<TTitStForm>(nullptr, titolo, numera, ditta, note); }, "OK"},
        {"QIBEsp", [&] { return std::make_unique<TQIBEspForm>(nullptr, nomeFile, separatore, dir, dir, ditta, TIBLQueryForm::FileQuindal(), nullptr); }, "OK"},
        {"Grafico", [&] { return std::make_unique<TGraficoForm>(nullptr, form->TabRispTmp.get(), dir, dir, ditta); }, "OK"},
        {"Query", [&] { return std::make_unique<TIBLQueryView>(*form); }, ""},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        std::unique_ptr<QDialog> d = c.crea();
        soloOkPredefinito(*d, c.ok);
        // Hiding before the dialog is destroyed at the end of the iteration keeps only one case's
        // dialog on screen at a time.
        d->hide();
    }
    // The font choice of the answer view, looked at while it waits for an answer.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no font dialog";
            return;
        }
        soloOkPredefinito(*d, QStringLiteral("OK"));
        // Rejecting closes the dialog, so ScegliFont returns false, which the last line expects.
        d->reject();
    });
    QFont f;
    QColor colore;
    EXPECT_FALSE(ScegliFont(nullptr, f, colore));
}
