/*
 * Keeps a list of physical record indexes, in ascending order, for the visible records. An
 * optional insert row maps view rows to dataset records and back. The dataset's observer callbacks
 * update the list in place with begin/end insert and remove calls. A full reset happens only on
 * activation, a data change or setDataSet. Cell edits go through setData into the dataset's
 * fields. submit() and moves post through posting(), which catches a refusal, tells it once
 * through editFailed or a message box, and leaves the record in editing. m_changingRows and
 * m_announcing stop the view's own submit and move calls from posting while rows change or the
 * current row is announced.
 */
#include "fw/ui/DataSetModel.h"
#include "fw/ui/ColonneGriglia.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Protetto.h"
#include <QMetaMethod>
#include <algorithm>

namespace fw::ui {

namespace {
constexpr int kFetchRows = 256;   // records read each time the view reaches the end

// Sets a flag for the length of a scope.
class Mentre {
public:
    // Saves the old value and restores it on exit, so a nested scope leaves the flag as the outer
    // scope set it.
    explicit Mentre(bool& flag) : m_flag(flag), m_was(flag) { flag = true; }
    ~Mentre() { m_flag = m_was; }
private:
    bool& m_flag;
    bool m_was;
};
}

// setDataSet runs rebuild, so a model built with no dataset is simply empty.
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
    // Runs for a null dataset too, which leaves no rows and no columns.
    rebuild();
}

void DataSetModel::dataSetDestroyed(DataSet*)
{
    // The dataset is going away: it is dropped without removeObserver and the views are emptied.
    m_ds = nullptr;
    rebuild();
}

void DataSetModel::rebuild()
{
    // Guards against re-entry: a notification raised while the rows are read must not start a
    // second reset inside this one.
    if (m_rebuilding) return;
    m_rebuilding = true;
    beginResetModel();
    m_rows.clear();
    m_cols.clear();
    m_insertRow = -1;
    try {
        if (m_ds && m_ds->active()) {
            for (Field* f : m_ds->fields())
                if (f->visible) m_cols.append(f);
            // m_rows must be ascending, because listIndex and rowForInsertAt search it with
            // lower_bound.
            m_rows = m_ds->visibleRecords();
            const int at = m_ds->insertPosition();
            if (at >= 0) m_insertRow = rowForInsertAt(at);
        }
    } catch (...) {
        // a filter handler that throws leaves the view empty rather than half built
        m_rows.clear();
        m_insertRow = -1;
    }
    endResetModel();
    m_rebuilding = false;
}

Field* DataSetModel::fieldAt(int column) const { return column >= 0 && column < m_cols.size() ? m_cols[column] : nullptr; }

int DataSetModel::columnOf(const Field* f) const { return m_cols.indexOf(const_cast<Field*>(f)); }

int DataSetModel::listIndex(int phys) const
{
    // Binary search over the ascending list; a missing phys gives -1.
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), phys);
    return it != m_rows.end() && *it == phys ? int(it - m_rows.begin()) : -1;
}

int DataSetModel::rowForInsertAt(int phys) const
{
    // Example: m_rows {2,5,9} and phys 6 give 2, so the record shows before record 9.
    return int(std::lower_bound(m_rows.begin(), m_rows.end(), phys) - m_rows.begin());
}

// Example: m_rows {2,5,9} with the insert row at 1. Row 0 maps to 2, row 1 to -1, row 2 to 5 and
// row 3 to 9.
int DataSetModel::physicalRow(int row) const
{
    if (row < 0 || row == m_insertRow) return -1;
    if (m_insertRow >= 0 && row > m_insertRow) --row;
    return row < m_rows.size() ? m_rows[row] : -1;
}

int DataSetModel::rowOfPhysical(int phys) const
{
    int i = listIndex(phys);
    if (i < 0) return -1;
    // Rows at or after the insert row sit one lower. With the example above, phys 5 has list index
    // 1 and shows at row 2.
    return m_insertRow >= 0 && i >= m_insertRow ? i + 1 : i;
}

int DataSetModel::rowOfCurrent() const
{
    if (!m_ds) return -1;
    if (m_insertRow >= 0) return m_insertRow;
    return rowOfPhysical(m_ds->currentIndex());
}

bool DataSetModel::moveToRow(int row)
{
    // Returns true, meaning nothing was refused, whenever no move takes place. The view's moves
    // while rows change are ignored, and the dataset announces where it stands afterwards.
    if (!m_ds || row == m_insertRow || m_changingRows) return true;
    const int phys = physicalRow(row);
    if (phys < 0) return true;
    return posting([&] { m_ds->moveToRecord(phys); });   // posts the record in hand first
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size()) + (m_insertRow >= 0 ? 1 : 0);
}

int DataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_cols.size()); }

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    // Views ask while they paint: nothing may escape from here.
    try {
        return cellData(index, role);
    } catch (...) {
        return QVariant();
    }
}

QVariant DataSetModel::cellData(const QModelIndex& index, int role) const
{
    if (!m_ds || !m_ds->active() || !index.isValid() || index.row() >= rowCount() || index.column() >= m_cols.size())
        return QVariant();
    Field* f = m_cols[index.column()];
    if (role == Qt::TextAlignmentRole) {
        if (isIntegerType(f->dataType()) || isFloatType(f->dataType())) return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
    QVariant v;
    const bool insertRow = index.row() == m_insertRow;
    const int phys = physicalRow(index.row());
    if (insertRow) {
        // The insert row shows field values only while the dataset is actually in Insert;
        // otherwise the cell is empty.
        if (m_ds->state() != DataSetState::Insert) return QVariant();
        v = f->value();
    } else {
        if (phys < 0 || phys >= m_ds->physicalCount()) return QVariant();
        // The record in edit shows its unposted field values. Every other row reads the stored
        // values without moving the dataset.
        const bool editingThis = m_ds->state() == DataSetState::Edit && phys == m_ds->currentIndex();
        v = editingThis ? f->value() : m_ds->recordFieldValue(phys, f->index());
    }
    // Binary fields show only the placeholder, or nothing when they are null or empty, in both
    // display and edit roles.
    if (f->dataType() == FieldType::Blob || f->dataType() == FieldType::Graphic)
        return v.isNull() || v.toByteArray().isEmpty() ? QString() : blobPlaceholder();
    if (role == Qt::DisplayRole) return testoCella(f, v);
    return f->textOf(v);   // edited as text, read back through the field's conversion
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole) return QVariant();
    if (o == Qt::Horizontal) {
        Field* f = fieldAt(section);
        return f ? f->displayLabel() : QVariant();
    }
    // Vertical headers number the rows from 1.
    return section + 1;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Field* f = index.isValid() ? fieldAt(index.column()) : nullptr;
    if (!f || index.row() >= rowCount()) return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const bool binary = f->dataType() == FieldType::Blob || f->dataType() == FieldType::Graphic;
    // Editable only when the model, the dataset and the field all allow writes, and the field is
    // neither calculated nor binary.
    if (!readOnly && m_ds && m_ds->canModify() && !f->readOnly && !f->calculated() && !binary) fl |= Qt::ItemIsEditable;
    return fl;
}

bool DataSetModel::reportFailure(const std::exception& e)
{
    tell(testoErroreInterno(e));   // an Italian first line, then the server's text
    return false;
}

void DataSetModel::tell(const QString& text)
{
    // A connected editFailed takes the text in place of the message box.
    if (isSignalConnected(QMetaMethod::fromSignal(&DataSetModel::editFailed))) emit editFailed(text);
    else Messages::error(text);
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // flags() gives no flags for an out-of-range column or row, so the column index used below is
    // in range.
    if (role != Qt::EditRole || !m_ds || !(flags(index) & Qt::ItemIsEditable)) return false;
    Field* f = m_cols[index.column()];
    bool avviata = false;   // this call put the record in edit
    try {
        if (index.row() != m_insertRow) {
            const int phys = physicalRow(index.row());
            if (phys < 0) return false;
            // a value typed in another row waits until the record in hand is stored
            if ((phys != m_ds->currentIndex() || m_ds->state() == DataSetState::Insert) && !moveToRow(index.row()))
                return false;
            // avviata is true only when the record was browsing before edit(). A record already in
            // editing keeps its state after a refused value.
            avviata = m_ds->state() == DataSetState::Browse;
            m_ds->edit();
        }
        // Strings go through the field's text conversion, the same text that the EditRole gives
        // out. Other types are set directly.
        if (value.typeId() == QMetaType::QString) f->setAsString(value.toString());
        else f->setValue(value);
    } catch (const std::exception& e) {
        reportFailure(e);
        // a refused value leaves the record as it was
        if (avviata && m_ds->state() == DataSetState::Edit && !m_ds->modified()) abandonEdit();
        return false;
    }
    return true;
}

bool DataSetModel::submit()
{
    // The view's submit during an announcement or a row change answers true without posting, so
    // the view carries on.
    if (!m_ds || !m_ds->active() || m_announcing || m_changingRows) return true;
    return postPending();
}

bool DataSetModel::postPending()
{
    return posting([this] {
        if (m_ds->state() == DataSetState::Edit || m_ds->state() == DataSetState::Insert) m_ds->post();
    });
}

bool DataSetModel::posting(const std::function<void()>& step)
{
    const bool pending = m_ds->state() == DataSetState::Edit || m_ds->state() == DataSetState::Insert;
    // A second post of the same unchanged record, within the same gesture, fails silently instead
    // of telling the refusal again.
    if (pending && m_refusalTold) return false;   // told already, nothing changed since
    try {
        step();
        return true;
    } catch (const AbortError&) {
        // a silent stop (a handler that refused the record has told why)
        const DataSetState s = m_ds->state();
        // When the record is no longer pending, the failure was not a refusal of the record in
        // hand, so it goes on to the caller.
        if (s != DataSetState::Edit && s != DataSetState::Insert) throw;
        return false;
    } catch (const std::exception& e) {
        const DataSetState s = m_ds->state();
        if (s != DataSetState::Edit && s != DataSetState::Insert) throw;
        // The record keeps what was typed: the person corrects it, or drops it with Esc.
        tell(testoRigaRifiutata(e));
    }
    // The queued reset runs after the events already waiting, which ends the silence once the
    // gesture's submit and move have both run.
    m_refusalTold = true;
    QMetaObject::invokeMethod(this, [this] { m_refusalTold = false; }, Qt::QueuedConnection);
    return false;
}

void DataSetModel::abandonEdit()
{
    try {
        if (m_ds && (m_ds->state() == DataSetState::Edit || m_ds->state() == DataSetState::Insert)) m_ds->cancel();
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_ds && m_ds->active() && !m_ds->allFetched();
}

void DataSetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    try {
        // The rows come back through recordsFetched, which the dataset calls while it reads them.
        m_ds->fetchMore(kFetchRows);
    } catch (const std::exception& e) {
        reportFailure(e);
    }
}

void DataSetModel::recordsFetched(DataSet*, int first)
{
    // Columns are still empty while the dataset opens; the rebuild that follows reads every record
    // then.
    if (m_cols.isEmpty()) return;   // still opening: the rebuild that follows reads them
    QVector<int> added;
    for (int i = first; i < m_ds->physicalCount(); ++i)
        if (m_ds->recordVisible(i)) added.append(i);
    if (added.isEmpty()) return;
    const int n = int(added.size());
    // Example: three rows with the insert row at 3, the last. Two fetched records go in at rows 3
    // and 4, and the insert row moves to 5.
    const bool newLast = m_insertRow >= 0 && m_insertRow >= m_rows.size();   // a new record stays last
    const int row = newLast ? m_insertRow : rowCount();
    beginInsertRows(QModelIndex(), row, row + n - 1);
    m_rows += added;
    if (newLast) m_insertRow += n;
    endInsertRows();
}

void DataSetModel::revert()
{
    if (m_ds && m_ds->active()) abandonEdit();
}

void DataSetModel::rowChanged(int row)
{
    // A model with no columns has no index to report, so nothing is emitted.
    if (row >= 0 && row < rowCount() && !m_cols.isEmpty()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DataSetModel::recordChanged(DataSet*, Field*)
{
    // The typed record has changed, so a new refusal may be told again.
    m_refusalTold = false;
    rowChanged(rowOfCurrent());
}

void DataSetModel::stateChanged(DataSet*)
{
    if (!m_ds) return;
    m_refusalTold = false;
    const int at = m_ds->insertPosition();
    // The dataset began an insert: a row appears where the new record would sort.
    if (at >= 0 && m_insertRow < 0) {
        const int row = rowForInsertAt(at);
        Mentre changing(m_changingRows);
        beginInsertRows(QModelIndex(), row, row);
        m_insertRow = row;
        endInsertRows();
    } else if (at < 0 && m_insertRow >= 0) {
        // the insert ended without a record (a posted one arrives through recordInserted first)
        const int row = m_insertRow;
        Mentre changing(m_changingRows);
        beginRemoveRows(QModelIndex(), row, row);
        m_insertRow = -1;
        endRemoveRows();
    }
    // Called on every state change, including one that adds or removes no row, so the view follows
    // the dataset's current record.
    announceCurrent();
}

void DataSetModel::announceCurrent()
{
    // Saved and restored, on a throw too, so a nested announcement leaves the outer flag as it
    // was.
    const bool was = m_announcing;
    m_announcing = true;
    try {
        emit currentChanged(rowOfCurrent());
    } catch (...) {
        m_announcing = was;
        throw;
    }
    m_announcing = was;
}

void DataSetModel::recordInserted(DataSet*, int phys)
{
    Mentre changing(m_changingRows);
    // The dataset put a record at phys, so every stored index at or after it moves up by one.
    for (int& p : m_rows)
        if (p >= phys) ++p;
    const bool visible = m_ds->recordVisible(phys);
    if (m_insertRow >= 0) {
        const int row = m_insertRow;
        // When the posted record sorts where the insert row stood, the row stays and only its data
        // refreshes, with no remove and insert.
        if (visible && rowForInsertAt(phys) == row) {
            // the new row becomes the record, in place
            m_rows.insert(row, phys);
            m_insertRow = -1;
            rowChanged(row);
            return;
        }
        // Otherwise the insert row goes, and the record appears below at its own sorted place when
        // it passes the filter.
        beginRemoveRows(QModelIndex(), row, row);
        m_insertRow = -1;
        endRemoveRows();
    }
    if (!visible) return;
    const int row = rowForInsertAt(phys);
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(row, phys);
    endInsertRows();
}

void DataSetModel::recordUpdated(DataSet*, int phys)
{
    const int row = rowOfPhysical(phys);
    if (row < 0) return;
    if (m_ds->recordVisible(phys)) {
        rowChanged(row);
        return;
    }
    // an edit that takes the record out of the filter takes it out of the view
    Mentre changing(m_changingRows);
    beginRemoveRows(QModelIndex(), row, row);
    // listIndex is found again because rowOfPhysical counts the insert row, while m_rows does not.
    m_rows.remove(listIndex(phys));
    endRemoveRows();
}

void DataSetModel::recordDeleted(DataSet*, int phys)
{
    // The dataset has its next record current already (in its new order):
    // the view, which moves off the row that goes, is put there afterwards.
    Mentre changing(m_changingRows);
    // Looked up before the renumbering, while m_rows still holds the old indexes.
    const int i = listIndex(phys);
    if (i >= 0) {
        const int row = rowOfPhysical(phys);
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.remove(i);
        // Records after the deleted one move down by one, whether or not the deleted one was
        // shown.
        for (int& p : m_rows)
            if (p > phys) --p;
        endRemoveRows();
    } else {
        for (int& p : m_rows)
            if (p > phys) --p;
    }
}

} // namespace fw::ui
