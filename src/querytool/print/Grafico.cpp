// Chart dialog: field and type rules, the chart table, the report call.
#include "querytool/print/Grafico.h"
#include "querytool/form/IBLquery.h"
#include "querytool/print/GenTabSt.h"
#include "querytool/print/StampaCrystal.h"
#include "querytool/engine/Definizione.h"
#include "querytool/engine/LetturaInAvanti.h"
#include "querytool/engine/TabelleAppoggio.h"
#include "querytool/dialogs/RigaBottoni.h"
#include "foundation/QyxClass.h"
#include "fw/data/DataSet.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Cartelle.h"
#include "fw/platform/Win1252.h"
#include "fw/ui/Avanzamento.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Terminazione.h"
#include "fw/ui/Protetto.h"
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace {

// Both text widths of the chart table start here and preparaTabella only ever raises them, so a
// short answer still gets fields 20 characters wide.
constexpr int LarghezzaMinima = 20;   // the chart table's text fields are never narrower

// Text, date and time fields can name the points on the x axis; the description list also takes
// the value fields (see campoValore below).
bool campoDescrizione(const fw::Field* f)
{
    switch (f->dataType()) {
    case fw::FieldType::String:
    case fw::FieldType::FixedChar:
    case fw::FieldType::Date:
    case fw::FieldType::Time:
    case fw::FieldType::DateTime:
        return true;
    default:
        return false;
    }
}

// Value fields are those whose values add up, scaled numbers included: our
// client reads NUMERIC columns as BCD, where the original's read them as
// floating point.
bool campoValore(const fw::Field* f)
{
    // Whether a field's values can be summed is left to the query form's own rule, so the chart
    // offers the same value fields that can be totalled.
    return TIBFQuerForm::Sommabile(*f);
}

// A radio group of Colonne columns, its items filled down each column first.
QGroupBox* gruppo(QWidget* Padre, const QString& Titolo, QButtonGroup*& Bottoni, const QStringList& Voci, int Colonne)
{
    auto* g = new QGroupBox(Titolo, Padre);
    auto* l = new QGridLayout(g);
    l->setContentsMargins(8, 4, 8, 4);
    l->setVerticalSpacing(2);
    Bottoni = new QButtonGroup(g);
    // The rows per column are rounded up. For example, 11 items in 2 columns give 6 rows: items 0
    // to 5 fill the first column and 6 to 10 the second. Each button's id is its item index, which
    // is what checkedId() later hands to NomeReport.
    const int righe = int((Voci.size() + Colonne - 1) / Colonne);
    for (int i = 0; i < Voci.size(); ++i) {
        auto* r = new QRadioButton(Voci[i], g);
        Bottoni->addButton(r, i);
        l->addWidget(r, i % righe, i / righe);
    }
    return g;
}

// An exclusive group will not let its checked button be unchecked, so exclusivity is lifted while
// every button is cleared. Afterwards checkedId() is -1 until the person picks again.
void nessunaVoce(QButtonGroup* g)
{
    g->setExclusive(false);
    for (QAbstractButton* b : g->buttons()) b->setChecked(false);
    g->setExclusive(true);
}

// Wraps the text in single quotes, the form in which the report formulas receive a string.
QString citato(const QString& Testo) { return QLatin1Char('\'') + Testo + QLatin1Char('\''); }

// The answer's controls disabled for a walk over its rows, then enabled and
// the remembered row made current again on every way out. An empty answer
// has no row to return to.
class PosizioneRisposta {
public:
    // The bookmark is taken before the controls are disabled, so it records the row that was
    // current when the walk began.
    explicit PosizioneRisposta(fw::DataSet& d) : m_d(d), m_b(d.bookmark()) { m_d.disableControls(); }
    // The destructor cannot throw, so a failed return to the row is swallowed; the controls are
    // enabled again in every case.
    ~PosizioneRisposta()
    {
        try {
            if (m_d.bookmarkValid(m_b)) m_d.gotoBookmark(m_b);
        } catch (...) {
        }
        m_d.enableControls();
    }

private:
    fw::DataSet& m_d;
    fw::Bookmark m_b;
};

} // namespace

// Every widget is placed at fixed coordinates in a dialog of fixed size. The layout then switches
// between two arrangements: the normal one and the picker for added value fields.
TGraficoForm::TGraficoForm(QWidget* Owner, fw::DataSet* Risposta, const QString& DirLavoro, const QString& DirBin,
                           const QString& Ditta)
    : QDialog(Owner), m_risposta(Risposta), m_dirLavoro(DirLavoro), m_dirBin(DirBin), m_ditta(Ditta)
{
    setWindowTitle(QStringLiteral("Elaborazione grafici"));
    setFixedSize(700, 474);

    Label1 = new QLabel(QStringLiteral("Campo descrizione asse x:"), this);
    Label1->setGeometry(8, 6, 225, 18);
    EditDescrizione1 = new QComboBox(this);
    EditDescrizione1->setGeometry(8, 24, 225, 24);
    Label2 = new QLabel(QStringLiteral("Campo valori asse y:"), this);
    Label2->setGeometry(8, 48, 225, 18);
    EditValore = new QComboBox(this);
    EditValore->setGeometry(8, 66, 225, 24);
    ButtonCampiValoriAggiuntivi = new QPushButton(QStringLiteral("&Campi valori aggiunti"), this);
    ButtonCampiValoriAggiuntivi->setGeometry(280, 18, 225, 28);
    // ListBox1 only displays the added value fields that were chosen. It is never edited directly,
    // and its geometry is set by SettaFormOriginaria.
    ListBox1 = new QListWidget(this);
    ListBox1->setEnabled(false);
    // ListBox2 is the multi-select picker. It is shown only while added value fields are being
    // chosen.
    ListBox2 = new QListWidget(this);
    ListBox2->setSelectionMode(QAbstractItemView::MultiSelection);
    ListBox2->setGeometry(8, 91, 225, 200);
    ListBox2->hide();
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setGeometry(244, 91, 90, 28);
    ButtonOK->hide();
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setGeometry(244, 125, 90, 28);
    ButtonCancel->hide();

    // Each caption button, when clicked, moves the focus to the line edit beside it.
    auto riga = [this](QPushButton*& b, QLineEdit*& e, const QString& testo, int y) {
        b = new QPushButton(testo, this);
        b->setGeometry(8, y, 160, 28);
        e = new QLineEdit(this);
        e->setGeometry(176, y + 2, 516, 24);
        connect(b, &QPushButton::clicked, e, [e] { e->setFocus(); });
    };
    riga(ButtonTitolo, EditTitolo, QStringLiteral("&Titolo grafico"), 122);
    riga(ButtonDescrAsseX, EditDescrAsseX, QStringLiteral("Descrizione asse &x"), 154);
    riga(ButtonDescrAsseY, EditDescrAsseY, QStringLiteral("Descrizione asse &y"), 186);
    riga(ButtonDescrAsseZ, EditDescrAsseZ, QStringLiteral("Descrizione asse &z"), 218);

    RadioGroup1 = gruppo(this, QStringLiteral("Tipo grafico (valori x/y)"), TipoXY,
                         {QStringLiteral("Normale"), QStringLiteral("Normale 3D"), QStringLiteral("A linee"),
                          QStringLiteral("A barre"), QStringLiteral("A torta")},
                         2);
    RadioGroup1->setGeometry(8, 254, 290, 104);
    RadioGroup2 = gruppo(this, QStringLiteral("Tipo grafico (valori x/y/z)"), TipoXYZ,
                         {QStringLiteral("Normale"), QStringLiteral("Normale 3D"), QStringLiteral("In pila"),
                          QStringLiteral("In pila 3D"), QStringLiteral("Percentuali"), QStringLiteral("Percentuali 3D"),
                          QStringLiteral("A linee"), QStringLiteral("Area"), QStringLiteral("A barre 3D"),
                          QStringLiteral("A torta con torte a dim. fissa"),
                          QStringLiteral("A torta con torte a dim. proporz.")},
                         2);
    RadioGroup2->setGeometry(306, 254, 386, 174);
    // The x/y/z group stays disabled until added value fields are chosen in ButtonOKClick. Which
    // of the two groups is enabled is what ButtonVisualizzaClick uses to tell the chart kinds
    // apart.
    RadioGroup2->setEnabled(false);
    RadioGroup3 = gruppo(this, QStringLiteral("Orientamento"), Orientamento,
                         {QStringLiteral("Orizzontale"), QStringLiteral("Verticale")}, 1);
    RadioGroup3->setGeometry(8, 362, 141, 66);
    // Orientation defaults to horizontal and ordering defaults to sorted.
    Orientamento->button(0)->setChecked(true);
    RadioGroup4 = gruppo(this, QStringLiteral("Ordinamento"), Ordinamento,
                         {QStringLiteral("Ordina"), QStringLiteral("Originale")}, 1);
    RadioGroup4->setGeometry(157, 362, 141, 66);
    Ordinamento->button(0)->setChecked(true);
    ButtonVisualizza = new QPushButton(QStringLiteral("&Visualizza"), this);
    ButtonVisualizza->setGeometry(8, 438, 130, 28);
    ButtonChiudi = new QPushButton(QStringLiteral("Ch&iudi"), this);
    ButtonChiudi->setGeometry(562, 438, 130, 28);
    // Sets the initial visible arrangement and gives ListBox1 its place.
    SettaFormOriginaria();

    // The description list: the answer's fields of the chartable types, in field order.
    if (m_risposta)
        for (int i = 0; i < m_risposta->fieldCount(); ++i) {
            const fw::Field* f = m_risposta->field(i);
            if (campoDescrizione(f) || campoValore(f)) EditDescrizione1->addItem(f->fieldName());
        }
    // No description field is chosen at first, so Visualizza refuses until one is. This runs
    // before the signals are connected, so no change handler fires for it.
    EditDescrizione1->setCurrentIndex(-1);

    // m_riempimento is raised while EditDescrizione1Change refills EditValore. Without it, the
    // clear and addItem calls would run EditValoreChange part-way through the refill.
    connect(EditDescrizione1, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_riempimento) fw::ui::eseguiProtetto([&] { EditDescrizione1Change(); });
    });
    connect(EditValore, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_riempimento) fw::ui::eseguiProtetto([&] { EditValoreChange(); });
    });
    connect(ButtonCampiValoriAggiuntivi, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonCampiValoriAggiuntiviClick(); });
    });
    connect(ButtonOK, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([&] { ButtonOKClick(); }); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonCancelClick(); });
    });
    connect(ButtonVisualizza, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonVisualizzaClick(); });
    });
    // Closing the dialog goes through closeEvent and FormClose.
    connect(ButtonChiudi, &QPushButton::clicked, this, &QWidget::close);
    InvioSoloSu(this, ButtonOK);

    // The engine stays open once opened; its answer tells nothing here.
    if (m_motore.load(QStringLiteral("crpe32.dll")))
        if (auto apri = m_motore.function<crpe32::TPEOpenEngine>("PEOpenEngine")) apri();
}

TGraficoForm::~TGraficoForm()
{
    // FormClose clears TabellaUsata, so a close followed by destruction cleans the table only
    // once.
    FormClose();
}

QString TGraficoForm::CartellaTabella(const QString& DirLavoro)
{
    // The chart table lives in a GRAFTMP folder under the local form of the work folder;
    // preparaTabella appends "/GRAFTMP.DB" to this path.
    return CartellaAppoggio(fw::platform::toLocalPath(DirLavoro), QStringLiteral("GRAFTMP"));
}

// The row of each table is the radio button id of the chart type; the column is the orientation.
// For example, Xyz with Tipo 2 and Orientamento 1 gives "QGr13VP.RPT". Some rows have the same
// report in both columns, so orientation does not change them.
QString TGraficoForm::NomeReport(bool Xyz, int Tipo, int Orientamento)
{
    // Orizzontale, Verticale per item of each group.
    static const char* const xy[][2] = {{"QGr01N.RPT", "QGr01VN.RPT"},
                                        {"QGr02N3.RPT", "QGr02VN3.RPT"},
                                        {"QGr03L.RPT", "QGr03VL.RPT"},
                                        {"QGr04B3.RPT", "QGr04B3.RPT"},
                                        {"QGr05T.RPT", "QGr05T.RPT"}};
    static const char* const xyz[][2] = {{"QGr11N.RPT", "QGr11VN.RPT"},   {"QGr12N3.RPT", "QGr12VN3.RPT"},
                                         {"QGr13P.RPT", "QGr13VP.RPT"},   {"QGr14P3.RPT", "QGr14VP3.RPT"},
                                         {"QGr15P.RPT", "QGr15VP.RPT"},   {"QGr16P3.RPT", "QGr16VP3.RPT"},
                                         {"QGr17L.RPT", "QGr17VL.RPT"},   {"QGr18A.RPT", "QGr18VA.RPT"},
                                         {"QGr19B.RPT", "QGr19B.RPT"},    {"QGr20TF.RPT", "QGr20TF.RPT"},
                                         {"QGr21TP.RPT", "QGr21TP.RPT"}};
    // Any orientation other than 0, including -1 when nothing is checked, picks the second column.
    const int o = Orientamento == 0 ? 0 : 1;
    // A type outside the table, such as -1, yields an empty name.
    if (Xyz) return Tipo >= 0 && Tipo < 11 ? QLatin1String(xyz[Tipo][o]) : QString();
    return Tipo >= 0 && Tipo < 5 ? QLatin1String(xy[Tipo][o]) : QString();
}

void TGraficoForm::eliminaAggiuntivi()
{
    // With no added fields there is nothing to undo, and the groups keep their enabled state.
    if (ListBox1->count() == 0) return;
    // The added fields were picked from EditValore's list, which has just changed, so they are
    // dropped and the dialog goes back to x/y chart types.
    ListBox1->clear();
    RadioGroup1->setEnabled(true);
    RadioGroup2->setEnabled(false);
}

void TGraficoForm::EditDescrizione1Change()
{
    m_riempimento = true;
    EditValore->clear();
    if (m_risposta)
        for (int i = 0; i < m_risposta->fieldCount(); ++i) {
            const fw::Field* f = m_risposta->field(i);
            // The y list holds every value field except the one already chosen for the x axis.
            if (campoValore(f) && f->fieldName() != EditDescrizione1->currentText()) EditValore->addItem(f->fieldName());
        }
    // No y field is chosen after a refill, so the y caption below becomes empty.
    EditValore->setCurrentIndex(-1);
    m_riempimento = false;
    // The axis captions follow the selections and overwrite any text the person typed.
    EditDescrAsseX->setText(EditDescrizione1->currentText());
    EditDescrAsseY->setText(EditValore->currentText());
    eliminaAggiuntivi();
}

void TGraficoForm::EditValoreChange()
{
    EditDescrAsseY->setText(EditValore->currentText());
    eliminaAggiuntivi();
}

void TGraficoForm::ButtonCampiValoriAggiuntiviClick()
{
    // Added fields only make sense once both x and y are set, because the picker lists the y
    // candidates other than the chosen y field.
    if (EditDescrizione1->currentIndex() < 0 || EditValore->currentIndex() < 0) {
        fw::ui::Messages::show(QStringLiteral("Impostare prima i Campi relativi alle coordinate X e Y"));
        return;
    }
    SettaFormCampiValoriAggiuntivi();
    // The picker is refilled each time it opens, so no earlier selection survives.
    ListBox2->clear();
    for (int i = 0; i < EditValore->count(); ++i)
        if (i != EditValore->currentIndex()) ListBox2->addItem(EditValore->itemText(i));
}

void TGraficoForm::ButtonOKClick()
{
    ListBox1->clear();
    for (int i = 0; i < ListBox2->count(); ++i)
        if (ListBox2->item(i)->isSelected()) ListBox1->addItem(ListBox2->item(i)->text());
    SettaFormOriginaria();
    // Any added field turns the chart into an x/y/z chart. The type of the group being disabled is
    // cleared, so the person must choose a type in the enabled group.
    const bool aggiuntivi = ListBox1->count() > 0;
    RadioGroup1->setEnabled(!aggiuntivi);
    RadioGroup2->setEnabled(aggiuntivi);
    nessunaVoce(aggiuntivi ? TipoXY : TipoXYZ);
}

void TGraficoForm::ButtonCancelClick()
{
    SettaFormOriginaria();
}

void TGraficoForm::SettaFormCampiValoriAggiuntivi()
{
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonTitolo, EditTitolo, ButtonDescrAsseX, EditDescrAsseX,
                                                      ButtonDescrAsseY, EditDescrAsseY, ButtonDescrAsseZ,
                                                      EditDescrAsseZ, RadioGroup1, RadioGroup2, RadioGroup3,
                                                      RadioGroup4, ButtonVisualizza, ButtonChiudi})
        w->hide();
    EditValore->setEnabled(false);
    ButtonOK->show();
    ButtonCancel->show();
    // The picker takes the place below the y field in the same spot where the hidden caption rows
    // begin.
    ListBox2->setGeometry(8, 91, 225, 200);
    ListBox2->show();
}

void TGraficoForm::SettaFormOriginaria()
{
    for (QWidget* w : std::initializer_list<QWidget*>{ButtonTitolo, EditTitolo, ButtonDescrAsseX, EditDescrAsseX,
                                                      ButtonDescrAsseY, EditDescrAsseY, ButtonDescrAsseZ,
                                                      EditDescrAsseZ, RadioGroup1, RadioGroup2, RadioGroup3,
                                                      RadioGroup4, ButtonVisualizza, ButtonChiudi})
        w->show();
    EditValore->setEnabled(true);
    ButtonOK->hide();
    ButtonCancel->hide();
    ListBox2->hide();
    ListBox1->setGeometry(280, 48, 225, 65);
    ListBox1->setEnabled(false);
}

QList<const fw::Field*> TGraficoForm::campiValore() const
{
    // The chosen y field comes first, then the added fields in list order; this is also the order
    // of the series in the table and of the formats.
    QList<const fw::Field*> c{m_risposta->fieldByName(EditValore->currentText())};
    for (int i = 0; i < ListBox1->count(); ++i) c << m_risposta->fieldByName(ListBox1->item(i)->text());
    return c;
}

// m_cifre is set by preparaTabella before any prefix is made. For example, 150 rows give 3 digits
// and "001.", and 5 rows give "01.". The prefix is always m_cifre + 1 characters long.
QString TGraficoForm::prefisso(int Numero) const
{
    // As many digits as the row count has, at least two, so that the
    // numbered descriptions sort in the answer's order.
    return QStringLiteral("%1.").arg(Numero, m_cifre, 10, QLatin1Char('0'));
}

bool TGraficoForm::CreaTabGrafTmp(int LarghezzaDescrizione, int LarghezzaSerie)
{
    QString motivo;
    // A folder that cannot be made is told here and gives false. A failed write of the table
    // instead leaves as TTabellaNonScritta for ButtonVisualizzaClick to handle.
    if (!fw::platform::creaCartella(TabGrafTmp.databaseName(), &motivo)) {
        fw::ui::Messages::error(MessaggioTabellaNonScritta(TabGrafTmp.filePath(), motivo));
        return false;
    }
    ScriviTabella(TabGrafTmp, [&] {
        TabGrafTmp.createTable({CampoDef("Descrizione1", fw::FieldType::String, LarghezzaDescrizione),
                                CampoDef("Descrizione2", fw::FieldType::String, LarghezzaSerie),
                                CampoDef("Valore", fw::FieldType::Float)});
    });
    return true;
}

// Fai returning false stops the walk and the result is false.
bool TGraficoForm::perOgniRiga(const std::function<bool(const fw::DataSet&)>& Fai)
{
    // Each call opens a fresh forward cursor, so every pass reads the answer from its start
    // without moving the dataset.
    if (const std::unique_ptr<fw::Query> avanti = LetturaInAvanti(*m_risposta)) {
        for (; !avanti->eof(); avanti->next())
            if (!Fai(*avanti)) return false;
        return true;
    }
    // Without a forward cursor the dataset itself is walked. PosizioneRisposta returns it to its
    // row on every way out, including an early stop and an exception.
    PosizioneRisposta posizione(*m_risposta);
    for (m_risposta->first(); !m_risposta->eof(); m_risposta->next())
        if (!Fai(*m_risposta)) return false;
    return true;
}

// This is the first of the 1 + N passes over the answer. Passo is shared with RiempiTabGrafTmp so
// that one progress bar covers all of them.
bool TGraficoForm::preparaTabella(fw::ui::Avanzamento& Avanzamento, qint64& Passo)
{
    // The descriptions are kept whole: the text fields are made as wide as
    // the longest numbered description and the longest value field name.
    const int descrizione = m_risposta->fieldByName(EditDescrizione1->currentText())->index();
    const bool originale = Ordinamento->checkedId() == 1;
    int larghezzaDescrizione = LarghezzaMinima, larghezzaSerie = LarghezzaMinima;
    for (const fw::Field* f : campiValore()) larghezzaSerie = std::max(larghezzaSerie, int(f->fieldName().size()));
    qint64 contate = 0;
    const bool letta = perOgniRiga([&](const fw::DataSet& r) {
        larghezzaDescrizione = std::max(larghezzaDescrizione, int(r.field(descrizione)->asString().size()));
        ++contate;
        return Avanzamento.passo(++Passo);
    });
    // Stopped before the table is touched: it stays as it was.
    if (!letta) return false;
    // For example, with Originale, 150 rows and a longest description of 35 characters: m_cifre is
    // 3 and prefisso(1) is "001.", so the field is made 39 wide.
    m_cifre = std::max(2, int(QString::number(contate).size()));
    if (originale) larghezzaDescrizione += int(prefisso(1).size());

    // The table is closed before its path changes, so a table still open from an earlier chart is
    // not left bound to the old file.
    TabGrafTmp.close();
    TabGrafTmp.setFilePath(CartellaTabella(m_dirLavoro) + QStringLiteral("/GRAFTMP.DB"));
    QString stato;
    ScriviTabella(TabGrafTmp, [&] { TrovaTabellaLibera(TabGrafTmp, stato); });
    // Anything other than a free existing table means the table must be made.
    bool crea = stato != QLatin1String("Esiste Libera");
    if (!crea) {
        // A table left by an earlier chart may be too narrow for these descriptions.
        const fw::Field* d1 = TabGrafTmp.table().fieldByName(QStringLiteral("Descrizione1"));
        const fw::Field* d2 = TabGrafTmp.table().fieldByName(QStringLiteral("Descrizione2"));
        crea = int(d1->size()) < larghezzaDescrizione || int(d2->size()) < larghezzaSerie;
    }
    if (crea) {
        TabGrafTmp.close();
        // Any table already there is replaced by the call below with one of the needed widths.
        if (!CreaTabGrafTmp(larghezzaDescrizione, larghezzaSerie)) return false;
    }
    if (!TabGrafTmp.active() && !TabGrafTmp.openExclusive())
        throw TabGrafTmp.busyError();
    // Rows from an earlier chart are removed, so the table holds only this chart's rows.
    ScriviTabella(TabGrafTmp, [&] { TabGrafTmp.emptyTable(); });
    TabGrafTmp.table().close();
    // From here on FormClose and rimuoviTabella have a table to clean up.
    TabellaUsata = true;
    return true;
}

bool TGraficoForm::RiempiTabGrafTmp(fw::ui::Avanzamento& Avanzamento, qint64& Passo)
{
    const int descrizione = m_risposta->fieldByName(EditDescrizione1->currentText())->index();
    const bool originale = Ordinamento->checkedId() == 1;
    // The answer's values reach the table as parameters, never as SQL text.
    fw::Query inserisci(&TabGrafTmp.database(), &TabGrafTmp.transaction());
    inserisci.keepPrepared = true;
    const QStringList colonne{QStringLiteral("Descrizione1"), QStringLiteral("Descrizione2"), QStringLiteral("Valore")};
    inserisci.sql().setText(IstruzioneInserimento(fw::platform::LocalTable::innerTableName(), colonne, colonne));
    fw::Param& d1 = inserisci.paramByName(QStringLiteral("Descrizione1"));
    fw::Param& d2 = inserisci.paramByName(QStringLiteral("Descrizione2"));
    fw::Param& v = inserisci.paramByName(QStringLiteral("Valore"));
    bool pieno = true;
    // One pass per series: each row of the answer becomes a table row of description, series name
    // and value. For example, 3 rows with IMPORTO and one added QTA give 6 rows.
    for (const fw::Field* valore : campiValore()) {
        const int indice = valore->index();
        const QString serie = valore->fieldName();
        // The numbering starts again for each series, so the same answer row carries the same
        // prefixed description in every series.
        int numero = 0;
        pieno = perOgniRiga([&](const fw::DataSet& r) {
            QString testo = r.field(descrizione)->asString();
            if (originale) testo = prefisso(++numero) + testo;
            d1.setValue(testo);
            d2.setValue(serie);
            // The value is written as a float, which is the type of the Valore column.
            v.setValue(r.field(indice)->asFloat());
            ScriviTabella(TabGrafTmp, [&] { inserisci.execSQL(); });
            return Avanzamento.passo(++Passo);
        });
        if (!pieno) break;
    }
    // Stopped: the rows written so far go, the table is left empty.
    if (pieno) ScriviTabella(TabGrafTmp, [&] { TabGrafTmp.transaction().commitRetaining(); });
    else TabGrafTmp.transaction().rollbackRetaining();
    return pieno;
}

void TGraficoForm::ButtonVisualizzaClick()
{
    if (!m_risposta || EditDescrizione1->currentIndex() < 0 || EditValore->currentIndex() < 0) {
        fw::ui::Messages::show(MessaggioDati());
        return;
    }
    // RadioGroup1 is disabled exactly when added value fields were chosen in ButtonOKClick.
    const bool xyz = !RadioGroup1->isEnabled();
    const int tipo = (xyz ? TipoXYZ : TipoXY)->checkedId();
    if (tipo < 0) {
        fw::ui::Messages::show(QStringLiteral("Selezionare il tipo grafico da visualizzare!"));
        return;
    }
    {
        // The answer is read once for the widths, then once per value field.
        const qint64 righe = ContaRighe(*m_risposta);
        const qint64 letture = 1 + campiValore().size();
        // The block ends the progress display before the report window opens.
        fw::ui::Avanzamento avanzamento(QStringLiteral("Preparazione del grafico in corso..."),
                                        righe > 0 ? righe * letture : 0);
        qint64 passo = 0;
        try {
            // When the person stops the work no chart is shown. A stop while measuring leaves the
            // table as it was, and a stop while filling leaves it empty.
            if (!preparaTabella(avanzamento, passo) || !RiempiTabGrafTmp(avanzamento, passo)) return;
        } catch (const TTabellaNonScritta& e) {
            // A full disk under the table: no chart, and no table left behind.
            rimuoviTabella();
            fw::ui::Messages::error(MessaggioTabellaNonScritta(e.File, e.Motivo));
            return;
        }
    }
    const QString report = NomeReport(xyz, tipo, Orientamento->checkedId());
    // The table is closed before the report engine opens its file.
    TabGrafTmp.close();
    mostraGrafico(report);
}

void TGraficoForm::mostraGrafico(const QString& Report)
{
    using namespace crpe32;
    auto apri = m_motore.function<TPEOpenPrintJob>("PEOpenPrintJob");
    auto tabella = m_motore.function<TPESetNthTableLocation>("PESetNthTableLocation");
    auto formula = m_motore.function<TPESetFormula>("PESetFormula");
    auto finestra = m_motore.function<TPEOutputToWindow>("PEOutputToWindow");
    auto avvia = m_motore.function<TPEStartPrintJob>("PEStartPrintJob");
    auto chiudi = m_motore.function<TPEClosePrintJob>("PEClosePrintJob");
    QString bin = m_dirBin;
    // A separator is added only when one is missing, so "bin" and "bin\" both lead to bin\report\.
    if (!bin.isEmpty() && !bin.endsWith(QLatin1Char('\\')) && !bin.endsWith(QLatin1Char('/'))) bin += QLatin1Char('\\');
    const QByteArray file = fw::toWin1252(bin + QStringLiteral("report\\") + Report);
    // A job is opened only when the library loaded and every function it needs was found;
    // otherwise job stays 0.
    const int16_t job =
        m_motore.loaded() && apri && tabella && formula && finestra && avvia && chiudi ? apri(file.constData()) : 0;
    if (job == 0) {
        // Nothing can be drawn without a job: the remaining calls would only fail.
        fw::ui::Messages::show(MessaggioCrystalNonAperto());
        return;
    }
    // The report's first table is pointed at the chart table just filled.
    const PETableLocation posizione = PosizioneTabella(TabGrafTmp);
    tabella(job, 0, &posizione);
    // The formulas receive their text encoded as Windows-1252.
    auto imposta = [&](const char* Nome, const QString& Testo) {
        formula(job, Nome, fw::toWin1252(Testo).constData());
    };
    // An empty caption becomes a quoted blank. Otherwise the axis label comes before it, e.g.
    // "'Asse X: CLIENTE'".
    auto asse = [](const char* Nome, const QString& Didascalia) {
        return Didascalia.isEmpty() ? QStringLiteral("' '") : citato(QLatin1String(Nome) + Didascalia);
    };
    imposta("Titolo", EditTitolo->text().isEmpty() ? QStringLiteral("'Senza titolo '") : citato(EditTitolo->text()));
    imposta("DescrizioneX", asse("Asse X: ", EditDescrAsseX->text()));
    imposta("DescrizioneY", asse("Asse Y: ", EditDescrAsseY->text()));
    imposta("DescrizioneZ", asse("Asse Z: ", EditDescrAsseZ->text()));
    // Each series' labels written as its column is in the answer ("IMPORTO=#,##0.00;QTA=0").
    QStringList formati;
    // FormatoValore is set by ButtonGraficoClick. When it is not set, Formati gets a quoted blank.
    if (FormatoValore)
        for (const fw::Field* f : campiValore()) formati << f->fieldName() + QLatin1Char('=') + FormatoValore(*f);
    imposta("Formati", formati.isEmpty() ? QStringLiteral("' '") : citato(formati.join(QLatin1Char(';'))));
    finestra(job, "STAMPA GRAFICO", 80, 100, 550, 350, 0, 0);
    // A start that returns 0 is reported with the engine's own reason; the job is closed in either
    // case.
    if (avvia(job, 0) == 0) SegnalaGuastoCrystal(m_motore, job, fw::fromWin1252(file));
    chiudi(job);
}

void TGraficoForm::rimuoviTabella()
{
    // A failed rollback must not stop the file from being deleted.
    try {
        if (TabGrafTmp.active() && TabGrafTmp.transaction().inTransaction()) TabGrafTmp.transaction().rollback();
    } catch (const fw::DbError&) {
    }
    TabGrafTmp.deleteTable();
    // With the file gone, FormClose has nothing left to do.
    TabellaUsata = false;
}

void TGraficoForm::FormClose()
{
    // Nothing happens unless a chart table was prepared, and the flag is cleared first, so a
    // repeated call is harmless.
    if (!TabellaUsata) return;
    TabellaUsata = false;
    // Errors are swallowed so that closing the dialog never fails.
    try {
        EliminaTabellaSeDiversa(TabGrafTmp, QStringLiteral("GRAFTMP.DB"));
    } catch (...) {
    }
    TabGrafTmp.close();
}

void TGraficoForm::closeEvent(QCloseEvent* e)
{
    FormClose();
    e->accept();
}

void ButtonGraficoClick(TIBLQueryForm& Form, const std::function<void(TGraficoForm&)>& Mostra)
{
    fw::DataSet* risposta = Form.TabRispTmp.get();
    // Without an open answer there is nothing to chart.
    if (!risposta || !risposta->active()) return;
    auto* dialogo = new TGraficoForm(QApplication::activeWindow(), risposta, Form.DirLavoro, Form.DirBin, Form.Ditta);
    // The formats follow the grouping type the query form gives each field. The lambda keeps a
    // reference to Form, so Form must outlive the dialog.
    dialogo->FormatoValore = [&Form](const fw::Field& f) {
        return TIBFQuerForm::FormatoCifre(f, Form.Motore->TipoRaggruppamento(f.index()));
    };
    // When a Mostra callback is given, or dialogs are not interactive, the dialog is handed to
    // Mostra (if any) and then destroyed at once, its destructor running FormClose.
    if (Mostra || !fw::ui::dialoghiInterattivi()) {
        if (Mostra) Mostra(*dialogo);
        delete dialogo;
        return;
    }
    // Shown beside the query form, which stays usable; freed when closed.
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->show();
}

void InstallaGrafico(TIBLQueryForm& Form)
{
    // Installs the chart action on the form, calling ButtonGraficoClick without a Mostra callback.
    // It holds a reference to Form, so it must not be called after Form is gone.
    Form.Grafico = [&Form] { ButtonGraficoClick(Form); };
}
