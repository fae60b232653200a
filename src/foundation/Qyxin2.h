#pragma once
// Modal question with a label, two edit fields and OK/Cancel.
#include <QDialog>
#include <QtGlobal>

class QPushButton;
class QFrame;
class QLabel;
class QLineEdit;

class TQyxIn2Form : public QDialog {
    Q_OBJECT
public:
    explicit TQyxIn2Form(QWidget* Owner = nullptr);

    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QFrame* Bevel1;
    QLabel* Label1;
    QLineEdit* Edit2;
    QLineEdit* Edit1;

    // 1 = OK, 2 = Cancel, 0 = closed any other way.
    qint16 Risultato = 0;

    // Modal show. When nobody can answer (no display, an unattended program,
    // the end asked) it returns at once as cancelled: Risultato 2.
    int exec() override;

public slots:
    void OKBtnClick();
    void CancelBtnClick();

protected:
    void FormActivate();
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
