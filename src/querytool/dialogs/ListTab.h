#pragma once
// Choice of a table of a database (its own tables, not the system's).
#include "querytool/dialogs/DialogoRisultato.h"

class QListWidget;
class QPushButton;
namespace fw { class Database; }

class TListTabForm : public TDialogoRisultato {
public:
    TListTabForm(QWidget* Owner, fw::Database* Database, const QString& Ditta);
    ~TListTabForm() override;

    QListWidget* ListBox1;
    QPushButton* ButtonApri;
    QPushButton* ButtonAnnulla;
    // Risultato: 1 "Apri" or a double-click, 2 "Annulla".
    QString NomeScelto() const;        // the selected item

    void ButtonApriClick();
    void ButtonAnnullaClick();
};
