#pragma once
// The grid's search dialog (F5). It has no logic of its own: the grid wires
// every handler and reads the choices when it closes.
#include <QDialog>

class QLabel;
class QLineEdit;
class QCheckBox;
class QToolButton;
class TEditData;
class TRadioGroup;

class TRDGXGridForm : public QDialog {
    Q_OBJECT
public:
    explicit TRDGXGridForm(QWidget* Owner = nullptr);

    QLabel* Label1;
    QLineEdit* EditStringa;
    TRadioGroup* EditTipoRicerca;
    QCheckBox* EditUpper;
    TRadioGroup* EditOrdinamento;
    TEditData* EditData1;
    TEditData* EditData2;
    QLabel* Label2;
    QToolButton* ButtonAggRete;
    QCheckBox* EditGenerica;
    QToolButton* ButtonEsegui;
};
