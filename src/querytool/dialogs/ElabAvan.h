#pragma once
// Advanced-processing menu of the query form: checks the state of the current
// query and returns the keyword of the operation to run (visible fields, lock,
// side-by-side queries, moving along a chain of following queries).
#include "querytool/dialogs/DialogoRisultato.h"
#include <QString>

class QPushButton;

class TElabAvanForm : public TDialogoRisultato {
public:
    // The state is copied; Comando receives the keyword (empty: nothing to run).
    TElabAvanForm(QWidget* Owner, bool Bloccata, bool Affiancata, bool Catena, int Livello, const QString& Ditta,
                  QString& Comando);
    ~TElabAvanForm() override;

    QPushButton* ButtonCampiVisibili;
    QPushButton* ButtonBloccaQuery;
    QPushButton* ButtonAggiungiAffiancata;
    QPushButton* ButtonTogliAffiancata;
    QPushButton* ButtonPassaPrecedente;
    QPushButton* ButtonPassaSuccessiva;
    QPushButton* ButtonEliminaSuccessiva;
    QPushButton* ButtonChiudi;

    void ButtonCampiVisibiliClick();
    void ButtonBloccaQueryClick();
    void ButtonAggiungiAffiancataClick();
    void ButtonTogliAffiancataClick();
    void ButtonPassaPrecedenteClick();
    void ButtonPassaSuccessivaClick();
    void ButtonEliminaSuccessivaClick();
    void ButtonChiudiClick();

private:
    // The first refusal whose condition holds is shown and the dialog stays;
    // with none the keyword is set and the dialog closes.
    void scegli(std::initializer_list<std::pair<bool, const char*>> Rifiuti, const QString& Parola);
    bool m_bloccata, m_affiancata, m_catena;
    int m_livello;
    QString& m_comando;
};
