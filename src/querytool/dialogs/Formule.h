#pragma once
// Formula dialog of the definition view: an expression over the definition's
// fields and an optional name for the computed answer column.
#include "querytool/dialogs/DialogoRisultato.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMemoryData;

class TFormuleForm : public TDialogoRisultato {
public:
    // Righe: the definition rows; their position is left as it was.
    TFormuleForm(QWidget* Owner, TMemoryData& Righe);

    QLineEdit* EditFormula;
    QLineEdit* EditNomeCampoRisposta;
    QComboBox* EditNomiCampi;          // the fields of the definition
    QPushButton* ButtonAggiungiCampo;
    QLabel* LabelAiuto;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    void ButtonAggiungiCampoClick();
    void FormActivate();
    void OKBtnClick();
    void CancelBtnClick();
    static QString MessaggioVuota() { return QStringLiteral("Formula non impostata!"); }

protected:
    void showEvent(QShowEvent* e) override;
};
