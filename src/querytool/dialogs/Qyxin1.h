/*
 * Asks for one value with a label, a line edit, OK and Cancel; FormActivate focuses the edit on
 * every show, and the buttons close with 1 and 2.
 */
#pragma once
// One-value question of the definition view.
#include "querytool/dialogs/DialogoRisultato.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TQyxIn1Form : public TDialogoRisultato {
public:
    explicit TQyxIn1Form(QWidget* Owner = nullptr);

    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    void FormActivate();
    void OKBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent* e) override;
};
