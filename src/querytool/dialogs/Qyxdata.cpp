// One-date question: a label, a date edit that completes the date as it is typed, OK and Cancel.
#include "querytool/dialogs/Qyxdata.h"
#include "foundation/Editdat1.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TQyxDataForm::TQyxDataForm(QWidget* Owner) : TDialogoRisultato(Owner, 0)
{
    setWindowTitle(QStringLiteral("Dialog"));
    Label1 = new QLabel(QStringLiteral("Inserisci la data:"), this);
    EditData1 = new TEditData(this);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Annulla"), this);
    DisponiDomanda(Label1, EditData1, OKBtn, CancelBtn);
}

void TQyxDataForm::showEvent(QShowEvent* e)
{
    TDialogoRisultato::showEvent(e);
    FormActivate();
}

void TQyxDataForm::FormActivate() { EditData1->setFocus(); }
void TQyxDataForm::OKBtnClick() { chiudi(1); }
void TQyxDataForm::CancelBtnClick() { chiudi(2); }
