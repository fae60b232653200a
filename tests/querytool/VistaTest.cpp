// The query window opened from a grid with F8: definition view, answer view
// and back. With OW_SCREENSHOT_DIR set (under a real display) it also saves
// a picture of the screen at each view.
#include "QueryForm.h"
#include "querytool/ApriQuery.h"
#include "querytool/form/IBLquery.h"
#include "querytool/form/IBLqueryView.h"
#include "foundation/grid/DGXGrid.h"
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace querytest;

namespace {

void foto(const QString& nome)
{
    const QString cartella = qEnvironmentVariable("OW_SCREENSHOT_DIR");
    if (cartella.isEmpty()) return;
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QTest::qWait(50);
    }
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                 cartella + QLatin1Char('/') + nome + QStringLiteral(".png")});
}

QPushButton* bottone(QWidget& w, const QString& testo)
{
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == testo && b->isVisible()) return b;
    return nullptr;
}

// Shows the window at the top left and waits until it is the active one.
void mostraAttiva(QWidget& w)
{
    w.move(0, 0);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

} // namespace

class Vista : public QueryDb {
protected:
    // A grid shown on this statement, and its F8 command as its shortcut triggers it.
    void premiF8(const QString& Sql)
    {
        fw::Query q(db.get(), tr.get());
        q.sql().add(Sql);
        TDGXGrid g;
        g.SQLIniziale = q.sql().lines();
        g.Loaded();
        g.SetSorgenteDati(&q);
        q.open();
        g.resize(600, 300);
        g.show();
        g.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&g));
        g.setFocus();
        QAction* f8 = nullptr;
        for (QAction* a : g.Voci())
            if (a->shortcut() == QKeySequence(Qt::Key_F8)) f8 = a;
        ASSERT_TRUE(f8 && f8->isEnabled());
        f8->trigger();
    }
};

TEST_F(Vista, F8OpensTheWindowThatRunsAndShowsTheAnswer)
{
    RegistraQueryTool();
    int aperture = 0;
    SetMostraQueryForm([&](TIBLQueryForm& f) {
        ++aperture;
        TIBLQueryView v(f);
        ASSERT_NO_FATAL_FAILURE(mostraAttiva(v));
        ASSERT_EQ(v.DBGrid1->model()->rowCount(), f.TabIntTmp->recordCount());
        EXPECT_TRUE(v.DBGrid1->isVisible());
        EXPECT_TRUE(v.ButtonEseguiQuery->isEnabled());
        // Only CODICE, DESCRIZIONE1 and PREZZOVENDITA shown, with a search text.
        f.ButtonDeselezionaTuttoClick();
        for (const char* n : {"CODICE", "DESCRIZIONE1", "PREZZOVENDITA"}) {
            f.TabIntTmp->locate(QStringLiteral("Nome"), QString::fromLatin1(n));
            v.DBGrid1->setFocus();
            QTest::keyClick(v.DBGrid1, Qt::Key_F3);
        }
        f.TabIntTmp->locate(QStringLiteral("Nome"), QStringLiteral("DESCRIZIONE1"));
        f.scriviPerTest(QStringLiteral("a4"));
        f.TabIntTmp->locate(QStringLiteral("Nome"), QStringLiteral("CODIVA"));
        f.scriviPerTest(QStringLiteral("(CODIVA=22)"));
        foto(QStringLiteral("query_definizione"));

        v.ButtonEseguiQuery->click();
        ASSERT_TRUE(v.DBGrid2->isVisible());
        EXPECT_FALSE(v.DBGrid1->isVisible());
        EXPECT_EQ(v.DBGrid2->model()->rowCount(), 2);
        EXPECT_EQ(v.DBGrid2->model()->columnCount(), 3);
        v.DBGrid2->setFocus();
        v.DBGrid2->setCurrentIndex(v.DBGrid2->model()->index(0, 2));
        QTest::keyClick(v.DBGrid2, Qt::Key_F5);   // amounts with two decimals
        EXPECT_EQ(v.DBGrid2->model()->index(0, 2).data().toString(), QStringLiteral("2,50"));
        foto(QStringLiteral("query_risposta"));

        QPushButton* ritorna = bottone(v, QStringLiteral("&Ritorna a Query"));
        ASSERT_TRUE(ritorna);
        ritorna->click();
        EXPECT_TRUE(v.DBGrid1->isVisible());
        QPushButton* chiudi = bottone(v, QStringLiteral("&Chiudi"));
        ASSERT_TRUE(chiudi);
        chiudi->click();
        EXPECT_FALSE(v.isVisible());
    });
    ASSERT_NO_FATAL_FAILURE(premiF8(QStringLiteral("SELECT * FROM \"ANAMAG\"")));
    EXPECT_EQ(aperture, 1);
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join(QLatin1Char('\n')).toStdString();
    SetMostraQueryForm({});
    TDGXGrid::RegistraApriQuery({});
}

namespace {

// The query window over a form of the demo company.
class Finestra : public QueryForm {
protected:
    std::unique_ptr<TIBLQueryView> apriFinestra()
    {
        auto v = std::make_unique<TIBLQueryView>(*form);
        mostraAttiva(*v);
        return v;
    }
    QAction* voce(TIBLQueryView& v, const QString& testo)
    {
        for (QAction* a : v.findChildren<QAction*>())
            if (a->text() == testo) return a;
        return nullptr;
    }
};

} // namespace

TEST_F(Finestra, DoubleClickOnADefinitionRowSelectsLikeF3)
{
    auto v = apriFinestra();
    int r = 0;
    for (const TRigaDefinizione& d : LeggiRighe(*form->TabIntTmp)) {
        if (d.Nome == QLatin1String("UDM")) break;
        ++r;
    }
    const QModelIndex i = v->DBGrid1->model()->index(r, 0);
    v->DBGrid1->scrollTo(i);
    for (int atteso : {Mostra::Nascosto, Mostra::Visibile}) {
        QTest::mouseDClick(v->DBGrid1->viewport(), Qt::LeftButton, {}, v->DBGrid1->visualRect(i).center());
        EXPECT_EQ(riga(QStringLiteral("UDM")).Mostra, atteso);
    }
    // Not when locked, as F3.
    form->Bloccata = true;
    QTest::mouseDClick(v->DBGrid1->viewport(), Qt::LeftButton, {}, v->DBGrid1->visualRect(i).center());
    EXPECT_EQ(riga(QStringLiteral("UDM")).Mostra, Mostra::Visibile);
}

// F11 and F12 act only while their labels show; "Precedente" without a
// previous query closes the window as "Chiudi", "Successiva" without a
// following one runs the query.
TEST_F(Finestra, PreviousAndNextKeysFollowTheirLabels)
{
    auto v = apriFinestra();
    v->DBGrid1->setFocus();
    for (int tasto : {Qt::Key_F11, Qt::Key_F12}) QTest::keyClick(v->DBGrid1, Qt::Key(tasto));
    EXPECT_TRUE(v->isVisible());
    EXPECT_FALSE(form->VistaRisposta);
    QAction* precedente = voce(*v, QStringLiteral("Precedente"));
    ASSERT_TRUE(precedente);
    precedente->trigger();
    EXPECT_FALSE(v->isVisible());
    EXPECT_EQ(v->result(), QDialog::Accepted);

    // Labels shown: F12 runs the query (no following query in the rows),
    // F11 at level 0 closes.
    form->SuccessivaEsiste = form->PrecedenteEsiste = true;
    v = apriFinestra();
    v->DBGrid1->setFocus();
    QTest::keyClick(v->DBGrid1, Qt::Key_F12);
    EXPECT_TRUE(form->VistaRisposta);
    form->ButtonRitornaQueryClick();
    v->DBGrid1->setFocus();
    QTest::keyClick(v->DBGrid1, Qt::Key_F11);
    EXPECT_FALSE(v->isVisible());
}

// The answer view's own "Chiudi" shows in the answer-only layout and in the
// one-row view, not in the plain answer view.
TEST_F(Finestra, AnswerOnlyLayoutShowsTheAnswersClose)
{
    form->SoloRisposta = true;
    form->EseguiAdAttivazione = true;
    auto v = apriFinestra();
    ASSERT_TRUE(v->DBGrid2->isVisible());
    QPushButton* chiudi = bottone(*v, QStringLiteral("&Chiudi"));
    ASSERT_TRUE(chiudi);
    foto(QStringLiteral("query_solo_risposta"));
    chiudi->click();
    EXPECT_FALSE(v->isVisible());

    v.reset();
    apri(QStringLiteral("ANAMAG"));
    form->EseguiAdAttivazione = true;
    v = apriFinestra();
    ASSERT_TRUE(v->DBGrid2->isVisible());
    EXPECT_FALSE(bottone(*v, QStringLiteral("&Chiudi")));
    form->ButtonCappottaClick();
    chiudi = bottone(*v, QStringLiteral("&Chiudi"));
    ASSERT_TRUE(chiudi);
    foto(QStringLiteral("query_un_record"));
    chiudi->click();
    EXPECT_FALSE(v->isVisible());
}

// The same window run again with fewer fields after its size changed while
// the answer was hidden: the answer grid and its titles follow the new
// answer, never the columns of the one before it.
TEST_F(Vista, RunAgainWithFewerFieldsAfterTheWindowWasResized)
{
    RegistraQueryTool();
    const QStringList tre{QStringLiteral("CODICEARTICOLO"), QStringLiteral("DESCRIZIONE"), QStringLiteral("IMPORTO")};
    int aperture = 0;
    SetMostraQueryForm([&](TIBLQueryForm& f) {
        ++aperture;
        TIBLQueryView v(f);
        ASSERT_NO_FATAL_FAILURE(mostraAttiva(v));
        const int tutti = f.TabIntTmp->recordCount();
        ASSERT_EQ(tutti, 26);
        v.ButtonEseguiQuery->click();
        ASSERT_TRUE(v.DBGrid2->isVisible());
        ASSERT_EQ(v.DBGrid2->model()->columnCount(), tutti);
        QPushButton* ritorna = bottone(v, QStringLiteral("&Ritorna a Query"));
        ASSERT_TRUE(ritorna);
        ritorna->click();
        ASSERT_TRUE(v.DBGrid1->isVisible());
        // The person makes the window smaller, then larger, with the answer hidden.
        for (const QSize s : {QSize(700, 480), QSize(980, 640)}) {
            v.resize(s);
            QApplication::processEvents();
        }
        QPushButton* deseleziona = bottone(v, QStringLiteral("&Deselez. Tutto"));
        ASSERT_TRUE(deseleziona);
        deseleziona->click();
        for (const QString& n : tre) {
            ASSERT_TRUE(f.TabIntTmp->locate(QStringLiteral("Nome"), n));
            v.DBGrid1->setFocus();
            QTest::keyClick(v.DBGrid1, Qt::Key_F3);
        }
        v.ButtonEseguiQuery->click();
        ASSERT_TRUE(v.DBGrid2->isVisible());
        QApplication::processEvents();
        QAbstractItemModel* m = v.DBGrid2->model();
        ASSERT_EQ(m->columnCount(), 3);
        QStringList titoli;
        for (int c = 0; c < m->columnCount(); ++c) titoli << m->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titoli, tre);
        EXPECT_EQ(v.DBGrid2->horizontalHeader()->count(), 3);
        EXPECT_EQ(m->rowCount(), 3);
        v.accept();
    });
    ASSERT_NO_FATAL_FAILURE(premiF8(QStringLiteral("SELECT * FROM RIGHEORDC")));
    EXPECT_EQ(aperture, 1);
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join(QLatin1Char('\n')).toStdString();
    SetMostraQueryForm({});
    TDGXGrid::RegistraApriQuery({});
}

// The answer grid's model between a new run and its reset: it still answers
// with the columns the grid shows, never the new ones by the old positions.
TEST_F(Finestra, AnswerModelKeepsItsColumnsUntilItsReset)
{
    ASSERT_TRUE(form->EseguiQuery());
    TModelloRisposta m(*form);
    m.aggiorna();
    const int prima = m.columnCount();
    ASSERT_GT(prima, 3);
    QStringList titoli;
    for (int c = 0; c < prima; ++c) titoli << m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    soloVisibili({QStringLiteral("DESCRIZIONE1"), QStringLiteral("PREZZOVENDITA")});
    ASSERT_TRUE(form->EseguiQuery());
    ASSERT_EQ(form->Colonne.size(), 2);
    ASSERT_EQ(m.columnCount(), prima);
    for (int c = 0; c < prima; ++c) {
        EXPECT_EQ(m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), titoli[c]) << c;
        m.data(m.index(0, c), Qt::DisplayRole);   // read as a grid would, in or out of the new answer
    }
    m.aggiorna();
    ASSERT_EQ(m.columnCount(), 2);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("DESCRIZIONE1"));
}
