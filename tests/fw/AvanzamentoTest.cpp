// Long work: the progress service stops the work at "Annulla" and keeps
// stopping it; an exception that reaches a handler becomes one Italian box.
#include "fw/db/DbError.h"
#include "fw/ui/Avanzamento.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Protetto.h"
#include <gtest/gtest.h>
#include <stdexcept>

using namespace fw::ui;

TEST(Avanzamento, AnnullaStopsTheWorkForGood)
{
    ProgressRecorder rec;
    // Cancelling at step 3 lets steps 1 and 2 return true and be counted, then step 3 returns
    // false and ends the loop, so fatti ends at 2.
    rec.annullaAlPasso = 3;
    int fatti = 0;
    {
        Avanzamento av(QStringLiteral("Esportazione in corso..."), 10);
        for (int i = 1; i <= 10 && av.passo(i); ++i) ++fatti;
        EXPECT_TRUE(av.annullato());
        EXPECT_FALSE(av.passo(1));   // a later step does not resume the work
        // The display opened by the constructor closes when av leaves this scope, bringing aperti
        // back to 0.
        EXPECT_EQ(rec.aperti, 1);
    }
    EXPECT_EQ(fatti, 2);
    EXPECT_EQ(rec.aperti, 0);
    EXPECT_EQ(rec.testi, QStringList{QStringLiteral("Esportazione in corso...")});
}

TEST(Avanzamento, WithoutADisplayTheDefaultServiceNeverCancels)
{
    Avanzamento av(QStringLiteral("Stampa"), 5);
    // No recorder is installed here, so every step must return true.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(av.passo(i));
}

TEST(Protetto, ExceptionsBecomeOneItalianErrorBox)
{
    MessageRecorder rec;
    EXPECT_TRUE(eseguiProtetto([] {}));
    EXPECT_FALSE(eseguiProtetto([] { throw fw::DbError(QStringLiteral("Dynamic SQL Error\nToken unknown")); }));
    EXPECT_FALSE(eseguiProtetto([] { throw std::runtime_error("boom"); }, QStringLiteral("Query")));
    EXPECT_FALSE(eseguiProtetto([] { throw 7; }));
    // Three of the four calls throw, so three boxes; the thrown int carries no message, so only
    // the prefix of its text is checked.
    ASSERT_EQ(rec.boxes.size(), 3);
    EXPECT_EQ(rec.boxes[0].text, QStringLiteral("Errore interno: Dynamic SQL Error\nToken unknown"));
    EXPECT_EQ(rec.boxes[0].icon, Icon::Error);
    EXPECT_EQ(rec.boxes[1].text, QStringLiteral("Errore interno: boom"));
    EXPECT_EQ(rec.boxes[1].caption, QStringLiteral("Query"));
    EXPECT_TRUE(rec.boxes[2].text.startsWith(QStringLiteral("Errore interno:")));
}
