// Warehouse module: rebuild of the stock progressives, average cost, stock
// per location.
#include "DocFTest.h"
#include "fw/platform/Clock.h"
#include <QFile>

using namespace docftest;

namespace {

// ---------------------------------------------------------------------------
// The two average-cost methods
// ---------------------------------------------------------------------------

struct CasoMedia {
    const char* nome;
    double q0, p0;
    QVector<TMovimentoCosto> movimenti;
    double periodo;
    bool negativoPeriodo;
    double movimento;
    bool negativoMovimento;
};

void PrintTo(const CasoMedia& c, std::ostream* os) { *os << c.nome; }

class MagFMedia : public ::testing::TestWithParam<CasoMedia> {};

TEST_P(MagFMedia, BothMethods)
{
    const auto& c = GetParam();
    bool neg = false;
    // The per-period method sees loads only.
    QVector<TMovimentoCosto> carichi;
    for (const auto& m : c.movimenti)
        if (m.Quantita > 0) carichi.append(m);
    EXPECT_NEAR(TDataModuleMagF::MediaPerPeriodo(c.q0, c.p0, carichi, neg), c.periodo, 1e-9);
    EXPECT_EQ(neg, c.negativoPeriodo);
    neg = false;
    EXPECT_NEAR(TDataModuleMagF::MediaPerMovimento(c.q0, c.p0, c.movimenti, neg), c.movimento, 1e-9);
    EXPECT_EQ(neg, c.negativoMovimento);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, MagFMedia,
    ::testing::Values(
        // 10 at 2, then 20 at 3.5: (20 + 70) / 30.
        CasoMedia{"DueCarichi", 10, 2, {{20, 3.5}}, 3, false, 3, false},
        // An unload never changes the moving average.
        CasoMedia{"ScaricoNonCambia", 10, 2, {{-4, 9}, {-1, 0}}, 2, false, 2, false},
        // Total loaded 0.01 or less: the period average is 0.
        CasoMedia{"CaricatoMinimo", 0, 5, {{0.01, 7}}, 0, false, 5, true},
        CasoMedia{"NullaCaricato", 0, 0, {}, 0, false, 0, false},
        // Stock going to zero or below marks negative, price unchanged; the
        // next load after a negative stock takes its own price.
        CasoMedia{"CaricoDopoNegativo", 0, 0, {{-5, 4}, {10, 2}, {3, 6}}, 2 * 10.0 / 13 + 6 * 3.0 / 13, false,
                  (3 * 6 + 2 * 5.0) / 8, true},
        // A negative opening marks the period average negative.
        CasoMedia{"AperturaNegativa", -3, 1, {{10, 2}}, (-3 + 20) / 7.0, true, 2, true}),
    [](const auto& i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------------------
// Rebuild against a small movement fixture
// ---------------------------------------------------------------------------

// The PROGMAG row as text, and the same figures from the single operations.
class ProgMagBase : public Base {
protected:
    QString rigaProgMag(const QString& where)
    {
        return leggiUno(archivio,
                        QStringLiteral("SELECT QUANTITAPRESENTE||'|'||QACQUISTATA||'|'||QVENDUTA||'|'||QALTRICARICHI||'|'||"
                                       "QALTRISCARICHI||'|'||QPRECARICATA||'|'||QPRESCARICATA||'|'||QUANTITADIFETT||'|'||"
                                       "ORDINICLI||'|'||ORDINIFOR||'|'||ULTIMOPREZZOACQUISTO||'|'||"
                                       "COALESCE(ULTIMADATAACQUISTO,'-')||'|'||COALESCE(ULTIMADATAVENDITA,'-')||'|'||"
                                       "PREZZOMEDIO||'|'||PREZZOMEDIOPONDERATO||'|'||STATUSNEGATIVITA||'|'||"
                                       "COALESCE(UBICAZIONE,'-') FROM PROGMAG WHERE ") +
                            where);
    }
    // The rebuilt row of warehouse 1, opening 2, without its location.
    QStringList ricalcolato(const QString& art)
    {
        QStringList riga = rigaProgMag(QStringLiteral("MAGAZZINO=1 AND IDAPERTURA=2 AND CODICE='") + art +
                                       QStringLiteral("'"))
                               .split(QLatin1Char('|'));
        riga.removeLast();
        return riga;
    }
    // What the single operations say for the same row, in the same order.
    QStringList singole(TDataModuleMagF& m, const QString& art, const QDate& da, const QDate& a)
    {
        const QString uno = QStringLiteral("1"), due = QStringLiteral("2");
        double acq, ven, ac, as, pc, ps, dif, of, oc;
        m.CalcoloQtaDaMovMag(uno, due, da, a, art, QString(), acq, ven, ac, as, pc, ps, dif);
        m.CalcoloQtaDaMovOrd(uno, da, a, art, QString(), of, oc);
        QDate dv, dacq;
        m.TrovaUltimaDataVendita(uno, art, QString(), dv);
        m.TrovaUltimaDataAcquisto(uno, art, QString(), dacq);
        bool neg1 = false, neg2 = false;
        const double medio = m.CalcolaPrezzoMedioProdotto(uno, due, da, a, art, QString(), neg1);
        const double ponderato = m.PrezzoMedioPerMovimento(uno, due, da, a, art, QString(), neg2, true);
        auto n = [](double v, int d) { return QString::number(v, 'f', d); };
        return {n(m.CalcolaQuantitaPresente(uno, due, da, a, art, QString()), 2), n(acq, 2), n(ven, 2), n(ac, 2),
                n(as, 2), n(pc, 2), n(ps, 2), n(dif, 2), n(oc, 2), n(of, 2),
                n(m.TrovaUltimoPrezzoAcquisto(uno, art, QString(), dacq), 3),
                dacq.isValid() ? dacq.toString(Qt::ISODate) : "-", dv.isValid() ? dv.toString(Qt::ISODate) : "-",
                n(medio, 3), n(ponderato, 2), neg2 ? "1" : "0"};
    }
};

// Warehouse 1, opening 2 from 01/02/2026 (opening 1 from 01/01/2026 has the
// article at location OLD-1). Today is 15/03/2026. Expected values worked
// out by hand in the comments.
class MagFProgressivi : public ProgMagBase {
protected:
    void SetUp() override
    {
        Base::SetUp();
        fw::platform::Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
        const QString causale = QStringLiteral(
            "INSERT INTO CAUMAG1 (CODICE,MOVIMENTAQPRESENTE,MOVIMENTAQACQUISTATA,MOVIMENTAQVENDUTA,"
            "MOVIMENTAQALTRICARICHI,MOVIMENTAQALTRISCARICHI,MOVIMENTAQPRECARICATA,MOVIMENTAQPRESCARICATA,"
            "MOVIMENTAQDIFETTOSA,NESSUNAOPERAZIONE,AGGIORNAPREZZOMEDIO,AGGIORNADATAULTIMAVEND,AGGIORNADATAULTIMOACQ,"
            "AGGIORNAULTIMOPACQ) VALUES ");
        QStringList s{
            QStringLiteral("INSERT INTO APERTUREMAG (MAGAZZINO,IDAPERTURA,DATAAPERTURA) VALUES (1,2,'2026-02-01')"),
            causale + QStringLiteral("('RET',1,0,0,1,0,0,0,0,0,0,0,0,0)"),   // other load, not in the average
            causale + QStringLiteral("('DIF',0,0,0,0,0,0,0,1,0,0,0,0,0)"),   // defective
            causale + QStringLiteral("('PRE',0,0,0,0,0,1,0,0,0,0,0,0,0)"),   // pre-load
            causale + QStringLiteral("('NOP',1,1,0,0,0,0,0,0,1,1,0,0,0)"),   // no operation: never counts
            QStringLiteral("INSERT INTO PROGMAG (ID,MAGAZZINO,IDAPERTURA,CODICE,UBICAZIONE) VALUES (40,1,1,'P1','OLD-1')"),
            QStringLiteral("INSERT INTO PROGMAG (ID,MAGAZZINO,IDAPERTURA,CODICE,GIACENZAINIZIALEDIF) "
                           "VALUES (50,1,2,'P1',1)"),
            QStringLiteral("SET GENERATOR IDPROGMAGCOUNTER TO 60")};
        int id = 100;
        auto mov = [&](int mag, const char* art, const char* est, const char* causale, const char* data, double q,
                       double p, const char* ubic, const char* rifData = nullptr, int rifRiga = 0) {
            auto t = [](const char* v) {
                return v ? QStringLiteral("'") + QString::fromLatin1(v) + QStringLiteral("'") : QStringLiteral("NULL");
            };
            s << QStringLiteral("INSERT INTO MOVMAG (ID,MAGAZZINO,CODICEARTICOLO,ESTENSIONECODICEART,CAUSALE,DATA,"
                                "QUANTITA,PREZZO,UBICAZIONE,RIFDATADOC,RIFNRIGADOC) VALUES (%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11)")
                     .arg(id++).arg(mag).arg(t(art), t(est), t(causale), t(data)).arg(q).arg(p)
                     .arg(t(ubic), t(rifData)).arg(rifRiga);
        };
        mov(1, "P1", nullptr, "ACQ", "2026-01-10", 50, 1, "L0");            // before the opening
        mov(1, "P1", nullptr, "APE", "2026-02-01", 10, 2, "L1");            // opening: 10 at 2
        mov(1, "P1", nullptr, "ACQ", "2026-02-05", 20, 3.5, "L1", "2026-02-04", 1);
        mov(1, "P1", nullptr, "VEN", "2026-02-10", 25, 5, "L1");
        mov(1, "P1", nullptr, "RET", "2026-02-12", 4, 9, "L2");
        mov(1, "P1", nullptr, "ACQ", "2026-02-15", 6, 4, "L2", "2026-02-14", 2);
        mov(1, "P1", nullptr, "ACQ", "2026-02-15", 2, 4.2, "L2", "2026-02-14", 5);
        mov(1, "P1", nullptr, "DIF", "2026-02-20", 3, 0, nullptr);
        mov(1, "P1", nullptr, "PRE", "2026-02-20", 7, 0, nullptr);
        mov(1, "P1", nullptr, "NOP", "2026-02-21", 100, 1, nullptr);
        mov(1, "P1", nullptr, "CHI", "2026-02-28", 10, 0, "L2");            // closing: never counts
        mov(1, "P1", nullptr, "VEN", "2026-03-20", 1, 5, "L1");             // after today
        mov(2, "P1", nullptr, "ACQ", "2026-02-05", 7, 1, "L1");             // other warehouse
        mov(1, "P1", "X", "ACQ", "2026-02-05", 8, 1, "L1");                 // other extension
        // An article going negative before its first load.
        mov(1, "N1", nullptr, "VEN", "2026-02-02", 5, 3, nullptr);
        mov(1, "N1", nullptr, "ACQ", "2026-02-03", 10, 2, nullptr);
        auto ord = [&](const char* causale, const char* data, double ordinata, double evasa, double annullata,
                       const char* ubic) {
            s << QStringLiteral("INSERT INTO MOVORD (ID,MAGAZZINO,CODICEARTICOLO,CAUSALE,DATA,QUANTITAORDINATA,"
                                "QUANTITAEVASA,QUANTITAANNULLATA,UBICAZIONEMERCE) VALUES (%1,1,'P1','%2','%3',%4,%5,%6,%7)")
                     .arg(id++).arg(QString::fromLatin1(causale), QString::fromLatin1(data)).arg(ordinata).arg(evasa)
                     .arg(annullata)
                     .arg(ubic ? QStringLiteral("'") + QString::fromLatin1(ubic) + QStringLiteral("'") : QStringLiteral("NULL"));
        };
        ord("OF", "1989-12-31", 100, 0, 0, nullptr);   // before 1990
        ord("OF", "2025-06-01", 10, 4, 0, nullptr);    // counted: not bounded by the opening
        ord("OC", "2026-02-10", 5, 0, 1, "L1");
        ord("OC", "2026-04-01", 9, 0, 0, "L1");        // after today
        esegui(archivio, s);
    }
    void TearDown() override
    {
        fw::platform::Clock::reset();
        Base::TearDown();
    }
};

TEST_F(MagFProgressivi, RebuildFromMovementsAndOrders)
{
    tabxComune(QStringLiteral("RecuperoUbicazioni"), QStringLiteral("1"));
    auto& m = creaMagF();
    QString msg;
    ASSERT_TRUE(m.RicalcoloProgMag(QStringLiteral("1"), QStringLiteral("2"), QDate(), QDate(), QStringLiteral("P1"),
                                   QString(), msg));
    EXPECT_EQ(msg, "");
    // On hand 10 + 20 - 25 + 4 + 6 + 2 = 17 (the closing, no-operation, earlier
    // and later movements left out); purchased 28, sold 25, other loads 4,
    // pre-loaded 7, defective 1 at the opening + 3; orders: suppliers 10 - 4,
    // customers 5 - 1. Last purchase 14/02 at 4.20 (highest line of that
    // day); last sale 20/03 (whole history). Period average (20 + 70 + 24 +
    // 8.4) / 38 = 3.221; moving average with every load 4.906 (two decimals in
    // the table). Location carried over from opening 1.
    EXPECT_EQ(rigaProgMag(QStringLiteral("ID=50")),
              "17.00|28.00|25.00|4.00|0.00|7.00|0.00|4.00|4.00|6.00|4.200|2026-02-14|2026-03-20|3.221|4.91|0|OLD-1");
}

TEST_F(MagFProgressivi, NewRowNegativeStockAndMovingMethod)
{
    tabxComune(QStringLiteral("MetodoCalcoloPrezzoMedio"), QStringLiteral("1"));
    esegui(archivio, {QStringLiteral("UPDATE CAUMAG1 SET AGGIORNAPREZZOMEDIO=1 WHERE CODICE='VEN'")});
    auto& m = creaMagF();
    QString msg;
    // An article without movements gets a row of zeros.
    ASSERT_TRUE(m.RicalcoloProgMag(QStringLiteral("1"), QStringLiteral("2"), QDate(), QDate(), QStringLiteral("NUOVO"),
                                   QStringLiteral("B'Z"), msg));
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT ID||'|'||MAGAZZINO||'|'||IDAPERTURA||'|'||ESTENSIONE FROM "
                                                "PROGMAG WHERE CODICE='NUOVO'")),
              "61|1|2|B'Z");
    EXPECT_EQ(rigaProgMag(QStringLiteral("CODICE='NUOVO'")),
              "0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.000|-|-|0.000|0.00|0|-");

    // N1 sells 5 before loading 10 at 2: negative, the load's price.
    ASSERT_TRUE(m.RicalcoloProgMag(QStringLiteral("1"), QStringLiteral("2"), QDate(), QDate(), QStringLiteral("N1"),
                                   QString(), msg));
    EXPECT_EQ(rigaProgMag(QStringLiteral("CODICE='N1'")),
              "5.00|10.00|5.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.000|-|2026-02-02|2.000|2.00|1|-");

    // Per movement, only reasons that update the average: 10 at 2, +20 at
    // 3.5 -> 3, -25 keeps 3, +6 at 4 -> 39/11, +2 at 4.2 -> 47.4/13.
    ASSERT_TRUE(m.RicalcoloProgMag(QStringLiteral("1"), QStringLiteral("2"), QDate(), QDate(2026, 2, 16),
                                   QStringLiteral("P1"), QString(), msg));
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT PREZZOMEDIO||'' FROM PROGMAG WHERE ID=50")), "3.646");
}

TEST_F(MagFProgressivi, WindowFromTheCallerAndOpeningValues)
{
    auto& m = creaMagF();
    // From 06/02 to 14/02: only the sale and the other load.
    EXPECT_DOUBLE_EQ(m.CalcolaQuantitaPresente(QStringLiteral("1"), QStringLiteral("2"), QDate(2026, 2, 6),
                                               QDate(2026, 2, 14), QStringLiteral("P1"), QString()),
                     -21);
    EXPECT_DOUBLE_EQ(m.DecodificaGiacenzaIniziale(QStringLiteral("P1"), QString(), QStringLiteral("1"),
                                                  QStringLiteral("2"), QDate()),
                     10);
    EXPECT_DOUBLE_EQ(m.DecodificaPrezzoMedioIniziale(QStringLiteral("P1"), QString(), QStringLiteral("1"),
                                                     QStringLiteral("2"), QDate()),
                     2);
    EXPECT_DOUBLE_EQ(m.DecodificaGiacenzaIniziale(QStringLiteral("P1"), QString(), QStringLiteral("1"),
                                                  QStringLiteral("0"), QDate()),
                     0);
    QString nome;
    m.ComponiNomeOperazione(QStringLiteral("ACQ"), QStringLiteral("12/A"), QStringLiteral("04/02/2026"), nome);
    EXPECT_EQ(nome, "Carico DDT 12/A del 04/02/2026");
    m.ComponiNomeOperazione(QStringLiteral("???"), QStringLiteral("1"), QStringLiteral("2"), nome);
    EXPECT_EQ(nome, "");
}

// The rebuild works its figures out from one read of the history; the
// single operations ask the database each. Both must agree.
TEST_F(MagFProgressivi, RebuildAgreesWithTheSingleOperations)
{
    tabxComune(QStringLiteral("CriteriCalcoloPrMedPonderato"), QStringLiteral("1"));
    auto& m = creaMagF();
    const QString uno = QStringLiteral("1"), due = QStringLiteral("2");
    struct Caso {
        const char* articolo;
        QDate da, a;
    };
    for (const Caso& c : {Caso{"P1", QDate(), QDate()}, Caso{"P1", QDate(2026, 2, 6), QDate(2026, 2, 15)},
                          Caso{"P1", QDate(2026, 1, 1), QDate(2026, 12, 31)}, Caso{"N1", QDate(), QDate()}}) {
        const QString art = QString::fromLatin1(c.articolo);
        SCOPED_TRACE((art + QLatin1Char(' ') + c.da.toString(Qt::ISODate) + QLatin1Char(' ') +
                      c.a.toString(Qt::ISODate)).toStdString());
        QString msg;
        ASSERT_TRUE(m.RicalcoloProgMag(uno, due, c.da, c.a, art, QString(), msg));
        EXPECT_EQ(ricalcolato(art), singole(m, art, c.da, c.a));
    }
}

// ---------------------------------------------------------------------------
// Histories where the rebuild and the single operations could part ways
// ---------------------------------------------------------------------------

struct MovimentoStoria {
    const char* causale;   // nullptr: no reason
    const char* data;
    double q, p;
};

struct CasoStoria {
    const char* nome;
    std::vector<std::pair<const char*, const char*>> impostazioni;   // TABX settings
    std::vector<const char*> preparazione;                          // statements run first
    std::vector<MovimentoStoria> movimenti;                         // in the order inserted
    const char* atteso;   // QUANTITAPRESENTE|QACQUISTATA|PREZZOMEDIO|PREZZOMEDIOPONDERATO|STATUSNEGATIVITA
};

void PrintTo(const CasoStoria& c, std::ostream* os) { *os << c.nome; }

// Article S1 in warehouse 1, opening 2 from 01/02/2026, today 15/03/2026,
// on a MOVMAG without an ID column: nothing may rest on columns beyond the
// movement's own.
class MagFStorie : public ProgMagBase, public ::testing::WithParamInterface<CasoStoria> {
protected:
    void SetUp() override
    {
        ProgMagBase::SetUp();
        fw::platform::Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(9, 0)));
        esegui(archivio, {QStringLiteral("ALTER TABLE MOVMAG DROP CONSTRAINT MOVMAG_PK"),
                          QStringLiteral("ALTER TABLE MOVMAG DROP ID"),
                          QStringLiteral("INSERT INTO APERTUREMAG (MAGAZZINO,IDAPERTURA,DATAAPERTURA) "
                                         "VALUES (1,2,'2026-02-01')")});
    }
    void TearDown() override
    {
        fw::platform::Clock::reset();
        ProgMagBase::TearDown();
    }
};

TEST_P(MagFStorie, RebuildAgreesWithTheSingleOperations)
{
    const CasoStoria& c = GetParam();
    for (const auto& [nome, testo] : c.impostazioni)
        tabxComune(QString::fromLatin1(nome), QString::fromLatin1(testo));
    QStringList s;
    for (const char* x : c.preparazione) s << QString::fromLatin1(x);
    for (const MovimentoStoria& m : c.movimenti)
        s << QStringLiteral("INSERT INTO MOVMAG (MAGAZZINO,CODICEARTICOLO,CAUSALE,DATA,QUANTITA,PREZZO) "
                            "VALUES (1,'S1',%1,'%2',%3,%4)")
                 .arg(m.causale ? QStringLiteral("'") + QString::fromLatin1(m.causale) + QStringLiteral("'")
                                : QStringLiteral("NULL"),
                      QString::fromLatin1(m.data))
                 .arg(m.q)
                 .arg(m.p);
    esegui(archivio, s);
    auto& m = creaMagF();
    const QString art = QStringLiteral("S1");
    QString msg;
    ASSERT_TRUE(m.RicalcoloProgMag(QStringLiteral("1"), QStringLiteral("2"), QDate(), QDate(), art, QString(), msg));
    EXPECT_EQ(msg, "");
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT QUANTITAPRESENTE||'|'||QACQUISTATA||'|'||PREZZOMEDIO||'|'||"
                                                "PREZZOMEDIOPONDERATO||'|'||STATUSNEGATIVITA FROM PROGMAG "
                                                "WHERE CODICE='S1'")),
              c.atteso);
    EXPECT_EQ(ricalcolato(art), singole(m, art, QDate(), QDate()));
}

INSTANTIATE_TEST_SUITE_P(
    Casi, MagFStorie,
    ::testing::Values(
        // No opening reason set: a movement without a reason on the opening
        // day is no opening (it would make the average (20 + 178) / 30).
        CasoStoria{"SenzaCausaleApertura",
                   {{"CausaleApertura", ""}},
                   {},
                   {{nullptr, "2026-02-01", 10, 2}, {"ACQ", "2026-02-05", 20, 8.9}},
                   "20.00|20.00|8.900|8.90|0"},
        // A sale and a purchase on the same day: the day's load comes first,
        // whichever was recorded first, so the stock never goes negative.
        CasoStoria{"StessoGiornoScaricoRegistratoPrima",
                   {{"MetodoCalcoloPrezzoMedio", "1"}},
                   {},
                   {{"VEN", "2026-02-05", 5, 9}, {"ACQ", "2026-02-05", 10, 2}},
                   "5.00|10.00|2.000|2.00|0"},
        CasoStoria{"StessoGiornoCaricoRegistratoPrima",
                   {{"MetodoCalcoloPrezzoMedio", "1"}},
                   {},
                   {{"ACQ", "2026-02-05", 10, 2}, {"VEN", "2026-02-05", 5, 9}},
                   "5.00|10.00|2.000|2.00|0"},
        // Two opening movements on the opening day: the same one for both.
        CasoStoria{"DueAperture", {}, {}, {{"APE", "2026-02-01", 4, 7}, {"APE", "2026-02-01", 10, 2}},
                   "14.00|0.00|2.000|2.00|0"},
        // A closing reason that moves the stock and the average still counts
        // in neither.
        CasoStoria{"ChiusuraConMoltiplicatori",
                   {},
                   {"UPDATE CAUMAG1 SET MOVIMENTAQPRESENTE=1,MOVIMENTAQACQUISTATA=1,AGGIORNAPREZZOMEDIO=1 "
                    "WHERE CODICE='CHI'"},
                   {{"APE", "2026-02-01", 10, 2}, {"CHI", "2026-02-28", 10, 50}},
                   "10.00|0.00|2.000|2.00|0"},
        // The row keeps the weighted average's negative flag, not the
        // average cost's: a negative opening alone marks only the period
        // average...
        CasoStoria{"NegativoSoloNellaMediaPerPeriodo", {}, {}, {{"APE", "2026-02-01", -3, 1}},
                   "-3.00|0.00|0.000|1.00|0"},
        // ... and a sale outside the average (reason without the average
        // flag) marks only the weighted one: 5 at 2, -8, +10 at 3.
        CasoStoria{"NegativoSoloNelPonderato",
                   {{"MetodoCalcoloPrezzoMedio", "1"}},
                   {},
                   {{"APE", "2026-02-01", 5, 2}, {"VEN", "2026-02-03", 8, 9}, {"ACQ", "2026-02-04", 10, 3}},
                   "7.00|10.00|2.667|3.00|1"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(MagFProgressivi, FailingWriteRollsBackAndReports)
{
    esegui(archivio, {QStringLiteral("CREATE EXCEPTION NO_PROGMAG 'negato'"),
                      QStringLiteral("CREATE TRIGGER NO_PROGMAG FOR PROGMAG BEFORE UPDATE AS BEGIN "
                                     "EXCEPTION NO_PROGMAG; END")});
    auto& m = creaMagF();
    QString msg;
    EXPECT_FALSE(m.RicalcoloProgMag(QStringLiteral("1"), QStringLiteral("2"), QDate(), QDate(), QStringLiteral("N1"),
                                    QString(), msg));
    EXPECT_EQ(msg, "Errore interno SQL. Ricalcolo fallito.");
    // The row inserted first went with the rollback.
    EXPECT_EQ(valore1(QStringLiteral("SELECT COUNT(*) FROM PROGMAG WHERE CODICE='N1'")), "0");
    QFile f(QStringLiteral("Errore.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(f.readAll()).startsWith(QStringLiteral("UPDATE PROGMAG SET")));
}

TEST_F(MagFProgressivi, LocationCarriedOverOnlyWhenTheSettingIsOn)
{
    tabxComune(QStringLiteral("RecuperoUbicazioni"), QStringLiteral("0"));
    auto& m = creaMagF();
    QString msg;
    ASSERT_TRUE(m.RicalcoloProgMag(QStringLiteral("1"), QStringLiteral("2"), QDate(), QDate(), QStringLiteral("P1"),
                                   QString(), msg));
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT COALESCE(UBICAZIONE,'-') FROM PROGMAG WHERE ID=50")), "-");
}

TEST_F(MagFProgressivi, StockPerLocationFailingWriteShowsItsBoxAndKeepsNothing)
{
    esegui(archivio, {QStringLiteral("CREATE EXCEPTION NO_UBIC 'negato'"),
                      QStringLiteral("CREATE TRIGGER NO_UBIC FOR UBICAZIONIGIACENZE BEFORE INSERT AS BEGIN "
                                     "IF (NEW.CODICEUBICAZIONE='L2') THEN EXCEPTION NO_UBIC; END")});
    auto& m = creaMagF();
    EXPECT_FALSE(m.CalcoloGiacenze(QStringLiteral("1"), QStringLiteral("P1"), QString()));
    EXPECT_EQ(messaggi->texts(), QStringList{"Errore interno SQL. Ricalcolo Ubicazioni Giacenze fallito."});
    EXPECT_EQ(messaggi->boxes.first().icon, fw::ui::Icon::Error);
    // The locations written before the failing one went with the rollback.
    EXPECT_EQ(valore1(QStringLiteral("SELECT COUNT(*) FROM UBICAZIONIGIACENZE")), "0");
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT COUNT(*) FROM UBICAZIONIGIACENZE")), "0");
}

TEST_F(MagFProgressivi, StockPerLocation)
{
    auto& m = creaMagF();
    ASSERT_TRUE(m.CalcoloGiacenze(QStringLiteral("1"), QStringLiteral("P1"), QString()));
    // No window here. L0: the early load. L1: 10 + 20 - 25 - 1, last load the
    // latest of 01/02 and 05/02, committed 4 + 9. L2: 4 + 6 + 2 (closing left
    // out of the quantity but an unload all the same). Movements without a
    // location make no row.
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT CODICEUBICAZIONE||'|'||COALESCE(ESTENSIONECODICE,'-')||'|'||"
                                             "QUANTITAPRESENTE||'|'||QUANTITAIMPEGNATA||'|'||"
                                             "COALESCE(DATAULTIMOCARICO,'-')||'|'||COALESCE(DATAULTIMOSCARICO,'-') "
                                             "FROM UBICAZIONIGIACENZE WHERE CODICEARTICOLO='P1' ORDER BY 1")),
              QStringList({"L0|-|50.0000|0.0000|2026-01-10|-", "L1|-|4.0000|13.0000|2026-02-05|2026-03-20",
                           "L2|-|12.0000|0.0000|2026-02-15|2026-02-28"}));
    // Run again: the rows are updated, not doubled.
    ASSERT_TRUE(m.CalcoloGiacenze(QStringLiteral("1"), QStringLiteral("P1"), QString()));
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT COUNT(*) FROM UBICAZIONIGIACENZE")), "3");
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

} // namespace
