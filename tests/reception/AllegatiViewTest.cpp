// The window of the attachments form: controls, the list in the data grid
// (order, file column, width), the pages and the stored window position.
#include "AllegatiFixture.h"
#include "foundation/grid/DGXGrid.h"
#include "fw/ui/DataSetModel.h"
#include "reception/AllegatiView.h"
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTest>

using namespace allegati;

namespace {

// Two lines of order 1, stored out of line order; the first under a user's own path.
void dueAllegati(AllegatiFixture& t)
{
    t.dueFile();
    t.collega(101, 11, 2, QStringLiteral("ORDC"), 1, QStringLiteral("A scheda"), {}, {}, QStringLiteral("Da stampare"));
    t.collega(102, 10, 1, QStringLiteral("ORDC"), 1, QStringLiteral("B disegno"), {}, {}, QStringLiteral("Ultima revisione"));
}

QString cella(TDGXGrid* g, int riga, const QString& campo)
{
    fw::ui::DataSetModel* m = g->Modello();
    for (int c = 0; c < m->columnCount(); ++c) {
        if (m->fieldAt(c)->fieldName() != campo) continue;
        const QModelIndex i = m->index(riga, c);
        auto* d = qobject_cast<QStyledItemDelegate*>(g->itemDelegateForColumn(c));
        return d ? d->displayText(m->data(i, Qt::DisplayRole), QLocale()) : m->data(i, Qt::DisplayRole).toString();
    }
    return QStringLiteral("<no column>");
}

} // namespace

TEST_F(AllegatiFixture, FinestraListaEPagine)
{
    dueAllegati(*this);
    auto f = creaAllegati();
    f->Show();
    TAllegatiView* v = f->View();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), f->Caption);
    EXPECT_TRUE(f->Caption.startsWith(QStringLiteral("Gestione Allegati - Utente: ")));
    EXPECT_TRUE(f->Caption.contains(QStringLiteral(" - Ditta: ")));
    const QList<QPair<QPushButton*, QString>> bottoni = {
        {v->ButtonApri, QStringLiteral("&Apri file")},   {v->ButtonChiudi, QStringLiteral("Ch&iudi")},
        {v->ButtonElimina, QStringLiteral("&Elimina")},  {v->ButtonNuovo, QStringLiteral("&Nuovo")},
        {v->ButtonEdita, QStringLiteral("E&dita")},      {v->ButtonMemorizza, QStringLiteral("&Memorizza")},
        {v->ButtonAnnulla, QStringLiteral("&Annulla")},  {v->SpeedButtonNote, QStringLiteral("Note")},
        {v->SpeedButtonFile, QStringLiteral("File")},
    };
    for (const auto& b : bottoni) EXPECT_EQ(b.first->text(), b.second);
    EXPECT_TRUE(v->DBEditNRiga->isReadOnly());
    EXPECT_TRUE(v->EditNRiga->isReadOnly());
    EXPECT_TRUE(v->EditFile->isReadOnly());
    EXPECT_FALSE(v->DBNomeFile->isVisibleTo(v));

    // The list in line order, the file column showing the name only, the
    // fourth column wider; nothing in the grid can be edited.
    TDGXGrid* g = v->DGXGrid1;
    ASSERT_EQ(g->Modello()->rowCount(), 2);
    EXPECT_EQ(cella(g, 0, QStringLiteral("NRIGA")), QStringLiteral("1"));
    EXPECT_EQ(cella(g, 0, QStringLiteral("FILE")), QStringLiteral("disegno.dwg"));
    EXPECT_EQ(cella(g, 0, QStringLiteral("FILEUTENTE")), QStringLiteral("Z:/Archivio/Ordini/disegno.dwg"));
    EXPECT_EQ(cella(g, 1, QStringLiteral("FILE")), QStringLiteral("scheda.pdf"));
    EXPECT_EQ(g->horizontalHeader()->sectionSize(g->horizontalHeader()->logicalIndex(3)), 200);
    EXPECT_FALSE(g->Modello()->flags(g->Modello()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(g->SQLIniziale, f->SQLIniziale);

    // Picking a row moves the list; the browse page shows that line.
    g->setCurrentIndex(g->Modello()->index(1, 0));
    EXPECT_EQ(v->DBEditNRiga->text(), QStringLiteral("2"));
    EXPECT_EQ(v->EditFile->text(), QStringLiteral("D:/Doc/Schede/scheda.pdf"));
    EXPECT_EQ(v->DBMemoNote->toPlainText(), QStringLiteral("Da stampare"));

    // A title double-click sorts through the grid: its order replaces the line order.
    int file = -1;
    for (int c = 0; c < g->Modello()->columnCount(); ++c)
        if (g->Modello()->fieldAt(c)->fieldName() == QLatin1String("FILE")) file = g->horizontalHeader()->visualIndex(c);
    g->DblClickTitolo(file, false);
    EXPECT_EQ(cella(g, 0, QStringLiteral("NRIGA")), QStringLiteral("2"));
    EXPECT_EQ(f->TableAllegati.sql().lines().filter(QStringLiteral("ORDER BY")).size(), 1);
    v->ButtonAggiorna->click();
    EXPECT_EQ(cella(g, 0, QStringLiteral("NRIGA")), QStringLiteral("2"));
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();

    // New: the edit page, the grid disabled, the placeholder line current.
    v->ButtonNuovo->click();
    EXPECT_EQ(v->Notebook1->currentWidget(), v->PaginaInserimento);
    EXPECT_FALSE(g->isEnabled());
    EXPECT_EQ(v->EditNRiga->text(), QStringLiteral("3"));
    v->EditNomeFile->setText(QStringLiteral("D:\\Doc\\Schede\\nuova.pdf"));
    emit v->EditNomeFile->textEdited(v->EditNomeFile->text());
    v->MemoNote->setPlainText(QStringLiteral("Nota nuova"));
    v->ButtonMemorizza->click();
    EXPECT_EQ(v->Notebook1->currentWidget(), v->PaginaConsultazione);
    EXPECT_TRUE(g->isEnabled());
    EXPECT_EQ(collegamenti().value(2), QStringLiteral("3|nuova.pdf|ORDC|C002|<NULL>|1|Ordine 0001/W|Nota nuova"));
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
}

// The window comes back where it was closed, per user.
TEST_F(AllegatiFixture, FinestraPosizione)
{
    {
        auto f = creaAllegati();
        f->Show();
        f->View()->setGeometry(70, 80, 700, 500);
        f->ButtonChiudiClick();
        EXPECT_FALSE(f->View()->isVisible());
    }
    const QStringList riga = committed(QStringLiteral(
        "SELECT CodiceSituazione, CodiceUtente, CodiceProgetto, DimX, DimY FROM STOPOS1 WHERE CodiceSituazione=21"));
    EXPECT_EQ(riga, QStringList{QStringLiteral("21|1|7|700|500")});
    auto f = creaAllegati();
    f->Show();
    EXPECT_EQ(f->View()->size(), QSize(700, 500));
}

// An order with one line, its archived PDF. "Nuovo", a path outside the base
// folders and a note, "Memorizza": refused. The edit page stays on the new
// line with what was typed, the list stays locked (a click on line 1 does
// nothing), and the list moving under it does not change the line edited.
// A valid path saved then goes to the new line; line 1 keeps its PDF.
TEST_F(AllegatiFixture, PercorsoRifiutatoNonToccaUnAltraRiga)
{
    scrivi(QStringLiteral("INSERT INTO DOCESTERNI (ID, PERCORSOBASE, PERCORSOPARZIALE, NOMEFILE, TIPO) "
                          "VALUES (50, 2, 'Ordini\\C002', 'OrdC2026_0001_W.pdf', 2)"));
    collega(60, 50, 1, QStringLiteral("ORDC"), 1, QStringLiteral("Ordine 0001/W"), QStringLiteral("C002"));
    const QString pdf = QStringLiteral("1|OrdC2026_0001_W.pdf|ORDC|C002|<NULL>|1|Ordine 0001/W|<NULL>");
    ASSERT_EQ(collegamenti(), QStringList{pdf});
    auto f = creaAllegati();
    f->Show();
    TAllegatiView* v = f->View();
    TDGXGrid* g = v->DGXGrid1;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v));

    QTest::mouseClick(v->ButtonNuovo, Qt::LeftButton);
    ASSERT_EQ(v->Notebook1->currentWidget(), v->PaginaInserimento);
    EXPECT_EQ(v->EditNRiga->text(), QStringLiteral("2"));
    QTest::keyClicks(v->EditNomeFile, QStringLiteral("E:\\Altro\\x.pdf"));
    QTest::keyClicks(v->MemoNote, QStringLiteral("Disegno aggiornato"));
    QTest::mouseClick(v->ButtonMemorizza, Qt::LeftButton);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Il percorso scelto non appartiene ai percorsi base, inseriscilo nei "
                                                         "percorsi base oppure verifica la correttezza del percorso. ")});
    auto paginaIntatta = [&](const char* passo) {
        SCOPED_TRACE(passo);
        EXPECT_EQ(v->Notebook1->currentWidget(), v->PaginaInserimento);
        EXPECT_EQ(v->EditNRiga->text(), QStringLiteral("2"));
        EXPECT_EQ(v->EditNomeFile->text(), QStringLiteral("E:\\Altro\\x.pdf"));
        EXPECT_EQ(v->MemoNote->toPlainText(), QStringLiteral("Disegno aggiornato"));
        EXPECT_FALSE(g->isEnabled());
    };
    paginaIntatta("rifiutato");

    // A click on line 1 of the list.
    const QModelIndex riga1 = g->Modello()->index(0, 0);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(riga1).center());
    paginaIntatta("clic sulla riga 1");
    // The list moved to line 1 all the same.
    g->setCurrentIndex(riga1);
    ASSERT_EQ(f->TableAllegati.fieldByName(QStringLiteral("NRIGA"))->asInteger(), 1);
    paginaIntatta("lista sulla riga 1");

    v->EditNomeFile->clear();
    QTest::keyClicks(v->EditNomeFile, QStringLiteral("D:\\Doc\\Schede\\nuova.pdf"));
    QTest::mouseClick(v->ButtonMemorizza, Qt::LeftButton);
    EXPECT_EQ(boxes->texts().size(), 1) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(v->Notebook1->currentWidget(), v->PaginaConsultazione);
    EXPECT_TRUE(g->isEnabled());
    EXPECT_EQ(collegamenti(),
              (QStringList{pdf, QStringLiteral("2|nuova.pdf|ORDC|C002|<NULL>|1|Ordine 0001/W|Disegno aggiornato")}));
}

// "Edita" edits the line current when it is pressed, and only that one.
TEST_F(AllegatiFixture, EditaTieneLaSuaRiga)
{
    dueAllegati(*this);
    auto f = creaAllegati();
    f->Show();
    TAllegatiView* v = f->View();
    TDGXGrid* g = v->DGXGrid1;
    g->setCurrentIndex(g->Modello()->index(1, 0));
    QTest::mouseClick(v->ButtonEdita, Qt::LeftButton);
    EXPECT_EQ(v->EditNRiga->text(), QStringLiteral("2"));
    EXPECT_EQ(v->EditNomeFile->text(), QStringLiteral("D:/Doc/Schede/scheda.pdf"));
    EXPECT_EQ(v->MemoNote->toPlainText(), QStringLiteral("Da stampare"));
    EXPECT_FALSE(g->isEnabled());
    g->setCurrentIndex(g->Modello()->index(0, 0));
    v->MemoNote->setPlainText(QStringLiteral("Stampata"));
    QTest::mouseClick(v->ButtonMemorizza, Qt::LeftButton);
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(collegamenti(), (QStringList{QStringLiteral("1|disegno.dwg|ORDC|C002|<NULL>|1|Ordine 0001/W|Ultima revisione"),
                                           QStringLiteral("2|scheda.pdf|ORDC|C002|<NULL>|1|Ordine 0001/W|Stampata")}));
}
