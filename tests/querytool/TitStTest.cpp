// Print-options dialog: type rules, report file choice, settings written on OK only.
#include "ProvaStampa.h"
#include "querytool/form/IBLquery.h"
#include "querytool/print/TitSt.h"
#include "fw/platform/IniFile.h"
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QButtonGroup>
#include <QTest>

namespace {

using querytest::TestoStampa;
using TitSt = TestoStampa;

// Each print type shows its own set of controls and sets the report name: "TEXT" for type 2, empty
// for types 1 and 0.
TEST_F(TitSt, RegolePerTipo)
{
    QString titolo = QStringLiteral("Ditta: D1"), note;
    bool numera = false;
    TTitStForm f(nullptr, titolo, numera, QStringLiteral("D1"), note);
    struct Atteso {
        int tipo;
        bool font, edita, righe, orientamento;
        const char* report;
    };
    for (const Atteso& a : {Atteso{2, false, false, true, false, "TEXT"}, Atteso{1, true, false, true, false, ""},
                            Atteso{0, true, true, false, true, ""}}) {
        SCOPED_TRACE(a.tipo);
        // Writing "VECCHIO" before each change shows that choosing a type always replaces the
        // report name already in the field.
        f.EditNomeReport->setText(QStringLiteral("VECCHIO"));
        f.setTipoStampa(a.tipo);
        EXPECT_EQ(f.ButtonFontStampa->isVisibleTo(&f), a.font);
        EXPECT_EQ(f.ButtonEditReport->isVisibleTo(&f), a.edita);
        EXPECT_EQ(f.EditNumeroRigheStQuery->isVisibleTo(&f), a.righe);
        EXPECT_EQ(f.RadioGroup2->isVisibleTo(&f), a.orientamento);
        EXPECT_EQ(f.EditNomeReport->text(), QString::fromLatin1(a.report));
        // Type 1 switches the print font to Courier New; type 0 takes the list's font (FontLista)
        // instead.
        if (a.tipo == 1) {
            EXPECT_EQ(f.FontDialog1.family(), QStringLiteral("Courier New"));
        }
        if (a.tipo == 0) {
            EXPECT_EQ(f.FontDialog1, f.FontLista);
        }
    }
}

TEST_F(TitSt, SfogliaSoloNellaCartellaReport)
{
    QString titolo, note;
    bool numera = false;
    TTitStForm f(nullptr, titolo, numera, QStringLiteral("D1"), note);
    // The browse button accepts only files under this folder; the comparison ignores case, as the
    // second choice shows.
    f.CartellaReport = QStringLiteral("/prog/bin/Report");
    QString filtro, scelto;
    // ScegliFile stands in for the file dialog: it records the filter it was given and returns
    // whatever path `scelto` holds.
    f.ScegliFile = [&](const QString& Filtro, const QString&) {
        filtro = Filtro;
        return scelto;
    };
    f.setTipoStampa(2);
    // A file outside the report folder gives one message ending with the folder, and the name
    // keeps the "TEXT" set by type 2.
    scelto = QStringLiteral("/prog/altro/ALTRO.rpt");
    f.ButtonSfogliaClick();
    EXPECT_TRUE(filtro.startsWith(QStringLiteral("File report Crystal Report (*.rpt)|*.rpt|")));
    EXPECT_EQ(messaggi->texts(), QStringList{TTitStForm::MessaggioCartella() + QStringLiteral("/prog/bin/Report")});
    EXPECT_EQ(f.EditNomeReport->text(), QStringLiteral("TEXT"));

    messaggi->clear();
    f.setTipoStampa(1);
    scelto = QStringLiteral("/PROG/BIN/report/Elenco.Clienti.lst");   // the folder compared without case
    f.ButtonSfogliaClick();
    EXPECT_TRUE(filtro.startsWith(QStringLiteral("File report List & Label (*.lst)|*.lst|")));
    EXPECT_TRUE(messaggi->texts().isEmpty());
    // Only the folder and the last extension are dropped, so a name with inner dots keeps them.
    EXPECT_EQ(f.EditNomeReport->text(), QStringLiteral("Elenco.Clienti"));
}

// Cancel writes no ini file and leaves the caller's variables untouched; OK copies title, notes
// and numbering back into them and writes the keys under the company's section.
TEST_F(TitSt, OkScriveLeChiaviCancelNiente)
{
    const QString file = TIBLQueryForm::FileQuindal();
    {
        QString titolo = QStringLiteral("T"), note;
        bool numera = false;
        TTitStForm f(nullptr, titolo, numera, QStringLiteral("D1"), note);
        f.EditNoteDefault->setText(QStringLiteral("nota"));
        f.CancelBtnClick();
        EXPECT_EQ(f.Risultato, 2);
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_TRUE(note.isEmpty());
    }
    QString titolo = QStringLiteral("T"), note;
    bool numera = false;
    TTitStForm f(nullptr, titolo, numera, QStringLiteral("D1"), note);
    // With no ini file, the dialog starts with page numbering checked and 50 lines per page.
    EXPECT_TRUE(f.CheckNumeraPagine->isChecked());
    EXPECT_EQ(f.EditNumeroRigheStQuery->text(), QStringLiteral("50"));
    f.setTipoStampa(2);
    f.EditTitolo->setText(QStringLiteral("Nuovo titolo"));
    f.EditNoteDefault->setText(QStringLiteral("nota"));
    f.EditNumeroRigheStQuery->setText(QStringLiteral("40"));
    f.CheckStampaMemoEstesi->setChecked(true);
    f.OKBtnClick();
    EXPECT_EQ(f.Risultato, 1);
    EXPECT_EQ(titolo, QStringLiteral("Nuovo titolo"));
    EXPECT_EQ(note, QStringLiteral("nota"));
    EXPECT_TRUE(numera);
    fw::platform::IniFile ini(file);
    const QString d = QStringLiteral("D1");
    EXPECT_EQ(ini.readString(d, QStringLiteral("RigheStampaQuery")), QStringLiteral("40"));
    EXPECT_EQ(ini.readString(d, QStringLiteral("ReportQuery")), QStringLiteral("TEXT"));
    EXPECT_EQ(ini.readString(d, QStringLiteral("NoteStampaDefault")), QStringLiteral("nota"));
    EXPECT_EQ(ini.readString(d, QStringLiteral("StampaMemoEstesi")), QStringLiteral("Si"));
    EXPECT_EQ(ini.readString(d, QStringLiteral("TipoStampa")), QStringLiteral("2"));
    // Orientation is written as "0" even for type 2, where its group is hidden.
    EXPECT_EQ(ini.readString(d, QStringLiteral("OrientamentoStampa")), QStringLiteral("0"));

    // The next dialog starts from what was written.
    TTitStForm g(nullptr, titolo, numera, QStringLiteral("d1"), note);
    // The company is given as "d1" here, yet the keys written under "D1" are read back, so the
    // section name is matched without case.
    EXPECT_EQ(g.TipoStampa(), 2);
    EXPECT_TRUE(g.CheckStampaMemoEstesi->isChecked());
    EXPECT_EQ(g.EditNumeroRigheStQuery->text(), QStringLiteral("40"));
    EXPECT_EQ(g.EditNoteDefault->text(), QStringLiteral("nota"));
}

} // namespace

namespace {

// Choosing another type keeps the dialog's size: "OK" stays under the mouse.
TEST_F(TitSt, IlTipoNonSpostaOK)
{
    // Clicks types 0, 1, 2 and back to 0, and records the OK button's place together with the
    // dialog's size after each click.
    QString titolo = QStringLiteral("Ditta: D1"), note;
    bool numera = false;
    TTitStForm f(nullptr, titolo, numera, QStringLiteral("D1"), note);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QList<QRect> posti;
    for (int tipo : {0, 1, 2, 0}) {
        QTest::mouseClick(f.TipoReport->button(tipo), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(f.TipoStampa(), tipo);
        posti << QRect(f.OKBtn->mapTo(&f, QPoint(0, 0)), f.size());
    }
    // The first place is counted among all of them, so every click must leave OK and the size
    // exactly as they were after the first.
    EXPECT_EQ(posti.count(posti.first()), posti.size()) << posti.size();
}

} // namespace
