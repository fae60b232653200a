#pragma once
// Choice of the joined table to remove from the query definition.
#include "querytool/Definizione.h"
#include <QDialog>

class QComboBox;
class QPushButton;

class TEliminaForm : public QDialog {
public:
    TEliminaForm(QWidget* Owner, const TRigheDefinizione& Righe, const QString& Ditta);
    ~TEliminaForm() override;

    QComboBox* EditNomeTabella;        // table rows of the joined tables, in definition order
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    int Risultato = 2;                 // 1 OK (even with nothing chosen), 2 Cancel

    void OKBtnClick();
    void CancelBtnClick();
};
