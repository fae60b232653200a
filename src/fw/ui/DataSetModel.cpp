#include "fw/ui/DataSetModel.h"

namespace fw::ui {

DataSetModel::DataSetModel(DataSet* ds, QObject* parent) : QAbstractTableModel(parent) { setDataSet(ds); }

DataSetModel::~DataSetModel()
{
    if (m_ds) m_ds->removeObserver(this);
}

void DataSetModel::setDataSet(DataSet* ds)
{
    if (m_ds) m_ds->removeObserver(this);
    m_ds = ds;
    if (m_ds) m_ds->addObserver(this);
    rebuild();
}

void DataSetModel::dataSetDestroyed(DataSet*)
{
    m_ds = nullptr;
    rebuild();
}

void DataSetModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    m_cols.clear();
    if (m_ds && m_ds->active()) {
        for (Field* f : m_ds->fields())
            if (f->visible) m_cols.append(f);
        for (int i = 0; i < m_ds->physicalCount(); ++i) {
            // visibility under a filter is decided by the dataset
            m_rows.append(i);
        }
        if (m_ds->filtered() && m_ds->onFilterRecord) {
            QVector<int> vis;
            int n = m_ds->recordCount();
            (void)n;
            // walk the records the way the dataset would, keeping its position
            Bookmark b = m_ds->bookmark();
            m_ds->disableControls();
            for (m_ds->first(); !m_ds->eof(); m_ds->next()) vis.append(m_ds->currentIndex());
            if (!b.isNull() && m_ds->bookmarkValid(b)) m_ds->gotoBookmark(b);
            m_ds->enableControls();
            m_rows = vis;
        }
    }
    endResetModel();
}

Field* DataSetModel::fieldAt(int column) const { return column >= 0 && column < m_cols.size() ? m_cols[column] : nullptr; }

int DataSetModel::rowOfCurrent() const
{
    if (!m_ds) return -1;
    return m_rows.indexOf(m_ds->currentIndex());
}

int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.size(); }
int DataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_cols.size(); }

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!m_ds || !index.isValid() || index.row() >= m_rows.size() || index.column() >= m_cols.size()) return QVariant();
    Field* f = m_cols[index.column()];
    int phys = m_rows[index.row()];
    bool editingThis = (m_ds->state() == DataSetState::Edit && phys == m_ds->currentIndex());
    QVariant v = editingThis ? f->value() : m_ds->physicalRecord(phys).values.value(f->index());
    if (role == Qt::DisplayRole) {
        if (v.isNull()) return QString();
        return f->textOf(v);
    }
    if (role == Qt::EditRole) return v;
    if (role == Qt::TextAlignmentRole) {
        if (isIntegerType(f->dataType()) || isFloatType(f->dataType()))
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return QVariant();
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (o == Qt::Horizontal) {
        Field* f = fieldAt(section);
        return f ? f->displayLabel() : QVariant();
    }
    return section + 1;
}

void DataSetModel::recordChanged(DataSet*, Field*)
{
    int r = rowOfCurrent();
    if (r >= 0) emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

} // namespace fw::ui
