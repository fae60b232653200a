#include "foundation/Stampe.h"
#include "fw/platform/FormatSettings.h"
#include <charconv>
#include <cmath>

namespace {

// The value rounded half away from zero to `decimali` decimals, with
// thousands separators. Rounding works on the value's decimal digits (15
// significant), so a stored 1.005 rounds as the 1.005 that was typed.
QString FormattaNumeroArrotondato(double V, int decimali)
{
    const fw::FormatSettings& fs = fw::FormatSettings::current();
    if (!std::isfinite(V)) return fs.floatToStr(V);
    if (decimali < 0) decimali = 0;

    // 15 significant digits: the decimal value as written, free of the
    // binary representation error of the last bits.
    char testo[40];
    const auto fine = std::to_chars(testo, testo + sizeof(testo), std::fabs(V), std::chars_format::scientific, 14).ptr;
    QByteArray s(testo, int(fine - testo));
    int e = s.indexOf('e');
    int esponente = s.mid(e + 1).toInt();
    QByteArray cifre = s.left(e);
    cifre.remove(1, 1);                          // the decimal point after the first digit
    int interi = esponente + 1;                  // digits before the decimal point
    if (interi < 1) {
        cifre.prepend(QByteArray(1 - interi, '0'));
        interi = 1;
    }
    int tieni = interi + decimali;
    if (cifre.size() < tieni + 1) cifre.append(QByteArray(tieni + 1 - cifre.size(), '0'));
    bool suPerEccesso = cifre[tieni] >= '5';
    cifre.truncate(tieni);
    if (suPerEccesso) {
        int i = tieni - 1;
        for (; i >= 0; --i) {
            if (cifre[i] == '9') cifre[i] = '0';
            else { cifre[i] = char(cifre[i] + 1); break; }
        }
        if (i < 0) { cifre.prepend('1'); ++interi; }
    }
    QByteArray parteIntera = cifre.left(interi);
    while (parteIntera.size() > 1 && parteIntera[0] == '0') parteIntera.remove(0, 1);
    QByteArray parteDecimale = cifre.mid(interi);

    QString out;
    const int n = int(parteIntera.size());
    for (int i = 0; i < n; ++i) {
        out += QLatin1Char(parteIntera[i]);
        int restano = n - i - 1;
        if (restano > 0 && restano % 3 == 0) out += fs.thousandSeparator;
    }
    if (decimali > 0) out += fs.decimalSeparator + QString::fromLatin1(parteDecimale);
    bool zero = true;
    for (char c : cifre) if (c != '0') { zero = false; break; }
    if (V < 0 && !zero) out.prepend(QLatin1Char('-'));
    return out;
}

} // namespace

QString FormattaIntero(double V)
{
    if (V == 0) return QString();
    return FormattaNumeroArrotondato(V, 0);
}

QString FormattaImporto(double V)
{
    if (V == 0) return QString();
    return FormattaNumeroArrotondato(V, 2);
}
