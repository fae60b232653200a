#pragma once
// Lock dialog of the query tool: sets, changes or removes the lock of the
// current definition. A simple lock is a lock row with an empty condition; a
// keyed lock keeps the six-character key transformed in that row, so that
// only who knows the key can change or remove it.
#include "querytool/engine/Definizione.h"
#include "querytool/dialogs/DialogoRisultato.h"
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// One-way transform of a key as stored in the lock row: for each byte
// NOT((k AND 0x71) OR (previous AND 0x8E)), the first byte's previous being
// the last; the bytes as decimal numbers separated by single blanks.
QString CriptaChiave(const QString& Chiave);

class TBloccaQForm : public TDialogoRisultato {
public:
    // Bloccata and Righe are changed by OK.
    TBloccaQForm(QWidget* Owner, bool& Bloccata, const QString& Ditta, TRigheDefinizione& Righe);
    ~TBloccaQForm() override;

    QCheckBox* CheckQueryBloccata;
    QCheckBox* CheckBloccoConChiave;
    QWidget* PanelChiave;
    QLabel* LabelChiave;
    QLineEdit* EditChiave;
    QPushButton* ButtonAccettaChiave;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // Risultato: 1 OK, 2 Cancel.
    bool Cambiato = false;             // OK changed the definition
    bool ChiaveValida = false;
    QString Stato;                     // lock state at creation: "", "Semplice", "ConChiave"

    void CheckQueryBloccataClick();
    void CheckBloccoConChiaveClick();
    void ButtonAccettaChiaveClick();
    void OKBtnClick();
    void CancelBtnClick();

    void MettiBloccoSemplice();
    void MettiBloccoConChiave();
    void TogliBloccoSemplice();
    void TogliBloccoConChiave();
    void TraformaBloccoSemplice();
    void TraformaBloccoConChiave();

private:
    int rigaBlocco() const;
    bool serveChiave();
    bool& m_bloccata;
    TRigheDefinizione& m_righe;
    QString m_chiaveMemorizzata;       // transformed, as stored
    QString m_chiaveNuova;             // transformed typed key, once accepted
};
