#include "foundation/grid/VistaDataSet.h"
#include "fw/ui/DataSetModel.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Protetto.h"
#include <QItemSelectionModel>
#include <QTableView>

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
                     [Modello, allineaVista](const QModelIndex& i) {
                         fw::DataSet* ds = Modello->dataSet();
                         if (!i.isValid() || !ds || !ds->active() || i.row() == Modello->rowOfCurrent()) return;
                         // A move the dataset refuses is told, and the view goes back to its record.
                         if (!fw::ui::eseguiProtetto([&] { Modello->moveToRow(i.row()); }))
                             allineaVista(Modello->rowOfCurrent());
                     });
    // A refused edit is told like any other database error.
    QObject::connect(Modello, &fw::ui::DataSetModel::editFailed, Vista,
                     [](const QString& testo) { fw::ui::Messages::error(testo); });
}
