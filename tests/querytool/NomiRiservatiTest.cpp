// Columns named like the server's reserved words (POSITION, VALUE, DATE):
// the answer, its conditions, the export to a table, the text print tables
// and a following query all run, and plain names stay written bare.
#include "QueryForm.h"
#include "querytool/engine/IBFquer.h"
#include "querytool/export/EsportaQuery.h"
#include "querytool/print/GenTabSt.h"
#include "querytool/print/StampaQuery.h"

using namespace querytest;

namespace {

class NomiRiservati : public QueryForm {
protected:
    void SetUp() override
    {
        QueryForm::SetUp();
        for (const char* t : {"STOINT", "STOASP", "STOQUER"}) esegui(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        esegui(QStringLiteral("RECREATE TABLE RISERVATI (CODICE INTEGER, \"POSITION\" INTEGER, \"VALUE\" DOUBLE PRECISION, "
                              "\"DATE\" DATE)"));
        esegui(QStringLiteral("INSERT INTO RISERVATI VALUES (1, 10, 1.5, '2026-01-01')"));
        esegui(QStringLiteral("INSERT INTO RISERVATI VALUES (2, 20, 2.5, '2026-01-02')"));
        esegui(QStringLiteral("INSERT INTO RISERVATI VALUES (3, 30, 3.5, NULL)"));
        if (tr->active()) tr->commit();
        apri(QStringLiteral("RISERVATI"));
        form->DirLavoro = cartella->path() + QStringLiteral("/lavoro/");
    }
    void TearDown() override
    {
        form.reset();
        tabella.reset();
        if (tr->active()) tr->commit();
        for (const char* t : {"\"VALUE\"", "RISERVATI"}) {
            try {
                esegui(QStringLiteral("DROP TABLE ") + QLatin1String(t));
            } catch (...) {
            }
        }
        QueryForm::TearDown();
    }
    void condizione(const QString& nome, const QString& testo)
    {
        vaiA(nome);
        form->scriviPerTest(testo);
    }
};

TEST_F(NomiRiservati, RispostaEsportazioneStampaECatena)
{
    // A condition typed on VALUE and a search text on POSITION.
    condizione(QStringLiteral("VALUE"), QStringLiteral("(VALUE>2)"));
    condizione(QStringLiteral("POSITION"), QStringLiteral("2"));
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick()) << messaggi->texts().join('|').toStdString();
    EXPECT_TRUE(messaggi->texts().isEmpty()) << messaggi->texts().join('|').toStdString();
    EXPECT_EQ(righe(*form->TabRispTmp), (QList<QStringList>{{"2", "20", "2,5", "02/01/2026"}}));
    const QString sql = form->TabRispTmp->sql().text();
    EXPECT_TRUE(sql.contains(QStringLiteral("XX.CODICE,"))) << sql.toStdString();   // a plain name stays bare
    EXPECT_TRUE(sql.contains(QStringLiteral("XX.\"POSITION\""))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QStringLiteral("(XX.\"VALUE\">2)"))) << sql.toStdString();

    // Exported to a table whose name is a reserved word too.
    ASSERT_TRUE(CreaCopiaTabellaExport(*form, QStringLiteral("IB"), QStringLiteral("value")))
        << messaggi->texts().join('|').toStdString();
    EXPECT_EQ(righe(QStringLiteral("SELECT CODICE, \"POSITION\" FROM \"VALUE\"")), (QList<QStringList>{{"2", "20"}}));

    // The text print tables read the answer again on a cursor of their own.
    auto tabelle = GeneraTabelleTesto(*form->TabRispTmp, ColonneStampate(*form, *form->TabRispTmp, 45), form->DirLavoro,
                                      QStringLiteral("DEMO"), QStringLiteral("Titolo"), QString(), {});
    ASSERT_TRUE(tabelle);
    fw::Query q(&tabelle->RigheT.database(), &tabelle->RigheT.transaction());
    q.sql().setText(QStringLiteral("SELECT \"Descrizione\" FROM T ORDER BY \"NumeroPagina\", \"NumeroRiga\""));
    q.open();
    const QList<QStringList> linee = righe(q);
    q.close();
    ASSERT_GT(linee.size(), 5);
    EXPECT_TRUE(linee[3].value(0).contains(QStringLiteral("POSITION"))) << linee[3].value(0).toStdString();
    EXPECT_TRUE(linee[5].value(0).startsWith(QStringLiteral("|2"))) << linee[5].value(0).toStdString();
    tabelle.reset();

    // A following query stores the answer and reads it back.
    form->ModalitaStorico = true;
    form->Codice1 = 1;
    form->Codice2 = 7;
    form->Utente = 7;
    form->Motore->Utente = 7;
    form->Dialoghi.ElabAvanzate = [] { return QStringLiteral("PassaSuccessiva"); };
    form->ButtonElabAvanzateClick();
    ASSERT_EQ(form->LivelloCatena, 1) << messaggi->texts().join('|').toStdString();
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick()) << messaggi->texts().join('|').toStdString();
    EXPECT_EQ(righe(*form->TabRispTmp).value(0).mid(0, 2), (QStringList{"2", "20"}));
    form->Dialoghi.ElabAvanzate = [] { return QStringLiteral("PassaPrecedente"); };
    form->ButtonElabAvanzateClick();
}

// A progressive sum ordered by a column named DATE.
TEST_F(NomiRiservati, SommaProgressivaOrdinataPerData)
{
    condizione(QStringLiteral("VALUE"), QStringLiteral("(CALC SOMMAPROG(VALUE, DATE) AS PROGR)"));
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick()) << messaggi->texts().join('|').toStdString();
    EXPECT_TRUE(messaggi->texts().isEmpty()) << messaggi->texts().join('|').toStdString();
    QStringList somme;
    for (const QStringList& r : righe(*form->TabRispTmp)) somme << r.value(0) + QLatin1Char(':') + r.value(4);
    // The row without a date first, then by date.
    EXPECT_EQ(somme, (QStringList{"3:3,5", "1:5", "2:7,5"}));
}

// Names as the statement writes them: reserved words and names that are no
// plain identifier quoted exactly, every other name as it is.
TEST(NomiSql, SoloQuelloCheServe)
{
    struct Caso {
        const char* nome;
        const char* atteso;
    };
    for (const Caso& k : {Caso{"CODICE", "XX.CODICE"}, Caso{"codice", "XX.codice"}, Caso{"B.PREZZO", "B.PREZZO"},
                          Caso{"POSITION", "XX.\"POSITION\""}, Caso{"B.VALUE", "B.\"VALUE\""},
                          Caso{"Date", "XX.\"Date\""}, Caso{"Prezzo netto", "XX.\"Prezzo netto\""},
                          Caso{"\"Set\"", "XX.\"Set\""}})
        EXPECT_EQ(TIBFQuerForm::CampoSql(QLatin1String(k.nome)), QLatin1String(k.atteso)) << k.nome;
    EXPECT_EQ(TIBFQuerForm::AggiungiAlias(QStringLiteral("(VALUE>2 AND 'VALUE'<>'')"), QStringLiteral("VALUE")),
              QStringLiteral("(XX.\"VALUE\">2 AND 'VALUE'<>'')"));
    EXPECT_EQ(TIBFQuerForm::AggiungiAlias(QStringLiteral("(CODICE>2)"), QStringLiteral("CODICE")), QStringLiteral("(XX.CODICE>2)"));
}

} // namespace
