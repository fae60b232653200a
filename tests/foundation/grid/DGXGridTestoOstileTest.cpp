// Hostile search texts through the grid's search SQL, run on a real table:
// no statement fails because of the text, none changes meaning (a text that
// matches nothing finds nothing), and the stored row is found.
#include "GridFixture.h"
#include "foundation/grid/DGXGridSQL.h"

using namespace gridtest;

namespace {

// Apostrophe, acute accent, accented letters, euro, double quote, comment
// and statement marks, tab, trailing backslash.
const QString kOstile = QStringLiteral("L'\u00b4\u00e0\u20ac\"--;/*\t*/ x\\");

class GridTestoOstile : public GridDb {
protected:
    // Every NOME the statement selects, in order.
    QStringList nomi(const QStringList& righeSql)
    {
        QStringList out;
        for (const QVariantList& r : righe(righeSql.join(QLatin1Char('\n')))) out << r[0].toString();
        return out;
    }
};

} // namespace

TEST_F(GridTestoOstile, SearchTextsNeitherBreakNorWidenTheStatement)
{
    // The system stores texts with the apostrophe turned into the acute accent.
    const QString salvato = QString(kOstile).replace(QLatin1Char('\''), QChar(0x00B4));
    esegui(QStringLiteral("INSERT INTO GRIGLIA (DITTA, CODICE, NOME) VALUES ('Z', '900', '")
           + QString(salvato).replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("')"));

    const QStringList iniziale{QStringLiteral("SELECT NOME FROM \"GRIGLIA\""), QStringLiteral("where (DITTA<>'X')")};
    struct Caso {
        const char* nome;
        QString testo;
        int tipo;          // 0 ">=", 1 contains, 2 begins with
        bool upper;
        QStringList attesi;
    };
    const QString meta = kOstile.mid(3, 9);   // from the accented letter on
    // The server upper-cases only plain letters in this schema's texts, so
    // the upper-case searches use the corpus less its accented letter.
    const QString metaPiana = kOstile.mid(4, 8);
    const QString inizioPiano = kOstile.left(3);
    const std::vector<Caso> casi = {
        {"begins with", kOstile, 2, false, {salvato}},
        {"begins with, upper", inizioPiano, 2, true, {salvato}},
        {"contains", meta, 1, false, {salvato}},
        {"contains, upper", metaPiana, 1, true, {salvato}},
        {"begins with, no such text", kOstile + QStringLiteral("' OR '1'='1"), 2, false, {}},
        {"contains, a lone quote and comment", QStringLiteral("'--"), 1, false, {}},
        {"greater or equal", kOstile, 0, false, {salvato}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        TRichiestaRicerca r;
        r.SQLIniziale = iniziale;
        r.Espressione = QStringLiteral("NOME");
        r.Classe = TClasseCampo::Testo;
        r.Testo = c.testo;
        r.Upper = c.upper;
        r.TipoRicerca = c.tipo;
        r.TipoOrdinamento = 1;
        r.OrderBy = true;
        r.CampoNelRisultato = [](const QString&) { return true; };
        const TRisultatoRicerca e = ComponiRicerca(r);
        ASSERT_TRUE(e.Esegui);
        QStringList trovati;
        ASSERT_NO_THROW(trovati = nomi(e.Righe)) << e.Righe.join(QLatin1Char('\n')).toStdString();
        if (c.tipo == 0) EXPECT_TRUE(trovati.contains(salvato));
        else EXPECT_EQ(trovati, c.attesi);
    }

    // The all-fields search with the same texts.
    QStringList trovati;
    const QStringList tutti = ComponiRicercaTuttiICampi(iniziale, {QStringLiteral("CODICE"), QStringLiteral("NOME")}, metaPiana);
    ASSERT_NO_THROW(trovati = nomi(tutti)) << tutti.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(trovati, QStringList{salvato});
    const QStringList nessuno = ComponiRicercaTuttiICampi(iniziale, {QStringLiteral("CODICE"), QStringLiteral("NOME")},
                                                          QStringLiteral("x') OR ('1'='1"));
    ASSERT_NO_THROW(trovati = nomi(nessuno)) << nessuno.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(trovati.isEmpty());
}
