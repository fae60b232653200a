#pragma once
// Sum dialog of the answer view: the total of one numeric answer column.
#include <QDialog>
#include <QString>

class QComboBox;
class QPushButton;
namespace fw { class DataSet; }

class TSommaForm : public QDialog {
public:
    TSommaForm(QWidget* Owner, const QString& Ditta, const QString& DirBin, const QString& DirLavoro,
               fw::DataSet& Risposta);

    QComboBox* EditCampi;      // numeric fields of the answer (field index as item data)
    QPushButton* ButtonCalcolaSomma;
    QPushButton* ButtonChiudi;

    // Without a display it returns at once.
    int exec() override;
    // Sums the chosen field over every record, shows the total and returns
    // the text shown (empty for a zero total).
    QString ButtonCalcolaSommaClick();

private:
    fw::DataSet& m_risposta;
};
