// History mode: stored definitions and appearance.
#include "QueryForm.h"

using namespace querytest;

namespace {

class Storico : public QueryForm {
protected:
    void SetUp() override
    {
        QueryForm::SetUp();
        esegui(QStringLiteral("DELETE FROM STOINT"));
        esegui(QStringLiteral("DELETE FROM STOASP"));
        form->ModalitaStorico = true;
        form->Codice1 = 1;
        form->Codice2 = 7;
    }
    // This query shows CODICE and UDM and has a following query (2000, 1)
    // that shows CODICE of its answer.
    void conSuccessiva()
    {
        esegui(QStringLiteral("INSERT INTO STOINT VALUES (2000, 1, 1, 'QUERY PRECEDENTE', 4, '7')"));
        esegui(QStringLiteral("INSERT INTO STOINT VALUES (2000, 1, 2, 'CODICE', 1, NULL)"));
        soloVisibili({QStringLiteral("CODICE"), QStringLiteral("UDM")});
        form->ModificaRighe([&] {
            ScriviRighe(*form->TabIntTmp, {TRigaDefinizione{99, QStringLiteral("QUERY SUCCESSIVA"), 4, QStringLiteral("1")}});
        });
    }
    QList<QStringList> stoint() { return righe(QStringLiteral("SELECT NUMERO, NOME, MOSTRA, CONDIZIONE FROM STOINT "
                                                              "WHERE CODICE1=1 AND CODICE2=7 ORDER BY NUMERO")); }
};

} // namespace

TEST_F(Storico, SaveLoadCompareAndCloseWithoutChanges)
{
    // Nothing stored: closing counts as changed and asks.
    messaggi->answer(fw::ui::Button::Ok);
    EXPECT_TRUE(form->ButtonChiudiClick());
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("Aggiornare lo storico interrogazioni?")});
    EXPECT_EQ(stoint().size(), tabella->fieldCount());
    EXPECT_FALSE(form->ControllaInterrogazioneSalvata(1, 7));

    // Changes are seen; loading brings the stored definition back in order.
    vaiA(QStringLiteral("CODICE"));
    form->scriviPerTest(QStringLiteral("(CODICE LIKE 'ART%')"));
    EXPECT_TRUE(form->ControllaInterrogazioneSalvata(1, 7));
    form->RecuperaInterrogazionedaStorico(1, 7);
    EXPECT_FALSE(form->ControllaInterrogazioneSalvata(1, 7));
    EXPECT_TRUE(riga(QStringLiteral("CODICE")).Condizione.isEmpty());
    EXPECT_EQ(LeggiRighe(*form->TabIntTmp).first().Nome, QStringLiteral("ID"));

    // Unchanged: closing asks nothing and writes nothing.
    messaggi->clear();
    EXPECT_TRUE(form->ButtonChiudiClick());
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

TEST_F(Storico, OneMoreRowCountsAsChangedAndActivationLoads)
{
    form->SalvaInterrogazioneSuStorico(1, 7);
    apri(QStringLiteral("ANAMAG"));
    form->ModalitaStorico = true;
    form->Codice1 = 1;
    form->Codice2 = 7;
    form->Dialoghi.AggiungiTabella = [](TRigheDefinizione& n, const QString&) {
        n << TRigaDefinizione{0, QStringLiteral("CODIVA = A"), 9, QString()};
        return true;
    };
    form->ButtonAggiungiTClick();
    EXPECT_TRUE(form->ControllaInterrogazioneSalvata(1, 7));
    form->FormActivate();   // loads the stored definition
    EXPECT_FALSE(form->ControllaInterrogazioneSalvata(1, 7));
}

TEST_F(Storico, FailedSaveLeavesTheStoredDefinitionAsItWas)
{
    form->SalvaInterrogazioneSuStorico(1, 7);
    const QList<QStringList> prima = stoint();
    // Two rows with the same number: the second insert fails after the delete.
    vaiA(QStringLiteral("CODICE"));
    form->scriviPerTest(QStringLiteral("(CODICE='X')"));
    form->ModificaRighe([&] { ScriviRighe(*form->TabIntTmp, {TRigaDefinizione{1, QStringLiteral("DOPPIO"), 1, QString()}}); });
    EXPECT_ANY_THROW(form->SalvaInterrogazioneSuStorico(1, 7));
    EXPECT_EQ(stoint(), prima);

    // A name longer than the history holds is refused before anything is deleted.
    form->RecuperaInterrogazionedaStorico(1, 7);
    form->ModificaRighe([&] {
        ScriviRighe(*form->TabIntTmp, {TRigaDefinizione{99, QStringLiteral("A.NOMECAMPOMOLTOLUNGOPERLOSTORICO"), 1, QString()}});
    });
    messaggi->clear();
    form->SalvaInterrogazioneSuStorico(1, 7);
    EXPECT_EQ(messaggi->boxes.size(), 1);
    EXPECT_EQ(stoint(), prima);
}

TEST_F(Storico, AppearanceKeepsGroupingCodesAndIsAppliedAfterTheRun)
{
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE1"), QStringLiteral("PREZZOVENDITA")});
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    form->Motore->Raggruppa[0] = 10100;    // descending, first in the sort
    form->Motore->Raggruppa[2] = 11;       // total, amount
    form->DBGrid2KeyUp(Qt::Key_F3, 1);     // DESCRIZIONE1 hidden
    form->Colonne[0].Dim = 4;
    form->SalvaAspetto();
    EXPECT_TRUE(form->ControllaAspettoSalvato(1, 7));
    form->SalvaAspettoSuStorico(1, 7);
    EXPECT_FALSE(form->ControllaAspettoSalvato(1, 7));
    EXPECT_EQ(righe(QStringLiteral("SELECT NCAMPO, NOMECAMPO, DIM, VIS, POS, RAGGRUPPA FROM STOASP ORDER BY NCAMPO")),
              (QList<QStringList>{{"0", "CODICE", "4", "1", "0", "10100"},
                                  {"1", "DESCRIZIONE1", "40", "0", "1", "0"},
                                  {"2", "PREZZOVENDITA", "12", "1", "2", "11"}}));

    // A new run in history mode takes the stored appearance back.
    form->Motore->AzzeraRaggruppa();
    messaggi->answer(fw::ui::Button::Cancel);   // the changed appearance is not stored
    form->ButtonRitornaQueryClick();
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("Aggiornare lo storico aspetto?")});
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(form->Motore->Raggruppa[0], 10100);
    EXPECT_EQ(form->Motore->Raggruppa[2], 11);
    EXPECT_FALSE(form->Colonne[1].Vis);
    EXPECT_EQ(form->Colonne[0].Titolo, QStringLiteral("CODI"));
    EXPECT_EQ(form->TabRispTmp->sql().lines().mid(form->TabRispTmp->sql().count() - 3),
              (QStringList{"\"ANAMAG\" XX ", "ORDER BY", "1 DESCENDING"}));
    EXPECT_EQ(form->TestoValore(2, 1234.5), QStringLiteral("1.234,50"));
}

TEST_F(Storico, AppearanceNamingAMissingFieldIsNotApplied)
{
    esegui(QStringLiteral("INSERT INTO STOASP (CODICE1, CODICE2, NCAMPO, NOMECAMPO, DIM, VIS, POS, RAGGRUPPA) "
                          "VALUES (1, 7, 0, 'SPARITO', 3, 0, 0, 10100)"));
    soloVisibili({QStringLiteral("CODICE")});
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    EXPECT_FALSE(form->EsisteAspettoCompatibile(1, 7));
    EXPECT_TRUE(form->Colonne[0].Vis);
    EXPECT_FALSE(form->Motore->RispostaOrdinata);
}

TEST_F(Storico, ChangedQueryWithAFollowingOneIsValidatedOnClosing)
{
    conSuccessiva();
    form->SalvaInterrogazioneSuStorico(1, 7);
    const QList<QStringList> salvata = stoint();

    // CODICE no longer shown: the following query would lose a shown field.
    vaiA(QStringLiteral("CODICE"));
    form->DBGrid1KeyUp(Qt::Key_F3);
    messaggi->answer(fw::ui::Button::Ok);       // validate the following queries
    messaggi->answer(fw::ui::Button::Cancel);   // not saved before the check
    EXPECT_FALSE(form->ButtonChiudiClick());
    EXPECT_EQ(messaggi->texts(),
              (QStringList{QStringLiteral("La query è stata modificata; Effettuo il controllo di validazione delle query successive ?"),
                           QStringLiteral("Aggiornare lo storico interrogazioni?"),
                           QStringLiteral("Attenzione: non è possibile eseguire le modifiche apportate;Ripristino la query iniziale cancellando tali cambiamenti?")}));
    EXPECT_EQ(riga(QStringLiteral("CODICE")).Mostra, 1);   // the stored definition is back
    EXPECT_EQ(stoint(), salvata);

    // A change that keeps CODICE is saved after the check, and the form closes.
    vaiA(QStringLiteral("UDM"));
    form->DBGrid1KeyUp(Qt::Key_F3);
    messaggi->clear();
    messaggi->answer(fw::ui::Button::Ok);
    messaggi->answer(fw::ui::Button::Cancel);
    messaggi->answer(fw::ui::Button::Ok);
    EXPECT_TRUE(form->ButtonChiudiClick());
    EXPECT_EQ(messaggi->texts().last(), QStringLiteral("Aggiornare lo storico interrogazioni?"));
    EXPECT_FALSE(form->ControllaInterrogazioneSalvata(1, 7));
}

// "Aggiornare lo storico interrogazioni?" answered OK before a check that
// then refuses the change: the stored query is the one restored, so the
// following query keeps the fields it shows.
TEST_F(Storico, ARefusedChangeIsNotStoredEvenWhenTheUpdateWasAccepted)
{
    conSuccessiva();
    form->SalvaInterrogazioneSuStorico(1, 7);
    const QList<QStringList> salvata = stoint();

    vaiA(QStringLiteral("CODICE"));
    form->DBGrid1KeyUp(Qt::Key_F3);
    messaggi->answer(fw::ui::Button::Ok);   // validate the following queries
    messaggi->answer(fw::ui::Button::Ok);   // update the history
    EXPECT_FALSE(form->ButtonChiudiClick());
    EXPECT_EQ(messaggi->texts().last(),
              QStringLiteral("Attenzione: non è possibile eseguire le modifiche apportate;Ripristino la query iniziale cancellando tali cambiamenti?"));
    EXPECT_EQ(stoint(), salvata);
    EXPECT_EQ(riga(QStringLiteral("CODICE")).Mostra, 1);
    EXPECT_FALSE(form->ControllaInterrogazioneSalvata(1, 7));
}

// Closing a changed query that has a following one, when the check is
// declined or the query no longer runs.
TEST_F(Storico, ClosingWithoutTheCheckOrWithAFailingRunOfTheChangedQuery)
{
    conSuccessiva();
    const TRigheDefinizione base = LeggiRighe(*form->TabIntTmp);
    const QString controllo = QStringLiteral("La query è stata modificata; Effettuo il controllo di validazione delle query successive ?");
    const QString senza = QStringLiteral("La query è stata modificata; Effettuo il salvataggio senza il controllo validazione delle query successive ?");
    const QString sintassi = QStringLiteral("Si prega di verificare la sintassi delle condizioni o dei collegamenti");
    struct Caso {
        const char* nome;
        QString condizioneUdm;              // the change made to the query
        QList<fw::ui::Button> risposte;
        QStringList attesi;
        bool chiude, salvata;
    };
    const Caso casi[] = {
        {"saved without the check", QStringLiteral("PZ"), {fw::ui::Button::Cancel, fw::ui::Button::Ok}, {controllo, senza}, true, true},
        {"neither checked nor saved", QStringLiteral("PZ"), {fw::ui::Button::Cancel, fw::ui::Button::Cancel}, {controllo, senza}, true, false},
        {"the run fails", QStringLiteral("(CALC SOMMAPROG(NONESISTE) AS P)"), {fw::ui::Button::Ok, fw::ui::Button::Ok},
         {controllo, sintassi}, false, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        form->ModificaRighe([&] {
            form->TabIntTmp->EmptyData();
            ScriviRighe(*form->TabIntTmp, base);
        });
        form->SalvaInterrogazioneSuStorico(1, 7);
        const QList<QStringList> salvata = stoint();
        vaiA(QStringLiteral("UDM"));
        form->scriviPerTest(c.condizioneUdm);
        messaggi->clear();
        for (fw::ui::Button b : c.risposte) messaggi->answer(b);
        EXPECT_EQ(form->ButtonChiudiClick(), c.chiude);
        EXPECT_EQ(messaggi->texts().mid(0, c.attesi.size()), c.attesi);
        EXPECT_EQ(messaggi->texts().size(), c.attesi.size()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
        if (c.salvata) EXPECT_FALSE(form->ControllaInterrogazioneSalvata(1, 7));
        else EXPECT_EQ(stoint(), salvata);
    }
}
