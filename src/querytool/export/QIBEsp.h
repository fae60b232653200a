#pragma once
// Export dialog of the query tool: destination (text file, database table,
// .xls, .xlsx), file or table name, folder, separator, fixed width, memo
// options and the spreadsheet program. Its settings are kept in the user's
// parameters, or per company in the query tool's settings file.
#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TTabXForm;

class TQIBEspForm : public QDialog {
public:
    // NomeFile and Separatore receive the dialog's values on OK and "Apri Excel".
    // PTabX: the user's parameter form, or nullptr for the settings file.
    TQIBEspForm(QWidget* Owner, QString& NomeFile, QString& Separatore, const QString& DirLavoro, const QString& DirBin,
                const QString& Ditta, const QString& FileImpostazioni, TTabXForm* PTabX);
    ~TQIBEspForm() override;

    QPushButton* ButtonNomeFile;
    QLineEdit* EditNomeFile;
    QPushButton* ButtonPercorso;
    QLineEdit* EditPercorso;
    QPushButton* ButtonSeparatore;
    QLineEdit* EditSeparatore;
    QCheckBox* ButtonLunghezzaFissa;
    QCheckBox* CheckStampaMemoEstesi;
    QCheckBox* CheckRTFInChiaro;
    QComboBox* EditTipoExport;        // "Formato Testo", "Tabella Interbase", "Excel", "Excel X"
    QPushButton* ButtonEsegExcel;
    QLineEdit* EditEseguibileExcel;
    QPushButton* ButtonExcelPreimpostato;
    QLineEdit* EditExcelPreimpostato;
    QPushButton* OKBtn;
    QPushButton* BitBtnApriExcel;
    QPushButton* CancelBtn;

    // Folder and file choosers; tests replace them. Empty: cancelled.
    std::function<QString(const QString& Cartella)> ScegliCartella;
    std::function<QString(const QString& Titolo, const QString& Filtro)> ScegliFile;
    // Programs carry no extension here: the chooser offers every file.
    static QString FiltroProgrammi() { return QStringLiteral("Tutti i file (*)"); }

    // Results, set by OK (1) and "Apri Excel" (8); Cancel gives 2. A "Apri
    // Excel" refused for a missing program leaves 0: nothing is exported.
    int Risultato = 0;
    QString TipoExport;               // "Testo", "IB", "Excel", "ExcelX"
    bool LunghezzaFissa = false;
    bool MemoEstesi = false;
    bool RTFInChiaro = false;
    QString ParametroMemoEstesi;      // "Si" or "No"

    QString CaricaParametro(const QString& Nome);
    void SalvaParametro(const QString& Nome, const QString& Valore);

    void EditTipoExportChange();
    void ButtonLunghezzaFissaClick();
    void ButtonPercorsoClick();
    void OKBtnClick();
    void BitBtnApriExcelClick();
    void CancelBtnClick();

    static QString UnisciPercorso(const QString& Cartella, const QString& Nome);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void impostaRisultati(int Codice);
    void mostraOpzioniTesto(bool Visibili);
    QString& m_nomeFile;
    QString& m_separatore;
    QString m_dirLavoro, m_dirBin, m_ditta, m_fileImpostazioni;
    TTabXForm* m_tabX;
    QString m_nomeDefault;
};
