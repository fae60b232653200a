// The window of the order print form: its controls and what they do.
#include "StOrdCFixture.h"
#include "reception/StOrdCView.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QApplication>
#include <QKeyEvent>

using namespace stordc;

TEST_F(StOrdCFixture, FinestraControlliEComandi)
{
    tabxUtente(QStringLiteral("NumeroRigheOrdCPerPagina"), QStringLiteral("30"));
    libreriaFinta();
    auto form = creaForm();
    form->Show();
    TStOrdCView* v = form->View();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Stampa Ordine cliente"));

    const QList<QPair<QPushButton*, QString>> bottoni = {
        {v->ButtonStampa, QStringLiteral("&Stampa")},
        {v->ButtonAnteprima, QStringLiteral("&Anteprima")},
        {v->ButtonEdita, QStringLiteral("&Edita Report")},
        {v->ButtonChiudi, QStringLiteral("Ch&iudi")},
        {v->ButtonMailConPdf, QStringLiteral("Mail Con &PDF")},
        {v->ButtonMailConXls, QStringLiteral("&Mail Con &XLS")},
        {v->ButtonStampaMultiOpz, QStringLiteral("Stampa &Multiop.")},
        {v->ButtonImpoMail, QStringLiteral("Imposta&z. Mail")},
    };
    for (const auto& b : bottoni) {
        ASSERT_NE(b.first, nullptr);
        EXPECT_EQ(b.first->text(), b.second);
        EXPECT_EQ(b.first->parentWidget(), v->PanelStOrdC);
    }
    EXPECT_EQ(v->GroupOpzioni->title(), QStringLiteral("Opzioni"));
    EXPECT_EQ(v->LabelRighePerPag->text(), QStringLiteral("Righe per pagina"));
    EXPECT_EQ(v->CheckMettiPrezzi->text(), QStringLiteral("Metti prezzi"));
    EXPECT_EQ(v->CheckMettiUbicazioni->text(), QStringLiteral("Metti ubicazioni"));
    EXPECT_EQ(v->EditRighePerPag->minimum(), 1);
    EXPECT_EQ(v->EditRighePerPag->maximum(), 99);
    EXPECT_EQ(v->EditRighePerPag->value(), 30);

    // The spin edit and the location box drive the form.
    v->EditRighePerPag->setValue(42);
    EXPECT_EQ(form->RighePerPagina, 42);
    v->CheckMettiUbicazioni->click();
    EXPECT_TRUE(form->CheckMettiUbicazioni);
    EXPECT_EQ(form->NomeReport, binDir + QStringLiteral("Report\\ORDU.LST"));

    // A button runs its action; the settings button does nothing.
    v->ButtonAnteprima->click();
    EXPECT_EQ(registro().testi.size(), 1);
    EXPECT_EQ(stampato(), QStringLiteral("1"));
    v->ButtonImpoMail->click();
    EXPECT_EQ(registro().testi.size(), 1);

    // Esc leaves the form open; Chiudi closes it, saving the options and
    // dropping the print tables.
    const QString base = form->NomeTabelleAppoggio;
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(v, &esc);
    EXPECT_TRUE(v->isVisible());
    v->ButtonChiudi->click();
    EXPECT_FALSE(v->isVisible());
    tabX->IBTransaction1->commitRetaining();
    EXPECT_EQ(committed(QStringLiteral("SELECT TESTO FROM TABX WHERE NOME='NumeroRigheOrdCPerPagina' AND UTENTE='1'")),
              QStringList{QStringLiteral("42")});
    EXPECT_EQ(committed(QStringLiteral("SELECT TESTO FROM TABX WHERE NOME='MettiUbicazioniORDC' AND UTENTE='1'")),
              QStringList{QStringLiteral("1")});
    EXPECT_TRUE(committed(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH '")
                          + base + QLatin1Char('\''))
                    .isEmpty());
}

// An error that a button's action lets escape is shown in an error box and
// goes no further than the window, which stays usable.
TEST_F(StOrdCFixture, FinestraErroreDiUnAzione)
{
    libreriaFinta();
    auto form = creaForm();
    form->Show();
    TStOrdCView* v = form->View();
    ASSERT_NE(v, nullptr);

    // The mail text reads a column that has gone away.
    exec(QStringLiteral("ALTER TABLE CLIENTI DROP MAILORDINI"));
    tabX->IBTransaction1->commitRetaining();
    boxes->clear();
    EXPECT_NO_THROW(v->ButtonMailConPdf->click());
    ASSERT_EQ(boxes->boxes.size(), 1) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(boxes->boxes[0].icon, fw::ui::Icon::Error);
    EXPECT_TRUE(boxes->boxes[0].text.contains(QStringLiteral("MAILORDINI"))) << boxes->boxes[0].text.toStdString();
    EXPECT_TRUE(v->isVisible());

    v->ButtonChiudi->click();
    EXPECT_FALSE(v->isVisible());
}
