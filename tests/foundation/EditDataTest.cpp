/*
 * Tests how TEditData completes a date while it is typed, in two layers. The static FormattaData
 * is checked against a table that pairs the text before a key release with that key's code, and
 * NumeroDa is checked on its own. A live widget is then driven by synthetic press and release
 * events, to check the text, the cursor and the selection it leaves. Each widget test gets a new
 * widget, but all of them share one QApplication.
 */
#include "foundation/Editdat1.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// Creates the QApplication only if none exists yet. argc and argv are static because QApplication
// keeps using them for as long as it lives.
QApplication* editDataApp()
{
    static int argc = 1;
    static char name[] = "foundation_tests";
    static char* argv[] = {name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);
    return qobject_cast<QApplication*>(qApp);
}

// A case is the text before a key release, the key released, and the text expected after it.
// "errore1", "errore2" and "errore3" stand for a day, a month or a year that is refused.
struct CasoTasto {
    const char* testo;
    int tasto;  // virtual-key code of the released key
    const char* atteso;
};

// Key codes: '0'..'9' are 48..57; 8 backspace, 37/39 arrows, 46 delete, 3 break, 16 shift.
const CasoTasto casiFormattaData[] = {
    // day
    {"3", '3', "3"},
    {"31", '1', "31/"},
    {"5/", 191, "05/"},
    {"01", '1', "01/"},
    {"32", '2', "errore1"},
    {"00", '0', "errore1"},
    {"ab", 'B', "errore1"},
    {"31", 16, "31/"},  // any other key release completes too
    // keys that never reformat
    {"31", 8, "31"},
    {"31", 37, "31"},
    {"31", 39, "31"},
    {"31", 46, "31"},
    {"31", 3, "31"},
    {"31/12", 8, "31/12"},
    {"31/12/05", 46, "31/12/05"},
    // month
    {"31/1", '1', "31/1"},
    {"31/12", '2', "31/12/"},
    {"05/3/", 191, "05/03/"},
    {"05/03", '3', "05/03/"},
    {"31/13", '3', "errore2"},
    {"31/00", '0', "errore2"},
    {"31/xy", 'Y', "errore2"},
    // year
    {"31/12/0", '0', "31/12/0"},
    {"31/12/05", '5', "31/12/2005"},
    {"31/12/00", '0', "31/12/2000"},
    {"31/12/49", '9', "31/12/2049"},
    {"31/12/50", '0', "31/12/1950"},
    {"31/12/99", '9', "31/12/1999"},
    {"31/12/20", '0', "31/12/20"},
    {"31/12/19", '9', "31/12/19"},
    {"31/12/200", '0', "31/12/200"},
    {"31/12/2005", '5', "31/12/2005"},
    {"31/12/x5", '5', "errore3"},
    {"31/12/-5", '5', "errore3"},
    {"31/12/ 5", '5', "errore3"},
    // other lengths
    {"", '1', ""},
    {"31/12/2005x", 'X', "31/12/2005x"},
};

// Worked cases from the table: "31/12/05" on '5' becomes "31/12/2005" and "31/12/50" becomes
// "31/12/1950". "20" and "19" are left alone so a four-digit year can go on. Backspace, the
// arrows, delete and break never change the text.
TEST(EditDataFormatta, TabellaTasti)
{
    for (const CasoTasto& c : casiFormattaData) {
        EXPECT_EQ(TEditData::FormattaData(QString::fromUtf8(c.testo), c.tasto).toStdString(),
                  c.atteso)
            << "testo \"" << c.testo << "\" tasto " << c.tasto;
    }
}

// Only the digits count: "1a2" gives 12 and "007" gives 7, and text with no digits gives 0. A
// twenty-digit string only has to come out above 31, so it is still refused as a day.
TEST(EditDataFormatta, NumeroDa)
{
    EXPECT_EQ(TEditData::NumeroDa(QStringLiteral("")), 0);
    EXPECT_EQ(TEditData::NumeroDa(QStringLiteral("ab")), 0);
    EXPECT_EQ(TEditData::NumeroDa(QStringLiteral("5/")), 5);
    EXPECT_EQ(TEditData::NumeroDa(QStringLiteral("1a2")), 12);
    EXPECT_EQ(TEditData::NumeroDa(QStringLiteral("007")), 7);
    EXPECT_GT(TEditData::NumeroDa(QStringLiteral("99999999999999999999")), 31);
}

// The widget, driven key by key as a person types.
class EditDataWidget : public ::testing::Test {
protected:
    // Each test starts from an empty widget that is shown and focused, because the key events are
    // sent to it directly.
    void SetUp() override
    {
        editDataApp();
        edit = std::make_unique<TEditData>();
        edit->show();
        edit->setFocus();
    }

    // Sends a press and then a release straight to the widget. The completion in the table runs on
    // the release, so both events are needed.
    void premi(int qtKey, const QString& testo = QString())
    {
        QKeyEvent giu(QEvent::KeyPress, qtKey, Qt::NoModifier, testo);
        QCoreApplication::sendEvent(edit.get(), &giu);
        QKeyEvent su(QEvent::KeyRelease, qtKey, Qt::NoModifier, testo);
        QCoreApplication::sendEvent(edit.get(), &su);
    }

    void scrivi(const QString& testo)
    {
        for (QChar c : testo) {
            // Digits map to Qt::Key_0 onward and '/' to Qt::Key_Slash. A letter maps to its
            // upper-case code, which matches Qt's letter keys, so 'x' sends 88, Qt::Key_X.
            int k = c.isDigit() ? Qt::Key_0 + (c.unicode() - '0')
                  : c == QLatin1Char('/') ? Qt::Key_Slash
                                          : int(c.toUpper().unicode());
            premi(k, QString(c));
        }
    }

    std::unique_ptr<TEditData> edit;
};

// After "31" the slash is added and the cursor lands after it, at 3. "05" then becomes 2005, with
// the cursor at the end, at 10.
TEST_F(EditDataWidget, DataCompletaMentreSiScrive)
{
    scrivi(QStringLiteral("3"));
    EXPECT_EQ(edit->text().toStdString(), "3");
    scrivi(QStringLiteral("1"));
    EXPECT_EQ(edit->text().toStdString(), "31/");
    EXPECT_EQ(edit->cursorPosition(), 3);
    scrivi(QStringLiteral("12"));
    EXPECT_EQ(edit->text().toStdString(), "31/12/");
    scrivi(QStringLiteral("05"));
    EXPECT_EQ(edit->text().toStdString(), "31/12/2005");
    EXPECT_EQ(edit->cursorPosition(), 10);
}

TEST_F(EditDataWidget, GiornoEMeseDiUnaCifraConLaBarra)
{
    // A day or month typed with a single digit is padded once the slash comes: "5/" gives "05/",
    // then "3/" gives "05/03/", and "99" becomes 1999.
    scrivi(QStringLiteral("5/3/99"));
    EXPECT_EQ(edit->text().toStdString(), "05/03/1999");
}

TEST_F(EditDataWidget, AnnoDiQuattroCifre)
{
    // "0101" becomes "01/01/". "20" is left as it is because it may start a four-digit year, and
    // "24" then finishes it.
    scrivi(QStringLiteral("0101"));
    scrivi(QStringLiteral("20"));
    EXPECT_EQ(edit->text().toStdString(), "01/01/20");
    scrivi(QStringLiteral("24"));
    EXPECT_EQ(edit->text().toStdString(), "01/01/2024");
}

TEST_F(EditDataWidget, GiornoErratoSelezionaTutto)
{
    // A wrong day is not changed but is selected in full, so the next key typed replaces it.
    scrivi(QStringLiteral("32"));
    EXPECT_EQ(edit->text().toStdString(), "32");
    EXPECT_EQ(edit->selectedText().toStdString(), "32");
    // typing over the selection replaces the wrong day
    scrivi(QStringLiteral("2"));
    EXPECT_EQ(edit->text().toStdString(), "2");
}

TEST_F(EditDataWidget, MeseErratoSelezionaIlMese)
{
    // Only the month is selected, starting at 3 after "31/", and the valid day is kept.
    scrivi(QStringLiteral("3113"));
    EXPECT_EQ(edit->text().toStdString(), "31/13");
    EXPECT_EQ(edit->selectionStart(), 3);
    EXPECT_EQ(edit->selectedText().toStdString(), "13");
}

TEST_F(EditDataWidget, AnnoErratoSelezionaLAnno)
{
    // setText puts a year that is not valid in place without any key handling. Releasing '5' then
    // selects the year part, from 6.
    edit->setText(QStringLiteral("31/12/x"));
    scrivi(QStringLiteral("5"));
    EXPECT_EQ(edit->text().toStdString(), "31/12/x5");
    EXPECT_EQ(edit->selectionStart(), 6);
    EXPECT_EQ(edit->selectedText().toStdString(), "x5");
}

TEST_F(EditDataWidget, BackspaceDopoLaBarraNonLaRimette)
{
    // Backspace is one of the keys that never reformat, so removing the added slash does not bring
    // it back. The next digit completes the day again.
    scrivi(QStringLiteral("31"));
    ASSERT_EQ(edit->text().toStdString(), "31/");
    premi(Qt::Key_Backspace);
    EXPECT_EQ(edit->text().toStdString(), "31");
    premi(Qt::Key_Backspace);
    EXPECT_EQ(edit->text().toStdString(), "3");
    scrivi(QStringLiteral("0"));
    EXPECT_EQ(edit->text().toStdString(), "30/");
}

TEST_F(EditDataWidget, TastoTenutoPremutoCompletaSoloAlRilascio)
{
    // a held key repeats its press (and, here, a release) several times;
    // only the final release reformats
    const auto evento = [this](QEvent::Type t, bool ripetuto) {
        // Key events flagged as auto-repeat. Had the first repeated release reformatted the text,
        // "11" would have become "11/" before the third 1, the way "31" does.
        QKeyEvent k(t, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"), ripetuto);
        QCoreApplication::sendEvent(edit.get(), &k);
    };
    evento(QEvent::KeyPress, false);
    for (int i = 0; i < 2; ++i) {
        evento(QEvent::KeyRelease, true);
        evento(QEvent::KeyPress, true);
    }
    evento(QEvent::KeyRelease, false);
    EXPECT_EQ(edit->text().toStdString(), "111");
}

} // namespace
