// Warehouse module: dated price lists, price histories, re-pricing of the
// article master and articles from the supplier price list.
#include "DocFTest.h"
#include "fw/platform/Clock.h"
#include <QFile>
#include <cmath>

using namespace docftest;

namespace {

// A number read through a connection of its own (committed data only).
double numero(const QString& file, const QString& select)
{
    // Opens its own connection and transaction, so only committed data is seen. Returns NAN when
    // there is no row or the field is null, which makes any EXPECT_DOUBLE_EQ against it fail. The
    // inner scope destroys the query before the commit and disconnect.
    fw::Database db(file);
    db.connect();
    fw::Transaction tr(&db);
    double v = NAN;
    {
        fw::Query q(&db, &tr);
        q.sql().add(select);
        q.open();
        if (!q.isEmpty() && !q.field(0)->isNull()) v = q.field(0)->asFloat();
    }
    tr.commit();
    db.disconnect();
    return v;
}

// Fixture that pins the clock to 15/03/2026 10:00. Every history written from today therefore
// starts on 2026-03-15, and a running row is closed on 2026-03-14.
class MagFPrezzi : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        fw::platform::Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    }
    void TearDown() override
    {
        // Restores the real clock so the fixed date does not carry into later tests.
        fw::platform::Clock::reset();
        Base::TearDown();
    }
    // List 7 rows of an article: "start..end=price" ordered by start, from
    // the committed data or, with inTransazione, as the module sees them.
    QStringList listino(const QString& articolo, bool inTransazione = false)
    {
        // Open dates print as '-', so an open row from 1 March at 12 reads 2026-03-01..-=12.00.
        const QString sql = QStringLiteral("SELECT COALESCE(CAST(DATAINIZIOVALIDITA AS VARCHAR(10)),'-')||'..'||"
                                           "COALESCE(CAST(DATAFINEVALIDITA AS VARCHAR(10)),'-')||'='||"
                                           "CAST(CAST(PREZZO AS NUMERIC(15,2)) AS VARCHAR(20)) FROM LISTSCDTNET "
                                           "WHERE IDLISTSC=7 AND CODICEARTICOLO='") +
                            articolo + QStringLiteral("' ORDER BY DATAINIZIOVALIDITA");
        // The other branch reads through the module's IBDatabase1 and IBTransaction1, so it also
        // sees writes the module has not committed.
        if (!inTransazione) return leggi(archivio, sql);
        fw::Query q(tabx->IBDatabase1.get(), tabx->IBTransaction1.get());
        q.sql().add(sql);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) out << q.field(0)->asString();
        return out;
    }
    // Inserts and commits a list 7 row with extension '0' and band quantity 0. Dates are ISO
    // strings, and a null pointer becomes an open NULL date.
    void riga(const char* articolo, const char* inizio, const char* fine, const char* prezzo)
    {
        auto d = [](const char* s) { return s ? QStringLiteral("'") + QString::fromLatin1(s) + QStringLiteral("'") : QStringLiteral("NULL"); };
        esegui(archivio, {QStringLiteral("INSERT INTO LISTSCDTNET (IDLISTSC,CODICEARTICOLO,ESTCODICE,PREZZO,"
                                         "DATAINIZIOVALIDITA,DATAFINEVALIDITA,QUANTITASCAGLIONE) VALUES (7,'") +
                              QString::fromLatin1(articolo) + QStringLiteral("','0',") + QString::fromLatin1(prezzo) +
                              QStringLiteral(",") + d(inizio) + QStringLiteral(",") + d(fine) + QStringLiteral(",0)")});
    }
    // The list id in the form the module's methods take it, a string.
    const QString sette = QStringLiteral("7");
};

TEST_F(MagFPrezzi, ValidityLookUpInsideBeforeAfterAndProposedEnd)
{
    auto& m = creaMagF();
    const QString a = QStringLiteral("ART001");
    // Prices use a decimal comma and dates the dd/MM/yyyy form. Two rows go to the plain article
    // and an open one to extension ROS from 2020.
    EXPECT_TRUE(m.SettaPrezzoInListSc(a, QString(), sette, QStringLiteral("10,5"), QStringLiteral("01/01/2026"),
                                      QStringLiteral("28/02/2026")));
    EXPECT_TRUE(m.SettaPrezzoInListSc(a, QString(), sette, QStringLiteral("12"), QStringLiteral("01/03/2026"),
                                      QString()));
    EXPECT_TRUE(m.SettaPrezzoInListSc(a, QStringLiteral("ROS"), sette, QStringLiteral("99"),
                                      QStringLiteral("01/01/2020"), QString()));
    // Read through the module's transaction; the ROS row sorts first because its start is the
    // earliest.
    EXPECT_EQ(listino(a, true), QStringList({"2020-01-01..-=99.00", "2026-01-01..2026-02-28=10.50",
                                             "2026-03-01..-=12.00"}));

    struct Caso {
        QDate data;
        double prezzo;
        const char* inizio;
        const char* fine;   // proposed end
    };
    // On 31/12/2025 no plain row applies: the price is 0, there is no start, and the proposed end
    // is the day before the next start. Inside a closed row the proposal is that row's end, and in
    // an open row it is empty. The ROS row is ignored because its extension differs.
    const Caso casi[] = {{QDate(2025, 12, 31), 0, "", "31/12/2025"},
                         {QDate(2026, 1, 1), 10.5, "01/01/2026", "28/02/2026"},
                         {QDate(2026, 2, 28), 10.5, "01/01/2026", "28/02/2026"},
                         {QDate(2026, 3, 1), 12, "01/03/2026", ""},
                         {QDate(2030, 1, 1), 12, "01/03/2026", ""}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.data.toString().toStdString());
        EXPECT_DOUBLE_EQ(m.PrezzoDaListSc(a, QString(), sette, c.data), c.prezzo);
        // Seeded with x to show the out parameter is overwritten, even with an empty string.
        QString inizio = QStringLiteral("x"), fine = QStringLiteral("x");
        EXPECT_EQ(m.VerificaDataInizioValiditaListSc(a, QString(), sette, c.data, inizio), c.inizio);
        EXPECT_EQ(inizio, c.inizio);
        EXPECT_EQ(m.ProponiDataFineValiditaListSc(a, QString(), sette, c.data, fine), c.fine);
    }
    // Two rows valid at once: the later start wins.
    EXPECT_TRUE(m.SettaPrezzoInListSc(a, QString(), sette, QStringLiteral("13"), QStringLiteral("10/03/2026"),
                                      QString()));
    // On 15/03 both the 12 row from 01/03 and the 13 row from 10/03 are open, and 13 comes back.
    EXPECT_DOUBLE_EQ(m.PrezzoDaListSc(a, QString(), sette, QDate(2026, 3, 15)), 13);
    EXPECT_DOUBLE_EQ(m.PrezzoDaListSc(a, QStringLiteral("ROS"), sette, QDate(2026, 3, 15)), 99);

    // Close, change, delete.
    EXPECT_TRUE(m.SettaDataFineValiditaListSc(a, QString(), sette, QDate(2026, 3, 5), QDate(2026, 3, 9)));
    EXPECT_TRUE(m.ModificaPrezzoInListSc(a, QString(), sette, QStringLiteral("13,25"), QDate(2026, 3, 10)));
    EXPECT_TRUE(m.ModificaPrezzoInListSc(a, QString(), sette, QStringLiteral("0"), QDate(2026, 1, 1)));
    EXPECT_EQ(listino(a, true), QStringList({"2020-01-01..-=99.00", "2026-03-01..2026-03-09=12.00",
                                             "2026-03-10..-=13.25"}));
    // The writers leave committing to their caller.
    EXPECT_TRUE(listino(a).isEmpty());
}

// A non-numeric price makes the writer return false and write its statement to Errore.sql in the
// working directory, with the price quoted. No box is shown.
TEST_F(MagFPrezzi, WritersReportFailureAndDumpTheStatement)
{
    auto& m = creaMagF();
    EXPECT_FALSE(m.SettaPrezzoInListSc(QStringLiteral("ART001"), QString(), sette, QStringLiteral("dieci"),
                                       QStringLiteral("01/01/2026"), QString()));
    QFile f(QStringLiteral("Errore.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(f.readAll()).contains(QStringLiteral("'dieci'")));
    // A start that is not a date is refused, not stored as an open start.
    EXPECT_FALSE(m.SettaPrezzoInListSc(QStringLiteral("ART001"), QString(), sette, QStringLiteral("1"),
                                       QStringLiteral("31/02/2026"), QString()));
    // Neither failed call left a row, even inside the module's transaction.
    EXPECT_TRUE(listino(QStringLiteral("ART001"), true).isEmpty());
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

// Rows at 12 from 01/03 and 15 from 01/06 are both open. The new 13.50 closes the running row on
// 14/03 and opens a row from today up to 31/05, the day before the next start. The result is
// committed.
TEST_F(MagFPrezzi, HistoryClosesTheRunningPriceAndCommits)
{
    riga("ART001", "2026-03-01", nullptr, "12");
    riga("ART001", "2026-06-01", nullptr, "15");
    auto& m = creaMagF();
    EXPECT_TRUE(m.AggiornaStoricoPrezziVendita(QStringLiteral("ART001"), QString(), sette, QStringLiteral("13,5"),
                                               true));
    EXPECT_EQ(listino(QStringLiteral("ART001")), QStringList({"2026-03-01..2026-03-14=12.00",
                                                              "2026-03-15..2026-05-31=13.50", "2026-06-01..-=15.00"}));
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

TEST_F(MagFPrezzi, PriceStartingTodayAsksAndAnswersDecide)
{
    // A row already starting today makes the sale-price update ask a Yes/No question giving the
    // old price and date.
    riga("ART002", "2026-03-15", nullptr, "3");
    auto& m = creaMagF();
    const QString domanda =
        QStringLiteral("Nel listino è già presente il prezzo vendita 3 con data inizio validità 15/03/2026. "
                       "Confermi cambio prezzo?");

    // No: the list keeps its price and the article master takes it.
    messaggi->answer(fw::ui::Button::No);
    EXPECT_TRUE(m.AggiornaStoricoPrezziVendita(QStringLiteral("ART002"), QString(), sette, QStringLiteral("4"), true));
    EXPECT_EQ(messaggi->texts(), QStringList{domanda});
    EXPECT_EQ(messaggi->boxes.first().buttons, fw::ui::Buttons::YesNo);
    EXPECT_EQ(listino(QStringLiteral("ART002")), QStringList({"2026-03-15..-=3.00"}));
    // After No, the article master takes the list price 3.
    EXPECT_DOUBLE_EQ(numero(archivio, QStringLiteral("SELECT PREZZOVENDITA FROM ANAMAG WHERE CODICE='ART002'")), 3);
    // Markup from the stored net-plus-charges 1.10.
    EXPECT_NEAR(numero(archivio, QStringLiteral("SELECT PERCRICARICOVENDITA FROM ANAMAG WHERE CODICE='ART002'")),
                (3 - 1.1) * 100 / 1.1, 1e-4);

    // Yes: the list price changes.
    messaggi->clear();
    messaggi->answer(fw::ui::Button::Yes);
    EXPECT_TRUE(m.AggiornaStoricoPrezziVendita(QStringLiteral("ART002"), QString(), sette, QStringLiteral("4"), true));
    EXPECT_EQ(messaggi->texts(), QStringList{domanda});
    // Yes replaces the price in the same row; no second row from today is added.
    EXPECT_EQ(listino(QStringLiteral("ART002")), QStringList({"2026-03-15..-=4.00"}));

    // Forced and public variants ask nothing.
    messaggi->clear();
    // The forced variant commits 5 without asking.
    EXPECT_TRUE(m.AggiornaStoricoPrezziVenditaForza(QStringLiteral("ART002"), QString(), sette, QStringLiteral("5"),
                                                    true));
    // With false the public variant's 6 stays uncommitted, so committed data still shows 5; the
    // next call with true commits it.
    EXPECT_TRUE(m.AggiornaStoricoPrezziPubblico(QStringLiteral("ART002"), QString(), sette, QStringLiteral("6"), false));
    EXPECT_EQ(listino(QStringLiteral("ART002")), QStringList({"2026-03-15..-=5.00"}));
    EXPECT_TRUE(m.AggiornaStoricoPrezziPubblico(QStringLiteral("ART002"), QString(), sette, QStringLiteral("6"), true));
    EXPECT_EQ(listino(QStringLiteral("ART002")), QStringList({"2026-03-15..-=6.00"}));
    // Assigning sets the article master's sale price to 7.5 and commits it.
    EXPECT_TRUE(m.AssegnaStoricoPrezziVendita(QStringLiteral("ART002"), QString(), sette, QStringLiteral("7,5"), true));
    EXPECT_DOUBLE_EQ(numero(archivio, QStringLiteral("SELECT PREZZOVENDITA FROM ANAMAG WHERE CODICE='ART002'")), 7.5);
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

// The module's transaction already carries an uncommitted write by the caller. A history update
// that fails must leave that write pending and commit nothing of its own.
TEST_F(MagFPrezzi, FailureInTheMiddleCommitsNothingAndKeepsCallersWork)
{
    riga("ART001", "2026-03-01", nullptr, "12");
    auto& m = creaMagF();
    // The caller's own pending write in the same transaction.
    esegui1(QStringLiteral("UPDATE ANAMAG SET NOTE='in corso' WHERE CODICE='ART003'"));

    // The running row is closed, then the new price cannot be inserted.
    EXPECT_FALSE(m.AggiornaStoricoPrezziVendita(QStringLiteral("ART001"), QString(), sette, QStringLiteral("tredici"),
                                                false));
    EXPECT_EQ(messaggi->texts(),
              QStringList{"Errore interno durante l'inserimento del prezzo vendita nel listino"});
    EXPECT_EQ(messaggi->boxes.first().icon, fw::ui::Icon::Error);
    // Committed data still shows the running row open, so its closing was not committed.
    EXPECT_EQ(listino(QStringLiteral("ART001")), QStringList({"2026-03-01..-=12.00"}));
    // The caller's NOTE is still readable through valore1, while committed data has it null.
    EXPECT_EQ(valore1(QStringLiteral("SELECT NOTE FROM ANAMAG WHERE CODICE='ART003'")), "in corso");
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT NOTE FROM ANAMAG WHERE CODICE='ART003'")), "<null>");

    // Closing the running row fails: no new row is inserted either.
    messaggi->clear();
    // The trigger refuses every LISTSCDTNET update, so the public-price update fails while closing
    // the running row.
    esegui(archivio, {QStringLiteral("CREATE EXCEPTION NO_CHIUSURA 'chiusura negata'"),
                      QStringLiteral("CREATE TRIGGER NO_CHIUSURA FOR LISTSCDTNET BEFORE UPDATE AS BEGIN "
                                     "EXCEPTION NO_CHIUSURA; END")});
    riga("ART002", "2026-03-01", nullptr, "3");
    // A fresh module and transaction see the trigger and the new row.
    magF.reset();
    tabx.reset();
    auto& m2 = creaMagF();
    EXPECT_FALSE(m2.AggiornaStoricoPrezziPubblico(QStringLiteral("ART002"), QString(), sette, QStringLiteral("4"), true));
    EXPECT_EQ(messaggi->texts(), QStringList{"Errore interno durante il settaggio della data fine validità per il "
                                             "prezzo al pubblico in vigore"});
    // Only the original open row exists, even inside the new module's transaction, so no new row
    // was inserted.
    EXPECT_EQ(listino(QStringLiteral("ART002"), true), QStringList({"2026-03-01..-=3.00"}));
}

TEST_F(MagFPrezzi, SyncWritesTheListOrLetsTheListWin)
{
    auto& m = creaMagF();
    // No list price and a new price of 0.01 or less: nothing written.
    EXPECT_TRUE(m.SincStoricoVendita(QStringLiteral("ART001"), QString(), QStringLiteral("0,01"), sette, true));
    EXPECT_TRUE(listino(QStringLiteral("ART001")).isEmpty());
    // A real price opens the list from today, up to the next start.
    riga("ART001", "2026-05-01", nullptr, "2");
    magF.reset();
    tabx.reset();
    auto& m2 = creaMagF();
    EXPECT_TRUE(m2.SincStoricoVendita(QStringLiteral("ART001"), QString(), QStringLiteral("0,9"), sette, true));
    // 0.90 opens from today and is closed on 30/04, the day before the existing 01/05 start.
    EXPECT_EQ(listino(QStringLiteral("ART001")), QStringList({"2026-03-15..2026-04-30=0.90", "2026-05-01..-=2.00"}));
    // The list price valid today wins over the article master.
    EXPECT_TRUE(m2.SincStoricoVendita(QStringLiteral("ART001"), QString(), QStringLiteral("0,8"), sette, true));
    EXPECT_DOUBLE_EQ(numero(archivio, QStringLiteral("SELECT PREZZOVENDITA FROM ANAMAG WHERE CODICE='ART001'")), 0.9);
    EXPECT_TRUE(m2.SincStoricoPubbl(QStringLiteral("ART001"), QString(), QStringLiteral("0,8"), sette, true));
    EXPECT_DOUBLE_EQ(
        numero(archivio, QStringLiteral("SELECT PREZZOLISTINOFORNITORE FROM ANAMAG WHERE CODICE='ART001'")), 0.9);
}

TEST_F(MagFPrezzi, PriceStartingTodayWithoutConfirmationLetsTheListWin)
{
    riga("ART002", "2026-03-15", nullptr, "3");
    auto& m = creaMagF();
    // With false no question is asked. The existing price from today is kept, and the article
    // master takes 3, as with a No answer.
    EXPECT_TRUE(m.AggiornaStoricoPrezziVendita(QStringLiteral("ART002"), QString(), sette, QStringLiteral("4"), false));
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_EQ(listino(QStringLiteral("ART002")), QStringList({"2026-03-15..-=3.00"}));
    EXPECT_DOUBLE_EQ(numero(archivio, QStringLiteral("SELECT PREZZOVENDITA FROM ANAMAG WHERE CODICE='ART002'")), 3);
}

// Each failing step names itself in its box, and nothing is committed.
TEST_F(MagFPrezzi, FailingStepsShowTheirOwnBox)
{
    riga("ART002", "2026-03-15", nullptr, "3");
    // The trigger refuses every ANAMAG update, so every path that writes the list price back to
    // the article master fails.
    esegui(archivio, {QStringLiteral("CREATE EXCEPTION NO_ANAMAG 'negato'"),
                      QStringLiteral("CREATE TRIGGER NO_ANAMAG FOR ANAMAG BEFORE UPDATE AS BEGIN "
                                     "EXCEPTION NO_ANAMAG; END")});
    auto& m = creaMagF();
    const QString riassegnazione = QStringLiteral("Errore interno durante la riassegnazione del prezzo vendita");
    // "No" to the change: the article master cannot take the list price.
    messaggi->answer(fw::ui::Button::No);
    EXPECT_FALSE(m.AggiornaStoricoPrezziVendita(QStringLiteral("ART002"), QString(), sette, QStringLiteral("4"), true));
    // The first box is the Yes/No question; the second, at index 1, is the error.
    EXPECT_EQ(messaggi->texts().value(1), riassegnazione);
    EXPECT_EQ(messaggi->boxes.value(1).icon, fw::ui::Icon::Error);
    // Without asking, and when assigning the new price.
    for (bool assegna : {false, true}) {
        messaggi->clear();
        EXPECT_FALSE(assegna ? m.AssegnaStoricoPrezziVendita(QStringLiteral("ART002"), QString(), sette,
                                                             QStringLiteral("4"), true)
                             : m.AggiornaStoricoPrezziVendita(QStringLiteral("ART002"), QString(), sette,
                                                              QStringLiteral("4"), false));
        EXPECT_EQ(messaggi->texts(), QStringList{riassegnazione});
    }
    // A public price that cannot be inserted.
    messaggi->clear();
    EXPECT_FALSE(m.AggiornaStoricoPrezziPubblico(QStringLiteral("ART001"), QString(), sette, QStringLiteral("tredici"),
                                                 true));
    EXPECT_EQ(messaggi->texts(),
              QStringList{"Errore interno durante l'inserimento del prezzo al pubblico nel listino"});
    // ART001 has no row even in the module's transaction, and ART002's committed row is unchanged.
    EXPECT_EQ(listino(QStringLiteral("ART001"), true), QStringList());
    EXPECT_EQ(listino(QStringLiteral("ART002")), QStringList({"2026-03-15..-=3.00"}));
}

// The public-price sync writes the list and lets it win over the supplier
// list price only; the plain public variant never touches the article.
TEST_F(MagFPrezzi, PublicSyncVariants)
{
    // Both ANAMAG prices as one committed string, with -1 for a null sale price, compared before
    // and after.
    auto prezzi = [this] {
        return leggiUno(archivio, QStringLiteral("SELECT PREZZOLISTINOFORNITORE||'/'||COALESCE(PREZZOVENDITA,-1) FROM "
                                                 "ANAMAG WHERE CODICE='ART001'"));
    };
    const QString prima = prezzi();
    auto& m = creaMagF();
    // Without Commit the list row waits for the caller.
    EXPECT_TRUE(m.SincStoricoPubblico(QStringLiteral("ART001"), QString(), QStringLiteral("2,5"), sette, false));
    EXPECT_TRUE(listino(QStringLiteral("ART001")).isEmpty());
    EXPECT_EQ(listino(QStringLiteral("ART001"), true), QStringList({"2026-03-15..-=2.50"}));
    // A different price: the list wins, but the plain variant leaves ANAMAG.
    EXPECT_TRUE(m.SincStoricoPubblico(QStringLiteral("ART001"), QString(), QStringLiteral("3"), sette, true));
    EXPECT_EQ(prezzi(), prima);
    EXPECT_EQ(listino(QStringLiteral("ART001")), QStringList({"2026-03-15..-=2.50"}));
    // SincStoricoPubbl also writes the winning 2.5 into PREZZOLISTINOFORNITORE.
    EXPECT_TRUE(m.SincStoricoPubbl(QStringLiteral("ART001"), QString(), QStringLiteral("3"), sette, true));
    EXPECT_DOUBLE_EQ(
        numero(archivio, QStringLiteral("SELECT PREZZOLISTINOFORNITORE FROM ANAMAG WHERE CODICE='ART001'")), 2.5);
    EXPECT_EQ(listino(QStringLiteral("ART001")), QStringList({"2026-03-15..-=2.50"}));
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

// ---------------------------------------------------------------------------
// Re-pricing of the article master
// ---------------------------------------------------------------------------

TEST_F(MagFPrezzi, SalePriceAndMarkupTouchOnlyTheRowOfTheExtension)
{
    // VAR exists with no extension (net plus charges 4) and with BLU (8); ZERO has a base of 0.
    // Only rows whose extension matches the empty one passed are re-priced.
    esegui(archivio, {QStringLiteral("INSERT INTO ANAMAG (ID,CODICE,ESTENSIONE,NETTOPIUONERI,PREZZOVENDITA) "
                                     "VALUES (20,'VAR',NULL,4,5)"),
                      QStringLiteral("INSERT INTO ANAMAG (ID,CODICE,ESTENSIONE,NETTOPIUONERI,PREZZOVENDITA) "
                                     "VALUES (21,'VAR','BLU',8,9)"),
                      QStringLiteral("INSERT INTO ANAMAG (ID,CODICE,ESTENSIONE,NETTOPIUONERI,PREZZOVENDITA) "
                                     "VALUES (22,'ZERO',NULL,0,9)")});
    auto& m = creaMagF();
    EXPECT_TRUE(m.RiassegnaPrezzoVendita(QStringLiteral("VAR"), QString(), QStringLiteral("6")));
    EXPECT_TRUE(m.RiassegnaPrezzoVendita(QStringLiteral("ZERO"), QString(), QStringLiteral("6")));
    // A code holding a quote and matching no row still returns true.
    EXPECT_TRUE(m.RiassegnaPrezzoVendita(QStringLiteral("ART'X"), QString(), QStringLiteral("6")));
    // 6 over a base of 4 gives a markup of (6 − 4) / 4 × 100 = 50.
    EXPECT_EQ(valore1(QStringLiteral("SELECT PREZZOVENDITA||'/'||PERCRICARICOVENDITA FROM ANAMAG WHERE ID=20")),
              "6.0000/50.0000");
    // The BLU row keeps its 9 and its null markup.
    EXPECT_EQ(valore1(QStringLiteral("SELECT PREZZOVENDITA||'/'||COALESCE(PERCRICARICOVENDITA,-1) FROM ANAMAG "
                                     "WHERE ID=21")),
              "9.0000/-1.0000");
    // A base of 0 gives a markup of 0.
    EXPECT_EQ(valore1(QStringLiteral("SELECT PREZZOVENDITA||'/'||PERCRICARICOVENDITA FROM ANAMAG WHERE ID=22")),
              "6.0000/0.0000");
}

// Declared ahead so the parameterized suite prints each case by its name.
struct CasoListinoForn;
void PrintTo(const CasoListinoForn& c, std::ostream* os);

struct CasoListinoForn {
    const char* nome;
    // Inputs: list price L, discounts s1 to s3, the charge and markup percentages, and the
    // purchase, net-plus-charges and sale prices already stored.
    double L, s1, s2, s3, oneri, ricarico, acquistoSalvato, nettoOneriSalvato, venditaSalvata;
    double d1, d2, d3;   // discounts of the base band
    // expected
    double acquisto, nettoOneri, ricaricoAtteso, vendita;
};

void PrintTo(const CasoListinoForn& c, std::ostream* os) { *os << c.nome; }

// Runs each CasoListinoForn on MagFPrezzi's database and fixed clock.
class MagFListinoForn : public MagFPrezzi, public ::testing::WithParamInterface<CasoListinoForn> {};

TEST_P(MagFListinoForn, CascadeOfDiscountsAndCharges)
{
    const auto& c = GetParam();
    // Inserts article FORN/E1 with the case's stored values and a twin row with no extension. It
    // adds band B with the case's three discounts and TABX entry 900, which names B as the base
    // band.
    esegui(archivio,
           {QStringLiteral("INSERT INTO ANAMAG (ID,CODICE,ESTENSIONE,SCONTO1,SCONTO2,SCONTO3,PERCONERI,"
                           "PERCRICARICOVENDITA,PREZZOACQUISTONETTO,NETTOPIUONERI,PREZZOVENDITA) VALUES "
                           "(30,'FORN','E1',%1,%2,%3,%4,%5,%6,%7,%8)")
                .arg(c.s1).arg(c.s2).arg(c.s3).arg(c.oneri).arg(c.ricarico).arg(c.acquistoSalvato)
                .arg(c.nettoOneriSalvato).arg(c.venditaSalvata),
            // Same code without extension: never touched.
            QStringLiteral("INSERT INTO ANAMAG (ID,CODICE,PREZZOVENDITA) VALUES (31,'FORN',1)"),
            QStringLiteral("INSERT INTO PREZZIFASCE VALUES ('B','FORN','E1',NULL,0,%1,%2,%3,0)")
                .arg(c.d1).arg(c.d2).arg(c.d3),
            QStringLiteral("INSERT INTO TABX (CODICE,NOME,TESTO) VALUES (900,'IDFasciaScoBase','B')")});
    auto& m = creaMagF();
    // The list price goes in as text in the current number format, the form in which the module
    // takes prices.
    ASSERT_TRUE(m.RiassegnaPrezzoListinoForn(QStringLiteral("FORN"), QStringLiteral("E1"),
                                             fw::FormatSettings::current().floatToStr(c.L)));
    // Reads through the module's own database and transaction, so values it has not committed
    // count.
    auto v = [this](const char* col) {
        fw::Query q(tabx->IBDatabase1.get(), tabx->IBTransaction1.get());
        q.sql().add(QStringLiteral("SELECT ") + QString::fromLatin1(col) + QStringLiteral(" FROM ANAMAG WHERE ID=30"));
        q.open();
        return q.field(0)->asFloat();
    };
    EXPECT_NEAR(v("PREZZOLISTINOFORNITORE"), c.L, 1e-4);
    EXPECT_NEAR(v("PREZZOACQUISTONETTO"), c.acquisto, 1e-4);
    EXPECT_NEAR(v("NETTOPIUONERI"), c.nettoOneri, 1e-4);
    EXPECT_NEAR(v("PERCRICARICOVENDITA"), c.ricaricoAtteso, 1e-4);
    EXPECT_NEAR(v("PREZZOVENDITA"), c.vendita, 1e-4);
    // The row without extension keeps its 1.
    EXPECT_EQ(valore1(QStringLiteral("SELECT PREZZOVENDITA FROM ANAMAG WHERE ID=31")), "1");
}

// Cascata: 100 less 10 % is 90, less 5 % is 85.5, plus 10 % charges is 94.05, and 94.05 × 1.5 =
// 141.075. ListinoZero: the stored 7 with no charges stays 7, and 7 × 1.5 = 10.5. FasciaBase: net
// 90 against the kept sale price 70 gives (70 − 90) / 90 × 100 = −11.1111. FasciaListinoZero: (50
// − 40) / 40 × 100 = 25.
INSTANTIATE_TEST_SUITE_P(
    Casi, MagFListinoForn,
    ::testing::Values(
        // 100 less 10 % and 5 %, plus 10 % charges; markup 50 % gives the sale price.
        CasoListinoForn{"Cascata", 100, 10, 0, 5, 10, 50, 0, 0, 0, 0, 0, 0, 85.5, 94.05, 50, 141.075},
        // A zero list price keeps the stored net purchase price.
        CasoListinoForn{"ListinoZero", 0, 10, 0, 0, 0, 50, 7, 7.7, 11, 0, 0, 0, 7, 7, 50, 10.5},
        // Base-band discounts: the sale price stays, the markup follows it.
        CasoListinoForn{"FasciaBase", 100, 10, 0, 0, 0, 30, 0, 0, 70, 20, 0, 0, 90, 90, -11.1111, 70},
        // Band discounts on a zero list price: the stored sale price counts.
        CasoListinoForn{"FasciaListinoZero", 0, 0, 0, 0, 0, 30, 40, 40, 50, 20, 0, 0, 40, 40, 25, 50}),
    [](const auto& i) { return std::string(i.param.nome); });

// A failing update stops the re-pricing with false and its statement in
// "Errore.sql"; nothing after it is written.
struct CasoFallimentoForn {
    const char* nome;
    const char* condizione;   // when the trigger refuses the update
    double d1;                // base-band discount
    const char* statement;    // in the dump
};
void PrintTo(const CasoFallimentoForn& c, std::ostream* os) { *os << c.nome; }

class MagFListinoFornFallito : public MagFPrezzi, public ::testing::WithParamInterface<CasoFallimentoForn> {};

TEST_P(MagFListinoFornFallito, StopsAndDumps)
{
    const auto& c = GetParam();
    // The trigger refuses an ANAMAG update only when the case's column changes, so earlier updates
    // pass. Only the markup case sets a base-band discount, since the markup update follows that
    // band.
    esegui(archivio,
           {QStringLiteral("INSERT INTO ANAMAG (ID,CODICE,ESTENSIONE,SCONTO1,PERCONERI,PERCRICARICOVENDITA,"
                           "PREZZOACQUISTONETTO,NETTOPIUONERI,PREZZOVENDITA) VALUES (30,'FORN','E1',10,10,50,1,1,1)"),
            QStringLiteral("INSERT INTO PREZZIFASCE VALUES ('B','FORN','E1',NULL,0,%1,0,0,0)").arg(c.d1),
            QStringLiteral("INSERT INTO TABX (CODICE,NOME,TESTO) VALUES (900,'IDFasciaScoBase','B')"),
            QStringLiteral("CREATE EXCEPTION NO_FORN 'negato'"),
            QStringLiteral("CREATE TRIGGER NO_FORN FOR ANAMAG BEFORE UPDATE AS BEGIN IF (") +
                QString::fromLatin1(c.condizione) + QStringLiteral(") THEN EXCEPTION NO_FORN; END")});
    auto& m = creaMagF();
    EXPECT_FALSE(m.RiassegnaPrezzoListinoForn(QStringLiteral("FORN"), QStringLiteral("E1"), QStringLiteral("100")));
    QFile f(QStringLiteral("Errore.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The dump holds the refused assignment; the list price appears quoted, as text.
    EXPECT_TRUE(QString::fromLatin1(f.readAll()).contains(QString::fromLatin1(c.statement)));
    // A failed re-pricing shows no box.
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Casi, MagFListinoFornFallito,
    ::testing::Values(
        // The list price itself: the sale price is not recomputed either.
        CasoFallimentoForn{"ListinoFornitore", "NEW.PREZZOLISTINOFORNITORE IS DISTINCT FROM OLD.PREZZOLISTINOFORNITORE",
                           0, "PREZZOLISTINOFORNITORE='100'"},
        // The markup that follows the base band's discounts.
        CasoFallimentoForn{"Ricarico", "NEW.PERCRICARICOVENDITA IS DISTINCT FROM OLD.PERCRICARICOVENDITA", 20,
                           "PERCRICARICOVENDITA="},
        // The sale price from the markup.
        CasoFallimentoForn{"PrezzoVendita", "NEW.PREZZOVENDITA IS DISTINCT FROM OLD.PREZZOVENDITA", 0,
                           "PREZZOVENDITA="}),
    [](const auto& i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------------------
// Articles from the supplier price list
// ---------------------------------------------------------------------------

class MagFRiversa : public MagFPrezzi {
protected:
    void SetUp() override
    {
        MagFPrezzi::SetUp();
        // Builds a separate price-list database with three rows: a full row for supplier F01, a
        // row with extension XY, and one whose code is too long for ANAMAG. CASEFORN maps F01 to
        // CAS in the archive.
        listinoDb = cartella->file(QStringLiteral("listino.fdb"));
        testsupport::createDatabase(listinoDb, {QStringLiteral("listino_db.sql")});
        esegui(listinoDb,
               {QStringLiteral("INSERT INTO LISTINO (ID,CODICEFORN,CODICE,ESTENSIONE,CODICEART2,DESCRIZIONE,"
                               "CLASSIFICAZIONE1,INFO1,INFO4,UDM,CODIVA,NOTE,PRLISTINO,SCONTO1,PRACQNETTO,"
                               "NETPIUONER,PERCRICVEN,PREZZOVEN) VALUES (1,'F01','L1',NULL,'800','Matita dell''artista',"
                               "'Scrittura','i1',2.5,'PZ',22,'nota',10,20,8,8,50,12.5)"),
                QStringLiteral("INSERT INTO LISTINO (ID,CODICE,ESTENSIONE,DESCRIZIONE,PREZZOVEN) VALUES "
                               "(2,'L2','XY','Gomma',1)"),
                QStringLiteral("INSERT INTO LISTINO (ID,CODICE,DESCRIZIONE) VALUES "
                               "(3,'CODICE-TROPPO-LUNGO-PER-ANAMAG','Troppo')")});
        esegui(archivio, {QStringLiteral("INSERT INTO CASEFORN VALUES ('F01','CAS')")});
    }
    void connetti()
    {
        // The module is created first so tabx exists; then its second database is pointed at the
        // price list and connected.
        creaMagF();
        tabx->IBDatabase2->setDatabaseName(listinoDb);
        tabx->IBDatabase2->connect();
    }
    QString listinoDb;
};

TEST_F(MagFRiversa, OneRowBecomesAnArticleWithItsPriceHistory)
{
    // Sale prices go to history list 7 and public prices to list 8, with base discounts on sale
    // prices enabled.
    tabxComune(QStringLiteral("IDListStoPrVen"), QStringLiteral("7"));
    tabxComune(QStringLiteral("IDListStoPrPubl"), QStringLiteral("8"));
    tabxComune(QStringLiteral("AbilitaScoBasePrVendita"), QStringLiteral("1"));
    connetti();
    QString est, id, msg = QStringLiteral("x");
    // Row 1 becomes article NUOVO of type T. The out parameters receive the extension, the new ID
    // and a message; msg starts as x, so success clears it.
    ASSERT_TRUE(magF->RiversaArtListinoInAnaMag(QStringLiteral("1"), QStringLiteral("NUOVO"), QStringLiteral("T"), est,
                                                id, msg));
    EXPECT_EQ(msg, "");
    EXPECT_EQ(est, "CAS");   // house of the supplier
    EXPECT_EQ(id, "6");
    // Committed by the history update.
    EXPECT_EQ(leggiUno(archivio,
                       QStringLiteral("SELECT CODICE||'|'||ESTENSIONE||'|'||CODICE2||'|'||TIPOARTICOLO||'|'||"
                                      "FORNITORE||'|'||DESCRIZIONE1||'|'||CLASSIFICAZIONE1||'|'||INFO1||'|'||INFO4||'|'||"
                                      "UDM||'|'||CODIVA||'|'||PREZZOLISTINOFORNITORE||'|'||SCONTO1||'|'||"
                                      "PREZZOACQUISTONETTO||'|'||PERCRICARICOVENDITA||'|'||PREZZOVENDITA||'|'||"
                                      "DATACREAZIONE||'|'||COALESCE(CODICE3,'-') FROM ANAMAG WHERE ID=6")),
              "NUOVO|CAS|800|T|F01|Matita dell'artista|Scrittura|i1|2.500000000000000|PZ|22|10.0000|20.0000|8.0000|50.0000|"
              "12.5000|2026-03-15|-");
    // One history row per list, both from today with extension CAS: the sale price 12.5 in list 7
    // and the list price 10 in list 8.
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT IDLISTSC||':'||ESTCODICE||':'||PREZZO||':'||DATAINIZIOVALIDITA "
                                             "FROM LISTSCDTNET ORDER BY IDLISTSC")),
              QStringList({"7:CAS:12.5000:2026-03-15", "8:CAS:10.0000:2026-03-15"}));
}

TEST_F(MagFRiversa, MissingRowOrFailingInsertReportsAndRollsBack)
{
    connetti();
    QString est, id, msg;
    // A row id that does not exist fails with the generic message.
    EXPECT_FALSE(magF->RiversaArtListinoInAnaMag(QStringLiteral("99"), QStringLiteral("NUOVO"), QString(), est, id,
                                                 msg));
    EXPECT_EQ(msg, "Errore interno SQL. Ribaltamento articolo fallito.");

    // Rows 2 and 3: the second does not fit ANAMAG; the first goes with it.
    msg.clear();
    // Rows 2 to 3: row 3's code does not fit, and row 2 is not kept either.
    EXPECT_FALSE(magF->RiversaArtMulListinoInAnaMag(QStringLiteral("2"), QStringLiteral("3"), QString(), id, msg));
    EXPECT_EQ(msg, "Errore interno SQL. Ribaltamento articolo fallito.");
    EXPECT_EQ(valore1(QStringLiteral("SELECT COUNT(*) FROM ANAMAG WHERE CODICE='L2'")), "0");
    QFile f(QStringLiteral("Errore.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(f.readAll()).contains(QStringLiteral("CODICE-TROPPO-LUNGO")));

    // Rows 1 and 2: code and extension from each row, no supplier house.
    EXPECT_TRUE(magF->RiversaArtMulListinoInAnaMag(QStringLiteral("1"), QStringLiteral("2"), QString(), id, msg));
    // Commits so the separate connection used by leggi sees the two articles.
    tabx->IBTransaction1->commitRetaining();
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT CODICE||':'||COALESCE(ESTENSIONE,'-')||':'||PREZZOVENDITA FROM "
                                             "ANAMAG WHERE CODICE IN ('L1','L2') ORDER BY CODICE")),
              QStringList({"L1:-:12.5000", "L2:XY:1.0000"}));
}

} // namespace
