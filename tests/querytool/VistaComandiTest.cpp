// The query window driven as a person drives it: clicks on the grids and
// buttons, function keys, the error box of a failing run.
#include "FinestraQuery.h"
#include <QApplication>
#include <QFontDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace querytest;

namespace {

class VistaComandi : public FinestraQuery {
protected:
    void SetUp() override
    {
        QueryForm::SetUp();
        mostraVista();
    }
    void clicCella(QTableView* g, int riga, int colonna)
    {
        const QModelIndex i = g->model()->index(riga, colonna);
        g->scrollTo(i);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(i).center());
        ASSERT_EQ(g->currentIndex(), i);
    }
    void tasto(QTableView* g, Qt::Key k)
    {
        g->setFocus();
        QTest::keyClick(g, k);
    }
    // CODICE, DESCRIZIONE1 and PREZZOVENDITA of every article, in CODICE order.
    void esegui3()
    {
        soloVisibili({QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE1"), QStringLiteral("PREZZOVENDITA")});
        bottone(QStringLiteral("&Esegui Query"))->click();
        ASSERT_TRUE(vista->DBGrid2->isVisible());
        ASSERT_EQ(vista->DBGrid2->model()->columnCount(), 3);
        // The grid reads more rows from the server as it fills its window.
        for (int i = 0; i < 50 && vista->DBGrid2->model()->rowCount() < 5; ++i) QTest::qWait(10);
        ASSERT_EQ(vista->DBGrid2->model()->rowCount(), 5);
    }
    QString cella(int riga, int colonna) const { return vista->DBGrid2->model()->index(riga, colonna).data().toString(); }
};

} // namespace

// "1 Rec." and the other answer commands act on the row the person selected,
// not on the answer's first record.
TEST_F(VistaComandi, OneRowViewShowsTheSelectedRow)
{
    esegui3();
    const QString quinto = cella(4, 0);
    ASSERT_NE(quinto, cella(0, 0));
    clicCella(vista->DBGrid2, 4, 1);
    bottone(QStringLiteral("1 Rec."))->click();
    ASSERT_TRUE(form->VistaUnRecord);
    EXPECT_EQ(cella(0, 0), QStringLiteral("CODICE"));
    EXPECT_EQ(cella(0, 1), quinto);

    // Back to the answer: the same row is still selected, and F7 shows it again.
    bottone(QStringLiteral("1 Rec."))->click();
    ASSERT_FALSE(form->VistaUnRecord);
    EXPECT_EQ(vista->DBGrid2->currentIndex().row(), 4);
    tasto(vista->DBGrid2, Qt::Key_F7);
    ASSERT_TRUE(form->VistaUnRecord);
    EXPECT_EQ(cella(0, 1), quinto);
}

// Every press of F3, F4 and F5 acts: the redraw keeps the current cell.
TEST_F(VistaComandi, AnswerKeysWorkAgainAfterEachRedraw)
{
    esegui3();
    QTableView* g = vista->DBGrid2;
    clicCella(g, 2, 2);   // PREZZOVENDITA
    const int prezzo = form->Colonne[2].Campo;
    tasto(g, Qt::Key_F5);
    EXPECT_EQ(form->Motore->TipoRaggruppamento(prezzo), 1);
    tasto(g, Qt::Key_F5);
    EXPECT_EQ(form->Motore->TipoRaggruppamento(prezzo), 2);
    EXPECT_EQ(g->currentIndex().row(), 2);
    tasto(g, Qt::Key_F3);
    EXPECT_EQ(g->model()->columnCount(), 2);
    tasto(g, Qt::Key_F3);
    EXPECT_EQ(g->model()->columnCount(), 1);
    tasto(g, Qt::Key_F4);
    EXPECT_EQ(g->model()->columnCount(), 3);
    EXPECT_EQ(g->currentIndex().row(), 2);
    tasto(g, Qt::Key_F3);
    EXPECT_EQ(g->model()->columnCount(), 2);
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(VistaComandi, DefinitionKeysWorkAgainAfterEachRedraw)
{
    QTableView* g = vista->DBGrid1;
    ASSERT_TRUE(g->isVisible());
    vaiA(QStringLiteral("CODICE"));
    const int r = form->TabIntTmp->recNo() - 1;
    clicCella(g, r, 0);
    const int prima = riga(QStringLiteral("CODICE")).Mostra;
    for (int i = 1; i <= 3; ++i) {
        tasto(g, Qt::Key_F3);
        EXPECT_EQ(riga(QStringLiteral("CODICE")).Mostra, i % 2 ? 1 - prima : prima) << "press " << i;
        EXPECT_TRUE(g->currentIndex().isValid());
    }
}

// A condition typed with a decimal comma: the server refuses it, and the
// person reads the Italian message of a failed run with the server's own text
// below it.
TEST_F(VistaComandi, ServerErrorOfTheRunInOneItalianBox)
{
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("PREZZOVENDITA")});
    vaiA(QStringLiteral("PREZZOVENDITA"));
    form->scriviPerTest(QStringLiteral("(PREZZOVENDITA>1,5)"));
    bottone(QStringLiteral("&Esegui Query"))->click();
    EXPECT_FALSE(form->VistaRisposta);
    ASSERT_EQ(messaggi->boxes.size(), 1);
    const QStringList righe = messaggi->boxes.first().text.split(QLatin1Char('\n'));
    EXPECT_EQ(righe.first(), TIBFQuerForm::MessaggioSintassi());
    EXPECT_TRUE(messaggi->boxes.first().text.contains(QStringLiteral("SQL"))) << righe.join('|').toStdString();
}

// Amounts with their decimals; every value and title fits its column on one line.
TEST_F(VistaComandi, AmountsWithTheirDecimalsAndColumnsThatFit)
{
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE1"), QStringLiteral("PREZZOVENDITA"),
                  QStringLiteral("DATACREAZIONE")});
    bottone(QStringLiteral("&Esegui Query"))->click();
    QTableView* g = vista->DBGrid2;
    ASSERT_TRUE(g->isVisible());
    for (int i = 0; i < 50 && g->model()->rowCount() < 5; ++i) QTest::qWait(10);
    ASSERT_EQ(g->model()->columnCount(), 4);
    EXPECT_EQ(cella(0, 0), QStringLiteral("ART001"));
    EXPECT_EQ(cella(0, 2), QStringLiteral("0,8000"));   // NUMERIC(15,4) 0.80
    EXPECT_FALSE(g->wordWrap());
    const QFontMetrics fm(g->font());
    for (int c = 0; c < g->model()->columnCount(); ++c) {
        const QString titolo = g->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_LE(QFontMetrics(g->horizontalHeader()->font()).horizontalAdvance(titolo) + 8, g->columnWidth(c))
            << titolo.toStdString();
        for (int r = 0; r < g->model()->rowCount(); ++r) {
            const QString t = cella(r, c);
            if (c == 1) continue;   // descriptions are as wide as the field allows, not as their longest value
            EXPECT_LE(fm.horizontalAdvance(t) + 6, g->columnWidth(c)) << t.toStdString();
        }
    }
    // The one-row view shows the amount the same way.
    clicCella(g, 0, 0);
    tasto(g, Qt::Key_F7);
    ASSERT_TRUE(form->VistaUnRecord);
    EXPECT_EQ(cella(2, 1), QStringLiteral("0,8000"));
}

// A bigger answer font (the "Font" button, size 12): every row grows with it,
// so no row is cut.
TEST_F(VistaComandi, RowsFollowTheAnswerFont)
{
    esegui3();
    QTableView* g = vista->DBGrid2;
    const int prima = g->rowHeight(0);
    // The height a row's cells need in the grid's font.
    auto serve = [g](int r) {
        QStyleOptionViewItem o;
        o.initFrom(g);
        o.font = g->font();
        o.fontMetrics = QFontMetrics(g->font());
        int h = 0;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            h = std::max(h, g->itemDelegate()->sizeHint(o, g->model()->index(r, c)).height());
        return h;
    };
    QTimer::singleShot(0, [] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_TRUE(d);
        auto* fonti = d->findChild<QFontDialog*>();
        ASSERT_TRUE(fonti);
        QFont f = fonti->currentFont();
        f.setPointSize(12);
        fonti->setCurrentFont(f);
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("OK")) b->click();
    });
    bottone(QStringLiteral("Font"))->click();
    ASSERT_EQ(g->font().pointSize(), 12);
    EXPECT_GT(g->rowHeight(0), prima);
    const int testo = QFontMetrics(g->font()).height() + 4;   // a line of text and its margins
    for (int r = 0; r < g->model()->rowCount(); ++r) {
        EXPECT_GE(g->rowHeight(r), serve(r)) << r;
        EXPECT_GE(g->rowHeight(r), testo) << r;
    }
    // The one-row view shows its rows whole too.
    tasto(g, Qt::Key_F7);
    ASSERT_TRUE(form->VistaUnRecord);
    for (int r = 0; r < g->model()->rowCount(); ++r) EXPECT_GE(g->rowHeight(r), testo) << r;
}

// F4 opens the condition's editor with the caret at the end of the text,
// after the parenthesis it put in front and any text already there: what the
// person types next goes on from there, nothing is lost.
TEST_F(VistaComandi, F4LeavesTheCaretWhereThePersonGoesOnTyping)
{
    QTableView* g = vista->DBGrid1;
    struct Caso {
        const char* campo;
        const char* prima;
        const char* scritto;
        const char* dopo;
    } casi[] = {
        {"UDM", "", "UDM='PZ'", "(UDM='PZ'"},
        {"CODIVA", "22", "X", "(22X"},
        {"CODIVA", "CODIVA=22", " OR UDM='PZ')", "(CODIVA=22 OR UDM='PZ')"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.campo);
        vaiA(QString::fromLatin1(c.campo));
        form->scriviPerTest(QString::fromLatin1(c.prima));
        const int r = form->TabIntTmp->recNo() - 1;
        clicCella(g, r, 0);
        tasto(g, Qt::Key_F4);
        auto* editor = qobject_cast<QLineEdit*>(g->indexWidget(g->model()->index(r, 2)));
        ASSERT_TRUE(editor);
        EXPECT_FALSE(editor->hasSelectedText());
        QTest::keyClicks(editor, QString::fromLatin1(c.scritto));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();   // the grid takes the text in once the key is handled
        EXPECT_EQ(riga(QString::fromLatin1(c.campo)).Condizione, QString::fromLatin1(c.dopo));
    }
}

// The definition grid's "Nome" column is as wide as the longest field name.
TEST_F(VistaComandi, NameColumnFitsTheLongestName)
{
    vista.reset();
    form.reset();
    tabella.reset();
    if (tr->active()) tr->commit();
    esegui(QStringLiteral("RECREATE TABLE NOMILUNGHI (CODICE VARCHAR(6), CODICEARTICOLOCLIF VARCHAR(20), "
                          "DESCRIZIONEARTICOLOCLIENTEFORN VARCHAR(40))"));
    apri(QStringLiteral("NOMILUNGHI"));
    vista = std::make_unique<TIBLQueryView>(*form);
    vista->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(vista.get()));
    QTableView* g = vista->DBGrid1;
    const QFontMetrics fm(g->font());
    for (int r = 0; r < g->model()->rowCount(); ++r) {
        const QModelIndex i = g->model()->index(r, 0);
        const QString nome = i.data().toString();
        // The name is drawn 2 pixels in from each side of its cell.
        EXPECT_GE(g->visualRect(i).width() - 4, fm.horizontalAdvance(nome)) << nome.toStdString();
    }
}

// A column dragged to another place in the answer grid: the grid shows the
// columns in the form's new order (which the print and export follow), and
// a second move starts from there.
TEST_F(VistaComandi, MovedColumnShowsWhereTheFormHasIt)
{
    esegui3();
    QHeaderView* titoli = vista->DBGrid2->horizontalHeader();
    auto mostrati = [&] {
        QStringList t;
        for (int v = 0; v < titoli->count(); ++v)
            t << vista->DBGrid2->model()->headerData(titoli->logicalIndex(v), Qt::Horizontal).toString();
        return t.join(QLatin1Char(' ')).toStdString();
    };
    auto delForm = [&] {
        QStringList t;
        for (const TColonnaRisposta& c : form->Colonne)
            if (c.Vis) t << c.Titolo;
        return t.join(QLatin1Char(' ')).toStdString();
    };
    titoli->moveSection(2, 0);   // what dragging PREZZOVENDITA's title to the front does
    EXPECT_EQ(delForm(), "PREZZOVENDIT CODICE DESCRIZIONE1");   // the title cut to the column's width
    EXPECT_EQ(mostrati(), delForm());
    titoli->moveSection(1, 2);   // CODICE to the end
    EXPECT_EQ(delForm(), "PREZZOVENDIT DESCRIZIONE1 CODICE");
    EXPECT_EQ(mostrati(), delForm());
    EXPECT_EQ(cella(0, 0), form->TestoCella(form->TabRispTmp->field(form->Colonne[0].Campo)));
}

// The current cell stays on its field when columns are dragged: another
// column moved before it, and its own column moved.
TEST_F(VistaComandi, CurrentCellFollowsItsFieldWhenAColumnMoves)
{
    esegui3();
    QTableView* g = vista->DBGrid2;
    QHeaderView* titoli = g->horizontalHeader();
    auto corrente = [&] {
        const QModelIndex i = g->currentIndex();
        return std::make_pair(i.row(), g->model()->headerData(i.column(), Qt::Horizontal).toString().toStdString());
    };
    clicCella(g, 3, 0);   // CODICE
    const struct {
        int da, a;
    } spostamenti[] = {{2, 0}, {1, 2}, {0, 1}};
    for (const auto& s : spostamenti) {
        SCOPED_TRACE(testing::Message() << s.da << " -> " << s.a);
        titoli->moveSection(s.da, s.a);
        EXPECT_EQ(corrente(), std::make_pair(3, std::string("CODICE")));
    }
    // A title dragged with the mouse: pressing it does not take the cell along.
    const int da = titoli->logicalIndex(2), a = titoli->logicalIndex(0);
    const QVariant trascinato = g->model()->headerData(da, Qt::Horizontal);
    const QPoint inizio(titoli->sectionViewportPosition(da) + titoli->sectionSize(da) / 2, titoli->height() / 2);
    const QPoint fine(titoli->sectionViewportPosition(a) + 3, titoli->height() / 2);
    QTest::mousePress(titoli->viewport(), Qt::LeftButton, {}, inizio);
    for (int x = inizio.x(); x >= fine.x(); x -= 10) QTest::mouseMove(titoli->viewport(), QPoint(x, inizio.y()));
    QTest::mouseRelease(titoli->viewport(), Qt::LeftButton, {}, fine);
    ASSERT_EQ(g->model()->headerData(titoli->logicalIndex(0), Qt::Horizontal), trascinato);
    EXPECT_EQ(corrente(), std::make_pair(3, std::string("CODICE")));
    // F3 acts on the field the cell stands on.
    tasto(g, Qt::Key_F3);
    for (const TColonnaRisposta& c : form->Colonne)
        EXPECT_EQ(c.Vis, c.Titolo != QLatin1String("CODICE")) << c.Titolo.toStdString();
}
