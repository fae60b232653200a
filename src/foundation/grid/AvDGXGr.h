#pragma once
// Warning before the grid's appearance goes back to the default one.
#include <QDialog>

class QLabel;
class QPushButton;

class TAvDGXGrForm : public QDialog {
    Q_OBJECT
public:
    explicit TAvDGXGrForm(QWidget* Owner = nullptr);
    qint16 Risultato = 2;           // 1 OK; 2 otherwise (Cancel, close box)
    QLabel* Image1;
    QLabel* Label1;
    QPushButton* BitBtn1;           // OK
    QPushButton* BitBtn2;           // Cancel
public slots:
    void BitBtn1Click();
    void BitBtn2Click();
};
