#pragma once
// Adding a joined table to the query definition: the table, the pairs of
// fields that join it to the query, the join mode and the fields it carries.
#include "querytool/dialogs/DialoghiComuni.h"
#include "querytool/engine/Definizione.h"
#include "querytool/dialogs/DialogoRisultato.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

class TIBAggForm : public TDialogoRisultato {
public:
    // Nuove receives the rows to append (table row, join rows, carried fields),
    // unnumbered; Alias is the alias the table takes ("B.").
    TIBAggForm(QWidget* Owner, const QString& Ditta, fw::Database* Database, const QString& TabellaPrincipale,
               const TRigheDefinizione& Righe, TRigheDefinizione& Nuove, const QString& Alias);
    ~TIBAggForm() override;

    QPushButton* ButtonTabella;         // "Tabella da aggiungere"
    QLineEdit* EditNomeTabella;
    QWidget* PanelCollegamento;         // the join controls
    QComboBox* EditNomeCampiTabPrincipale;
    QComboBox* EditNomeCampiTabCollegata;
    QPushButton* ButtonAggiungiCollegamento;
    QPushButton* ButtonAzzeraCollegamenti;
    QTableWidget* GridCollegamenti;     // TabQuTmp1
    QTableWidget* GridCampi;            // TabQuTmp2
    QPushButton* ButtonSelezionaTutto;
    QPushButton* ButtonDeselezionaTutto;
    QRadioButton* RadioLeft;
    QRadioButton* RadioRight;
    QPushButton* ButtonRiporta;
    QPushButton* ButtonAnnulla;
    QPushButton* ButtonChiudi;

    struct TCollegamento {
        QString NomeCampo1, NomeCampo2;   // main side, joined side
    };
    struct TCampoDaRiportare {
        QString NomeCampo;
        int Mostra = 0;
    };
    QList<TCollegamento> TabQuTmp1;
    QList<TCampoDaRiportare> TabQuTmp2;
    // Risultato: 1 after "Riporta", else 0.

    // How the table list is shown; tests replace it.
    TMostraDialogo MostraLista;

    void ButtonTabellaClick();
    void EditNomeTabellaChange();
    void ButtonAggiungiCollegamentoClick();
    void ButtonAzzeraCollegamentiClick();
    void ButtonSelezionaTuttoClick();
    void ButtonDeselezionaTuttoClick();
    void GridCampiDblClick(int Riga);
    void ButtonRiportaClick();
    void ButtonAnnullaClick();

private:
    fw::FieldType tipoPrincipale(const QString& Nome) const;
    void mostraCollegamento(bool Visibile);
    void aggiornaGriglie();
    QString m_ditta;
    fw::Database* m_db;
    QString m_principale;
    const TRigheDefinizione m_righe;    // a copy: the caller may hand a temporary
    TRigheDefinizione& m_nuove;
    QString m_alias;
    fw::FieldDefs m_campiCollegata;     // fields of the table to join
};
