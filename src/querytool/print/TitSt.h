#pragma once
// Print-options dialog of the query tool: title, notes, print type, page
// numbers, memo lines, lines per page, report name and orientation. The
// options are kept per company in the query tool's settings file.
#include <QDialog>
#include <QColor>
#include <QFont>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TTitStForm : public QDialog {
public:
    // Titolo, NumeraPagine and Note receive the dialog's values on OK.
    TTitStForm(QWidget* Owner, QString& Titolo, bool& NumeraPagine, const QString& Ditta, QString& Note);
    ~TTitStForm() override;

    QLabel* Label1;
    QLineEdit* EditTitolo;
    QLineEdit* EditNoteDefault;
    QGroupBox* RadioGroup1;            // print type 0, 1, 2
    QButtonGroup* TipoReport;
    QCheckBox* CheckNumeraPagine;
    QCheckBox* CheckStampaMemoEstesi;
    QLabel* LabelNumeroRighe;
    QLineEdit* EditNumeroRigheStQuery;
    QLineEdit* EditNomeReport;
    QPushButton* ButtonSfoglia;
    QGroupBox* RadioGroup2;            // 0 portrait, 1 landscape
    QButtonGroup* Orientamento;
    QPushButton* ButtonFontStampa;
    QPushButton* ButtonEditReport;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QFont FontDialog1{QStringLiteral("Arial"), 10};   // the font dialog's font
    QColor ColoreDialog1{Qt::black};                  // and its colour
    QFont FontLista{QStringLiteral("Arial"), 8};
    QColor ColoreLista{Qt::black};
    QString CartellaReport;            // folder of the report file dialog

    // The file dialog (filter, folder) -> chosen file, empty when cancelled; tests replace it.
    std::function<QString(const QString& Filtro, const QString& Cartella)> ScegliFile;

    int Risultato = 2;                 // 1 OK, 2 Cancel
    int TipoStampa() const;
    void setTipoStampa(int Tipo);      // as a click on the type group
    int OrientamentoStampa() const;

    void RadioGroup1Click();
    void ButtonSfogliaClick();
    void OKBtnClick();
    void CancelBtnClick();

    static QString MessaggioCartella() { return QStringLiteral("Attenzione: Sono ammessi report presenti nella directory "); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString& m_titolo;
    bool& m_numeraPagine;
    QString& m_note;
    QString m_ditta;
};
