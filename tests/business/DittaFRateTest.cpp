// Instalment schedule of a payment code through the instalment library,
// loaded by name from the program folder as an installation has it.
#include "DittaFTest.h"
#include <QDate>
#include <QDir>
#include <QFile>
#include <stdexcept>

using fw::platform::FakeLibrary;
using fw::platform::Library;
using fw::ui::Buttons;
using fw::ui::Icon;

namespace {

// Builds a program folder holding a copy of the instalment library and, below "user", a user
// database, as an installation lays them out.
struct DittaFRate : dittaf::CompanyFixture {
    // Named inside the fixture's temporary folder; created in SetUp.
    QString programDir = tmp.file(QStringLiteral("prog"));
    std::unique_ptr<TDataModuleDittaF> module;

    void SetUp() override
    {
        CompanyFixture::SetUp();
        // The program folder: the library and, below "user", the user
        // database naming the company database as "Archivio".
        QDir().mkpath(programDir + QStringLiteral("/user"));
        // ASSERT stops the test in SetUp if the library cannot be copied.
        ASSERT_TRUE(QFile::copy(testsupport::binDir() + QStringLiteral("/VelkoPX.so"), programDir + QStringLiteral("/VelkoPX.so")));
        // The user database comes from two scripts, with ARCHIVIO replaced by the company database
        // path and BINDIR and TMPDIR by folders ending in "/".
        testsupport::createDatabase(programDir + QStringLiteral("/user/user.fdb"),
                                    {QStringLiteral("user_db.sql"), QStringLiteral("demo_user.sql")},
                                    {{QStringLiteral("ARCHIVIO"), companyPath},
                                     {QStringLiteral("BINDIR"), programDir + QLatin1Char('/')},
                                     {QStringLiteral("TMPDIR"), tmp.path() + QLatin1Char('/')}});
        // Set before the module is built, so the module looks for the library and the user
        // database in this folder.
        fw::platform::setProgramFolder(programDir);
        module = std::make_unique<TDataModuleDittaF>(nullptr, tabX.get());
    }
    void TearDown() override
    {
        module.reset();
        CompanyFixture::TearDown();
    }
};

// The date text in the dd/MM/yyyy form the schedule answers with.
QString inDays(int days) { return QDate::currentDate().addDays(days).toString(QStringLiteral("dd/MM/yyyy")); }

TEST_F(DittaFRate, ScheduleOfThePaymentTerms)
{
    // RB6090 has two instalments, RD one, and an unknown code none.
    EXPECT_EQ(module->RiceviNumeroRateEst(QStringLiteral("RB6090"), 0), 2);
    EXPECT_EQ(module->RiceviNumeroRateEst(QStringLiteral("RD"), 1), 1);
    EXPECT_EQ(module->RiceviNumeroRateEst(QStringLiteral("NESSUNO"), 0), 0);

    // Read on either side of a midnight that may fall in between.
    const QString before1 = inDays(30), before2 = inDays(60);
    const QString due1 = module->RiceviDataScadenzaEst(QStringLiteral("RB6090"), 0, 1);
    const QString due2 = module->RiceviDataScadenzaEst(QStringLiteral("RB6090"), 0, 2);
    EXPECT_TRUE(due1 == before1 || due1 == inDays(30)) << due1.toStdString();
    EXPECT_TRUE(due2 == before2 || due2 == inDays(60)) << due2.toStdString();
    // An instalment past the count, here 3 of 2, is empty.
    EXPECT_EQ(module->RiceviDataScadenzaEst(QStringLiteral("RB6090"), 0, 3), QString());

    // 100 split into two instalments, written with a comma as decimal separator.
    EXPECT_EQ(module->RiceviImportoScadenzaEst(QStringLiteral("RB6090"), 0, 1), "50,00");
    EXPECT_EQ(module->RiceviImportoScadenzaEst(QStringLiteral("RB6090"), 0, 2), "50,00");
    EXPECT_EQ(module->RiceviImportoScadenzaEst(QStringLiteral("RD"), 0, 1), "100,00");
    EXPECT_EQ(module->RiceviImportoScadenzaEst(QStringLiteral("RD"), 0, 2), QString());
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->texts().join(" / ").toStdString();
}

// 100 in three: the first instalment is 33,33 and the last 33,34, taking the remainder so that
// 33,33 + 33,33 + 33,34 = 100,00.
TEST_F(DittaFRate, SharesAddUpToTheWhole)
{
    exec(QStringLiteral("INSERT INTO PAGAMENT (CODICE, DESCRIZIONE, NUMERORATE) VALUES ('R3', 'Tre rate', 3)"));
    // commitRetaining commits the new payment code while keeping the form's transaction open.
    tabX->IBTransaction1->commitRetaining();
    EXPECT_EQ(module->RiceviNumeroRateEst(QStringLiteral("R3"), 0), 3);
    EXPECT_EQ(module->RiceviImportoScadenzaEst(QStringLiteral("R3"), 0, 1), "33,33");
    EXPECT_EQ(module->RiceviImportoScadenzaEst(QStringLiteral("R3"), 0, 3), "33,34");
}

// ---- What the module passes and how it reads the buffer ----

struct Seen {
    // The arguments of the last fake call; buffer holds what the module put into the buffer before
    // the call, since the fakes never write it.
    int user = 0, rata = 0;
    unsigned opzione = 0;
    QByteArray code, buffer;
} g_seen;
int g_count = 0;
enum class Mode { Answer, Throw, ThrowNothing } g_mode = Mode::Answer;

void behave()
{
    if (g_mode == Mode::Throw) throw std::runtime_error("archivio rate non leggibile");
    if (g_mode == Mode::ThrowNothing) throw 7;
}
int fakeNumero(int user, const char* code, uint8_t opzione)
{
    // Recorded before behave(), so the arguments are seen even when the fake throws.
    g_seen = {user, 0, opzione, code, {}};
    behave();
    return g_count;
}
int fakeScadenza(int user, const char* code, uint8_t opzione, int rata, char* buffer)
{
    g_seen = {user, rata, opzione, code, buffer};
    behave();
    return g_count;
}

// Both schedule exports share fakeScadenza, as they take the same arguments.
FakeLibrary fakeVelkoPX(bool failRelease = false)
{
    FakeLibrary f;
    f.exports = {{"RiceviNumeroRateE", reinterpret_cast<void*>(&fakeNumero)},
                 {"RiceviDataScadenzaE", reinterpret_cast<void*>(&fakeScadenza)},
                 {"RiceviImportoScadenzaE", reinterpret_cast<void*>(&fakeScadenza)}};
    f.failRelease = failRelease;
    return f;
}

// user, code and option reach the library unchanged; an option of 200 still fits the uint8_t
// parameter.
TEST_F(DittaFRate, ArgumentsPassThroughAndUnwrittenBuffersGiveTheirDefaults)
{
    Library::registerFake(QStringLiteral("VelkoPX"), fakeVelkoPX());
    g_mode = Mode::Answer;
    g_count = 4;
    EXPECT_EQ(module->RiceviNumeroRateEst(QStringLiteral("BB30"), 7), 4);
    EXPECT_EQ(g_seen.user, 1);
    EXPECT_EQ(g_seen.code, "BB30");
    EXPECT_EQ(g_seen.opzione, 7u);

    g_count = 10;
    // Nothing written and a count of 10: the result is the buffer's pre-filled date "01/01/1900",
    // 10 characters.
    EXPECT_EQ(module->RiceviDataScadenzaEst(QStringLiteral("BB30"), 200, 3), "01/01/1900");
    EXPECT_EQ(g_seen.buffer, "01/01/1900");
    EXPECT_EQ(g_seen.rata, 3);
    EXPECT_EQ(g_seen.opzione, 200u);
    g_count = 5;
    // A count of 5 keeps the first five characters of that date, "01/01".
    EXPECT_EQ(module->RiceviDataScadenzaEst(QStringLiteral("BB30"), 0, 1), "01/01");
    g_count = 40;
    // The amount buffer is pre-filled with "0", and a count of 40 still gives just "0".
    EXPECT_EQ(module->RiceviImportoScadenzaEst(QStringLiteral("BB30"), 0, 2), "0");
    EXPECT_EQ(g_seen.buffer, "0");
    g_count = 0;
    EXPECT_EQ(module->RiceviImportoScadenzaEst(QStringLiteral("BB30"), 0, 2), QString());
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

// message may hold %1, replaced by the export name; the amount's expected result follows from
// numero (see the loop).
struct RateFailure {
    const char* name;
    std::function<void()> arrange;
    QString message;          // %1 = export name
    int numero;               // RiceviNumeroRateEst's result
    QString data;             // RiceviDataScadenzaEst's result
};

TEST_F(DittaFRate, EachFailureShowsItsOwnErrorBox)
{
    const QList<RateFailure> kinds = {
        {"library missing from the program folder", [this] { QFile::remove(programDir + "/VelkoPX.so"); },
         "Non trovato il file VelkoPX.dll", 0, QString()},
        {"library that does not load",
         [] {
             FakeLibrary f = fakeVelkoPX();
             f.failLoad = true;
             Library::registerFake("VelkoPX", f);
         },
         "Non trovato il file VelkoPX.dll", 0, QString()},
        {"missing export", [] { Library::registerFake("VelkoPX", FakeLibrary{}); },
         "Non trovata funzione %1 nel file VelkoPX.dll", 0, QString()},
        {"exception with a message",
         [] {
             Library::registerFake("VelkoPX", fakeVelkoPX());
             g_mode = Mode::Throw;
         },
         "Errore nell'accesso alla DLL esterna per la decodifica scadenze:\r\rarchivio rate non leggibile", 0, QString()},
        {"exception without a message",
         [] {
             Library::registerFake("VelkoPX", fakeVelkoPX());
             g_mode = Mode::ThrowNothing;
         },
         "Errore nell'accesso alla DLL esterna per la decodifica scadenze", 0, QString()},
        {"release failure",
         [] {
             Library::registerFake("VelkoPX", fakeVelkoPX(true));
             g_mode = Mode::Answer;
             g_count = 3;
         },
         "Errore interno nella DLL esterna per la decodifica scadenze", 3, "01/"},
    };
    for (const RateFailure& k : kinds) {
        SCOPED_TRACE(k.name);
        // Reset on every kind, since the previous one may have left the fakes throwing.
        g_mode = Mode::Answer;
        k.arrange();
        const QList<std::pair<QString, std::function<QString()>>> calls = {
            {"RiceviNumeroRateE", [&] { return QString::number(module->RiceviNumeroRateEst("RD", 0)); }},
            {"RiceviDataScadenzaE", [&] { return module->RiceviDataScadenzaEst("RD", 0, 1); }},
            {"RiceviImportoScadenzaE", [&] { return module->RiceviImportoScadenzaEst("RD", 0, 1); }},
        };
        for (const auto& [exportName, call] : calls) {
            SCOPED_TRACE(exportName.toStdString());
            boxes->clear();
            const QString result = call();
            if (exportName == "RiceviNumeroRateE") EXPECT_EQ(result, QString::number(k.numero));
            else if (exportName == "RiceviDataScadenzaE") EXPECT_EQ(result, k.data);
            else EXPECT_EQ(result, k.numero ? QStringLiteral("0") : QString());
            ASSERT_EQ(boxes->boxes.size(), 1);
            // Only the missing-export message names the export.
            EXPECT_EQ(boxes->boxes[0].text, k.message.contains("%1") ? k.message.arg(exportName) : k.message);
            EXPECT_EQ(boxes->boxes[0].icon, Icon::Error);
            EXPECT_EQ(boxes->boxes[0].buttons, Buttons::Ok);
        }
        Library::clearFakes();
    }
    g_mode = Mode::Answer;
}

} // namespace
