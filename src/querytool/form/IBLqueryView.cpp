#include "querytool/form/IBLqueryView.h"
#include "querytool/form/IBLquery.h"
#include "querytool/form/DialoghiCondizioni.h"
#include "querytool/form/DialoghiTabelle.h"
#include "querytool/dialogs/SceltaFont.h"
#include "querytool/dialogs/RigaBottoni.h"
#include "foundation/MemDS.h"
#include "foundation/QyxClass.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/ui/DataSetModel.h"
#include "fw/ui/LetturaCompleta.h"
#include "fw/ui/Avanzamento.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Protetto.h"
#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>

namespace {

// Background of a definition row by its role code.
QColor coloreRuolo(int Mostra, const QPalette& p)
{
    switch (Mostra) {
    case 1: return p.color(QPalette::Window);
    case 5: return QColor(128, 128, 128);
    case 6: return QColor(0, 255, 255);
    case 3: case 9: return QColor(255, 0, 0);
    case 8: return QColor(255, 255, 0);
    case 4: case 7: return QColor(255, 0, 255);
    default: return p.color(QPalette::Base);
    }
}

class DelegatoDefinizione : public QStyledItemDelegate {
public:
    DelegatoDefinizione(TIBLQueryForm& f, QObject* p) : QStyledItemDelegate(p), m_form(f) {}
    void paint(QPainter* pt, const QStyleOptionViewItem& opt, const QModelIndex& i) const override
    {
        auto* m = static_cast<const fw::ui::DataSetModel*>(i.model());
        const int phys = m->physicalRow(i.row());
        const int mostra = phys < 0 ? 0 : m_form.TabIntTmp->recordFieldValue(phys, 2).toInt();
        pt->fillRect(opt.rect, coloreRuolo(mostra, opt.palette));
        if (opt.state & QStyle::State_HasFocus) pt->fillRect(opt.rect, QColor(0, 0, 128, 60));
        pt->setPen(Qt::black);
        pt->drawText(opt.rect.adjusted(2, 2, -2, 0), Qt::AlignLeft | Qt::AlignTop, i.data(Qt::DisplayRole).toString());
    }
private:
    TIBLQueryForm& m_form;
};

// An answer column's width in pixels for a display width of Dim characters:
// text by the font's average character, numbers and dates by their digits
// (wider than the average), never narrower than its title; cell margins on top.
int larghezzaCarattere(const fw::Field* f, const QFontMetrics& fm)
{
    return f && !fw::isTextType(f->dataType()) && !f->isBlob() ? fm.horizontalAdvance(QLatin1Char('0'))
                                                                : fm.averageCharWidth();
}

int margineCella(const QWidget* w)
{
    return 2 * (w->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1) + 6;
}

int larghezzaColonna(const QTableView* Griglia, const fw::Field* f, const TColonnaRisposta& c)
{
    const QFontMetrics fm(Griglia->font());
    const QFontMetrics titoli(Griglia->horizontalHeader()->font());
    const int testo = c.Dim * larghezzaCarattere(f, fm);
    const int titolo = titoli.horizontalAdvance(c.Titolo)
                       + 2 * Griglia->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, Griglia) + 4;
    return std::max(testo + margineCella(Griglia), titolo);
}

// The display width in characters of a column the person made that wide.
int dimDaLarghezza(const QTableView* Griglia, const fw::Field* f, int Pixel)
{
    const QFontMetrics fm(Griglia->font());
    return std::max(1, (Pixel - margineCella(Griglia)) / std::max(1, larghezzaCarattere(f, fm)));
}

QPushButton* bottone(const char* testo, QLayout* l)
{
    auto* b = new QPushButton(QString::fromUtf8(testo));
    l->addWidget(b);
    return b;
}

// Runs a command of the form: an error (a server error too) is told in one
// Italian box and never leaves the handler.
template <class F>
void protetto(F&& f)
{
    fw::ui::eseguiProtetto(std::forward<F>(f));
}

// A command that may take a while: the busy cursor for its length.
template <class F>
void protettoLungo(F&& f)
{
    fw::ui::eseguiProtetto([&] {
        fw::ui::CursoreAttesa attesa;
        f();
    });
}

} // namespace

TModelloRisposta::TModelloRisposta(TIBLQueryForm& Form, QObject* Parent) : QAbstractTableModel(Parent), m_form(Form) {}

void TModelloRisposta::aggiorna()
{
    beginResetModel();
    m_colonne.clear();
    for (int i = 0; i < m_form.Colonne.size(); ++i) {
        const TColonnaRisposta& c = m_form.Colonne[i];
        const fw::Field* f = c.Campo < m_form.TabRispTmp->fieldCount() ? m_form.TabRispTmp->field(c.Campo) : nullptr;
        if (c.Vis) m_colonne << Mostrata{i, c.Campo, c.Titolo, f ? f->fieldName() : QString()};
    }
    m_righe = m_form.TabRispTmp->active() ? m_form.TabRispTmp->visibleRecords() : QVector<int>();
    endResetModel();
}

bool TModelloRisposta::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_form.TabRispTmp->active() && !m_form.TabRispTmp->allFetched();
}

void TModelloRisposta::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    if (!fw::ui::eseguiProtetto([this] { m_form.TabRispTmp->fetchMore(256); })) return;
    righeLette();
}

void TModelloRisposta::leggiTutto()
{
    if (!canFetchMore()) return;
    // Stopped or failed half way: the rows read so far are shown all the same.
    fw::ui::eseguiProtetto([this] { fw::ui::leggiFinoInFondo(*m_form.TabRispTmp); });
    righeLette();
}

void TModelloRisposta::righeLette()
{
    const QVector<int> righe = m_form.TabRispTmp->visibleRecords();
    if (righe.size() <= m_righe.size()) return;
    beginInsertRows(QModelIndex(), int(m_righe.size()), int(righe.size()) - 1);
    m_righe = righe;
    endInsertRows();
}

int TModelloRisposta::rowCount(const QModelIndex&) const { return int(m_righe.size()); }
int TModelloRisposta::columnCount(const QModelIndex&) const { return int(m_colonne.size()); }
const TModelloRisposta::Mostrata* TModelloRisposta::mostrata(int Colonna) const
{
    return Colonna >= 0 && Colonna < m_colonne.size() ? &m_colonne[Colonna] : nullptr;
}
int TModelloRisposta::colonna(int Colonna) const
{
    const Mostrata* m = mostrata(Colonna);
    return m ? m->Indice : -1;
}
int TModelloRisposta::record(int Riga) const { return m_righe.value(Riga, -1); }
int TModelloRisposta::campo(int Colonna) const
{
    const Mostrata* m = mostrata(Colonna);
    return m ? m->Campo : -1;
}
QString TModelloRisposta::nomeCampo(int Colonna) const
{
    const Mostrata* m = mostrata(Colonna);
    return m ? m->Nome : QString();
}

QVariant TModelloRisposta::data(const QModelIndex& i, int role) const
{
    if (!i.isValid() || i.row() >= m_righe.size()) return {};
    const int f = campo(i.column());
    if (f < 0 || f >= m_form.TabRispTmp->fieldCount()) return {};
    const fw::Field* campo = m_form.TabRispTmp->field(f);
    // One line per row: line breaks of a text show as blanks.
    if (role == Qt::DisplayRole)
        return SostituisciACapo(m_form.TestoValore(f, m_form.TabRispTmp->recordFieldValue(m_righe[i.row()], f)));
    if (role == Qt::TextAlignmentRole)
        return fw::isFloatType(campo->dataType()) && m_form.Motore->TipoRaggruppamento(f) != 0
                   ? QVariant(Qt::AlignRight | Qt::AlignTop)
                   : QVariant(Qt::AlignLeft | Qt::AlignTop);
    return {};
}

QVariant TModelloRisposta::headerData(int s, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return s + 1;
    const Mostrata* m = mostrata(s);
    return m ? QVariant(m->Titolo) : QVariant();
}

TIBLQueryView::TIBLQueryView(TIBLQueryForm& Form, QWidget* Parent) : QDialog(Parent), m_form(Form)
{
    setWindowTitle(Form.Caption());
    resize(820, 560);
    auto* radice = new QVBoxLayout(this);

    // Definition view.
    m_panDef = new QWidget(this);
    auto* ld = new QVBoxLayout(m_panDef);
    ld->setContentsMargins(0, 0, 0, 0);
    auto* corpo = new QHBoxLayout;
    DBGrid1 = new QTableView(m_panDef);
    m_modelloDef = new fw::ui::DataSetModel(Form.TabIntTmp.get(), DBGrid1);
    DBGrid1->setModel(m_modelloDef);
    DBGrid1->setItemDelegate(new DelegatoDefinizione(Form, DBGrid1));
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 6);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::SelectedClicked);
    DBGrid1->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);   // double-click
    corpo->addWidget(DBGrid1, 1);
    auto* aiuto = new QVBoxLayout;
    for (const char* t : {"F3 Selez/Deselez", "F4 ins.parentesi", "F5 ins.nome campo", "F6 ins. range",
                          "F7 ins. formule", "F8 Estr.Anni/Mesi", "F9 Editor condiz.", "F10 Ins. valore"})
        aiuto->addWidget(new QLabel(QString::fromUtf8(t)));
    m_f11 = new QLabel(QStringLiteral("F11 Prec."));
    m_f12 = new QLabel(QStringLiteral("F12 Succ."));
    aiuto->addWidget(m_f11);
    aiuto->addWidget(m_f12);
    aiuto->addSpacing(8);
    for (const char* t : {"OPERATORI:", "like, IS NULL", "<, >, =, <>", "AND, OR, NOT", "+,-,*,/", "FORMATO DATE:",
                          "'gg/mm/aaaa'"})
        aiuto->addWidget(new QLabel(QString::fromUtf8(t)));
    aiuto->addStretch();
    corpo->addLayout(aiuto);
    ld->addLayout(corpo, 1);
    auto* bd = new QHBoxLayout;
    QPushButton* seleziona = bottone("&Seleziona Tutto", bd);
    QPushButton* deseleziona = bottone("&Deselez. Tutto", bd);
    QPushButton* aggiungi = bottone("&Aggiungi tabella", bd);
    QPushButton* elimina = bottone("E&limina tabella ", bd);
    QPushButton* avanzate = bottone("Elab. a&vanzate", bd);
    QPushButton* chiudi = bottone("&Chiudi", bd);
    ButtonEseguiQuery = bottone("&Esegui Query", bd);
    m_bottoniDef = {ButtonEseguiQuery, seleziona, deseleziona, aggiungi, elimina, avanzate, chiudi};
    ld->addLayout(bd);
    radice->addWidget(m_panDef, 1);

    // Answer view.
    m_panRisp = new QWidget(this);
    auto* lr = new QVBoxLayout(m_panRisp);
    lr->setContentsMargins(0, 0, 0, 0);
    DBGrid2 = new QTableView(m_panRisp);
    m_modelloRisp = new TModelloRisposta(Form, DBGrid2);
    m_modelloRec = new fw::ui::DataSetModel(Form.TabRecTmp.get(), DBGrid2);
    m_modelloRec->readOnly = true;
    DBGrid2->setModel(m_modelloRisp);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setWordWrap(false);
    DBGrid2->verticalHeader()->setDefaultSectionSize(DBGrid2->fontMetrics().height() + 6);
    DBGrid2->horizontalHeader()->setSectionsMovable(true);
    // A title pressed to drag its column leaves the current cell where it is.
    DBGrid2->horizontalHeader()->setSectionsClickable(false);
    DBGrid2->installEventFilter(this);
    lr->addWidget(DBGrid2, 1);
    auto* etichette = new QHBoxLayout;
    for (const char* t : {"F3: elimina campo", "F4: aspetto base", "F5: raggruppa cifre"}) {
        auto* l = new QLabel(QString::fromUtf8(t));
        etichette->addWidget(l);
        m_etichetteRisp << l;
    }
    etichette->addStretch();
    lr->addLayout(etichette);
    auto* br = new QHBoxLayout;
    QPushButton* font = bottone("Font", br);
    QPushButton* unRecord = bottone("1 Rec.", br);
    QPushButton* somma = bottone("So&mma", br);
    QPushButton* ordina = bottone("&Ord./Tot.", br);
    QPushButton* grafico = bottone("&Grafico", br);
    QPushButton* stampa = bottone("&Stampa", br);
    QPushButton* esporta = bottone("&Esporta", br);
    QPushButton* nrec = bottone("N.Rec.", br);
    QPushButton* ritorna = bottone("&Ritorna a Query", br);
    m_chiudi2 = bottone("&Chiudi", br);
    m_bottoniRisp = {somma, ordina, grafico, stampa, esporta, ritorna, unRecord, m_chiudi2, nrec, font};
    m_bottoniUnRecord = {somma, ordina, esporta, grafico, ritorna};
    lr->addLayout(br);
    radice->addWidget(m_panRisp, 1);

    m_menu = new QMenu(this);
    QAction* prec = m_menu->addAction(QStringLiteral("Precedente"));
    QAction* succ = m_menu->addAction(QStringLiteral("Successiva"));
    QAction* copia = m_menu->addAction(QStringLiteral("Copia Sql nel clipboard"));
    QAction* sommaGr = m_menu->addAction(QStringLiteral("Inserisci somma con raggruppamento corrente"));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_menu->exec(DBGrid1->viewport()->mapToGlobal(p)); });

    // Commands. Those of the answer view act on the row selected in its grid;
    // the ones that run or redraw the answer show the busy cursor (those that
    // open a dialog show it themselves once the dialog is answered).
    auto cmd = [this](QPushButton* b, auto f) { connect(b, &QPushButton::clicked, this, [f] { protetto(f); }); };
    auto cmdLungo = [this](QPushButton* b, auto f) { connect(b, &QPushButton::clicked, this, [f] { protettoLungo(f); }); };
    auto cmdRiga = [this](QPushButton* b, auto f) {
        connect(b, &QPushButton::clicked, this, [this, f] { protetto([&] { allineaCorrente(); f(); }); });
    };
    auto cmdRigaLungo = [this](QPushButton* b, auto f) {
        connect(b, &QPushButton::clicked, this, [this, f] { protettoLungo([&] { allineaCorrente(); f(); }); });
    };
    cmd(seleziona, [this] { m_form.ButtonSelezionaTuttoClick(); });
    cmd(deseleziona, [this] { m_form.ButtonDeselezionaTuttoClick(); });
    cmd(aggiungi, [this] { m_form.ButtonAggiungiTClick(); });
    cmd(elimina, [this] { m_form.ButtonEliminaTClick(); });
    cmd(avanzate, [this] { m_form.ButtonElabAvanzateClick(); });
    // A statement the server refuses: the engine's own message, the server's text below it.
    cmdLungo(ButtonEseguiQuery, [this] {
        try {
            m_form.ButtonEseguiInterrogazioneClick();
        } catch (const fw::DbError& e) {
            fw::ui::Messages::error(TIBFQuerForm::MessaggioSintassi() + QStringLiteral("\n\n") + e.message());
        }
    });
    cmd(chiudi, [this] { this->chiudi(); });
    cmd(m_chiudi2, [this] { this->chiudi(); });
    cmdRigaLungo(ritorna, [this] { m_form.ButtonRitornaQueryClick(); });
    cmdRiga(ordina, [this] { m_form.ButtonOrdinaClick(); });
    cmdRigaLungo(nrec, [this] { m_form.ButtonNumeroRecordClick(); });
    cmdRigaLungo(unRecord, [this] { m_form.ButtonCappottaClick(); });
    cmdRiga(somma, [this] { if (m_form.SommaRisposta) m_form.SommaRisposta(); });
    cmdRiga(grafico, [this] { if (m_form.Grafico) m_form.Grafico(); });
    cmdRiga(stampa, [this] { if (m_form.Stampa) m_form.Stampa(); });
    cmdRiga(esporta, [this] { if (m_form.Esporta) m_form.Esporta(); });
    cmdRiga(font, [this] {
        QFont f = DBGrid2->font();
        QColor colore = m_form.ColoreFontRisposta;
        if (!ScegliFont(this, f, colore)) return;
        fw::ui::CursoreAttesa attesa;
        DBGrid2->setFont(f);
        DBGrid2->horizontalHeader()->setFont(f);
        QPalette p = DBGrid2->palette();
        p.setColor(QPalette::Text, colore);
        DBGrid2->setPalette(p);
        m_form.FontRisposta = f;
        m_form.ColoreFontRisposta = colore;
        m_form.FontRispostaScelto = true;
        m_form.LayoutStampaCorrente = false;
        aggiorna();
    });
    // A chained step runs the query and stores its answer.
    connect(prec, &QAction::triggered, this, [this] { protettoLungo([this] { if (m_form.Precedente1Click()) accept(); }); });
    connect(succ, &QAction::triggered, this, [this] { protettoLungo([this] { m_form.Successiva1Click(); }); });
    connect(copia, &QAction::triggered, this, [this] { protetto([this] { m_form.CopiaSqlnelclipboard1Click(); }); });
    connect(sommaGr, &QAction::triggered, this,
            [this] { protetto([this] { m_form.Inseriscisommaconraggruppamentocorrente1Click(); }); });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        if (!m_aggiornando && i.isValid()) m_modelloDef->moveToRow(i.row());
    });
    connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int da, int a) {
        if (m_aggiornando || DBGrid2->model() != m_modelloRisp) return;
        const int cDa = m_modelloRisp->colonna(da), cA = m_modelloRisp->colonna(a);
        protettoLungo([&] { m_form.ColonnaSpostata(cDa, cA); });
    });
    connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int s, int, int nuova) {
        if (m_aggiornando || DBGrid2->model() != m_modelloRisp) return;
        const int c = m_modelloRisp->colonna(s);
        if (c >= 0 && c < m_form.Colonne.size()) m_form.Colonne[c].Dim = dimDaLarghezza(DBGrid2, m_form.TabRispTmp->field(m_form.Colonne[c].Campo), nuova);
    });

    // The definition and answer dialogs of a form that a person sees.
    InstallaDialoghiCondizioni(Form, this);
    InstallaDialoghiTabelle(Form);
    if (!Form.Dialoghi.MostraMemo)
        Form.Dialoghi.MostraMemo = [this](const QStringList& memo) {
            QDialog d(this);
            d.setWindowTitle(QStringLiteral("SQL"));
            auto* l = new QVBoxLayout(&d);
            auto* t = new QPlainTextEdit(memo.join(QLatin1Char('\n')), &d);
            l->addWidget(t);
            auto* ok = new QPushButton(QStringLiteral("Ok"), &d);
            l->addWidget(ok);
            connect(ok, &QPushButton::clicked, &d, [&] { t->selectAll(); d.accept(); });
            InvioSoloSu(&d, ok);
            d.resize(600, 400);
            return d.exec() == QDialog::Accepted;
        };

    // The query window has no OK: Enter, which ends a typed condition,
    // presses none of its buttons.
    InvioSoloSu(this, nullptr);
    Form.OnCambiamento = [this] { aggiorna(); };
    aggiorna();
}

TIBLQueryView::~TIBLQueryView()
{
    m_form.OnCambiamento = nullptr;
}

void TIBLQueryView::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    protettoLungo([this] { m_form.FormActivate(); });
}

void TIBLQueryView::chiudi()
{
    if (m_form.ButtonChiudiClick()) accept();
}

void TIBLQueryView::reject()
{
    protetto([this] { chiudi(); });
}

void TIBLQueryView::SettaggioControlli()
{
    for (QPushButton* b : m_bottoniRisp) b->setEnabled(m_panRisp->isVisibleTo(this));
    for (QPushButton* b : m_bottoniDef) b->setEnabled(m_panDef->isVisibleTo(this));
}

// The answer grid's current cell, kept while the one-row view is shown: its
// row and the field it shows (read from the model, which still lists the
// columns as the grid shows them).
void TIBLQueryView::ricordaCella()
{
    const QModelIndex i = DBGrid2->currentIndex();
    if (DBGrid2->model() == m_modelloRisp && i.isValid())
        m_cellaRisposta = {i.row(), i.column(), m_modelloRisp->nomeCampo(i.column())};
}

// Puts the current cell back after a redraw (a model reset loses it, and the
// keys act on it), on the same row and column as far as they still exist.
void TIBLQueryView::ripristinaCella(QTableView* Griglia, int Riga, int Colonna)
{
    QAbstractItemModel* m = Griglia->model();
    if (!m) return;
    while (Riga >= m->rowCount() && m->canFetchMore(QModelIndex())) m->fetchMore(QModelIndex());
    if (m->rowCount() == 0 || m->columnCount() == 0) return;
    const QModelIndex i = m->index(std::clamp(Riga, 0, m->rowCount() - 1), std::clamp(Colonna, 0, m->columnCount() - 1));
    Griglia->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    // The rows in sight are the current one's, wherever the grid was scrolled before.
    Griglia->scrollTo(i);
}

// The answer's current record is the row selected in the grid, so that every
// command of the answer view acts on it.
void TIBLQueryView::allineaCorrente()
{
    if (!m_form.VistaRisposta || DBGrid2->model() != m_modelloRisp || !m_form.TabRispTmp->active()) return;
    const QModelIndex i = DBGrid2->currentIndex();
    const int rec = i.isValid() ? m_modelloRisp->record(i.row()) : -1;
    if (rec >= 0 && rec != m_form.TabRispTmp->currentIndex()) m_form.TabRispTmp->moveToRecord(rec);
}

void TIBLQueryView::aggiorna()
{
    ricordaCella();
    // A new run opens its answer on its first row: the old answer's row
    // means nothing in it, and going back to it would read the new answer
    // down to there. A redraw of the same answer keeps its cell.
    if (m_form.VistaRisposta && m_form.Esecuzioni != m_esecuzioneMostrata) {
        m_cellaRisposta = Cella();
        m_esecuzioneMostrata = m_form.Esecuzioni;
    }
    const QModelIndex primaDef = DBGrid1->currentIndex();
    m_aggiornando = true;
    const bool risposta = m_form.VistaRisposta;
    // The models before the panels: a panel shown lays its grid out, and the
    // grid asks its model for titles and rows at once.
    if (risposta) {
        m_modelloRisp->aggiorna();
        if (m_form.VistaUnRecord) m_modelloRec->reset();
    }
    m_panDef->setVisible(!risposta);
    m_panRisp->setVisible(risposta);
    m_f11->setVisible(m_form.PrecedenteEsiste);
    m_f12->setVisible(m_form.SuccessivaEsiste);
    if (risposta) {
        // Rows as tall as the grid's font, whichever the person chose.
        DBGrid2->verticalHeader()->setDefaultSectionSize(QFontMetrics(DBGrid2->font()).height() + 6);
        if (m_form.VistaUnRecord) {
            DBGrid2->setModel(m_modelloRec);
            DBGrid2->setColumnWidth(0, 27 * 7);
            DBGrid2->setColumnWidth(1, std::max(100, (DBGrid2->width() - 270) / 8 + 1) * 7);
            ripristinaCella(DBGrid2, 0, 1);
        } else {
            DBGrid2->setModel(m_modelloRisp);
            // The model lists the columns in the form's order, a moved one
            // already in its new place: the header shows them as they come,
            // not moved a second time by the drag that moved them.
            QHeaderView* titoli = DBGrid2->horizontalHeader();
            for (int l = 0; l < titoli->count(); ++l)
                if (titoli->visualIndex(l) != l) titoli->moveSection(titoli->visualIndex(l), l);
            int s = 0;
            for (const TColonnaRisposta& c : m_form.Colonne)
                if (c.Vis) DBGrid2->setColumnWidth(s++, larghezzaColonna(DBGrid2, m_form.TabRispTmp->field(c.Campo), c));
            // The current cell stays on its field wherever that field went
            // (a moved column); a field no longer shown leaves it in place.
            int colonna = m_cellaRisposta.Colonna;
            for (int c = 0; c < m_modelloRisp->columnCount(); ++c)
                if (!m_cellaRisposta.Campo.isEmpty() && m_modelloRisp->nomeCampo(c) == m_cellaRisposta.Campo) colonna = c;
            ripristinaCella(DBGrid2, m_cellaRisposta.Riga, colonna);
        }
        m_chiudi2->setVisible(m_form.SecondoChiudi);
        for (QPushButton* b : m_bottoniUnRecord) b->setVisible(!m_form.VistaUnRecord);
        for (QLabel* l : m_etichetteRisp) l->setVisible(!m_form.VistaUnRecord);
    } else {
        const QFontMetrics fm(DBGrid1->font());
        // "Nome" as wide as the longest name in the rows (drawn 2 pixels in
        // from each side), never narrower than 22 average characters.
        int nome = 22 * fm.averageCharWidth() + 8;
        for (const TRigaDefinizione& r : LeggiRighe(*m_form.TabIntTmp))
            nome = std::max(nome, fm.horizontalAdvance(r.Nome) + 8);
        DBGrid1->setColumnWidth(0, nome);
        DBGrid1->setColumnWidth(1, 3 * fm.averageCharWidth() + 8);
        DBGrid1->setColumnWidth(2, std::max(32, (DBGrid1->width() - 230) / 8 + 1) * fm.averageCharWidth());
        const int r = m_modelloDef->rowOfCurrent();
        if (r >= 0) ripristinaCella(DBGrid1, r, primaDef.isValid() ? primaDef.column() : 2);
    }
    SettaggioControlli();
    m_aggiornando = false;
}

bool TIBLQueryView::eventFilter(QObject* o, QEvent* e)
{
    // A double-click on a definition row does what F3 does, on the row
    // clicked (the press that made it current may have renewed the model's
    // indexes, so the view's own double-click signal cannot be relied on).
    if (o == DBGrid1->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        auto* m = static_cast<QMouseEvent*>(e);
        const QModelIndex i = DBGrid1->indexAt(m->position().toPoint());
        if (m->button() != Qt::LeftButton || !i.isValid()) return QDialog::eventFilter(o, e);
        m_modelloDef->moveToRow(i.row());
        protetto([this] { m_form.DBGrid1DblClick(); });
        return true;
    }
    if (e->type() != QEvent::KeyRelease && e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const int t = k->key();
    if (t == Qt::Key_F11 || t == Qt::Key_F12) {
        if (e->type() == QEvent::KeyRelease && !m_form.VistaRisposta) {
            if (t == Qt::Key_F11 && m_f11->isVisible()) protettoLungo([this] { if (m_form.Precedente1Click()) accept(); });
            if (t == Qt::Key_F12 && m_f12->isVisible()) protettoLungo([this] { m_form.Successiva1Click(); });
        }
        return true;
    }
    // Ctrl+End goes to the answer's last row, not to the last of the rows
    // read so far: the rest is read first, then the grid moves as usual.
    if (o == DBGrid2 && e->type() == QEvent::KeyPress && t == Qt::Key_End && (k->modifiers() & Qt::ControlModifier)
        && DBGrid2->model() == m_modelloRisp) {
        m_modelloRisp->leggiTutto();
        return QDialog::eventFilter(o, e);
    }
    if (t < Qt::Key_F3 || t > Qt::Key_F10) return QDialog::eventFilter(o, e);
    if (e->type() == QEvent::KeyPress) return true;   // acted on at release
    if (o == DBGrid1) {
        protetto([&] { m_form.DBGrid1KeyUp(t); });
        if (m_form.InModifica()) {
            const QModelIndex i = m_modelloDef->index(m_modelloDef->rowOfCurrent(), 2);
            DBGrid1->setCurrentIndex(i);
            DBGrid1->edit(i);
            // The editor opens with its text selected: the parenthesis just
            // put in front would go with the first key typed. The caret
            // stands at the end, where the person goes on writing.
            if (auto* editor = qobject_cast<QLineEdit*>(DBGrid1->indexWidget(i))) {
                editor->deselect();
                editor->end(false);
            }
        }
        return true;
    }
    if (o == DBGrid2) {
        const int c = DBGrid2->model() == m_modelloRisp ? m_modelloRisp->colonna(DBGrid2->currentIndex().column()) : -1;
        protettoLungo([&] {
            allineaCorrente();
            m_form.DBGrid2KeyUp(t, c);
        });
        return true;
    }
    return QDialog::eventFilter(o, e);
}
