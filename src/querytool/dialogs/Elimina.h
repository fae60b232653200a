#pragma once
// Choice of the joined table to remove from the query definition.
#include "querytool/engine/Definizione.h"
#include "querytool/dialogs/DialogoRisultato.h"

class QComboBox;
class QPushButton;

class TEliminaForm : public TDialogoRisultato {
public:
    TEliminaForm(QWidget* Owner, const TRigheDefinizione& Righe, const QString& Ditta);
    ~TEliminaForm() override;

    QComboBox* EditNomeTabella;        // table rows of the joined tables, in definition order
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    // Risultato: 1 OK (even with nothing chosen), 2 Cancel.

    void OKBtnClick();
    void CancelBtnClick();
};
