#include "foundation/grid/DGXGridSQL.h"
#include <gtest/gtest.h>

namespace {

const QStringList kSenzaWhere{QStringLiteral("SELECT * FROM \"CLIENTI\"")};
const QStringList kConWhere{QStringLiteral("SELECT * FROM \"CLIENTI\""), QStringLiteral("where (PROVINCIA='MI')")};

TStatoOrdinamento singolo(const QString& campo, const QString& nome, int dir)
{
    TStatoOrdinamento s;
    s.Modo = 1;
    s.Singolo = {campo, nome, 0, dir};
    return s;
}

TStatoOrdinamento multi(std::initializer_list<TVoceOrdinamento> voci)
{
    TStatoOrdinamento s;
    s.Modo = 2;
    for (const auto& v : voci) s.Multi << v;
    return s;
}

struct Caso {
    const char* nome;
    TRichiestaRicerca r;
    QStringList attese;        // lines after the initial text
    bool esegui = true;
};

TRichiestaRicerca richiesta(QStringList iniziale, QString campo, TClasseCampo classe, QString testo, bool upper,
                            int tipo, int ordine)
{
    TRichiestaRicerca r;
    r.SQLIniziale = iniziale;
    r.Espressione = campo;
    r.Classe = classe;
    r.Testo = testo;
    r.Upper = upper;
    r.TipoRicerca = tipo;
    r.TipoOrdinamento = ordine;
    return r;
}

TEST(DGXGridSQL, SearchLinesForEveryBranch)
{
    std::vector<Caso> casi;
    casi.push_back({"upper text, no WHERE, ascending",
                    richiesta(kSenzaWhere, "NOME", TClasseCampo::Testo, "abc", true, 0, 1),
                    {"WHERE(UPPER(NOME) >= 'ABC')", "ORDER BY UPPER(NOME)"}});
    casi.push_back({"upper text, initial WHERE in lower case",
                    richiesta(kConWhere, "NOME", TClasseCampo::Testo, "abc", true, 0, 1),
                    {"AND(UPPER(NOME) >= 'ABC')", "ORDER BY UPPER(NOME)"}});
    casi.push_back({"contains without upper, descending",
                    richiesta(kSenzaWhere, "NOME", TClasseCampo::Testo, "ab", false, 1, 2),
                    {"WHERE(NOME LIKE '%ab%')", "ORDER BY NOME DESC"}});
    casi.push_back({"begins with, upper, descending",
                    richiesta(kSenzaWhere, "NOME", TClasseCampo::Testo, "ro", true, 2, 2),
                    {"WHERE(UPPER(NOME) LIKE 'RO%')", "ORDER BY UPPER(NOME) DESC"}});
    casi.push_back({"LIKE on a numeric field, no upper",
                    richiesta(kSenzaWhere, "QTA", TClasseCampo::Numerico, "5", true, 1, 1),
                    {"WHERE(QTA LIKE '%5%')", "ORDER BY QTA"}});
    casi.push_back({"apostrophe typed or pasted becomes the acute accent",
                    richiesta(kSenzaWhere, "NOME", TClasseCampo::Testo, "d'amico", true, 2, 1),
                    {QString::fromUtf8("WHERE(UPPER(NOME) LIKE 'D\u00B4AMICO%')"), "ORDER BY UPPER(NOME)"}});
    casi.push_back({"empty text: order only",
                    richiesta(kSenzaWhere, "NOME", TClasseCampo::Testo, "", true, 0, 2),
                    {"ORDER BY UPPER(NOME) DESC"}});
    casi.push_back({"no order chosen and nothing stored",
                    richiesta(kSenzaWhere, "NOME", TClasseCampo::Testo, "x", false, 0, 0), {"WHERE(NOME >= 'x')"}});
    {
        auto r = richiesta(kSenzaWhere, "DATA", TClasseCampo::Data, "", true, 2, 1);
        r.Data1 = "01/02/2024";
        r.Data2 = "29/02/2024";
        casi.push_back({"date range", r, {"WHERE(DATA >= '02/01/2024')AND(DATA <= '02/29/2024')", "ORDER BY DATA"}});
    }
    {
        auto r = richiesta(kSenzaWhere, "DATA", TClasseCampo::Data, "", true, 0, 0);
        r.Data1 = "01/02/2024";
        r.Data2 = "31/02/2024";
        casi.push_back({"unreadable second date is ignored", r, {"WHERE(DATA >= '02/01/2024')"}});
    }
    {
        auto r = richiesta(kSenzaWhere, "DATA", TClasseCampo::Data, "", true, 0, 1);
        r.Data1 = "31/02/2024";
        casi.push_back({"unreadable first date skips the search", r, {}, false});
        r.Data1 = "1/2/2024";
        casi.push_back({"short first date skips the search", r, {}, false});
        r.Data1.clear();
        r.Data2.clear();
        casi.push_back({"date column, both dates emptied: every row, in the chosen order", r, {"ORDER BY DATA"}});
        r.DataOra = true;
        casi.push_back({"date and time column, no first date: nothing runs", r, {}, false});
        r.Data1 = "01/02/2024";
        casi.push_back({"date and time column from a whole date", r, {"WHERE(DATA >= '02/01/2024')", "ORDER BY DATA"}});
    }
    {
        auto r = richiesta(kSenzaWhere, "NOME", TClasseCampo::Testo, "", true, 0, 0);
        r.Ordinamento = singolo("CODICE", "CLIENTI.CODICE", 2);
        casi.push_back({"stored single sort, upper", r, {"ORDER BY UPPER(CLIENTI.CODICE) DESC"}});
        r.Upper = false;
        casi.push_back({"stored single sort", r, {"ORDER BY CLIENTI.CODICE DESC"}});
        r.CampoNelRisultato = [](const QString& c) { return c != "CODICE"; };
        casi.push_back({"stale stored field: no order", r, {}});
    }
    {
        auto r = richiesta(kSenzaWhere, "NOME", TClasseCampo::Testo, "", true, 0, 0);
        r.Ordinamento = multi({{"CODICE", "CODICE", 0, 1}, {"VECCHIO", "VECCHIO", 1, 1}, {"NOME", "NOME", 2, 2}});
        r.CampoNelRisultato = [](const QString& c) { return c != "VECCHIO"; };
        casi.push_back({"stored multi sort, upper, stale entry skipped", r,
                        {"ORDER BY UPPER(CODICE)", ", UPPER(NOME) DESC"}});
        r.Upper = false;
        casi.push_back({"stored multi sort", r, {"ORDER BY CODICE", ",NOME DESC"}});
        r.OrderBy = false;
        casi.push_back({"multi sort needs OrderBy", r, {}});
    }
    {
        auto r = richiesta(kSenzaWhere, "(A.QTA*A.PREZZO)", TClasseCampo::Numerico, "10", true, 0, 1);
        casi.push_back({"custom field searched by its expression", r,
                        {"WHERE((A.QTA*A.PREZZO) >= '10')", "ORDER BY (A.QTA*A.PREZZO)"}});
    }

    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const TRisultatoRicerca e = ComponiRicerca(c.r);
        EXPECT_EQ(e.Esegui, c.esegui);
        if (!c.esegui) continue;
        EXPECT_EQ(e.Righe.mid(0, c.r.SQLIniziale.size()), c.r.SQLIniziale);
        EXPECT_EQ(e.Righe.mid(c.r.SQLIniziale.size()), c.attese);
    }
}

TEST(DGXGridSQL, ConditionIsRememberedAndDateForcesFirstType)
{
    auto r = richiesta(kSenzaWhere, "NOME", TClasseCampo::Testo, "abc", true, 1, 1);
    EXPECT_EQ(ComponiRicerca(r).Condizione, "WHERE(UPPER(NOME) LIKE '%ABC%')");
    r.Testo.clear();
    EXPECT_TRUE(ComponiRicerca(r).Condizione.isEmpty());
    auto d = richiesta(kSenzaWhere, "DATA", TClasseCampo::Data, "", true, 2, 0);
    d.Data1 = "15/03/2024";
    EXPECT_EQ(ComponiRicerca(d).TipoRicerca, 0);
}

TEST(DGXGridSQL, AllFieldsSearch)
{
    EXPECT_EQ(ComponiRicercaTuttiICampi(kSenzaWhere, {"CODICE", "NOME"}, "d'a").mid(1),
              QStringList({"WHERE(", QString::fromUtf8("(CODICE CONTAINING 'D\u00B4A')"),
                           QString::fromUtf8("OR(NOME CONTAINING 'D\u00B4A')"), ")"}));
    // A lower-case where in the initial text still gets AND, never a second WHERE.
    EXPECT_EQ(ComponiRicercaTuttiICampi(kConWhere, {"CODICE"}, "x").mid(2),
              QStringList({"AND(", "(CODICE CONTAINING 'X')", ")"}));
}

TEST(DGXGridSQL, StoredSortLines)
{
    EXPECT_EQ(RigheOrdinamento(multi({{"CODICE", "CODICE", 0, 1}, {"NOME", "NOME", 1, 2}}), {}),
              QStringList({"ORDER BY CODICE", ",NOME DESC"}));
    EXPECT_EQ(RigheOrdinamento(singolo("CODICE", "CLIENTI.CODICE", 1), {}), QStringList({"ORDER BY CLIENTI.CODICE"}));
    EXPECT_TRUE(RigheOrdinamento(TStatoOrdinamento(), {}).isEmpty());
    EXPECT_TRUE(RigheOrdinamento(singolo("X", "X", 1), [](const QString&) { return false; }).isEmpty());
}

TEST(DGXGridSQL, SmallParsers)
{
    EXPECT_EQ(NomeTabellaDaSQL("SELECT * FROM \"Clienti\" WHERE X=1"), "Clienti");
    EXPECT_EQ(NomeTabellaDaSQL("select a from anamag a"), "ANAMAG");
    EXPECT_EQ(NomeTabellaDaSQL("SELECT 1"), "");
    EXPECT_EQ(NomeTabellaDaSQL("SELECT X FROM (SELECT X FROM T)"), "");
    EXPECT_TRUE(CampoInElenco("nome", "CODICE; Nome"));
    EXPECT_FALSE(CampoInElenco("NOME", "CODICE;;NOME"));   // the scan stops at the empty entry
    EXPECT_EQ(DataRicerca("29/02/2024"), QDate(2024, 2, 29));
    EXPECT_FALSE(DataRicerca("29/02/2023").isValid());
    EXPECT_FALSE(DataRicerca("").isValid());
}

} // namespace
