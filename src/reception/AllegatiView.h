#pragma once
// The window of the attachments form: the list of the record's attachments,
// the browse page (line, file, note and the list commands) and the edit page
// (file, note, save and cancel), bound to the TAllegatiForm it shows.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class TAllegatiForm;
class TDGXGrid;

class TAllegatiView : public QWidget {
public:
    explicit TAllegatiView(TAllegatiForm* form, QWidget* parent = nullptr);
    ~TAllegatiView() override;
    // Copies the form's state into the controls.
    void aggiorna();
    // The list is about to open with the form's current statement.
    void listaDaAprire();

    TDGXGrid* DGXGrid1 = nullptr;
    QPushButton* ButtonApri = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    QWidget* PaginaConsultazione = nullptr;
    QWidget* PaginaInserimento = nullptr;
    // Browse page
    QPushButton* ButtonChiudi = nullptr;
    QPushButton* ButtonElimina = nullptr;
    QPushButton* ButtonNuovo = nullptr;
    QPushButton* ButtonEdita = nullptr;
    QPushButton* ButtonAggiorna = nullptr;
    QLineEdit* DBEditNRiga = nullptr;
    QLineEdit* DBNomeFile = nullptr;
    QPlainTextEdit* DBMemoNote = nullptr;
    QLineEdit* EditFile = nullptr;
    // Edit page
    QPushButton* ButtonMemorizza = nullptr;
    QPushButton* ButtonAnnulla = nullptr;
    QPlainTextEdit* MemoNote = nullptr;
    QLineEdit* EditNomeFile = nullptr;
    QLineEdit* EditNRiga = nullptr;
    QPushButton* SpeedButtonNote = nullptr;
    QPushButton* SpeedButtonFile = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void creaGriglia();
    void perIlQueryTool();
    void colonneDellaLista();
    void TableAllegatiAfterOpen();
    TAllegatiForm* m_form;
    bool m_aggiornando = false;
    bool m_posizioneCaricata = false;
};
