#pragma once
// Chart dialog of the answer view ("Elaborazione grafici"): a description
// field (x axis), a value field (y axis) and optional extra value fields
// (series, z axis) are copied into the scratch table GRAFTMP, which one of
// the chart reports draws through the report engine (crpe32.dll).
#include "fw/platform/Library.h"
#include "fw/platform/LocalTable.h"
#include <QDialog>
#include <functional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TIBLQueryForm;
namespace fw {
class DataSet;
class Field;
namespace ui {
class Avanzamento;
}
}

class TGraficoForm : public QDialog {
public:
    TGraficoForm(QWidget* Owner, fw::DataSet* Risposta, const QString& DirLavoro, const QString& DirBin,
                 const QString& Ditta);
    ~TGraficoForm() override;

    QLabel* Label1;
    QComboBox* EditDescrizione1;
    QLabel* Label2;
    QComboBox* EditValore;
    QPushButton* ButtonTitolo;
    QLineEdit* EditTitolo;
    QPushButton *ButtonDescrAsseX, *ButtonDescrAsseY, *ButtonDescrAsseZ;
    QLineEdit *EditDescrAsseX, *EditDescrAsseY, *EditDescrAsseZ;
    QGroupBox *RadioGroup1, *RadioGroup2, *RadioGroup3, *RadioGroup4;
    QButtonGroup *TipoXY, *TipoXYZ, *Orientamento, *Ordinamento;   // the groups' items
    QPushButton* ButtonCampiValoriAggiuntivi;
    QListWidget* ListBox1;                 // chosen extra value fields
    QListWidget* ListBox2;                 // candidates on the extra-fields page
    QPushButton *ButtonOK, *ButtonCancel, *ButtonVisualizza, *ButtonChiudi;

    fw::platform::LocalTable TabGrafTmp;
    bool TabellaUsata = false;
    // The picture a value field's figures have in the answer view, which the
    // chart's labels follow; unset, the engine writes them as they are.
    std::function<QString(const fw::Field&)> FormatoValore;

    void EditDescrizione1Change();
    void EditValoreChange();
    void ButtonCampiValoriAggiuntiviClick();
    void ButtonOKClick();
    void ButtonCancelClick();
    void ButtonVisualizzaClick();
    void FormClose();

    // The chart report of a type: the x/y group's item (Xyz false) or the
    // x/y/z group's item, and the orientation (0 "Orizzontale", 1 "Verticale").
    static QString NomeReport(bool Xyz, int Tipo, int Orientamento);
    static QString CartellaTabella(const QString& DirLavoro);   // folder of GRAFTMP

    static QString MessaggioDati()
    {
        return QStringLiteral("Dati non sufficienti per la creazione del grafico!\rVerificare e correggere");
    }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void SettaFormCampiValoriAggiuntivi();
    void SettaFormOriginaria();
    // False (told) when its folder cannot be made.
    bool CreaTabGrafTmp(int LarghezzaDescrizione, int LarghezzaSerie);
    // The chart table filled from the answer, each row a step of the
    // progress; false when the person stopped it (the table is then empty).
    // A table that cannot be written throws TTabellaNonScritta.
    bool RiempiTabGrafTmp(fw::ui::Avanzamento& Avanzamento, qint64& Passo);
    // The widths and the row count read from the answer, then the table
    // made or emptied; false when the person stopped it before the table
    // was touched.
    bool preparaTabella(fw::ui::Avanzamento& Avanzamento, qint64& Passo);
    // Every row of the answer: in place when it is read whole (then back to
    // its row), else on a forward cursor of its own that neither moves nor
    // fills it. Fai reads the row from the dataset given; false stops.
    bool perOgniRiga(const std::function<bool(const fw::DataSet&)>& Fai);
    // Drops what was written and the table's file (a fill that failed).
    void rimuoviTabella();
    void eliminaAggiuntivi();
    void mostraGrafico(const QString& Report);
    QList<const fw::Field*> campiValore() const;   // the value field, then the extras in list order
    QString prefisso(int Numero) const;
    fw::DataSet* m_risposta;
    QString m_dirLavoro, m_dirBin, m_ditta;
    fw::platform::Library m_motore;
    int m_cifre = 2;                 // digits of the numbering prefix
    bool m_riempimento = false;      // lists being refilled: no change handlers
    bool m_chiuso = false;
};

// The answer view's chart command: the dialog over the answer, shown on its
// own beside the query form. Mostra replaces the showing (tests drive the
// dialog there; it is freed afterwards).
void ButtonGraficoClick(TIBLQueryForm& Form, const std::function<void(TGraficoForm&)>& Mostra = {});
// Gives the form its chart command (the answer view's "&Grafico").
void InstallaGrafico(TIBLQueryForm& Form);
