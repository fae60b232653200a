// The report engine's chart table read for a chart: summed per description
// and series, descriptions in the order the table itself sorts them, with a
// progress box whose "Annulla" leaves no chart data at all.
#include "../../extlibs/crpe32/DisegnoGrafico.h"
#include "TestDb.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/LocalTable.h"
#include "fw/ui/Avanzamento.h"
#include <gtest/gtest.h>

namespace {

struct DatiGrafico : ::testing::Test {
    void SetUp() override
    {
        testsupport::ensureApp();
        file = tmp.file(QStringLiteral("GRAFTMP.DB"));
        fw::platform::LocalTable t(file);
        fw::FieldDef d1, d2, v;
        d1.name = QStringLiteral("Descrizione1");
        d1.type = fw::FieldType::String;
        d1.size = 30;
        d2.name = QStringLiteral("Descrizione2");
        d2.type = fw::FieldType::String;
        d2.size = 20;
        v.name = QStringLiteral("Valore");
        v.type = fw::FieldType::Float;
        t.createTable({d1, d2, v});
        ASSERT_TRUE(t.open());
        // Rows as a chart writes them, in no order: descriptions that differ
        // in case, an accent, a tab before the padding, an empty one.
        const QList<std::tuple<QString, QString, double>> righe{
            {"Roma", "QTA", 1},      {"Àncona", "QTA", 2}, {"ROMA", "QTA", 4},  {"A\t", "QTA", 8},
            {"Roma", "IMPORTO", 16}, {"A", "QTA", 32},     {"", "IMPORTO", 64}, {"Bari", "QTA", 128},
            {"Roma", "QTA", 256},    {"Ancona", "IMPORTO", 512}};
        fw::Query q(&t.database(), &t.transaction());
        q.sql().setText(QStringLiteral("INSERT INTO T VALUES (:D1, :D2, :V)"));
        for (const auto& [a, b, c] : righe) {
            q.paramByName(QStringLiteral("D1")).setValue(a);
            q.paramByName(QStringLiteral("D2")).setValue(b);
            q.paramByName(QStringLiteral("V")).setValue(c);
            q.execSQL();
        }
        // The order the chart reports group the descriptions in: the table's own.
        fw::Query o(&t.database(), &t.transaction());
        o.sql().setText(QStringLiteral("SELECT DISTINCT \"Descrizione1\" FROM T ORDER BY 1"));
        o.open();
        for (; !o.eof(); o.next()) ordineTabella << o.field(0)->asString();
        o.close();
        t.transaction().commit();
        t.close();
    }
    testsupport::TempFolder tmp;
    QString file;
    QStringList ordineTabella;
};

TEST_F(DatiGrafico, SommePerDescrizioneESerieNellOrdineDellaTabella)
{
    fw::ui::ProgressRecorder avanzamento;
    crpe::Dati d;
    ASSERT_TRUE(crpe::raccogli(file, d));
    EXPECT_EQ(d.categorie, ordineTabella);
    EXPECT_EQ(d.categorie.size(), 8);
    EXPECT_EQ(d.serie, (QStringList{"IMPORTO", "QTA"}));
    const int roma = int(d.categorie.indexOf(QStringLiteral("Roma")));
    EXPECT_EQ(d.valore(roma, 1), 257);
    EXPECT_EQ(d.valore(roma, 0), 16);
    EXPECT_EQ(d.valore(int(d.categorie.indexOf(QString())), 0), 64);
    EXPECT_EQ(d.valore(int(d.categorie.indexOf(QStringLiteral("A\t"))), 1), 8);
    EXPECT_EQ(d.somme.size(), 9u);
    // One step per row, the box closed.
    EXPECT_EQ(avanzamento.testi, QStringList{QStringLiteral("Preparazione del grafico in corso...")});
    EXPECT_EQ(avanzamento.ultimoPasso, 10);
    EXPECT_EQ(avanzamento.aperti, 0);
}

TEST_F(DatiGrafico, AnnullaNonLasciaDati)
{
    fw::ui::ProgressRecorder avanzamento;
    for (int passo : {1, 5, 10}) {   // the first row, one in the middle, the last
        SCOPED_TRACE(passo);
        avanzamento.annullaAlPasso = passo;
        crpe::Dati d;
        d.categorie << QStringLiteral("di prima");
        EXPECT_FALSE(crpe::raccogli(file, d));
        EXPECT_TRUE(d.categorie.isEmpty());
        EXPECT_TRUE(d.serie.isEmpty());
        EXPECT_TRUE(d.somme.empty());
        EXPECT_EQ(avanzamento.ultimoPasso, passo);
        EXPECT_EQ(avanzamento.aperti, 0);
    }
}

} // namespace
