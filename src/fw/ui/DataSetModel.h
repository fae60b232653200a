#pragma once
// A Qt table model over any DataSet, kept current by the dataset's observer
// notifications. Rows are the dataset's visible records (those passing its
// filter) plus, while the dataset inserts, the new record where it will go;
// columns are its visible fields. The model reads records without moving the
// dataset; editing a cell edits the record through the dataset, submit()
// posts and revert() cancels. A record the database refuses stays in
// editing with what was typed, and the refusal is told once: the person
// corrects it or drops it. Not for forward-only datasets.
#include "fw/data/DataSet.h"
#include <QAbstractTableModel>
#include <functional>

namespace fw::ui {

class DataSetModel : public QAbstractTableModel, public DataSetObserver {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet* ds = nullptr, QObject* parent = nullptr);
    ~DataSetModel() override;
    void setDataSet(DataSet* ds);
    DataSet* dataSet() const { return m_ds; }
    Field* fieldAt(int column) const;
    int columnOf(const Field* f) const;          // -1 when hidden or not ours
    // Physical record shown at a row; -1 for the insert row and out of range.
    int physicalRow(int row) const;
    int rowOfPhysical(int phys) const;           // -1 when not shown
    int rowOfCurrent() const;                    // the insert row while inserting
    int insertRow() const { return m_insertRow; }
    // Makes the record shown at row current. A pending edit is posted first;
    // when the post is refused the refusal is told, the record stays in
    // editing and current, and the answer is false.
    bool moveToRow(int row);
    // Rebuilds rows and columns (after fields were shown or hidden).
    void reset() { rebuild(); }
    // No cell is editable. Cells of a dataset that cannot write its changes
    // (a query without an update object) are never editable.
    bool readOnly = false;

    // Text shown for binary blobs that hold data.
    static QString blobPlaceholder() { return QStringLiteral("(BLOB)"); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool submit() override;
    // Records the dataset has still to read arrive as the view scrolls to them.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void revert() override;

    // DataSetObserver
    void activeChanged(DataSet*) override { rebuild(); }
    void dataSetChanged(DataSet*) override { rebuild(); }
    void recordChanged(DataSet*, Field*) override;
    void scrolled(DataSet*) override { announceCurrent(); }
    void stateChanged(DataSet*) override;
    void dataSetDestroyed(DataSet*) override;
    void recordInserted(DataSet*, int phys) override;
    void recordUpdated(DataSet*, int phys) override;
    void recordDeleted(DataSet*, int phys) override;
    void recordsFetched(DataSet*, int first) override;

signals:
    void currentChanged(int row);
    // A database or conversion error while editing through the model.
    void editFailed(const QString& message);

private:
    QVariant cellData(const QModelIndex& index, int role) const;
    void rebuild();
    int rowForInsertAt(int phys) const;          // row where a record at phys would show
    int listIndex(int phys) const;               // index in m_rows, -1 when absent
    bool reportFailure(const std::exception& e);
    void tell(const QString& text);
    // Posts the record in hand; false when refused (told, and kept in editing).
    bool postPending();
    // Runs a step that posts the record in hand; false when the post was refused.
    bool posting(const std::function<void()>& step);
    void abandonEdit();
    void rowChanged(int row);
    // Tells the views where the dataset now stands. A view that follows
    // calls submit() as its current row changes: the dataset moved on its
    // own, so that call must not post the record in hand.
    void announceCurrent();
    DataSet* m_ds = nullptr;
    QVector<int> m_rows;       // physical record per row, ascending; the insert row apart
    int m_insertRow = -1;      // row of the record being inserted
    QList<Field*> m_cols;
    bool m_rebuilding = false;
    bool m_announcing = false;
    // Rows are going or coming: the view's own moves meanwhile are not the
    // person's, and the dataset tells where it stands once they are done.
    bool m_changingRows = false;
    // A refusal was told for the record as it is: one click or key sends
    // the view's submit and its move one after the other, and the person
    // hears it once. Cleared when the record changes and when the events of
    // that gesture are done.
    bool m_refusalTold = false;
};

} // namespace fw::ui
