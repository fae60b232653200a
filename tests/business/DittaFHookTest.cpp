// External hooks of the company module: which hooks are on, the calling
// shape of each of the sixteen operations against a real hook library
// loaded by name, and the boxes of every way a call can fail.
#include "DittaFTest.h"
#include "fw/platform/Win1252.h"
#include <QFile>
#include <dlfcn.h>
#include <functional>
#include <stdexcept>

using fw::platform::FakeLibrary;
using fw::platform::Library;
using fw::ui::Button;
using fw::ui::Buttons;
using fw::ui::Icon;

namespace {

using Call = std::function<QString(TDataModuleDittaF&, const QString& code)>;
// Maps a bool result onto the text shape every table call returns: "1" for true and an empty
// string for false, so boolean operations compare like the text ones.
QString yes(bool b) { return b ? QStringLiteral("1") : QString(); }

// One row per operation of the module; the tests below loop over all of them with the same
// arrangement and read each row's fields to pick the expected result, journal line and message.
struct HookRow {
    const char* name;
    // The CHIAMATEESTERNE row the operation reads; several operations share one id (4, 6, 8, 9,
    // 27) and so share one library and export, differing only in what they pass.
    int id;
    Call call;
    const char* exportName;  // the TestHook export of its calling shape
    int buffer;              // bytes, terminating zero included
    bool decoding;           // an empty code returns at once
    const char* journal;     // the call as the hook sees it; %1 = code as passed
    // The operation returns bool, wrapped through yes(), so an accepted answer reads as "1" rather
    // than the hook's text.
    bool boolean;
    bool deletionCheck;      // true on any non-zero count, false when the release fails
    const char* ending;      // message ending after "... DLL esterna per "
    // Whether the "exception with a message" box puts ":" between the ending and the exception
    // text.
    bool colon;
};

// Sixteen operations over eleven hook ids; for example both IVA decodings use id 4 and the
// "Decodifica" export, and the journal shows them apart only by the last field, Aliquota or
// DescrizioneRidotta.
const QList<HookRow>& hookRows()
{
    using M = TDataModuleDittaF;
    // Static, so the table and its lambdas are built once and shared by every test in this file.
    static const QList<HookRow> rows = {
        {"RicercaFornitoEst", 1, [](M& m, const QString& c) { return m.RicercaFornitoEst(c); }, "CercaCodice", 11, false,
         "CercaCodice|1|%1", false, false, "le ricerche fornitori", false},
        {"DecodificaRagSocFornitoEst", 2, [](M& m, const QString& c) { return m.DecodificaRagSocFornitoEst(c); },
         "Decodifica", 65, true, "Decodifica|1|%1|RagSoc", false, false, "la decodifica ragione sociale fornitori", false},
        {"RicercaCodIvaEst", 3, [](M& m, const QString& c) { return m.RicercaCodIvaEst(c); }, "CercaCodice", 11, false,
         "CercaCodice|1|%1", false, false, "le ricerche codici IVA", false},
        {"DecodificaAliquotaCodIvaEst", 4, [](M& m, const QString& c) { return m.DecodificaAliquotaCodIvaEst(c); },
         "Decodifica", 11, true, "Decodifica|1|%1|Aliquota", false, false, "la decodifica aliquota codici IVA", false},
        {"DecodificaDescrizioneRidottaCodIvaEst", 4,
         [](M& m, const QString& c) { return m.DecodificaDescrizioneRidottaCodIvaEst(c); }, "Decodifica", 19, true,
         "Decodifica|1|%1|DescrizioneRidotta", false, false, "la decodifica descrizione ridotta codici IVA", true},
        {"RicercaPagamentEst", 5, [](M& m, const QString& c) { return m.RicercaPagamentEst(c); }, "CercaCodice", 11, false,
         "CercaCodice|1|%1", false, false, "le ricerche pagamenti", false},
        {"DecodificaDescrizionePagamentEst", 6, [](M& m, const QString& c) { return m.DecodificaDescrizionePagamentEst(c); },
         "Decodifica", 31, true, "Decodifica|1|%1|Descrizione", false, false, "la decodifica descrizione pagamenti", true},
        {"DecodificaPercScontoSulPagamentoPagamentEst", 6,
         [](M& m, const QString& c) { return m.DecodificaPercScontoSulPagamentoPagamentEst(c); }, "Decodifica", 23, true,
         "Decodifica|1|%1|PercScontoSulPagamento", false, false, "la decodifica percentuale sconto sul pagamento", true},
        {"RicercaPContiEst", 7, [](M& m, const QString& c) { return m.RicercaPContiEst(c); }, "CercaCodice", 12, false,
         "CercaCodice|1|%1", false, false, "le ricerche conti", false},
        {"DecodificaDescrizionePContiEst", 8, [](M& m, const QString& c) { return m.DecodificaDescrizionePContiEst(c); },
         "Decodifica", 31, true, "Decodifica|1|%1|Descrizione", false, false, "la decodifica descrizione conti", true},
        {"NormalizzaPContiEst", 10, [](M& m, const QString& c) { return m.NormalizzaPContiEst(c); }, "CercaCodice", 12,
         false, "CercaCodice|1|%1", false, false, "la normalizzazione dei conti", false},
        {"VerificaEsistenzaCodicePContiEst", 8, [](M& m, const QString& c) { return yes(m.VerificaEsistenzaCodicePContiEst(c)); },
         "Decodifica", 11, true, "Decodifica|1|%1|Codice", true, false, "la verifica esistenza conti", true},
        {"ImpostaPContiCliEst", 9, [](M& m, const QString& c) { return m.ImpostaPContiCliEst(c, QStringLiteral("R9")); },
         "AssegnaConto", 12, false, "AssegnaConto|1|%1|R9|C", false, false, "l' assegnazione dei conti", false},
        {"ImpostaPContiForEst", 9, [](M& m, const QString& c) { return m.ImpostaPContiForEst(c, QStringLiteral("R9")); },
         "AssegnaConto", 12, false, "AssegnaConto|1|%1|R9|F", false, false, "l' assegnazione dei conti", false},
        {"VerificaDelPContiCliEst", 27, [](M& m, const QString& c) { return yes(m.VerificaDelPContiCliEst(c)); },
         "VerificaCancellazioneConto", 11, false, "VerificaCancellazioneConto|1|%1|C", true, true,
         "la verifica del conto cliente", false},
        {"VerificaDelPContiForEst", 27, [](M& m, const QString& c) { return yes(m.VerificaDelPContiForEst(c)); },
         "VerificaCancellazioneConto", 11, false, "VerificaCancellazioneConto|1|%1|F", true, true,
         "la verifica del conto fornitore", false},
    };
    return rows;
}

// Is the real hook library still mapped into the process?
bool testHookLoaded()
{
    // Looks for the real library as the .so file in the test binaries folder.
    const QByteArray path = (testsupport::binDir() + QStringLiteral("/TestHook.so")).toLocal8Bit();
    // RTLD_NOLOAD returns a handle only when the library is already mapped and never loads it, so
    // the check cannot change what it measures.
    void* h = dlopen(path.constData(), RTLD_NOW | RTLD_NOLOAD);
    // The handle returned under RTLD_NOLOAD still holds a reference, which is dropped at once.
    if (h) dlclose(h);
    return h != nullptr;
}

// Company database plus a module built over the parameter form, with every hook row pointing at
// the real test library.
struct DittaFHooks : dittaf::CompanyFixture {
    QString journalPath;
    std::unique_ptr<TDataModuleDittaF> module;

    void SetUp() override
    {
        CompanyFixture::SetUp();
        // The program folder is the test binaries folder, where the test library lies.
        fw::platform::setProgramFolder(testsupport::binDir());
        journalPath = tmp.file(QStringLiteral("hook.log"));
        // The test library appends one line per call to the file named here; journal() reads it
        // back.
        qputenv("TESTHOOK_JOURNAL", journalPath.toLocal8Bit());
        // The hook rows are written before the module is built.
        pointHooksAt(QStringLiteral("TestHook.dll"));
        module = std::make_unique<TDataModuleDittaF>(nullptr, tabX.get());
    }
    void TearDown() override
    {
        // The module goes first: its queries and transaction use the company database that the
        // base teardown closes.
        module.reset();
        // The variables are cleared so an answer or count cannot carry over into the next test.
        qunsetenv("TESTHOOK_JOURNAL");
        qunsetenv("TESTHOOK_ANSWER");
        qunsetenv("TESTHOOK_COUNT");
        CompanyFixture::TearDown();
    }
    // Every hook of the module on `dll`, each with the export of its shape.
    void pointHooksAt(const QString& dll)
    {
        // The whole table is replaced, so a previous pointHooksAt or a test's UPDATE leaves
        // nothing behind.
        exec(QStringLiteral("DELETE FROM CHIAMATEESTERNE"));
        // Eleven ids, each with the export of its calling shape, matching the exportName of the
        // HookRow rows that use that id.
        const QList<QPair<int, QString>> hooks = {
            {1, "CercaCodice"}, {2, "Decodifica"}, {3, "CercaCodice"}, {4, "Decodifica"}, {5, "CercaCodice"},
            {6, "Decodifica"}, {7, "CercaCodice"}, {8, "Decodifica"}, {9, "AssegnaConto"}, {10, "CercaCodice"},
            {27, "VerificaCancellazioneConto"}};
        // Every row is enabled (STATUS 1); tests turn single rows off or blank their columns
        // afterwards.
        for (const auto& h : hooks)
            exec(QStringLiteral("INSERT INTO CHIAMATEESTERNE (ID, STATUS, NOMEDLL, NOMEFUNZIONE) VALUES (%1, 1, '%2', '%3')")
                     .arg(h.first)
                     .arg(dll, h.second));
    }
    // Sets the text the hook writes and, when given, the count it returns; with no count the
    // hook's call gives back the whole text, as the "XY" checks below expect.
    void answer(const QByteArray& text, const QByteArray& count = QByteArray())
    {
        qputenv("TESTHOOK_ANSWER", text);
        if (count.isEmpty()) qunsetenv("TESTHOOK_COUNT");
        else qputenv("TESTHOOK_COUNT", count);
        // The journal is removed so journal() afterwards shows only the calls made after this
        // answer.
        QFile::remove(journalPath);
    }
    QStringList journal() const
    {
        QFile f(journalPath);
        // A missing file means no call reached the hook since the last answer(), which reads as an
        // empty list.
        if (!f.open(QIODevice::ReadOnly)) return {};
        // The journal is read as Windows-1252, the encoding the code travels in, so non-ASCII
        // codes compare as the module passed them.
        return fw::fromWin1252(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(DittaFHooks, HookIdTableHoldsTheInstallationNumbers)
{
    const TDataModuleDittaF& m = *module;
    EXPECT_EQ(m.FunzRiservata1, 203);
    EXPECT_EQ(m.FunzRiservata2, 1);
    const QList<int> ids = {m.FunzRicercaFornitori, m.FunzDecodificaFornitori, m.FunzRicercaCodIva, m.FunzDecodificaCodIva,
                            m.FunzRicercaPagament, m.FunzDecodificaPagament, m.FunzRicercaPConti, m.FunzDecodificaPConti,
                            m.FunzImpostaPConti, m.FunzNormalizzaPConti, m.FunzVerificaDelPConti};
    // The ids, in the order listed here, are 1 to 10 followed by 27.
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 27}));
    EXPECT_EQ((QList<int>{m.FunzEsterna11, m.FunzEsterna16, m.FunzEsterna21, m.FunzEsterna26}), (QList<int>{11, 16, 21, 26}));
}

TEST_F(DittaFHooks, ModuleTransactionIsASnapshotStartedOnTheCompanyDatabase)
{
    // The module's own transaction is started at construction on the company database, in
    // concurrency (snapshot) mode with nowait.
    EXPECT_TRUE(module->Transazione2.active());
    EXPECT_EQ(module->Transazione2.defaultDatabase(), tabX->IBDatabase1.get());
    EXPECT_EQ(module->Transazione2.params(), (QStringList{"isc_tpb_concurrency", "isc_tpb_nowait"}));
    // QueryAux1 works on the parameter form's transaction, QueryAux2 on the module's own.
    EXPECT_EQ(module->QueryAux1.transaction(), tabX->IBTransaction1.get());
    EXPECT_EQ(module->QueryAux2.transaction(), &module->Transazione2);
}

// Status 0, a NULL status and a missing row all count as off; only STATUS 1 counts as on.
TEST_F(DittaFHooks, EnabledOnlyWithStatusOne)
{
    exec(QStringLiteral("UPDATE CHIAMATEESTERNE SET STATUS=0 WHERE ID=6"));
    exec(QStringLiteral("UPDATE CHIAMATEESTERNE SET STATUS=NULL WHERE ID=2"));
    EXPECT_TRUE(module->FunzioneEsternaAbilitata(4));
    EXPECT_FALSE(module->FunzioneEsternaAbilitata(6));
    EXPECT_FALSE(module->FunzioneEsternaAbilitata(2));
    EXPECT_FALSE(module->FunzioneEsternaAbilitata(99));
    // The id is written into the SQL as a quoted string, '99'.
    EXPECT_EQ(module->QueryAux1.sql().lines(), (QStringList{"SELECT STATUS FROM CHIAMATEESTERNE", "WHERE ID='99'"}));
}

// Status is not checked here: id 4 is off yet still yields its library and function, while an
// empty function name, a NULL library name or a missing row fail.
TEST_F(DittaFHooks, LibraryAndFunctionComeFromTheRowWhateverItsStatus)
{
    exec(QStringLiteral("UPDATE CHIAMATEESTERNE SET STATUS=0 WHERE ID=4"));
    exec(QStringLiteral("UPDATE CHIAMATEESTERNE SET NOMEFUNZIONE='' WHERE ID=6"));
    exec(QStringLiteral("UPDATE CHIAMATEESTERNE SET NOMEDLL=NULL WHERE ID=2"));
    QString dll = "x", fn = "y";
    EXPECT_TRUE(module->GestisciFunzioneEsterna(4, dll, fn));
    EXPECT_EQ(dll, "TestHook.dll");
    EXPECT_EQ(fn, "Decodifica");
    for (int id : {6, 2, 99}) {
        // The outputs are pre-filled on each round so the test sees that a failed lookup clears
        // them.
        dll = "x", fn = "y";
        EXPECT_FALSE(module->GestisciFunzioneEsterna(id, dll, fn)) << id;
        EXPECT_TRUE(dll.isEmpty() && fn.isEmpty()) << id;
    }
}

// Every operation against the real hook library: what it passes, what it
// makes of the count the hook returns.
TEST_F(DittaFHooks, EachOperationPassesItsShapeAndReadsTheFirstNCharacters)
{
    // 88 characters; the largest buffer is 65, so alphabet.left(buffer + 5) below always has
    // enough characters to cut from.
    const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz";
    for (const HookRow& r : hookRows()) {
        SCOPED_TRACE(r.name);
        // Text operations return what the hook wrote, "XY"; boolean operations read any accepted
        // answer as "1".
        const QString yesText = r.boolean ? QStringLiteral("1") : QStringLiteral("XY");

        // A short answer over the pre-filled buffer: only the n characters count.
        answer("XY");
        // For RicercaFornitoEst the journal line is "CercaCodice|1|AB1"; for ImpostaPContiCliEst
        // it is "AssegnaConto|1|AB1|R9|C".
        EXPECT_EQ(r.call(*module, QStringLiteral("AB1")), yesText);
        EXPECT_EQ(journal(), QStringList{QString::fromLatin1(r.journal).arg("AB1")});
        // The hook writes "XYZ" but returns 2, so a text operation gives "XY"; boolean operations
        // would give "1" either way and are not checked.
        answer("XYZ", "2");
        if (!r.boolean) {
            EXPECT_EQ(r.call(*module, QStringLiteral("AB1")), "XY");
        }

        // A count past the buffer: never more than the buffer.
        answer(alphabet.left(r.buffer), "500");
        EXPECT_EQ(r.call(*module, QStringLiteral("AB1")), r.boolean ? yesText : QString::fromLatin1(alphabet.left(r.buffer)));

        // Nothing written.
        answer("XY", "0");
        // A zero count is empty for every row, booleans included, since yes(false) is empty.
        EXPECT_EQ(r.call(*module, QStringLiteral("AB1")), QString());
        // A negative count: the deletion checks read any non-zero count as
        // consent, the existence check and the texts need at least one character.
        answer("XY", "-3");
        // With -3 the deletion checks give "1"; the existence check and the text operations give
        // an empty result.
        EXPECT_EQ(r.call(*module, QStringLiteral("AB1")), r.deletionCheck ? yesText : QString());

        // Empty code: decodings do not call, the others call with an empty buffer.
        answer("XY");
        // Decodings return empty without calling the hook; the other operations still call, and
        // the journal line then ends with an empty code, "CercaCodice|1|".
        EXPECT_EQ(r.call(*module, QString()), r.decoding ? QString() : yesText);
        EXPECT_EQ(journal(), r.decoding ? QStringList() : QStringList{QString::fromLatin1(r.journal).arg(QString())});

        // A code longer than the buffer is cut where it is copied into it.
        const QString longCode = QString::fromLatin1(alphabet.left(r.buffer + 5));
        answer("XY");
        r.call(*module, longCode);
        // Non-decoding operations copy the code into the buffer, so the hook sees buffer - 1
        // characters (10 for a buffer of 11, leaving room for the zero); decodings pass the code
        // whole.
        EXPECT_EQ(journal(), QStringList{QString::fromLatin1(r.journal).arg(r.decoding ? longCode : longCode.left(r.buffer - 1))});

        // On failure the texts of any boxes shown are printed, joined with " / ".
        EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->texts().join(" / ").toStdString();
        // After every call the library is no longer mapped.
        EXPECT_FALSE(testHookLoaded());
    }
}

TEST_F(DittaFHooks, CodeAndAnswerTravelAsWindows1252)
{
    // Seven bytes of Windows-1252 text, which the module must return as "Città ´".
    answer(QByteArray("Citt\xe0 \xb4", 7));
    // The "°" of the code reaches the hook in Windows-1252, as the journal read back shows.
    EXPECT_EQ(module->DecodificaRagSocFornitoEst(QStringLiteral("N°1")), QStringLiteral("Città ´"));
    EXPECT_EQ(journal(), QStringList{QStringLiteral("Decodifica|1|N°1|RagSoc")});
}

// A row with no function name is off without a box, unlike a function name that the library lacks,
// which shows one (EachFailureShowsItsOwnErrorBox).
TEST_F(DittaFHooks, HookWithoutCompleteRowIsSilentlyEmpty)
{
    exec(QStringLiteral("UPDATE CHIAMATEESTERNE SET NOMEFUNZIONE=NULL"));
    answer("XY");
    for (const HookRow& r : hookRows()) EXPECT_EQ(r.call(*module, QStringLiteral("AB1")), QString()) << r.name;
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

TEST_F(DittaFHooks, WithoutParameterFormEveryHookIsOff)
{
    // Built with no parameter form: every hook is off and the TABX reads and writes do nothing,
    // without calling the hook or showing a box.
    TDataModuleDittaF alone(nullptr, nullptr);
    answer("XY");
    EXPECT_FALSE(alone.FunzioneEsternaAbilitata(4));
    QString dll, fn;
    EXPECT_FALSE(alone.GestisciFunzioneEsterna(4, dll, fn));
    for (const HookRow& r : hookRows()) EXPECT_EQ(r.call(alone, QStringLiteral("AB1")), QString()) << r.name;
    EXPECT_EQ(alone.RiceviNumeroRateEst(QStringLiteral("RD"), 0), 0);
    EXPECT_EQ(alone.ValoreTabX(QStringLiteral("Decimali"), false), QString());
    EXPECT_FALSE(alone.SettaValoreTabX(QStringLiteral("X"), QStringLiteral("1"), false));
    EXPECT_TRUE(journal().isEmpty());
    EXPECT_TRUE(boxes->boxes.isEmpty());
}

// ---- Failure kinds ----

enum class FakeMode { Answer, Throw, ThrowNothing };
// Read by every fake export; the failure test sets it per kind and puts it back to Answer at its
// end.
FakeMode g_mode = FakeMode::Answer;

// Shared body of the four fakes: either throws a std::runtime_error carrying a message, or throws
// an int, which carries no message, or writes "OK" without a terminating zero and returns 2.
int fakeBody(char* buffer)
{
    switch (g_mode) {
    case FakeMode::Throw:
        throw std::runtime_error("guasto nel modulo");
    case FakeMode::ThrowNothing:
        throw 42;
    case FakeMode::Answer:
        break;
    }
    if (buffer) std::memcpy(buffer, "OK", 2);
    return 2;
}
// One fake per calling shape, with the parameter order of its export; all four end in fakeBody.
int fakeCerca(int, char* b) { return fakeBody(b); }
int fakeDecodifica(int, const char*, char* b) { return fakeBody(b); }
int fakeAssegna(int, char* b, const char*, const char*) { return fakeBody(b); }
int fakeVerifica(int, char* b, const char*) { return fakeBody(b); }

// The four exports under their names; failRelease makes releasing the library report a failure
// after a normal answer.
FakeLibrary fakeHooks(bool failRelease)
{
    FakeLibrary f;
    f.exports = {{"CercaCodice", reinterpret_cast<void*>(&fakeCerca)},
                 {"Decodifica", reinterpret_cast<void*>(&fakeDecodifica)},
                 {"AssegnaConto", reinterpret_cast<void*>(&fakeAssegna)},
                 {"VerificaCancellazioneConto", reinterpret_cast<void*>(&fakeVerifica)}};
    f.failRelease = failRelease;
    return f;
}

// arrange sets up the table and fakes for a kind; message and result give the expected box text
// and return value for each row.
struct FailureKind {
    const char* name;
    std::function<void(DittaFHooks&)> arrange;
    std::function<QString(const HookRow&)> message;
    std::function<QString(const HookRow&)> result;
};

// Prefix shared by both exception boxes, followed by the row's ending.
QString access(const HookRow& r) { return QStringLiteral("Errore nell'accesso alla DLL esterna per ") + r.ending; }

// Five kinds times sixteen rows: every call must show exactly one error box with only an Ok
// button.
TEST_F(DittaFHooks, EachFailureShowsItsOwnErrorBox)
{
    const QString none;
    const QList<FailureKind> kinds = {
        {"missing library", [](DittaFHooks& f) { f.pointHooksAt("Manca.dll"); },
         [](const HookRow&) { return QStringLiteral("Non trovato il file Manca.dll"); },
         [](const HookRow&) { return QString(); }},
        {"missing function",
         [](DittaFHooks& f) {
             // The table is rewritten in full on each kind, since an earlier kind may have pointed
             // it elsewhere.
             f.pointHooksAt("TestHook.dll");
             f.exec("UPDATE CHIAMATEESTERNE SET NOMEFUNZIONE='Inesistente'");
         },
         [](const HookRow&) { return QStringLiteral("Non trovata funzione Inesistente nel file TestHook.dll"); },
         [](const HookRow&) { return QString(); }},
        {"exception with a message",
         [](DittaFHooks& f) {
             f.pointHooksAt("Fake.dll");
             Library::registerFake("Fake.dll", fakeHooks(false));
             g_mode = FakeMode::Throw;
         },
         [](const HookRow& r) {
             // E.g. for DecodificaDescrizionePagamentEst "Errore nell'accesso alla DLL esterna per
             // la decodifica descrizione pagamenti:\r\rguasto nel modulo"; RicercaFornitoEst has
             // no colon.
             return access(r) + (r.colon ? QStringLiteral(":") : QString()) + QStringLiteral("\r\rguasto nel modulo");
         },
         [](const HookRow&) { return QString(); }},
        {"exception without a message",
         [](DittaFHooks& f) {
             f.pointHooksAt("Fake.dll");
             Library::registerFake("Fake.dll", fakeHooks(false));
             g_mode = FakeMode::ThrowNothing;
         },
         [](const HookRow& r) { return access(r); }, [](const HookRow&) { return QString(); }},
        {"release failure",
         [](DittaFHooks& f) {
             f.pointHooksAt("Fake.dll");
             Library::registerFake("Fake.dll", fakeHooks(true));
             g_mode = FakeMode::Answer;
         },
         [](const HookRow& r) { return QStringLiteral("Errore interno nella DLL esterna per ") + r.ending; },
         // The answer stays, except for the deletion checks.
         [](const HookRow& r) { return r.deletionCheck ? QString() : r.boolean ? QStringLiteral("1") : QStringLiteral("OK"); }},
    };
    for (const FailureKind& k : kinds) {
        SCOPED_TRACE(k.name);
        k.arrange(*this);
        for (const HookRow& r : hookRows()) {
            SCOPED_TRACE(r.name);
            // Cleared per row so that exactly one box per call is counted.
            boxes->clear();
            EXPECT_EQ(r.call(*module, QStringLiteral("AB1")), k.result(r));
            ASSERT_EQ(boxes->boxes.size(), 1);
            EXPECT_EQ(boxes->boxes[0].text, k.message(r));
            EXPECT_EQ(boxes->boxes[0].icon, Icon::Error);
            EXPECT_EQ(boxes->boxes[0].buttons, Buttons::Ok);
            // Even after a failure the real library is not left mapped.
            EXPECT_FALSE(testHookLoaded());
        }
        // The fake registration is dropped before the next kind arranges its own.
        Library::clearFakes();
    }
    // Restored so later tests see the fakes answer normally.
    g_mode = FakeMode::Answer;
}

} // namespace
