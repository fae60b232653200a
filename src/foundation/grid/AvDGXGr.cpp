/*
 * Builds a warning dialog telling the user that the operation discards every customization of the
 * grid's appearance, with OK and Cancel buttons laid out under the icon and text. OK sets
 * Risultato to 1 and accepts the dialog, while Cancel only rejects it, so a caller can check
 * either the dialog result or Risultato.
 */
#include "foundation/grid/AvDGXGr.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TAvDGXGrForm::TAvDGXGrForm(QWidget* Owner) : QDialog(Owner)
{
    setWindowTitle(QStringLiteral("Avviso"));
    Image1 = new QLabel(this);
    // The icon is the current style's standard warning icon, drawn at 48 by 48 pixels.
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    Label1 = new QLabel(QStringLiteral("ATTENZIONE CON QUESTA OPERAZIONE SI PERDONO TUTTE LE PERSONALIZZAZIONI "
                                       "DELL'ASPETTO DELLA GRIGLIA.\nPREMERE CANCEL SE NON SI STA CAPENDO COSA SI "
                                       "STA FACENDO"),
                        this);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(340);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    // As the default button, OK is the one that Enter presses.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    connect(BitBtn1, &QPushButton::clicked, this, &TAvDGXGrForm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TAvDGXGrForm::BitBtn2Click);

    auto* alto = new QHBoxLayout;
    alto->addWidget(Image1, 0, Qt::AlignTop);
    alto->addWidget(Label1, 1);
    auto* bottoni = new QHBoxLayout;
    bottoni->addStretch();
    bottoni->addWidget(BitBtn1);
    bottoni->addWidget(BitBtn2);
    bottoni->addStretch();
    auto* tutto = new QVBoxLayout(this);
    tutto->addLayout(alto);
    tutto->addLayout(bottoni);
}

void TAvDGXGrForm::BitBtn1Click()
{
    // Risultato is set only here; Cancel and closing the window leave it as it was.
    Risultato = 1;
    accept();
}

void TAvDGXGrForm::BitBtn2Click() { reject(); }
