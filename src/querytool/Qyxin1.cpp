// One-value question: a label, an edit, OK and Cancel.
#include "querytool/Qyxin1.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TQyxIn1Form::TQyxIn1Form(QWidget* Owner) : TDialogoRisultato(Owner, 0)
{
    setWindowTitle(QStringLiteral("Dialog"));
    Label1 = new QLabel(QStringLiteral("Inserisci il valore:"), this);
    Edit1 = new QLineEdit(this);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    OKBtn->setDefault(true);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(OKBtn);
    b->addWidget(CancelBtn);
    b->addStretch();
    auto* l = new QVBoxLayout(this);
    l->addWidget(Label1);
    l->addWidget(Edit1);
    l->addLayout(b);
    resize(300, 110);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

void TQyxIn1Form::showEvent(QShowEvent* e)
{
    TDialogoRisultato::showEvent(e);
    FormActivate();
}

void TQyxIn1Form::FormActivate() { Edit1->setFocus(); }
void TQyxIn1Form::OKBtnClick() { chiudi(1); }
void TQyxIn1Form::CancelBtnClick() { chiudi(2); }
