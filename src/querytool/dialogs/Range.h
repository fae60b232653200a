#pragma once
// Interval dialog of the definition view: two values, or two dates, for a
// range condition on one field. The caller sets Tipo before the show and
// builds the condition from the texts afterwards.
#include "querytool/dialogs/DialogoRisultato.h"
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class TEditData;

class TRangeForm : public TDialogoRisultato {
public:
    explicit TRangeForm(QWidget* Owner = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* Edit1;          // values
    QLineEdit* Edit2;
    TEditData* EditData1;      // dates
    TEditData* EditData2;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QString Tipo = QStringLiteral("Valore");   // "Data" or "Valore"

    void FormActivate();
    void EditDataExit(TEditData* Edit);
    void OKBtnClick();
    void CancelBtnClick();

    // A date text as the short date it denotes; false when it is none.
    static bool NormalizzaData(QString& Testo);
    // Whether the initial bound comes after the final one: dates as dates
    // (a text that is no date is wrong too), two numbers as numbers, anything
    // else in text order.
    static bool RangeErrato(const QString& Da, const QString& A, bool Data);
    static QString MessaggioRange() { return QStringLiteral("Impostare correttamente i valori del range"); }

protected:
    void showEvent(QShowEvent* e) override;
};
