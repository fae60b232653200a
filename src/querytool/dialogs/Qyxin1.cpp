// One-value question: a label, an edit, OK and Cancel.
#include "querytool/dialogs/Qyxin1.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TQyxIn1Form::TQyxIn1Form(QWidget* Owner) : TDialogoRisultato(Owner, 0)
{
    setWindowTitle(QStringLiteral("Dialog"));
    Label1 = new QLabel(QStringLiteral("Inserisci il valore:"), this);
    Edit1 = new QLineEdit(this);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Annulla"), this);
    DisponiDomanda(Label1, Edit1, OKBtn, CancelBtn);
}

// After the base class has handled the event, focus goes to the edit on every show.
void TQyxIn1Form::showEvent(QShowEvent* e)
{
    TDialogoRisultato::showEvent(e);
    FormActivate();
}

void TQyxIn1Form::FormActivate() { Edit1->setFocus(); }
// OK closes with 1 and Cancel with 2; the typed value stays in Edit1 for the caller to read.
void TQyxIn1Form::OKBtnClick() { chiudi(1); }
void TQyxIn1Form::CancelBtnClick() { chiudi(2); }
