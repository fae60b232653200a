#pragma once
// Free editor of one condition of the definition view (at most 255 characters).
#include "querytool/dialogs/DialogoRisultato.h"

class QPlainTextEdit;
class QPushButton;

class TEditCondForm : public TDialogoRisultato {
public:
    explicit TEditCondForm(QWidget* Owner = nullptr);

    QPlainTextEdit* Memo1;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    static constexpr int Massimo = 255;

    void FormActivate();
    void OKBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent* e) override;
};
