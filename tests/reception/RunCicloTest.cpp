// The reception run with the two libraries replaced by in-process fakes:
// which orders are taken, how each library failure ends the loop, what the
// import result may look like.
#include "RunFixture.h"
#include <cstring>
#include <stdexcept>

using namespace ricezione;

namespace {

// What the fake import answers and what the fakes saw.
QByteArray g_testoImport;
// The count the fake import returns. The cases pair it with the text so that it may match the
// text, cut it, be negative or run past the buffer.
int32_t g_contoImport = 0;
// Lets every case assert that a run calls the import exactly once.
int g_chiamateImport = 0;
// IDs handed to the commitment fakes, in call order. This includes the ID whose call throws, so a
// test can see where the loop stopped.
QList<int> g_impegni;
// The user argument of each import and commitment call. A full run records one entry for the
// import plus one per committed order.
QList<int> g_utenti;

// Copies at most 20 bytes of the text and adds no terminating zero. It returns g_contoImport
// whatever was copied, so the count can claim more characters than were written (25, or 21 with a
// full buffer).
int32_t fintoImport(int32_t utente, char* buffer)
{
    ++g_chiamateImport;
    g_utenti << utente;
    // Never more than the 20 characters the caller gives.
    std::memcpy(buffer, g_testoImport.constData(), size_t(qMin<qsizetype>(g_testoImport.size(), 20)));
    return g_contoImport;
}
// Makes the import call raise an exception. The run is expected to show "Errore nell'accesso a
// VelkoWeb.dll".
int32_t fintoImportCheSolleva(int32_t, char*) { throw std::runtime_error("import"); }
// Records the call and answers 1 for every order.
int32_t fintoImpegno(int32_t utente, int32_t id)
{
    g_utenti << utente;
    g_impegni << id;
    return 1;
}
// Records the ID before throwing, so the failing case sees {2}: the loop reached order 2 and no
// further.
int32_t fintoImpegnoCheSolleva(int32_t, int32_t id)
{
    g_impegni << id;
    throw std::runtime_error("impegno");
}

// Registers the fake import library. A null function leaves the export out, which is the
// missing-function case. failLoad and failRelease make loading or releasing the library fail. The
// loop cases call it again with each case's settings.
void registraImport(void* funzione = reinterpret_cast<void*>(&fintoImport), bool failLoad = false, bool failRelease = false)
{
    fw::platform::FakeLibrary web;
    if (funzione) web.exports["ImportOrdiniWebE"] = funzione;
    web.failLoad = failLoad;
    web.failRelease = failRelease;
    fw::platform::Library::registerFake(QStringLiteral("VelkoWeb.dll"), web);
}
void registraImpegno(void* funzione = reinterpret_cast<void*>(&fintoImpegno), bool failLoad = false, bool failRelease = false)
{
    fw::platform::FakeLibrary elab;
    if (funzione) elab.exports["AnteImpegnoArticoliOrdCAuto"] = funzione;
    elab.failLoad = failLoad;
    elab.failRelease = failRelease;
    fw::platform::Library::registerFake(QStringLiteral("VelkoElab.dll"), elab);
}

// Builds the INSERT for one ORDC row. NDOCUMENTO is the ID padded to four digits plus "/W", e.g. 2
// gives "0002/W". The web number is pasted unquoted, so passing "NULL" stores a SQL null.
QString ordine(int id, const QString& linea, const QString& tipo, const QString& web)
{
    return QStringLiteral("INSERT INTO ORDC (ID, LINEA, DATADOCUMENTO, NDOCUMENTO, TIPODOCUMENTO, CODICECLIENTE, RIFNUMWEB) "
                          "VALUES (%1, '%2', '2026-03-05', '%3', '%4', 'C001', %5)")
        .arg(id)
        .arg(linea, QStringLiteral("%1/W").arg(id, 4, 10, QLatin1Char('0')), tipo, web);
}

} // namespace

class CicloTest : public RicezioneBase {
protected:
    void SetUp() override
    {
        RicezioneBase::SetUp();
        // Creates both databases, PARAMETRI.INI for user 1 in DEMO, and copies the libraries
        // before any order is added.
        prog->preparaDemo();
        // Orders 2 to 7 are "imported"; among them three decoys. ID 1 (the
        // demo order) and 8 and 10 lie outside the range.
        esegui(prog->fileDitta, {ordine(2, "WEB", "OW", "3002"), ordine(3, "OC", "OW", "3003"), ordine(4, "WEB", "XX", "3004"),
                                 ordine(5, "WEB", "OW", "NULL"), ordine(6, "WEB", "OW", "3006"), ordine(7, "WEB", "OW", "3007"),
                                 ordine(8, "WEB", "OW", "3008"), ordine(10, "WEB", "OW", "3010"),
                                 QStringLiteral("SET GENERATOR IDORDCCOUNTER TO 10")});
        // The import answer: the text "2;7" with a count equal to its three characters, naming IDs
        // 2 to 7.
        g_testoImport = "2;7";
        g_contoImport = 3;
        g_chiamateImport = 0;
        g_impegni.clear();
        g_utenti.clear();
        // Default fakes for both libraries; cases that test a failure register their own over
        // these.
        registraImport();
        registraImpegno();
        // Printing has its own tests; here only the commitment counts.
        impostazione(QStringLiteral("WEBSTAMPAORDINI"), QStringLiteral("0"));
    }
    // The lock row reads as "STATO|DATAORA". A leading "0|" means released, whatever the time.
    void rilasciato() const { EXPECT_TRUE(semaforo().startsWith(QStringLiteral("0|"))) << semaforo().toStdString(); }
};

TEST_F(CicloTest, SoloGliOrdiniDellIntervalloImportato)
{
    // Constructing the form runs the whole reception.
    eseguiForm();
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join("\n").toStdString();
    EXPECT_EQ(g_chiamateImport, 1);
    // 3 has line OC, 4 has type XX, and 5 has no web number. 1, 8 and 10 lie outside 2 to 7, which
    // leaves 2, 6 and 7.
    EXPECT_EQ(g_impegni, (QList<int>{2, 6, 7}));
    // One import call plus three commitments, all for user 1.
    EXPECT_EQ(g_utenti, (QList<int>{1, 1, 1, 1}));
    rilasciato();
}

TEST_F(CicloTest, OgniErroreDiImpegnoFermaIlCicloDopoLOrdineCorrente)
{
    struct Caso {
        const char* nome;
        void* funzione;
        bool failLoad, failRelease;
        QString box;
        QList<int> impegni;
    };
    // The first two cases fail before any order, so nothing is committed. The last two fail on
    // order 2, after its call, so the second box still lists 6 and 7.
    const Caso casi[] = {
        {"libreria mancante", reinterpret_cast<void*>(&fintoImpegno), true, false,
         QStringLiteral("Non trovato il file VelkoElab.dll"), {}},
        {"funzione mancante", nullptr, false, false,
         QStringLiteral("Non trovata funzione AnteImpegnoArticoliOrdCAuto nel file VelkoElab.dll"), {}},
        {"la chiamata solleva un errore", reinterpret_cast<void*>(&fintoImpegnoCheSolleva), false, false,
         QStringLiteral("Errore nell'accesso alla DLL esterna per l'impegno di magazzino"), {2}},
        {"il rilascio fallisce", reinterpret_cast<void*>(&fintoImpegno), false, true,
         QStringLiteral("Errore interno nella DLL esterna per l'impegno di magazzino"), {2}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Each case starts from an empty lock table.
        esegui(prog->fileDitta, {QStringLiteral("DELETE FROM SEMAFORI")});
        registraImpegno(c.funzione, c.failLoad, c.failRelease);
        g_impegni.clear();
        messaggi->clear();
        eseguiForm();
        // The failure's own box, then the orders the loop did not reach.
        EXPECT_EQ(messaggi->texts(), (QStringList{c.box, QStringLiteral("Ricezione interrotta: ordini web importati e "
                                                                        "lasciati né stampati né impegnati (ID 6, 7)")}));
        // Guards the index so an empty box list fails only on the text comparison above.
        if (!messaggi->boxes.isEmpty()) {
            EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
        }
        EXPECT_EQ(g_impegni, c.impegni);
        // An interrupted loop ends with exit code 1.
        EXPECT_EQ(form->CodiceUscita(), 1);
        rilasciato();
        // Destroys this case's form before the next one is built.
        form.reset();
    }
}

TEST_F(CicloTest, ErroriDellImport)
{
    struct Caso {
        const char* nome;
        void* funzione;
        bool failLoad, failRelease;
        QString box;   // empty: silent
    };
    // Only the missing function is silent. Even then the exit code stays 1.
    const Caso casi[] = {
        {"libreria mancante", reinterpret_cast<void*>(&fintoImport), true, false, QStringLiteral("Non trovato file VelkoWeb.dll")},
        {"funzione mancante", nullptr, false, false, QString()},
        {"la chiamata solleva un errore", reinterpret_cast<void*>(&fintoImportCheSolleva), false, false,
         QStringLiteral("Errore nell'accesso a VelkoWeb.dll")},
        {"il rilascio fallisce", reinterpret_cast<void*>(&fintoImport), false, true, QStringLiteral("Errore nell'accesso a VelkoWeb.dll")},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        esegui(prog->fileDitta, {QStringLiteral("DELETE FROM SEMAFORI")});
        registraImport(c.funzione, c.failLoad, c.failRelease);
        messaggi->clear();
        eseguiForm();
        EXPECT_EQ(messaggi->texts(), c.box.isEmpty() ? QStringList() : QStringList{c.box});
        EXPECT_TRUE(g_impegni.isEmpty());
        EXPECT_EQ(form->CodiceUscita(), 1);   // no import happened, also without a box
        rilasciato();
        form.reset();
    }
}

TEST_F(CicloTest, RisultatiDellImportNonUtilizzabili)
{
    struct Caso {
        const char* nome;
        QByteArray testo;
        int32_t conto;
    };
    // Only "nessun ordine" (empty text, count 0) ends with exit code 0. Every other answer is
    // rejected silently with 1. For example, count 2 on "2;7" leaves "2;", and count 21 exceeds
    // the 20-byte buffer.
    const Caso casi[] = {
        {"nessun ordine", "", 0},
        {"conto negativo", "2;7", -3},
        {"conto oltre il buffer", "2;7", 25},
        {"conto oltre il buffer, buffer pieno", "22222222222222222222", 21},
        {"secondo campo non numerico", "2;x", 3},
        {"tre campi", "2;7;9", 5},
        {"separatore mancante", "27", 2},
        {"spazi", " 2;7", 4},
        {"zero nel testo", QByteArray("2;7\0", 4), 4},
        {"conto che taglia il testo", "2;7", 2},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Clears the lock row left by the previous case.
        esegui(prog->fileDitta, {QStringLiteral("DELETE FROM SEMAFORI")});
        g_testoImport = c.testo;
        g_contoImport = c.conto;
        g_chiamateImport = 0;
        messaggi->clear();
        eseguiForm();
        EXPECT_TRUE(messaggi->boxes.isEmpty());
        EXPECT_EQ(g_chiamateImport, 1);
        EXPECT_TRUE(g_impegni.isEmpty());
        // Nothing imported is no failure; an answer naming no orders is.
        EXPECT_EQ(form->CodiceUscita(), c.conto == 0 ? 0 : 1);
        rilasciato();
        form.reset();
    }
}

// With both switches at "0", the import still runs, nothing is committed and the run ends with 0.
TEST_F(CicloTest, InterruttoriSpenti)
{
    impostazione(QStringLiteral("WEBSTAMPAORDINI"), QStringLiteral("0"));
    impostazione(QStringLiteral("WEBIMPEGNAORDINI"), QStringLiteral("0"));
    eseguiForm();
    EXPECT_EQ(g_chiamateImport, 1);   // the import runs all the same
    EXPECT_TRUE(g_impegni.isEmpty());
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_EQ(form->CodiceUscita(), 0);
    rilasciato();
}

TEST_F(CicloTest, SoloStampaNessunImpegno)
{
    // A null value deletes the row that SetUp set to "0", so printing falls back to whatever the
    // run uses when no row exists. This test checks only that nothing is committed.
    impostazione(QStringLiteral("WEBSTAMPAORDINI"), std::nullopt);
    impostazione(QStringLiteral("WEBIMPEGNAORDINI"), QStringLiteral("0"));
    eseguiForm();
    EXPECT_EQ(g_chiamateImport, 1);
    EXPECT_TRUE(g_impegni.isEmpty());
    rilasciato();
}

TEST_F(CicloTest, NessunOrdineCorrispondente)
{
    // A valid answer naming IDs 20 to 29, none of which exist. Unlike an unusable answer, this
    // ends with no box and exit code 0.
    g_testoImport = "20;29";
    g_contoImport = 5;
    eseguiForm();
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_TRUE(g_impegni.isEmpty());
    EXPECT_EQ(form->CodiceUscita(), 0);
    rilasciato();
}
