/*
 * Keeps an in-memory buffer of records read through internalOpen and fetchRecords and written
 * through internalPost and internalDelete. Records are fetched in batches as navigation needs
 * them; m_cur holds the current physical index, and edits go into the single m_buffer while the
 * state is Edit or Insert. A filter callback can hide records: record numbers and navigation count
 * only visible records, while every index stays physical. Calculated fields are filled by
 * onCalcFields, which runs with the state set to CalcFields and m_evalRec pointing at a record, or
 * at -2 for the buffer. Observers are told of each change unless disableControls is in force; a
 * forward-only dataset erases the records it has passed.
 */
#include "fw/data/DataSet.h"
#include "fw/db/DbError.h"

namespace fw {

namespace {
// haveRecord asks for the larger of this and the shortfall: needing index 600 with nothing loaded
// fetches 601.
constexpr int kFetchBatch = 512;   // records read at a time when navigation needs more
// A forward-only dataset drops each record it passes from the front of its
// buffer: a short buffer keeps that cheap.
constexpr int kFetchBatchForward = 32;
}

DataSet::DataSet() = default;

DataSet::~DataSet()
{
    // Observers are notified from a copy, here and in every notify method, so one that removes
    // itself during the call does not disturb the loop.
    const auto obs = m_observers;
    for (DataSetObserver* o : obs) o->dataSetDestroyed(this);
}

Field* DataSet::addCalcField(const QString& name, FieldType type, int size)
{
    FieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    d.kind = FieldKind::Calculated;
    m_calcDefs.append(d);
    // On an active dataset the field count no longer matches, so createFields rebuilds every Field
    // and any Field pointer held before this call is destroyed.
    if (active()) createFields();
    return findField(name);
}

Field* DataSet::findField(const QString& name) const
{
    for (const auto& f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

Field* DataSet::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f) {
        QString n = objectName.isEmpty() ? QString() : objectName + QStringLiteral(": ");
        throw DbError(n + QStringLiteral("Field '%1' not found").arg(name));
    }
    return f;
}

QList<Field*> DataSet::fields() const
{
    QList<Field*> l;
    for (const auto& f : m_fields) l.append(f.get());
    return l;
}

QStringList DataSet::fieldNames() const
{
    QStringList l;
    for (const auto& f : m_fields) l.append(f->fieldName());
    return l;
}

bool DataSet::fieldsMatchDefs() const
{
    // Only the count and the stored fields' name, type and size are compared. When they match,
    // reopening keeps the same Field objects, so pointers callers hold stay valid.
    if (m_fields.size() != size_t(m_fieldDefs.size() + m_calcDefs.size())) return false;
    for (int i = 0; i < m_fieldDefs.size(); ++i) {
        const FieldDef& a = m_fields[size_t(i)]->def();
        const FieldDef& b = m_fieldDefs[i];
        if (a.name != b.name || a.type != b.type || a.size != b.size) return false;
    }
    return true;
}

void DataSet::createFields()
{
    if (fieldsMatchDefs()) return;
    m_fields.clear();
    int i = 0;
    // Stored fields come first and calculated ones after; each field's index is its slot in every
    // record's values.
    for (const FieldDef& d : m_fieldDefs) m_fields.push_back(std::make_unique<Field>(this, d, i++));
    for (const FieldDef& d : m_calcDefs) m_fields.push_back(std::make_unique<Field>(this, d, i++));
}

void DataSet::checkActive() const
{
    if (!active()) {
        QString n = objectName.isEmpty() ? QString() : objectName + QStringLiteral(": ");
        throw DbError(n + QStringLiteral("Cannot perform this operation on a closed dataset"));
    }
}

void DataSet::open()
{
    if (active()) return;
    beforeOpen(*this);
    m_records.clear();
    m_cur = -1;
    // m_fetchedAll starts true, so nothing more is fetched unless internalOpen clears it.
    m_fetchedAll = true;
    m_dropped = 0;
    internalOpen();
    createFields();
    // Records read at open are padded to the field count, so calculated slots hold null until
    // recalc fills them.
    for (auto& r : m_records) {
        if (r.values.size() < int(m_fields.size())) r.values.resize(int(m_fields.size()));
    }
    setState(DataSetState::Browse);
    if (!m_calcDefs.isEmpty())
        for (int i = 0; i < int(m_records.size()); ++i) recalc(i);
    // The current record becomes the first visible one, which may fetch more; with none, m_cur is
    // -1 and eof is true, while bof is always true after open.
    int f = nextVisible(0, 1);
    m_cur = f;
    m_bof = true;
    m_eof = (f < 0);
    notifyActive();
    afterOpen(*this);
    afterScroll(*this);
}

void DataSet::close()
{
    if (!active()) return;
    // A pending edit or insert is discarded, not posted.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        m_buffer = Record();
        m_insertAt = -1;
    }
    beforeClose(*this);
    internalClose();
    m_records.clear();
    m_fetchedAll = true;
    m_dropped = 0;
    m_cur = -1;
    m_bof = m_eof = true;
    setState(DataSetState::Inactive);
    notifyActive();
    afterClose(*this);
}

void DataSet::refresh()
{
    // Posts a pending edit, then remembers the place both by bookmark and by record number.
    checkBrowseMode();
    Bookmark b = bookmark();
    int rn = recNo();
    disableControls();
    try {
        close();
        open();
        // The bookmark is tried first, then the old number if it is still in range; otherwise the
        // first record stays current.
        if (!b.isNull() && bookmarkValid(b)) gotoBookmark(b);
        else if (rn > 0 && rn <= recordCount()) setRecNo(rn);
    } catch (...) {
        // The disable count is undone before the exception goes on, so observers are not left
        // silenced.
        enableControls();
        throw;
    }
    enableControls();
}

bool DataSet::recordVisible(int i) const
{
    // With no filter, every record is visible.
    if (!m_filtered || !onFilterRecord) return true;
    int saved = m_evalRec;
    m_evalRec = i;
    bool accept = true;
    auto* self = const_cast<DataSet*>(this);
    DataSetState st = m_state;
    // While the callback runs, the state is Filter and m_evalRec is i, so field reads inside it
    // see record i; both are restored even when it throws.
    self->m_state = DataSetState::Filter;
    try {
        onFilterRecord(*self, accept);
    } catch (...) {
        self->m_state = st;
        m_evalRec = saved;
        throw;
    }
    self->m_state = st;
    m_evalRec = saved;
    return accept;
}

int DataSet::nextVisible(int from, int step) const
{
    for (int i = from; i >= 0; i += step) {
        // A forward search fetches more records as it goes, while a backward one stops at the end
        // of what is loaded; the loop also ends below 0 and returns -1.
        if (i >= int(m_records.size()) && (step < 0 || !haveRecord(i))) break;
        if (recordVisible(i)) return i;
    }
    return -1;
}

bool DataSet::haveRecord(int index) const
{
    auto* self = const_cast<DataSet*>(this);
    // Keeps fetching until the index is loaded, everything is fetched, or a fetch brings nothing.
    while (index >= int(m_records.size()) && !m_fetchedAll && active())
        if (self->fetchMore(qMax(m_forwardOnly ? kFetchBatchForward : kFetchBatch, index + 1 - int(m_records.size()))) == 0)
            break;
    return index >= 0 && index < int(m_records.size());
}

int DataSet::fetchMore(int count)
{
    if (!active() || m_fetchedAll) return 0;
    const int from = int(m_records.size());
    fetchRecords(count);
    const int got = int(m_records.size()) - from;
    // recordsAdded pads and recalculates only the new records, then tells observers the first new
    // index.
    if (got > 0) recordsAdded(from);
    return got;
}

void DataSet::fetchAll()
{
    // Ends as soon as a fetch brings nothing, even if m_fetchedAll is still false.
    while (active() && !m_fetchedAll)
        if (fetchMore(-1) == 0) break;
}

void DataSet::recordsAdded(int from)
{
    const int width = int(m_fields.size());
    for (int i = from; i < int(m_records.size()); ++i) {
        auto& r = m_records[size_t(i)];
        if (r.values.size() < width) r.values.resize(width);
        if (!m_calcDefs.isEmpty()) recalc(i);
    }
    notifyEach(&DataSetObserver::recordsFetched, from);
}

void DataSet::dropPassed()
{
    // Example: m_cur 5 erases records 0 to 4, adds 5 to m_dropped and sets m_cur to 0, so recNo
    // and recordCount still count from the start.
    if (!m_forwardOnly || m_cur <= 0) return;
    m_records.erase(m_records.begin(), m_records.begin() + m_cur);
    m_dropped += m_cur;
    m_cur = 0;
    if (!m_observers.isEmpty()) notifyChanged();
}

void DataSet::checkCanGoBack() const
{
    // Once anything has been dropped, any move that needs an earlier record throws.
    if (m_forwardOnly && m_dropped > 0) {
        QString n = objectName.isEmpty() ? QString() : objectName + QStringLiteral(": ");
        throw DbError(n + QStringLiteral("Operation not allowed on a unidirectional dataset"));
    }
}

QVector<int> DataSet::visibleRecords() const
{
    QVector<int> out;
    if (!active()) return out;
    const int n = int(m_records.size());
    out.reserve(n);
    // Covers only loaded records; nothing is fetched here.
    for (int i = 0; i < n; ++i)
        if (recordVisible(i)) out.append(i);
    return out;
}

QVariant DataSet::recordFieldValue(int physIndex, int fieldIndex) const
{
    if (physIndex < 0 || physIndex >= int(m_records.size()) || fieldIndex < 0) return QVariant();
    return recordValue(m_records[size_t(physIndex)], fieldIndex);
}

void DataSet::moveToRecord(int physIndex)
{
    checkActive();
    // The id is read before checkBrowseMode, because posting or cancelling can shift indexes by
    // one. Example: posting an insert at index 3 moves the record asked for at 5 to 6, where the
    // +1 probe finds it.
    const qint64 id = physIndex >= 0 && physIndex < int(m_records.size()) ? m_records[size_t(physIndex)].id : 0;
    checkBrowseMode();
    // ending the edit may have posted or dropped a record before this one
    int at = physIndex;
    for (int d : {0, 1, -1})
        if (at + d >= 0 && at + d < int(m_records.size()) && m_records[size_t(at + d)].id == id) { at += d; break; }
    if (at < 0 || at >= int(m_records.size()) || m_records[size_t(at)].id != id)
        throw DbError(QStringLiteral("Record not found"));
    if (at != m_cur) moveTo(at);
    m_bof = m_eof = false;
}

int DataSet::visibleIndexOf(int phys) const
{
    if (phys < 0) return -1;
    // Counts the visible records before phys; without a filter the physical index is already the
    // visible one.
    if (!m_filtered || !onFilterRecord) return phys;
    int n = 0;
    for (int i = 0; i < phys; ++i)
        if (recordVisible(i)) ++n;
    return n;
}

void DataSet::moveTo(int index)
{
    // Scroll events and observers fire only on a real change of record.
    if (index == m_cur) return;
    beforeScroll(*this);
    m_cur = index;
    notifyScrolled();
    afterScroll(*this);
}

void DataSet::first()
{
    checkActive();
    checkBrowseMode();
    checkCanGoBack();
    // Throws on a forward-only dataset that has dropped records. If the first record is already
    // current, afterScroll still fires.
    int f = nextVisible(0, 1);
    if (f != m_cur) moveTo(f);
    else afterScroll(*this);
    m_bof = true;
    m_eof = (f < 0);
}

void DataSet::last()
{
    checkActive();
    checkBrowseMode();
    // Everything is fetched so the true last record is found; on a forward-only dataset all
    // records before it are then dropped.
    fetchAll();
    int l = nextVisible(int(m_records.size()) - 1, -1);
    if (l != m_cur) moveTo(l);
    dropPassed();
    m_eof = true;
    m_bof = (l < 0);
}

void DataSet::next()
{
    checkActive();
    checkBrowseMode();
    // With no current record only eof is set.
    if (m_cur < 0) { m_eof = true; return; }
    int n = nextVisible(m_cur + 1, 1);
    if (n < 0) {
        m_eof = true;
    } else {
        moveTo(n);
        dropPassed();
        m_eof = false;
    }
    m_bof = false;
}

void DataSet::prior()
{
    checkActive();
    checkBrowseMode();
    if (m_cur < 0) { m_bof = true; return; }
    int p = nextVisible(m_cur - 1, -1);
    // Before the first loaded record this throws only when records were dropped; otherwise it just
    // sets bof.
    if (p < 0) checkCanGoBack();
    if (p < 0) {
        m_bof = true;
    } else {
        moveTo(p);
        m_bof = false;
    }
    m_eof = false;
}

int DataSet::moveBy(int distance)
{
    int moved = 0;
    // Counts the steps actually taken: on record 2 of 3, moveBy(5) moves once, hits eof and
    // returns 1.
    while (distance > 0 && !eof()) { next(); if (!eof()) { ++moved; } --distance; }
    while (distance < 0 && !bof()) { prior(); if (!bof()) { --moved; } ++distance; }
    return moved;
}

bool DataSet::isEmpty() const
{
    if (!active()) return true;
    // A record being inserted counts as content even when nothing is stored.
    if (m_state == DataSetState::Insert) return false;
    return nextVisible(0, 1) < 0;
}

int DataSet::recordCount() const
{
    if (!active()) return 0;
    // Fetches everything first. A forward-only count includes dropped records and ignores the
    // filter.
    const_cast<DataSet*>(this)->fetchAll();
    if (m_forwardOnly) return m_dropped + int(m_records.size());
    if (!m_filtered || !onFilterRecord) return int(m_records.size());
    int n = 0;
    for (int i = 0; i < int(m_records.size()); ++i)
        if (recordVisible(i)) ++n;
    return n;
}

int DataSet::recNo() const
{
    if (!active() || m_cur < 0) return 0;
    if (m_state == DataSetState::Insert) return 0;
    // A 1-based position among visible records, offset by dropped ones; it is 0 with no current
    // record or during an insert.
    return m_dropped + visibleIndexOf(m_cur) + 1;
}

void DataSet::setRecNo(int n)
{
    checkActive();
    checkBrowseMode();
    // A number inside the dropped part throws; a number past the end leaves the current record
    // unchanged.
    if (n <= m_dropped) checkCanGoBack();
    int seen = m_dropped;
    for (int i = 0; haveRecord(i); ++i) {
        if (!recordVisible(i)) continue;
        if (++seen == n) {
            moveTo(i);
            m_bof = m_eof = false;
            return;
        }
    }
}

void DataSet::setState(DataSetState s)
{
    if (s == m_state) return;
    m_state = s;
    notifyState();
}

QVariant DataSet::recordValue(const Record& r, int fieldIndex) const
{
    // A record shorter than the field list reads as null.
    return fieldIndex < r.values.size() ? r.values[fieldIndex] : QVariant();
}

QVariant DataSet::fieldValue(const Field* f) const
{
    int idx = f->index();
    // Edit and Insert read the buffer, Filter and CalcFields read the record under evaluation (or
    // the buffer for -2), and Browse reads the current record.
    switch (m_state) {
    case DataSetState::Inactive:
        return QVariant();
    case DataSetState::Edit:
    case DataSetState::Insert:
        return idx < m_buffer.values.size() ? m_buffer.values[idx] : QVariant();
    case DataSetState::Filter:
    case DataSetState::CalcFields:
        if (m_evalRec >= 0 && m_evalRec < int(m_records.size())) return recordValue(m_records[size_t(m_evalRec)], idx);
        if (m_evalRec == -2) return idx < m_buffer.values.size() ? m_buffer.values[idx] : QVariant();
        return QVariant();
    default:
        if (m_cur < 0 || m_cur >= int(m_records.size())) return QVariant();
        return recordValue(m_records[size_t(m_cur)], idx);
    }
}

void DataSet::setFieldValue(Field* f, const QVariant& v)
{
    int idx = f->index();
    // During calculation only calculated fields may be set; the value goes to the record being
    // evaluated or to the buffer, with no observer told and m_modified untouched.
    if (m_state == DataSetState::CalcFields) {
        if (!f->calculated()) throw DbError(QStringLiteral("Field '%1' cannot be modified").arg(f->displayLabel()));
        QVariant c = f->convert(v);
        if (m_evalRec >= 0) m_records[size_t(m_evalRec)].values[idx] = c;
        else if (m_evalRec == -2) m_buffer.values[idx] = c;
        return;
    }
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert) {
        QString n = objectName.isEmpty() ? QString() : objectName + QStringLiteral(": ");
        throw DbError(n + QStringLiteral("Dataset not in edit or insert mode"));
    }
    // Read-only applies only to stored fields; calculated fields can still be set while editing.
    if (f->readOnly && !f->calculated())
        throw DbError(QStringLiteral("Field '%1' cannot be modified").arg(f->displayLabel()));
    m_buffer.values[idx] = f->convert(v);
    m_modified = true;
    // A change to a stored field recomputes the calculated fields on the buffer (m_evalRec -2)
    // before observers hear of it.
    if (!f->calculated() && !m_calcDefs.isEmpty()) {
        int saved = m_evalRec;
        m_evalRec = -2;
        DataSetState st = m_state;
        m_state = DataSetState::CalcFields;
        try { onCalcFields(*this); } catch (...) { m_state = st; m_evalRec = saved; throw; }
        m_state = st;
        m_evalRec = saved;
    }
    notifyRecord(f);
}

void DataSet::recalc(int recIndex)
{
    // Does nothing when there are no calculated fields or no handler.
    if (m_calcDefs.isEmpty() || !onCalcFields) return;
    int saved = m_evalRec;
    m_evalRec = recIndex;
    DataSetState st = m_state;
    m_state = DataSetState::CalcFields;
    try { onCalcFields(*this); } catch (...) { m_state = st; m_evalRec = saved; throw; }
    m_state = st;
    m_evalRec = saved;
}

void DataSet::requireBrowseOrEditable() const { checkActive(); }

void DataSet::checkBrowseMode()
{
    checkActive();
    // A new record that nobody filled in is dropped, not written as an empty row.
    if (m_state == DataSetState::Insert && !m_modified) cancel();
    else if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) post();
}

void DataSet::append()
{
    checkBrowseMode();
    // Everything is fetched so the new record goes after the true last one. beforeInsert runs
    // before the buffer is reset, so a throw there leaves the state as it was.
    fetchAll();
    beforeInsert(*this);
    m_buffer = Record();
    m_buffer.values.resize(int(m_fields.size()));
    m_insertAt = int(m_records.size());
    m_modified = false;
    setState(DataSetState::Insert);
    onNewRecord(*this);
    // A record changed only by onNewRecord is later cancelled by checkBrowseMode rather than
    // posted.
    m_modified = false;   // default values alone do not make the record worth posting
    afterInsert(*this);
}

void DataSet::insert()
{
    checkBrowseMode();
    beforeInsert(*this);
    m_buffer = Record();
    m_buffer.values.resize(int(m_fields.size()));
    // The new record goes before the current one, or at the end when there is none.
    m_insertAt = m_cur < 0 ? int(m_records.size()) : m_cur;
    m_modified = false;
    setState(DataSetState::Insert);
    onNewRecord(*this);
    m_modified = false;
    afterInsert(*this);
}

void DataSet::edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) return;
    // With no current record, edit starts an insert instead.
    if (m_cur < 0) {
        insert();
        return;
    }
    beforeEdit(*this);
    // The buffer is a copy: changes reach m_records only at post.
    m_buffer = m_records[size_t(m_cur)];
    m_modified = false;
    setState(DataSetState::Edit);
    afterEdit(*this);
}

void DataSet::post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert) return;
    beforePost(*this);
    for (const auto& f : m_fields) {
        // A required field left null throws before anything is written, and the state stays Edit
        // or Insert.
        if ((f->required || f->def().required) && !f->calculated() && m_buffer.values[f->index()].isNull())
            throw DbError(QStringLiteral("Field '%1' must have a value").arg(f->fieldName()));
    }
    const bool inserting = m_state == DataSetState::Insert;
    if (inserting) {
        Record rec = m_buffer;
        rec.id = nextRecordId();
        internalPost(rec, true, nullptr);
        // The insert place is clamped: m_insertAt 10 with 8 records inserts at 8.
        int at = qBound(0, m_insertAt, int(m_records.size()));
        m_records.insert(m_records.begin() + at, std::move(rec));
        m_cur = at;
    } else {
        Record rec = m_buffer;
        internalPost(rec, false, &m_records[size_t(m_cur)]);
        m_records[size_t(m_cur)] = std::move(rec);
    }
    m_buffer = Record();
    m_insertAt = -1;
    m_modified = false;
    // The state is set directly, so observers hear of the record event first and only then of the
    // state change.
    m_state = DataSetState::Browse;
    m_bof = m_eof = false;
    recalc(m_cur);
    notifyEach(inserting ? &DataSetObserver::recordInserted : &DataSetObserver::recordUpdated, m_cur);
    notifyState();
    afterPost(*this);
}

void DataSet::cancel()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert) return;
    beforeCancel(*this);
    const bool editing = m_state == DataSetState::Edit;
    m_buffer = Record();
    m_insertAt = -1;
    m_modified = false;
    m_state = DataSetState::Browse;
    // Cancelling an edit reports the record as updated so views redraw its old values; a cancelled
    // insert never reached m_records.
    if (editing && m_cur >= 0) notifyEach(&DataSetObserver::recordUpdated, m_cur);
    notifyState();
    afterCancel(*this);
}

void DataSet::deleteRecord()
{
    checkActive();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_state == DataSetState::Edit) cancel();
    if (m_cur < 0) throw DbError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    beforeDelete(*this);
    // The record that takes its place is read before anything changes, so
    // that observers told of the delete find it current: the next one, or
    // the one before when it was the last.
    const int gone = m_cur;
    // Example: deleting index 2 of 5 gives next 3, which becomes index 2 after the erase, so m_cur
    // is 2. Deleting index 4 gives next -1 and before 3. Deleting the only record leaves m_cur -1,
    // with bof and eof set.
    const int next = nextVisible(gone + 1, 1);
    const int before = next < 0 ? nextVisible(gone - 1, -1) : -1;
    internalDelete(m_records[size_t(gone)]);
    m_records.erase(m_records.begin() + gone);
    m_cur = next >= 0 ? next - 1 : before;
    m_eof = m_bof = (m_cur < 0);
    notifyEach(&DataSetObserver::recordDeleted, gone);
    notifyScrolled();
    afterDelete(*this);
    afterScroll(*this);
}

void DataSet::appendRecord(const QVariantList& values)
{
    append();
    // Values are set by field position and extra ones are ignored; the final post may still throw
    // on a required field.
    for (int i = 0; i < values.size() && i < fieldCount(); ++i) field(i)->setValue(values[i]);
    post();
}

Bookmark DataSet::bookmark() const
{
    if (!active() || m_cur < 0) return Bookmark();
    const qint64 id = m_records[size_t(m_cur)].id;
    const QVariant key = recordKey(m_cur);
    // The bookmark is the id alone, or [id, key] when the record has a key. The key lets it be
    // found again after a reopen gives new ids.
    if (key.isNull()) return QVariant::fromValue(id);
    return QVariantList{QVariant::fromValue(id), key};
}

int DataSet::findBookmark(const Bookmark& b) const
{
    if (b.isNull() || !active()) return -1;
    // The id is matched among loaded records first; for a keyed bookmark, a key match follows,
    // fetching as needed.
    const bool keyed = b.typeId() == QMetaType::QVariantList;
    const qint64 id = keyed ? b.toList().value(0).toLongLong() : b.toLongLong();
    for (int i = 0; i < int(m_records.size()); ++i)
        if (m_records[size_t(i)].id == id) return i;
    if (!keyed) return -1;
    // the same row read again (the dataset was reopened): found by its key
    const QVariant key = b.toList().value(1);
    for (int i = 0; haveRecord(i); ++i)
        if (recordKey(i) == key) return i;
    return -1;
}

bool DataSet::bookmarkValid(const Bookmark& b) const { return findBookmark(b) >= 0; }

void DataSet::gotoBookmark(const Bookmark& b)
{
    checkActive();
    checkBrowseMode();
    const int i = findBookmark(b);
    if (i < 0) throw DbError(QStringLiteral("Record not found"));
    moveTo(i);
    m_bof = m_eof = false;
}

namespace {
bool valueMatches(const Field* f, const QVariant& have, const QVariant& want, LocateOptions opt)
{
    // A null wanted value matches only null. An empty wanted string also matches a null value,
    // while a non-null "" still matches through the text comparison below.
    if (want.isNull() || (want.typeId() == QMetaType::QString && want.toString().isEmpty() && have.isNull()))
        return have.isNull();
    if (have.isNull()) return false;
    if (isTextType(f->dataType()) || f->dataType() == FieldType::Memo) {
        QString h = have.toString(), w = want.toString();
        if (f->dataType() == FieldType::FixedChar) {
            // trailing blanks do not count in a CHAR value
            while (w.endsWith(QLatin1Char(' '))) w.chop(1);
            while (h.endsWith(QLatin1Char(' '))) h.chop(1);
        }
        Qt::CaseSensitivity cs = (opt & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // With a partial key, "ROS" matches "ROSSI".
        if (opt & loPartialKey) return h.startsWith(w, cs);
        return h.compare(w, cs) == 0;
    }
    QVariant c;
    // The wanted value is converted to the field's type, and a failed conversion means no match.
    // Floats are compared with 1.0 added to both, so values near zero can still compare.
    try { c = f->convert(want); } catch (...) { return false; }
    if (isFloatType(f->dataType())) return qFuzzyCompare(1.0 + have.toDouble(), 1.0 + c.toDouble());
    return have == c;
}
}

bool DataSet::locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QList<Field*> fs;
    // Names are separated by ";", and a name the dataset lacks throws.
    for (const QString& n : names) fs.append(fieldByName(n.trimmed()));
    QVariantList vals;
    // One field takes either a plain value or a one-element list; several fields need a list of
    // the same length.
    if (fs.size() == 1) vals.append(keyValues.typeId() == QMetaType::QVariantList && keyValues.toList().size() == 1 ? keyValues.toList().first() : keyValues);
    else vals = keyValues.toList();
    if (vals.size() != fs.size()) throw DbError(QStringLiteral("Locate: wrong number of values"));
    // Scans from the start, fetching as needed, and applies the filter only after the values
    // match; with no match the current record does not change.
    for (int i = 0; haveRecord(i); ++i) {
        bool ok = true;
        for (int k = 0; k < fs.size() && ok; ++k)
            ok = valueMatches(fs[k], recordValue(m_records[size_t(i)], fs[k]->index()), vals[k], options);
        if (ok && recordVisible(i)) {
            moveTo(i);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

QVariant DataSet::lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    Bookmark b = bookmark();
    QVariant out;
    disableControls();
    // Locate moves only on a match, so the bookmark is needed only then; a key that is not found
    // returns a null value.
    if (locate(keyFields, keyValues, 0)) {
        QStringList rn = resultFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (rn.size() == 1) out = fieldByName(rn.first())->value();
        else {
            QVariantList l;
            for (const QString& n : rn) l.append(fieldByName(n)->value());
            out = l;
        }
        if (!b.isNull()) gotoBookmark(b);
    }
    enableControls();
    return out;
}

void DataSet::setFiltered(bool on)
{
    // Any change repositions on the first visible record, after posting a pending edit.
    if (on == m_filtered) return;
    m_filtered = on;
    if (active()) {
        checkBrowseMode();
        m_cur = nextVisible(0, 1);
        m_bof = true;
        m_eof = m_cur < 0;
        notifyChanged();
    }
}

void DataSet::disableControls() { ++m_disable; }

void DataSet::enableControls()
{
    // Disables nest; when the count returns to zero, any change held back is sent as one
    // dataSetChanged.
    if (m_disable > 0 && --m_disable == 0 && m_pendingChange) {
        m_pendingChange = false;
        const auto obs = m_observers;
        for (DataSetObserver* o : obs) o->dataSetChanged(this);
    }
}

void DataSet::addObserver(DataSetObserver* o)
{
    if (!m_observers.contains(o)) m_observers.append(o);
}

void DataSet::removeObserver(DataSetObserver* o) { m_observers.removeAll(o); }

void DataSet::notifyActive()
{
    const auto obs = m_observers;
    for (DataSetObserver* o : obs) o->activeChanged(this);
}

void DataSet::notifyChanged()
{
    // While disabled, each event here and in the notify methods below only sets the pending flag;
    // scrolls, state changes and record events all fold into that one later dataSetChanged.
    if (m_disable > 0) { m_pendingChange = true; return; }
    const auto obs = m_observers;
    for (DataSetObserver* o : obs) o->dataSetChanged(this);
}

void DataSet::notifyScrolled()
{
    if (m_disable > 0) { m_pendingChange = true; return; }
    const auto obs = m_observers;
    for (DataSetObserver* o : obs) o->scrolled(this);
}

void DataSet::notifyState()
{
    if (m_disable > 0) { m_pendingChange = true; return; }
    const auto obs = m_observers;
    for (DataSetObserver* o : obs) o->stateChanged(this);
}

void DataSet::notifyEach(void (DataSetObserver::*event)(DataSet*, int), int index)
{
    if (m_disable > 0) { m_pendingChange = true; return; }
    const auto obs = m_observers;
    for (DataSetObserver* o : obs) (o->*event)(this, index);
}

void DataSet::notifyRecord(Field* f)
{
    if (m_disable > 0) { m_pendingChange = true; return; }
    const auto obs = m_observers;
    for (DataSetObserver* o : obs) o->recordChanged(this, f);
}

} // namespace fw
