// The answer view: columns, display digits, sort and the one-row view.
#include "QueryForm.h"
#include "fw/data/Decimal.h"

using namespace querytest;

namespace {

class Risposta : public QueryForm {
protected:
    // In this order, answer columns 0, 1 and 2 are CODICE, DESCRIZIONE1 and PREZZOVENDITA for the
    // tests below.
    void esegui3()
    {
        soloVisibili({QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE1"), QStringLiteral("PREZZOVENDITA")});
        ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    }
    // The sort clause closes the answer statement, so its last lines hold ORDER BY and its keys.
    QStringList coda(int n) const
    {
        const QStringList l = form->TabRispTmp->sql().lines();
        return l.mid(l.size() - n);
    }
};

} // namespace

TEST_F(Risposta, KeysHideRestoreAndCycleTheDisplayDigit)
{
    esegui3();
    ASSERT_EQ(form->Colonne.size(), 3);
    form->DBGrid2KeyUp(Qt::Key_F3, 0);
    form->DBGrid2KeyUp(Qt::Key_F3, 1);
    form->DBGrid2KeyUp(Qt::Key_F3, 2);   // the last visible column stays
    EXPECT_EQ(std::count_if(form->Colonne.begin(), form->Colonne.end(), [](auto& c) { return c.Vis; }), 1);
    EXPECT_TRUE(form->Colonne[2].Vis);
    // F4 is sent on column 0 only, yet both hidden columns come back.
    form->DBGrid2KeyUp(Qt::Key_F4, 0);
    EXPECT_TRUE(form->Colonne[0].Vis && form->Colonne[1].Vis);

    // Each F5 moves the digit 0→1→2→0, so the loop sees 1, 2, 0; 1234.5 shows as an amount with
    // two decimals, then rounded to a whole 1.235, then plain with a decimal comma.
    const QStringList attesi{"1.234,50", "1.235", "1234,5"};
    for (int i = 0; i < 3; ++i) {
        form->DBGrid2KeyUp(Qt::Key_F5, 2);
        EXPECT_EQ(form->Motore->TipoRaggruppamento(2), (i + 1) % 3);
        EXPECT_EQ(form->TestoValore(2, 1234.5), attesi[i]);
    }
}

TEST_F(Risposta, SortFromTheCodesReplacesTheEarlierOrder)
{
    esegui3();
    std::array<int, 256> scelti{};
    // The stub hands back the codes in scelti instead of asking, so the test chooses each column's
    // sort code.
    form->Dialoghi.OrdinaTotali = [&](std::array<int, 256>& c) {
        c = scelti;
        return true;
    };
    scelti[2] = 100;   // first: PREZZOVENDITA
    scelti[0] = 200;   // second: CODICE
    form->ButtonOrdinaClick();
    // Slot i becomes ORDER BY position i+1; the smaller code 100 puts position 3 ahead of position
    // 1.
    EXPECT_EQ(coda(3), (QStringList{"ORDER BY", "3, ", "1"}));
    EXPECT_EQ(righe(*form->TabRispTmp),
              righe(QStringLiteral("SELECT CODICE, DESCRIZIONE1, PREZZOVENDITA FROM ANAMAG ORDER BY 3, 1")));

    // Chosen again, descending on one column: one ORDER BY, the whole key descending.
    scelti[0] = 10200;
    form->ButtonOrdinaClick();
    const QStringList l = form->TabRispTmp->sql().lines();
    EXPECT_EQ(l.count(QStringLiteral("ORDER BY")), 1);
    EXPECT_EQ(coda(3), (QStringList{"ORDER BY", "3 DESCENDING, ", "1 DESCENDING"}));
    // Under the descending key the first answer row is LIB001, which shows that the new order
    // reached the data.
    EXPECT_EQ(righe(*form->TabRispTmp).first()[0], QStringLiteral("LIB001"));

    // No sort any more: the clause goes.
    scelti = {};
    form->ButtonOrdinaClick();
    EXPECT_FALSE(form->TabRispTmp->sql().lines().contains(QStringLiteral("ORDER BY")));
    EXPECT_FALSE(form->Motore->RispostaOrdinata);
}

TEST_F(Risposta, OneRowViewBreaksLongMemosAndTogglesBack)
{
    // 250 characters in NOTE of item 1 are longer than the one-row view's limit, so that view has
    // to split them.
    esegui(QStringLiteral("UPDATE ANAMAG SET NOTE='") + QString(250, QLatin1Char('x')) + QStringLiteral("' WHERE ID=1"));
    // The form reads through tr, whose snapshot predates the update; commit and reopen let it see
    // the new NOTE.
    tr->commit();
    tabella->open();
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("NOTE")});
    vaiA(QStringLiteral("ID"));
    // The condition is written on the ID row, so the answer has item 1 alone.
    form->scriviPerTest(QStringLiteral("(ID=1)"));
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    form->DBGrid2KeyUp(Qt::Key_F7, 0);
    ASSERT_TRUE(form->VistaUnRecord);
    // 250 characters split at 100 give rows of 100, 100 and 50, each one repeating the field name.
    EXPECT_EQ(righe(*form->TabRecTmp), (QList<QStringList>{{"CODICE", "ART001"},
                                                             {"NOTE", QString(100, QLatin1Char('x'))},
                                                             {"NOTE", QString(100, QLatin1Char('x'))},
                                                             {"NOTE", QString(50, QLatin1Char('x'))}}));
    EXPECT_EQ(form->LunghezzaMassimaDato, 100);
    form->ButtonCappottaClick();
    EXPECT_FALSE(form->VistaUnRecord);
    EXPECT_EQ(form->ButtonNumeroRecordClick(), QStringLiteral("Numero record presenti: 1"));
    // esegui commits at once, so TearDown's rollback would not undo the long NOTE in the shared
    // database.
    esegui(QStringLiteral("UPDATE ANAMAG SET NOTE=NULL"));
}

// The amount and whole displays (F5) round half away from zero on the
// value's own digits: a NUMERIC on its exact decimals, a DOUBLE on the
// digits it was stored with; the list engine's print rounds by the same rule.
TEST_F(Risposta, AmountsRoundHalfAwayFromZeroOnTheirDigits)
{
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("INFO4"), QStringLiteral("PREZZOLISTINOFORNITORE")});
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    // Field indexes in the answer are the column numbers that AggTipoRaggruppamento and
    // TestoValore take.
    const int doppio = form->TabRispTmp->fieldByName(QStringLiteral("INFO4"))->index();
    const int scalato = form->TabRispTmp->fieldByName(QStringLiteral("PREZZOLISTINOFORNITORE"))->index();
    const struct {
        const char* valore;
        const char* importo;
        const char* intero;
    } casi[] = {
        {"2.675", "2,68", "3"},       {"-2.675", "-2,68", "-3"},   {"1.005", "1,01", "1"},
        {"-1.005", "-1,01", "-1"},    {"0.005", "0,01", "0"},       {"9.995", "10,00", "10"},
        {"-0.004", "0,00", "0"},       {"2.5", "2,50", "3"},        {"1234567.125", "1.234.567,13", "1.234.567"},
    };
    for (const auto& c : casi) {
        fw::Decimal d;
        // Four decimals with a dot separator give the same scale as the NUMERIC(15,4) column.
        ASSERT_TRUE(fw::Decimal::parse(QString::fromLatin1(c.valore), 4, QLatin1Char('.'), d)) << c.valore;
        // Digit '1' is the amount display and '2' the whole display; both columns get the same
        // digit before each comparison.
        for (const auto& [cifra, atteso] : {std::pair{'1', c.importo}, std::pair{'2', c.intero}}) {
            form->Motore->AggTipoRaggruppamento(doppio, QLatin1Char(cifra));
            form->Motore->AggTipoRaggruppamento(scalato, QLatin1Char(cifra));
            EXPECT_EQ(form->TestoValore(doppio, QString::fromLatin1(c.valore).toDouble()), QString::fromUtf8(atteso))
                << "DOUBLE " << c.valore << " F5 " << cifra;
            EXPECT_EQ(form->TestoValore(scalato, fw::decimalVariant(d)), QString::fromUtf8(atteso))
                << "NUMERIC(15,4) " << c.valore << " F5 " << cifra;
        }
    }
    // Beyond a double's 15 digits only the exact decimals round right.
    fw::Decimal grande;
    ASSERT_TRUE(fw::Decimal::parse(QStringLiteral("12345678901234.5650"), 4, QLatin1Char('.'), grande));
    form->Motore->AggTipoRaggruppamento(scalato, QLatin1Char('1'));
    // 12345678901234.5650 has its third decimal 5, so it rounds up to ,57, with a thousands dot
    // every three digits.
    EXPECT_EQ(form->TestoValore(scalato, fw::decimalVariant(grande)), QStringLiteral("12.345.678.901.234,57"));
}
