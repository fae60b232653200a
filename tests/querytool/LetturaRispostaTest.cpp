// How the query tool reads its answer again (prints, chart, count, export)
// when the grid has read only its first rows: the same rows as the answer,
// whatever others committed since it was run, counted whatever its columns,
// and never read into the grid's dataset.
#include "QueryForm.h"
#include "querytool/engine/LetturaInAvanti.h"
#include "querytool/export/EsportaTesto.h"
#include "querytool/print/GenTabSt.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Win1252.h"
#include "fw/ui/Avanzamento.h"
#include <QFile>
#include <algorithm>

namespace {

// Keeps the total of every piece of work begun, in order.
class Totali : public fw::ui::ProgressService {
public:
    Totali() : m_prima(fw::ui::Avanzamento::current()) { fw::ui::Avanzamento::install(this); }
    ~Totali() override { fw::ui::Avanzamento::install(m_prima == this ? nullptr : m_prima); }
    void inizio(const QString& testo, qint64 totale) override { lavori << std::pair{testo, totale}; }
    bool passo(qint64) override { return true; }
    void fine() override {}
    QList<std::pair<QString, qint64>> lavori;
private:
    fw::ui::ProgressService* m_prima;
};

class LetturaRisposta : public querytest::QueryForm {
protected:
    void SetUp() override
    {
        QueryDb::SetUp();
        vecchia = fw::platform::programFolder();
        fw::platform::setProgramFolder(cartella->path());   // quindal.ini of the text print
        esegui(QStringLiteral("RECREATE TABLE RILETTA (CODICE INTEGER, NOME VARCHAR(10), QTA INTEGER)"));
        esegui(QStringLiteral("RECREATE TABLE RILETTA2 (CODICE INTEGER, DESCR VARCHAR(10))"));
        for (int i = 1; i <= 6; ++i) {
            esegui(QStringLiteral("INSERT INTO RILETTA VALUES (%1, 'r%1', %2)").arg(i).arg(i % 3));
            esegui(QStringLiteral("INSERT INTO RILETTA2 VALUES (%1, 'd%1')").arg(i % 4));
        }
        apri(QStringLiteral("RILETTA"));
    }
    void TearDown() override
    {
        QueryForm::TearDown();
        fw::platform::setProgramFolder(vecchia);
    }
    // A statement run by another user on a connection of its own, committed.
    void altroUtente(const QStringList& Istruzioni)
    {
        fw::Database altro(file);
        altro.connect();
        fw::Transaction t(&altro);
        for (const QString& s : Istruzioni) altro.executeImmediate(s, &t);
        t.commit();
        altro.disconnect();
    }
    static QStringList ordinate(QList<QStringList> r)
    {
        QStringList out;
        for (const QStringList& l : r) out << l.join(QLatin1Char('|'));
        std::sort(out.begin(), out.end());
        return out;
    }
    QString vecchia;
};

// The text print's lines (RIGHET), in page and line order.
QStringList righeStampa(TGenTabStForm& Tab)
{
    fw::Query q(&Tab.RigheT.database(), &Tab.RigheT.transaction());
    q.sql().setText(QStringLiteral("SELECT \"Descrizione\" FROM T ORDER BY \"NumeroPagina\", \"NumeroRiga\""));
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) out << q.field(0)->asString();
    return out;
}

QString leggiFile(const QString& Nome)
{
    QFile f(Nome);
    return f.open(QIODevice::ReadOnly) ? fw::fromWin1252(f.readAll()) : QString();
}

} // namespace

// Another user renames row 1 and deletes row 2 after the answer was run: the
// grid goes on showing the answer, and so do every re-read of it, the count,
// the text print and the text export. Running the answer again shows the change.
TEST_F(LetturaRisposta, LeRiletturaVedonoLaRispostaNonIlDatabaseDiOra)
{
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("NOME")});
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    fw::Query& risposta = *form->TabRispTmp;
    ASSERT_FALSE(risposta.allFetched());
    ASSERT_EQ(risposta.field(1)->asString(), QStringLiteral("r1"));

    altroUtente({QStringLiteral("UPDATE RILETTA SET NOME = 'nuovo' WHERE CODICE = 1"),
                 QStringLiteral("DELETE FROM RILETTA WHERE CODICE = 2")});

    QStringList attese;
    for (int i = 1; i <= 6; ++i) attese << QStringLiteral("%1|r%1").arg(i);
    {
        const std::unique_ptr<fw::Query> avanti = LetturaInAvanti(risposta);
        ASSERT_TRUE(avanti);
        EXPECT_EQ(ordinate(righe(*avanti)), attese);
    }
    EXPECT_EQ(ContaRighe(risposta), 6);

    auto tab = GeneraTabelleTesto(risposta, {{0, 6}, {1, 10}}, cartella->file(QStringLiteral("lavoro")),
                                  QStringLiteral("DEMO"), QString(), QString(), {});
    ASSERT_TRUE(tab);
    const QStringList stampa = righeStampa(*tab);
    tab.reset();
    EXPECT_TRUE(stampa.contains(QStringLiteral("|1     |r1        |")));
    EXPECT_TRUE(stampa.contains(QStringLiteral("|2     |r2        |")));
    EXPECT_FALSE(stampa.join(QLatin1Char('\n')).contains(QStringLiteral("nuovo")));

    const QString testo = cartella->file(QStringLiteral("RILETTA.TXT"));
    ASSERT_TRUE(EsportaRispostaTesto(risposta, testo, {}));
    const QString esportato = leggiFile(testo);
    EXPECT_TRUE(esportato.contains(QStringLiteral("\r\n1;r1;\r\n")));
    EXPECT_TRUE(esportato.contains(QStringLiteral("\r\n2;r2;\r\n")));
    EXPECT_FALSE(esportato.contains(QStringLiteral("nuovo")));

    EXPECT_FALSE(risposta.allFetched());
    EXPECT_EQ(ordinate(righe(risposta)), attese);   // the grid reads on: the same rows

    form->ButtonRitornaQueryClick();
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(ordinate(righe(*form->TabRispTmp)),
              (QStringList{"1|nuovo", "3|r3", "4|r4", "5|r5", "6|r6"}));
}

// The count of an answer not read whole, for statements whose columns cannot
// stand as a derived table's (names repeated by a join, formulas without a
// name) and the other shapes the engine writes; the answer stays unread.
TEST_F(LetturaRisposta, ContaOgniRisposta)
{
    const struct {
        const char* nome;
        const char* select;
        qint64 righe;
    } casi[] = {
        {"join con campi omonimi",
         "SELECT XX.CODICE, A.CODICE, XX.NOME FROM \"RILETTA\" XX LEFT JOIN \"RILETTA2\" A ON (A.CODICE=XX.CODICE)", 8},
        {"formula senza nome", "SELECT XX.CODICE, (XX.QTA * 2) FROM \"RILETTA\" XX", 6},
        {"formula con nome e raggruppamento",
         "SELECT XX.QTA, (COUNT(*)) AS N, (SUM(XX.CODICE)) FROM \"RILETTA\" XX GROUP BY XX.QTA", 3},
        {"union", "SELECT XX.CODICE FROM \"RILETTA\" XX UNION SELECT XX.CODICE FROM \"RILETTA2\" XX", 7},
        {"ordinata decrescente", "SELECT XX.NOME, XX.NOME FROM \"RILETTA\" XX ORDER BY 1 DESCENDING", 6},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        fw::Query q(db.get(), tr.get());
        q.sql().setText(QString::fromUtf8(c.select));
        q.open();
        ASSERT_FALSE(q.allFetched());
        EXPECT_EQ(ContaRighe(q), c.righe);
        EXPECT_FALSE(q.allFetched());
        EXPECT_EQ(q.recNo(), 1);
        EXPECT_EQ(q.recordCount(), c.righe);   // the same answer read whole
    }
}

// The boxes of the text print and of the text export know the answer's size
// (their percentage moves) though the grid has read only its first rows; the
// export reads the answer on a cursor of its own and writes what the answer
// read whole gives.
TEST_F(LetturaRisposta, StampaEdEsportazioneConPercentuale)
{
    fw::Query q(db.get(), tr.get());
    q.sql().setText(QStringLiteral("SELECT XX.CODICE, A.CODICE, (XX.QTA * 2) FROM \"RILETTA\" XX "
                                   "LEFT JOIN \"RILETTA2\" A ON (A.CODICE=XX.CODICE) ORDER BY 1, 2"));
    q.open();
    ASSERT_FALSE(q.allFetched());
    const QString avanti = cartella->file(QStringLiteral("AVANTI.TXT")), intera = cartella->file(QStringLiteral("INTERA.TXT"));
    {
        Totali totali;
        auto tab = GeneraTabelleTesto(q, {{0, 6}, {1, 6}, {2, 6}}, cartella->file(QStringLiteral("lavoro")),
                                      QStringLiteral("DEMO"), QString(), QString(), {});
        ASSERT_TRUE(tab);
        tab.reset();
        ASSERT_TRUE(EsportaRispostaTesto(q, avanti, {}));
        EXPECT_EQ(totali.lavori, (QList<std::pair<QString, qint64>>{{"Preparazione della stampa in corso...", 8},
                                                                      {"Esportazione in corso...", 8}}));
    }
    EXPECT_FALSE(q.allFetched());
    EXPECT_EQ(q.recNo(), 1);
    q.last();
    ASSERT_TRUE(EsportaRispostaTesto(q, intera, {}));
    const QString testo = leggiFile(avanti);
    EXPECT_EQ(testo, leggiFile(intera));
    EXPECT_EQ(testo.count(QStringLiteral("\r\n")), 9);   // the heading and 8 rows
}
