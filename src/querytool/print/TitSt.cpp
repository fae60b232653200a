// Print-options dialog: layout, type rules, report file choice, settings.
#include "querytool/print/TitSt.h"
#include "querytool/form/IBLquery.h"
#include "fw/platform/IniFile.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Protetto.h"
#include "querytool/dialogs/RigaBottoni.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Builds a group box with one radio button per entry, each with the entry's index as its id, so
// checkedId gives the position in voci. The QButtonGroup is handed back through the reference and
// is owned by the box.
QGroupBox* gruppo(QWidget* padre, QButtonGroup*& bottoni, const QStringList& voci)
{
    auto* g = new QGroupBox(padre);
    auto* l = new QVBoxLayout(g);
    bottoni = new QButtonGroup(g);
    for (int i = 0; i < voci.size(); ++i) {
        auto* r = new QRadioButton(voci[i], g);
        bottoni->addButton(r, i);
        l->addWidget(r);
    }
    return g;
}

// Folder in upper case ending with one separator, for comparing.
QString cartellaConfronto(QString c)
{
    // For example "c:\Report" and "C:/REPORT/" both become "C:/REPORT/", so they compare equal.
    c = QDir::fromNativeSeparators(c).toUpper();
    if (!c.endsWith(QLatin1Char('/'))) c += QLatin1Char('/');
    return c;
}

} // namespace

// Titolo, NumeraPagine and Note are held as references, so the caller's variables must outlive the
// dialog. Only OKBtnClick writes to them.
TTitStForm::TTitStForm(QWidget* Owner, QString& Titolo, bool& NumeraPagine, const QString& Ditta, QString& Note)
    : QDialog(Owner), m_titolo(Titolo), m_numeraPagine(NumeraPagine), m_note(Note), m_ditta(Ditta)
{
    setWindowTitle(QStringLiteral("Dialog"));
    setModal(true);
    FontLista.setStyle(QFont::StyleNormal);

    Label1 = new QLabel(QStringLiteral("Seleziona le opzioni di stampa:"), this);
    // The title starts from the caller's text. The notes edit is filled from the settings file
    // further down, not from Note.
    EditTitolo = new QLineEdit(Titolo, this);
    EditNoteDefault = new QLineEdit(this);
    RadioGroup1 = gruppo(this, TipoReport,
                         {QStringLiteral("Avanzato personalizzabile (tecn. Combit (R))"),
                          QStringLiteral("Semplice personalizzabile (tecn. Combit (R))"),
                          QStringLiteral("Semplice/Veloce (tecn. Cristal Report (TM))")});
    CheckNumeraPagine = new QCheckBox(QStringLiteral("Numera pagine"), this);
    CheckStampaMemoEstesi = new QCheckBox(QStringLiteral("Stampa campi memo estesi"), this);
    LabelNumeroRighe = new QLabel(QStringLiteral("Numero righe per pagina:"), this);
    EditNumeroRigheStQuery = new QLineEdit(this);
    EditNomeReport = new QLineEdit(this);
    ButtonSfoglia = new QPushButton(QStringLiteral("Sfoglia"), this);
    RadioGroup2 = gruppo(this, Orientamento, {QStringLiteral("Stampa Verticale"), QStringLiteral("Stampa Orizzontale")});
    ButtonFontStampa = new QPushButton(QStringLiteral("Font"), this);
    ButtonEditReport = new QPushButton(QStringLiteral("Edita report"), this);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Annulla"), this);

    auto* g = new QGridLayout;
    int r = 0;
    g->addWidget(Label1, r++, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Titolo:"), this), r, 0);
    g->addWidget(EditTitolo, r++, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Note def.:"), this), r, 0);
    g->addWidget(EditNoteDefault, r++, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Tipo report:"), this), r, 0, Qt::AlignTop);
    g->addWidget(RadioGroup1, r++, 1, 1, 2);
    g->addWidget(CheckNumeraPagine, r++, 1, 1, 2);
    g->addWidget(CheckStampaMemoEstesi, r++, 1, 1, 2);
    g->addWidget(LabelNumeroRighe, r, 0);
    g->addWidget(EditNumeroRigheStQuery, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("Nome file report:"), this), r, 0);
    g->addWidget(EditNomeReport, r, 1);
    g->addWidget(ButtonSfoglia, r++, 2);
    g->addWidget(RadioGroup2, r++, 1, 1, 2);
    auto* bottoni = new QHBoxLayout;
    bottoni->addWidget(ButtonFontStampa);
    bottoni->addWidget(ButtonEditReport);
    bottoni->addStretch();
    bottoni->addWidget(OKBtn);
    bottoni->addWidget(CancelBtn);
    auto* tutto = new QVBoxLayout(this);
    tutto->addLayout(g);
    tutto->addLayout(bottoni);
    tutto->setSizeConstraint(QLayout::SetFixedSize);   // fixed border
    // The widgets passed to TieniPosto are the ones RadioGroup1Click shows and hides for each
    // print type.
    TieniPosto({ButtonFontStampa, ButtonEditReport, RadioGroup2, LabelNumeroRighe, EditNumeroRigheStQuery});
    ButtonFontStampa->hide();
    ButtonEditReport->hide();
    InvioSoloSu(this, OKBtn);

    // The default chooser turns every "|" of the filter into Qt's ";;" separator and returns an
    // empty string when the dialog is cancelled.
    ScegliFile = [this](const QString& Filtro, const QString& Cartella) {
        return QFileDialog::getOpenFileName(this, QString(), Cartella, QString(Filtro).replace(QLatin1Char('|'), QStringLiteral(";;")));
    };

    // The options are read from the section named after the company. The defaults are 50 lines,
    // memo "No", type 0 and orientation 0. The memo box is checked only when the stored text is
    // exactly "Si", and page numbering always starts checked whatever was saved.
    fw::platform::IniFile ini(TIBLQueryForm::FileQuindal());
    EditNumeroRigheStQuery->setText(ini.readString(Ditta, QStringLiteral("RigheStampaQuery"), QStringLiteral("50")));
    EditNomeReport->setText(ini.readString(Ditta, QStringLiteral("ReportQuery")));
    EditNoteDefault->setText(ini.readString(Ditta, QStringLiteral("NoteStampaDefault")));
    CheckStampaMemoEstesi->setChecked(ini.readString(Ditta, QStringLiteral("StampaMemoEstesi"), QStringLiteral("No")) ==
                                      QLatin1String("Si"));
    CheckNumeraPagine->setChecked(true);
    // A stored value that is not a number reads as 0 through toInt.
    const int tipo = ini.readString(Ditta, QStringLiteral("TipoStampa"), QStringLiteral("0")).toInt();
    const int orientamento = ini.readString(Ditta, QStringLiteral("OrientamentoStampa"), QStringLiteral("0")).toInt();
    // A value outside the groups selects the first item.
    TipoReport->button(TipoReport->button(tipo) ? tipo : 0)->setChecked(true);
    Orientamento->button(Orientamento->button(orientamento) ? orientamento : 0)->setChecked(true);
    // Runs once so that the visible widgets, the report name and the font match the stored type
    // before the dialog first shows. For every type this replaces the name read from ReportQuery,
    // either clearing it or setting "TEXT".
    RadioGroup1Click();

    // Every handler runs inside eseguiProtetto, like the print command's own handlers.
    QObject::connect(TipoReport, &QButtonGroup::idClicked, this, [this](int) {
        fw::ui::eseguiProtetto([&] { RadioGroup1Click(); });
    });
    QObject::connect(ButtonSfoglia, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonSfogliaClick(); });
    });
    QObject::connect(OKBtn, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([&] { OKBtnClick(); }); });
    QObject::connect(CancelBtn, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { CancelBtnClick(); });
    });
}

TTitStForm::~TTitStForm() = default;

// Returns -1 when no button of the group is checked.
int TTitStForm::TipoStampa() const { return TipoReport->checkedId(); }
int TTitStForm::OrientamentoStampa() const { return Orientamento->checkedId(); }

// An id with no button leaves the selection as it was, but RadioGroup1Click still runs again.
void TTitStForm::setTipoStampa(int Tipo)
{
    if (auto* b = TipoReport->button(Tipo)) b->setChecked(true);
    RadioGroup1Click();
}

// Type 0 shows the font and edit-report buttons and the orientation, empties the name and takes
// the list font. Type 1 shows only the font button, sets Courier New 8 in black and hides the
// orientation. Type 2 sets the name "TEXT" and hides the orientation. Lines per page shows only
// for types 1 and 2. Any font chosen earlier is replaced when the type changes to 0 or 1.
void TTitStForm::RadioGroup1Click()
{
    const int tipo = TipoStampa();
    if (tipo == 0) {
        ButtonFontStampa->show();
        ButtonEditReport->show();
        EditNomeReport->clear();
        FontDialog1 = FontLista;
        ColoreDialog1 = ColoreLista;
        RadioGroup2->show();
    } else {
        ButtonFontStampa->hide();
        ButtonEditReport->hide();
    }
    LabelNumeroRighe->setVisible(tipo == 1 || tipo == 2);
    EditNumeroRigheStQuery->setVisible(tipo == 1 || tipo == 2);
    if (tipo == 1) {
        EditNomeReport->clear();
        ButtonFontStampa->show();
        FontDialog1 = QFont(QStringLiteral("Courier New"), 8);
        ColoreDialog1 = Qt::black;
        RadioGroup2->hide();
    } else if (tipo == 2) {
        EditNomeReport->setText(QStringLiteral("TEXT"));
        RadioGroup2->hide();
    }
}

// The filter depends on the type: .rpt for type 2 and .lst otherwise. The file must lie directly
// in CartellaReport, with case and separators ignored; a file in a subfolder gets the message and
// changes nothing. On success only the name without its last suffix is kept:
// "C:\Report\Fatture.v2.lst" gives "Fatture.v2".
void TTitStForm::ButtonSfogliaClick()
{
    const QString filtro = TipoStampa() == 2
        ? QStringLiteral("File report Crystal Report (*.rpt)|*.rpt|Tutti i file (*.*)|*.*")
        : QStringLiteral("File report List & Label (*.lst)|*.lst|Tutti i file (*.*)|*.*");
    const QString file = ScegliFile ? ScegliFile(filtro, CartellaReport) : QString();
    if (file.isEmpty()) return;
    const QFileInfo info(QDir::fromNativeSeparators(file));
    if (cartellaConfronto(info.path()) != cartellaConfronto(CartellaReport)) {
        fw::ui::Messages::show(MessaggioCartella() + CartellaReport);
        return;
    }
    EditNomeReport->setText(info.completeBaseName());
}

// Every option, including the lines per page exactly as typed, is written to the settings file
// before the values are copied back. Risultato 1 is what the print command checks before printing.
void TTitStForm::OKBtnClick()
{
    fw::platform::IniFile ini(TIBLQueryForm::FileQuindal());
    ini.writeString(m_ditta, QStringLiteral("RigheStampaQuery"), EditNumeroRigheStQuery->text());
    ini.writeString(m_ditta, QStringLiteral("ReportQuery"), EditNomeReport->text());
    ini.writeString(m_ditta, QStringLiteral("NoteStampaDefault"), EditNoteDefault->text());
    ini.writeString(m_ditta, QStringLiteral("StampaMemoEstesi"),
                    CheckStampaMemoEstesi->isChecked() ? QStringLiteral("Si") : QStringLiteral("No"));
    ini.writeInteger(m_ditta, QStringLiteral("TipoStampa"), TipoStampa());
    ini.writeInteger(m_ditta, QStringLiteral("OrientamentoStampa"), OrientamentoStampa());
    m_note = EditNoteDefault->text();
    m_numeraPagine = CheckNumeraPagine->isChecked();
    m_titolo = EditTitolo->text();
    Risultato = 1;
    accept();
}

// Cancel leaves the caller's title, notes and numbering untouched.
void TTitStForm::CancelBtnClick()
{
    Risultato = 2;
    reject();
}

void TTitStForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The title field gets the focus each time the dialog is shown.
    EditTitolo->setFocus();
}
