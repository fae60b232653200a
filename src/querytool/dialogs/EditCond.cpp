// Condition editor: a multi-line text held to the condition's length.
#include "querytool/dialogs/EditCond.h"
#include "querytool/dialogs/RigaBottoni.h"
#include "fw/ui/Protetto.h"
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

// Starts as cancelled (2), so closing the window without a button leaves the caller reading 2.
TEditCondForm::TEditCondForm(QWidget* Owner) : TDialogoRisultato(Owner, 2)
{
    setWindowTitle(QStringLiteral("EDITAZIONE CONDIZIONE QUERY"));
    Memo1 = new QPlainTextEdit(this);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    auto* b = RigaADestra({OKBtn, CancelBtn});
    auto* l = new QVBoxLayout(this);
    l->addWidget(Memo1, 1);
    l->addLayout(b);
    resize(520, 260);

    // The condition column holds 255 characters: the text never grows past them.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = Memo1->toPlainText();
        // Re-entry from setPlainText below stops here once the text fits, so the truncation cannot
        // loop; for example, pasting 300 characters keeps the first 255.
        if (t.size() <= Massimo) return;
        Memo1->setPlainText(t.left(Massimo));
        // setPlainText puts the cursor at the start, so it is moved back to the end where typing
        // continues.
        Memo1->moveCursor(QTextCursor::End);
    });
    connect(OKBtn, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([&] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([&] { CancelBtnClick(); }); });
    InvioSoloSu(this, OKBtn);
}

void TEditCondForm::showEvent(QShowEvent* e)
{
    TDialogoRisultato::showEvent(e);
    FormActivate();
}

void TEditCondForm::FormActivate()
{
    // Reset on every show, so a dialog shown again does not keep the 1 of an earlier OK.
    Risultato = 2;
    Memo1->setFocus();
}

void TEditCondForm::OKBtnClick() { chiudi(1); }
void TEditCondForm::CancelBtnClick() { chiudi(2); }
