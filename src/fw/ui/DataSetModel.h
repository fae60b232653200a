#pragma once
// A Qt table model over any DataSet, kept current by the dataset's observer
// notifications. Rows are the dataset's visible records; columns its visible fields.
#include "fw/data/DataSet.h"
#include <QAbstractTableModel>

namespace fw::ui {

class DataSetModel : public QAbstractTableModel, public DataSetObserver {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet* ds = nullptr, QObject* parent = nullptr);
    ~DataSetModel() override;
    void setDataSet(DataSet* ds);
    DataSet* dataSet() const { return m_ds; }
    Field* fieldAt(int column) const;
    int physicalRow(int row) const { return row >= 0 && row < m_rows.size() ? m_rows[row] : -1; }
    int rowOfCurrent() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    void activeChanged(DataSet*) override { rebuild(); }
    void dataSetChanged(DataSet*) override { rebuild(); }
    void recordChanged(DataSet*, Field*) override;
    void scrolled(DataSet*) override { emit currentChanged(rowOfCurrent()); }
    void dataSetDestroyed(DataSet*) override;

signals:
    void currentChanged(int row);

private:
    void rebuild();
    DataSet* m_ds = nullptr;
    QVector<int> m_rows;       // physical record per row
    QList<Field*> m_cols;
};

} // namespace fw::ui
