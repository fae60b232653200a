/*
 * Builds a one-sheet legacy Excel workbook in memory. The text, number and date calls check the
 * cell position, widen the used range and append a cell record to a buffer. Text values go through
 * a shared-string table that stores each distinct string once. workbook() then writes the global
 * records (fonts, formats, cell formats, sheet entry, shared strings) and the sheet stream of
 * dimensions and buffered cells, and wraps both in a compound file. save() writes that result
 * through QSaveFile.
 */
#include "XlsWriter.h"
#include <QSaveFile>
#include <QtEndian>
#include <cstring>

namespace {

// These are positions among the XF records that workbook() writes. Fifteen style XFs take indices
// 0–14, then come the General cell XF (15), format 164 (16) and format 165 (17). Reordering those
// writes changes what these constants mean.
constexpr quint16 xfNumber = 15;       // the default cell format (General)
constexpr quint16 xfDate = 16;         // "dd/mm/yyyy"
constexpr quint16 xfDateTime = 17;     // "dd/mm/yyyy hh:mm:ss"
constexpr int maxRecordData = 8224;    // longest record body BIFF8 allows

void put16(QByteArray& b, quint16 v) { char c[2]; qToLittleEndian(v, c); b.append(c, 2); }
void put32(QByteArray& b, quint32 v) { char c[4]; qToLittleEndian(v, c); b.append(c, 4); }
void putDouble(QByteArray& b, double v) { quint64 u; std::memcpy(&u, &v, 8); char c[8]; qToLittleEndian(u, c); b.append(c, 8); }
void set32(QByteArray& b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); }

// Writes a 4-byte header ahead of the body: the record type, then the body length, both
// little-endian.
void record(QByteArray& out, quint16 type, const QByteArray& body)
{
    put16(out, type);
    put16(out, quint16(body.size()));
    out.append(body);
}

void utf16(QByteArray& b, const QString& s)
{
    for (QChar c : s) put16(b, c.unicode());
}

// Unicode string with a 16-bit length, always stored as UTF-16.
QByteArray longString(const QString& s)
{
    QByteArray b;
    put16(b, quint16(s.size()));
    // Flag 1 marks the characters as uncompressed UTF-16, so each takes two bytes. The length
    // field counts characters, not bytes.
    b.append(char(1));
    utf16(b, s);
    return b;
}

QByteArray bof(quint16 kind)
{
    QByteArray b;
    put16(b, 0x0600); put16(b, kind); put16(b, 0x0DBB); put16(b, 0x07CC);
    put32(b, 0); put32(b, 0x06);
    return b;
}

QByteArray font()
{
    QByteArray b;
    put16(b, 200); put16(b, 0); put16(b, 0x7FFF); put16(b, 400);
    put16(b, 0); b.append(char(0)); b.append(char(0)); b.append(char(0)); b.append(char(0));
    const QString name = QStringLiteral("Arial");
    b.append(char(name.size())); b.append(char(1)); utf16(b, name);
    return b;
}

QByteArray format(quint16 index, const QString& text)
{
    QByteArray b;
    put16(b, index);
    b.append(longString(text));
    return b;
}

QByteArray xf(quint16 fmt, bool style)
{
    QByteArray b;
    put16(b, 0);                                   // font 0
    put16(b, fmt);
    put16(b, style ? 0xFFF5 : 0x0001);             // locked; style XFs have no parent
    b.append(char(0x20));                          // bottom aligned
    b.append(char(0)); b.append(char(0));
    b.append(char(style ? 0xF4 : 0x00));           // style XFs own no attributes
    put32(b, 0); put32(b, 0x20C00000u); put16(b, 0x20C0);
    return b;
}

// Shared string table split into CONTINUE records as BIFF8 requires: a
// string's header stays whole, a split text goes on after a flags byte.
void sst(QByteArray& out, const QStringList& strings, quint32 uses)
{
    QList<QByteArray> bodies{QByteArray()};
    put32(bodies.last(), uses);
    put32(bodies.last(), quint32(strings.size()));
    for (const QString& s : strings) {
        // A string starts in a new CONTINUE body unless its 3-byte header and at least one 2-byte
        // character fit. Example: a body already at 8220 bytes gives 8225 > 8224, so it moves on.
        if (bodies.last().size() + 3 + 2 > maxRecordData) bodies.append(QByteArray());
        put16(bodies.last(), quint16(s.size()));
        bodies.last().append(char(1));
        int done = 0;
        while (done < s.size()) {
            // Room is counted in characters. A CONTINUE that carries on a split text begins with
            // its own flags byte, which leaves (8224-1)/2 = 4111 characters. An empty string skips
            // this loop and writes only its header.
            int room = (maxRecordData - bodies.last().size()) / 2;
            if (room <= 0) {
                bodies.append(QByteArray());
                bodies.last().append(char(1));
                room = (maxRecordData - 1) / 2;
            }
            const int n = std::min<int>(room, int(s.size()) - done);
            utf16(bodies.last(), s.mid(done, n));
            done += n;
        }
    }
    // The first body becomes the SST record and every later body a CONTINUE.
    for (int i = 0; i < bodies.size(); ++i) record(out, i == 0 ? 0x00FC : 0x003C, bodies.at(i));
}

double excelSerial(const QDateTime& v)
{
    static const QDate base(1899, 12, 30);
    // Days are counted from 1899-12-30, and the time of day becomes a fraction of the day.
    // Example: 2000-01-01 12:00 gives 36526 + 0.5 = 36526.5.
    return double(base.daysTo(v.date())) + v.time().msecsSinceStartOfDay() / 86400000.0;
}

// ---- compound file ----
constexpr quint32 freeSect = 0xFFFFFFFF, endOfChain = 0xFFFFFFFE, fatSect = 0xFFFFFFFD, difSect = 0xFFFFFFFC;
constexpr int sector = 512;

QByteArray dirEntry(const QString& name, quint8 type, quint32 child, quint32 start, quint32 size)
{
    QByteArray b;
    if (!name.isEmpty()) utf16(b, name);
    b.append(QByteArray(64 - b.size(), '\0'));
    put16(b, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
    b.append(char(type));
    b.append(char(type == 0 ? 0 : 1));             // black
    put32(b, freeSect); put32(b, freeSect); put32(b, child);
    b.append(QByteArray(16 + 4 + 16, '\0'));       // class, state, times
    put32(b, start); put32(b, size); put32(b, 0);
    return b;
}

// The layout is the header, the data sectors from 0, one directory sector, the FAT sectors and
// then any DIFAT sectors.
QByteArray compoundFile(QByteArray stream)
{
    // A stream under 4096 bytes would belong in the mini stream: pad it.
    if (stream.size() < 4096) stream.append(QByteArray(4096 - stream.size(), '\0'));
    // This size is taken after the 4096-byte padding, so the directory reports the padded length.
    const quint32 streamSize = quint32(stream.size());
    if (stream.size() % sector) stream.append(QByteArray(sector - stream.size() % sector, '\0'));
    const quint32 dataSectors = quint32(stream.size() / sector);
    quint32 fat = 1, difat = 0;
    // The FAT must also map its own sectors and the DIFAT's, so the loop repeats until the counts
    // stop changing. A FAT sector holds 128 entries, the header lists 109 FAT sectors, and each
    // DIFAT sector lists 127 more. Example: 8 data sectors give 8+1+1 = 10 sectors, so one FAT
    // sector is enough and the loop stops at once.
    for (;;) {
        const quint32 total = dataSectors + 1 + fat + difat;
        const quint32 needFat = (total + 127) / 128;
        const quint32 needDifat = needFat > 109 ? (needFat - 109 + 126) / 127 : 0;
        if (needFat == fat && needDifat == difat) break;
        fat = needFat; difat = needDifat;
    }
    const quint32 dirSector = dataSectors, firstFat = dataSectors + 1, firstDifat = firstFat + fat;

    QVector<quint32> table(fat * 128, freeSect);
    // The data sectors are chained one after another from sector 0, which matches the Workbook
    // entry's start of 0.
    for (quint32 i = 0; i < dataSectors; ++i) table[i] = i + 1 < dataSectors ? i + 1 : endOfChain;
    table[dirSector] = endOfChain;
    for (quint32 i = 0; i < fat; ++i) table[firstFat + i] = fatSect;
    for (quint32 i = 0; i < difat; ++i) table[firstDifat + i] = difSect;

    QByteArray h;
    h.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    h.append(QByteArray(16, '\0'));
    // These are minor version 0x3E, major version 3, byte order 0xFFFE, 512-byte sectors (shift 9)
    // and 64-byte mini sectors (shift 6).
    put16(h, 0x003E); put16(h, 0x0003); put16(h, 0xFFFE); put16(h, 9); put16(h, 6);
    h.append(QByteArray(6, '\0'));
    put32(h, 0); put32(h, fat); put32(h, dirSector); put32(h, 0); put32(h, 4096);
    put32(h, endOfChain); put32(h, 0);
    put32(h, difat ? firstDifat : endOfChain); put32(h, difat);
    for (quint32 i = 0; i < 109; ++i) put32(h, i < fat ? firstFat + i : freeSect);

    QByteArray out = h;
    out.append(stream);
    // The root's child is entry 1, Workbook. The two empty entries fill the 512-byte directory
    // sector with four 128-byte entries.
    QByteArray dir = dirEntry(QStringLiteral("Root Entry"), 5, 1, endOfChain, 0);
    dir.append(dirEntry(QStringLiteral("Workbook"), 2, freeSect, 0, streamSize));
    dir.append(dirEntry(QString(), 0, freeSect, 0, 0));
    dir.append(dirEntry(QString(), 0, freeSect, 0, 0));
    out.append(dir);
    for (quint32 v : table) put32(out, v);
    // Each DIFAT sector carries on the list from FAT sector 109 and ends with a link to the next
    // DIFAT sector, or endOfChain.
    for (quint32 d = 0; d < difat; ++d) {
        for (quint32 k = 0; k < 127; ++k) {
            const quint32 i = 109 + d * 127 + k;
            put32(out, i < fat ? firstFat + i : freeSect);
        }
        put32(out, d + 1 < difat ? firstDifat + d + 1 : endOfChain);
    }
    return out;
}

} // namespace

// The sheet name is cut to 31 characters.
XlsWriter::XlsWriter(const QString& sheetName) : m_sheetName(sheetName.left(31)) {}

// Only accepted cells widen the range later written in DIMENSIONS, and a refused cell changes no
// state.
bool XlsWriter::inRange(int row, int col)
{
    if (row < 0 || row >= maxRows || col < 0 || col >= maxColumns) return false;
    m_lastRow = std::max(m_lastRow, row);
    m_lastCol = std::max(m_lastCol, col);
    return true;
}

bool XlsWriter::text(int row, int col, const QString& value)
{
    if (!inRange(row, col)) return false;
    // Equal texts share one index, so m_strings holds each distinct string once while m_textCells
    // counts every use.
    const QString v = value.left(32767);
    auto it = m_stringIndex.find(v);
    if (it == m_stringIndex.end()) {
        it = m_stringIndex.insert(v, quint32(m_strings.size()));
        m_strings.append(v);
    }
    QByteArray b;
    // The LABELSST body is row, column, XF 15 and the shared-string index.
    put16(b, quint16(row)); put16(b, quint16(col)); put16(b, xfNumber); put32(b, it.value());
    record(m_cells, 0x00FD, b);
    ++m_textCells;
    return true;
}

bool XlsWriter::number(int row, int col, double value)
{
    if (!inRange(row, col)) return false;
    QByteArray b;
    put16(b, quint16(row)); put16(b, quint16(col)); put16(b, xfNumber); putDouble(b, value);
    record(m_cells, 0x0203, b);
    return true;
}

bool XlsWriter::date(int row, int col, const QDateTime& value, bool withTime)
{
    if (!inRange(row, col)) return false;
    QByteArray b;
    // A date is stored as a NUMBER record, and only its XF makes it show as a date. withTime
    // selects XF 17 over 16.
    put16(b, quint16(row)); put16(b, quint16(col)); put16(b, withTime ? xfDateTime : xfDate);
    putDouble(b, excelSerial(value));
    record(m_cells, 0x0203, b);
    return true;
}

QByteArray XlsWriter::workbook() const
{
    QByteArray g;
    record(g, 0x0809, bof(0x0005));
    { QByteArray b; put16(b, 1200); record(g, 0x0042, b); }          // code page: UTF-16
    { QByteArray b; put16(b, 0); put16(b, 0); put16(b, 0x3000); put16(b, 0x2000); put16(b, 0x38);
      put16(b, 0); put16(b, 0); put16(b, 1); put16(b, 0x258); record(g, 0x003D, b); }   // window
    for (int i = 0; i < 5; ++i) record(g, 0x0031, font());
    // Custom number formats here are given indices from 164 upward.
    record(g, 0x041E, format(164, QStringLiteral("dd/mm/yyyy")));
    record(g, 0x041E, format(165, QStringLiteral("dd/mm/yyyy hh:mm:ss")));
    for (int i = 0; i < 15; ++i) record(g, 0x00E0, xf(0, true));
    record(g, 0x00E0, xf(0, false));
    record(g, 0x00E0, xf(164, false));
    record(g, 0x00E0, xf(165, false));
    { QByteArray b; put16(b, 0x8000); b.append(char(0)); b.append(char(0xFF)); record(g, 0x0293, b); }
    // The +4 skips the BOUNDSHEET record header, so the patch below lands on the sheet-offset
    // field. The globals come first in the stream, so their final length is where the sheet's BOF
    // starts.
    const int sheetOffsetAt = g.size() + 4;
    { QByteArray b; put32(b, 0); b.append(char(0)); b.append(char(0));
      b.append(char(m_sheetName.size())); b.append(char(1)); utf16(b, m_sheetName); record(g, 0x0085, b); }
    sst(g, m_strings, m_textCells);
    record(g, 0x000A, QByteArray());
    set32(g, sheetOffsetAt, quint32(g.size()));

    QByteArray s;
    record(s, 0x0809, bof(0x0010));
    { QByteArray b; put32(b, 0); put32(b, quint32(m_lastRow + 1)); put16(b, 0); put16(b, quint16(m_lastCol + 1)); put16(b, 0);
      record(s, 0x0200, b); }
    s.append(m_cells);
    { QByteArray b; put16(b, 0x06B6); put16(b, 0); put16(b, 0); put16(b, 64); put16(b, 0); put16(b, 0);
      put32(b, 0); put16(b, 0); record(s, 0x023E, b); }
    record(s, 0x000A, QByteArray());
    return compoundFile(g + s);
}

bool XlsWriter::save(const QString& path) const
{
    QSaveFile f(path);
    // QSaveFile replaces the file at path only on commit(). An early return leaves any existing
    // file as it was.
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray data = workbook();
    if (f.write(data) != data.size()) return false;
    return f.flush() && f.commit();
}
