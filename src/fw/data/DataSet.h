#pragma once
// The dataset contract every data source of the program follows (database
// queries and tables, the in-memory dataset, scratch tables): fields by name,
// states, navigation, editing, bookmarks, locate, filter, events and
// observers for data-aware views.
//
// The base class keeps the records in memory (a row cache); subclasses fill
// it on open and write changes through internalPost/internalDelete.
#include "fw/data/Event.h"
#include "fw/data/Field.h"
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

namespace fw {

class Transaction;

enum class DataSetState { Inactive, Browse, Edit, Insert, SetKey, CalcFields, Filter };

enum LocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using LocateOptions = int;

// Opaque; null = no bookmark. It names the record and, where the dataset has
// a key for its rows, that key too, so that it still finds the row after the
// dataset was opened again.
using Bookmark = QVariant;

class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    virtual void activeChanged(DataSet*) {}     // opened/closed (fields may differ)
    virtual void dataSetChanged(DataSet*) {}    // records changed as a whole (sort, filter, reload)
    virtual void recordChanged(DataSet*, Field*) {} // a field of the edit buffer changed
    virtual void scrolled(DataSet*) {}          // current record moved
    virtual void stateChanged(DataSet*) {}      // sent after the record events below
    virtual void dataSetDestroyed(DataSet*) {}
    // Single-record changes; an observer that does not follow them sees a
    // change of the whole dataset. Indexes are physical positions.
    virtual void recordInserted(DataSet* ds, int) { dataSetChanged(ds); }  // an insert was posted
    virtual void recordUpdated(DataSet* ds, int) { dataSetChanged(ds); }   // an edit was posted or cancelled
    virtual void recordDeleted(DataSet* ds, int) { dataSetChanged(ds); }   // the record was at that index
    virtual void recordsFetched(DataSet* ds, int) { dataSetChanged(ds); }  // more records read, from that index on
};

class DataSet {
public:
    struct Record {
        qint64 id = 0;                // stable identity (bookmarks)
        QVector<QVariant> values;     // one per field, calculated ones included
        QVariant key;                 // subclass data (a database key, flags, ...)
    };

    DataSet();
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    QString objectName;
    int tag = 0;                     // free for the owner's use

    // Field definitions (filled on open by database datasets, set by the caller otherwise)
    FieldDefs& fieldDefs() { return m_fieldDefs; }
    const FieldDefs& fieldDefs() const { return m_fieldDefs; }
    // A calculated field filled by onCalcFields; added before open.
    Field* addCalcField(const QString& name, FieldType type, int size = 0);

    int fieldCount() const { return int(m_fields.size()); }
    Field* field(int i) const { return m_fields.at(size_t(i)).get(); }
    Field* fieldByName(const QString& name) const;   // throws DbError "Field 'X' not found"
    Field* findField(const QString& name) const;     // case-insensitive; nullptr when missing
    QList<Field*> fields() const;
    QStringList fieldNames() const;
    Field* operator[](const QString& name) const { return fieldByName(name); }

    // State
    DataSetState state() const { return m_state; }
    bool active() const { return m_state != DataSetState::Inactive; }
    void open();
    void close();
    void setActive(bool on) { on ? open() : close(); }
    void refresh();                                  // reopen keeping the position when possible

    // Navigation
    virtual void first();
    virtual void last();
    virtual void next();
    virtual void prior();
    int moveBy(int distance);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const;
    virtual int recordCount() const;                 // visible records (reads them all)
    virtual int recNo() const;                       // 1-based; 0 when none
    virtual void setRecNo(int n);

    // Editing
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // Ends a pending edit: posts it, or cancels an insert that nobody modified.
    void checkBrowseMode();
    void appendRecord(const QVariantList& values);
    bool modified() const { return m_modified; }
    // Whether posted changes have somewhere to go (a query without an
    // update object cannot write them).
    virtual bool canModify() const { return true; }

    // Bookmarks and search
    virtual Bookmark bookmark() const;
    virtual void gotoBookmark(const Bookmark& b);
    virtual bool bookmarkValid(const Bookmark& b) const;
    virtual bool locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options = 0);
    QVariant lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    // Filter
    bool filtered() const { return m_filtered; }
    void setFiltered(bool on);
    std::function<void(DataSet&, bool& accept)> onFilterRecord;

    // Views
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disable > 0; }
    void addObserver(DataSetObserver* o);
    void removeObserver(DataSetObserver* o);

    // Events
    Event<DataSet&> beforeOpen, afterOpen, beforeClose, afterClose;
    Event<DataSet&> beforeScroll, afterScroll;
    Event<DataSet&> beforeEdit, afterEdit, beforeInsert, afterInsert;
    Event<DataSet&> beforePost, afterPost, beforeCancel, afterCancel;
    Event<DataSet&> beforeDelete, afterDelete, onNewRecord, onCalcFields;

    // Used by Field
    QVariant fieldValue(const Field* f) const;
    void setFieldValue(Field* f, const QVariant& v);

    // Records still to be read from the source (a database cursor). Navigation
    // reads them as it needs them; recordCount(), last() and append() read all.
    bool allFetched() const { return m_fetchedAll; }
    int fetchMore(int count);                        // returns how many arrived
    void fetchAll();

    // Raw records (for views and fast readers): the records read so far.
    // Index is the physical position.
    int physicalCount() const { return int(m_records.size()); }
    const Record& physicalRecord(int i) const { return m_records[size_t(i)]; }
    int currentIndex() const { return m_cur; }
    // The stored value of a field of a record; null when either is out of range.
    QVariant recordFieldValue(int physIndex, int fieldIndex) const;
    // Whether the record passes the filter (every record when not filtering).
    bool recordVisible(int i) const;
    // Physical positions of the records that pass the filter, in order; reads
    // them without moving the dataset.
    QVector<int> visibleRecords() const;
    // Where the record being inserted will go (a physical position); -1 when not inserting.
    int insertPosition() const { return m_state == DataSetState::Insert ? m_insertAt : -1; }
    // Makes the record at that physical position current (a pending edit ends first).
    void moveToRecord(int physIndex);

    virtual void transactionGone(Transaction*) {}

protected:
    virtual void internalOpen() = 0;                 // set m_fieldDefs, fill m_records
    virtual void internalClose() {}
    // Writes a posted record; throws to refuse it (the edit stays pending).
    virtual void internalPost(Record& rec, bool inserting, const Record* old) {}
    virtual void internalDelete(const Record& rec) {}
    virtual qint64 nextRecordId() { return m_nextId++; }
    // Appends up to count more records (all when count < 0) to m_records;
    // sets m_fetchedAll when the source has no more.
    virtual void fetchRecords(int) { m_fetchedAll = true; }
    // Forward-only: records before the current one are dropped as it moves on
    // and the dataset cannot move back.
    void setForwardOnly(bool on) { m_forwardOnly = on; }
    // The key that finds the record again after a reopen; null when the
    // dataset has none.
    virtual QVariant recordKey(int) const { return QVariant(); }
    // The stored value of a record's field (subclasses may keep some apart).
    virtual QVariant recordValue(const Record& r, int fieldIndex) const;

    void createFields();                             // from m_fieldDefs + calculated ones
    void recalc(int recIndex);                       // runs onCalcFields for that record
    void notifyActive();
    void notifyChanged();
    void notifyScrolled();
    void notifyState();
    void notifyRecord(Field* f);
    void notifyEach(void (DataSetObserver::*event)(DataSet*, int), int index);
    void moveTo(int index);                          // with scroll events
    void setState(DataSetState s);
    void checkActive() const;
    int nextVisible(int from, int step) const;
    void requireBrowseOrEditable() const;
    std::vector<Record> m_records;
    FieldDefs m_fieldDefs;
    FieldDefs m_calcDefs;
    std::vector<std::unique_ptr<Field>> m_fields;
    int m_cur = -1;
    bool m_bof = true, m_eof = true;
    qint64 m_nextId = 1;
    bool m_fetchedAll = true;

private:
    bool fieldsMatchDefs() const;
    bool haveRecord(int index) const;   // reads records until index exists; false when it never will
    void recordsAdded(int from);
    void dropPassed();
    void checkCanGoBack() const;
    int findBookmark(const Bookmark& b) const;   // physical position, -1 when gone
    bool m_forwardOnly = false;
    int m_dropped = 0;                  // records dropped by a forward-only dataset
    int visibleIndexOf(int phys) const;
    DataSetState m_state = DataSetState::Inactive;
    Record m_buffer;                    // edit/insert buffer
    int m_insertAt = -1;
    bool m_modified = false;
    bool m_filtered = false;
    int m_disable = 0;
    bool m_pendingChange = false;
    mutable int m_evalRec = -1;         // record under filter/calc evaluation
    QList<DataSetObserver*> m_observers;
};

} // namespace fw
