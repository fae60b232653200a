// Condition, range, formula and value dialogs, the sort/totals dialog and
// the two sum dialogs, each driven as a person would and read back by the
// query form that asked.
#include "QueryForm.h"
#include "querytool/dialogs/CalcSomma.h"
#include "querytool/form/DialoghiCondizioni.h"
#include "querytool/dialogs/EditCond.h"
#include "querytool/dialogs/Formule.h"
#include "querytool/form/IBLqueryView.h"
#include "querytool/dialogs/Ordetot.h"
#include "querytool/dialogs/Qyxdata.h"
#include "querytool/dialogs/Qyxin1.h"
#include "querytool/dialogs/Range.h"
#include "querytool/dialogs/Somma.h"
#include "foundation/Editdat1.h"
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

using namespace querytest;

namespace {

QStringList voci(const QListWidget* l)
{
    QStringList v;
    for (int i = 0; i < l->count(); ++i) v << l->item(i)->text();
    return v;
}

void seleziona(QListWidget* l, const QStringList& nomi)
{
    l->clearSelection();
    for (int i = 0; i < l->count(); ++i)
        if (nomi.contains(l->item(i)->text())) l->item(i)->setSelected(true);
}

class DialoghiCondizioni : public QueryForm {
protected:
    void SetUp() override
    {
        QueryForm::SetUp();
        InstallaDialoghiCondizioni(*form, nullptr, [this](QDialog& d) {
            ++mostrati;
            if (azione) azione(d);
        });
    }
    std::function<void(QDialog&)> azione;   // what the person does in the dialog shown
    int mostrati = 0;
};

// Each key of the definition view: what is typed in its dialog and the
// condition the form writes into the row.
TEST_F(DialoghiCondizioni, EachDialogGivesItsCondition)
{
    struct Caso {
        const char* nome;
        const char* campo;
        int tasto;
        std::function<void(QDialog&)> azione;
        const char* attesa;
    };
    auto range = [](const char* a, const char* b) {
        return [=](QDialog& d) {
            auto& f = dynamic_cast<TRangeForm&>(d);
            (f.Tipo == QLatin1String("Data") ? static_cast<QLineEdit*>(f.EditData1) : f.Edit1)->setText(QString::fromUtf8(a));
            (f.Tipo == QLatin1String("Data") ? static_cast<QLineEdit*>(f.EditData2) : f.Edit2)->setText(QString::fromUtf8(b));
            f.OKBtnClick();
        };
    };
    auto formula = [](const char* e, const char* n) {
        return [=](QDialog& d) {
            auto& f = dynamic_cast<TFormuleForm&>(d);
            f.EditFormula->setText(QString::fromUtf8(e));
            f.EditNomeCampoRisposta->setText(QString::fromUtf8(n));
            f.OKBtnClick();
        };
    };
    auto valore = [](const char* v) {
        return [=](QDialog& d) {
            auto& f = dynamic_cast<TQyxIn1Form&>(d);
            f.Edit1->setText(QString::fromUtf8(v));
            f.OKBtnClick();
        };
    };
    auto data = [](const char* v) {
        return [=](QDialog& d) {
            auto& f = dynamic_cast<TQyxDataForm&>(d);
            f.EditData1->setText(QString::fromUtf8(v));
            f.OKBtnClick();
        };
    };
    const Caso casi[] = {
        // A short date typed in part is completed by the dialog.
        {"range di due date", "DATACREAZIONE", Qt::Key_F6, range("1/2/26", "13/01/2027"),
         "(DATACREAZIONE>='01/02/2026')AND(DATACREAZIONE<='13/01/2027')"},
        {"range di numeri, 9 prima di 10", "STATUS", Qt::Key_F6, range("9", "10"), "(STATUS>=9)AND(STATUS<=10)"},
        {"range con il solo limite finale", "PREZZOVENDITA", Qt::Key_F6, range("", "10,5"), "(PREZZOVENDITA<=10.5)"},
        {"range di testi", "CODICE", Qt::Key_F6, range("ART", "L'Z"), "(CODICE>='ART')AND(CODICE<='L''Z')"},
        {"formula con nome", "PREZZOVENDITA", Qt::Key_F7, formula("PREZZOVENDITA*2", "DOPPIO"),
         "(CALC (PREZZOVENDITA*2) AS DOPPIO)"},
        {"formula senza nome", "PREZZOVENDITA", Qt::Key_F7, formula("PREZZOVENDITA*2", ""), "(CALC (PREZZOVENDITA*2))"},
        {"un valore numerico", "CODIVA", Qt::Key_F10, valore("22"), "(CODIVA=22)"},
        {"un valore di testo", "DESCRIZIONE1", Qt::Key_F10, valore("D'Amico"), "(DESCRIZIONE1='D''Amico')"},
        {"una data", "DATACREAZIONE", Qt::Key_F10, data("13/01/2026"), "(DATACREAZIONE='13/01/2026')"},
        {"editor", "STATUS", Qt::Key_F9,
         [](QDialog& d) {
             auto& f = dynamic_cast<TEditCondForm&>(d);
             EXPECT_EQ(f.Memo1->toPlainText(), QStringLiteral("(STATUS>=9)AND(STATUS<=10)"));   // the current condition
             f.Memo1->setPlainText(QStringLiteral("(STATUS\r\n=0)\nOR (STATUS=1)"));
             f.OKBtnClick();
         },
         "(STATUS=0)OR (STATUS=1)"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        azione = c.azione;
        vaiA(QString::fromUtf8(c.campo));
        form->DBGrid1KeyUp(c.tasto);
        EXPECT_EQ(riga(QString::fromUtf8(c.campo)).Condizione, QString::fromUtf8(c.attesa));
    }
    EXPECT_EQ(mostrati, int(std::size(casi)));
    EXPECT_TRUE(messaggi->texts().isEmpty());
}

// The short dates of the dialog reach the server as the dates meant.
TEST_F(DialoghiCondizioni, DateRangeRunsOnTheServer)
{
    esegui(QStringLiteral("UPDATE ANAMAG SET DATACREAZIONE = '2026-02-13' WHERE ID = 2"));
    azione = [](QDialog& d) {
        auto& f = dynamic_cast<TRangeForm&>(d);
        EXPECT_EQ(f.Tipo, QStringLiteral("Data"));
        f.EditData1->setText(QStringLiteral("01/02/2026"));
        f.EditData2->setText(QStringLiteral("28/02/2026"));
        f.OKBtnClick();
    };
    soloVisibili({QStringLiteral("ID")});
    vaiA(QStringLiteral("DATACREAZIONE"));
    form->DBGrid1KeyUp(Qt::Key_F6);
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(righe(*form->TabRispTmp), (QList<QStringList>{{QStringLiteral("2")}}));
}

// A number typed the Italian way reaches the condition with its own digits,
// and the condition finds the amount it names (through a double "0,1" was
// written 0.10000000000000001 and found nothing in a NUMERIC column).
TEST_F(DialoghiCondizioni, TypedNumbersKeepTheirDigits)
{
    const struct {
        const char* scritto;
        const char* condizione;
    } casi[] = {
        {"0,1", "(PREZZOVENDITA=0.1)"},
        {"1,234", "(PREZZOVENDITA=1.234)"},
        {"1.234,5", "(PREZZOVENDITA=1234.5)"},
        {"-0,05", "(PREZZOVENDITA=-0.05)"},
        {"12345678901,2345", "(PREZZOVENDITA=12345678901.2345)"},
        {"2.5", "(PREZZOVENDITA=2.5)"},
        {"7", "(PREZZOVENDITA=7)"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.scritto);
        esegui(QStringLiteral("UPDATE ANAMAG SET PREZZOVENDITA = %1 WHERE ID = 2")
                   .arg(QString::fromLatin1(c.condizione).section(QLatin1Char('='), 1).chopped(1)));
        azione = [&](QDialog& d) {
            auto& f = dynamic_cast<TQyxIn1Form&>(d);
            f.Edit1->setText(QString::fromUtf8(c.scritto));
            f.OKBtnClick();
        };
        soloVisibili({QStringLiteral("ID")});
        vaiA(QStringLiteral("PREZZOVENDITA"));
        form->DBGrid1KeyUp(Qt::Key_F10);
        EXPECT_EQ(riga(QStringLiteral("PREZZOVENDITA")).Condizione.toStdString(), c.condizione);
        ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
        EXPECT_EQ(righe(*form->TabRispTmp), (QList<QStringList>{{QStringLiteral("2")}}));
        form->ButtonRitornaQueryClick();
    }
    EXPECT_TRUE(messaggi->texts().isEmpty()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    esegui(QStringLiteral("UPDATE ANAMAG SET PREZZOVENDITA = 2.50 WHERE ID = 2"));   // the demo's price, for the tests after
}

// The dialogs' own rules: what closes, what is refused, with which message.
TEST_F(DialoghiCondizioni, RangeRefusesAWrongInterval)
{
    struct Caso {
        bool data;
        const char* da;
        const char* a;
        int risultato;
    };
    const Caso casi[] = {
        {false, "10", "9", 0},           {false, "B", "A", 0},   {false, "9", "10", 1}, {false, "", "5", 1},
        {true, "02/02/2026", "01/02/2026", 0}, {true, "31/01/2026", "01/02/2026", 1},   // dates, not text order
        {true, "31/02/2026", "", 0},     {true, "", "1/3/26", 1},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.da) + " .. " + c.a);
        messaggi->clear();
        TRangeForm f;
        f.Tipo = c.data ? QStringLiteral("Data") : QStringLiteral("Valore");
        (c.data ? static_cast<QLineEdit*>(f.EditData1) : f.Edit1)->setText(QString::fromUtf8(c.da));
        (c.data ? static_cast<QLineEdit*>(f.EditData2) : f.Edit2)->setText(QString::fromUtf8(c.a));
        f.OKBtnClick();
        EXPECT_EQ(f.Risultato, c.risultato);
        EXPECT_EQ(messaggi->texts(), c.risultato ? QStringList() : QStringList{TRangeForm::MessaggioRange()});
    }

    // Leaving a date edit completes the date; a text that is no date stays.
    TRangeForm f;
    f.EditData1->setText(QStringLiteral("5/3/26"));
    f.EditDataExit(f.EditData1);
    EXPECT_EQ(f.EditData1->text(), QStringLiteral("05/03/2026"));
    f.EditData1->setText(QStringLiteral("5/3"));
    f.EditDataExit(f.EditData1);
    EXPECT_EQ(f.EditData1->text(), QStringLiteral("5/3"));
    f.CancelBtnClick();
    EXPECT_EQ(f.Risultato, 2);

    // A refused range changes nothing in the row.
    vaiA(QStringLiteral("STATUS"));
    azione = [](QDialog& d) {
        auto& r = dynamic_cast<TRangeForm&>(d);
        r.Edit1->setText(QStringLiteral("10"));
        r.Edit2->setText(QStringLiteral("9"));
        r.OKBtnClick();
    };
    form->DBGrid1KeyUp(Qt::Key_F6);
    EXPECT_EQ(riga(QStringLiteral("STATUS")).Condizione, QString());
}

TEST_F(DialoghiCondizioni, FormulaFieldsEmptyFormulaAndCancel)
{
    soloVisibili({QStringLiteral("CODICE")});
    vaiA(QStringLiteral("PREZZOVENDITA"));
    TFormuleForm f(nullptr, *form->TabIntTmp);
    EXPECT_EQ(f.Risultato, 2);
    EXPECT_EQ(f.EditNomiCampi->count(), form->TabIntTmp->recordCount());   // shown and hidden fields alike
    EXPECT_EQ(f.EditNomiCampi->currentText(), QStringLiteral("PREZZOVENDITA"));
    EXPECT_EQ(form->TabIntTmp->fieldByName(QStringLiteral("Nome"))->asString(), QStringLiteral("PREZZOVENDITA"));
    f.EditFormula->setText(QStringLiteral("2*"));
    f.ButtonAggiungiCampoClick();
    EXPECT_EQ(f.EditFormula->text(), QStringLiteral("2*PREZZOVENDITA"));

    // OK with an empty formula: the message, result 2, nothing written.
    azione = [](QDialog& d) { dynamic_cast<TFormuleForm&>(d).OKBtnClick(); };
    form->DBGrid1KeyUp(Qt::Key_F7);
    EXPECT_EQ(messaggi->texts(), QStringList{TFormuleForm::MessaggioVuota()});
    EXPECT_EQ(riga(QStringLiteral("PREZZOVENDITA")).Condizione, QString());
    // Cancel of each dialog writes nothing.
    for (int tasto : {Qt::Key_F6, Qt::Key_F7, Qt::Key_F9, Qt::Key_F10}) {
        azione = [](QDialog& d) { d.reject(); };   // the window's close box
        form->DBGrid1KeyUp(tasto);
        EXPECT_EQ(riga(QStringLiteral("PREZZOVENDITA")).Condizione, QString()) << tasto;
    }
}

TEST_F(DialoghiCondizioni, EditorAndValueDialogs)
{
    TEditCondForm e;
    e.Memo1->setPlainText(QString(300, QLatin1Char('x')));
    EXPECT_EQ(e.Memo1->toPlainText().size(), TEditCondForm::Massimo);
    e.Risultato = 1;
    e.FormActivate();
    EXPECT_EQ(e.Risultato, 2);
    TQyxIn1Form v;
    TQyxDataForm d;
    EXPECT_EQ(v.Risultato, 0);
    EXPECT_EQ(d.Risultato, 0);
    v.CancelBtnClick();
    d.OKBtnClick();
    EXPECT_EQ(v.Risultato, 2);
    EXPECT_EQ(d.Risultato, 1);
    EXPECT_EQ(v.windowTitle(), QStringLiteral("Dialog"));
    EXPECT_EQ(TRangeForm().windowTitle(), QStringLiteral("Range Valori"));
}

// Sort and totals: the lists read from the codes, the codes written back.
TEST_F(DialoghiCondizioni, SortAndTotalsCodes)
{
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE1"), QStringLiteral("PREZZOVENDITA"),
                  QStringLiteral("STATUS")});
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    std::array<int, 256> codici{};
    codici[0] = 201;      // CODICE second in the key
    codici[1] = 10102;    // DESCRIZIONE1 first, descending, grouping digit 2
    codici[2] = 11;       // PREZZOVENDITA totalled, digit 1
    TOrdETotForm f(nullptr, QStringLiteral("DEMO"), *form->TabRispTmp, codici);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Ordinamento e Totali - Ditta: DEMO"));
    EXPECT_EQ(f.Direzione, QStringLiteral("DECRESCENTE"));
    EXPECT_EQ(f.Criterio->checkedId(), 1);
    EXPECT_EQ(voci(f.ListBox1), (QStringList{"PREZZOVENDITA", "STATUS"}));
    EXPECT_EQ(voci(f.ListBox2), (QStringList{"DESCRIZIONE1", "CODICE"}));
    EXPECT_EQ(voci(f.ListBox3), (QStringList{"STATUS"}));
    EXPECT_EQ(voci(f.ListBox4), (QStringList{"PREZZOVENDITA"}));

    // DESCRIZIONE1 leaves the key, STATUS joins it; STATUS totalled, PREZZOVENDITA no more.
    seleziona(f.ListBox2, {"DESCRIZIONE1"});
    f.ListBox2DblClick();
    seleziona(f.ListBox1, {"STATUS"});
    f.ListBox1DblClick();
    seleziona(f.ListBox3, {"STATUS"});
    f.ListBox3DblClick();
    seleziona(f.ListBox4, {"PREZZOVENDITA"});
    f.ListBox4DblClick();
    f.Criterio->button(0)->setChecked(true);
    f.ButtonAggiornaClick();
    EXPECT_EQ(f.Risultato, 1);
    EXPECT_EQ(codici[0], 101);     // CODICE first, grouping digit kept
    EXPECT_EQ(codici[1], 2);       // out of the key: 000, grouping digit kept
    EXPECT_EQ(codici[2], 1);
    EXPECT_EQ(codici[3], 210);     // STATUS second, totalled

    // "Chiudi" leaves the codes as they were.
    const auto prima = codici;
    TOrdETotForm g(nullptr, QStringLiteral("DEMO"), *form->TabRispTmp, codici);
    seleziona(g.ListBox2, {"CODICE"});
    g.ListBox2DblClick();
    g.ButtonChiudiClick();
    EXPECT_EQ(g.Risultato, 2);
    EXPECT_EQ(codici, prima);
}

TEST_F(DialoghiCondizioni, SortKeyNeverPassesThirtyFields)
{
    form->ButtonSelezionaTuttoClick();
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    ASSERT_GT(form->TabRispTmp->fieldCount(), 32);
    std::array<int, 256> codici{};
    for (int i = 0; i < 29; ++i) codici[size_t(i)] = (i + 1) * 100;
    TOrdETotForm f(nullptr, QStringLiteral("DEMO"), *form->TabRispTmp, codici);
    ASSERT_EQ(f.ListBox2->count(), 29);
    // Two selected fields would make 31: refused as a whole.
    f.ListBox1->clearSelection();
    f.ListBox1->item(0)->setSelected(true);
    f.ListBox1->item(1)->setSelected(true);
    f.ListBox1DblClick();
    EXPECT_EQ(f.ListBox2->count(), 29);
    EXPECT_EQ(messaggi->texts(), QStringList{TOrdETotForm::MessaggioTroppi()});
    // One more fits; the next is refused.
    messaggi->clear();
    f.ListBox1->item(1)->setSelected(false);
    f.ListBox1DblClick();
    EXPECT_EQ(f.ListBox2->count(), 30);
    EXPECT_TRUE(messaggi->texts().isEmpty());
    f.ListBox1->item(0)->setSelected(true);
    f.ListBox1DblClick();
    EXPECT_EQ(f.ListBox2->count(), 30);
    EXPECT_EQ(messaggi->texts(), QStringList{TOrdETotForm::MessaggioTroppi()});
}

// "&Ord./Tot." through the dialog: the answer is sorted as the key says.
TEST_F(DialoghiCondizioni, SortDialogSortsTheAnswer)
{
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("CODIVA"), QStringLiteral("PREZZOVENDITA")});
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    azione = [](QDialog& d) {
        auto& f = dynamic_cast<TOrdETotForm&>(d);
        seleziona(f.ListBox1, {"CODIVA", "PREZZOVENDITA"});
        f.ListBox1DblClick();
        f.Criterio->button(1)->setChecked(true);
        f.ButtonAggiornaClick();
    };
    form->ButtonOrdinaClick();
    EXPECT_EQ(form->Motore->Raggruppa[1], 10100);
    EXPECT_EQ(form->Motore->Raggruppa[2], 10200);
    EXPECT_EQ(righe(*form->TabRispTmp),
              righe(QStringLiteral("SELECT CODICE, CODIVA, PREZZOVENDITA FROM ANAMAG ORDER BY 2 DESC, 3 DESC")));
}

// "So&mma": the total of the chosen column over the whole answer.
TEST_F(DialoghiCondizioni, SumOfAnAnswerColumn)
{
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("PREZZOVENDITA"), QStringLiteral("CODIVA")});
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    form->TabRispTmp->first();
    form->TabRispTmp->next();
    QString mostrato;
    azione = [&](QDialog& d) {
        auto& f = dynamic_cast<TSommaForm&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Calcolo somma - Ditta: DEMO"));
        ASSERT_EQ(f.EditCampi->count(), 2);   // the numeric fields, the first chosen
        EXPECT_EQ(f.EditCampi->currentText(), QStringLiteral("CODIVA"));
        mostrato = f.ButtonCalcolaSommaClick();
        f.EditCampi->setCurrentIndex(1);
        f.ButtonCalcolaSommaClick();
    };
    form->SommaRisposta();
    EXPECT_EQ(mostrato, QStringLiteral("92,00"));
    EXPECT_EQ(messaggi->texts(), (QStringList{"92,00", "21,40"}));
    EXPECT_EQ(form->TabRispTmp->recNo(), 2);   // the answer's position kept

    // An empty answer sums to an empty message.
    messaggi->clear();
    esegui(QStringLiteral("DELETE FROM ANAMAG"));
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    azione = [](QDialog& d) { dynamic_cast<TSommaForm&>(d).ButtonCalcolaSommaClick(); };
    form->SommaRisposta();
    EXPECT_EQ(messaggi->texts(), QStringList{QString()});
}

// "Inserisci somma con raggruppamento corrente": the sum per grouping line.
TEST_F(DialoghiCondizioni, SumPerGroupingLine)
{
    azione = [](QDialog& d) {
        auto& f = dynamic_cast<TCalcSommaForm&>(d);
        EXPECT_EQ(f.EditSomma->text(), QStringLiteral("Tot"));
        QStringList campi;
        for (int i = 0; i < f.ComboCampo->count(); ++i) campi << f.ComboCampo->itemText(i);
        EXPECT_TRUE(campi.contains(QStringLiteral("PREZZOVENDITA")) && campi.contains(QStringLiteral("STATUS")));
        EXPECT_FALSE(campi.contains(QStringLiteral("CODICE")));
        EXPECT_TRUE(std::is_sorted(campi.begin(), campi.end()));
        // OK without a title does nothing: the dialog stays open.
        f.EditSomma->clear();
        f.OKBtnClick();
        EXPECT_EQ(f.result(), 0);
        f.ComboCampo->setCurrentText(QStringLiteral("PREZZOVENDITA"));
        f.EditSomma->setText(QStringLiteral("TOTALE"));
        f.OKBtnClick();
        EXPECT_EQ(f.result(), 1);
    };
    soloVisibili({QStringLiteral("CODIVA")});
    form->Inseriscisommaconraggruppamentocorrente1Click();
    EXPECT_EQ(riga(QStringLiteral("PREZZOVENDITA")).Condizione, QStringLiteral("(Calc (Sum(PREZZOVENDITA)) as TOTALE)"));
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(righe(*form->TabRispTmp),
              righe(QStringLiteral("SELECT CODIVA, SUM(PREZZOVENDITA) FROM ANAMAG GROUP BY CODIVA")));

    azione = [](QDialog& d) { dynamic_cast<TCalcSommaForm&>(d).CancelBtnClick(); };
    vaiA(QStringLiteral("STATUS"));
    form->Inseriscisommaconraggruppamentocorrente1Click();
    EXPECT_EQ(riga(QStringLiteral("STATUS")).Condizione, QString());
}

// The questions come with the window: a form alone asks nothing.
TEST_F(QueryForm, DialogsComeWithTheView)
{
    EXPECT_FALSE(form->Dialoghi.Range || form->Dialoghi.Valore || form->Dialoghi.Formula
                 || form->Dialoghi.EditorCondizione || form->Dialoghi.Somma || form->Dialoghi.OrdinaTotali
                 || form->SommaRisposta);
    {
        TIBLQueryView vista(*form);
        EXPECT_TRUE(form->Dialoghi.Range && form->Dialoghi.Valore && form->Dialoghi.Formula
                    && form->Dialoghi.EditorCondizione && form->Dialoghi.Somma && form->Dialoghi.OrdinaTotali
                    && form->SommaRisposta);
    }
    // Without a display each dialog answers cancelled at once, even after its window went.
    vaiA(QStringLiteral("STATUS"));
    for (int tasto : {Qt::Key_F6, Qt::Key_F7, Qt::Key_F9, Qt::Key_F10}) form->DBGrid1KeyUp(tasto);
    form->Inseriscisommaconraggruppamentocorrente1Click();
    EXPECT_EQ(riga(QStringLiteral("STATUS")).Condizione, QString());
}

} // namespace
