/*
 * Rounds and formats numbers by working on their decimal digits as text, never on binary values.
 * leggi splits a decimal text into sign, integer digits and fraction digits, with any exponent
 * already shifted in. arrotonda rounds those digit strings half away from zero.
 * formattaArrotondato then writes the result with the separators from FormatSettings. A double
 * first goes through testoDecimale's 15-significant-digit text.
 */
#include "fw/platform/Arrotondamento.h"
#include "fw/platform/FormatSettings.h"
#include <charconv>
#include <cmath>
#include <string>

namespace fw {

namespace {

// Exponents beyond this are no amount anyone prints.
constexpr int EsponenteMassimo = 400;

// The sign is kept apart from the digits. decimali may be empty.
struct Cifre {
    bool negativo = false;
    std::string interi;    // at least one digit
    std::string decimali;
};

// The digits of a decimal text, the exponent already applied.
bool leggi(QStringView t, QChar separatore, Cifre& out)
{
    qsizetype i = 0, n = t.size();
    while (i < n && t[i].isSpace()) ++i;
    while (n > i && t[n - 1].isSpace()) --n;
    if (i < n && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) out.negativo = t[i++] == QLatin1Char('-');
    std::string cifre;
    // punto counts the digits seen before the first point. A second point ends the digit scan, so
    // anything after it makes the text invalid.
    qsizetype punto = -1;
    for (; i < n; ++i) {
        const char16_t c = t[i].unicode();
        if (c >= '0' && c <= '9') cifre += char(c);
        else if ((c == '.' || c == separatore) && punto < 0) punto = qsizetype(cifre.size());
        else break;
    }
    // A text such as "-" or "e5" has no digits and is rejected.
    if (cifre.empty()) return false;
    int esponente = 0;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        bool ok = false;
        esponente = t.mid(i + 1, n - i - 1).toInt(&ok);
        // The exponent must be an integer using all of the remaining text, and within the limit.
        if (!ok || std::abs(esponente) > EsponenteMassimo) return false;
        i = n;
    }
    if (i != n) return false;
    // For "1.5e-05": cifre is "15", punto 1, exponent -5, so interi is -4. Five zeros are
    // prepended to give "0000015" with interi 1, which splits into "0" and "000015".
    qsizetype interi = (punto < 0 ? qsizetype(cifre.size()) : punto) + esponente;
    if (interi < 1) {
        cifre.insert(0, size_t(1 - interi), '0');
        interi = 1;
    }
    // For "12e3": interi is 2+3=5, so three zeros are appended, giving "12000".
    if (interi > qsizetype(cifre.size())) cifre.append(size_t(interi - qsizetype(cifre.size())), '0');
    out.interi = cifre.substr(0, size_t(interi));
    out.decimali = cifre.substr(size_t(interi));
    const size_t primo = out.interi.find_first_not_of('0');
    // Leading zeros go but one digit always stays: "007" becomes "7" and "000" becomes "0".
    out.interi.erase(0, std::min(primo, out.interi.size() - 1));
    return true;
}

// Half away from zero on the digits: the first digit dropped decides.
void arrotonda(Cifre& c, int decimali)
{
    // Only the first dropped digit decides. For "2.675" at 2 places, the dropped '5' rounds up.
    // Short fractions are padded with zeros.
    const bool su = size_t(decimali) < c.decimali.size() && c.decimali[size_t(decimali)] >= '5';
    c.decimali.resize(size_t(decimali), '0');
    if (!su) return;
    std::string tutte = c.interi + c.decimali;
    qsizetype k = qsizetype(tutte.size()) - 1;
    // The carry runs over integer and fraction digits together. "9.999" at 2 places gives "999",
    // which becomes "000" and then "1000", split as "10" and "00".
    for (; k >= 0 && tutte[size_t(k)] == '9'; --k) tutte[size_t(k)] = '0';
    if (k < 0) tutte.insert(0, 1, '1');
    else ++tutte[size_t(k)];
    c.interi = tutte.substr(0, tutte.size() - size_t(decimali));
    c.decimali = tutte.substr(tutte.size() - size_t(decimali));
}

} // namespace

QString formattaArrotondato(QStringView numero, int decimali, bool migliaia)
{
    const FormatSettings& fs = FormatSettings::current();
    Cifre c;
    if (!leggi(numero, fs.decimalSeparator, c)) return QString();
    // A negative number of places counts as none.
    decimali = std::max(decimali, 0);
    arrotonda(c, decimali);
    // Checked after rounding, so -0.001 at 2 places prints "0,00" without a minus sign.
    const bool zero = c.interi.find_first_not_of('0') == std::string::npos &&
                      c.decimali.find_first_not_of('0') == std::string::npos;
    QString out;
    out.reserve(qsizetype(c.interi.size() + c.interi.size() / 3 + c.decimali.size()) + 2);
    if (c.negativo && !zero) out += QLatin1Char('-');
    const qsizetype n = qsizetype(c.interi.size());
    for (qsizetype i = 0; i < n; ++i) {
        out += QLatin1Char(c.interi[size_t(i)]);
        const qsizetype restano = n - i - 1;
        // A separator goes before each group of three remaining digits: "1234567" becomes
        // 1.234.567.
        if (migliaia && restano > 0 && restano % 3 == 0) out += fs.thousandSeparator;
    }
    if (decimali > 0) {
        out += fs.decimalSeparator;
        out += QLatin1StringView(c.decimali.data(), qsizetype(c.decimali.size()));
    }
    return out;
}

QString testoDecimale(double v)
{
    if (!std::isfinite(v)) return QString();
    char testo[40];
    // Scientific notation with 14 digits after the point gives 15 significant digits. 1.005
    // becomes "1.00500000000000e+00", which leggi parses exactly.
    const auto fine = std::to_chars(testo, testo + sizeof testo, v, std::chars_format::scientific, 14).ptr;
    return QString::fromLatin1(testo, fine - testo);
}

QString formattaArrotondato(double v, int decimali, bool migliaia)
{
    // NaN and infinities have no digits to round, so they get FormatSettings' own spelling.
    if (!std::isfinite(v)) return FormatSettings::current().floatToStr(v);
    return formattaArrotondato(testoDecimale(v), decimali, migliaia);
}

} // namespace fw
