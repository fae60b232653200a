// The text print through the report engine: the call sequence against a
// fake engine, and the real stand-in drawing the text tables into a PDF.
#include "TestoPdf.h"
#include "ProvaStampa.h"
#include "TestDb.h"
#include "querytool/print/GenTabSt.h"
#include "querytool/print/StampaCrystal.h"
#include "fw/platform/IniFile.h"
#include "fw/platform/Library.h"
#include "fw/platform/Win1252.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstring>

namespace {

using querytest::TestoStampa;

// One call made to the fake engine: its export name and each argument as text.
struct Chiamata {
    QString nome;
    QStringList argomenti;
};
// The fakes are plain functions handed out by address and cannot capture state, so the record and
// the job to return are globals.
QList<Chiamata> chiamate;
int16_t jobFinto = 7;

// The engine strings are Windows-1252 bytes; turning them back into QString lets the paths be
// compared as text.
QString t(const char* s) { return fw::fromWin1252(s, int(std::strlen(s))); }

int16_t fOpenEngine() { chiamate << Chiamata{QStringLiteral("PEOpenEngine"), {}}; return 1; }
int16_t fOpenPrintJob(const char* p) { chiamate << Chiamata{QStringLiteral("PEOpenPrintJob"), {t(p)}}; return jobFinto; }
// Records the job, the table number, the struct's StructSize field and the location path.
int16_t fSetNth(int16_t j, int16_t n, const PETableLocation* l)
{
    chiamate << Chiamata{QStringLiteral("PESetNthTableLocation"),
                         {QString::number(j), QString::number(n), QString::number(l->StructSize), t(l->Location)}};
    return 1;
}
int16_t fOutput(int16_t j, const char* titolo, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t s, int32_t p)
{
    chiamate << Chiamata{QStringLiteral("PEOutputToWindow"),
                         {QString::number(j), t(titolo), QString::number(x), QString::number(y), QString::number(w),
                          QString::number(h), QString::number(s), QString::number(p)}};
    return 1;
}
int16_t fStart(int16_t j, int16_t w)
{
    chiamate << Chiamata{QStringLiteral("PEStartPrintJob"), {QString::number(j), QString::number(w)}};
    return 1;
}
int16_t fClose(int16_t j) { chiamate << Chiamata{QStringLiteral("PEClosePrintJob"), {QString::number(j)}}; return 1; }

class Crystal : public TestoStampa {
protected:
    // Sets RigheStampaQuery for DITTA1 in quindal.ini, which fixes the lines per page, then builds
    // the text print tables from the three PROVASTAMPA columns under the temporary lavoro folder.
    std::unique_ptr<TGenTabStForm> tabelle(int righePerPagina)
    {
        fw::platform::IniFile(fw::platform::windowsFolder() + QStringLiteral("/quindal.ini"))
            .writeString(QStringLiteral("DITTA1"), QStringLiteral("RigheStampaQuery"), QString::number(righePerPagina));
        fw::Query q(db.get(), tr.get());
        q.sql().setText(QStringLiteral("SELECT CODICE, NOME, IMPORTO FROM PROVASTAMPA ORDER BY CODICE"));
        q.open();
        TOpzioniTesto o;
        // IMPORTO, field 2, takes display digit 1, so 1234.5 prints as 1.234,50, as the PDF test
        // below checks.
        o.TipoRaggruppamento = [](int c) { return c == 2 ? 1 : 0; };
        return GeneraTabelleTesto(q, {{0, 6}, {1, 10}, {2, 12}}, cartella->file(QStringLiteral("lavoro")),
                                  QStringLiteral("DITTA1"), QStringLiteral("Ditta: DITTA1"), QStringLiteral("Note"), o);
    }
};

TEST_F(Crystal, SequenzaDiChiamate)
{
    fw::platform::FakeLibrary finto;
    finto.exports = {{"PEOpenEngine", reinterpret_cast<void*>(&fOpenEngine)},
                     {"PEOpenPrintJob", reinterpret_cast<void*>(&fOpenPrintJob)},
                     {"PESetNthTableLocation", reinterpret_cast<void*>(&fSetNth)},
                     {"PEOutputToWindow", reinterpret_cast<void*>(&fOutput)},
                     {"PEStartPrintJob", reinterpret_cast<void*>(&fStart)},
                     {"PEClosePrintJob", reinterpret_cast<void*>(&fClose)}};
    // Under this name, StampaCrystal resolves the six exports above instead of loading a real
    // engine library.
    fw::platform::Library::registerFake(QStringLiteral("crpe32.dll"), finto);
    auto tab = tabelle(50);
    const QString lavoro = cartella->file(QStringLiteral("lavoro"));
    // The window-output call must receive INT32_MIN for each of its four position and size
    // arguments.
    const QString mInt = QString::number(INT32_MIN);

    // Calls made while the tables were built do not count, and the job number starts at 7 again.
    chiamate.clear();
    jobFinto = 7;
    EXPECT_TRUE(StampaCrystal(QStringLiteral("C:\\bin\\"), QStringLiteral("TEXT"), *tab));
    QStringList visto;
    // PEOpenEngine is left out, so the check begins with opening the report.
    for (const Chiamata& c : chiamate)
        if (c.nome != QLatin1String("PEOpenEngine")) visto << c.nome + QLatin1Char('(') + c.argomenti.join(QLatin1Char(';')) + QLatin1Char(')');
    const QStringList atteso{
        QStringLiteral("PEOpenPrintJob(C:\\bin\\report\\TEXT.rpt)"),
        QStringLiteral("PESetNthTableLocation(7;0;258;") + lavoro + QStringLiteral("/STAMPE/TEXT/TESTATT\\TESTATT.DB)"),
        QStringLiteral("PESetNthTableLocation(7;1;258;") + lavoro + QStringLiteral("/STAMPE/TEXT/RIGHET\\RIGHET.DB)"),
        QStringLiteral("PEOutputToWindow(7;STAMPA QUERY;%1;%1;%1;%1;0;0)").arg(mInt),
        QStringLiteral("PEStartPrintJob(7;1)"),
        QStringLiteral("PEClosePrintJob(7)")};
    EXPECT_EQ(visto, atteso);
    EXPECT_TRUE(messaggi->texts().isEmpty());

    // Job 0: the message, and no engine call with that job.
    chiamate.clear();
    // With job 0 StampaCrystal shows the not-opened message and stops, so PEOpenPrintJob is the
    // last call recorded.
    jobFinto = 0;
    EXPECT_FALSE(StampaCrystal(QStringLiteral("C:\\bin\\"), QStringLiteral("TEXT"), *tab));
    EXPECT_EQ(messaggi->texts(), QStringList{MessaggioCrystalNonAperto()});
    ASSERT_FALSE(chiamate.isEmpty());
    EXPECT_EQ(chiamate.last().nome, QStringLiteral("PEOpenPrintJob"));
    fw::platform::Library::unregisterFake(QStringLiteral("crpe32.dll"));
}

TEST_F(Crystal, StandInDisegnaLePagine)
{
    auto tab = tabelle(7);   // 5 heading lines, one record and the page line per page: 3 pages
    const QString bin = testsupport::binDir();
    // The program folder now points at the build folder, whose engine library writes the PDF into
    // crpe32Spool.
    fw::platform::setProgramFolder(bin);
    const QString pdf = bin + QStringLiteral("/crpe32Spool/TEXT.pdf");
    // An old PDF is removed first, so the existence check shows that this run wrote it.
    QFile::remove(pdf);
    ASSERT_TRUE(StampaCrystal(bin + QLatin1Char('/'), QStringLiteral("TEXT"), *tab));
    EXPECT_TRUE(messaggi->texts().isEmpty());
    ASSERT_TRUE(QFile::exists(pdf));

    // Every stored line, in order, page by page.
    fw::Query q(&tab->RigheT.database(), &tab->RigheT.transaction());
    q.sql().setText(QStringLiteral("SELECT * FROM T ORDER BY \"NumeroPagina\", \"NumeroRiga\""));
    q.open();
    QList<QStringList> attese;
    for (; !q.eof(); q.next()) {
        const int p = q.fieldByName(QStringLiteral("NumeroPagina"))->asInteger();
        // A page number larger than the lists gathered so far opens a new list; rows arrive sorted
        // by page and by line.
        if (attese.size() < p) attese << QStringList();
        const QString r = q.fieldByName(QStringLiteral("Descrizione"))->asString().simplified();
        // Blank lines are dropped and spaces collapsed, since the PDF text is compared the same
        // way.
        if (!r.isEmpty()) attese.last() << r;
    }
    q.close();
    ASSERT_EQ(attese.size(), 3);
    // value gives an empty string rather than failing when page 1 has fewer lines.
    EXPECT_EQ(attese[0].value(4), QStringLiteral("|1 |Rossi | 1.234,50|"));
    EXPECT_EQ(attese[2].last(), QStringLiteral("Pagina N° 3"));
    EXPECT_EQ(testsupport::pagineTestoPdf(pdf), attese);
}

TEST_F(Crystal, ReportMancanteOEstraneo)
{
    auto tab = tabelle(50);
    const QString bin = programma->path() + QLatin1Char('/');
    // A private report folder holding ALTRO.rpt, whose content the engine must not accept as a
    // report.
    QDir().mkpath(bin + QStringLiteral("Report"));
    QFile estraneo(bin + QStringLiteral("Report/ALTRO.rpt"));
    ASSERT_TRUE(estraneo.open(QIODevice::WriteOnly));
    estraneo.write("\xd0\xcf\x11\xe0 not a descriptor of ours");
    estraneo.close();
    // The engine itself from the build folder; the reports from the test's own folder.
    QFile::copy(testsupport::binDir() + QStringLiteral("/crpe32.so"), bin + QStringLiteral("crpe32.so"));
    QFile::copy(testsupport::binDir() + QStringLiteral("/Report/TEXT.rpt"), bin + QStringLiteral("Report/TEXT.rpt"));
    EXPECT_TRUE(StampaCrystal(bin, QStringLiteral("text"), *tab));   // the folder and name in any case
    EXPECT_TRUE(messaggi->texts().isEmpty());
    // A foreign file and a missing report fail with the same not-opened message; clearing the
    // messages before each one keeps each check to one message.
    for (const char* nome : {"ALTRO", "MANCANTE"}) {
        SCOPED_TRACE(nome);
        messaggi->clear();
        EXPECT_FALSE(StampaCrystal(bin, QString::fromLatin1(nome), *tab));
        EXPECT_EQ(messaggi->texts(), QStringList{MessaggioCrystalNonAperto()});
    }
}

} // namespace
