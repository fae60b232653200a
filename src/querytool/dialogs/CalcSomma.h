#pragma once
// Sum per grouping line: asks for the field of the main table to sum and
// the title of the sum column.
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace fw { class Database; }

class TCalcSommaForm : public QDialog {
public:
    TCalcSommaForm(QWidget* Owner, const QString& Tabella, fw::Database* Database);

    QComboBox* ComboCampo;     // numeric fields of the table, sorted
    QLineEdit* EditSomma;      // title of the sum
    QLabel* LabelSpiegazione;
    QPushButton* ButtonCampo;  // "Campo Da Sommare"
    QPushButton* ButtonTitolo; // "Titolo Somma"
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // The modal result: 1 OK, 2 Cancel. Without a display it returns 2 at once.
    int exec() override;
    void OKBtnClick();
    void CancelBtnClick();
};
