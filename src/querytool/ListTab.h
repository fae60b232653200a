#pragma once
// Choice of a table of a database (its own tables, not the system's).
#include <QDialog>

class QListWidget;
class QPushButton;
namespace fw { class Database; }

class TListTabForm : public QDialog {
public:
    TListTabForm(QWidget* Owner, fw::Database* Database, const QString& Ditta);
    ~TListTabForm() override;

    QListWidget* ListBox1;
    QPushButton* ButtonApri;
    QPushButton* ButtonAnnulla;
    int Risultato = 2;                 // 1 "Apri" or a double-click, 2 "Annulla"
    QString NomeScelto() const;        // the selected item

    void ButtonApriClick();
    void ButtonAnnullaClick();
};
