#pragma once
// Shared set-up of the reception tests: a temp folder that is the current
// folder (dump files land there) holding a program folder "programma" with
// the user database (user/user.fdb, demo user 1 in company DEMO), the demo
// company database (archivio.fdb), PARAMETRI.INI, the stand-in libraries
// copied from the build folder and the web-order inbox.
#include "TestDb.h"
#include "foundation/QyxDB.h"
#include "foundation/Qyxin2.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Clock.h"
#include "fw/platform/Library.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Messages.h"
#include "reception/OrdiniWeb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace ricezione {

// Runs statements on a database file through a connection of its own.
inline void esegui(const QString& file, const QStringList& statements)
{
    fw::Database db(file);
    db.connect();
    fw::Transaction tr(&db);
    for (const QString& s : statements) db.executeImmediate(s, &tr);
    tr.commit();
    db.disconnect();
}

// Rows of a select, each row its columns as text joined by "|" (NULL as "<null>").
inline QStringList righe(const QString& file, const QString& select)
{
    fw::Database db(file);
    db.connect();
    fw::Transaction tr(&db);
    QStringList out;
    {
        fw::Query q(&db, &tr);
        q.sql().add(select);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            QStringList cols;
            for (int i = 0; i < q.fieldCount(); ++i)
                cols << (q.field(i)->isNull() ? QStringLiteral("<null>") : q.field(i)->asString());
            out << cols.join(QLatin1Char('|'));
        }
    }
    tr.commit();
    db.disconnect();
    return out;
}

inline QString uno(const QString& file, const QString& select)
{
    const QStringList r = righe(file, select);
    return r.isEmpty() ? QString() : r.first();
}

inline void scriviFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

inline QString leggiFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(f.readAll());
}

// A web order file in the format of the import library.
inline QByteArray ordineJson(qint64 numero, const QString& cliente, const QList<QPair<QString, double>>& articoli)
{
    QStringList r;
    for (const auto& a : articoli)
        r << QStringLiteral("{\"articolo\":\"%1\",\"descrizione\":\"Articolo %1\",\"udm\":\"PZ\",\"quantita\":%2,"
                            "\"prezzo\":1.5,\"codiceIva\":22}")
                 .arg(a.first)
                 .arg(a.second);
    return QStringLiteral("{\"numero\":%1,\"data\":\"2026-03-03T10:00:00\",\"cliente\":\"%2\",\"righe\":[%3]}")
        .arg(numero)
        .arg(cliente, r.join(QLatin1Char(',')))
        .toUtf8();
}

inline QByteArray leggiBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The sample web orders kept beside the import library's source.
inline QString esempio(const QString& nome)
{
    return testsupport::fixturePath(QStringLiteral("../../extlibs/VelkoWeb/esempi/") + nome);
}
inline const QStringList& esempi()
{
    static const QStringList n{QStringLiteral("ordine-2001.json"), QStringLiteral("ordine-2002.json"),
                               QStringLiteral("ordine-2003.json")};
    return n;
}

// A program folder laid out as a user would find it.
struct CartellaProgramma {
    QString programma, fileUser, fileDitta;
    explicit CartellaProgramma(const QString& Programma)
        : programma(Programma),
          fileUser(programma + QStringLiteral("/user/user.fdb")), fileDitta(programma + QStringLiteral("/archivio.fdb"))
    {
        QDir().mkpath(programma);
    }
    QString file(const QString& nome) const { return programma + QLatin1Char('/') + nome; }
    QString arrivo() const { return file(QStringLiteral("OrdiniWeb/Arrivo")); }

    void creaDatabaseUtenti(const QString& archivio = QString()) const
    {
        testsupport::createDatabase(fileUser, {QStringLiteral("user_db.sql"), QStringLiteral("demo_user.sql")},
                                    {{QStringLiteral("ARCHIVIO"), archivio.isEmpty() ? fileDitta : archivio},
                                     {QStringLiteral("BINDIR"), programma + QLatin1Char('/')},
                                     {QStringLiteral("TMPDIR"), programma + QStringLiteral("/tmp/")}});
    }
    void creaDatabaseDitta() const
    {
        testsupport::createDatabase(fileDitta, {QStringLiteral("company_db.sql"), QStringLiteral("demo_data.sql")});
    }
    void scriviParametri(const QByteArray& testo) const { scriviFile(file(QStringLiteral("PARAMETRI.INI")), testo); }
    // A copy, not a link: a library finds the program folder from its own
    // file, and the program from its executable.
    void copia(const QString& nome, bool obbligatorio = true) const
    {
        const QString sorgente = testsupport::binDir() + QLatin1Char('/') + nome;
        if (!obbligatorio && !QFile::exists(sorgente)) return;
        QFile::remove(file(nome));
        ASSERT_TRUE(QFile::copy(sorgente, file(nome))) << nome.toStdString();
    }
    void copiaLibrerie() const
    {
        copia(QStringLiteral("VelkoWeb.so"));
        copia(QStringLiteral("VelkoElab.so"));
    }
    void metteOrdine(const QString& nome, const QByteArray& json) const { scriviFile(arrivo() + QLatin1Char('/') + nome, json); }
    // The demo: databases, PARAMETRI.INI for user 1 in DEMO, libraries.
    void preparaDemo() const
    {
        creaDatabaseDitta();
        creaDatabaseUtenti();
        scriviParametri("UTENTE=1\r\nDITTA=DEMO\r\n");
        copiaLibrerie();
    }
    // Everything a user needs to run the program: the demo, the program
    // itself, the print library when built, a default printer, the three
    // sample orders.
    void preparaCartellaCompleta() const
    {
        preparaDemo();
        preparaProgramma();
        for (const QString& n : esempi()) metteOrdine(n, leggiBytes(esempio(n)));
    }
    // The program itself, the print library when built, a default printer.
    void preparaProgramma() const
    {
        copia(QStringLiteral("ordiniweb"));
        QFile(file(QStringLiteral("ordiniweb"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                                 QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                                 QFile::ExeOther);
        copia(QStringLiteral("StCb.so"), false);
        // The default printer of the profile: a printer on "FILE:" prints to
        // PDF files in the print library's spool folder.
        scriviFile(file(QStringLiteral("win.ini")), "[windows]\r\ndevice=PDF,PDF,FILE:\r\n");
    }
};

// Runs the program copied into the folder, as a user would start it there,
// with the given variables added to the environment. Its exit status, or
// -1000 (not started), -2000 (still running after two minutes: a box would
// wait for a click that never comes), -3000 (crashed).
inline int avvia(const CartellaProgramma& c, QString& uscita, const QMap<QString, QString>& ambiente = {})
{
    QProcess p;
    p.setWorkingDirectory(c.programma);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto it = ambiente.begin(); it != ambiente.end(); ++it) env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(c.file(QStringLiteral("ordiniweb")), {});
    if (!p.waitForStarted(10000)) return -1000;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished(10000);
        return -2000;
    }
    uscita = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3000;
}

// Starts the program copied into the folder so that it holds still inside
// its first order's print (the print library's pause hook), without an engine
// root handed down. True once it holds there; false when it ended first.
inline bool avviaFermoNellaStampa(QProcess& p, const CartellaProgramma& c, const QString& segnale)
{
    p.setWorkingDirectory(c.programma);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ORDINIWEB_PAUSA"), QStringLiteral("StCb"));
    env.insert(QStringLiteral("ORDINIWEB_PAUSA_FILE"), segnale);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(c.file(QStringLiteral("ordiniweb")), {});
    if (!p.waitForStarted(10000)) return false;
    for (int i = 0; i < 1200; ++i) {   // at most two minutes
        if (!leggiFile(segnale).isEmpty()) return true;
        if (p.waitForFinished(100)) return false;
    }
    return false;
}

// The boxes a run without a display wrote to its error stream, in order.
inline QStringList riquadri(const QString& uscita)
{
    const QString finestra = QStringLiteral("[Ricezione Ordini Web] ");
    QStringList out;
    for (const QString& r : uscita.split(QLatin1Char('\n')))
        if (r.startsWith(finestra)) out << r.mid(finestra.size());
    return out;
}

class RicezioneBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureApp();
        cartellaPrecedente = fw::platform::programFolder();
        temp = std::make_unique<testsupport::TempFolder>();
        prog = std::make_unique<CartellaProgramma>(temp->path() + QStringLiteral("/programma"));
        fw::platform::setProgramFolder(prog->programma);
        messaggi = std::make_unique<fw::ui::MessageRecorder>();
        // The database-location prompt is never answered in a test.
        SetEsecuzioneDialogoServer([](TQyxIn2Form& d) { d.Risultato = 2; });
    }
    void TearDown() override
    {
        form.reset();
        fw::platform::Library::clearFakes();
        fw::platform::Clock::reset();
        SetEsecuzioneDialogoServer({});
        messaggi.reset();
        fw::platform::setProgramFolder(cartellaPrecedente);
        // The closing asks the application to quit; no event loop runs here.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        prog.reset();
        temp.reset();
    }

    // A form whose steps the test drives, up to the working context.
    void contesto()
    {
        form = std::make_unique<TOrdiniWebForm>(nullptr, false);
        QString ditta;
        ASSERT_TRUE(form->LeggiParametriIni(ditta));
        ASSERT_TRUE(form->CambiaDitta(ditta));
        ASSERT_TRUE(form->CreaContesto());
    }
    void eseguiForm() { form = std::make_unique<TOrdiniWebForm>(); }

    // TABX value for user 1 (UTENTE '1'); a null value removes the row.
    void impostazione(const QString& nome, const std::optional<QString>& valore, const QString& utente = QStringLiteral("1"))
    {
        QStringList s{QStringLiteral("DELETE FROM TABX WHERE NOME='%1' AND UTENTE='%2'").arg(nome, utente)};
        if (valore)
            s << QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (GEN_ID(CODICETABXCOUNTER, 1), '%1', '%2', '%3')")
                     .arg(nome, QString(*valore).replace(QLatin1Char('\''), QStringLiteral("''")), utente);
        esegui(prog->fileDitta, s);
    }
    QString semaforo() const
    {
        return uno(prog->fileDitta, QStringLiteral("SELECT STATO, DATAORA FROM SEMAFORI WHERE DLL='VelkoWeb.dll' AND OPERAZIONE='Scarica ordini'"));
    }

    QString cartellaPrecedente;
    std::unique_ptr<testsupport::TempFolder> temp;
    std::unique_ptr<CartellaProgramma> prog;
    std::unique_ptr<fw::ui::MessageRecorder> messaggi;
    std::unique_ptr<TOrdiniWebForm> form;
};

} // namespace ricezione
