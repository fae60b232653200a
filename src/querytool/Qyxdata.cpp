// One-date question: a label, a date edit that completes the date as it is typed, OK and Cancel.
#include "querytool/Qyxdata.h"
#include "foundation/Editdat1.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TQyxDataForm::TQyxDataForm(QWidget* Owner) : TDialogoRisultato(Owner, 0)
{
    setWindowTitle(QStringLiteral("Dialog"));
    Label1 = new QLabel(QStringLiteral("Inserisci la data:"), this);
    EditData1 = new TEditData(this);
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
    l->addWidget(EditData1);
    l->addLayout(b);
    resize(300, 110);
    connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
}

void TQyxDataForm::showEvent(QShowEvent* e)
{
    TDialogoRisultato::showEvent(e);
    FormActivate();
}

void TQyxDataForm::FormActivate() { EditData1->setFocus(); }
void TQyxDataForm::OKBtnClick() { chiudi(1); }
void TQyxDataForm::CancelBtnClick() { chiudi(2); }
