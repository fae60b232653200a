// Following queries over stored answers, side-by-side (UNION) queries and
// linked stored queries, driven through the query form's advanced commands.
#include "QueryForm.h"
#include "querytool/form/Catene.h"
#include "querytool/dialogs/BloccaQ.h"
#include "querytool/form/DialoghiTabelle.h"
#include <QCheckBox>
#include <QPushButton>
#include "fw/db/DbError.h"
#include "fw/platform/LocalTable.h"
#include "fw/ui/Avanzamento.h"

using namespace querytest;

namespace {

class Catene : public QueryForm {
protected:
    void SetUp() override
    {
        QueryForm::SetUp();
        for (const char* t : {"STOINT", "STOASP", "STOQUER"}) esegui(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        apriStorico();
    }
    void apriStorico()
    {
        form->ModalitaStorico = true;
        form->Codice1 = 1;
        form->Codice2 = 7;
        // The grid's user 7, without a user database: the chain needs only the number.
        form->Utente = 7;
        form->Motore->Utente = 7;
    }
    // A command word as the advanced dialog returns it.
    void comando(const QString& parola)
    {
        form->Dialoghi.ElabAvanzate = [parola] { return parola; };
        form->ButtonElabAvanzateClick();
    }
    // F3 on each of these rows.
    void commuta(const QStringList& nomi)
    {
        for (const QString& n : nomi) {
            vaiA(n);
            form->DBGrid1KeyUp(Qt::Key_F3);
        }
    }
    void condizione(const QString& nome, const QString& testo)
    {
        vaiA(nome);
        form->scriviPerTest(testo);
    }
    bool esiste(const QString& tabella)
    {
        return !righe(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='") + tabella + QLatin1Char('\'')).isEmpty();
    }
    QList<QStringList> risposta()
    {
        return righe(*form->TabRispTmp);
    }
    // The question asked when a change at level 0 would break a following query.
    static QString rifiutoModifiche()
    {
        return QStringLiteral("Attenzione: non è possibile eseguire le modifiche apportate;Ripristino la query iniziale "
                              "cancellando tali cambiamenti?");
    }
    // A stored definition's rows: number, name, role, condition.
    QList<QStringList> stored(int c1, double c2)
    {
        return righe(QStringLiteral("SELECT NUMERO, NOME, MOSTRA, CONDIZIONE FROM STOINT WHERE CODICE1=%1 AND CODICE2=%2 "
                                    "ORDER BY NUMERO").arg(c1).arg(c2));
    }
    static QList<QStringList> ordinate(QList<QStringList> r)
    {
        std::sort(r.begin(), r.end());
        return r;
    }
    TRigheDefinizione definizioneCorrente() { return LeggiRighe(*form->TabIntTmp); }
};

TRigaDefinizione R(int n, const QString& nome, int m, const QString& cond = QString())
{
    return TRigaDefinizione{n, nome, m, cond};
}

} // namespace

TEST_F(Catene, UserSevenAtLevelThreeStoresInRsucc0703AndTheFollowingQueryReadsIt)
{
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE1")});
    // Each level drops one more article, so each level must read the one before.
    const QStringList tolti{QStringLiteral("LIB001"), QStringLiteral("ART004"), QStringLiteral("ART003")};
    for (int livello = 0; livello < 3; ++livello) {
        condizione(QStringLiteral("CODICE"), QStringLiteral("(CODICE<>'") + tolti[livello] + QStringLiteral("')"));
        comando(QStringLiteral("PassaSuccessiva"));
        ASSERT_EQ(form->LivelloCatena, livello + 1) << messaggi->texts().join(QLatin1Char('|')).toStdString();
        const TRigheDefinizione d = definizioneCorrente();
        ASSERT_EQ(d.size(), 3);
        EXPECT_EQ(d[0].Nome, TCatene::MarcatorePrecedente());
        EXPECT_EQ(d[0].Mostra, Mostra::Catena);
        EXPECT_EQ(d[1], R(2, QStringLiteral("CODICE"), Mostra::Visibile));
        EXPECT_EQ(d[2], R(3, QStringLiteral("DESCRIZIONE1"), Mostra::Visibile));
        EXPECT_TRUE(form->PrecedenteEsiste);
        EXPECT_FALSE(form->SuccessivaEsiste);
    }
    // Level 3 is stored in RSUCC0703 when its following query is made.
    condizione(QStringLiteral("CODICE"), QStringLiteral("(CODICE<>'ART002')"));
    comando(QStringLiteral("PassaSuccessiva"));
    ASSERT_EQ(form->LivelloCatena, 4);
    EXPECT_EQ(form->NomeTabellaPrincipale, QStringLiteral("RSUCC0703"));
    const QList<QStringList> atteso{{QStringLiteral("ART001"), QStringLiteral("Penna a sfera blu")}};
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM RSUCC0703")), atteso);
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(risposta(), atteso);
    for (int l = 0; l < 4; ++l) EXPECT_TRUE(esiste(QStringLiteral("RSUCC070%1").arg(l)));

    // Back one level: the query there ends with its marker and runs on RSUCC0702.
    comando(QStringLiteral("PassaPrecedente"));
    ASSERT_EQ(form->LivelloCatena, 3);
    EXPECT_EQ(definizioneCorrente().last().Nome, TCatene::MarcatoreSuccessiva());
    EXPECT_TRUE(form->SuccessivaEsiste);
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(risposta().size(), 1);
    EXPECT_EQ(form->TabRispTmp->sql().lines().filter(QStringLiteral("RSUCC0702")).size(), 1);

    // Forward again along the existing marker: same following query, new answer stored.
    const double codice = form->CodiceQuerySucc;
    messaggi->clear();
    form->Successiva1Click();
    EXPECT_EQ(form->LivelloCatena, 4);
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("Aggiornare lo storico interrogazioni?")});
    EXPECT_GT(form->CodiceQuerySucc, codice);
    EXPECT_EQ(righe(QStringLiteral("SELECT CODICE FROM RSUCC0703")).size(), 1);

    // Closing at a level above 0 steps back instead of closing.
    EXPECT_FALSE(form->ButtonChiudiClick());
    EXPECT_EQ(form->LivelloCatena, 3);

    // The first step taken at level 0 drops every chained table of the user.
    for (int l = 3; l > 0; --l) comando(QStringLiteral("PassaPrecedente"));
    ASSERT_EQ(form->LivelloCatena, 0);
    EXPECT_EQ(form->NomeTabellaPrincipale, QStringLiteral("ANAMAG"));
    form->Successiva1Click();
    EXPECT_EQ(form->LivelloCatena, 1);
    EXPECT_TRUE(esiste(QStringLiteral("RSUCC0700")));
    EXPECT_FALSE(esiste(QStringLiteral("RSUCC0701")));
}

// A search text on a chained field makes the engine read the chained table
// for the field's type; the table can still be refilled by the next step.
// A marker whose following query is no longer stored gets a new one.
TEST_F(Catene, ChainedTablesStayFreeAndAMissingFollowingQueryIsMadeAgain)
{
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE1")});
    comando(QStringLiteral("PassaSuccessiva"));
    ASSERT_EQ(form->LivelloCatena, 1);
    const double codice = form->CodiceQuerySucc;
    condizione(QStringLiteral("DESCRIZIONE1"), QStringLiteral("a4"));
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    const QList<QStringList> attese =
        righe(QStringLiteral("SELECT CODICE, DESCRIZIONE1 FROM ANAMAG WHERE UPPER(DESCRIZIONE1) LIKE '%A4%'"));
    ASSERT_FALSE(attese.isEmpty());
    EXPECT_EQ(ordinate(risposta()), ordinate(attese));
    comando(QStringLiteral("PassaPrecedente"));
    ASSERT_EQ(form->LivelloCatena, 0);

    esegui(QStringLiteral("DELETE FROM STOINT WHERE CODICE1=2000"));
    vaiA(QStringLiteral("CODICE"));
    form->DBGrid1KeyUp(Qt::Key_F3);   // CODICE no longer shown
    comando(QStringLiteral("PassaSuccessiva"));
    ASSERT_EQ(form->LivelloCatena, 1) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(form->CodiceQuerySucc, codice);
    const TRigheDefinizione d = definizioneCorrente();
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(d[0].Nome, TCatene::MarcatorePrecedente());
    EXPECT_EQ(d[1], R(2, QStringLiteral("DESCRIZIONE1"), Mostra::Visibile));
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM RSUCC0700")).size(), tabella->recordCount());
}

TEST_F(Catene, FollowingQueryCodesAndChainCommandsNeedHistoryMode)
{
    EXPECT_EQ(TCatene(*form).NumeroQuerySuccessiva(), 1);
    esegui(QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA) VALUES (2000, 41, 1, 'X', 1)"));
    esegui(QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA) VALUES (1, 99, 1, 'X', 1)"));
    EXPECT_EQ(TCatene(*form).NumeroQuerySuccessiva(), 42);

    form->ModalitaStorico = false;
    for (const char* c : {"PassaSuccessiva", "PassaPrecedente", "EliminaSuccessiva"}) {
        messaggi->clear();
        comando(QLatin1String(c));
        EXPECT_EQ(messaggi->texts(), QStringList{TIBLQueryForm::MessaggioStorico()}) << c;
        EXPECT_EQ(form->LivelloCatena, 0);
    }
}

// A base query changed under its following query: the following query's
// stored rows follow the new answer, keeping each field's role and condition.
TEST_F(Catene, ChangedQueryRewritesItsFollowingQueryOverTheNewAnswer)
{
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE1"), QStringLiteral("UDM")});
    comando(QStringLiteral("PassaSuccessiva"));
    ASSERT_EQ(form->LivelloCatena, 1);
    const double codice = form->CodiceQuerySucc;
    condizione(QStringLiteral("DESCRIZIONE1"), QStringLiteral("(DESCRIZIONE1 LIKE '%a%')"));
    condizione(QStringLiteral("UDM"), QStringLiteral("PZ"));
    form->DBGrid1KeyUp(Qt::Key_F3);   // UDM filters without being shown
    form->SalvaInterrogazioneSuStorico(2000, codice);
    comando(QStringLiteral("PassaPrecedente"));
    ASSERT_EQ(form->LivelloCatena, 0);

    // The base query drops UDM and adds CODIVA.
    commuta({QStringLiteral("UDM"), QStringLiteral("CODIVA")});
    const TRigheDefinizione base = definizioneCorrente();
    messaggi->clear();
    EXPECT_TRUE(form->ButtonChiudiClick());
    EXPECT_EQ(messaggi->texts(),
              (QStringList{QStringLiteral("La query è stata modificata; Effettuo il controllo di validazione delle query successive ?"),
                           QStringLiteral("Aggiornare lo storico interrogazioni?")}));
    EXPECT_EQ(righe(QStringLiteral("SELECT NUMERO, NOME, MOSTRA, CONDIZIONE FROM STOINT WHERE CODICE1=2000 AND CODICE2=")
                    + QString::number(codice) + QStringLiteral(" ORDER BY NUMERO")),
              (QList<QStringList>{{QStringLiteral("1"), TCatene::MarcatorePrecedente(), QStringLiteral("4"), QStringLiteral("7")},
                                  {QStringLiteral("2"), QStringLiteral("CODICE"), QStringLiteral("1"), QString()},
                                  {QStringLiteral("3"), QStringLiteral("DESCRIZIONE1"), QStringLiteral("1"), QStringLiteral("(DESCRIZIONE1 LIKE '%a%')")},
                                  {QStringLiteral("4"), QStringLiteral("CODIVA"), QStringLiteral("0"), QString()}}));
    // The form's own definition and flags are as they were.
    EXPECT_EQ(definizioneCorrente(), base);
    EXPECT_TRUE(form->SuccessivaEsiste);
    EXPECT_FALSE(form->ControllaInterrogazioneSalvata(1, 7));
}

// A following query of two UNION parts: each part is rewritten in its own
// place over the new answer, keeping its header, roles and conditions.
TEST_F(Catene, RewriteOfAFollowingUnionQueryKeepsEveryPart)
{
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE1"), QStringLiteral("UDM")});
    comando(QStringLiteral("PassaSuccessiva"));
    ASSERT_EQ(form->LivelloCatena, 1);
    const double codice = form->CodiceQuerySucc;
    comando(QStringLiteral("QueryAffiancata"));
    ASSERT_TRUE(form->Union);
    // The n-th row of that name gets the condition (one per part).
    auto condizioneParte = [&](const QString& nome, int parte, const QString& testo) {
        form->ModificaRighe([&] {
            int visti = 0;
            for (form->TabIntTmp->first(); !form->TabIntTmp->eof(); form->TabIntTmp->next())
                if (form->TabIntTmp->fieldByName(QStringLiteral("Nome"))->asString() == nome && ++visti == parte) {
                    form->TabIntTmp->edit();
                    form->TabIntTmp->fieldByName(QStringLiteral("Condizione"))->setAsString(testo);
                    form->TabIntTmp->post();
                }
        });
    };
    condizioneParte(QStringLiteral("CODICE"), 1, QStringLiteral("(CODICE='ART002')"));
    condizioneParte(QStringLiteral("CODICE"), 2, QStringLiteral("(CODICE='ART001')"));
    form->SalvaInterrogazioneSuStorico(2000, codice);
    comando(QStringLiteral("PassaPrecedente"));
    ASSERT_EQ(form->LivelloCatena, 0);

    // The base query drops UDM and adds CODIVA; the following query is rewritten.
    commuta({QStringLiteral("UDM"), QStringLiteral("CODIVA")});
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    form->ButtonRitornaQueryClick();
    form->ModificaStoQuerySucc(codice);
    const QStringList stored = [&] {
        QStringList out;
        for (const QStringList& r : righe(QStringLiteral("SELECT NOME, MOSTRA, CONDIZIONE FROM STOINT WHERE CODICE1=2000 AND CODICE2=")
                                          + QString::number(codice) + QStringLiteral(" ORDER BY NUMERO")))
            out << r.join(QLatin1Char('/'));
        return out;
    }();
    EXPECT_EQ(stored, (QStringList{TCatene::MarcatorePrecedente() + QStringLiteral("/4/7"),
                                   QStringLiteral("CODICE/6/(CODICE='ART002')"), QStringLiteral("DESCRIZIONE1/6/"),
                                   QStringLiteral("CODIVA/0/"), QStringLiteral("QUERY BLOCCATA/7/UNION"),
                                   QStringLiteral("RSUCC0700/9/UNION"), QStringLiteral("CODICE/1/(CODICE='ART001')"),
                                   QStringLiteral("DESCRIZIONE1/1/"), QStringLiteral("CODIVA/0/"),
                                   QStringLiteral("QUERY BLOCCATA/7/UNION")}));

    // The rewritten following query runs both parts over the new answer.
    comando(QStringLiteral("PassaSuccessiva"));
    ASSERT_EQ(form->LivelloCatena, 1) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ordinate(risposta()),
              ordinate(righe(QStringLiteral("SELECT CODICE, DESCRIZIONE1 FROM ANAMAG WHERE CODICE IN ('ART001', 'ART002')"))));
}

TEST_F(Catene, SortClauseOfTheAnswerIsNeverCopied)
{
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("ID")});
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    // A descending sort on the first column, kept in the stored appearance.
    form->Dialoghi.OrdinaTotali = [](std::array<int, 256>& c) {
        c[0] = 10100;
        return true;
    };
    form->ButtonOrdinaClick();
    messaggi->answer(fw::ui::Button::Ok);
    form->ButtonRitornaQueryClick();

    comando(QStringLiteral("PassaSuccessiva"));
    ASSERT_EQ(form->LivelloCatena, 1);
    // The stored answer was the sorted one; its copy has no sort clause.
    const QStringList select = form->TabRispTmp->sql().lines();
    ASSERT_TRUE(select.contains(QStringLiteral("ORDER BY")));
    const QStringList copia = TCatene::IstruzioneCopia(QStringLiteral("RSUCC0700"), select);
    EXPECT_EQ(copia.first(), QStringLiteral("INSERT INTO RSUCC0700"));
    EXPECT_EQ(copia.mid(1), select.mid(0, select.indexOf(QStringLiteral("ORDER BY"))));
    EXPECT_TRUE(copia.filter(QStringLiteral("DESCENDING")).isEmpty());
    EXPECT_EQ(ordinate(righe(QStringLiteral("SELECT * FROM RSUCC0700"))),
              ordinate(righe(QStringLiteral("SELECT ID, CODICE FROM ANAMAG"))));
    // Nor is the sort part of the following query's definition.
    for (const TRigaDefinizione& r : definizioneCorrente()) EXPECT_FALSE(r.Condizione.contains(QStringLiteral("ORDER")));
}

TEST_F(Catene, DeletingAFollowingQueryThatHasItsOwnIsRefused)
{
    soloVisibili({QStringLiteral("CODICE")});
    comando(QStringLiteral("PassaSuccessiva"));
    const double primo = form->CodiceQuerySucc;
    comando(QStringLiteral("PassaSuccessiva"));
    const double secondo = form->CodiceQuerySucc;
    ASSERT_EQ(form->LivelloCatena, 2);
    comando(QStringLiteral("PassaPrecedente"));
    ASSERT_EQ(form->LivelloCatena, 1);

    const QList<QStringList> prima = righe(QStringLiteral("SELECT * FROM STOINT ORDER BY CODICE1, CODICE2, NUMERO"));
    messaggi->clear();
    comando(QStringLiteral("EliminaSuccessiva"));
    EXPECT_EQ(messaggi->texts(), (QStringList{QStringLiteral("Elimino la query successiva?"),
                                              QStringLiteral("Attenzione: Si può eliminare soltanto l'ultima query successiva!")}));
    EXPECT_EQ(form->LivelloCatena, 1);
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM STOINT ORDER BY CODICE1, CODICE2, NUMERO")), prima);
    // Also when a joined table put rows after the marker.
    form->Dialoghi.AggiungiTabella = [](TRigheDefinizione& n, const QString&) {
        n << R(0, QStringLiteral("CLIENTI = A"), Mostra::LeftJoin) << R(0, QStringLiteral("A.CODICE"), Mostra::Coppia, QStringLiteral("CODICE"));
        return true;
    };
    form->ButtonAggiungiTClick();
    ASSERT_NE(definizioneCorrente().last().Mostra, Mostra::Catena);
    messaggi->clear();
    comando(QStringLiteral("EliminaSuccessiva"));
    EXPECT_EQ(messaggi->texts().last(), QStringLiteral("Attenzione: Si può eliminare soltanto l'ultima query successiva!"));
    EXPECT_EQ(form->LivelloCatena, 1);
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM STOINT ORDER BY CODICE1, CODICE2, NUMERO")), prima);

    // Cancel changes nothing either.
    comando(QStringLiteral("PassaSuccessiva"));
    messaggi->answer(fw::ui::Button::Cancel);
    comando(QStringLiteral("EliminaSuccessiva"));
    EXPECT_EQ(form->LivelloCatena, 2);

    // The last one goes, and its marker leaves the stored previous query too.
    comando(QStringLiteral("EliminaSuccessiva"));
    EXPECT_EQ(form->LivelloCatena, 1);
    EXPECT_DOUBLE_EQ(form->CodiceQuerySucc, primo);
    EXPECT_FALSE(form->SuccessivaEsiste);
    EXPECT_TRUE(form->PrecedenteEsiste);
    EXPECT_TRUE(righe(QStringLiteral("SELECT * FROM STOINT WHERE CODICE1=2000 AND CODICE2=") + QString::number(secondo)).isEmpty());
    EXPECT_TRUE(righe(QStringLiteral("SELECT * FROM STOINT WHERE MOSTRA=4 AND NOME='QUERY SUCCESSIVA' AND CODICE1=2000")).isEmpty());
    EXPECT_NE(definizioneCorrente().last().Mostra, Mostra::Catena);

    // At level 0 the chain is gone altogether.
    comando(QStringLiteral("EliminaSuccessiva"));
    EXPECT_EQ(form->LivelloCatena, 0);
    EXPECT_FALSE(form->CatenaPresente);
    EXPECT_FALSE(form->PrecedenteEsiste);
    EXPECT_TRUE(righe(QStringLiteral("SELECT * FROM STOINT WHERE MOSTRA=4")).isEmpty());
    EXPECT_FALSE(form->ControllaInterrogazioneSalvata(1, 7));
}

// Quotes, the acute accent and dates reach the chained table unchanged, from
// an answer of the company database and from one in a local scratch table
// (what the computed-column step leaves).
TEST_F(Catene, QuotesAndDatesSurviveTheCopyIntoTheChainedTable)
{
    const QString testo = QStringLiteral("L'olio \u00b4d'oliva\u00b4 \"extra\" :P0 --");
    fw::platform::LocalTable locale(cartella->file(QStringLiteral("R01.DB")));
    locale.createTable({{QStringLiteral("CODICE"), fw::FieldType::String, 20, 0, true},
                        {QStringLiteral("DESCRIZIONE1"), fw::FieldType::String, 50},
                        {QStringLiteral("DATACREAZIONE"), fw::FieldType::Date},
                        {QStringLiteral("SOMMA"), fw::FieldType::Float}});
    ASSERT_TRUE(locale.openExclusive());
    locale.table().appendRecord({QStringLiteral("ART001"), testo, QDate(2026, 2, 28), 1.5});
    locale.table().appendRecord({QStringLiteral("ART002"), QVariant(), QDate(1999, 12, 31), QVariant()});
    locale.transaction().commitRetaining();

    esegui(QStringLiteral("UPDATE ANAMAG SET DESCRIZIONE1='") + QString(testo).replace(QLatin1Char('\''), QStringLiteral("''"))
           + QStringLiteral("', DATACREAZIONE='2026-02-28' WHERE CODICE='ART001'"));
    esegui(QStringLiteral("UPDATE ANAMAG SET DESCRIZIONE1=NULL, DATACREAZIONE='1999-12-31' WHERE CODICE='ART002'"));

    fw::Transaction letture(db.get());
    fw::Query ditta(db.get(), &letture);
    ditta.sql().setText(QStringLiteral("SELECT CODICE, DESCRIZIONE1, DATACREAZIONE, CAST(1.5 AS DOUBLE PRECISION) AS SOMMA "
                                       "FROM ANAMAG WHERE CODICE IN ('ART001', 'ART002') ORDER BY CODICE"));
    fw::Query scratch(&locale.database(), &locale.transaction());
    scratch.sql().setText(QStringLiteral("SELECT * FROM T ORDER BY CODICE"));
    struct Caso {
        const char* nome;
        fw::Query* risposta;
    };
    for (const Caso& c : {Caso{"company answer", &ditta}, Caso{"scratch answer", &scratch}}) {
        SCOPED_TRACE(c.nome);
        c.risposta->open();
        const QList<QStringList> attese = righe(*c.risposta);
        ASSERT_EQ(attese.size(), 2);
        EXPECT_EQ(attese[0][1], testo);
        TCatene(*form).SalvaRisposta(*c.risposta, QStringLiteral("RSUCC0703"));
        EXPECT_EQ(righe(QStringLiteral("SELECT * FROM RSUCC0703 ORDER BY CODICE")), attese);
        EXPECT_EQ(righe(QStringLiteral("SELECT EXTRACT(YEAR FROM DATACREAZIONE), EXTRACT(DAY FROM DATACREAZIONE) "
                                       "FROM RSUCC0703 WHERE CODICE='ART001'")),
                  (QList<QStringList>{{QStringLiteral("2026"), QStringLiteral("28")}}));
        c.risposta->close();
    }
}

TEST_F(Catene, LeftJoinAnswerWithNullsIsStored)
{
    esegui(QStringLiteral("UPDATE ANAMAG SET FORNITORE='C001' WHERE CODICE='ART001'"));
    soloVisibili({QStringLiteral("CODICE")});
    form->Dialoghi.AggiungiTabella = [](TRigheDefinizione& n, const QString&) {
        n << R(0, QStringLiteral("CLIENTI = A"), Mostra::LeftJoin) << R(0, QStringLiteral("A.CODICE"), Mostra::Coppia, QStringLiteral("FORNITORE"))
          << R(0, QStringLiteral("A.RAGSOC"), Mostra::Visibile);
        return true;
    };
    form->ButtonAggiungiTClick();
    comando(QStringLiteral("PassaSuccessiva"));
    ASSERT_EQ(form->LivelloCatena, 1) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ordinate(righe(QStringLiteral("SELECT * FROM RSUCC0700"))),
              ordinate(righe(QStringLiteral("SELECT M.CODICE, C.RAGSOC FROM ANAMAG M LEFT JOIN CLIENTI C ON C.CODICE=M.FORNITORE"))));
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM RSUCC0700 WHERE RAGSOC IS NULL")).size(), 4);
    esegui(QStringLiteral("UPDATE ANAMAG SET FORNITORE=NULL"));
}

TEST_F(Catene, UnionPartsAddRunAndRemove)
{
    // No shown field: refused, nothing changes.
    form->ButtonDeselezionaTuttoClick();
    const TRigheDefinizione vuota = definizioneCorrente();
    comando(QStringLiteral("QueryAffiancata"));
    ASSERT_EQ(messaggi->texts(), QStringList{QStringLiteral("Selezionare almeno un campo da visualizzare!")});
    EXPECT_EQ(messaggi->boxes.last().icon, fw::ui::Icon::Warning);
    EXPECT_EQ(definizioneCorrente(), vuota);
    EXPECT_FALSE(form->Union);

    // Two parts, each with its own condition; UNION commands need no history mode.
    form->ModalitaStorico = false;
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE1")});
    condizione(QStringLiteral("CODIVA"), QStringLiteral("(CODIVA=4)"));
    comando(QStringLiteral("QueryAffiancata"));
    EXPECT_TRUE(form->Union);
    EXPECT_TRUE(form->Bloccata) << "the first part is closed with a lock row made for the union";
    TRigheDefinizione d = definizioneCorrente();
    const int n = tabella->fieldCount();
    ASSERT_EQ(d.size(), 2 * n + 3);
    EXPECT_EQ(d[n], R(n + 1, QStringLiteral("QUERY BLOCCATA"), Mostra::Blocco, QStringLiteral("UNION")));
    EXPECT_EQ(d[n + 1], R(n + 2, QStringLiteral("ANAMAG"), Mostra::LeftJoin, QStringLiteral("UNION")));
    EXPECT_EQ(d.last(), R(2 * n + 3, QStringLiteral("QUERY BLOCCATA"), Mostra::Blocco, QStringLiteral("UNION")));
    EXPECT_EQ(riga(QStringLiteral("CODICE")).Mostra, Mostra::VisibileUnion);
    // The second part: its own condition in place of the first one's.
    form->ModificaRighe([&] {
        for (form->TabIntTmp->first(); !form->TabIntTmp->eof(); form->TabIntTmp->next())
            if (form->TabIntTmp->fieldByName(QStringLiteral("Numero"))->asInteger() > n + 2
                && form->TabIntTmp->fieldByName(QStringLiteral("Nome"))->asString() == QLatin1String("CODIVA")) {
                form->TabIntTmp->edit();
                form->TabIntTmp->fieldByName(QStringLiteral("Condizione"))->setAsString(QStringLiteral("(XX.CODICE IN ('ART001', 'ART002'))"));
                form->TabIntTmp->post();
            }
    });
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    const QString a = QStringLiteral("SELECT CODICE, DESCRIZIONE1 FROM ANAMAG WHERE CODIVA=4");
    const QString b = QStringLiteral("SELECT CODICE, DESCRIZIONE1 FROM ANAMAG WHERE CODICE IN ('ART001', 'ART002')");
    const QList<QStringList> attese = righe(a + QStringLiteral(" UNION ") + b);
    ASSERT_GE(attese.size(), 2);
    EXPECT_LT(righe(a).size(), attese.size());
    EXPECT_LT(righe(b).size(), attese.size());
    EXPECT_EQ(ordinate(risposta()), ordinate(attese));

    // A third part, then its removal: two parts remain and still run as UNION.
    comando(QStringLiteral("QueryAffiancata"));
    const TRigheDefinizione treParti = definizioneCorrente();
    messaggi->clear();
    comando(QStringLiteral("TogliQueryAffiancata"));
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("Elimino l'ultima query affiancata?")});
    EXPECT_TRUE(form->Union);
    EXPECT_EQ(definizioneCorrente().size(), 2 * n + 3);
    EXPECT_LT(definizioneCorrente().size(), treParti.size());
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(ordinate(risposta()), ordinate(attese));

    // The last removal ends UNION mode: one part, shown fields back to 1,
    // and the query unlocked as it was before its first part was added.
    comando(QStringLiteral("TogliQueryAffiancata"));
    EXPECT_FALSE(form->Union);
    EXPECT_FALSE(form->Bloccata);
    d = definizioneCorrente();
    ASSERT_EQ(d.size(), n);
    EXPECT_NE(d.last().Mostra, Mostra::Blocco);
    EXPECT_EQ(riga(QStringLiteral("CODICE")).Mostra, Mostra::Visibile);
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(ordinate(risposta()), ordinate(righe(a)));
    // With no part left to remove the command does nothing.
    messaggi->clear();
    comando(QStringLiteral("TogliQueryAffiancata"));
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_EQ(definizioneCorrente(), d);

    // A query the person had locked keeps its lock row and its lock.
    const TRigaDefinizione lock = R(n + 1, QStringLiteral("QUERY BLOCCATA"), Mostra::Blocco);
    form->ModificaRighe([&] { ScriviRighe(*form->TabIntTmp, {lock}); });
    form->Bloccata = true;
    comando(QStringLiteral("QueryAffiancata"));
    ASSERT_TRUE(form->Union);
    comando(QStringLiteral("TogliQueryAffiancata"));
    EXPECT_TRUE(form->Bloccata);
    d = definizioneCorrente();
    ASSERT_EQ(d.size(), n + 1);
    EXPECT_EQ(d.last(), lock);
}

// A part is copied with its joins, without the chain markers, and the
// following-query marker stays last.
TEST_F(Catene, UnionPartOfAFollowingQueryKeepsJoinsAndSkipsMarkers)
{
    esegui(QStringLiteral("UPDATE ANAMAG SET FORNITORE='C002' WHERE CODICE='ART002'"));
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("FORNITORE")});
    comando(QStringLiteral("PassaSuccessiva"));
    ASSERT_EQ(form->LivelloCatena, 1);
    comando(QStringLiteral("PassaSuccessiva"));   // level 2 exists; level 1 now ends with its marker
    comando(QStringLiteral("PassaPrecedente"));
    ASSERT_EQ(form->LivelloCatena, 1);
    // A joined table goes after the marker.
    form->Dialoghi.AggiungiTabella = [](TRigheDefinizione& n, const QString&) {
        n << R(0, QStringLiteral("CLIENTI = A"), Mostra::LeftJoin) << R(0, QStringLiteral("A.CODICE"), Mostra::Coppia, QStringLiteral("FORNITORE"))
          << R(0, QStringLiteral("A.RAGSOC"), Mostra::Visibile);
        return true;
    };
    form->ButtonAggiungiTClick();
    ASSERT_NE(definizioneCorrente().last().Nome, TCatene::MarcatoreSuccessiva());

    comando(QStringLiteral("QueryAffiancata"));
    const TRigheDefinizione d = definizioneCorrente();
    EXPECT_EQ(d.last().Nome, TCatene::MarcatoreSuccessiva());
    int precedenti = 0, successive = 0, intestazioni = 0;
    for (const TRigaDefinizione& r : d) {
        if (r.Nome == TCatene::MarcatorePrecedente()) ++precedenti;
        if (r.Nome == TCatene::MarcatoreSuccessiva()) ++successive;
        if (r.Nome == QLatin1String("CLIENTI = A")) ++intestazioni;
    }
    EXPECT_EQ(precedenti, 1);
    EXPECT_EQ(successive, 1);
    EXPECT_EQ(intestazioni, 2);
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ordinate(risposta()),
              ordinate(righe(QStringLiteral("SELECT M.CODICE, M.FORNITORE, C.RAGSOC FROM ANAMAG M "
                                            "LEFT JOIN CLIENTI C ON C.CODICE=M.FORNITORE"))));
    // The marker still leads to the following query.
    form->Successiva1Click();
    EXPECT_EQ(form->LivelloCatena, 2);
    esegui(QStringLiteral("UPDATE ANAMAG SET FORNITORE=NULL"));
}

TEST_F(Catene, LinkedStoredQueryTableIsMadeOnceBeforeTheRun)
{
    // Stored query 5: the articles with VAT code 22, then a following query of it.
    esegui(QStringLiteral("INSERT INTO STOQUER (CODICE, Tabella, Percorso) VALUES (5, 'QCOLL5', '')"));
    esegui(QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA, CONDIZIONE) VALUES (0, 5, 1, 'CODICE', 1, NULL)"));
    esegui(QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA, CONDIZIONE) VALUES (0, 5, 2, 'CODIVA', 1, '(CODIVA=22)')"));
    esegui(QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA, CONDIZIONE) VALUES (0, 5, 3, 'QUERY SUCCESSIVA', 4, '9')"));
    esegui(QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA, CONDIZIONE) VALUES (2000, 9, 1, 'QUERY PRECEDENTE', 4, '5')"));
    esegui(QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA, CONDIZIONE) VALUES (2000, 9, 2, 'CODICE', 1, '(CODICE<>''ART003'')')"));
    // The main table's articles joined with the stored query's answer.
    soloVisibili({QStringLiteral("CODICE")});
    form->ModificaRighe([&] {
        ScriviRighe(*form->TabIntTmp, {R(90, TIBFQuerForm::NomeCollegata() + QStringLiteral(" = A"), Mostra::LeftJoin, QStringLiteral("0005")),
                                       R(91, QStringLiteral("A.CODICE"), Mostra::Coppia, QStringLiteral("CODICE")),
                                       R(92, QStringLiteral("A.CODICE"), Mostra::Visibile)});
    });
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_EQ(ordinate(righe(QStringLiteral("SELECT * FROM QCOLL5"))),
              ordinate(righe(QStringLiteral("SELECT CODICE FROM ANAMAG WHERE CODIVA=22 AND CODICE<>'ART003'"))));
    EXPECT_EQ(ordinate(risposta()),
              ordinate(righe(QStringLiteral("SELECT M.CODICE, Q.CODICE FROM ANAMAG M LEFT JOIN QCOLL5 Q ON Q.CODICE=M.CODICE"))));

    // An existing table is used as it is.
    esegui(QStringLiteral("INSERT INTO QCOLL5 (CODICE) VALUES ('MIO')"));
    EXPECT_TRUE(form->TestQueryCollegate());
    EXPECT_EQ(righe(QStringLiteral("SELECT * FROM QCOLL5 WHERE CODICE='MIO'")).size(), 1);

    // A stored query that cannot run stops the run with both messages.
    esegui(QStringLiteral("INSERT INTO STOQUER (CODICE, Tabella, Percorso) VALUES (6, 'QCOLL6', '')"));
    esegui(QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA, CONDIZIONE) VALUES (0, 6, 1, 'NONESISTE', 1, NULL)"));
    form->ModificaRighe([&] {
        ScriviRighe(*form->TabIntTmp, {R(95, TIBFQuerForm::NomeCollegata() + QStringLiteral(" = B"), Mostra::LeftJoin, QStringLiteral("6"))});
    });
    messaggi->clear();
    EXPECT_FALSE(form->ButtonEseguiInterrogazioneClick());
    EXPECT_TRUE(messaggi->texts().endsWith(QStringLiteral("Errore di esecuzione query collegate")));
    EXPECT_TRUE(messaggi->texts().contains(QStringLiteral("Errore in esecuzione della query collegata")));
    EXPECT_FALSE(esiste(QStringLiteral("QCOLL6")));
}

TEST_F(Catene, LinkedStoredQueryWithAComputedColumnIsStored)
{
    // The stored query's answer is a local scratch table of its own engine:
    // it is stored before that engine and its scratch table go away.
    esegui(QStringLiteral("INSERT INTO STOQUER (CODICE, Tabella, Percorso) VALUES (7, 'QCOLL7', '')"));
    esegui(QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA, CONDIZIONE) VALUES (0, 7, 1, 'CODICE', 1, NULL)"));
    esegui(QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA, CONDIZIONE) VALUES (0, 7, 2, 'CODIVA', 1, "
                          "'(CALC INTERODGX(CODIVA) AS INTIVA)')"));
    soloVisibili({QStringLiteral("CODICE")});
    form->ModificaRighe([&] {
        ScriviRighe(*form->TabIntTmp, {R(90, TIBFQuerForm::NomeCollegata() + QStringLiteral(" = A"), Mostra::LeftJoin, QStringLiteral("7")),
                                       R(91, QStringLiteral("A.CODICE"), Mostra::Coppia, QStringLiteral("CODICE")),
                                       R(92, QStringLiteral("A.INTIVA"), Mostra::Visibile)});
    });
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ordinate(righe(QStringLiteral("SELECT CODICE, CAST(INTIVA AS INTEGER) FROM QCOLL7"))),
              ordinate(righe(QStringLiteral("SELECT CODICE, CAST(CODIVA AS INTEGER) FROM ANAMAG"))));
    EXPECT_EQ(ordinate(risposta()), ordinate(righe(QStringLiteral("SELECT CODICE, CAST(CODIVA AS DOUBLE PRECISION) FROM ANAMAG"))));
}

TEST_F(Catene, AnswerWithAComputedColumnIsStoredAndReadByTheFollowingQuery)
{
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("CODIVA")});
    condizione(QStringLiteral("CODIVA"), QStringLiteral("(CALC INTERODGX(CODIVA) AS INTIVA)"));
    comando(QStringLiteral("PassaSuccessiva"));
    ASSERT_EQ(form->LivelloCatena, 1) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(ordinate(righe(QStringLiteral("SELECT CODICE, CAST(INTIVA AS INTEGER) FROM RSUCC0700"))),
              ordinate(righe(QStringLiteral("SELECT CODICE, CAST(CODIVA AS INTEGER) FROM ANAMAG"))));
    EXPECT_TRUE(definizioneCorrente().contains(R(4, QStringLiteral("INTIVA"), Mostra::Visibile)));
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(risposta().size(), righe(QStringLiteral("SELECT CODICE FROM ANAMAG")).size());

    // Back and forward again: the level-0 answer is local again and is stored again.
    comando(QStringLiteral("PassaPrecedente"));
    ASSERT_EQ(form->LivelloCatena, 0);
    messaggi->clear();
    form->Dialoghi.ElabAvanzate = [] { return QStringLiteral("PassaSuccessiva"); };
    form->Successiva1Click();
    ASSERT_EQ(form->LivelloCatena, 1) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(risposta().size(), righe(QStringLiteral("SELECT CODICE FROM ANAMAG")).size());
}

// The following query's stored rows are rewritten through the form's own
// definition: a failing write gives the form its definition back.
TEST_F(Catene, FailingRewriteOfTheFollowingQueryKeepsTheFormsDefinition)
{
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("UDM")});
    comando(QStringLiteral("PassaSuccessiva"));
    ASSERT_EQ(form->LivelloCatena, 1);
    const double codice = form->CodiceQuerySucc;
    comando(QStringLiteral("PassaPrecedente"));
    ASSERT_EQ(form->LivelloCatena, 0);
    vaiA(QStringLiteral("UDM"));
    form->DBGrid1KeyUp(Qt::Key_F3);
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    const TRigheDefinizione base = definizioneCorrente();
    const QString chiave = QStringLiteral(" WHERE CODICE1=2000 AND CODICE2=") + QString::number(codice);
    const QList<QStringList> salvate = righe(QStringLiteral("SELECT NUMERO, NOME, MOSTRA, CONDIZIONE FROM STOINT") + chiave);

    // Another user holds the stored rows.
    fw::Transaction blocco(db.get());
    db->executeImmediate(QStringLiteral("UPDATE STOINT SET NOME=NOME") + chiave, &blocco);
    EXPECT_THROW(form->ModificaStoQuerySucc(codice), fw::DbError);
    blocco.rollback();

    EXPECT_EQ(definizioneCorrente(), base);
    EXPECT_EQ(righe(QStringLiteral("SELECT NUMERO, NOME, MOSTRA, CONDIZIONE FROM STOINT") + chiave), salvate);
}

// The new following query's definition goes through the form: when it cannot
// be stored the form is back on its own query, not on the unsaved new one.
TEST_F(Catene, FailingStoreOfANewFollowingQueryKeepsTheCurrentQuery)
{
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("UDM")});
    const TRigheDefinizione base = definizioneCorrente();
    // Another user is writing the code the new following query takes.
    fw::Transaction blocco(db.get());
    db->executeImmediate(QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA) VALUES (2000, 1, 1, 'X', 1)"), &blocco);
    EXPECT_THROW(form->PassaAQuerySuccessiva(), fw::DbError);
    blocco.rollback();

    EXPECT_EQ(form->LivelloCatena, 0);
    const TRigheDefinizione d = definizioneCorrente();
    ASSERT_FALSE(d.isEmpty());
    EXPECT_NE(d.first().Nome, TCatene::MarcatorePrecedente());
    EXPECT_EQ(d.size(), base.size() + 1);   // with its marker
    EXPECT_EQ(d.last().Nome, TCatene::MarcatoreSuccessiva());
}

// "Annulla" while a local answer is copied into the chained table: no
// half-filled table is left for the next step to read.
TEST_F(Catene, AnnullaLeavesNoChainedTable)
{
    fw::platform::LocalTable locale(cartella->file(QStringLiteral("R02.DB")));
    locale.createTable({{QStringLiteral("CODICE"), fw::FieldType::String, 20, 0, true}});
    ASSERT_TRUE(locale.openExclusive());
    for (const char* c : {"A", "B", "C"}) locale.table().appendRecord({QString::fromLatin1(c)});
    locale.transaction().commitRetaining();
    fw::Query scratch(&locale.database(), &locale.transaction());
    scratch.sql().setText(QStringLiteral("SELECT * FROM T ORDER BY CODICE"));
    scratch.open();
    fw::ui::ProgressRecorder avanzamento;
    avanzamento.annullaAlPasso = 2;
    EXPECT_FALSE(TCatene(*form).SalvaRisposta(scratch, QStringLiteral("RSUCC0704")));
    EXPECT_EQ(avanzamento.testi, QStringList{QStringLiteral("Salvataggio della risposta in corso...")});
    EXPECT_TRUE(righe(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='RSUCC0704'")).isEmpty());
    scratch.close();
}

// A base query whose following query has side-by-side (UNION) parts: a change
// at level 0 that takes away a field one of the parts shows is refused, and
// both stored definitions stay as they were; a field no part uses may go.
TEST_F(Catene, ChangeRemovingAFieldOfAFollowingUnionQueryIsRefused)
{
    const QString rifiuto = rifiutoModifiche();
    struct Caso {
        const char* nome;
        QString nascostoPrima;               // hidden at level 1 before the parts are made (empty: none)
        QList<QPair<QString, int>> seconda;  // then the second part's own roles of these fields
        QString tolto;                       // the field hidden at level 0
        bool rifiutato;
    };
    const Caso casi[] = {
        {"shown in every part", QString(), {}, QStringLiteral("DESCRIZIONE1"), true},
        // Parts that show different fields: DESCRIZIONE1 in the first, UDM in the second.
        {"shown in the first part only", QStringLiteral("UDM"),
         {{QStringLiteral("UDM"), Mostra::Visibile}, {QStringLiteral("DESCRIZIONE1"), Mostra::Nascosto}},
         QStringLiteral("DESCRIZIONE1"), true},
        {"shown in the second part only", QStringLiteral("UDM"),
         {{QStringLiteral("UDM"), Mostra::Visibile}, {QStringLiteral("DESCRIZIONE1"), Mostra::Nascosto}},
         QStringLiteral("UDM"), true},
        {"used by no part", QStringLiteral("UDM"), {}, QStringLiteral("UDM"), false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        for (const char* t : {"STOINT", "STOASP"}) esegui(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        apri(QStringLiteral("ANAMAG"));
        apriStorico();
        // The lock as a person sets it: "Blocca Query", tick, OK.
        InstallaDialoghiTabelle(*form, [](QDialog& d) {
            if (auto* b = dynamic_cast<TBloccaQForm*>(&d)) {
                b->CheckQueryBloccata->click();
                b->OKBtn->click();
            }
        });
        soloVisibili({QStringLiteral("CODICE"), QStringLiteral("DESCRIZIONE1"), QStringLiteral("UDM")});
        form->SalvaInterrogazioneSuStorico(1, 7);

        // Level 1: locked, a second part beside the first, closed (stored).
        comando(QStringLiteral("PassaSuccessiva"));
        ASSERT_EQ(form->LivelloCatena, 1) << messaggi->texts().join(QLatin1Char('|')).toStdString();
        const double codice = form->CodiceQuerySucc;
        if (!c.nascostoPrima.isEmpty()) commuta({c.nascostoPrima});
        comando(QStringLiteral("BloccaQuery"));
        ASSERT_TRUE(form->Bloccata);
        comando(QStringLiteral("QueryAffiancata"));
        ASSERT_TRUE(form->Union);
        form->ModificaRighe([&] {
            for (const auto& [nome, mostra] : c.seconda) {
                int visti = 0;
                for (form->TabIntTmp->first(); !form->TabIntTmp->eof(); form->TabIntTmp->next())
                    if (form->TabIntTmp->fieldByName(QStringLiteral("Nome"))->asString() == nome && ++visti == 2) {
                        form->TabIntTmp->edit();
                        form->TabIntTmp->fieldByName(QStringLiteral("Mostra"))->setAsInteger(mostra);
                        form->TabIntTmp->post();
                    }
            }
        });
        ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
        form->ButtonRitornaQueryClick();
        messaggi->clear();
        EXPECT_FALSE(form->ButtonChiudiClick());   // stored, back to level 0
        ASSERT_EQ(form->LivelloCatena, 0);
        const QList<QStringList> base = stored(1, 7), successiva = stored(2000, codice);
        ASSERT_TRUE(std::any_of(successiva.begin(), successiva.end(), [](const QStringList& r) {
            return r.value(2) == QLatin1String("9") && r.value(3) == QLatin1String("UNION");
        }));

        // Level 0: the field goes, then F12.
        commuta({c.tolto});
        messaggi->clear();
        form->Successiva1Click();
        if (c.rifiutato) {
            EXPECT_TRUE(messaggi->texts().contains(rifiuto)) << messaggi->texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(form->LivelloCatena, 0);
            EXPECT_EQ(riga(c.tolto).Mostra, Mostra::Visibile);   // the stored query is back
            EXPECT_EQ(stored(1, 7), base);
            EXPECT_EQ(stored(2000, codice), successiva);
            // The chain still runs.
            form->Successiva1Click();
            ASSERT_EQ(form->LivelloCatena, 1) << messaggi->texts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(form->ButtonEseguiInterrogazioneClick()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
        } else {
            EXPECT_FALSE(messaggi->texts().contains(rifiuto));
            EXPECT_EQ(form->LivelloCatena, 1);
            EXPECT_TRUE(form->ButtonEseguiInterrogazioneClick()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
        }
    }
}

// A base query whose following query joins a table: closing after a change
// at level 0 checks every UNION part, also those after a part with a joined
// table, and a field that a join of the following query is made on cannot go
// even when no part shows it. A field that nothing uses may go.
TEST_F(Catene, ClosingChecksEveryPartAndTheJoinKeysOfTheFollowingQuery)
{
    const QString rifiuto = rifiutoModifiche();
    const QString codice = QStringLiteral("CODICE"), descrizione = QStringLiteral("DESCRIZIONE1"),
                  udm = QStringLiteral("UDM"), fornitore = QStringLiteral("FORNITORE");
    // The following query over RSUCC0700: part 1 shows CODICE and the joined
    // article's description, part 2 CODICE and UDM.
    const TRigheDefinizione dueParti = {
        R(0, codice, Mostra::VisibileUnion), R(0, descrizione, Mostra::Nascosto), R(0, udm, Mostra::Nascosto),
        R(0, fornitore, Mostra::Nascosto), R(0, QStringLiteral("ANAMAG = B"), Mostra::LeftJoin),
        R(0, QStringLiteral("B.CODICE"), Mostra::Coppia, codice), R(0, QStringLiteral("B.DESCRIZIONE1"), Mostra::VisibileUnion),
        R(0, QStringLiteral("QUERY BLOCCATA"), Mostra::Blocco, QStringLiteral("UNION")),
        R(0, QStringLiteral("RSUCC0700"), Mostra::LeftJoin, QStringLiteral("UNION")),
        R(0, codice, Mostra::Visibile), R(0, descrizione, Mostra::Nascosto), R(0, udm, Mostra::Visibile),
        R(0, fornitore, Mostra::Nascosto), R(0, QStringLiteral("QUERY BLOCCATA"), Mostra::Blocco, QStringLiteral("UNION"))};
    // One part, joined to the suppliers on FORNITORE, which it does not show.
    const TRigheDefinizione chiave = {
        R(0, codice, Mostra::Visibile), R(0, descrizione, Mostra::Visibile), R(0, udm, Mostra::Nascosto),
        R(0, fornitore, Mostra::Nascosto), R(0, QStringLiteral("CLIENTI = A"), Mostra::LeftJoin),
        R(0, QStringLiteral("A.CODICE"), Mostra::Coppia, fornitore), R(0, QStringLiteral("A.RAGSOC"), Mostra::Visibile)};
    struct Caso {
        const char* nome;
        const TRigheDefinizione& successiva;
        QString tolto;   // the field hidden at level 0
        bool rifiutato;
    };
    const Caso casi[] = {
        {"shown by the part after a joined table", dueParti, udm, true},
        {"join key of the following query", chiave, fornitore, true},
        {"used by no part", dueParti, fornitore, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        for (const char* t : {"STOINT", "STOASP"}) esegui(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        apri(QStringLiteral("ANAMAG"));
        apriStorico();
        soloVisibili({codice, descrizione, udm, fornitore});
        form->SalvaInterrogazioneSuStorico(1, 7);
        comando(QStringLiteral("PassaSuccessiva"));
        ASSERT_EQ(form->LivelloCatena, 1) << messaggi->texts().join(QLatin1Char('|')).toStdString();
        const double succ = form->CodiceQuerySucc;
        // The following query as the person made it, stored by closing it.
        form->ModificaRighe([&] {
            TRigheDefinizione d{LeggiRighe(*form->TabIntTmp).first()};   // QUERY PRECEDENTE
            for (TRigaDefinizione r : c.successiva) {
                r.Numero = NumeroSuccessivo(d);
                d << r;
            }
            form->TabIntTmp->EmptyData();
            ScriviRighe(*form->TabIntTmp, d);
        });
        form->Union = form->Bloccata = &c.successiva == &dueParti;
        ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
        form->ButtonRitornaQueryClick();
        EXPECT_FALSE(form->ButtonChiudiClick());
        ASSERT_EQ(form->LivelloCatena, 0);
        const QList<QStringList> base = stored(1, 7), successiva = stored(2000, succ);

        // Level 0: the field goes, then "Chiudi".
        commuta({c.tolto});
        messaggi->clear();
        const bool chiusa = form->ButtonChiudiClick();
        if (c.rifiutato) {
            EXPECT_FALSE(chiusa);
            EXPECT_TRUE(messaggi->texts().contains(rifiuto)) << messaggi->texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(riga(c.tolto).Mostra, Mostra::Visibile);   // the stored query is back
            EXPECT_EQ(stored(1, 7), base);
            EXPECT_EQ(stored(2000, succ), successiva);
        } else {
            EXPECT_TRUE(chiusa);
            EXPECT_FALSE(messaggi->texts().contains(rifiuto));
            EXPECT_NE(stored(1, 7), base);
        }
        // Either way the chain still runs.
        form->Successiva1Click();
        ASSERT_EQ(form->LivelloCatena, 1) << messaggi->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(form->ButtonEseguiInterrogazioneClick()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    }
}
