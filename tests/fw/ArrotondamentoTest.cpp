// The one rounding of shown and printed numbers: half away from zero on the
// decimal digits as written, whatever form the number comes in.
#include "fw/platform/Arrotondamento.h"
#include "fw/platform/FormatSettings.h"
#include <gtest/gtest.h>

TEST(Arrotondamento, HalfAwayFromZeroOnTheWrittenDigits)
{
    fw::FormatSettings::resetItalian();
    const struct {
        const char* numero;
        int decimali;
        bool migliaia;
        const char* atteso;   // null: no number
    } casi[] = {
        {"2.675", 2, true, "2,68"},
        {"-2.675", 2, true, "-2,68"},
        {"2.6749999", 2, true, "2,67"},
        {"1.0050", 2, true, "1,01"},
        {"0.005", 2, true, "0,01"},
        {"-0.0049", 2, true, "0,00"},          // a zero has no "-"
        {"9.995", 2, true, "10,00"},
        {"999999.995", 2, true, "1.000.000,00"},
        {"999999.995", 2, false, "1000000,00"},
        {"-2.5", 0, true, "-3"},
        {"0.4", 0, true, "0"},
        {"12345678901234.5650", 2, true, "12.345.678.901.234,57"},
        {"123456789012345678.5", 0, true, "123.456.789.012.345.679"},
        {"2,675", 2, true, "2,68"},              // the decimal separator as typed
        {" +7 ", 1, true, "7,0"},
        {"1.5e-02", 2, true, "0,02"},
        {"2.6750000000000E+00", 2, true, "2,68"},
        {"1e3", 0, true, "1.000"},
        {".5", 0, true, "1"},
        {"", 2, true, nullptr},
        {"abc", 2, true, nullptr},
        {"1.2.3", 2, true, nullptr},
        {"1e", 2, true, nullptr},
    };
    for (const auto& c : casi) {
        const QString r = fw::formattaArrotondato(QString::fromLatin1(c.numero), c.decimali, c.migliaia);
        if (!c.atteso) EXPECT_TRUE(r.isNull()) << c.numero;
        else EXPECT_EQ(r, QString::fromUtf8(c.atteso)) << c.numero << " " << c.decimali;
    }
    // A double rounds on its 15 significant digits: the stored 1.005 is the typed one.
    for (const auto& [v, atteso] : {std::pair{1.005, "1,01"}, {-1.005, "-1,01"}, {2.675, "2,68"}, {0.1 + 0.2, "0,30"}})
        EXPECT_EQ(fw::formattaArrotondato(v, 2, true), QString::fromLatin1(atteso)) << v;
}
