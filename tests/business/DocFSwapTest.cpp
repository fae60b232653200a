// Serial swap on the demo company database: every place a serial is
// referenced, the log row, the register, and a failure at any statement
// leaving every table exactly as it was.
#include "DocFTest.h"
#include "fw/platform/Clock.h"
#include <QFile>

using namespace docftest;

namespace {

// Reserved serial SP: order 101 line 1, movement 201, delivery note 301
// line 1, portal insertion 501 (session authorised). Shipped serial SE: order
// 101 line 2, movement 202, delivery note 302 line 1, portal insertion 502
// (session awaiting the agent).
const QStringList kCompleto = {
    QStringLiteral("INSERT INTO ORDC (ID,LINEA,DATADOCUMENTO,NDOCUMENTO) VALUES (101,'L1','2025-03-04','0007/A')"),
    QStringLiteral("INSERT INTO RIGHEORDC (CODICEDOCUMENTO,NRIGA,CODICEARTICOLO,SERIALE) VALUES (101,1,'ART','SP')"),
    QStringLiteral("INSERT INTO RIGHEORDC (CODICEDOCUMENTO,NRIGA,CODICEARTICOLO,SERIALE) VALUES (101,2,'ART','SE')"),
    QStringLiteral("INSERT INTO MOVORD (ID,NUMEROSERIALE,RIFLINEADOC,RIFDATADOC,RIFNUMDOC,RIFNRIGADOC,RIFIDDOC) "
                   "VALUES (201,'SP','L1','2025-03-04','0007/A',1,101)"),
    QStringLiteral("INSERT INTO MOVORD (ID,NUMEROSERIALE,RIFLINEADOC,RIFDATADOC,RIFNUMDOC,RIFNRIGADOC,RIFIDDOC) "
                   "VALUES (202,'SE','L1','2025-03-04','0007/A',2,101)"),
    QStringLiteral("INSERT INTO DDT (ID,LINEA,DATADOCUMENTO,NDOCUMENTO) VALUES (301,'D1','2025-03-10','0011')"),
    QStringLiteral("INSERT INTO RIGHEDDT (CODICEDOCUMENTO,NRIGA,SERIALE,RIFMOVORD) VALUES (301,1,'SP',201)"),
    QStringLiteral("INSERT INTO DDT (ID,LINEA,DATADOCUMENTO,NDOCUMENTO) VALUES (302,'D2','2025-03-11','0012')"),
    QStringLiteral("INSERT INTO RIGHEDDT (CODICEDOCUMENTO,NRIGA,SERIALE,RIFMOVORD) VALUES (302,1,'SE',202)"),
    QStringLiteral("INSERT INTO P_ORDINI (IDSESSIONE,STATUS) VALUES (401,'AUTORIZZATO')"),
    QStringLiteral("INSERT INTO P_ORDINI (IDSESSIONE,STATUS) VALUES (402,'CONFERMA AGE')"),
    QStringLiteral("INSERT INTO P_STOINSCAR (IDINSERIMENTO,IDSESSIONE,CODICEBARCODE,STATUS) VALUES (501,401,'SP','1')"),
    QStringLiteral("INSERT INTO P_STOINSCAR (IDINSERIMENTO,IDSESSIONE,CODICEBARCODE,STATUS) VALUES (502,402,'SE','1')"),
    QStringLiteral("INSERT INTO ANASERMAG VALUES ('SP','ART','42','IMP',0,11,1,101,1,'D1',301,1)"),
    QStringLiteral("INSERT INTO ANASERMAG VALUES ('SE','ART2',NULL,'DISP',1,NULL,NULL,NULL,NULL,NULL,NULL,NULL)"),
};

// Every table the swap reads or writes, each with its key for a stable order.
const QList<QPair<QString, QString>> kTabelle = {
    {QStringLiteral("ANASERMAG"), QStringLiteral("CODICEBARCODE")},
    {QStringLiteral("DDT"), QStringLiteral("ID")},
    {QStringLiteral("RIGHEDDT"), QStringLiteral("CODICEDOCUMENTO,NRIGA")},
    {QStringLiteral("MOVORD"), QStringLiteral("ID")},
    {QStringLiteral("ORDC"), QStringLiteral("ID")},
    {QStringLiteral("RIGHEORDC"), QStringLiteral("CODICEDOCUMENTO,NRIGA")},
    {QStringLiteral("P_ORDINI"), QStringLiteral("IDSESSIONE")},
    {QStringLiteral("P_STOINSCAR"), QStringLiteral("IDINSERIMENTO")},
    {QStringLiteral("LOGSWAP"), QStringLiteral("ID")},
};

// The message for a failed update of the delivery note line that holds the reserved serial. It is
// the same text as the DeliveryNoteReserved case.
const QString kSwapDDT = QStringLiteral("Errore interno durante lo swap nel DDT del seriale prenotato con quello evaso");

} // namespace

// Fixture for SwapSerialiDDT. Its helpers read through their own connection to archivio, so they
// see only what the swap has committed.
class DocFSwap : public Base {
protected:
    void TearDown() override
    {
        fw::platform::Clock::reset();
        Base::TearDown();
    }

    // Whole rows of every table, as another connection sees them.
    QStringList tutto()
    {
        // A separate connection and transaction mean uncommitted work of the module is invisible
        // here. That is how the failure tests prove a full rollback.
        fw::Database db(archivio);
        db.connect();
        fw::Transaction tr(&db);
        QStringList out;
        for (const auto& [tabella, chiave] : kTabelle) {
            fw::Query q(&db, &tr);
            // Ordering each table by its key makes two snapshots comparable line by line.
            q.sql().add(QStringLiteral("SELECT * FROM ") + tabella + QStringLiteral(" ORDER BY ") + chiave);
            q.open();
            for (q.first(); !q.eof(); q.next()) {
                QStringList r{tabella};
                for (int i = 0; i < q.fieldCount(); ++i)
                    r << (q.field(i)->isNull() ? QStringLiteral("<null>") : q.field(i)->asString());
                out << r.join('|');
            }
        }
        tr.commit();
        db.disconnect();
        return out;
    }
    QStringList righe(const QString& select) { return leggi(archivio, select); }
    // A single log row is expected. DATAORA is cast to text, which is what gives the form
    // "2025-03-12 09:08:07.0000".
    QString logswap()
    {
        return leggiUno(archivio,
                        QStringLiteral("SELECT CAST(DATAORA AS VARCHAR(30))||'|'||OPERATORE||'|'||CODICEARTICOLO||'|'||"
                                       "COALESCE(ESTENSIONEARTICOLO,'<null>')||'|'||CODICESERIALEPRENOTATO||'|'||"
                                       "CODICESERIALEEVASO FROM LOGSWAP"));
    }
    // lato is 'P' for the reserved side or 'E' for the shipped side. For example, 'P' with
    // LINEADDT builds COALESCE(CAST(PLINEADDT AS VARCHAR(20)),'<null>'). The ten columns are
    // joined with '|'.
    QString logLato(char lato)
    {
        QStringList c;
        for (const char* n : {"LINEADDT", "DATADDT", "NUMERODDT", "NRIGADDT", "RIFMOVORD", "LINEAORD", "DATAORD",
                              "NUMEROORD", "NRIGAORD", "IDINSP_STOINSCAR"})
            c << QStringLiteral("COALESCE(CAST(%1%2 AS VARCHAR(20)),'<null>')").arg(QLatin1Char(lato)).arg(QString::fromLatin1(n));
        return leggiUno(archivio, QStringLiteral("SELECT ") + c.join(QStringLiteral("||'|'||")) +
                                      QStringLiteral(" FROM LOGSWAP"));
    }
    // Returns the register row of a serial: article, extension, status, presence and the
    // references, with NULLs shown as <null>.
    QString registro(const QString& seriale)
    {
        return leggiUno(archivio, QStringLiteral("SELECT CODICEARTICOLO||'|'||COALESCE(ESTENSIONECODICE,'<null>')||'|'||"
                                                 "COALESCE(STATUS,'<null>')||'|'||COALESCE(PRESENTE,'<null>')||'|'||"
                                                 "COALESCE(RIFIDORDWEB,'<null>')||'|'||COALESCE(RIFNRIGAORDWEB,'<null>')||'|'||"
                                                 "COALESCE(RIFIDORDIMPEGNO,'<null>')||'|'||"
                                                 "COALESCE(RIFNRIGAORDIMPEGNO,'<null>')||'|'||"
                                                 "COALESCE(RIFLINEADOCUSCITA,'<null>')||'|'||"
                                                 "COALESCE(RIFIDDOCUSCITA,'<null>')||'|'||"
                                                 "COALESCE(RIFNRIGADOCUSCITA,'<null>') FROM ANASERMAG "
                                                 "WHERE CODICEBARCODE='") +
                                      seriale + QStringLiteral("'"));
    }
};

TEST_F(DocFSwap, ExchangesEveryReferenceAndLogsIt)
{
    esegui(archivio, kCompleto);
    fw::platform::Clock::setFixed(QDateTime(QDate(2025, 3, 12), QTime(9, 8, 7)));
    auto& d = creaDocF();
    // Swaps reserved SP, found on delivery note 301, with shipped SE.
    ASSERT_TRUE(d.SwapSerialiDDT(QStringLiteral("301"), QStringLiteral("SP"), QStringLiteral("SE")));
    EXPECT_TRUE(messaggi->boxes.isEmpty());

    // Committed: another connection sees the exchange everywhere.
    EXPECT_EQ(righe(QStringLiteral("SELECT CODICEDOCUMENTO||'/'||NRIGA||'='||SERIALE FROM RIGHEORDC "
                                   "WHERE CODICEDOCUMENTO=101 ORDER BY NRIGA")),
              (QStringList{"101/1=SE", "101/2=SP"}));
    EXPECT_EQ(righe(QStringLiteral("SELECT CODICEDOCUMENTO||'='||SERIALE FROM RIGHEDDT ORDER BY CODICEDOCUMENTO")),
              (QStringList{"301=SE", "302=SP"}));
    EXPECT_EQ(righe(QStringLiteral("SELECT ID||'='||NUMEROSERIALE FROM MOVORD WHERE ID>200 ORDER BY ID")),
              (QStringList{"201=SE", "202=SP"}));
    EXPECT_EQ(righe(QStringLiteral("SELECT IDINSERIMENTO||'='||CODICEBARCODE FROM P_STOINSCAR ORDER BY 1")),
              (QStringList{"501=SE", "502=SP"}));
    // The register rows exchange status, presence and references but keep
    // their own article.
    EXPECT_EQ(registro(QStringLiteral("SE")), "ART2|<null>|IMP|0|11|1|101|1|D1|301|1");
    EXPECT_EQ(registro(QStringLiteral("SP")), "ART|42|DISP|1|<null>|<null>|<null>|<null>|<null>|<null>|<null>");

    // The logged article and extension, ART and 42, are those of the reserved serial's register
    // row.
    EXPECT_EQ(logswap(), "2025-03-12 09:08:07.0000|1|ART|42|SP|SE");
    EXPECT_EQ(logLato('P'), "D1|2025-03-10|0011|1|201|L1|2025-03-04|0007/A|1|501");
    EXPECT_EQ(logLato('E'), "D2|2025-03-11|0012|1|202|L1|2025-03-04|0007/A|2|502");
}

// Where the shipped serial is found decides what its side updates.
struct CasoEvaso {
    const char* nome;
    // Rows deleted from the complete set, so the shipped serial is found in fewer places.
    QStringList tolte;      // rows of the complete set removed first
    QStringList atteseE;    // log E columns
    QStringList righeddt, movord, righeordc;
};
// Lets gtest print a case by its name.
void PrintTo(const CasoEvaso& c, std::ostream* os) { *os << c.nome; }

class DocFSwapEvaso : public DocFSwap, public ::testing::WithParamInterface<CasoEvaso> {};

TEST_P(DocFSwapEvaso, ShippedSide)
{
    const CasoEvaso& c = GetParam();
    esegui(archivio, kCompleto);
    // The deletions run after the full set is inserted, so each case starts from kCompleto with
    // only these rows missing.
    esegui(archivio, c.tolte);
    auto& d = creaDocF();
    ASSERT_TRUE(d.SwapSerialiDDT(QStringLiteral("301"), QStringLiteral("SP"), QStringLiteral("SE")));
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_EQ(logLato('E'), c.atteseE.join('|'));
    EXPECT_EQ(righe(QStringLiteral("SELECT CODICEDOCUMENTO||'='||SERIALE FROM RIGHEDDT ORDER BY CODICEDOCUMENTO")),
              c.righeddt);
    EXPECT_EQ(righe(QStringLiteral("SELECT ID||'='||NUMEROSERIALE FROM MOVORD WHERE ID>200 ORDER BY ID")), c.movord);
    EXPECT_EQ(righe(QStringLiteral("SELECT NRIGA||'='||SERIALE FROM RIGHEORDC WHERE CODICEDOCUMENTO=101 ORDER BY NRIGA")),
              c.righeordc);
}

const CasoEvaso casiEvaso[] = {
    // Not on any delivery note but on a movement: the movement and its order
    // line get the reserved serial.
    {"OnAMovementOnly",
     {"DELETE FROM RIGHEDDT WHERE CODICEDOCUMENTO=302"},
     {"<null>", "<null>", "<null>", "<null>", "202", "L1", "2025-03-04", "0007/A", "2", "502"},
     {"301=SE"},
     {"201=SE", "202=SP"},
     {"1=SE", "2=SP"}},
    // Only on an order line: that line gets the reserved serial.
    {"OnAnOrderLineOnly",
     {"DELETE FROM RIGHEDDT WHERE CODICEDOCUMENTO=302", "DELETE FROM MOVORD WHERE ID=202"},
     {"<null>", "<null>", "<null>", "<null>", "<null>", "L1", "2025-03-04", "0007/A", "2", "502"},
     {"301=SE"},
     {"201=SE"},
     {"1=SE", "2=SP"}},
    // Nowhere: only the reserved side changes.
    {"Nowhere",
     {"DELETE FROM RIGHEDDT WHERE CODICEDOCUMENTO=302", "DELETE FROM MOVORD WHERE ID=202",
      "DELETE FROM RIGHEORDC WHERE NRIGA=2", "DELETE FROM P_STOINSCAR WHERE IDINSERIMENTO=502"},
     {"<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>"},
     {"301=SE"},
     {"201=SE"},
     {"1=SE"}},
};

// gtest test names accept only letters, digits and underscores, which is why every nome is written
// that way.
INSTANTIATE_TEST_SUITE_P(Casi, DocFSwapEvaso, ::testing::ValuesIn(casiEvaso),
                         [](const ::testing::TestParamInfo<CasoEvaso>& i) { return std::string(i.param.nome); });

// Without a portal insertion of the reserved serial, the shipped serial's
// insertion is found with no exclusion.
TEST_F(DocFSwap, PortalLookUpOfTheShippedSerial)
{
    esegui(archivio, kCompleto);
    // Closing session 401 hides insertion 501 from the lookup, so the P log's portal column is
    // NULL and 501 keeps SP. Insertion 502, under session 402, is still found and becomes SP.
    esegui(archivio, {QStringLiteral("UPDATE P_ORDINI SET STATUS='CHIUSO' WHERE IDSESSIONE=401")});
    auto& d = creaDocF();
    ASSERT_TRUE(d.SwapSerialiDDT(QStringLiteral("301"), QStringLiteral("SP"), QStringLiteral("SE")));
    EXPECT_TRUE(logLato('P').endsWith(QStringLiteral("|<null>")));
    EXPECT_TRUE(logLato('E').endsWith(QStringLiteral("|502")));
    EXPECT_EQ(righe(QStringLiteral("SELECT IDINSERIMENTO||'='||CODICEBARCODE FROM P_STOINSCAR ORDER BY 1")),
              (QStringList{"501=SP", "502=SP"}));
}

// A failure at any statement: its dump and message, no later statement, and
// every table exactly as before, the log included.
struct CasoGuasto {
    const char* nome;
    const char* trigger;     // the statement refused
    const char* messaggio;
};
void PrintTo(const CasoGuasto& c, std::ostream* os) { *os << c.nome; }

class DocFSwapGuasto : public DocFSwap, public ::testing::WithParamInterface<CasoGuasto> {};

TEST_P(DocFSwapGuasto, LeavesEveryTableAsItWas)
{
    const CasoGuasto& c = GetParam();
    esegui(archivio, kCompleto);
    // The exception has to exist before a trigger that raises it, so it is created first in the
    // same batch.
    esegui(archivio, {QStringLiteral("CREATE EXCEPTION RIFIUTO 'rifiutato'"), QString::fromLatin1(c.trigger)});
    // The snapshot is taken after the trigger exists, so the comparison covers only what the swap
    // itself might change.
    const QStringList prima = tutto();
    auto& d = creaDocF();
    EXPECT_FALSE(d.SwapSerialiDDT(QStringLiteral("301"), QStringLiteral("SP"), QStringLiteral("SE")));
    // Each failure shows exactly one box, with the message of the refused step, and writes
    // Errore.sql.
    EXPECT_EQ(messaggi->texts(), QStringList{QString::fromUtf8(c.messaggio)});
    EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
    EXPECT_TRUE(QFile::exists(QStringLiteral("Errore.sql")));
    EXPECT_EQ(tutto(), prima);
    // The module's own transaction holds nothing of the swap either.
    EXPECT_EQ(valore1(QStringLiteral("SELECT COUNT(*) FROM LOGSWAP")), "0");
    // DDT 301's line still holds SP within the module's own transaction.
    EXPECT_EQ(valore1(QStringLiteral("SELECT SERIALE FROM RIGHEDDT WHERE CODICEDOCUMENTO=301")), "SP");
}

// Builds the trigger text by joining string literals. For example, TRG("LOGSWAP", "INSERT", "1=1")
// gives "CREATE TRIGGER GUASTO FOR LOGSWAP BEFORE INSERT AS BEGIN IF (1=1) THEN EXCEPTION RIFIUTO;
// END".
#define TRG(tab, evento, cond) "CREATE TRIGGER GUASTO FOR " tab " BEFORE " evento " AS BEGIN IF (" cond ") THEN EXCEPTION RIFIUTO; END"

// A NEW value of SE refuses only the update that writes SE, which is the reserved side. A NEW
// value of SP refuses the shipped side. The register cases test OLD.CODICEBARCODE because those
// rows keep their barcode and exchange the other columns.
const CasoGuasto casiGuasto[] = {
    {"Log", TRG("LOGSWAP", "INSERT", "1=1"), "Errore interno durante la storicizzazione dello swap seriali"},
    {"OrderReserved", TRG("RIGHEORDC", "UPDATE", "NEW.SERIALE='SE'"),
     "Errore interno durante lo swap nell'ordine del seriale prenotato con quello evaso"},
    {"DeliveryNoteReserved", TRG("RIGHEDDT", "UPDATE", "NEW.SERIALE='SE'"),
     "Errore interno durante lo swap nel DDT del seriale prenotato con quello evaso"},
    {"MovementReserved", TRG("MOVORD", "UPDATE", "NEW.NUMEROSERIALE='SE'"),
     "Errore interno durante lo swap nel movimento ordine del seriale prenotato con quello evaso"},
    {"PortalReserved", TRG("P_STOINSCAR", "UPDATE", "NEW.CODICEBARCODE='SE'"),
     "Errore interno durante lo swap nel portale del seriale prenotato con quello evaso"},
    {"OrderShipped", TRG("RIGHEORDC", "UPDATE", "NEW.SERIALE='SP'"),
     "Errore interno durante lo swap nell'ordine del seriale evaso con quello prenotato"},
    {"DeliveryNoteShipped", TRG("RIGHEDDT", "UPDATE", "NEW.SERIALE='SP'"),
     "Errore interno durante lo swap nel DDT del seriale evaso con quello prenotato"},
    {"MovementShipped", TRG("MOVORD", "UPDATE", "NEW.NUMEROSERIALE='SP'"),
     "Errore interno durante lo swap nel movimento ordine del seriale evaso con quello prenotato"},
    {"PortalShipped", TRG("P_STOINSCAR", "UPDATE", "NEW.CODICEBARCODE='SP'"),
     "Errore interno durante lo swap nel portale del seriale evaso con quello prenotato"},
    {"RegisterShipped", TRG("ANASERMAG", "UPDATE", "OLD.CODICEBARCODE='SE'"),
     "Errore interno durante lo swap nel seriale evaso con i dati del seriale prenotato"},
    {"RegisterReserved", TRG("ANASERMAG", "UPDATE", "OLD.CODICEBARCODE='SP'"),
     "Errore interno durante lo swap nel seriale prenotato con i dati del seriale evaso"},
};

#undef TRG

// Same naming as for the shipped-side cases.
INSTANTIATE_TEST_SUITE_P(Casi, DocFSwapGuasto, ::testing::ValuesIn(casiGuasto),
                         [](const ::testing::TestParamInfo<CasoGuasto>& i) { return std::string(i.param.nome); });

// A reserved serial that is not on the given delivery note leaves the line
// number empty; the server refuses the line update and nothing stays.
TEST_F(DocFSwap, ReservedSerialNotOnTheDeliveryNote)
{
    esegui(archivio, kCompleto);
    const QStringList prima = tutto();
    auto& d = creaDocF();
    // DDT 302 holds SE, not SP, so the reserved serial is not on it.
    EXPECT_FALSE(d.SwapSerialiDDT(QStringLiteral("302"), QStringLiteral("SP"), QStringLiteral("SE")));
    EXPECT_EQ(messaggi->texts(), QStringList{kSwapDDT});
    // Every table, the log included, is unchanged after the refusal.
    EXPECT_EQ(tutto(), prima);
}

// Serials with an apostrophe are values, not SQL.
TEST_F(DocFSwap, SerialsWithAnApostrophe)
{
    esegui(archivio, {QStringLiteral("INSERT INTO DDT (ID) VALUES (303)"), QStringLiteral("INSERT INTO ORDC (ID) VALUES (9)"),
                      QStringLiteral("INSERT INTO RIGHEDDT (CODICEDOCUMENTO,NRIGA,SERIALE) VALUES (303,4,'A''1')"),
                      QStringLiteral("INSERT INTO RIGHEORDC (CODICEDOCUMENTO,NRIGA,SERIALE) VALUES (9,1,'B''2')")});
    auto& d = creaDocF();
    ASSERT_TRUE(d.SwapSerialiDDT(QStringLiteral("303"), QStringLiteral("A'1"), QStringLiteral("B'2")));
    EXPECT_EQ(righe(QStringLiteral("SELECT SERIALE FROM RIGHEDDT WHERE CODICEDOCUMENTO=303")), QStringList{"B'2"});
    EXPECT_EQ(righe(QStringLiteral("SELECT SERIALE FROM RIGHEORDC WHERE CODICEDOCUMENTO=9")), QStringList{"A'1"});
    // The log row keeps the apostrophes as they are, reserved serial first.
    EXPECT_EQ(righe(QStringLiteral("SELECT CODICESERIALEPRENOTATO||'>'||CODICESERIALEEVASO FROM LOGSWAP")),
              QStringList{"A'1>B'2"});
}
