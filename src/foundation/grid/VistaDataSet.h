#pragma once
// Keeps a table view's current row and its dataset's current record together.
class QTableView;
namespace fw::ui { class DataSetModel; }

void CollegaVistaDataSet(QTableView* Vista, fw::ui::DataSetModel* Modello);
