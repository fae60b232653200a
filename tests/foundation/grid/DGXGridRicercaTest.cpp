/*
 * Tests the F5 search dialog over a query grid. It covers the guard on non-indexed columns, the
 * timer that runs one search after the last key, and searching at every key when the timer is off.
 * It also covers the SQL condition and order the search builds, the dialog's place and choices
 * kept in STOPOS1, the all-fields search, the popup menu and the grid's function keys. Each test
 * installs a handler with SetEsecuzioneDialogo that works the dialog while it runs. It then reads
 * the query's lines, the rows shown and the stored rows.
 */
#include "GridFixture.h"
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QLabel>
#include <QTimer>
#include <QTimerEvent>

using namespace gridtest;

namespace {

class GridRicerca : public GridDb {
protected:
    // Fires the search timer the way its own tick would.
    void scattaTimer()
    {
        // Sending a QTimerEvent with the timer's own id makes QTimer emit timeout at once, so the
        // test never waits on the event loop.
        QTimer* t = griglia->TimerRicerca();
        // A stopped timer has no id to match, so the timer must be running when this is called.
        ASSERT_TRUE(t->isActive());
        QTimerEvent ev(t->timerId());
        QCoreApplication::sendEvent(t, &ev);
    }
    // A dynamic_cast to a reference throws std::bad_cast if the dialog is of another type.
    static TRDGXGridForm& dialogo(QDialog& d) { return dynamic_cast<TRDGXGridForm&>(d); }
};

TEST_F(GridRicerca, NonIndexedColumnWarnsAndOpensNoDialog)
{
    TDGXGrid& g = grigliaQuery();
    int dialoghi = 0;
    TDGXGrid::SetEsecuzioneDialogo([&](QDialog&) { ++dialoghi; });
    g.SetColonnaCorrente(colonnaDi("NOME"));
    // NOME is not indexed: an information box appears and no dialog opens. The indexed CODICE then
    // opens the dialog once.
    g.RicercaCampoCorrente();
    EXPECT_EQ(dialoghi, 0);
    ASSERT_EQ(messaggi->boxes.size(), 1);
    EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Information);
    g.SetColonnaCorrente(colonnaDi("CODICE"));
    g.RicercaCampoCorrente();
    EXPECT_EQ(dialoghi, 1);
}

// Typing in the dialog with real key events: the timer restarts on every
// key, and one search runs when it fires.
TEST_F(GridRicerca, TimedSearchRunsOnceAfterTheLastKey)
{
    TDGXGrid& g = grigliaQuery();
    g.TabellaPiccola = true;
    g.DblClickTitolo(colonnaDi("CODICE"), false);   // a stored sort the search's order replaces
    int aperture = 0;
    // Counts the query's opens, and so the searches run.
    query->afterOpen += [&](fw::DataSet&) { ++aperture; };
    QStringList dopoTimer;
    TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
        TRDGXGridForm& r = dialogo(d);
        EXPECT_EQ(r.windowTitle(), "Ricerca su NOME");
        r.show();
        QTest::keyClicks(r.EditStringa, "ro");
        EXPECT_EQ(aperture, 0);                  // nothing yet: the timer waits
        // The timed search waits 1000 ms after the last key.
        EXPECT_EQ(g.TimerRicerca()->interval(), 1000);
        scattaTimer();
        EXPECT_EQ(aperture, 1);
        EXPECT_FALSE(g.TimerRicerca()->isActive());
        // Captures the SQL the timed search left before Enter runs it once more.
        dopoTimer = testoQuery();
        QTest::keyClick(r.EditStringa, Qt::Key_Return);
        EXPECT_FALSE(r.isVisible());
    });
    g.SetColonnaCorrente(colonnaDi("NOME"));
    g.RicercaCampoCorrente();
    // The text is upper-cased into a ">=" condition, and ORDER BY the searched field replaces the
    // CODICE sort.
    EXPECT_EQ(dopoTimer.mid(1), QStringList({"WHERE(UPPER(NOME) >= 'RO')", "ORDER BY UPPER(NOME)"}));
    // Only names that sort at or after "RO" when upper-cased are left.
    EXPECT_EQ(valori("NOME"), QStringList({"Rossi", "Verdi"}));
    EXPECT_EQ(aperture, 2);                      // Enter searched once more
    EXPECT_EQ(g.CondizioneRicerca(), "WHERE(UPPER(NOME) >= 'RO')");

    // A later refresh keeps the search's own order and adds none.
    query->refresh();
    EXPECT_EQ(testoQuery().mid(1), QStringList({"WHERE(UPPER(NOME) >= 'RO')", "ORDER BY UPPER(NOME)"}));
    EXPECT_EQ(valori("NOME"), QStringList({"Rossi", "Verdi"}));
}

TEST_F(GridRicerca, WithoutTimerEveryKeySearchesAndEscRestores)
{
    // The settings row turns the search timer off for user 1 and project 1.
    esegui("INSERT INTO SETGRID (CodiceUtente, CodiceProgetto, AbilitaTimerRic) VALUES (1, 1, 0)");
    TDGXGrid& g = grigliaQuery();
    int aperture = 0;
    query->afterOpen += [&](fw::DataSet&) { ++aperture; };
    TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
        TRDGXGridForm& r = dialogo(d);
        QTest::keyClicks(r.EditStringa, "00");
        // Each of the two keys runs a search at once, so the query has opened twice.
        EXPECT_EQ(aperture, 2);
        EXPECT_FALSE(g.TimerRicerca()->isActive());
        EXPECT_EQ(testoQuery()[1], "WHERE(UPPER(CODICE) >= '00')");
        QTest::keyClick(r.EditStringa, Qt::Key_Escape);
    });
    g.SetColonnaCorrente(colonnaDi("CODICE"));
    g.RicercaCampoCorrente();
    // Escape opens the query a third time with its initial text and no WHERE.
    EXPECT_EQ(aperture, 3);
    EXPECT_EQ(testoQuery().first(), g.SQLIniziale.first());
    EXPECT_FALSE(testoQuery().join(" ").contains("WHERE"));
    EXPECT_TRUE(g.CondizioneRicerca().isEmpty());
}

TEST_F(GridRicerca, TypedApostropheBecomesTheAcuteAccent)
{
    TDGXGrid& g = grigliaQuery();
    g.TabellaPiccola = true;
    QString digitato;
    TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
        TRDGXGridForm& r = dialogo(d);
        // Type 2 is "starts with", which gives LIKE with a trailing %.
        r.EditTipoRicerca->SetItemIndex(2);
        QTest::keyClicks(r.EditStringa, "d'a");
        digitato = r.EditStringa->text();
        QTest::keyClick(r.EditStringa, Qt::Key_Return);
    });
    g.SetColonnaCorrente(colonnaDi("NOME"));
    g.RicercaCampoCorrente();
    EXPECT_EQ(digitato, QString::fromUtf8("d\u00B4a"));
    EXPECT_EQ(g.CondizioneRicerca(), QString::fromUtf8("WHERE(UPPER(NOME) LIKE 'D\u00B4A%')"));
}

TEST_F(GridRicerca, DialogFollowsTheFieldTypeAndRemembersItsChoices)
{
    TDGXGrid& g = grigliaQuery();
    g.TabellaPiccola = true;
    TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
        TRDGXGridForm& r = dialogo(d);
        // A number column offers only ">=" and "contains", and the all-fields box is enabled.
        EXPECT_EQ(r.EditTipoRicerca->Items(), QStringList({">=", "LIKE %%"}));
        EXPECT_TRUE(r.EditGenerica->isEnabled());
        r.EditTipoRicerca->SetItemIndex(1);
        r.EditOrdinamento->SetItemIndex(2);
        r.EditUpper->setChecked(false);
        r.move(40, 50);
        r.EditStringa->setText("5");
        QTest::keyClick(r.EditStringa, Qt::Key_Return);
    });
    g.SetColonnaCorrente(colonnaDi("QTA"));
    g.RicercaCampoCorrente();
    // With Upper off there is no UPPER(). Type 1 wraps the text in %, and order choice 2 adds
    // DESC.
    EXPECT_EQ(testoQuery().mid(1), QStringList({"WHERE(QTA LIKE '%5%')", "ORDER BY QTA DESC"}));
    // 5, 15 and 50 contain "5" and are listed in descending order.
    EXPECT_EQ(valori("QTA"), QStringList({"50", "15", "5"}));
    const auto pos = righe("SELECT PosX, PosY, Info3, Info4, Info1 FROM STOPOS1");
    ASSERT_EQ(pos.size(), 1);
    // The stored row records the choices: PosX 40, PosY 50, Info3 the type (1), Info4 Upper (0,
    // off) and Info1 the order (2).
    EXPECT_EQ(pos[0], QVariantList({40, 50, 1, 0, 2}));

    // Next time: the choices come back; a date column gets the date edits.
    TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
        TRDGXGridForm& r = dialogo(d);
        EXPECT_EQ(r.pos(), QPoint(40, 50));
        EXPECT_EQ(r.EditOrdinamento->ItemIndex(), 2);
        EXPECT_FALSE(r.EditUpper->isChecked());
        // A date column hides the type choice and text edit and shows the date edits.
        EXPECT_TRUE(r.EditTipoRicerca->isHidden());
        EXPECT_TRUE(r.EditStringa->isHidden());
        EXPECT_FALSE(r.EditData1->isHidden());
        EXPECT_EQ(r.Label1->text(), "Inserisci una data compresa tra:");
        // Dates are typed as day/month/year. The condition writes them month first, so 01/02/2024
        // becomes '02/01/2024'.
        r.EditData1->setText("01/02/2024");
        r.EditData2->setText("29/02/2024");
        QTest::keyClick(r.EditData2, Qt::Key_Return);
    });
    g.SetColonnaCorrente(colonnaDi("DATA"));
    g.RicercaCampoCorrente();
    EXPECT_EQ(testoQuery()[1], "WHERE(DATA >= '02/01/2024')AND(DATA <= '02/29/2024')");
    EXPECT_EQ(valori("CODICE"), QStringList({"001", "003"}));
}

TEST_F(GridRicerca, AllFieldsSearch)
{
    // The initial query already keeps only rows with QTA below 40, and the search works inside
    // that.
    TDGXGrid& g = grigliaQuery("SELECT CODICE, NOME FROM \"GRIGLIA\" where QTA < 40");
    TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
        TRDGXGridForm& r = dialogo(d);
        const QString titolo = r.windowTitle();
        // Ticking the all-fields box changes the title, disables the order choice and enables
        // Esegui.
        QTest::mouseClick(r.EditGenerica, Qt::LeftButton);
        EXPECT_EQ(r.windowTitle(), "Ricerca su TUTTI i campi");
        EXPECT_FALSE(r.EditOrdinamento->isEnabled());
        EXPECT_TRUE(r.ButtonEsegui->isEnabled());
        r.EditStringa->setText("ros");           // no timed search while ticked
        EXPECT_FALSE(g.TimerRicerca()->isActive());
        // Esegui runs the all-fields search on "ros".
        r.ButtonEsegui->click();
        // Unticking brings back the single-field title and disables Esegui again.
        QTest::mouseClick(r.EditGenerica, Qt::LeftButton);
        EXPECT_EQ(r.windowTitle(), titolo);
        EXPECT_FALSE(r.ButtonEsegui->isEnabled());
    });
    g.RicercaCampoCorrente();
    EXPECT_EQ(valori("NOME"), QStringList({"Rossi"}));
}

TEST_F(GridRicerca, HalfWidthAndCancel)
{
    TDGXGrid& g = grigliaQuery();
    QHeaderView* h = g.horizontalHeader();
    g.SetColonnaCorrente(colonnaDi("NOME"));
    h->resizeSection(h->logicalIndex(colonnaDi("NOME")), 75);
    g.DimezzaLarghezzaColonna();
    // Halving uses integer division: 75 becomes 37 in both the header and the column list.
    EXPECT_EQ(h->sectionSize(h->logicalIndex(colonnaDi("NOME"))), 37);
    EXPECT_EQ(g.Colonne()[colonnaDi("NOME")].Larghezza, 37);

    int inizio = 0, fine = 0;
    // Both callbacks are counted to check that cancelling runs each one once.
    g.OnInizioRicerca = [&](TDGXGrid*) { ++inizio; };
    g.OnFineRicerca = [&](TDGXGrid*) { ++fine; };
    query->close();
    // The query is narrowed to one row directly, so that AnnullaRicerca has something to undo.
    query->sql().setLines({g.SQLIniziale.first(), "WHERE CODICE='001'"});
    query->open();
    EXPECT_EQ(valori("CODICE").size(), 1);
    g.AnnullaRicerca();
    // Cancelling reopens the query with its initial text, which gives all four rows.
    EXPECT_EQ(valori("CODICE").size(), 4);
    EXPECT_EQ(inizio, 1);
    EXPECT_EQ(fine, 1);
}

TEST_F(GridRicerca, MenuItemsAndTheQueryCommand)
{
    // The host menu is given before Loaded, so the grid appends a separator and its own items
    // after the host's item.
    QMenu host;
    QStringList ordine;
    QObject::connect(&host, &QMenu::aboutToShow, [&] { ordine << "host"; });
    host.addAction("Voce del form");
    tr = std::make_unique<fw::Transaction>(db.get());
    query = std::make_unique<fw::Query>(db.get(), tr.get());
    griglia = std::make_unique<TDGXGrid>();
    griglia->PopupMenu = &host;
    griglia->Loaded();
    QObject::connect(&host, &QMenu::aboutToShow, [&] { ordine << "dopo"; });
    query->sql().add("SELECT * FROM \"GRIGLIA\"");
    griglia->SQLIniziale = query->sql().lines();
    griglia->SetSorgenteDati(query.get());

    QStringList testi;
    for (QAction* a : host.actions()) testi << (a->isSeparator() ? "-" : a->text());
    // The list keeps "Ricerca su chiave " with its trailing space as the grid sets it.
    EXPECT_EQ(testi, QStringList({"Voce del form", "-", "Ricerca su campo Corrente", "Annulla ricerca",
                                  "Ricerca su chiave ", "Query", "Dimezza larghezza colonna", "Personalizza Griglia"}));
    EXPECT_FALSE(griglia->Voci()[2]->isVisible());
    auto abilitate = [&] {
        QList<bool> v;
        for (QAction* a : griglia->Voci()) v << a->isEnabled();
        return v;
    };
    // Before the query opens, only the first item is enabled.
    EXPECT_EQ(abilitate(), QList<bool>({true, false, false, false, false, false}));

    query->open();
    emit host.aboutToShow();
    EXPECT_EQ(ordine.first(), "host");
    // No query tool registered: "Query" stays off (the hidden F7 is never enabled).
    EXPECT_EQ(abilitate(), QList<bool>({true, true, false, false, true, true}));

    QString aperta;
    // The registered tool receives the grid, whose NomeTabella here is GRIGLIA.
    TDGXGrid::RegistraApriQuery([&](TDGXGrid& g) { aperta = g.NomeTabella(); });
    emit host.aboutToShow();
    EXPECT_TRUE(griglia->Voci()[3]->isEnabled());
    griglia->Voci()[3]->trigger();
    EXPECT_EQ(aperta, "GRIGLIA");

    // A query with no table name known keeps it off.
    query->close();
    // The name is read from the query text. With a derived table in FROM there is none, so "Query"
    // stays off.
    query->sql().setLines({"SELECT CODICE FROM (SELECT CODICE FROM GRIGLIA)"});
    griglia->SQLIniziale = query->sql().lines();
    query->open();
    emit host.aboutToShow();
    EXPECT_FALSE(griglia->Voci()[3]->isEnabled());
}

} // namespace

namespace {

// Keys pressed on the grid itself: arrows move the dataset, F9 halves the
// column, F5 opens the search, F6 cancels it.
TEST_F(GridRicerca, FunctionKeysOnTheGrid)
{
    TDGXGrid& g = grigliaQuery();
    // The window is activated and the grid focused so that the key clicks reach the grid.
    g.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g));
    g.setFocus();
    g.SetColonnaCorrente(colonnaDi("CODICE"));
    const int primo = query->recNo();
    // The arrow moves the dataset one record on.
    QTest::keyClick(&g, Qt::Key_Down);
    EXPECT_EQ(query->recNo(), primo + 1);

    QHeaderView* h = g.horizontalHeader();
    const int logica = h->logicalIndex(colonnaDi("CODICE"));
    h->resizeSection(logica, 80);
    // F9 halves the current column: 80 becomes 40.
    QTest::keyClick(&g, Qt::Key_F9);
    EXPECT_EQ(h->sectionSize(logica), 40);

    TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
        auto& r = dynamic_cast<TRDGXGridForm&>(d);
        QTest::keyClicks(r.EditStringa, "003");
        QTest::keyClick(r.EditStringa, Qt::Key_Return);
    });
    // F5 runs a search with ">= '003'", which keeps codes 003 and 004.
    QTest::keyClick(&g, Qt::Key_F5);
    EXPECT_EQ(valori("CODICE"), QStringList({"003", "004"}));
    QTest::keyClick(&g, Qt::Key_F6);
    EXPECT_EQ(valori("CODICE").size(), 4);
}

} // namespace

namespace {

// A search the server refuses (a custom field whose expression is wrong) is
// told in an error box; nothing escapes through Qt's event handling.
TEST_F(GridRicerca, RefusedSearchIsToldInABox)
{
    TDGXGrid& g = grigliaQuery();
    g.TabellaPiccola = true;
    // The custom field NOME is decoded as NONESISTE, a column the server does not know, so the
    // search SQL fails.
    g.CampiPersonalizzati = QStringList{"NOME"};
    g.CampiPersonalizzatiDecodifica = QStringList{"NONESISTE"};
    TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
        auto& r = dynamic_cast<TRDGXGridForm&>(d);
        QTest::keyClicks(r.EditStringa, "x");
        // The timer's search fails while the dialog is still open.
        scattaTimer();
        QTest::keyClick(r.EditStringa, Qt::Key_Escape);
    });
    g.SetColonnaCorrente(colonnaDi("NOME"));
    g.RicercaCampoCorrente();
    ASSERT_FALSE(messaggi->boxes.isEmpty());
    // The error box shows the server's message, which names the unknown expression.
    EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
    EXPECT_TRUE(messaggi->boxes[0].text.contains("NONESISTE"));
    EXPECT_TRUE(query->active());            // Esc brought the initial text back
    EXPECT_EQ(valori("CODICE").size(), 4);
}

} // namespace

namespace {

// A date column searched from two dates, then with both dates emptied: Enter
// shows every row again (a date column needs no first date, unlike a date
// and time column).
TEST_F(GridRicerca, EmptiedDatesShowEveryRowAgain)
{
    TDGXGrid& g = grigliaQuery();
    g.TabellaPiccola = true;
    // Clears both date edits, types the two dates, confirms with Enter and runs the search on
    // DATA.
    auto date = [&](const char* da, const char* a) {
        TDGXGrid::SetEsecuzioneDialogo([=](QDialog& d) {
            TRDGXGridForm& r = dialogo(d);
            for (QLineEdit* e : {static_cast<QLineEdit*>(r.EditData1), static_cast<QLineEdit*>(r.EditData2)}) {
                e->selectAll();
                QTest::keyClick(e, Qt::Key_Delete);
            }
            QTest::keyClicks(r.EditData1, da);
            QTest::keyClicks(r.EditData2, a);
            QTest::keyClick(r.EditData2, Qt::Key_Return);
        });
        g.SetColonnaCorrente(colonnaDi("DATA"));
        g.RicercaCampoCorrente();
    };
    // The February range keeps two rows.
    date("01022024", "29022024");
    EXPECT_EQ(g.CondizioneRicerca(), "WHERE(DATA >= '02/01/2024')AND(DATA <= '02/29/2024')");
    EXPECT_EQ(valori("CODICE").size(), 2);
    // With both dates empty, the condition is cleared and all four rows come back.
    date("", "");
    EXPECT_TRUE(g.CondizioneRicerca().isEmpty());
    EXPECT_FALSE(testoQuery().join(" ").contains("DATA >="));
    EXPECT_EQ(valori("CODICE").size(), 4);
}

// The "+" button searches now: at once without the timer, by restarting the
// timer with it.
TEST_F(GridRicerca, PlusButtonSearches)
{
    TDGXGrid& g = grigliaQuery();
    int aperture = 0;
    query->afterOpen += [&](fw::DataSet&) { ++aperture; };
    TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
        TRDGXGridForm& r = dialogo(d);
        r.show();
        QTest::keyClicks(r.EditStringa, "003");
        // The timer is stopped so that a restart by the + button can be seen.
        g.TimerRicerca()->stop();
        QTest::mouseClick(r.ButtonAggRete, Qt::LeftButton);
        EXPECT_TRUE(g.TimerRicerca()->isActive());
        scattaTimer();
        EXPECT_EQ(aperture, 1);
        // Rejecting leaves the condition of the timed search in force.
        r.reject();
    });
    g.SetColonnaCorrente(colonnaDi("CODICE"));
    g.RicercaCampoCorrente();
    EXPECT_EQ(g.CondizioneRicerca(), "WHERE(UPPER(CODICE) >= '003')");

    esegui("INSERT INTO SETGRID (CodiceUtente, CodiceProgetto, AbilitaTimerRic) VALUES (1, 1, 0)");
    g.SetSorgenteDati(query.get());   // the settings are read with the dataset
    aperture = 0;
    query->afterOpen += [&](fw::DataSet&) { ++aperture; };
    TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
        TRDGXGridForm& r = dialogo(d);
        r.show();
        r.EditStringa->blockSignals(true);   // typing alone would search too
        r.EditStringa->setText("002");
        r.EditStringa->blockSignals(false);
        QTest::mouseClick(r.ButtonAggRete, Qt::LeftButton);
        // With the timer off, + searches at once: one open.
        EXPECT_EQ(aperture, 1);
        r.reject();
    });
    g.SetColonnaCorrente(colonnaDi("CODICE"));
    g.RicercaCampoCorrente();
    EXPECT_EQ(g.CondizioneRicerca(), "WHERE(UPPER(CODICE) >= '002')");
}

// The dialog by column type: a number turns a stored "LIKE %" into ">=",
// a blob cannot be searched in upper case, a text can.
TEST_F(GridRicerca, DialogChoicesByColumnType)
{
    // The stored choices are type 2, Upper on and order 1.
    esegui("INSERT INTO STOPOS1 (CodiceSituazione, CodiceUtente, CodiceProgetto, PosX, PosY, Info3, Info4, Info1)"
           " VALUES (1, 1, 1, 10, 10, 2, 1, 1)");
    TDGXGrid& g = grigliaQuery();
    g.TabellaPiccola = true;
    struct Caso {
        const char* campo;
        int tipo;          // search type shown
        int voci;          // search types offered
        bool upper;        // "Upper" enabled
    };
    // A number turns type 2 into 0 and offers two types. A blob offers three types with Upper
    // disabled. A text offers three types with Upper enabled.
    const Caso casi[] = {{"QTA", 0, 2, true}, {"NOTE", 2, 3, false}, {"NOME", 2, 3, true}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.campo);
        // Info3 is set back to 2 on every pass because closing the dialog, even by reject, stores
        // the choices shown.
        esegui("UPDATE STOPOS1 SET Info3=2");
        TDGXGrid::SetEsecuzioneDialogo([&](QDialog& d) {
            TRDGXGridForm& r = dialogo(d);
            EXPECT_EQ(r.EditTipoRicerca->ItemIndex(), c.tipo);
            EXPECT_EQ(r.EditTipoRicerca->Items().size(), c.voci);
            EXPECT_EQ(r.EditUpper->isEnabled(), c.upper);
            r.reject();
        });
        g.SetColonnaCorrente(colonnaDi(c.campo));
        g.RicercaCampoCorrente();
    }
}

// The dialog's place and choices: the row is written once, then updated in
// place when they change; another grid's row stays as it is.
TEST_F(GridRicerca, DialogPositionRowIsUpdated)
{
    TDGXGrid& g = grigliaQuery();
    g.TabellaPiccola = true;
    // Moves the dialog, sets its choices and rejects it. It then returns the STOPOS1 rows under
    // this grid's situation, user and project.
    auto cerca = [&](QPoint dove, int tipo, bool upper, int ordine) {
        TDGXGrid::SetEsecuzioneDialogo([=](QDialog& d) {
            TRDGXGridForm& r = dialogo(d);
            r.move(dove);
            r.EditTipoRicerca->SetItemIndex(tipo);
            r.EditUpper->setChecked(upper);
            r.EditOrdinamento->SetItemIndex(ordine);
            r.reject();
        });
        g.SetColonnaCorrente(colonnaDi("NOME"));
        g.RicercaCampoCorrente();
        return righe("SELECT PosX, PosY, Info3, Info4, Info1 FROM STOPOS1 WHERE CodiceSituazione=1 AND "
                     "CodiceUtente=1 AND CodiceProgetto=1");
    };
    EXPECT_EQ(cerca({30, 40}, 1, true, 2), QList<QVariantList>({{30, 40, 1, 1, 2}}));
    // The second and third calls update the one row in place; no new row is added.
    EXPECT_EQ(cerca({70, 80}, 2, false, 0), QList<QVariantList>({{70, 80, 2, 0, 0}}));
    EXPECT_EQ(cerca({70, 80}, 0, false, 0), QList<QVariantList>({{70, 80, 0, 0, 0}}));
    // another grid's row is not touched
    esegui("INSERT INTO STOPOS1 (CodiceSituazione, CodiceUtente, CodiceProgetto, PosX, PosY, Info3, Info4, Info1)"
           " VALUES (2, 1, 1, 5, 5, 1, 1, 1)");
    cerca({90, 95}, 1, true, 1);
    // The row under situation 2 keeps its values after this grid's search.
    EXPECT_EQ(righe("SELECT PosX, PosY, Info3, Info4, Info1 FROM STOPOS1 WHERE CodiceSituazione=2"),
              QList<QVariantList>({{5, 5, 1, 1, 1}}));
}

} // namespace
