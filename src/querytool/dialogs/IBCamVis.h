#pragma once
// Which fields of which tables belong to the query definition: the tables
// of the query are listed, the chosen ones' fields shown with their state,
// and the definition rebuilt from the choice.
#include "querytool/engine/Definizione.h"
#include "querytool/dialogs/DialogoRisultato.h"

class QPushButton;
class QTableWidget;
namespace fw { class Database; }

class TIBCamVisForm : public TDialogoRisultato {
public:
    // Righe is rewritten by "Aggiorna e chiudi".
    TIBCamVisForm(QWidget* Owner, const QString& Ditta, fw::Database* Database, const QString& TabellaPrincipale,
                  TRigheDefinizione& Righe);
    ~TIBCamVisForm() override;

    QTableWidget* GridTabelle;          // TabCVTmp1
    QPushButton* ButtonMostraCampi;
    QPushButton* ButtonChiudi;
    QTableWidget* GridCampi;            // TabCVTmp2
    QPushButton* ButtonRendiVisibili;   // "Rendi tutto vis."
    QPushButton* ButtonRendiInvisibili; // "Rendi tutto invis."
    QPushButton* ButtonAggiorna;        // "Aggiorna e chiudi"
    QPushButton* ButtonAnnulla;         // "Annulla e chiudi"

    struct TTabellaCV {
        QString NomeTabella, PercorsoTabella, Lettera;
        int Selezione = 0;
        int Intestazione = -1;          // index of its table row in the definition (-1: main table)
    };
    struct TCampoCV {
        QString NomeCampo;
        int Selezione = 0;              // 0 not in the definition, 1 in it, 2 fixed
        int Tabella = 0;                // index in TabCVTmp1
    };
    QList<TTabellaCV> TabCVTmp1;
    QList<TCampoCV> TabCVTmp2;
    // Risultato: 1 after "Aggiorna e chiudi", else 2.

    void SelezionaRiga();               // toggles the current row of the grid shown
    void ButtonMostraCampiClick();
    void ButtonRendiVisibiliClick();
    void ButtonRendiInvisibiliClick();
    void ButtonAggiornaClick();
    void ButtonAnnullaClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    const TRigaDefinizione* primaRiga(const QString& Nome) const;   // first non-join row of that name
    void aggiornaGriglie();
    void centra(int Larghezza, int Altezza);
    fw::Database* m_db;
    TRigheDefinizione& m_righe;
};
