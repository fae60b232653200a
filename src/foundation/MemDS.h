#pragma once
// A dataset whose records live only in memory: parameter caches, scratch
// copies of query answers, look-up caches. Records keep their list order
// (navigation, record numbers and sorting work on it); each record has an ID
// that never repeats until the dataset is emptied, and that ID is its bookmark.
#include "fw/data/DataSet.h"
#include <QByteArray>
#include <QIODevice>
#include <QStringList>
#include <functional>
#include <limits>
#include <memory>

class TMemoryData;

enum class TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

// A stream over one blob field of the current record. Writing works on a
// copy that goes back into the edit buffer when the stream is closed.
class TMemBlobStream : public QIODevice {
public:
    TMemBlobStream(fw::Field* field, TBlobStreamMode mode);
    ~TMemBlobStream() override;

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_data.size(); }
    void close() override;
    void Truncate();                 // cuts the value at the current position
    bool Modified() const { return m_modified; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    fw::Field* m_field;
    TMemoryData* m_dataSet;
    TBlobStreamMode m_mode;
    QByteArray m_data;
    bool m_cached = false;
    bool m_opened = false;
    bool m_modified = false;
};

class TMemoryData : public fw::DataSet {
public:
    static constexpr qint64 kNoRecordId = std::numeric_limits<qint32>::min();

    TMemoryData();
    ~TMemoryData() override;

    // Drops every record of an open dataset (IDs start again); the
    // auto-increment counter keeps going.
    void EmptyData();
    // Copies the stored field definitions of source (none: no fields). The
    // dataset must be closed.
    void CopyFieldStructure(fw::DataSet* source);
    // Copies records from source: recordCount > 0 copies at most that many
    // from the source's current record, else all from its first. Mode 0 takes
    // the source's structure first, mode 1 appends by field name.
    int LoadRecordsFromDataSet(fw::DataSet* source, int recordCount, int mode);
    // Sorts by the ";"-separated fields; equal records keep their insertion
    // order (reversed when descending). The current record stays current.
    void SortByFields(const QString& fieldNames, bool caseInsensitive, bool descending);

    std::unique_ptr<TMemBlobStream> CreateBlobStream(fw::Field* field, TBlobStreamMode mode);

    bool Filtered() const { return filtered(); }
    void SetFiltered(bool on) { setFiltered(on); }
    // A new handler while filtering is on moves to the first record that passes.
    void SetOnFilterRecord(std::function<void(fw::DataSet&, bool&)> handler);

    int Capacity() const { return int(m_records.capacity()); }
    void SetCapacity(int n);

    // The last sort (empty list: none since the last load or close).
    const QStringList& SortFields() const { return m_sortFields; }
    bool SortCaseInsensitive() const { return m_sortCaseInsensitive; }
    bool SortDescending() const { return m_sortDescending; }

    qint64 LastRecordId() const { return m_lastId; }
    qint32 AutoIncValue() const { return m_autoInc; }
    // Orders two bookmarks by record ID; a missing bookmark comes first.
    int CompareBookmarks(const fw::Bookmark& a, const fw::Bookmark& b) const;

    // Framework overrides
    int recordCount() const override;            // every record, filtering aside
    int recNo() const override;
    void setRecNo(int n) override;
    bool bookmarkValid(const fw::Bookmark& b) const override;
    void gotoBookmark(const fw::Bookmark& b) override;
    bool locate(const QString& keyFields, const QVariant& keyValues, fw::LocateOptions options = 0) override;

    static bool IsStoredType(fw::FieldType t);
    static bool IsSortableType(fw::FieldType t);

protected:
    void internalOpen() override;
    void internalClose() override;
    void internalPost(Record& rec, bool inserting, const Record* old) override;
    void internalDelete(const Record& rec) override;
    qint64 nextRecordId() override;

private:
    friend class TMemBlobStream;
    QByteArray storedBlob(const fw::Field* field) const;
    bool recordMatches(int index, const QList<fw::Field*>& fields, const QVariantList& values,
                       fw::LocateOptions options) const;

    qint64 m_lastId = kNoRecordId;
    qint32 m_autoInc = 1;
    QStringList m_sortFields;
    bool m_sortCaseInsensitive = false;
    bool m_sortDescending = false;
};
