#pragma once
// The order print form over a demo company: parameter form (user 1),
// documents and company modules, a user database beside the program for the
// print library, a profile file and a fixed printer list, a message
// recorder, and a second attachment to look at what is committed.
#include "TestDb.h"
#include "business/DMDittaF.h"
#include "business/DMDocF.h"
#include "foundation/TabX.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Clock.h"
#include "fw/platform/FormatSettings.h"
#include "fw/platform/Library.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Printers.h"
#include "fw/platform/Profile.h"
#include "fw/ui/Messages.h"
#include "reception/StOrdC.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace stordc {

// What a fake print library saw: the texts (raw bytes) and the default
// printer of the profile at each call.
struct Registro {
    QList<QByteArray> testi;
    QStringList dispositivi;
    QList<int> utenti;
    int32_t risultato = 1;
    std::function<void()> durante;   // runs inside each call
    void clear() { *this = Registro{}; }
};
inline Registro& registro()
{
    static Registro r;
    return r;
}
extern "C" inline int32_t fakeShowStCb11UniFormD(int32_t utente, int32_t, const char* testo)
{
    registro().testi << QByteArray(testo);
    registro().utenti << utente;
    registro().dispositivi << fw::platform::Profile::getProfileString(QStringLiteral("windows"), QStringLiteral("device"));
    if (registro().durante) registro().durante();
    return registro().risultato;
}

inline const QString Laser = QStringLiteral("Laser,HPPCL,LPT1:");
inline const QString Ufficio = QStringLiteral("Ufficio,PS,USB001");
inline const QString FilePdf = QStringLiteral("PDF,StCb,FILE:");

struct StOrdCFixture : ::testing::Test {
    testsupport::TempFolder tmp;
    QString companyPath = tmp.file(QStringLiteral("archivio.fdb"));
    QString binDir = tmp.path() + QLatin1Char('/');
    QString tempDir = tmp.path() + QStringLiteral("/temp/");
    QString oldProgramFolder = fw::platform::programFolder();
    std::unique_ptr<fw::ui::MessageRecorder> boxes;
    std::unique_ptr<TTabXForm> tabX;
    std::unique_ptr<TDataModuleDittaF> dittaF;
    std::unique_ptr<TDataModuleDocF> docF;
    std::unique_ptr<fw::Database> altro;

    void SetUp() override
    {
        testsupport::ensureApp();
        fw::FormatSettings::resetItalian();
        fw::platform::setProgramFolder(tmp.path());
        fw::platform::Profile::setFileName(tmp.file(QStringLiteral("win.ini")));
        fw::platform::Printers::setFixedList({{QStringLiteral("Laser"), QStringLiteral("HPPCL"), QStringLiteral("LPT1:")},
                                              {QStringLiteral("Ufficio"), QStringLiteral("PS"), QStringLiteral("USB001")},
                                              {QStringLiteral("PDF"), QStringLiteral("StCb"), QStringLiteral("FILE:")}});
        registro().clear();
        testsupport::createDatabase(companyPath, {QStringLiteral("company_db.sql"), QStringLiteral("demo_data.sql")});
        QDir().mkpath(tmp.file(QStringLiteral("user")));
        testsupport::createDatabase(tmp.file(QStringLiteral("user/user.fdb")),
                                    {QStringLiteral("user_db.sql"), QStringLiteral("demo_user.sql")},
                                    {{QStringLiteral("ARCHIVIO"), companyPath},
                                     {QStringLiteral("BINDIR"), binDir},
                                     {QStringLiteral("TMPDIR"), tempDir}});
        boxes = std::make_unique<fw::ui::MessageRecorder>();
        tabX = std::make_unique<TTabXForm>(nullptr, 3);
        tabX->IBDatabase1->setDatabaseName(companyPath);
        tabX->IBDatabase1->connect();
        tabX->SetUserPerNum(1);
        cache(QStringLiteral("QDL"), QStringLiteral("BinDir"), binDir);
        cache(QStringLiteral("QDL"), QStringLiteral("TempDir"), tempDir);
        cache(QStringLiteral("TBX"), QStringLiteral("NCopieOrdC"), QStringLiteral("1"));
        cache(QStringLiteral("LST"), QStringLiteral("StOrdULST"), binDir + QStringLiteral("Report\\ORDU.LST"));
        cache(QStringLiteral("LST"), QStringLiteral("StOrdCLST"), binDir + QStringLiteral("Report\\ORDC.LST"));
        altro = std::make_unique<fw::Database>(companyPath);
        altro->connect();
    }
    void TearDown() override
    {
        docF.reset();
        dittaF.reset();
        tabX.reset();
        altro.reset();
        boxes.reset();
        fw::platform::Library::clearFakes();
        fw::platform::Printers::useSystemList();
        fw::platform::Profile::setFileName(QString());
        fw::platform::Clock::reset();
        fw::platform::setProgramFolder(oldProgramFolder);
    }

    // A parameter-cache entry, added or replaced.
    void cache(const QString& tipo, const QString& nome, const QString& valore)
    {
        if (!tabX->SetV(nome, valore)) tabX->Inserisci(tipo, nome, {}, valore, {}, {}, {}, {}, QStringLiteral("1"));
    }
    void cache(const QString& nome, const QString& valore) { cache(QStringLiteral("TBX"), nome, valore); }

    // A statement in the parameter form's transaction (seen by the form at once).
    void exec(const QString& sql)
    {
        fw::Query q(tabX->IBDatabase1.get(), tabX->IBTransaction1.get());
        q.sql().add(sql);
        q.execSQL();
    }
    // A TABX value of user 1, replaced.
    void tabxUtente(const QString& nome, const QString& valore)
    {
        exec(QStringLiteral("DELETE FROM TABX WHERE NOME='%1'").arg(nome));
        exec(QStringLiteral("INSERT INTO TABX (CODICE,NOME,TESTO,UTENTE) VALUES (GEN_ID(CODICETABXCOUNTER,1),'%1','%2','1')")
                 .arg(nome, valore));
    }
    // First column of each row, read in a fresh transaction of the second attachment.
    QStringList committed(const QString& sql)
    {
        QStringList out;
        fw::Transaction tr(altro.get());
        {
            fw::Query q(altro.get(), &tr);
            q.sql().add(sql);
            q.open();
            for (q.first(); !q.eof(); q.next()) {
                QStringList c;
                for (int i = 0; i < q.fieldCount(); ++i)
                    c << (q.field(i)->isNull() ? QStringLiteral("<NULL>") : q.field(i)->asString());
                out << c.join(QLatin1Char('|'));
            }
            q.close();
        }
        tr.commit();
        return out;
    }
    QString stampato(int id = 1)
    {
        return committed(QStringLiteral("SELECT STAMPATO FROM ORDC WHERE ID=%1").arg(id)).value(0);
    }

    // The modules as start-up creates them (after the settings are in place).
    void creaModuli(const QString& modello = QString())
    {
        docF = std::make_unique<TDataModuleDocF>(nullptr, tabX.get());
        if (!modello.isNull()) docF->ModelloPersonalizzazioni = modello;
        dittaF = std::make_unique<TDataModuleDittaF>(nullptr, tabX.get());
        docF->SetPDittaF(dittaF.get());
    }
    std::unique_ptr<TStOrdCForm> creaForm(const QString& id = QStringLiteral("1"))
    {
        if (!docF) creaModuli();
        return std::make_unique<TStOrdCForm>(nullptr, docF.get(), id);
    }

    // The print library replaced by a recorder.
    void libreriaFinta(bool conExport = true)
    {
        fw::platform::FakeLibrary f;
        if (conExport) f.exports["ShowStCb11UniFormD"] = reinterpret_cast<void*>(&fakeShowStCb11UniFormD);
        fw::platform::Library::registerFake(QStringLiteral("StCb.dll"), f);
    }
    // The real print library, copied beside the program (its journal,
    // spool and profile are those of this test's program folder).
    void libreriaVera()
    {
        const QString dest = tmp.file(QStringLiteral("StCb.so"));
        QFile::remove(dest);
        ASSERT_TRUE(QFile::copy(testsupport::binDir() + QStringLiteral("/StCb.so"), dest));
    }
    void profilo(const QString& dispositivo)
    {
        fw::platform::Profile::writeProfileString(QStringLiteral("windows"), QStringLiteral("device"), dispositivo);
    }
    QString profilo()
    {
        return fw::platform::Profile::getProfileString(QStringLiteral("windows"), QStringLiteral("device"), QStringLiteral("<none>"));
    }
};

} // namespace stordc
