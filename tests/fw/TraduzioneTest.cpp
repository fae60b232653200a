// Qt's own buttons and dialogs speak Italian once the translation is in.
#include "TestDb.h"
#include "fw/ui/Traduzione.h"
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(Traduzione, QtButtonsInItalian)
{
    testsupport::ensureApp();
    ASSERT_TRUE(fw::ui::installaTraduzioneItaliana());
    ASSERT_TRUE(fw::ui::installaTraduzioneItaliana());   // once: a second call finds it in place

    QMessageBox domanda;
    domanda.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(domanda.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Sì"));
    EXPECT_EQ(domanda.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("No"));

    QDialogButtonBox pulsanti(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(pulsanti.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Annulla"));
}
