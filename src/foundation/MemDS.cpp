/*
 * An in-memory dataset: records live in a vector of Record, each with an ID, a key and its values
 * indexed by field, and the base class reaches them through the internal open, close, post and
 * delete hooks and the navigation methods defined here. Record IDs come from a counter that
 * opening, closing, emptying and deleting the only record reset; AutoInc fields use a separate
 * counter that advances once per inserted record. SortByFields first builds one column of
 * comparable keys per field, then sorts row positions stably with the record ID as the final
 * tie-breaker, and finally rebuilds the vector in the new order while keeping the current record.
 * Blobs go through TMemBlobStream, which works on its own byte copy and writes it back into the
 * field when closed.
 */
#include "foundation/MemDS.h"
#include "fw/db/DbError.h"
#include "fw/platform/Win1252.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include <unicode/ucol.h>

using fw::DataSetState;
using fw::DbError;
using fw::Field;
using fw::FieldType;

namespace {

const QString kNotEditing = QStringLiteral("Dataset not in edit or insert mode");

QString cannotModify(const Field* f) { return QStringLiteral("Field '%1' cannot be modified").arg(f->displayLabel()); }

bool isMemoType(FieldType t) { return t == FieldType::Memo || t == FieldType::FmtMemo; }

// A null value gives an empty array, a byte array is returned as it is, and anything else is
// turned into text and then encoded by fw::toWin1252.
QByteArray bytesOf(const QVariant& v)
{
    if (v.isNull()) return QByteArray();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return fw::toWin1252(v.toString());
}

// How one sort field's values are compared: integers (dates and times as
// day and millisecond counts), floating point, collation keys, raw bytes, or
// not at all (only the record IDs then order equal records).
enum class KeyKind { Int, Real, Text, Bytes, None };

// Any type outside these lists gets None, so it never orders rows and ties fall through to the
// next key.
KeyKind keyKindOf(FieldType t)
{
    switch (t) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
        return KeyKind::Text;
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::Largeint:
    case FieldType::AutoInc:
    case FieldType::Boolean:
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        return KeyKind::Int;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
        return KeyKind::Real;
    case FieldType::Bytes:
    case FieldType::VarBytes:
        return KeyKind::Bytes;
    default:
        return KeyKind::None;
    }
}

// One column per sort field, indexed by row; only the vector matching kind is filled, and has
// tells whether the row holds a value at all.
struct SortKey {
    KeyKind kind = KeyKind::None;
    std::vector<unsigned char> has;
    std::vector<qint64> ints;
    std::vector<double> reals;
    std::vector<char> textBytes;     // the collation keys, one after another, each ended by 0
    std::vector<size_t> textAt;      // where each row's key starts
    const char* text(int row) const { return textBytes.data() + textAt[size_t(row)]; }
    std::vector<QByteArray> bytes;
};

// Example: a DateTime of day 2451545 at 12:00 gives 2451545 * 86400000 + 43200000 =
// 211813531200000; a plain date in a DateTime field counts as midnight, and a date-time in a Date
// or Time field contributes only that part.
qint64 intKey(FieldType t, const QVariant& v)
{
    switch (t) {
    case FieldType::Boolean: return v.toBool() ? 1 : 0;
    case FieldType::Date: return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date().toJulianDay() : v.toDate().toJulianDay();
    case FieldType::Time: return v.typeId() == QMetaType::QDateTime ? v.toDateTime().time().msecsSinceStartOfDay() : v.toTime().msecsSinceStartOfDay();
    case FieldType::DateTime: {
        const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        return dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay();
    }
    default: return v.toLongLong();
    }
}

// The common prefix is compared first and then the length, so "ab" sorts before "abc"; with an
// empty side the prefix compare is skipped.
int compareBytes(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.constData(), b.constData(), size_t(n)) : 0;
    if (c) return c < 0 ? -1 : 1;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Compares two rows on the sort keys from the given one on: present before
// missing values aside, 0 when they are equal on all of them.
int compareKeysFrom(const std::vector<SortKey>& keys, size_t from, int a, int b)
{
    for (size_t k = from; k < keys.size(); ++k) {
        const SortKey& key = keys[k];
        const bool ha = key.has[size_t(a)], hb = key.has[size_t(b)];
        // A missing value sorts before a present one; when both are missing the rows are equal on
        // this key and the next key decides.
        if (!ha || !hb) {
            if (ha != hb) return ha ? 1 : -1;
            continue;
        }
        int r = 0;
        switch (key.kind) {
        case KeyKind::Int: {
            const qint64 x = key.ints[size_t(a)], y = key.ints[size_t(b)];
            r = x < y ? -1 : (x > y ? 1 : 0);
            break;
        }
        case KeyKind::Real: {
            const double x = key.reals[size_t(a)], y = key.reals[size_t(b)];
            r = x < y ? -1 : (x > y ? 1 : 0);
            break;
        }
        case KeyKind::Text: {
            const int c = std::strcmp(key.text(a), key.text(b));
            r = c < 0 ? -1 : (c > 0 ? 1 : 0);
            break;
        }
        case KeyKind::Bytes: r = compareBytes(key.bytes[size_t(a)], key.bytes[size_t(b)]); break;
        case KeyKind::None: break;
        }
        if (r) return r;
    }
    return 0;
}

// One row as the sort moves it: the first key's value (or where it lies),
// the record ID that orders equal rows, the row's position.
template <class V>
struct SortEntry {
    // For a text key this points into the key's textBytes, which must not grow again once the keys
    // are built, or the pointers would dangle.
    V first;
    qint64 id;
    int row;
    bool has;
};

// Stable sort of the rows on the first key held in the entries, the other
// keys read by row, then the record ID; returns the rows in their new order.
template <class V, class F, class Cmp>
std::vector<int> sortRows(const std::vector<SortKey>& keys, const std::vector<qint64>& ids, int sign,
                          const F& firstOf, const Cmp& cmpFirst)
{
    const SortKey& k0 = keys.front();
    const int n = int(ids.size());
    std::vector<SortEntry<V>> v(static_cast<size_t>(n));
    // Each entry starts at its own row index, so the row read back after the sort gives the old
    // position of each new slot.
    for (int i = 0; i < n; ++i) v[size_t(i)] = {firstOf(i), ids[size_t(i)], i, bool(k0.has[size_t(i)])};
    std::stable_sort(v.begin(), v.end(), [&](const SortEntry<V>& a, const SortEntry<V>& b) {
        int r = 0;
        if (a.has && b.has) r = cmpFirst(a.first, b.first);
        else if (a.has != b.has) r = a.has ? 1 : -1;
        if (!r) r = compareKeysFrom(keys, 1, a.row, b.row);
        if (!r) r = a.id < b.id ? -1 : (a.id > b.id ? 1 : 0);
        // The sign flips every comparison, missing values and IDs included: descending puts
        // missing values last and orders equal rows by descending ID.
        return r * sign < 0;
    });
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[size_t(i)] = v[size_t(i)].row;
    return order;
}

template <class T>
int threeWay(const T& x, const T& y) { return x < y ? -1 : (x > y ? 1 : 0); }

// The Italian collation, with the rules QCollator applies to a locale (so
// that keys order texts as its comparisons do): normalization on, tertiary
// strength, or secondary when case does not count. Its keys are plain bytes
// compared with strcmp, kept together rather than one allocation each.
class TextCollator {
public:
    // Failing to open the collation throws DbError before any key is built.
    explicit TextCollator(bool caseInsensitive)
    {
        UErrorCode st = U_ZERO_ERROR;
        m_coll = ucol_open("it_IT", &st);
        if (U_FAILURE(st)) throw DbError(QStringLiteral("Collation not available: %1").arg(QLatin1String(u_errorName(st))));
        ucol_setAttribute(m_coll, UCOL_NORMALIZATION_MODE, UCOL_ON, &st);
        // Secondary strength still tells accents apart but ignores case differences.
        ucol_setAttribute(m_coll, UCOL_STRENGTH, caseInsensitive ? UCOL_SECONDARY : UCOL_DEFAULT_STRENGTH, &st);
    }
    ~TextCollator() { ucol_close(m_coll); }
    TextCollator(const TextCollator&) = delete;
    TextCollator& operator=(const TextCollator&) = delete;
    // Appends the key of s to out.
    void append(QStringView s, std::vector<char>& out) const
    {
        // The first guess is 24 bytes plus 3 per UTF-16 unit (33 for "abc"); if ucol_getSortKey
        // reports a longer length, the buffer grows to exactly that and the key is made again. The
        // returned length includes the ending 0 byte, which strcmp needs.
        const size_t at = out.size();
        size_t room = 24 + size_t(s.size()) * 3;
        for (;;) {
            out.resize(at + room);
            const int32_t len = ucol_getSortKey(m_coll, reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()),
                                                reinterpret_cast<uint8_t*>(out.data() + at), int32_t(room));
            if (size_t(len) <= room) {
                out.resize(at + size_t(len));
                return;
            }
            room = size_t(len);
        }
    }
private:
    UCollator* m_coll = nullptr;
};

} // namespace

// ---------------------------------------------------------------- TMemoryData

TMemoryData::TMemoryData() = default;

TMemoryData::~TMemoryData() = default;

// Unknown and FMTBcd fields are not stored; CopyFieldStructure drops them and internalOpen rejects
// them.
bool TMemoryData::IsStoredType(FieldType t) { return t != FieldType::Unknown && t != FieldType::FMTBcd; }

// Blob fields are stored but cannot be sort keys.
bool TMemoryData::IsSortableType(FieldType t) { return IsStoredType(t) && !fw::isBlobType(t); }

// Data fields of types that cannot be stored stop the open with a DbError; calculated and other
// non-data definitions are not checked.
void TMemoryData::internalOpen()
{
    for (const fw::FieldDef& d : m_fieldDefs) {
        if (d.kind == fw::FieldKind::Data && !IsStoredType(d.type)) {
            const Field* f = findField(d.name);
            throw DbError(QStringLiteral("Field '%1' is of an unknown type").arg(f ? f->displayLabel() : d.name));
        }
    }
    // Resetting the counter makes record IDs start again after every open.
    m_lastId = kNoRecordId;
}

void TMemoryData::internalClose()
{
    m_lastId = kNoRecordId;
    m_autoInc = 1;
    m_sortFields.clear();
}

// Pre-increment: the first ID handed out is one above kNoRecordId.
qint64 TMemoryData::nextRecordId() { return ++m_lastId; }

// Normalizes the record before it is stored: empty strings in text fields become null, and on
// insert every AutoInc field gets the current counter value. Example: two AutoInc fields both get
// 5, and the next insert gets 6; an edit (inserting false) keeps the values it had.
void TMemoryData::internalPost(Record& rec, bool inserting, const Record*)
{
    bool hasAutoInc = false;
    for (const auto& f : m_fields) {
        if (f->fieldKind() != fw::FieldKind::Data) continue;
        const int idx = f->index();
        // A record with fewer values than the field's index is left as it is for that field.
        if (idx >= rec.values.size()) continue;
        // an empty text is the same value as null
        if (fw::isTextType(f->dataType())) {
            const QVariant& v = rec.values.at(idx);
            if (v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isEmpty())
                rec.values[idx] = QVariant();
        }
        if (inserting && f->dataType() == FieldType::AutoInc) {
            rec.values[idx] = m_autoInc;
            hasAutoInc = true;
        }
    }
    if (hasAutoInc) ++m_autoInc;
}

void TMemoryData::internalDelete(const Record&)
{
    // With exactly one record held when the hook runs, the ID counter is reset.
    if (m_records.size() == 1) m_lastId = kNoRecordId;
}

// Does nothing on a closed dataset; otherwise it drops every record and leaves no current record,
// with both bof and eof set.
void TMemoryData::EmptyData()
{
    if (!active()) return;
    checkBrowseMode();
    m_records.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    m_lastId = kNoRecordId;
    notifyChanged();
}

// Only a closed dataset can change its structure. A null source leaves no fields, and definitions
// of types that cannot be stored are dropped silently, so the copy may have fewer fields than the
// source.
void TMemoryData::CopyFieldStructure(fw::DataSet* source)
{
    if (active()) throw DbError(QStringLiteral("Cannot perform this operation on an open dataset"));
    fw::FieldDefs defs;
    if (source) {
        // a closed dataset that never opened has no definitions yet
        if (!source->active() && source->fieldDefs().isEmpty()) {
            source->open();
            source->close();
        }
        defs = source->fieldDefs();
    }
    m_fields.clear();
    m_fieldDefs.clear();
    m_calcDefs.clear();
    m_sortFields.clear();
    for (const fw::FieldDef& d : defs)
        if (IsStoredType(d.type)) m_fieldDefs.append(d);
    createFields();
}

// Copies records from source by matching field names; unmatched fields on either side are ignored.
// Mode 0 first replaces this dataset's structure with the source's, while any other mode appends
// to the existing one. A recordCount of 0 or less copies from the first source record to the end,
// and a positive count copies at most that many from the source's current record. Returns the
// number of records appended.
int TMemoryData::LoadRecordsFromDataSet(fw::DataSet* source, int recordCount, int mode)
{
    if (!source || source == this) return 0;
    const bool sourceWasOpen = source->active();
    source->disableControls();
    disableControls();
    QList<Field*> roFields;
    QList<bool> roFlags;
    int count = 0;
    try {
        // Turns off this dataset's filter so that every appended record can be posted and reached.
        setFiltered(false);
        source->open();
        source->checkBrowseMode();
        if (mode == 0) {
            close();
            CopyFieldStructure(source);
        }
        // The sort order is forgotten, since appended records are not placed in order.
        m_sortFields.clear();
        if (!active()) open();
        checkBrowseMode();
        int limit = recordCount;
        if (recordCount <= 0) {
            source->first();
            limit = std::numeric_limits<int>::max();
        }
        for (Field* f : fields()) {
            roFields.append(f);
            roFlags.append(f->readOnly);
            // Read-only flags are lifted for the copy and put back on both the normal and the
            // error path.
            f->readOnly = false;
        }
        QList<QPair<Field*, Field*>> pairs;
        for (Field* sf : source->fields())
            if (Field* df = findField(sf->fieldName())) pairs.append(qMakePair(sf, df));
        while (!source->eof()) {
            append();
            for (const auto& p : pairs) p.second->setValue(p.first->value());
            post();
            // The count is checked before next(), so with recordCount 3 the source is left on the
            // third record copied.
            if (++count >= limit) break;
            source->next();
        }
        for (int i = 0; i < roFields.size(); ++i) roFields[i]->readOnly = roFlags[i];
        roFields.clear();
        last();
    } catch (...) {
        for (int i = 0; i < roFields.size(); ++i) roFields[i]->readOnly = roFlags[i];
        // Cancel discards the record being appended when the error struck; the state is then
        // restored and the exception rethrown.
        if (active()) cancel();
        enableControls();
        if (!sourceWasOpen) source->close();
        source->enableControls();
        throw;
    }
    enableControls();
    if (!sourceWasOpen) source->close();
    source->enableControls();
    return count;
}

// Field names are separated by ';' and trimmed. Every field must be a data field of a sortable
// type, or DbError is thrown. The names and flags are kept even when the dataset is closed, and
// the records are sorted only when it is open and not empty.
void TMemoryData::SortByFields(const QString& fieldNames, bool caseInsensitive, bool descending)
{
    m_sortFields.clear();
    QList<Field*> keyFields;
    const QStringList names = fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& n : names) {
        Field* f = fieldByName(n.trimmed());
        if (f->fieldKind() != fw::FieldKind::Data || !IsSortableType(f->dataType()))
            throw DbError(QStringLiteral("Type mismatch for field '%1'").arg(f->displayLabel()));
        keyFields.append(f);
        m_sortFields.append(f->fieldName());
    }
    m_sortCaseInsensitive = caseInsensitive;
    m_sortDescending = descending;
    if (!active()) return;
    checkBrowseMode();
    const int n = int(m_records.size());
    if (n == 0) return;

    // One column of comparable keys per sort field, built once, so that the
    // sort itself never converts a value.
    const TextCollator collator(caseInsensitive);
    std::vector<SortKey> keys(size_t(keyFields.size()));
    for (int k = 0; k < keyFields.size(); ++k) {
        const Field* f = keyFields[k];
        const int idx = f->index();
        const FieldType t = f->dataType();
        SortKey& key = keys[size_t(k)];
        key.kind = keyKindOf(t);
        key.has.resize(size_t(n));
        switch (key.kind) {
        case KeyKind::Int: key.ints.resize(size_t(n)); break;
        case KeyKind::Real: key.reals.resize(size_t(n)); break;
        case KeyKind::Text:
            key.textAt.resize(size_t(n));
            key.textBytes.reserve(size_t(n) * 48);
            break;
        case KeyKind::Bytes: key.bytes.resize(size_t(n)); break;
        case KeyKind::None: break;
        }
        for (int i = 0; i < n; ++i) {
            // A value past the end of a short record reads as null.
            static const QVariant none;
            const auto& values = m_records[size_t(i)].values;
            const QVariant& v = idx < values.size() ? values.at(idx) : none;
            bool has = !v.isNull();
            switch (key.kind) {
            case KeyKind::Int: if (has) key.ints[size_t(i)] = intKey(t, v); break;
            case KeyKind::Real: if (has) key.reals[size_t(i)] = v.toDouble(); break;
            // An empty text counts as missing, just as in internalPost, but a key is still
            // appended for every row so that textAt has an entry for each.
            case KeyKind::Text: {
                key.textAt[size_t(i)] = key.textBytes.size();
                // A stored QString is read in place; other values are first converted with
                // toString.
                if (has && v.metaType() == QMetaType::fromType<QString>()) {
                    const QString& s = *static_cast<const QString*>(v.constData());
                    has = !s.isEmpty();
                    collator.append(s, key.textBytes);
                } else {
                    const QString s = has ? v.toString() : QString();
                    has = !s.isEmpty();
                    collator.append(s, key.textBytes);
                }
                break;
            }
            case KeyKind::Bytes: if (has) key.bytes[size_t(i)] = v.toByteArray(); break;
            case KeyKind::None: break;
            }
            key.has[size_t(i)] = has;
        }
    }
    std::vector<qint64> ids(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) ids[size_t(i)] = m_records[size_t(i)].id;

    // The rows move in the sort with their first key beside them (a text key
    // by where its bytes are).
    const int sign = descending ? -1 : 1;
    const SortKey& k0 = keys.front();
    std::vector<int> order;
    // The first key's type picks the entry type, so that most comparisons read the value stored in
    // the entry rather than indexing the key columns.
    switch (k0.kind) {
    case KeyKind::Int:
        order = sortRows<qint64>(keys, ids, sign, [&](int i) { return k0.ints[size_t(i)]; }, threeWay<qint64>);
        break;
    case KeyKind::Real:
        order = sortRows<double>(keys, ids, sign, [&](int i) { return k0.reals[size_t(i)]; }, threeWay<double>);
        break;
    case KeyKind::Text:
        order = sortRows<const char*>(keys, ids, sign, [&](int i) { return k0.text(i); },
                                       [](const char* x, const char* y) {
                                           const int c = std::strcmp(x, y);
                                           return c < 0 ? -1 : (c > 0 ? 1 : 0);
                                       });
        break;
    case KeyKind::Bytes:
        order = sortRows<const QByteArray*>(keys, ids, sign, [&](int i) { return &k0.bytes[size_t(i)]; },
                                             [](const QByteArray* x, const QByteArray* y) { return compareBytes(*x, *y); });
        break;
    case KeyKind::None:
        // A first key without an order compares equal every time, so the remaining keys and then
        // the IDs decide.
        order = sortRows<char>(keys, ids, sign, [](int) { return char(0); }, [](char, char) { return 0; });
        break;
    }

    // The records in their new order, each with its values in a block of its
    // own allocated in that order, so that a scan (locate, filter, a view)
    // reads memory in sequence; the old blocks go only once all are made, or
    // the allocator would hand them back in the old order.
    int newCur = -1;
    std::vector<Record> sorted;
    sorted.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        // the old records are read in a scattered order: ask for them early
        if (i + 16 < n) __builtin_prefetch(&m_records[size_t(order[size_t(i + 16)])]);
        if (i + 8 < n) __builtin_prefetch(m_records[size_t(order[size_t(i + 8)])].values.constData());
        const int from = order[size_t(i)];
        // If there was no current record, or it is not found, newCur stays -1.
        if (from == m_cur) newCur = i;
        Record& old = m_records[size_t(from)];
        Record r;
        r.id = old.id;
        r.key = std::move(old.key);
        r.values.reserve(old.values.size());
        for (QVariant& v : old.values) r.values.append(std::move(v));
        sorted.push_back(std::move(r));
    }
    // After the swap the old records are in sorted, which is destroyed only when the method
    // returns.
    m_records.swap(sorted);
    m_cur = newCur;
    notifyChanged();
}

std::unique_ptr<TMemBlobStream> TMemoryData::CreateBlobStream(Field* field, TBlobStreamMode mode)
{
    // The caller owns the stream, and its values reach the field only when the stream is closed.
    return std::make_unique<TMemBlobStream>(field, mode);
}

// After browse mode is checked, the handler is replaced. When the dataset is open and filtered,
// the cursor moves to the row nextVisible(0, 1) returns, and eof is set when that row is negative.
void TMemoryData::SetOnFilterRecord(std::function<void(fw::DataSet&, bool&)> handler)
{
    if (active()) checkBrowseMode();
    onFilterRecord = std::move(handler);
    if (active() && filtered()) {
        m_cur = nextVisible(0, 1);
        m_bof = true;
        m_eof = m_cur < 0;
        notifyChanged();
    }
}

// A size below the record count is ignored. A larger one reserves space, and a smaller one moves
// the records into a new vector, since reserve alone never gives memory back. Example: 100 records
// with capacity 1000 and SetCapacity(200) leave a vector reserved for 200.
void TMemoryData::SetCapacity(int n)
{
    if (n < int(m_records.size())) return;
    if (size_t(n) > m_records.capacity()) {
        m_records.reserve(size_t(n));
    } else if (size_t(n) < m_records.capacity()) {
        std::vector<Record> fresh;
        fresh.reserve(size_t(n));
        for (auto& r : m_records) fresh.push_back(std::move(r));
        m_records.swap(fresh);
    }
}

// A null bookmark sorts before any other, and two nulls are equal; otherwise the record IDs are
// compared as numbers.
int TMemoryData::CompareBookmarks(const fw::Bookmark& a, const fw::Bookmark& b) const
{
    if (a.isNull() && b.isNull()) return 0;
    if (a.isNull()) return -1;
    if (b.isNull()) return 1;
    const qint64 x = a.toLongLong(), y = b.toLongLong();
    return x < y ? -1 : (x > y ? 1 : 0);
}

int TMemoryData::recordCount() const { return active() ? int(m_records.size()) : 0; }

// The position is 1-based; with records present but no current record it reports 1.
int TMemoryData::recNo() const
{
    if (!active()) return 0;
    if (m_cur < 0) return m_records.empty() ? 0 : 1;
    return m_cur + 1;
}

void TMemoryData::setRecNo(int n)
{
    checkActive();
    checkBrowseMode();
    // A number out of range is ignored without an error.
    if (n < 1 || n > int(m_records.size())) return;
    // a record hidden by the filter cannot become current
    if (!recordVisible(n - 1)) return;
    moveTo(n - 1);
    m_bof = m_eof = false;
}

bool TMemoryData::bookmarkValid(const fw::Bookmark& b) const
{
    if (!active() || b.isNull()) return false;
    const qint64 id = b.toLongLong();
    // An ID above the last one handed out cannot be present, so the linear scan is skipped.
    if (id == kNoRecordId || id > m_lastId) return false;
    for (const auto& r : m_records)
        if (r.id == id) return true;
    return false;
}

// Finds the record by ID with a linear scan; a null or unknown bookmark raises "No data found".
void TMemoryData::gotoBookmark(const fw::Bookmark& b)
{
    checkActive();
    checkBrowseMode();
    if (!b.isNull()) {
        const qint64 id = b.toLongLong();
        for (int i = 0; i < int(m_records.size()); ++i) {
            if (m_records[size_t(i)].id == id) {
                moveTo(i);
                m_bof = m_eof = false;
                return;
            }
        }
    }
    throw DbError(QStringLiteral("No data found"));
}

namespace {
// One key field of a locate: text fields compare as texts produced by textOf, while other fields
// compare with the key value converted once to the field's type. convertible is false when that
// conversion fails, and then the field never matches.
struct LocateKey {
    const Field* field = nullptr;
    int index = 0;
    bool text = false;
    QString keyText;
    QVariant keyValue;
    bool convertible = true;
};
}

// Returns false when no record is visible. With one field, a one-element list is unwrapped; with
// several fields, keyValues must be a list of the same length, or DbError is thrown.
bool TMemoryData::locate(const QString& keyFields, const QVariant& keyValues, fw::LocateOptions options)
{
    checkActive();
    beforeScroll(*this);
    checkBrowseMode();
    if (nextVisible(0, 1) < 0) return false;

    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QList<Field*> fs;
    for (const QString& n : names) fs.append(fieldByName(n.trimmed()));
    QVariantList vals;
    if (fs.size() == 1)
        vals.append(keyValues.typeId() == QMetaType::QVariantList && keyValues.toList().size() == 1 ? keyValues.toList().first() : keyValues);
    else
        vals = keyValues.toList();
    if (vals.size() != fs.size()) throw DbError(QStringLiteral("Locate: wrong number of values"));
    if (fs.isEmpty()) return false;

    std::vector<LocateKey> keys(size_t(fs.size()));
    for (int k = 0; k < fs.size(); ++k) {
        LocateKey& lk = keys[size_t(k)];
        lk.field = fs[k];
        lk.index = fs[k]->index();
        lk.text = fw::isTextType(fs[k]->dataType());
        if (lk.text) {
            // A null key becomes empty text, which matches records whose text is either null or
            // empty.
            lk.keyText = vals[k].isNull() ? QString() : fs[k]->textOf(vals[k]);
        } else {
            try {
                lk.keyValue = fs[k]->convert(vals[k]);
            } catch (const DbError&) {
                lk.convertible = false;
            }
        }
    }
    const Qt::CaseSensitivity cs = (options & fw::loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = (options & fw::loPartialKey) != 0;
    const QMetaType stringType = QMetaType::fromType<QString>();
    auto matches = [&](int i) {
        const Record& r = m_records[size_t(i)];
        for (const LocateKey& lk : keys) {
            static const QVariant none;
            const QVariant& have = lk.index < r.values.size() ? r.values.at(lk.index) : none;
            if (lk.text) {
                QStringView h;
                QString conv;
                if (have.metaType() == stringType) {
                    h = *static_cast<const QString*>(have.constData());
                } else if (!have.isNull()) {
                    conv = lk.field->textOf(have);
                    h = conv;
                }
                // With a partial key the record's text is cut to the key's length: "Ros" matches
                // "Rossi" and "Rosa", but a text shorter than the key never matches.
                if (partial && h.size() > lk.keyText.size()) h = h.left(lk.keyText.size());
                // texts of different lengths never compare equal, with or without case
                if (h.size() != lk.keyText.size() || h.compare(lk.keyText, cs) != 0) return false;
            } else {
                if (!lk.convertible) return false;
                // For non-text fields a null key matches only null values, and a present one
                // matches only an equal value.
                if (have.isNull() != lk.keyValue.isNull()) return false;
                if (!have.isNull() && !(have == lk.keyValue)) return false;
            }
        }
        return true;
    };

    int found = -1;
    // The current record is taken first if it matches, so repeating the same locate leaves the
    // cursor where it is; otherwise the first matching visible record in vector order is taken.
    if (m_cur >= 0 && m_cur < int(m_records.size()) && matches(m_cur)) {
        found = m_cur;
    } else {
        for (int i = 0; i < int(m_records.size()); ++i) {
            if (matches(i) && recordVisible(i)) {
                found = i;
                break;
            }
        }
    }
    if (found < 0) return false;
    m_cur = found;
    m_bof = m_eof = false;
    notifyScrolled();
    afterScroll(*this);
    return true;
}

QByteArray TMemoryData::storedBlob(const Field* field) const
{
    if (!active() || m_records.empty()) return QByteArray();
    // The cursor is clamped into range, so with no current record (-1) the first record is read.
    const int i = qBound(0, m_cur, int(m_records.size()) - 1);
    return bytesOf(recordValue(m_records[size_t(i)], field->index()));
}

// ------------------------------------------------------------- TMemBlobStream

TMemBlobStream::TMemBlobStream(Field* field, TBlobStreamMode mode)
    : m_field(field), m_dataSet(dynamic_cast<TMemoryData*>(field->dataSet())), m_mode(mode)
{
    const DataSetState st = field->dataSet()->state();
    const bool editing = st == DataSetState::Edit || st == DataSetState::Insert;
    // Write and read-write streams need a writable field and a dataset in edit or insert state;
    // otherwise DbError is thrown.
    if (mode != TBlobStreamMode::bmRead) {
        if (field->readOnly) throw DbError(cannotModify(field));
        if (!editing) throw DbError(kNotEditing);
    }
    // While editing, in filter or calc states, or on a dataset that is not a TMemoryData, the
    // field's current value is read; otherwise the stored record at the cursor is read.
    if (editing || !m_dataSet || st == DataSetState::Filter || st == DataSetState::CalcFields) {
        m_data = bytesOf(field->value());
        m_cached = true;
    } else {
        m_data = m_dataSet->storedBlob(field);
    }
    // A write stream starts empty and counts as modified, so closing it without writing stores
    // null.
    if (mode == TBlobStreamMode::bmWrite) {
        m_data.clear();
        m_modified = true;
    }
    QIODevice::OpenMode om = mode == TBlobStreamMode::bmRead
        ? QIODevice::ReadOnly
        : (mode == TBlobStreamMode::bmWrite ? QIODevice::WriteOnly : QIODevice::ReadWrite);
    // Unbuffered, so every read and write goes straight to readData and writeData on m_data.
    QIODevice::open(om | QIODevice::Unbuffered);
    m_opened = true;
}

TMemBlobStream::~TMemBlobStream()
{
    try {
        close();
    } catch (...) {
        // the edit that the stream belonged to is gone; nothing to write into
    }
}

// Writes back at most once, since a second close returns at once. Empty data stores null; memo
// types are stored as text decoded by fw::fromWin1252, and other types as raw bytes.
void TMemBlobStream::close()
{
    if (!m_opened) return;
    m_opened = false;
    const bool wrote = m_modified && m_mode != TBlobStreamMode::bmRead;
    m_modified = false;
    QIODevice::close();
    if (wrote) {
        QVariant v;
        if (!m_data.isEmpty())
            v = isMemoType(m_field->dataType()) ? QVariant(fw::fromWin1252(m_data)) : QVariant(m_data);
        m_field->setValue(v);
    }
}

void TMemBlobStream::Truncate()
{
    // A read stream ignores the call; otherwise the data is cut at the current position and will
    // be written back on close.
    if (m_mode == TBlobStreamMode::bmRead) return;
    m_data.truncate(pos());
    m_modified = true;
}

qint64 TMemBlobStream::readData(char* data, qint64 maxSize)
{
    const qint64 p = pos();
    // Returning 0 at or past the end tells QIODevice that no data is left.
    if (p >= m_data.size()) return 0;
    const qint64 n = std::min(maxSize, qint64(m_data.size()) - p);
    std::memcpy(data, m_data.constData() + p, size_t(n));
    return n;
}

qint64 TMemBlobStream::writeData(const char* data, qint64 size)
{
    const qint64 p = pos();
    // Writing past the end grows the data, and any gap is zero-filled: 4 bytes, a write of 2 at
    // position 6 gives 8 bytes, with bytes 4 and 5 set to zero.
    if (p + size > m_data.size()) m_data.resize(p + size, '\0');
    std::memcpy(m_data.data() + p, data, size_t(size));
    m_modified = true;
    return size;
}
