/*
 * Builds the view side of the data-aware grid: a table view over a dataset model whose header
 * captions and cell backgrounds come from the grid's own column list, a context menu of search and
 * layout commands, and the binding to a query, a table or an in-memory dataset. SetSorgenteDati
 * wraps the dataset's before-open and after-open handlers so that each open first runs the host's
 * handler and then the grid's sort and title colouring; staccaDataSet hands them back. A model
 * reset realigns the column list with the fields, and header moves and resizes copy the view back
 * into it. Slots run through protetto, so a failure is reported in a box instead of escaping Qt's
 * event loop.
 */
#include "foundation/grid/DGXGrid.h"
#include "foundation/Editdat1.h"
#include "foundation/MemDS.h"
#include "foundation/grid/Colori.h"
#include "foundation/grid/RDGXGrid.h"
#include "foundation/grid/RadioGroup.h"
#include "foundation/grid/VistaDataSet.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/ui/Avanzamento.h"
#include "fw/db/Table.h"
#include "fw/ui/ColonneGriglia.h"
#include "fw/ui/DataSetModel.h"
#include "fw/ui/LetturaCompleta.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Protetto.h"
#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

namespace {

// Shared by every grid: a function-local static exists before the first registration, and
// RegistraApriQuery called on any grid sets it for all of them.
TApriQueryGriglia& apriQuery()
{
    static TApriQueryGriglia f;
    return f;
}

// The same shared pattern for the dialog runner. While it is empty, eseguiDialogo falls back to
// exec().
std::function<void(QDialog&)>& esecuzioneDialogo()
{
    static std::function<void(QDialog&)> f;
    return f;
}

} // namespace

// The model of the grid: captions and colours come from the grid's columns.
class ModelloGriglia : public fw::ui::DataSetModel {
public:
    explicit ModelloGriglia(TDGXGrid* g) : fw::ui::DataSetModel(nullptr, g), m_grid(g) {}
    // Horizontal captions and title backgrounds come from the matching TColonnaGriglia. A
    // ColoreTitolo of -1 returns an empty QVariant, so the style's default title colour is used.
    // Vertical headers and all other roles go to the base model.
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::BackgroundRole)) {
            if (const TColonnaGriglia* c = colonna(section)) {
                if (role == Qt::DisplayRole) return c->Titolo;
                if (c->ColoreTitolo >= 0) return ColoreQt(c->ColoreTitolo);
                return QVariant();
            }
        }
        return fw::ui::DataSetModel::headerData(section, o, role);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only a non-zero Colore paints the cell; 0 leaves the base model's background.
        if (role == Qt::BackgroundRole && index.isValid())
            if (const TColonnaGriglia* c = colonna(index.column()); c && c->Colore != 0) return ColoreQt(c->Colore);
        return fw::ui::DataSetModel::data(index, role);
    }
private:
    // Maps a model column to the grid's column by field name. The comparison ignores case because
    // m_colonne holds upper-case names and the fields may not. Returns null for a column the list
    // does not contain yet.
    const TColonnaGriglia* colonna(int logica) const
    {
        fw::Field* f = fieldAt(logica);
        if (!f) return nullptr;
        for (const TColonnaGriglia& c : m_grid->m_colonne)
            if (c.NomeCampo.compare(f->fieldName(), Qt::CaseInsensitive) == 0) return &c;
        return nullptr;
    }
    TDGXGrid* m_grid;
};

// ---------------------------------------------------------------- life

TDGXGrid::TDGXGrid(QWidget* Owner) : QTableView(Owner)
{
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] { protetto(&TDGXGrid::EseguiRicerca); });
    m_model = new ModelloGriglia(this);
    setModel(m_model);
    CollegaVistaDataSet(this, m_model);
    // After each model reset the column list is matched against the new fields and applied to the
    // header.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { protetto(&TDGXGrid::allineaColonne); });
    // m_colonnaCorrente keeps the display index, not the model column, because m_colonne is in
    // display order and ColonnaCorrente indexes it directly.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        if (i.isValid()) m_colonnaCorrente = horizontalHeader()->visualIndex(i.column());
    });
    QHeaderView* h = horizontalHeader();
    h->setSectionsMovable(true);
    h->setHighlightSections(false);
    // This filter on the header's viewport is what turns a double-click on a title into
    // DblClickTitolo.
    h->viewport()->installEventFilter(this);
    // Moves and resizes made by the user are copied back into m_colonne, so SalvaAspettoGriglia
    // stores what is on screen. The moves applicaColonne makes itself are ignored through
    // m_applicando.
    connect(h, &QHeaderView::sectionMoved, this, [this] { protetto(&TDGXGrid::leggiColonneDallaVista); });
    connect(h, &QHeaderView::sectionResized, this, [this] { protetto(&TDGXGrid::leggiColonneDallaVista); });
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setWordWrap(false);   // one line per row: a long text ends in "…" within its cell
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// Stops the timer and restores the dataset's handlers before the model lets the dataset go. The
// dataset may outlive the grid, and the wrapped handlers capture this grid.
TDGXGrid::~TDGXGrid()
{
    m_timer->stop();
    staccaDataSet();
    m_model->setDataSet(nullptr);
}

// Must come after PopupMenu is set: costruisciMenu appends to the host's menu only if it exists at
// this point, and it builds the menu only once.
void TDGXGrid::Loaded()
{
    costruisciMenu();
    m_ordine.Azzera();
}

void TDGXGrid::RegistraApriQuery(TApriQueryGriglia f) { apriQuery() = std::move(f); }
bool TDGXGrid::QueryRegistrata() { return bool(apriQuery()); }
void TDGXGrid::SetEsecuzioneDialogo(std::function<void(QDialog&)> f) { esecuzioneDialogo() = std::move(f); }

void TDGXGrid::eseguiDialogo(QDialog& d)
{
    if (esecuzioneDialogo()) {
        esecuzioneDialogo()(d);
        return;
    }
    const QString p = QGuiApplication::platformName();
    if (p == QLatin1String("offscreen") || p == QLatin1String("minimal")) return;   // nobody to answer
    d.exec();
}

void TDGXGrid::costruisciMenu()
{
    if (m_menu) return;
    // With a host menu, the grid's items follow a separator inside it; otherwise the grid creates
    // and owns its menu (m_menuProprio).
    if (PopupMenu) {
        m_menu = PopupMenu;
        m_menu->addSeparator();
    } else {
        m_menu = m_menuProprio = new QMenu(this);
    }
    // Each item is added to the widget, so its shortcut works while the grid or a child has focus,
    // and also to the menu. m_voci keeps the creation order, which AbilitaVociMenu relies on:
    // index 3 is Query.
    auto voce = [this](const QString& testo, const QKeySequence& tasto, void (TDGXGrid::*azione)()) {
        auto* a = new QAction(testo, this);
        if (!tasto.isEmpty()) {
            a->setShortcut(tasto);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        if (azione) connect(a, &QAction::triggered, this, [this, azione] { protetto(azione); });
        addAction(a);
        m_menu->addAction(a);
        m_voci << a;
        return a;
    };
    voce(QStringLiteral("Ricerca su campo Corrente"), QKeySequence(Qt::Key_F5), &TDGXGrid::RicercaCampoCorrente);
    voce(QStringLiteral("Annulla ricerca"), QKeySequence(Qt::Key_F6), &TDGXGrid::AnnullaRicerca);
    // The F7 item has no action and starts hidden and disabled. It still takes index 2 in m_voci
    // and a place among the menu's last actions.
    QAction* f7 = voce(QStringLiteral("Ricerca su chiave "), QKeySequence(Qt::Key_F7), nullptr);
    f7->setVisible(false);
    f7->setEnabled(false);
    voce(QStringLiteral("Query"), QKeySequence(Qt::Key_F8), &TDGXGrid::Query);
    voce(QStringLiteral("Dimezza larghezza colonna"), QKeySequence(Qt::Key_F9), &TDGXGrid::DimezzaLarghezzaColonna);
    voce(QStringLiteral("Personalizza Griglia"), QKeySequence(), &TDGXGrid::PersonalizzaGriglia);
    // The host's own handlers were connected first, so they run first.
    connect(m_menu, &QMenu::aboutToShow, this, [this] { protetto(&TDGXGrid::AbilitaVociMenu); });
    // The view reports right-clicks in viewport coordinates, so the position is mapped from the
    // viewport to the screen.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { protetto([this, p] { m_menu->popup(viewport()->mapToGlobal(p)); }); });
    // Sets the items' state once now; aboutToShow and activeChanged refresh it later.
    AbilitaVociMenu();
}

void TDGXGrid::AbilitaVociMenu()
{
    if (!m_menu) return;
    const bool aperto = m_ds && m_ds->active();
    const QList<QAction*> tutte = m_menu->actions();
    // The grid's six items are the last actions of the menu, and this loop sets the last five by
    // whether the dataset is open. Example: 3 host items, a separator and 6 grid items make 10
    // actions; i runs from 5 to 9, and F5 at index 4 keeps its state.
    for (int i = qMax(0, int(tutte.size()) - 5); i < tutte.size(); ++i) tutte[i]->setEnabled(aperto);
    // The table name is derived again from the query text each time, because searches and sorts
    // change that text.
    if (m_query) m_nomeTabella = NomeTabellaDaSQL(m_query->sql().lines().join(QLatin1Char(' ')));
    // Query (m_voci[3]) is also disabled for a query or in-memory grid whose table name is
    // unknown, and whenever no query tool is registered. These lines only disable; the loop above
    // has already enabled or disabled it.
    if (m_voci.size() > 3) {
        QAction* query = m_voci[3];
        if ((TipoTabella == 0 || TipoTabella == 2) && m_nomeTabella.isEmpty()) query->setEnabled(false);
        if (!QueryRegistrata()) query->setEnabled(false);
    }
}

// ---------------------------------------------------------------- dataset

void TDGXGrid::SetSorgenteDati(fw::DataSet* Dataset)
{
    // Restores the previous dataset's handlers before taking the new one, so switching datasets
    // does not chain this grid's wrappers into another dataset.
    staccaDataSet();
    m_ds = Dataset;
    // The concrete class sets TipoTabella and the matching typed pointer. Any other kind of
    // dataset leaves the grid unbound.
    if (auto* q = dynamic_cast<fw::Query*>(Dataset)) {
        m_query = q;
        TipoTabella = 0;
    } else if (auto* t = dynamic_cast<fw::Table*>(Dataset)) {
        m_table = t;
        TipoTabella = 1;
    } else if (auto* m = dynamic_cast<TMemoryData*>(Dataset)) {
        m_mem = m;
        TipoTabella = 2;
    } else {
        m_ds = nullptr;
    }
    if (m_ds) {
        // The existing handlers are kept, and ApplicaOrdinamento and ColoraTitoli call them first,
        // so the host's before-open and after-open still run.
        m_beforeOpenTenuto = m_ds->beforeOpen;
        m_afterOpenTenuto = m_ds->afterOpen;
        m_ds->beforeOpen = [this](fw::DataSet&) { ApplicaOrdinamento(); };
        m_ds->afterOpen = [this](fw::DataSet&) { ColoraTitoli(); };
        m_ds->addObserver(this);
    }
    // Empty table names get their defaults before leggiImpostazioni reads the settings row.
    if (TabellaAspettoGriglia.isEmpty()) TabellaAspettoGriglia = QStringLiteral("STOASP1");
    if (TabellaPosizioneFinestre.isEmpty()) TabellaPosizioneFinestre = QStringLiteral("STOPOS1");
    if (TabellaAspettoGriglie.isEmpty()) TabellaAspettoGriglie = QStringLiteral("SETGRID");
    leggiImpostazioni();
    m_model->setDataSet(m_ds);
    AbilitaVociMenu();
}

void TDGXGrid::staccaDataSet()
{
    if (!m_ds) return;
    // The dataset may outlive the grid: give it back its own handlers.
    m_ds->beforeOpen = m_beforeOpenTenuto;
    m_ds->afterOpen = m_afterOpenTenuto;
    m_beforeOpenTenuto.clear();
    m_afterOpenTenuto.clear();
    // Once unregistered, the grid no longer receives activeChanged or dataSetDestroyed.
    m_ds->removeObserver(this);
    m_ds = nullptr;
    m_query = nullptr;
    m_table = nullptr;
    m_mem = nullptr;
}

void TDGXGrid::activeChanged(fw::DataSet*) { AbilitaVociMenu(); }

// The dataset is already gone, so the pointers are dropped without giving back handlers or
// unregistering, as staccaDataSet would do on a live dataset.
void TDGXGrid::dataSetDestroyed(fw::DataSet*)
{
    m_ds = nullptr;
    m_query = nullptr;
    m_table = nullptr;
    m_mem = nullptr;
    m_beforeOpenTenuto.clear();
    m_afterOpenTenuto.clear();
    AbilitaVociMenu();
}

// An in-memory dataset has no database, so its settings need DatabaseImpostazioni.
fw::Database* TDGXGrid::databaseDati() const
{
    if (m_query) return m_query->database();
    if (m_table) return m_table->database();
    return nullptr;
}

fw::Database* TDGXGrid::databaseImpostazioni() const
{
    return DatabaseImpostazioni ? DatabaseImpostazioni : databaseDati();
}

// ---------------------------------------------------------------- columns

int TDGXGrid::larghezzaBase(fw::Field* f) const { return fw::ui::larghezzaColonna(this, f, f->displayLabel()); }

void TDGXGrid::allineaColonne()
{
    // A closed dataset keeps the layout for its next open.
    if (m_model->columnCount() == 0) return;
    QStringList nomi;
    for (int i = 0; i < m_model->columnCount(); ++i) nomi << m_model->fieldAt(i)->fieldName().toUpper();
    QStringList nostri;
    for (const TColonnaGriglia& c : m_colonne) nostri << c.NomeCampo.toUpper();
    // The sorted copies compare only which fields there are; a different order is layout and is
    // kept. Example: model A,B,C against stored C,A,B match, and the stored order stays; model
    // A,B,D rebuilds every column with default widths and labels.
    QStringList a = nomi, b = nostri;
    a.sort();
    b.sort();
    if (a != b) {
        m_colonne.clear();
        for (int i = 0; i < m_model->columnCount(); ++i) {
            fw::Field* f = m_model->fieldAt(i);
            TColonnaGriglia c;
            c.NomeCampo = f->fieldName().toUpper();
            c.Larghezza = larghezzaBase(f);
            c.Titolo = f->displayLabel();
            m_colonne << c;
        }
    }
    applicaColonne();
}

void TDGXGrid::applicaColonne()
{
    QHeaderView* h = horizontalHeader();
    // m_applicando makes leggiColonneDallaVista ignore the sectionMoved and sectionResized signals
    // the moves below emit; otherwise it would read back a half-applied layout.
    m_applicando = true;
    // Entry i goes to visual position i, so positions become fixed from the left. A column the
    // model does not have is skipped.
    for (int i = 0; i < m_colonne.size(); ++i) {
        const int logica = colonnaDelCampo(m_colonne[i].NomeCampo);
        if (logica < 0) continue;
        const int da = h->visualIndex(logica);
        if (da != i) h->moveSection(da, i);
        setColumnHidden(logica, !m_colonne[i].Visibile);
        // A hidden column keeps its stored width, because only visible ones are resized.
        if (m_colonne[i].Visibile) h->resizeSection(logica, m_colonne[i].Larghezza);
    }
    m_applicando = false;
    // The model reads captions and title colours from m_colonne on demand, so this signal makes
    // the header repaint them.
    if (m_model->columnCount() > 0) emit m_model->headerDataChanged(Qt::Horizontal, 0, m_model->columnCount() - 1);
    viewport()->update();
}

void TDGXGrid::leggiColonneDallaVista()
{
    // Runs only when the list and the model have the same number of columns; otherwise the list is
    // not aligned yet and copying would drop entries.
    if (m_applicando || m_colonne.size() != m_model->columnCount()) return;
    QHeaderView* h = horizontalHeader();
    QList<TColonnaGriglia> nuove;
    // Walks the visual positions, so nuove comes out in display order. A hidden column keeps its
    // stored width rather than the size of its hidden section.
    for (int v = 0; v < h->count(); ++v) {
        fw::Field* f = m_model->fieldAt(h->logicalIndex(v));
        if (!f) return;
        for (const TColonnaGriglia& c : m_colonne)
            if (c.NomeCampo == f->fieldName().toUpper()) {
                TColonnaGriglia n = c;
                if (c.Visibile) n.Larghezza = h->sectionSize(h->logicalIndex(v));
                nuove << n;
            }
    }
    // If any name failed to match, the list is left as it was instead of half-updated.
    if (nuove.size() == m_colonne.size()) m_colonne = nuove;
}

int TDGXGrid::colonnaDelCampo(const QString& Campo) const
{
    for (int i = 0; i < m_model->columnCount(); ++i)
        if (m_model->fieldAt(i)->fieldName().compare(Campo, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QList<TColonnaGriglia> TDGXGrid::Colonne() const { return m_colonne; }

// Clamped into the list, because the stored index can exceed a shorter list after a reopen.
// Returns -1 only for an empty list.
int TDGXGrid::ColonnaCorrente() const
{
    if (m_colonne.isEmpty()) return -1;
    return qBound(0, m_colonnaCorrente, int(m_colonne.size()) - 1);
}

// Null for a closed dataset or an out-of-range index; the commands use this as their guard.
fw::Field* TDGXGrid::CampoColonna(int Colonna) const
{
    if (!m_ds || !m_ds->active() || Colonna < 0 || Colonna >= m_colonne.size()) return nullptr;
    return m_ds->findField(m_colonne[Colonna].NomeCampo);
}

void TDGXGrid::SetColonnaCorrente(int Colonna)
{
    if (Colonna < 0 || Colonna >= m_colonne.size()) return;
    m_colonnaCorrente = Colonna;
    const int logica = colonnaDelCampo(m_colonne[Colonna].NomeCampo);
    const QModelIndex ora = currentIndex();
    // Without a current index, the row comes from the model's current record, so the column can be
    // set right after an open.
    const int riga = ora.isValid() ? ora.row() : m_model->rowOfCurrent();
    if (logica >= 0 && riga >= 0)
        selectionModel()->setCurrentIndex(m_model->index(riga, logica), QItemSelectionModel::ClearAndSelect);
}

qint64 TDGXGrid::ColoreTitolo(int Colonna) const
{
    return Colonna >= 0 && Colonna < m_colonne.size() ? m_colonne[Colonna].ColoreTitolo : -1;
}

// ---------------------------------------------------------------- commands

void TDGXGrid::DimezzaLarghezzaColonna()
{
    const int c = ColonnaCorrente();
    if (!CampoColonna(c)) return;
    // Integer halving: a width of 65 becomes 32, and repeated use reaches 0.
    m_colonne[c].Larghezza = m_colonne[c].Larghezza / 2;
    applicaColonne();
}

void TDGXGrid::Query()
{
    // Does nothing while the dataset is closed or no tool is registered, matching the disabled
    // menu item.
    if (!m_ds || !m_ds->active() || !apriQuery()) return;
    apriQuery()(*this);
}

QModelIndex TDGXGrid::moveCursor(CursorAction Azione, Qt::KeyboardModifiers Modificatori)
{
    // Ctrl+End goes to the last row of the data, not of the rows read so far.
    if (Azione == MoveEnd && (Modificatori & Qt::ControlModifier) && m_ds && m_ds->active() && !m_ds->allFetched())
        protetto([this] { fw::ui::leggiFinoInFondo(*m_ds); });
    return QTableView::moveCursor(Azione, Modificatori);
}

bool TDGXGrid::eventFilter(QObject* o, QEvent* e)
{
    if (o == horizontalHeader()->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        auto* m = static_cast<QMouseEvent*>(e);
        const int logica = horizontalHeader()->logicalIndexAt(m->position().toPoint());
        if (logica >= 0) {
            // The logical section is turned into a display index, which is what DblClickTitolo and
            // CampoColonna expect.
            const int colonna = horizontalHeader()->visualIndex(logica);
            const bool ctrl = m->modifiers() & Qt::ControlModifier;
            protetto([this, colonna, ctrl] { DblClickTitolo(colonna, ctrl); });
            // The double-click is consumed, so the header does not handle it as well.
            return true;
        }
    }
    // Key presses in the search dialog's two date editors, and in its text editor while
    // m_gestoriTesto is set, go to tastoRicerca, and its result decides whether the key is eaten.
    // m_dialogo is a QPointer, so a destroyed dialog reads as null.
    if (m_dialogo && e->type() == QEvent::KeyPress
        && (o == m_dialogo->EditData1 || o == m_dialogo->EditData2 || (o == m_dialogo->EditStringa && m_gestoriTesto)))
    {
        bool gestito = false;
        protetto([&] { gestito = tastoRicerca(static_cast<QKeyEvent*>(e)); });
        return gestito;
    }
    return QTableView::eventFilter(o, e);
}

void TDGXGrid::protetto(const std::function<void()>& Comando)
{
    // Nothing may escape through Qt's event handling: a failure is told in a box.
    fw::ui::eseguiProtetto(Comando);
}

// The member-function overload, used by the menu, timer and header connections.
void TDGXGrid::protetto(void (TDGXGrid::*Comando)())
{
    protetto([this, Comando] { (this->*Comando)(); });
}
