/*
 * Runs SQL through the Firebird object API and converts between QVariants and its message buffers.
 * parseParams turns ":NAME" markers into "?" and collects the names. prepare reads the output
 * metadata into m_cols, bindInputs builds an input message with types chosen per value and a
 * cached layout, and decodeRow turns an output buffer into a row. Rows come from openAndFetch in
 * one call, from openCursor followed by repeated fetch with m_rs kept open, or from execute, which
 * returns at most one row. fetchKept frees a cursor statement once its rows end or a fetch fails.
 */
#include "fw/db/Statement.h"
#include "fw/db/FbApi.h"
#include "fw/data/Decimal.h"
#include "fw/platform/Win1252.h"
#include <cmath>
#include <cstring>
#include <memory>

using namespace Firebird;

namespace fw {

QString parseParams(const QString& sql, QStringList* names)
{
    QString out;
    out.reserve(sql.size());
    const int n = sql.size();
    for (int i = 0; i < n;) {
        QChar c = sql[i];
        // An unclosed quote runs j to the end of the text, and the rest is copied as it stands.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote stays inside the literal, as in 'it''s'.
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0) j = n;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n
                   && (sql[i + 1].isLetterOrNumber() || sql[i + 1] == QLatin1Char('_') || sql[i + 1] == QLatin1Char('"'))) {
            int j = i + 1;
            QString name;
            // A quoted name keeps its case and spaces exactly. An unclosed quote takes the rest of
            // the text as the name.
            if (sql[j] == QLatin1Char('"')) {
                int k = sql.indexOf(QLatin1Char('"'), j + 1);
                if (k < 0) k = n;
                name = sql.mid(j + 1, k - j - 1);
                j = k + 1;
            } else {
                while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$'))) ++j;
                name = sql.mid(i + 1, j - i - 1);
            }
            if (names) names->append(name);
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

Statement::Statement(IAttachment* att, ITransaction* tr) : m_att(att), m_tr(tr) {}

Statement::~Statement()
{
    try { free(); } catch (...) {}
}

void Statement::free()
{
    // The open cursor is closed and the input metadata released before the statement itself is
    // freed.
    closeCursor();
    liberaIngresso();
    if (m_out) { m_out->release(); m_out = nullptr; }
    if (m_stmt) {
        fb::Status st;
        // If the server call fails, the reference is still released, so the interface is not
        // leaked.
        try { m_stmt->free(&st.wrapper); } catch (...) { m_stmt->release(); }
        m_stmt = nullptr;
    }
}

// Scaled integers become BCD, so an INTEGER column with scale -2 maps to BCD. A blob of sub-type 1
// becomes Memo, and any unlisted type is read as String.
static FieldType mapType(unsigned type, int sub, int scale)
{
    switch (type) {
    case SQL_SHORT: return scale < 0 ? FieldType::BCD : FieldType::Smallint;
    case SQL_LONG: return scale < 0 ? FieldType::BCD : FieldType::Integer;
    case SQL_INT64: return scale < 0 ? FieldType::BCD : FieldType::Largeint;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return FieldType::Float;
    case SQL_TYPE_DATE: return FieldType::Date;
    case SQL_TYPE_TIME: return FieldType::Time;
    case SQL_TIMESTAMP: return FieldType::DateTime;
    case SQL_TEXT: return FieldType::FixedChar;
    case SQL_VARYING: return FieldType::String;
    case SQL_BLOB: return sub == 1 ? FieldType::Memo : FieldType::Blob;
    case SQL_BOOLEAN: return FieldType::Boolean;
    default: return FieldType::String;
    }
}

void Statement::prepare(const QString& positionalSql, int dialect)
{
    free();
    QString sql = positionalSql.trimmed();
    while (sql.endsWith(QLatin1Char(';'))) sql.chop(1);   // the original's texts may end in ";"
    QByteArray text = toWin1252(sql);
    fb::call([&] {
        fb::Status st;
        m_stmt = m_att->prepare(&st.wrapper, m_tr, 0, text.constData(), unsigned(dialect),
                                IStatement::PREPARE_PREFETCH_METADATA);
        m_out = m_stmt->getOutputMetadata(&st.wrapper);
        unsigned cnt = m_out->getCount(&st.wrapper);
        m_cols.resize(int(cnt));
        for (unsigned i = 0; i < cnt; ++i) {
            Col& c = m_cols[int(i)];
            // The low bit of a Firebird type code flags a nullable column. Clearing it lets the
            // switches match the base types.
            c.type = m_out->getType(&st.wrapper, i) & ~1u;
            c.sub = unsigned(m_out->getSubType(&st.wrapper, i));
            c.len = m_out->getLength(&st.wrapper, i);
            c.off = m_out->getOffset(&st.wrapper, i);
            c.nullOff = m_out->getNullOffset(&st.wrapper, i);
            c.scale = m_out->getScale(&st.wrapper, i);
            c.charset = m_out->getCharSet(&st.wrapper, i);
            c.ft = mapType(c.type, int(c.sub), c.scale);
        }
        m_outLen = m_out->getMessageLength(&st.wrapper);
        const unsigned tipo = m_stmt->getType(&st.wrapper);
        // Only plain select and select-for-update count as select. execute relies on this flag to
        // read through a cursor.
        m_select = tipo == isc_info_sql_stmt_select || tipo == isc_info_sql_stmt_select_for_upd;
    });
}

FieldDefs Statement::outputDefs() const
{
    FieldDefs defs;
    fb::Status st;
    for (int i = 0; i < m_cols.size(); ++i) {
        const Col& c = m_cols[i];
        FieldDef d;
        // The alias is preferred over the field name. An origin is set only when the server names
        // a relation, and Query uses it to find key columns.
        d.name = fromWin1252(QByteArray(m_out->getAlias(&st.wrapper, unsigned(i))));
        if (d.name.isEmpty()) d.name = fromWin1252(QByteArray(m_out->getField(&st.wrapper, unsigned(i))));
        QString rel = fromWin1252(QByteArray(m_out->getRelation(&st.wrapper, unsigned(i))));
        QString fld = fromWin1252(QByteArray(m_out->getField(&st.wrapper, unsigned(i))));
        if (!rel.isEmpty()) d.origin = rel + QLatin1Char('.') + fld;
        d.type = c.ft;
        // The server reports the length in bytes, so size is turned into characters. A VARCHAR(10)
        // in UTF8 reports 40 bytes and gives size 10.
        if (c.type == SQL_TEXT || c.type == SQL_VARYING) {
            unsigned bpc = 1;
            if (c.charset == 4) bpc = 4;          // UTF8
            else if (c.charset == 3) bpc = 3;     // UNICODE_FSS
            d.size = int(c.len / bpc);
        } else if (d.type == FieldType::BCD) {
            // For BCD, size is the number of decimal places and precision is the storage type's
            // maximum. An INTEGER with scale -2 gives size 2 and precision 9.
            d.size = -c.scale;
            d.precision = c.type == SQL_SHORT ? 4 : c.type == SQL_LONG ? 9 : 18;
        }
        d.required = !(m_out->isNullable(&st.wrapper, unsigned(i)));
        d.required = false;   // NOT NULL is the server's business; the dataset does not pre-check
        // Make names unique the way a dataset needs them
        QString base = d.name;
        // A repeated name gets the first free suffix. Columns ID, ID, ID become ID, ID_1, ID_2,
        // because for the third one ID_1 is already taken.
        for (int k = 1;; ++k) {
            bool dup = false;
            for (const FieldDef& o : defs)
                if (o.name.compare(d.name, Qt::CaseInsensitive) == 0) dup = true;
            if (!dup) break;
            d.name = base + QLatin1Char('_') + QString::number(k);
        }
        defs.append(d);
    }
    return defs;
}

int Statement::inputCount() const
{
    // The input metadata is fetched fresh on each call and released before returning.
    fb::Status st;
    IMessageMetadata* in = m_stmt->getInputMetadata(&st.wrapper);
    int n = int(in->getCount(&st.wrapper));
    in->release();
    return n;
}

bool Statement::isSelect() const { return m_select; }

// The message type a value is sent as; a null keeps the described type.
Statement::InTipo Statement::tipoIngresso(const QVariant& v, unsigned i, QByteArray& testo) const
{
    const InDescritto& d = m_inDescr[int(i)];
    // Null and invalid values, and blob parameters, keep the described type with override false,
    // so the builder leaves that slot as the server described it.
    if (v.isNull() || !v.isValid() || d.type == SQL_BLOB) return {d.type, d.scale, d.len, d.charset, false};
    // A Decimal goes as a 64-bit integer scaled by its own scale: units 12345 with scale 2 stand
    // for 123.45.
    if (isDecimal(v)) return {SQL_INT64, -v.value<Decimal>().scale, 8, 0, true};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Bool:
        // Every integer kind, and bool, is sent as a 64-bit integer, leaving conversion to the
        // server.
        return {SQL_INT64, 0, 8, 0, true};
    case QMetaType::Double:
    case QMetaType::Float:
        return {SQL_DOUBLE, 0, 8, 0, true};
    case QMetaType::QDate:
        return {SQL_TYPE_DATE, 0, 4, 0, true};
    case QMetaType::QTime:
        return {SQL_TYPE_TIME, 0, 4, 0, true};
    case QMetaType::QDateTime:
        return {SQL_TIMESTAMP, 0, 8, 0, true};
    case QMetaType::QByteArray:
        testo = v.toByteArray();
        // At least the described length, so that texts that fit keep one message layout.
        return {SQL_VARYING, 0, unsigned(qMax<qsizetype>(qMax<qsizetype>(1, testo.size()), d.len)), 0, true};
    default:
        testo = toWin1252(v.toString());
        return {SQL_VARYING, 0, unsigned(qMax<qsizetype>(qMax<qsizetype>(1, testo.size()), d.len)), 53, true};   // WIN1252
    }
}

void Statement::liberaIngresso()
{
    if (m_inMeta) { m_inMeta->release(); m_inMeta = nullptr; }
    if (m_inDescritto) { m_inDescritto->release(); m_inDescritto = nullptr; }
    m_inDescr.clear();
    m_inTipi.clear();
    m_inOff.clear();
}

QByteArray Statement::bindInputs(const QVariantList& inputs, IMessageMetadata** meta)
{
    fb::Status st;
    // The described input metadata is read once per prepared statement and reused by every later
    // bind.
    if (!m_inDescritto) {
        m_inDescritto = m_stmt->getInputMetadata(&st.wrapper);
        const unsigned n = m_inDescritto->getCount(&st.wrapper);
        for (unsigned i = 0; i < n; ++i)
            m_inDescr.append({m_inDescritto->getType(&st.wrapper, i) & ~1u, m_inDescritto->getScale(&st.wrapper, i),
                              m_inDescritto->getLength(&st.wrapper, i), m_inDescritto->getCharSet(&st.wrapper, i)});
    }
    const unsigned cnt = unsigned(m_inDescr.size());
    if (cnt == 0) {
        // With no parameters, the described metadata is handed back with an extra reference,
        // because callers release what they receive through a guard.
        m_inDescritto->addRef();
        *meta = m_inDescritto;
        return QByteArray();
    }
    std::vector<QByteArray> texts(cnt);
    QVector<InTipo> tipi(qsizetype(cnt), InTipo{});
    for (unsigned i = 0; i < cnt; ++i)
        tipi[int(i)] = tipoIngresso(i < unsigned(inputs.size()) ? inputs[int(i)] : QVariant(), i, texts[i]);

    // A statement run again with values of the same types reuses its message layout.
    if (!m_inMeta || tipi != m_inTipi) {
        IMetadataBuilder* b = m_inDescritto->getBuilder(&st.wrapper);
        for (unsigned i = 0; i < cnt; ++i) {
            const InTipo& t = tipi[int(i)];
            if (!t.override) continue;
            // Adding 1 marks the slot nullable, so its null indicator can carry -1.
            b->setType(&st.wrapper, i, t.type + 1);
            // Scale is set only for numeric types; text and date-time slots take none.
            if (t.type != SQL_VARYING && t.type != SQL_TYPE_DATE && t.type != SQL_TYPE_TIME && t.type != SQL_TIMESTAMP)
                b->setScale(&st.wrapper, i, t.scale);
            b->setLength(&st.wrapper, i, t.len);
            if (t.type == SQL_VARYING && t.charset != 0) b->setCharSet(&st.wrapper, i, t.charset);
        }
        IMessageMetadata* m = b->getMetadata(&st.wrapper);
        b->release();
        if (m_inMeta) m_inMeta->release();
        m_inMeta = m;
        m_inTipi = tipi;
        m_inOff.clear();
        for (unsigned i = 0; i < cnt; ++i)
            m_inOff.append({m->getOffset(&st.wrapper, i), m->getNullOffset(&st.wrapper, i), m->getType(&st.wrapper, i) & ~1u});
        m_inLen = m->getMessageLength(&st.wrapper);
    }

    // The buffer starts zeroed. Each slot gets its null indicator, -1 for null and 0 otherwise,
    // and a value only when it is not null.
    QByteArray buf(int(m_inLen), '\0');
    unsigned char* p = reinterpret_cast<unsigned char*>(buf.data());
    for (unsigned i = 0; i < cnt; ++i) {
        QVariant v = i < unsigned(inputs.size()) ? inputs[int(i)] : QVariant();
        const unsigned off = m_inOff[int(i)].off;
        short* nul = reinterpret_cast<short*>(p + m_inOff[int(i)].nullOff);
        if (v.isNull() || !v.isValid()) { *nul = -1; continue; }
        *nul = 0;
        switch (m_inOff[int(i)].type) {
        case SQL_INT64: {
            // A Decimal sends its units, so 123.45 at scale 2 is written as 12345; a bool is
            // written as 0 or 1.
            qint64 x = isDecimal(v) ? v.value<Decimal>().units : v.typeId() == QMetaType::Bool ? (v.toBool() ? 1 : 0) : v.toLongLong();
            memcpy(p + off, &x, 8);
            break;
        }
        case SQL_DOUBLE: { double x = v.toDouble(); memcpy(p + off, &x, 8); break; }
        case SQL_TYPE_DATE: {
            QDate d = v.toDate();
            ISC_DATE x = fb::util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
            memcpy(p + off, &x, 4);
            break;
        }
        case SQL_TYPE_TIME: {
            QTime tm = v.toTime();
            // Firebird keeps time fractions in ten-thousandths of a second, hence the milliseconds
            // times 10.
            ISC_TIME x = fb::util()->encodeTime(unsigned(tm.hour()), unsigned(tm.minute()), unsigned(tm.second()), unsigned(tm.msec() * 10));
            memcpy(p + off, &x, 4);
            break;
        }
        case SQL_TIMESTAMP: {
            QDateTime dt = v.toDateTime();
            ISC_TIMESTAMP x;
            x.timestamp_date = fb::util()->encodeDate(unsigned(dt.date().year()), unsigned(dt.date().month()), unsigned(dt.date().day()));
            x.timestamp_time = fb::util()->encodeTime(unsigned(dt.time().hour()), unsigned(dt.time().minute()), unsigned(dt.time().second()), unsigned(dt.time().msec() * 10));
            memcpy(p + off, &x, 8);
            break;
        }
        case SQL_VARYING: {
            const QByteArray& s = texts[i];
            // A VARYING slot holds a 2-byte length followed by the bytes. tipoIngresso sized the
            // slot to at least this text's length, so the copy fits.
            unsigned short len = static_cast<unsigned short>(s.size());
            memcpy(p + off, &len, 2);
            memcpy(p + off + 2, s.constData(), size_t(s.size()));
            break;
        }
        case SQL_BLOB: {
            // A blob parameter is written as a new blob in the transaction, in segments of 32768
            // bytes, and only its id goes into the message.
            QByteArray data = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : toWin1252(v.toString());
            ISC_QUAD id;
            IBlob* blob = m_att->createBlob(&st.wrapper, m_tr, &id, 0, nullptr);
            for (qsizetype pos = 0; pos < data.size(); pos += 32768) {
                qsizetype chunk = qMin<qsizetype>(32768, data.size() - pos);
                blob->putSegment(&st.wrapper, unsigned(chunk), data.constData() + pos);
            }
            blob->close(&st.wrapper);
            memcpy(p + off, &id, sizeof id);
            break;
        }
        default: {
            // A described type we did not override (e.g. a non-null value of an odd type): send as text.
            *nul = -1;
            break;
        }
        }
    }
    // The caller releases the metadata it receives, so a reference is added for it.
    m_inMeta->addRef();
    *meta = m_inMeta;
    return buf;
}

QVariant Statement::readBlob(const void* blobId, bool text)
{
    fb::Status st;
    ISC_QUAD id;
    memcpy(&id, blobId, sizeof id);
    IBlob* blob = m_att->openBlob(&st.wrapper, m_tr, &id, 0, nullptr);
    QByteArray data;
    char chunk[32768];
    for (;;) {
        unsigned got = 0;
        int r = blob->getSegment(&st.wrapper, sizeof chunk, chunk, &got);
        if (r == IStatus::RESULT_OK || r == IStatus::RESULT_SEGMENT) data.append(chunk, int(got));
        else break;
    }
    blob->close(&st.wrapper);
    if (text) return fromWin1252(data);
    return data;
}

void Statement::decodeRow(const unsigned char* buf, QVector<QVariant>& out)
{
    // Values are built in place: one allocation per row, no default values to overwrite.
    out.clear();
    // Room for m_extra more values lets calculated fields be added to the row later without
    // another allocation.
    out.reserve(m_cols.size() + m_extra);
    for (int i = 0; i < m_cols.size(); ++i) {
        const Col& c = m_cols[i];
        out.emplace_back();
        // A nonzero null indicator leaves the value as an invalid QVariant.
        if (*reinterpret_cast<const short*>(buf + c.nullOff)) continue;
        const unsigned char* p = buf + c.off;
        switch (c.type) {
        // Scaled integers become a Decimal: SQL_LONG 12345 with scale -2 gives Decimal{12345, 2}.
        case SQL_SHORT: { short v; memcpy(&v, p, 2); out[i] = c.scale < 0 ? decimalVariant(Decimal{v, -c.scale}) : QVariant(int(v)); break; }
        case SQL_LONG: { int v; memcpy(&v, p, 4); out[i] = c.scale < 0 ? decimalVariant(Decimal{v, -c.scale}) : QVariant(v); break; }
        case SQL_INT64: { qint64 v; memcpy(&v, p, 8); out[i] = c.scale < 0 ? decimalVariant(Decimal{v, -c.scale}) : QVariant::fromValue<qlonglong>(v); break; }
        case SQL_FLOAT: { float v; memcpy(&v, p, 4); out[i] = double(v); break; }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: { double v; memcpy(&v, p, 8); out[i] = v; break; }
        case SQL_TYPE_DATE: {
            ISC_DATE d; memcpy(&d, p, 4);
            unsigned y, m, dd; fb::util()->decodeDate(d, &y, &m, &dd);
            out[i] = QDate(int(y), int(m), int(dd));
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t; memcpy(&t, p, 4);
            unsigned h, mi, s, f; fb::util()->decodeTime(t, &h, &mi, &s, &f);
            out[i] = QTime(int(h), int(mi), int(s), int(f / 10));
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts; memcpy(&ts, p, 8);
            unsigned y, m, dd, h, mi, s, f;
            fb::util()->decodeDate(ts.timestamp_date, &y, &m, &dd);
            fb::util()->decodeTime(ts.timestamp_time, &h, &mi, &s, &f);
            out[i] = QDateTime(QDate(int(y), int(m), int(dd)), QTime(int(h), int(mi), int(s), int(f / 10)));
            break;
        }
        case SQL_TEXT: {
            // With charset 1 the bytes are returned raw, padding included.
            if (c.charset == 1) {
                out[i] = QByteArray(reinterpret_cast<const char*>(p), int(c.len));
                break;
            }
            // CHAR compares without its padding on the server; the text here is the same value
            int len = int(c.len);
            while (len > 0 && p[len - 1] == ' ') --len;
            out[i] = fromWin1252(reinterpret_cast<const char*>(p), len);
            break;
        }
        case SQL_VARYING: {
            unsigned short len; memcpy(&len, p, 2);
            out[i] = c.charset == 1 ? QVariant(QByteArray(reinterpret_cast<const char*>(p + 2), len))
                                    : QVariant(fromWin1252(reinterpret_cast<const char*>(p + 2), len));
            break;
        }
        case SQL_BLOB: out[i] = readBlob(p, c.sub == 1); break;
        case SQL_BOOLEAN: out[i] = bool(*p); break;
        default: out[i] = QVariant(); break;
        }
    }
}

void Statement::openAndFetch(const QVariantList& inputs, const std::function<void(QVector<QVariant>&&)>& onRow)
{
    fb::call([&] {
        fb::Status st;
        IMessageMetadata* inMeta = nullptr;
        QByteArray inBuf = bindInputs(inputs, &inMeta);
        std::unique_ptr<IMessageMetadata, void (*)(IMessageMetadata*)> guard(inMeta, [](IMessageMetadata* m) { m->release(); });
        // An empty buffer, meaning no parameters, is passed as a null pointer.
        IResultSet* rs = m_stmt->openCursor(&st.wrapper, m_tr, inMeta, inBuf.isEmpty() ? nullptr : inBuf.data(), m_out, 0);
        std::vector<unsigned char> buf(m_outLen);
        try {
            while (rs->fetchNext(&st.wrapper, buf.data()) == IStatus::RESULT_OK) {
                QVector<QVariant> row;
                decodeRow(buf.data(), row);
                onRow(std::move(row));
            }
            rs->close(&st.wrapper);
        } catch (...) {
            rs->release();
            throw;
        }
    });
}

void Statement::openCursor(const QVariantList& inputs)
{
    closeCursor();
    fb::call([&] {
        fb::Status st;
        IMessageMetadata* inMeta = nullptr;
        QByteArray inBuf = bindInputs(inputs, &inMeta);
        std::unique_ptr<IMessageMetadata, void (*)(IMessageMetadata*)> guard(inMeta, [](IMessageMetadata* m) { m->release(); });
        m_rs = m_stmt->openCursor(&st.wrapper, m_tr, inMeta, inBuf.isEmpty() ? nullptr : inBuf.data(), m_out, 0);
        m_rowBuf.assign(m_outLen, 0);
    });
}

int Statement::fetch(int max, const std::function<void(QVector<QVariant>&&)>& onRow)
{
    if (!m_rs) return 0;
    int n = 0;
    bool end = false;
    try {
        fb::call([&] {
            fb::Status st;
            while (max < 0 || n < max) {
                if (m_rs->fetchNext(&st.wrapper, m_rowBuf.data()) != IStatus::RESULT_OK) {
                    end = true;
                    break;
                }
                QVector<QVariant> row;
                decodeRow(m_rowBuf.data(), row);
                ++n;
                onRow(std::move(row));
            }
        });
    } catch (...) {
        // A failed read also closes the cursor before the error is rethrown, so m_rs never points
        // at a broken result set.
        closeCursor();
        throw;
    }
    if (end) closeCursor();
    return n;
}

void Statement::closeCursor()
{
    if (!m_rs) return;
    // m_rs is cleared before close, so a close that throws cannot leave it set; on failure the
    // reference is still released.
    IResultSet* rs = m_rs;
    m_rs = nullptr;
    fb::Status st;
    try { rs->close(&st.wrapper); } catch (...) { rs->release(); }
}

void Statement::execute(const QVariantList& inputs, QVector<QVariant>* outputs)
{
    fb::call([&] {
        fb::Status st;
        IMessageMetadata* inMeta = nullptr;
        QByteArray inBuf = bindInputs(inputs, &inMeta);
        std::unique_ptr<IMessageMetadata, void (*)(IMessageMetadata*)> guard(inMeta, [](IMessageMetadata* m) { m->release(); });
        // A select reads only its first row into outputs and then closes. Other statements run
        // once, with an output message only when they have columns, such as EXECUTE PROCEDURE or
        // RETURNING.
        if (isSelect()) {
            IResultSet* rs = m_stmt->openCursor(&st.wrapper, m_tr, inMeta, inBuf.isEmpty() ? nullptr : inBuf.data(), m_out, 0);
            std::vector<unsigned char> buf(m_outLen);
            if (rs->fetchNext(&st.wrapper, buf.data()) == IStatus::RESULT_OK && outputs) decodeRow(buf.data(), *outputs);
            rs->close(&st.wrapper);
            return;
        }
        std::vector<unsigned char> buf(m_outLen + 8);
        m_stmt->execute(&st.wrapper, m_tr, inMeta, inBuf.isEmpty() ? nullptr : inBuf.data(),
                        m_cols.isEmpty() ? nullptr : m_out, m_cols.isEmpty() ? nullptr : buf.data());
        if (outputs && !m_cols.isEmpty()) decodeRow(buf.data(), *outputs);
    });
}

qint64 Statement::rowsAffected() const
{
    if (!m_stmt) return 0;
    fb::Status st;
    // Returns 0 when no statement is prepared or when the server call fails.
    try { return qint64(m_stmt->getAffectedRecords(&st.wrapper)); } catch (...) { return 0; }
}

void fetchKept(std::unique_ptr<Statement>& cursor, bool& ended, int max,
               const std::function<void(QVector<QVariant>&&)>& onRow)
{
    if (!cursor) {
        ended = true;
        return;
    }
    try {
        cursor->fetch(max, onRow);
    } catch (...) {
        cursor.reset();
        ended = true;
        throw;
    }
    if (!cursor->cursorOpen()) {
        cursor.reset();
        ended = true;
    }
}

} // namespace fw
