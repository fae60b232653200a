#pragma once
// Editor of a grid's column appearance: caption, colour and visibility of
// each stored column, written back row by row.
#include <QDialog>
#include <functional>
#include <memory>

class QTableView;
class QToolButton;
class QPushButton;
class QColor;
namespace fw {
class Database;
class Query;
class Transaction;
class UpdateSql;
namespace ui { class DataSetModel; }
}

class TPDGXGridForm : public QDialog {
    Q_OBJECT
public:
    TPDGXGridForm(QWidget* Owner, const QString& NomeTabella, int CodiceProgetto, int CodiceUtente,
                  int CodiceSituazione, fw::Database* Database);
    ~TPDGXGridForm() override;

    void CaricaGriglia();

    QToolButton* SpeedButton1;         // "Cambia Colore"
    QPushButton* ButtonChiudi;
    QPushButton* ButtonAspettoBase;
    QTableView* DBGrid1;
    std::unique_ptr<fw::Transaction> IBTransaction1;
    std::unique_ptr<fw::Query> IBQuery1;
    std::unique_ptr<fw::UpdateSql> IBUpdateSQL1;
    fw::ui::DataSetModel* DataSource1;

    // The colour dialog: preset with the current colour; false when cancelled.
    // Replaceable so that a test can answer it.
    static void SetSceltaColore(std::function<bool(QColor&)> f);

public slots:
    void SpeedButton1Click();
    void ButtonChiudiClick();

private:
    int Situazione, Utente, Progetto;
    QString Tabella;
};
