/*
 * Dialog that edits the stored column layout of one grid. It loads the rows of Tabella for one
 * situation, user and project into an editable query, shows them in a table view, and writes each
 * row back through an UPDATE keyed on the same codes plus Posizione. The constructor builds the
 * widgets, the transaction, the query and the update object, then calls CaricaGriglia. The colour
 * button changes ColoreColonna of the current row, and Chiudi posts the pending edit and commits.
 * A static, replaceable chooser function can answer the colour prompt in place of the Qt dialog.
 */
#include "foundation/grid/PDGXGrid.h"
#include "foundation/QyxClass.h"
#include "foundation/grid/Colori.h"
#include "foundation/grid/VistaDataSet.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/ui/DataSetModel.h"
#include "fw/ui/Protetto.h"
#include <QColorDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A function-local static, so one chooser serves every dialog; while it is empty,
// SpeedButton1Click falls back to QColorDialog.
std::function<bool(QColor&)>& sceltaColore()
{
    static std::function<bool(QColor&)> f;
    return f;
}

// The colour column shows the colour itself instead of its number.
class DelegatoColore : public QStyledItemDelegate {
public:
    DelegatoColore(fw::ui::DataSetModel* m, QObject* parent) : QStyledItemDelegate(parent), m_model(m) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& i) const override
    {
        fw::Field* f = m_model->fieldAt(i.column());
        // Every column except COLORECOLONNA is painted normally; the colour column shows only a
        // filled rectangle, with no text.
        if (!f || f->fieldName() != QLatin1String("COLORECOLONNA")) {
            QStyledItemDelegate::paint(p, opt, i);
            return;
        }
        const qint64 c = i.data(Qt::EditRole).toLongLong();
        // A stored 0 is painted as clFinestraSistema, the same substitution SpeedButton1Click
        // makes when it presets the chooser.
        p->fillRect(opt.rect, ColoreQt(c == 0 ? clFinestraSistema : c));
    }
private:
    fw::ui::DataSetModel* m_model;
};

} // namespace

void TPDGXGridForm::SetSceltaColore(std::function<bool(QColor&)> f) { sceltaColore() = std::move(f); }

TPDGXGridForm::TPDGXGridForm(QWidget* Owner, const QString& NomeTabella, int CodiceProgetto, int CodiceUtente,
                             int CodiceSituazione, fw::Database* Database)
    : QDialog(Owner), Situazione(CodiceSituazione), Utente(CodiceUtente), Progetto(CodiceProgetto), Tabella(NomeTabella)
{
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setText(QStringLiteral("Cambia Colore"));
    ButtonChiudi = new QPushButton(QStringLiteral("Ch&iudi"), this);
    ButtonAspettoBase = new QPushButton(QStringLiteral("Aspetto Base"), this);
    DBGrid1 = new QTableView(this);
    // The transaction must exist before the query that uses it, and the update object is attached
    // before any row is loaded.
    IBTransaction1 = std::make_unique<fw::Transaction>(Database);
    IBQuery1 = std::make_unique<fw::Query>(Database, IBTransaction1.get());
    IBUpdateSQL1 = std::make_unique<fw::UpdateSql>();
    IBQuery1->setUpdateObject(IBUpdateSQL1.get());
    // Rows come only from the grid's own columns.
    IBQuery1->beforeInsert += [](fw::DataSet&) { throw fw::AbortError(); };
    DataSource1 = new fw::ui::DataSetModel(IBQuery1.get(), this);
    DBGrid1->setModel(DataSource1);
    DBGrid1->setItemDelegate(new DelegatoColore(DataSource1, DBGrid1));
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    CollegaVistaDataSet(DBGrid1, DataSource1);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { fw::ui::eseguiProtetto([this] { SpeedButton1Click(); }); });
    connect(ButtonChiudi, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([this] { ButtonChiudiClick(); }); });

    auto* bottoni = new QHBoxLayout;
    bottoni->addWidget(SpeedButton1);
    bottoni->addStretch();
    bottoni->addWidget(ButtonAspettoBase);
    bottoni->addWidget(ButtonChiudi);
    auto* tutto = new QVBoxLayout(this);
    tutto->addWidget(DBGrid1, 1);
    tutto->addLayout(bottoni);
    resize(560, 380);
    // Centres the dialog on its screen when one is known.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());

    // Runs last, once the model and delegate are in place to show the loaded rows.
    CaricaGriglia();
}

TPDGXGridForm::~TPDGXGridForm()
{
    // Model and update object are let go before the query closes. An open transaction is rolled
    // back, so changes not committed through Chiudi are dropped.
    DataSource1->setDataSet(nullptr);
    IBQuery1->setUpdateObject(nullptr);
    IBQuery1->close();
    if (IBTransaction1->inTransaction()) IBTransaction1->rollback();
}

void TPDGXGridForm::CaricaGriglia()
{
    // The same situation clause goes into both the SELECT and the UPDATE, so edits reach only the
    // rows shown.
    const QString chiave1 = QStringLiteral("WHERE (CodiceSituazione=") + QString::number(Situazione) + QLatin1Char(')');
    fw::Query& q = *IBQuery1;
    q.close();
    // Cleared first so that a repeated call does not pile up lines.
    q.sql().clear();
    q.sql().add(QStringLiteral("SELECT NomeCampo, NomeColonna, ColoreColonna, Visibile, Posizione FROM \"") + Tabella
                + QLatin1Char('"'));
    q.sql().add(chiave1);
    q.sql().add(QStringLiteral("AND (CodiceUtente=") + QString::number(Utente) + QLatin1Char(')'));
    q.sql().add(QStringLiteral("AND (CodiceProgetto=") + QString::number(Progetto) + QLatin1Char(')'));
    PreparaUpdateSQL(q, QStringLiteral("UPDATE"), Tabella, *IBUpdateSQL1);
    // The modify text is keyed on situation, user, project and the row's :Posizione, which ties
    // each update to the one row edited.
    IBUpdateSQL1->modifySQL.add(chiave1);
    IBUpdateSQL1->modifySQL.add(QStringLiteral("AND(CodiceUtente=") + QString::number(Utente) + QLatin1Char(')'));
    IBUpdateSQL1->modifySQL.add(QStringLiteral("AND(Posizione=:Posizione)"));
    IBUpdateSQL1->modifySQL.add(QStringLiteral("AND(CodiceProgetto=") + QString::number(Progetto) + QLatin1Char(')'));
    // The insert text holds only "nullo"; no insert ever reaches it, because beforeInsert aborts
    // first.
    IBUpdateSQL1->insertSQL.clear();
    IBUpdateSQL1->insertSQL.add(QStringLiteral("nullo"));
    if (!q.active()) q.open();
    q.fetchAll();   // one row per column: all of them, for the editor and its checks
    // Posizione stays in the query for the :Posizione parameter but is hidden from the grid;
    // NomeCampo cannot be edited.
    if (fw::Field* f = q.findField(QStringLiteral("Posizione"))) f->visible = false;
    if (fw::Field* f = q.findField(QStringLiteral("NomeCampo"))) f->readOnly = true;
    DataSource1->setDataSet(IBQuery1.get());   // columns follow the hidden field
    DBGrid1->resizeColumnsToContents();
}

void TPDGXGridForm::SpeedButton1Click()
{
    fw::Query& q = *IBQuery1;
    // A closed or empty query has no row to colour, and edit() on no current row would start an
    // insert.
    if (!q.active() || q.isEmpty()) return;
    // Throws if the column is missing from the query.
    fw::Field* f = q.fieldByName(QStringLiteral("ColoreColonna"));
    // A null or 0 colour is shown to the chooser as clFinestraSistema.
    QColor c = ColoreQt(f->isNull() || f->asLargeInt() == 0 ? clFinestraSistema : f->asLargeInt());
    bool ok;
    // A chooser that has been set wins: it edits c in place and returns whether it was accepted.
    if (sceltaColore()) {
        ok = sceltaColore()(c);
    } else {
        const QColor scelto = QColorDialog::getColor(c, this);
        // An invalid colour means the dialog was cancelled.
        ok = scelto.isValid();
        if (ok) c = scelto;
    }
    if (!ok) return;
    // setFieldValue refuses any state other than Edit or Insert, so edit() must come first; the
    // change is posted later, on a row change or by Chiudi.
    q.edit();
    f->setAsLargeInt(ColoreTabella(c));
}

void TPDGXGridForm::ButtonChiudiClick()
{
    if (IBQuery1->active()) {
        // Posts a pending edit, or drops an untouched new row, before the commit.
        IBQuery1->checkBrowseMode();
        IBQuery1->moveBy(0);
    }
    // Commits only when a transaction is open; then the dialog closes with accept.
    if (IBTransaction1->inTransaction()) IBTransaction1->commit();
    accept();
}
