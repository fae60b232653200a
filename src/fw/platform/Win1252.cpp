/*
 * Converts between Windows-1252 bytes and UTF-16, one unit per byte. kHigh is used for 0x80..0x9F,
 * and every other byte keeps its own value.
 */
#include "fw/platform/Win1252.h"

namespace fw {

namespace {
// 0x80..0x9F; 0 marks the five undefined bytes, kept as the same code point.
const char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
}

QString fromWin1252(const char* data, int len)
{
    QString s(len, Qt::Uninitialized);
    QChar* out = s.data();
    for (int i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        // Byte 0xE9 gives U+00E9. A byte in 0x80..0x9F whose entry is zero keeps its own value as
        // the code point.
        if (c >= 0x80 && c < 0xA0 && kHigh[c - 0x80]) out[i] = QChar(kHigh[c - 0x80]);
        else out[i] = QChar(c);
    }
    return s;
}

QByteArray toWin1252(const QString& s)
{
    QByteArray b(s.size(), Qt::Uninitialized);
    char* out = b.data();
    for (int i = 0; i < s.size(); ++i) {
        char16_t u = s[i].unicode();
        // Units that decode back to themselves are written as they are. The rest are searched for
        // in kHigh, and anything absent becomes '?', so the output always has s.size() bytes.
        if (u < 0x80 || (u >= 0xA0 && u < 0x100) || (u >= 0x80 && u < 0xA0 && !kHigh[u - 0x80])) {
            out[i] = static_cast<char>(u);
            continue;
        }
        char r = '?';
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] == u) { r = static_cast<char>(0x80 + k); break; }
        out[i] = r;
    }
    return b;
}

} // namespace fw
