/*
 * Builds a fixed-size dialog in code with absolute positions: a framed area, a label, two edit
 * fields and the OK/Annulla buttons. The buttons, and Escape through the cancel button, set
 * Risultato to 1 or 2 before closing. exec skips the display when interactive dialogs are off.
 * Each time it is shown, the label is refitted, the window is centred on its screen and Edit1
 * receives the focus.
 */
#include "foundation/Qyxin2.h"
#include "fw/ui/Terminazione.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

// CustomizeWindowHint with title, system menu and close button only, so there are no minimise or
// maximise buttons.
TQyxIn2Form::TQyxIn2Form(QWidget* Owner)
    : QDialog(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Dialog"));
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(true);
    setFont(f);
    setFixedSize(329, 148);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setGeometry(87, 113, 75, 25);
    OKBtn->setDefault(true);

    CancelBtn = new QPushButton(QStringLiteral("Annulla"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(167, 113, 75, 25);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 313, 97);
    // Sent to the back so the frame does not cover the label and the fields drawn inside it.
    Bevel1->lower();

    Label1 = new QLabel(QStringLiteral("Inserisci data e numero:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(16, 20);
    Label1->adjustSize();

    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setGeometry(176, 64, 129, 22);

    // Edit1 starts with its own name as text; ChiediServerDatabase clears it before use.
    Edit1 = new QLineEdit(QStringLiteral("Edit1"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(24, 64, 137, 22);

    // Tab goes Edit2, OK, Annulla, Edit1.
    setTabOrder(Edit2, OKBtn);
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, Edit1);

    connect(OKBtn, &QPushButton::clicked, this, &TQyxIn2Form::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TQyxIn2Form::CancelBtnClick);
}

int TQyxIn2Form::exec()
{
    // Leaves the same state as Cancel (Risultato 2, Rejected) without showing anything.
    if (!fw::ui::dialoghiInterattivi()) {
        Risultato = 2;
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

void TQyxIn2Form::OKBtnClick()
{
    Risultato = 1;
    accept();
}

void TQyxIn2Form::CancelBtnClick()
{
    Risultato = 2;
    reject();
}

void TQyxIn2Form::FormActivate()
{
    Edit1->setFocus();
}

void TQyxIn2Form::showEvent(QShowEvent* event)
{
    // the caller may have changed the label's text or font: keep it inside the window
    Label1->adjustSize();
    // Keeps 4 pixels of margin on the right; a label wider than the window moves left, but never
    // past x = 2.
    const int destra = width() - 4;
    if (Label1->geometry().right() > destra)
        Label1->move(qMax(2, destra - Label1->width()), Label1->y());
    // Uses the window's screen, else the primary one; with neither, the position is left as it is.
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
    QDialog::showEvent(event);
    // Called after the base show, so Edit1 takes the focus once the window is visible.
    FormActivate();
}

void TQyxIn2Form::keyPressEvent(QKeyEvent* event)
{
    // Escape is the Cancel button, not a silent close
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Goes through click(), so the clicked signal runs CancelBtnClick and sets Risultato to 2;
        // Escape with a modifier goes to QDialog.
        CancelBtn->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
