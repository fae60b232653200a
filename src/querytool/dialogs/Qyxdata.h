/*
 * Asks for one date with a label, a date edit, OK and Cancel; showEvent focuses the edit through
 * FormActivate, and OKBtnClick and CancelBtnClick close with 1 and 2.
 */
#pragma once
// One-date question of the definition view.
#include "querytool/dialogs/DialogoRisultato.h"

class QLabel;
class TEditData;
class QPushButton;

class TQyxDataForm : public TDialogoRisultato {
public:
    explicit TQyxDataForm(QWidget* Owner = nullptr);

    QLabel* Label1;
    TEditData* EditData1;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    void FormActivate();
    void OKBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent* e) override;
};
