#pragma once
// The query window over a TIBLQueryForm: the definition view (DBGrid1 over
// the definition rows) and the answer view (DBGrid2 over the answer or the
// one-row table), with their buttons and key labels.
#include <QAbstractTableModel>
#include <QDialog>
#include <QList>

class TIBLQueryForm;
class QTableView;
class QPushButton;
class QLabel;
class QWidget;
class QMenu;
namespace fw::ui { class DataSetModel; }

// The answer's columns in display order, numbers drawn by their display digit.
// It answers from its own copy of the shown columns, taken at each reset, so
// that a grid asking between a change of the form's columns and the next
// reset never reads the new list by the old positions.
class TModelloRisposta : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TModelloRisposta(TIBLQueryForm& Form, QObject* Parent = nullptr);
    void aggiorna();
    int rowCount(const QModelIndex& = QModelIndex()) const override;
    int columnCount(const QModelIndex& = QModelIndex()) const override;
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int s, Qt::Orientation o, int role) const override;
    // The answer is read from the server as the view needs its rows.
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;
    void leggiTutto();                // every row still to come (Ctrl+End)
    int campo(int Colonna) const;     // answer field of a shown column
    QString nomeCampo(int Colonna) const;
    int colonna(int Colonna) const;   // index in the form's columns of a shown column
    int record(int Riga) const;       // the answer's record shown in that row (-1: none)
private:
    struct Mostrata {
        int Indice;                   // index in the form's columns
        int Campo;                    // answer field
        QString Titolo;
        QString Nome;                 // the field's name
    };
    const Mostrata* mostrata(int Colonna) const;   // null outside the shown columns
    void righeLette();                // the rows read since, added to the model
    TIBLQueryForm& m_form;
    QList<Mostrata> m_colonne;        // the form's visible columns at the last reset
    QVector<int> m_righe;
};

class TIBLQueryView : public QDialog {
    Q_OBJECT
public:
    explicit TIBLQueryView(TIBLQueryForm& Form, QWidget* Parent = nullptr);
    ~TIBLQueryView() override;
    QTableView* DBGrid1 = nullptr;
    QTableView* DBGrid2 = nullptr;
    QPushButton* ButtonEseguiQuery = nullptr;
    void SettaggioControlli();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void reject() override;

private:
    void aggiorna();
    void chiudi();
    void ricordaCella();
    static void ripristinaCella(QTableView* Griglia, int Riga, int Colonna);
    void allineaCorrente();
    TIBLQueryForm& m_form;
    fw::ui::DataSetModel* m_modelloDef = nullptr;
    fw::ui::DataSetModel* m_modelloRec = nullptr;
    TModelloRisposta* m_modelloRisp = nullptr;
    QWidget* m_panDef = nullptr;
    QWidget* m_panRisp = nullptr;
    QList<QPushButton*> m_bottoniDef, m_bottoniRisp, m_bottoniUnRecord;
    QList<QLabel*> m_etichetteRisp;
    QLabel* m_f11 = nullptr;
    QLabel* m_f12 = nullptr;
    QPushButton* m_chiudi2 = nullptr;
    QMenu* m_menu = nullptr;
    bool m_aggiornando = false;
    // The answer grid's current cell: row, shown column and the field shown there.
    struct Cella {
        int Riga = 0, Colonna = 0;
        QString Campo;
    } m_cellaRisposta;
    int m_esecuzioneMostrata = 0;     // the form's run whose answer the grid shows
};
