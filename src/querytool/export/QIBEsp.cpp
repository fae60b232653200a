// Export dialog: layout, type rules, folder and file choice, settings.
#include "querytool/export/QIBEsp.h"
#include "foundation/TabX.h"
#include "fw/platform/IniFile.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Protetto.h"
#include "querytool/dialogs/RigaBottoni.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// The constructor builds the widgets and layout, reads the saved settings into the fields and
// connects the buttons. The folder and file pickers are held in ScegliCartella and ScegliFile,
// members that their users check before calling, so they can be replaced.
TQIBEspForm::TQIBEspForm(QWidget* Owner, QString& NomeFile, QString& Separatore, const QString& DirLavoro,
                         const QString& DirBin, const QString& Ditta, const QString& FileImpostazioni, TTabXForm* PTabX)
    : QDialog(Owner), m_nomeFile(NomeFile), m_separatore(Separatore), m_dirLavoro(DirLavoro), m_dirBin(DirBin),
      m_ditta(Ditta), m_fileImpostazioni(FileImpostazioni), m_tabX(PTabX)
{
    setWindowTitle(QStringLiteral("Esporta - Ditta: ") + Ditta);
    setModal(true);

    ButtonNomeFile = new QPushButton(QStringLiteral("Nome del File"), this);
    EditNomeFile = new QLineEdit(NomeFile, this);
    // Twelve characters limit what is typed; a longer name passed in stays whole.
    EditNomeFile->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,12}")), EditNomeFile));
    ButtonPercorso = new QPushButton(QStringLiteral("&Selez.Percorso"), this);
    EditPercorso = new QLineEdit(this);
    ButtonSeparatore = new QPushButton(QStringLiteral("Simbolo di separazione campi"), this);
    EditSeparatore = new QLineEdit(Separatore, this);
    // The separator is one character at most.
    EditSeparatore->setMaxLength(1);
    ButtonLunghezzaFissa = new QCheckBox(QStringLiteral("Imposta i campi a lunghezza fissa"), this);
    CheckStampaMemoEstesi = new QCheckBox(QStringLiteral("Esporta campi memo estesi"), this);
    CheckRTFInChiaro = new QCheckBox(QStringLiteral("Esporta memo RTF in chiaro"), this);
    EditTipoExport = new QComboBox(this);
    EditTipoExport->addItems({QStringLiteral("Formato Testo"), QStringLiteral("Tabella Interbase"), QStringLiteral("Excel"),
                              QStringLiteral("Excel X")});
    ButtonEsegExcel = new QPushButton(QStringLiteral("&Eseguibile Excel"), this);
    EditEseguibileExcel = new QLineEdit(this);
    ButtonExcelPreimpostato = new QPushButton(QStringLiteral("Excel preimpostato"), this);
    EditExcelPreimpostato = new QLineEdit(this);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    BitBtnApriExcel = new QPushButton(QStringLiteral("Apri Excel"), this);
    CancelBtn = new QPushButton(QStringLiteral("Annulla"), this);

    auto* g = new QGridLayout;
    int r = 0;
    g->addWidget(EditTipoExport, r++, 1);
    g->addWidget(ButtonNomeFile, r, 0);
    g->addWidget(EditNomeFile, r++, 1);
    g->addWidget(ButtonPercorso, r, 0);
    g->addWidget(EditPercorso, r++, 1);
    g->addWidget(ButtonSeparatore, r, 0);
    g->addWidget(EditSeparatore, r++, 1, Qt::AlignLeft);
    g->addWidget(ButtonLunghezzaFissa, r++, 1);
    g->addWidget(CheckStampaMemoEstesi, r++, 1);
    g->addWidget(CheckRTFInChiaro, r++, 1);
    g->addWidget(ButtonEsegExcel, r, 0);
    g->addWidget(EditEseguibileExcel, r++, 1);
    g->addWidget(ButtonExcelPreimpostato, r, 0);
    g->addWidget(EditExcelPreimpostato, r++, 1);
    g->setColumnMinimumWidth(1, 320);
    // The separator edit is as wide as three "M" characters plus 12 pixels.
    EditSeparatore->setFixedWidth(EditSeparatore->fontMetrics().horizontalAdvance(QStringLiteral("MMM")) + 12);
    auto* bottoni = RigaADestra({OKBtn, BitBtnApriExcel, CancelBtn});
    auto* tutto = new QVBoxLayout(this);
    tutto->addLayout(g);
    tutto->addLayout(bottoni);
    // With a fixed size, the dialog shrinks and grows as type changes hide or show rows.
    tutto->setSizeConstraint(QLayout::SetFixedSize);
    TieniPosto({ButtonPercorso, EditPercorso, ButtonSeparatore, EditSeparatore, ButtonLunghezzaFissa,
                CheckStampaMemoEstesi, CheckRTFInChiaro});
    InvioSoloSu(this, OKBtn);

    ScegliCartella = [this](const QString& Cartella) { return QFileDialog::getExistingDirectory(this, QString(), Cartella); };
    ScegliFile = [this](const QString& Titolo, const QString& Filtro) {
        // The filter uses "|" between entries and is passed with ";;" as the dialog expects:
        // "Programmi (*.exe)|Tutti (*.*)" becomes "Programmi (*.exe);;Tutti (*.*)".
        return QFileDialog::getOpenFileName(this, Titolo, QString(), QString(Filtro).replace(QLatin1Char('|'), QStringLiteral(";;")));
    };

    // Settings.
    CheckStampaMemoEstesi->setChecked(CaricaParametro(QStringLiteral("StampaMemoEstesi")) == QLatin1String("Si"));
    // The RTF option starts unchecked on every opening and is shown only while whole memos are
    // checked.
    CheckRTFInChiaro->setChecked(false);
    CheckRTFInChiaro->setVisible(CheckStampaMemoEstesi->isChecked());
    // The folder comes from the export folder setting, then the temporary tables folder, then the
    // bin folder, the first one not empty.
    QString temp = CaricaParametro(QStringLiteral("Directory tabelle temporanee"));
    if (temp.isEmpty()) temp = CaricaParametro(QStringLiteral("Directory bin"));
    QString export_ = CaricaParametro(QStringLiteral("Directory export Query"));
    EditPercorso->setText(export_.isEmpty() ? temp : export_);
    EditEseguibileExcel->setText(CaricaParametro(QStringLiteral("Programma riferimento Excel")));
    EditExcelPreimpostato->setText(CaricaParametro(QStringLiteral("Excel Preimpostato")));
    // Refreshed by showEvent, so any change made to the name before the dialog appears becomes the
    // default that type changes restore.
    m_nomeDefault = NomeFile;

    connect(ButtonNomeFile, &QPushButton::clicked, EditNomeFile, [this] { EditNomeFile->setFocus(); });
    connect(ButtonSeparatore, &QPushButton::clicked, EditSeparatore, [this] { EditSeparatore->setFocus(); });
    connect(ButtonPercorso, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonPercorsoClick(); });
    });
    connect(ButtonLunghezzaFissa, &QCheckBox::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonLunghezzaFissaClick(); });
    });
    // Shows or hides the RTF option as the memo option changes; mostraOpzioniTesto also hides it
    // for types other than text.
    connect(CheckStampaMemoEstesi, &QCheckBox::toggled, CheckRTFInChiaro, &QWidget::setVisible);
    connect(EditTipoExport, &QComboBox::currentIndexChanged, this, [this] {
        fw::ui::eseguiProtetto([&] { EditTipoExportChange(); });
    });
    connect(ButtonEsegExcel, &QPushButton::clicked, this, [this] {
        const QString f = ScegliFile ? ScegliFile(QStringLiteral("Eseguibile Excel"), FiltroProgrammi()) : QString();
        if (!f.isEmpty()) EditEseguibileExcel->setText(f);
    });
    connect(ButtonExcelPreimpostato, &QPushButton::clicked, this, [this] {
        const QString f = ScegliFile ? ScegliFile(QStringLiteral("Excel preimpostato"), QString()) : QString();
        if (!f.isEmpty()) EditExcelPreimpostato->setText(f);
    });
    connect(OKBtn, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([&] { OKBtnClick(); }); });
    connect(BitBtnApriExcel, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { BitBtnApriExcelClick(); });
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([&] { CancelBtnClick(); }); });
}

TQIBEspForm::~TQIBEspForm() = default;

// Uses the TabX form when there is one; otherwise the firm's section of the settings file, with an
// empty string for a missing entry.
QString TQIBEspForm::CaricaParametro(const QString& Nome)
{
    if (m_tabX) return m_tabX->CaricaParametro(Nome);
    return fw::platform::IniFile(m_fileImpostazioni).readString(m_ditta, Nome, QString());
}

void TQIBEspForm::SalvaParametro(const QString& Nome, const QString& Valore)
{
    if (m_tabX) {
        // Through the TabX form, the value goes under that form's own firm rather than m_ditta.
        m_tabX->ScriviParametroQuindal(m_tabX->GetDitta(), Nome, Valore);
        return;
    }
    fw::platform::IniFile(m_fileImpostazioni).writeString(m_ditta, Nome, Valore);
}

void TQIBEspForm::showEvent(QShowEvent* e)
{
    m_nomeDefault = EditNomeFile->text();
    QDialog::showEvent(e);
}

void TQIBEspForm::mostraOpzioniTesto(bool Visibili)
{
    for (QWidget* w : {static_cast<QWidget*>(ButtonSeparatore), static_cast<QWidget*>(EditSeparatore),
                       static_cast<QWidget*>(ButtonLunghezzaFissa), static_cast<QWidget*>(CheckStampaMemoEstesi)}) {
        w->setVisible(Visibili);
        w->setEnabled(Visibili);
    }
    // Hidden options are also disabled, and the RTF option stays hidden unless whole memos are
    // checked.
    CheckRTFInChiaro->setVisible(Visibili && CheckStampaMemoEstesi->isChecked());
    CheckRTFInChiaro->setEnabled(Visibili);
}

void TQIBEspForm::EditTipoExportChange()
{
    // Indexes follow the combo's items: 0 text, 1 table, 2 .xls, 3 .xlsx. Only the table hides the
    // folder.
    const int tipo = EditTipoExport->currentIndex();
    const bool cartella = tipo != 1;
    mostraOpzioniTesto(tipo == 0);
    for (QWidget* w : {static_cast<QWidget*>(ButtonPercorso), static_cast<QWidget*>(EditPercorso)}) {
        w->setVisible(cartella);
        w->setEnabled(cartella);
    }
    ButtonNomeFile->setText(tipo == 1 ? QStringLiteral("Nome Tabella") : QStringLiteral("Nome del File"));
    if (tipo == 0) {
        EditNomeFile->setText(m_nomeDefault);
    } else if (tipo == 1) {
        EditNomeFile->setText(QStringLiteral("EXPORT"));
    } else {
        // The remembered name with its extension changed.
        QString nome = m_nomeDefault;
        const qsizetype punto = nome.lastIndexOf(QLatin1Char('.'));
        // The extension is cut only when the last dot comes after every slash: "CLIENTI.TXT"
        // becomes "CLIENTI.xlsx", while "DIR.OLD/CLIENTI" keeps its dot and gets ".xls" appended.
        if (punto >= 0 && !nome.mid(punto).contains(QLatin1Char('/')) && !nome.mid(punto).contains(QLatin1Char('\\')))
            nome.truncate(punto);
        EditNomeFile->setText(nome + (tipo == 2 ? QStringLiteral(".xls") : QStringLiteral(".xlsx")));
    }
}

void TQIBEspForm::ButtonLunghezzaFissaClick()
{
    // The separator is swapped between ";" and "|" only when it holds the other default; a
    // separator the person chose stays.
    if (ButtonLunghezzaFissa->isChecked()) {
        if (EditSeparatore->text() == QLatin1String(";")) EditSeparatore->setText(QStringLiteral("|"));
    } else if (EditSeparatore->text() == QLatin1String("|")) {
        EditSeparatore->setText(QStringLiteral(";"));
    }
}

void TQIBEspForm::ButtonPercorsoClick()
{
    QString c = ScegliCartella ? ScegliCartella(EditPercorso->text()) : QString();
    if (c.isEmpty()) return;
    // A trailing slash is added, and the folder is saved at once rather than when OK is pressed.
    if (!c.endsWith(QLatin1Char('/')) && !c.endsWith(QLatin1Char('\\'))) c += QLatin1Char('/');
    EditPercorso->setText(c);
    SalvaParametro(QStringLiteral("Directory export Query"), c);
}

QString TQIBEspForm::UnisciPercorso(const QString& Cartella, const QString& Nome)
{
    // ("C:/exp", "A.TXT") gives "C:/exp/A.TXT"; an empty folder, or one already ending in "/" or
    // "\", is joined without an extra slash.
    if (Cartella.isEmpty() || Cartella.endsWith(QLatin1Char('/')) || Cartella.endsWith(QLatin1Char('\\')))
        return Cartella + Nome;
    return Cartella + QLatin1Char('/') + Nome;
}

void TQIBEspForm::impostaRisultati(int Codice)
{
    static const char* tipi[] = {"Testo", "IB", "Excel", "ExcelX"};
    m_nomeFile = UnisciPercorso(EditPercorso->text(), EditNomeFile->text());
    m_separatore = EditSeparatore->text();
    // qBound maps an index of -1 to "Testo"; the order of the names matches the combo's items.
    TipoExport = QLatin1String(tipi[qBound(0, EditTipoExport->currentIndex(), 3)]);
    LunghezzaFissa = ButtonLunghezzaFissa->isChecked();
    MemoEstesi = CheckStampaMemoEstesi->isChecked();
    ParametroMemoEstesi = MemoEstesi ? QStringLiteral("Si") : QStringLiteral("No");
    RTFInChiaro = CheckRTFInChiaro->isChecked();
    // The three settings are saved only here, so Annulla and a missing program leave them as they
    // were.
    SalvaParametro(QStringLiteral("StampaMemoEstesi"), ParametroMemoEstesi);
    SalvaParametro(QStringLiteral("Programma riferimento Excel"), EditEseguibileExcel->text());
    SalvaParametro(QStringLiteral("Excel Preimpostato"), EditExcelPreimpostato->text());
    Risultato = Codice;
    done(Codice);
}

void TQIBEspForm::OKBtnClick() { impostaRisultati(1); }

void TQIBEspForm::BitBtnApriExcelClick()
{
    if (EditEseguibileExcel->text().isEmpty()) {
        fw::ui::Messages::show(QStringLiteral("Impostare prima l'eseguibile Excel"));
        // Code 0 closes the dialog with nothing saved, and the caller then does nothing.
        Risultato = 0;
        done(0);
        return;
    }
    impostaRisultati(8);
}

void TQIBEspForm::CancelBtnClick()
{
    // Code 2, which the caller treats as no export.
    Risultato = 2;
    reject();
}
