// The definition view: keys, commands and guards on the definition rows.
#include "QueryForm.h"
#include "fw/data/Event.h"
#include <QClipboard>
#include <QGuiApplication>

using namespace querytest;

// Checks the rows the form builds on creation: one per field of the table, numbered from 1 in
// field order, shown (Mostra 1) and with no condition, and the caption names the firm.
TEST_F(QueryForm, CreationFillsOneShownRowPerFieldInOrder)
{
    const TRigheDefinizione righe = LeggiRighe(*form->TabIntTmp);
    ASSERT_EQ(righe.size(), tabella->fieldCount());
    for (int i = 0; i < righe.size(); ++i)
        EXPECT_EQ(righe[i], (TRigaDefinizione{i + 1, tabella->field(i)->fieldName(), 1, QString()}));
    EXPECT_EQ(form->Caption(), QStringLiteral("Query - Ditta: DEMO"));
}

// F3 and double-click flip Mostra only between 0 and 1; any other marker (5 here) is left alone. A
// locked form ignores F3 and refuses deselect-all with the locked message.
TEST_F(QueryForm, SelectKeyTogglesOnlyPlainFields)
{
    vaiA(QStringLiteral("CODICE"));
    form->DBGrid1KeyUp(Qt::Key_F3);
    EXPECT_EQ(riga(QStringLiteral("CODICE")).Mostra, 0);
    form->DBGrid1DblClick();
    EXPECT_EQ(riga(QStringLiteral("CODICE")).Mostra, 1);
    // The row is changed inside ModificaRighe, the path the form offers for its own edits.
    form->ModificaRighe([&] {
        form->TabIntTmp->edit();
        form->TabIntTmp->fieldByName(QStringLiteral("Mostra"))->setAsInteger(5);
    });
    form->DBGrid1KeyUp(Qt::Key_F3);
    EXPECT_EQ(riga(QStringLiteral("CODICE")).Mostra, 5);
    // With Bloccata set, UDM keeps the Mostra of 1 it had.
    form->Bloccata = true;
    vaiA(QStringLiteral("UDM"));
    form->DBGrid1KeyUp(Qt::Key_F3);
    EXPECT_EQ(riga(QStringLiteral("UDM")).Mostra, 1);
    form->ButtonDeselezionaTuttoClick();
    EXPECT_EQ(messaggi->texts(), QStringList{TIBLQueryForm::MessaggioBloccata()});
}

// F4 opens a parenthesis on an empty condition and closes it on an open one. F5 appends the field
// name. InModifica is true only while the parenthesis is still open.
TEST_F(QueryForm, ParenthesisAndFieldNameKeys)
{
    vaiA(QStringLiteral("STATUS"));
    form->DBGrid1KeyUp(Qt::Key_F4);
    EXPECT_EQ(riga(QStringLiteral("STATUS")).Condizione, QStringLiteral("("));
    EXPECT_TRUE(form->InModifica());
    form->DBGrid1KeyUp(Qt::Key_F5);
    EXPECT_EQ(riga(QStringLiteral("STATUS")).Condizione, QStringLiteral("(STATUS"));
    form->DBGrid1KeyUp(Qt::Key_F4);
    EXPECT_EQ(riga(QStringLiteral("STATUS")).Condizione, QStringLiteral("(STATUS)"));
    EXPECT_FALSE(form->InModifica());
    vaiA(QStringLiteral("UDM"));
    // Text typed into the cell comes before the parenthesis F4 adds: "PZ" gives "(PZ".
    form->scriviPerTest(QStringLiteral("PZ"));
    form->DBGrid1KeyUp(Qt::Key_F4);
    EXPECT_EQ(riga(QStringLiteral("UDM")).Condizione, QStringLiteral("(PZ"));
}

// F6 builds a range from the two values of the dialog. An empty bound drops its half, a decimal
// comma becomes a dot, text and dates are quoted with apostrophes doubled, and numbers are left
// bare.
TEST_F(QueryForm, RangeAndValueConditionsByFieldType)
{
    struct Caso {
        const char* campo;
        const char* da;
        const char* a;
        const char* attesa;
    };
    const Caso casi[] = {
        {"PREZZOVENDITA", "", "10", "(PREZZOVENDITA<=10)"},
        {"PREZZOVENDITA", "1,5", "", "(PREZZOVENDITA>=1.5)"},
        {"STATUS", "1", "3", "(STATUS>=1)AND(STATUS<=3)"},
        {"CODICE", "A", "L'Z", "(CODICE>='A')AND(CODICE<='L''Z')"},
        {"DATACREAZIONE", "01/01/2026", "", "(DATACREAZIONE>='01/01/2026')"},
    };
    // Records the date flag the dialog receives, so each case can check it.
    bool data = false;
    for (const Caso& c : casi) {
        form->Dialoghi.Range = [&](bool d, QString& a, QString& b) {
            data = d;
            a = QString::fromUtf8(c.da);
            b = QString::fromUtf8(c.a);
            return true;
        };
        vaiA(QString::fromUtf8(c.campo));
        form->DBGrid1KeyUp(Qt::Key_F6);
        EXPECT_EQ(riga(QString::fromUtf8(c.campo)).Condizione, QString::fromUtf8(c.attesa)) << c.campo;
        // The dialog is told it is asking for dates only for DATACREAZIONE, the one date field
        // among the cases.
        EXPECT_EQ(data, QByteArray(c.campo) == "DATACREAZIONE") << c.campo;
    }

    // A number that is no number never reaches the statement.
    form->Dialoghi.Range = [](bool, QString& a, QString&) {
        // Not a number, so the STATUS condition keeps the value left by the third case and only
        // the warning is shown.
        a = QStringLiteral("1 OR 1=1");
        return true;
    };
    vaiA(QStringLiteral("STATUS"));
    form->DBGrid1KeyUp(Qt::Key_F6);
    EXPECT_EQ(riga(QStringLiteral("STATUS")).Condizione, QStringLiteral("(STATUS>=1)AND(STATUS<=3)"));
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("Attenzione: valore numerico non valido!")});

    // Values: quotes for text and dates, none for numbers, apostrophes doubled.
    QString valore;
    // F10 asks for a single value and follows the same quoting rules as F6.
    form->Dialoghi.Valore = [&](bool, QString& v) {
        v = valore;
        return true;
    };
    valore = QStringLiteral("D'Amico");
    vaiA(QStringLiteral("DESCRIZIONE1"));
    form->DBGrid1KeyUp(Qt::Key_F10);
    EXPECT_EQ(riga(QStringLiteral("DESCRIZIONE1")).Condizione, QStringLiteral("(DESCRIZIONE1='D''Amico')"));
    valore = QStringLiteral("22");
    vaiA(QStringLiteral("CODIVA"));
    form->DBGrid1KeyUp(Qt::Key_F10);
    EXPECT_EQ(riga(QStringLiteral("CODIVA")).Condizione, QStringLiteral("(CODIVA=22)"));

    // The conditions run: the apostrophe no longer breaks the statement.
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    EXPECT_TRUE(form->VistaRisposta);
}

// F7 wraps the formula and its name as "(CALC (expr) AS name)". F9 puts the editor's text back
// without its line breaks.
TEST_F(QueryForm, FormulaAndEditorKeys)
{
    form->Dialoghi.Formula = [](QString& e, QString& n) {
        e = QStringLiteral("XX.PREZZOVENDITA*2");
        n = QStringLiteral("DOPPIO");
        return true;
    };
    vaiA(QStringLiteral("PREZZOVENDITA"));
    form->DBGrid1KeyUp(Qt::Key_F7);
    EXPECT_EQ(riga(QStringLiteral("PREZZOVENDITA")).Condizione, QStringLiteral("(CALC (XX.PREZZOVENDITA*2) AS DOPPIO)"));
    form->Dialoghi.EditorCondizione = [](QString& t) {
        t = QStringLiteral("(STATUS\r\n=0)");
        return true;
    };
    vaiA(QStringLiteral("STATUS"));
    form->DBGrid1KeyUp(Qt::Key_F9);
    EXPECT_EQ(riga(QStringLiteral("STATUS")).Condizione, QStringLiteral("(STATUS=0)"));
    // Cancelled dialogs change nothing.
    form->Dialoghi.Formula = [](QString&, QString&) { return false; };
    // A dialog that returns false leaves the condition untouched.
    form->DBGrid1KeyUp(Qt::Key_F7);
    EXPECT_EQ(riga(QStringLiteral("STATUS")).Condizione, QStringLiteral("(STATUS=0)"));
}

// Rows are added only through the add-table dialog. Pair rows (Mostra 8) refuse direct edits and
// every key but F9.
TEST_F(QueryForm, GuardsKeepRowsAndMarkersFromThePerson)
{
    // Appending a row by hand is refused with AbortError.
    EXPECT_THROW(form->TabIntTmp->append(), fw::AbortError);
    form->Dialoghi.AggiungiTabella = [](TRigheDefinizione& n, const QString& alias) {
        EXPECT_EQ(alias, QStringLiteral("A."));
        // A joined table comes as three rows. The first is a header "TABLE = alias" with Mostra 9.
        // The second pairs the joined key (Mostra 8) with the main field in its condition. The
        // third is a plain field.
        n << TRigaDefinizione{0, QStringLiteral("CODIVA = A"), 9, QString()}
          << TRigaDefinizione{0, QStringLiteral("A.CODICE"), 8, QStringLiteral("CODIVA")}
          << TRigaDefinizione{0, QStringLiteral("A.ALIQUOTA"), 1, QString()};
        return true;
    };
    form->ButtonAggiungiTClick();
    const int n = tabella->fieldCount();
    // The added rows are numbered after the n field rows: the header gets n+1 and the pair gets
    // n+2.
    EXPECT_EQ(riga(QStringLiteral("A.CODICE")).Numero, n + 2);
    vaiA(QStringLiteral("A.CODICE"));
    EXPECT_THROW(form->TabIntTmp->edit(), fw::AbortError);
    // F4 is ignored on a pair row, so its condition stays the main field's name.
    form->DBGrid1KeyUp(Qt::Key_F4);   // no key but F9 on a pair row
    EXPECT_EQ(riga(QStringLiteral("A.CODICE")).Condizione, QStringLiteral("CODIVA"));
    form->Dialoghi.EditorCondizione = [](QString& t) {
        t = QStringLiteral("CODIVA");
        return true;
    };
    // F9 opens the editor here too. The editor returns the same text, so the condition is
    // unchanged.
    form->DBGrid1KeyUp(Qt::Key_F9);
    EXPECT_EQ(riga(QStringLiteral("A.CODICE")).Condizione, QStringLiteral("CODIVA"));

    // The joined table answers with the main one.
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("A.ALIQUOTA")});
    // The pair row becomes a LEFT JOIN on the main table's field, so every main row answers.
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(righe(*form->TabRispTmp), righe(QStringLiteral(
        "SELECT M.CODICE, A.ALIQUOTA FROM ANAMAG M LEFT JOIN CODIVA A ON A.CODICE = M.CODIVA")));
}

// B joins on A.CODICEPAGAMENTO, so A cannot go while B is there. Removing B takes away only its
// header and pair row.
TEST_F(QueryForm, RemovingATableRefusedWhileAnotherIsJoinedOnIt)
{
    form->Dialoghi.AggiungiTabella = [](TRigheDefinizione& n, const QString& alias) {
        const QString a = alias.left(1);
        if (a == QLatin1String("A"))
            n << TRigaDefinizione{0, QStringLiteral("CLIENTI = A"), 9, QString()}
              << TRigaDefinizione{0, QStringLiteral("A.CODICE"), 8, QStringLiteral("FORNITORE")}
              << TRigaDefinizione{0, QStringLiteral("A.RAGSOC"), 1, QString()};
        else
            n << TRigaDefinizione{0, QStringLiteral("PAGAMENT = B"), 9, QString()}
              << TRigaDefinizione{0, QStringLiteral("B.CODICE"), 8, QStringLiteral("A.CODICEPAGAMENTO")};
        return true;
    };
    form->ButtonAggiungiTClick();
    form->ButtonAggiungiTClick();
    // Each added table takes the next alias, so the second one is B.
    EXPECT_EQ(form->AliasCorrente, QStringLiteral("B."));
    const int prima = LeggiRighe(*form->TabIntTmp).size();
    QString daTogliere = QStringLiteral("CLIENTI = A");
    form->Dialoghi.EliminaTabella = [&](QString& h) {
        h = daTogliere;
        return true;
    };
    // Refused: A's alias appears in B's pair condition. The message box shows the refusal and no
    // rows change.
    form->ButtonEliminaTClick();
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral(
        "Cancellazione Impossibile: la tabella da eliminare\rha un collegamento con una tabella presente nella query!")});
    EXPECT_EQ(LeggiRighe(*form->TabIntTmp).size(), prima);
    daTogliere = QStringLiteral("PAGAMENT = B");
    // Ok is set as the reply to the form's message box before the second removal.
    messaggi->answer(fw::ui::Button::Ok);
    form->ButtonEliminaTClick();
    // Two rows fewer, B's header and B.CODICE; looking B.CODICE up afterwards finds no row.
    EXPECT_EQ(LeggiRighe(*form->TabIntTmp).size(), prima - 2);
    EXPECT_TRUE(riga(QStringLiteral("B.CODICE")).Nome.isEmpty());
}

// The statement is shown one line per element. The clipboard receives the same lines joined by
// CRLF.
TEST_F(QueryForm, CopySqlPutsTheStatementOnTheClipboard)
{
    soloVisibili({QStringLiteral("CODICE")});
    vaiA(QStringLiteral("CODICE"));
    form->scriviPerTest(QStringLiteral("(CODICE='ART001')"));
    QStringList mostrato;
    form->Dialoghi.MostraMemo = [&](const QStringList& m) {
        mostrato = m;
        return true;
    };
    form->CopiaSqlnelclipboard1Click();
    // In the copied text the apostrophes of the condition are doubled again ('ART001' becomes
    // ''ART001'').
    const QStringList attese{"SELECT", "XX.CODICE", "FROM ", "\"ANAMAG\" XX ", "WHERE", "((XX.CODICE=''ART001''))"};
    EXPECT_EQ(mostrato, attese);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), attese.join(QStringLiteral("\r\n")));
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("Script SQL copiato!")});
    // Copying leaves the engine's Clipboard flag off and does not open the answer table.
    EXPECT_FALSE(form->Motore->Clipboard);
    EXPECT_FALSE(form->TabRispTmp->active());
}

// The sum is inserted as a formula on the summed field, and the query groups on the visible
// fields.
TEST_F(QueryForm, SumWithCurrentGroupingAndNextWithoutFollowingQueryRuns)
{
    soloVisibili({QStringLiteral("CODIVA")});
    form->Dialoghi.Somma = [](QString& c, QString& t) {
        c = QStringLiteral("PREZZOVENDITA");
        t = QStringLiteral("TOTALE");
        return true;
    };
    form->Inseriscisommaconraggruppamentocorrente1Click();
    // The dialog's field and name give "(Calc (Sum(field)) as name)" on that field's row.
    EXPECT_EQ(riga(QStringLiteral("PREZZOVENDITA")).Condizione, QStringLiteral("(Calc (Sum(PREZZOVENDITA)) as TOTALE)"));
    // The sum runs grouped by CODIVA, the only visible field, and matches a plain GROUP BY.
    ASSERT_TRUE(form->Successiva1Click());
    EXPECT_EQ(righe(*form->TabRispTmp),
              righe(QStringLiteral("SELECT CODIVA, SUM(PREZZOVENDITA) FROM ANAMAG GROUP BY CODIVA")));
}

// PassaSuccessiva needs history mode. Outside it the form shows the history message and never
// calls ComandoAvanzato.
TEST_F(QueryForm, ChainCommandsNeedHistoryMode)
{
    form->Dialoghi.ElabAvanzate = [] { return QStringLiteral("PassaSuccessiva"); };
    QString eseguito;
    form->ComandoAvanzato = [&](const QString& c) { eseguito = c; };
    form->ButtonElabAvanzateClick();
    EXPECT_EQ(messaggi->texts(), QStringList{TIBLQueryForm::MessaggioStorico()});
    EXPECT_TRUE(eseguito.isEmpty());
    // The visible-fields command goes to its own dialog.
    form->Dialoghi.CampiVisibili = [&] {
        eseguito = QStringLiteral("CampiVisibili");
        return true;
    };
    // CampiVisibili opens its own dialog instead of ComandoAvanzato.
    form->Dialoghi.ElabAvanzate = [] { return QStringLiteral("CampiVisibili"); };
    form->ButtonElabAvanzateClick();
    EXPECT_EQ(eseguito, QStringLiteral("CampiVisibili"));
}
