#pragma once
// The window of the order print form: eight buttons, the rows-per-page spin
// edit and the two check boxes, bound to the TStOrdCForm it shows.
#include <QDialog>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QWidget;
class TStOrdCForm;

class TStOrdCView : public QDialog {
public:
    explicit TStOrdCView(TStOrdCForm* form, QWidget* parent = nullptr);
    // The form is going away: the view no longer reaches it.
    void scollega() { m_form = nullptr; }
    // Copies the form's state into the controls.
    void aggiorna();

    QWidget* PanelStOrdC = nullptr;
    QPushButton* ButtonStampa = nullptr;
    QPushButton* ButtonAnteprima = nullptr;
    QPushButton* ButtonEdita = nullptr;
    QPushButton* ButtonChiudi = nullptr;
    QPushButton* ButtonMailConPdf = nullptr;
    QPushButton* ButtonMailConXls = nullptr;
    QPushButton* ButtonStampaMultiOpz = nullptr;
    QPushButton* ButtonImpoMail = nullptr;
    QGroupBox* GroupOpzioni = nullptr;
    QLabel* LabelRighePerPag = nullptr;
    QSpinBox* EditRighePerPag = nullptr;
    QCheckBox* CheckMettiPrezzi = nullptr;
    QCheckBox* CheckMettiUbicazioni = nullptr;

    // Esc does not close the form: it closes only through its closing, which
    // saves the options and drops the print tables.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool esegui(const std::function<void()>& azione);
    TStOrdCForm* m_form;
    bool m_aggiornando = false;
};
