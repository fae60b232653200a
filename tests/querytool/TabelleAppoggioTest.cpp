// The scratch tables' folder below the work folder: one separator whatever
// the work folder ends with, and never the file system's root without one.
#include "querytool/engine/TabelleAppoggio.h"
#include <gtest/gtest.h>

TEST(TabelleAppoggio, CartellaSottoLaCartellaDiLavoro)
{
    struct Caso {
        QString lavoro, nome, attesa;
    };
    const Caso casi[] = {
        {QStringLiteral("/dati/lavoro"), QString(), QStringLiteral("/dati/lavoro/QUERY/RISPTMP")},
        {QStringLiteral("/dati/lavoro/"), QStringLiteral("GRAFTMP"), QStringLiteral("/dati/lavoro/QUERY/RISPTMP/GRAFTMP")},
        {QString(), QStringLiteral("SUMPROG"), QStringLiteral("QUERY/RISPTMP/SUMPROG")},
    };
    for (const Caso& c : casi) EXPECT_EQ(CartellaAppoggio(c.lavoro, c.nome), c.attesa) << c.lavoro.toStdString();
}
