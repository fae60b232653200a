#include "foundation/grid/VistaDataSet.h"
#include "fw/ui/DataSetModel.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Protetto.h"
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>

namespace {

// Esc on the grid drops the record in hand: the way out of a record the
// database refused. (An open cell editor takes Esc itself, and its revert
// does the same.)
class EscAnnulla : public QObject {
public:
    EscAnnulla(QTableView* Vista, fw::ui::DataSetModel* Modello) : QObject(Vista), m_vista(Vista), m_modello(Modello) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape
            || static_cast<QKeyEvent*>(e)->modifiers() != Qt::NoModifier || m_vista->model() != m_modello)
            return QObject::eventFilter(o, e);
        fw::DataSet* ds = m_modello->dataSet();
        if (!ds || (ds->state() != fw::DataSetState::Edit && ds->state() != fw::DataSetState::Insert))
            return QObject::eventFilter(o, e);
        fw::ui::eseguiProtetto([this] { m_modello->revert(); });
        return true;
    }
private:
    QTableView* m_vista;
    fw::ui::DataSetModel* m_modello;
};

} // namespace

void CollegaVistaDataSet(QTableView* Vista, fw::ui::DataSetModel* Modello)
{
    auto allineaVista = [Vista, Modello](int riga) {
        if (riga < 0 || Vista->model() != Modello) return;
        const QModelIndex ora = Vista->currentIndex();
        if (ora.isValid() && ora.row() == riga) return;
        const int col = ora.isValid() ? ora.column() : 0;
        Vista->selectionModel()->setCurrentIndex(Modello->index(riga, col), QItemSelectionModel::NoUpdate);
    };
    QObject::connect(Modello, &fw::ui::DataSetModel::currentChanged, Vista, allineaVista);
    QObject::connect(Modello, &QAbstractItemModel::modelReset, Vista,
                     [Modello, allineaVista] { allineaVista(Modello->rowOfCurrent()); });
    QObject::connect(Vista->selectionModel(), &QItemSelectionModel::currentRowChanged, Vista,
                     [Vista, Modello, allineaVista](const QModelIndex& i) {
                         fw::DataSet* ds = Modello->dataSet();
                         if (!i.isValid() || !ds || !ds->active() || i.row() == Modello->rowOfCurrent()) return;
                         // A move the dataset refuses is told (a record the database refused
                         // stays in hand), and the view goes back to its record.
                         bool mosso = false;
                         fw::ui::eseguiProtetto([&] { mosso = Modello->moveToRow(i.row()); });
                         if (mosso) return;
                         allineaVista(Modello->rowOfCurrent());
                         // A click selects its cell once the move is over: the selection
                         // goes back to the record in hand afterwards.
                         QMetaObject::invokeMethod(Vista, [Vista] {
                             if (Vista->currentIndex().isValid())
                                 Vista->selectionModel()->select(Vista->currentIndex(), QItemSelectionModel::ClearAndSelect);
                         }, Qt::QueuedConnection);
                     });
    // A refused edit is told like any other database error.
    QObject::connect(Modello, &fw::ui::DataSetModel::editFailed, Vista,
                     [](const QString& testo) { fw::ui::Messages::error(testo); });
    Vista->installEventFilter(new EscAnnulla(Vista, Modello));
}
