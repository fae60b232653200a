#include "reception/AllegatiView.h"
#include "fw/ui/Protetto.h"
#include <functional>
#include "foundation/TabX.h"
#include "foundation/grid/DGXGrid.h"
#include "fw/db/Database.h"
#include "fw/platform/Paths.h"
#include "fw/ui/DataSetModel.h"
#include "reception/Allegati.h"
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The FILE column shows only the file name of the path, the user's own
// path shows with this platform's separators.
class NomeFileDelegate : public QStyledItemDelegate {
public:
    NomeFileDelegate(QString (*testo)(const QString&), QObject* padre) : QStyledItemDelegate(padre), m_testo(testo) {}
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        return m_testo(QStyledItemDelegate::displayText(value, locale));
    }

    auto testo() const { return m_testo; }

private:
    QString (*m_testo)(const QString&);
};

QPushButton* bottone(QWidget* padre, const char* nome, const QString& testo)
{
    auto* b = new QPushButton(testo, padre);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

QLineEdit* campo(QWidget* padre, const char* nome, bool soloLettura)
{
    auto* e = new QLineEdit(padre);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(soloLettura);
    return e;
}

} // namespace

TAllegatiView::TAllegatiView(TAllegatiForm* form, QWidget* parent) : QWidget(parent, Qt::Window), m_form(form)
{
    setObjectName(QStringLiteral("AllegatiForm"));
    setWindowTitle(form->Caption);

    creaGriglia();
    ButtonApri = bottone(this, "ButtonApri", QStringLiteral("&Apri file"));

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));

    // Browse page
    PaginaConsultazione = new QWidget(Notebook1);
    PaginaConsultazione->setObjectName(QStringLiteral("Consultazione"));
    ButtonChiudi = bottone(PaginaConsultazione, "ButtonChiudi", QStringLiteral("Ch&iudi"));
    ButtonElimina = bottone(PaginaConsultazione, "ButtonElimina", QStringLiteral("&Elimina"));
    ButtonNuovo = bottone(PaginaConsultazione, "ButtonNuovo", QStringLiteral("&Nuovo"));
    ButtonEdita = bottone(PaginaConsultazione, "ButtonEdita", QStringLiteral("E&dita"));
    ButtonAggiorna = bottone(PaginaConsultazione, "ButtonAggiorna", QStringLiteral("A&ggiorna"));
    DBEditNRiga = campo(PaginaConsultazione, "DBEditNRiga", true);
    DBNomeFile = campo(PaginaConsultazione, "DBNomeFile", true);
    DBNomeFile->setVisible(false);
    DBMemoNote = new QPlainTextEdit(PaginaConsultazione);
    DBMemoNote->setObjectName(QStringLiteral("DBMemoNote"));
    DBMemoNote->setReadOnly(true);
    DBMemoNote->setMaximumHeight(90);
    EditFile = campo(PaginaConsultazione, "EditFile", true);
    {
        auto* g = new QGridLayout(PaginaConsultazione);
        g->addWidget(new QLabel(QStringLiteral("NRiga"), PaginaConsultazione), 0, 0);
        g->addWidget(DBEditNRiga, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("File"), PaginaConsultazione), 1, 0);
        g->addWidget(EditFile, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("Note"), PaginaConsultazione), 2, 0, Qt::AlignTop);
        g->addWidget(DBMemoNote, 2, 1);
        auto* b = new QHBoxLayout;
        for (QPushButton* p : {ButtonNuovo, ButtonEdita, ButtonElimina, ButtonAggiorna}) b->addWidget(p);
        b->addStretch();
        b->addWidget(ButtonChiudi);
        g->addLayout(b, 3, 0, 1, 2);
    }

    // Edit page
    PaginaInserimento = new QWidget(Notebook1);
    PaginaInserimento->setObjectName(QStringLiteral("Inserimento"));
    ButtonMemorizza = bottone(PaginaInserimento, "ButtonMemorizza", QStringLiteral("&Memorizza"));
    ButtonAnnulla = bottone(PaginaInserimento, "ButtonAnnulla", QStringLiteral("&Annulla"));
    EditNRiga = campo(PaginaInserimento, "EditNRiga", true);
    EditNomeFile = campo(PaginaInserimento, "EditNomeFile", false);
    MemoNote = new QPlainTextEdit(PaginaInserimento);
    MemoNote->setObjectName(QStringLiteral("MemoNote"));
    MemoNote->setMaximumHeight(90);
    SpeedButtonNote = bottone(PaginaInserimento, "SpeedButtonNote", QStringLiteral("Note"));
    SpeedButtonFile = bottone(PaginaInserimento, "SpeedButtonFile", QStringLiteral("File"));
    {
        auto* g = new QGridLayout(PaginaInserimento);
        g->addWidget(new QLabel(QStringLiteral("NRiga"), PaginaInserimento), 0, 0);
        g->addWidget(EditNRiga, 0, 1);
        g->addWidget(SpeedButtonFile, 1, 0);
        g->addWidget(EditNomeFile, 1, 1);
        g->addWidget(SpeedButtonNote, 2, 0, Qt::AlignTop);
        g->addWidget(MemoNote, 2, 1);
        auto* b = new QHBoxLayout;
        b->addStretch();
        b->addWidget(ButtonMemorizza);
        b->addWidget(ButtonAnnulla);
        g->addLayout(b, 3, 0, 1, 2);
    }
    Notebook1->addWidget(PaginaConsultazione);
    Notebook1->addWidget(PaginaInserimento);

    auto* principale = new QVBoxLayout(this);
    principale->addWidget(DGXGrid1, 1);
    auto* apri = new QHBoxLayout;
    apri->addWidget(ButtonApri);
    apri->addStretch();
    principale->addLayout(apri);
    principale->addWidget(Notebook1);

    // Each button runs its handler on the form, then shows what changed.
    // The handler is held through std::mem_fn: a member-function pointer
    // captured by both lambdas is read out of bounds in GCC's sanitized build.
    auto lega = [this](QPushButton* b, void (TAllegatiForm::*h)()) {
        connect(b, &QPushButton::clicked, this, [this, gestore = std::mem_fn(h)] {
            // Nothing may escape through Qt's event handling.
            fw::ui::eseguiProtetto([&] { gestore(m_form); });
            fw::ui::eseguiProtetto([this] { aggiorna(); });
        });
    };
    lega(ButtonApri, &TAllegatiForm::ButtonApriClick);
    lega(ButtonElimina, &TAllegatiForm::ButtonEliminaClick);
    lega(ButtonNuovo, &TAllegatiForm::ButtonNuovoClick);
    lega(ButtonEdita, &TAllegatiForm::ButtonEditaClick);
    lega(ButtonAggiorna, &TAllegatiForm::ButtonAggiornaClick);
    lega(ButtonMemorizza, &TAllegatiForm::ButtonMemorizzaClick);
    lega(ButtonAnnulla, &TAllegatiForm::ButtonAnnullaClick);
    lega(SpeedButtonNote, &TAllegatiForm::SpeedButton4Click);
    lega(SpeedButtonFile, &TAllegatiForm::SpeedButton4Click);
    connect(ButtonChiudi, &QPushButton::clicked, this, &QWidget::close);

    connect(EditNomeFile, &QLineEdit::textEdited, this, [this](const QString& t) { m_form->EditNomeFile = t; });
    connect(MemoNote, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_aggiornando) m_form->MemoNote = MemoNote->toPlainText();
    });

    resize(640, 480);
    // An open list is opened again through the grid, which adds its order
    // and its layout.
    if (form->TableAllegati.active()) {
        const QString riga = form->NRigaCorrente();
        form->RiapriLista(riga.isEmpty() ? QVariant() : QVariant(riga.toInt()));
    }
    aggiorna();
}

TAllegatiView::~TAllegatiView()
{
    // The grid gives the list back its own handlers; those that reach this
    // view go as well.
    delete DGXGrid1;
    DGXGrid1 = nullptr;
    m_form->InstallaOrdinePredefinito();
}

// The list in the data grid: read-only, sorted by a title double-click, its
// layout and search dialog kept per user.
void TAllegatiView::creaGriglia()
{
    TAllegatiForm& f = *m_form;
    DGXGrid1 = new TDGXGrid(this);
    DGXGrid1->setObjectName(QStringLiteral("DGXGrid1"));
    DGXGrid1->Modello()->readOnly = true;
    DGXGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DGXGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    QFont titoli = DGXGrid1->horizontalHeader()->font();
    titoli.setFamily(QStringLiteral("Tahoma"));
    DGXGrid1->horizontalHeader()->setFont(titoli);
    // One record's attachments: searching and sorting on every column.
    DGXGrid1->TabellaPiccola = true;
    DGXGrid1->DatabaseImpostazioni = f.PTabX->IBDatabase1.get();
    DGXGrid1->Situazione = TAllegatiForm::SituazioneGriglia;
    DGXGrid1->Utente = f.PTabX->GetNumUser();
    DGXGrid1->CodiceProgetto = TAllegatiForm::CodiceProgetto;
    perIlQueryTool();
    // Searches and sorts name each column by its SQL: the link table is
    // aliased and the two paths are expressions.
    DGXGrid1->CampiPersonalizzati = {QStringLiteral("NRIGA"), QStringLiteral("DESCRIZIONE"), QStringLiteral("FILE"),
                                     QStringLiteral("FILEUTENTE"), QStringLiteral("NOTE")};
    DGXGrid1->CampiPersonalizzatiDecodifica = {
        QStringLiteral("B.NRIGA"), QStringLiteral("B.DESCRIZIONE"),
        QStringLiteral("(C.PERCORSO || '\\' || PERCORSOPARZIALE || '\\' || NOMEFILE)"),
        QStringLiteral("(D.PERCORSO || '\\' || PERCORSOPARZIALE || '\\' || NOMEFILE)"), QStringLiteral("B.NOTE")};
    DGXGrid1->SQLIniziale = f.SQLIniziale;
    DGXGrid1->Loaded();

    fw::DataSet& lista = f.TableAllegati;
    lista.beforeOpen.clear();
    lista.afterOpen = [this](fw::DataSet&) { TableAllegatiAfterOpen(); };
    DGXGrid1->SetSorgenteDati(&lista);
    lista.beforeOpen += [this](fw::DataSet&) { m_form->AggiungiOrdinePredefinito(); };

    connect(DGXGrid1->Modello(), &QAbstractItemModel::modelReset, this, &TAllegatiView::colonneDellaLista);
    connect(DGXGrid1->Modello(), &fw::ui::DataSetModel::currentChanged, this,
            [this] { fw::ui::eseguiProtetto([this] { aggiorna(); }); });
    colonneDellaLista();
}

// What the query tool opened from the grid (F8) works with, as from any
// other grid: the company, the user's folders and the settings file.
void TAllegatiView::perIlQueryTool()
{
    TTabXForm& t = *m_form->PTabX;
    // The value cached at start-up, else the user's parameter.
    auto parametro = [&t](const QString& Cache, const QString& Nome) {
        const QString v = t.GetV(Cache);
        return v.isEmpty() ? t.CaricaParametro(Nome) : v;
    };
    DGXGrid1->SezioneImpostazioni = t.GetDitta();
    DGXGrid1->DirectoryBin = parametro(QStringLiteral("BinDir"), QStringLiteral("Directory bin"));
    // The scratch tables of the query go to the work folder: the user's
    // folder for temporary tables when he has no work folder of his own.
    QString lavoro = t.CaricaParametro(QStringLiteral("Directory di lavoro"));
    if (lavoro.isEmpty()) lavoro = parametro(QStringLiteral("TempDir"), QStringLiteral("Directory tabelle temporanee"));
    if (lavoro.isEmpty()) lavoro = DGXGrid1->DirectoryBin;
    DGXGrid1->DirectoryLavoro = lavoro;
    DGXGrid1->FileImpostazioni = fw::platform::windowsFolder() + QStringLiteral("/quindal.ini");
}

void TAllegatiView::listaDaAprire()
{
    if (DGXGrid1) DGXGrid1->SQLIniziale = m_form->SQLIniziale;
}

// The FILE column shows the file name only, wherever the layout puts it;
// FILEUTENTE the whole path as this platform writes it.
void TAllegatiView::colonneDellaLista()
{
    fw::ui::DataSetModel* m = DGXGrid1->Modello();
    for (int c = 0; c < m->columnCount(); ++c) {
        fw::Field* f = m->fieldAt(c);
        const QString nome = f ? f->fieldName().toUpper() : QString();
        auto* prima = dynamic_cast<NomeFileDelegate*>(DGXGrid1->itemDelegateForColumn(c));
        auto* testo = nome == QLatin1String("FILE")         ? &TAllegatiForm::NomeVisualizzato
                      : nome == QLatin1String("FILEUTENTE") ? &TAllegatiForm::PercorsoLocale
                                                            : nullptr;
        if (prima && prima->testo() == testo) continue;
        if (prima) {
            DGXGrid1->setItemDelegateForColumn(c, nullptr);
            prima->deleteLater();
        }
        if (testo) DGXGrid1->setItemDelegateForColumn(c, new NomeFileDelegate(testo, DGXGrid1));
    }
}

// Before the grid applies a stored layout: the fourth column is made wider.
void TAllegatiView::TableAllegatiAfterOpen()
{
    QHeaderView* h = DGXGrid1->horizontalHeader();
    if (h->count() > TAllegatiForm::ColonnaLarga)
        h->resizeSection(h->logicalIndex(TAllegatiForm::ColonnaLarga), TAllegatiForm::LarghezzaColonnaLarga);
}

void TAllegatiView::aggiorna()
{
    m_aggiornando = true;
    TAllegatiForm& f = *m_form;
    Notebook1->setCurrentWidget(f.Pagina == TAllegatiForm::TPagina::Consultazione ? PaginaConsultazione
                                                                                  : PaginaInserimento);
    DGXGrid1->setEnabled(f.GrigliaAbilitata);
    fw::DataSet& lista = f.TableAllegati;
    const bool riga = lista.active() && !lista.isEmpty();
    DBEditNRiga->setText(riga ? lista.fieldByName(QStringLiteral("NRIGA"))->asString() : QString());
    DBNomeFile->setText(riga ? lista.fieldByName(QStringLiteral("FILE"))->asString() : QString());
    const QString note = riga ? lista.fieldByName(QStringLiteral("NOTE"))->asString() : QString();
    if (DBMemoNote->toPlainText() != note) DBMemoNote->setPlainText(note);
    EditFile->setText(f.EditFile);
    EditNRiga->setText(f.EditNRiga);
    if (EditNomeFile->text() != f.EditNomeFile) EditNomeFile->setText(f.EditNomeFile);
    if (MemoNote->toPlainText() != f.MemoNote) MemoNote->setPlainText(f.MemoNote);
    m_aggiornando = false;
}

void TAllegatiView::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!m_posizioneCaricata) {
        m_posizioneCaricata = true;
        fw::ui::eseguiProtetto([this] { m_form->FormActivate(); });
    }
}

void TAllegatiView::closeEvent(QCloseEvent* e)
{
    fw::ui::eseguiProtetto([this] { m_form->FormClose(); });
    e->accept();
}
