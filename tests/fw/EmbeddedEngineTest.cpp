// The embedded engine shares its database files with other processes: a
// file this process holds open is read and written by another one at once.
#include "TestDb.h"
#include "fw/db/Database.h"
#include "fw/db/EmbeddedEngine.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace fw;

namespace {

// Runs isql-fb on a database with the given environment; its exit status and output.
int isql(const QString& path, const QString& sql, QString& output, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (exe.isEmpty()) return -1;
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, {QStringLiteral("-q"), QStringLiteral("-u"), QStringLiteral("SYSDBA"), QStringLiteral("-ch"), QStringLiteral("WIN1252"), path});
    if (!p.waitForStarted(10000)) return -2;
    p.write(sql.toLatin1());
    p.closeWriteChannel();
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        return -3;
    }
    output = QString::fromLatin1(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -4;
}

QString letto(Database& db)
{
    Transaction tr(&db);
    Query q(&db, &tr);
    q.sql().add(QStringLiteral("SELECT LIST(NOME, ',') FROM T"));
    q.open();
    const QString v = q.field(0)->asString();
    q.close();
    tr.commit();
    return v;
}

} // namespace

TEST(EmbeddedEngine, UnAltroProcessoLeggeEScriveUnArchivioTenutoApertoDaQuesto)
{
    testsupport::TempFolder tmp;
    const QString path = tmp.file(QStringLiteral("condiviso.fdb"));
    Database db(path);
    db.createDatabase();
    db.executeImmediate(QStringLiteral("CREATE TABLE T (NOME VARCHAR(20))"));
    db.executeImmediate(QStringLiteral("INSERT INTO T VALUES ('caffè')"));
    // Held open, with a transaction running, while the other process works.
    Transaction aperta(&db);
    aperta.start();

    QString out;
    ASSERT_EQ(isql(path, QStringLiteral("SELECT NOME FROM T;\nINSERT INTO T VALUES ('scritto');\nCOMMIT;\n"), out), 0)
        << out.toStdString();
    EXPECT_TRUE(out.contains(QString::fromUtf8("caffè"))) << out.toStdString();
    EXPECT_EQ(letto(db), QString::fromUtf8("caffè,scritto"));
    aperta.commit();
    db.disconnect();
}

// The engine's root is made afresh when a cleaner of the temp folder took
// part of it away, and a root made elsewhere serves another process as well
// (the character set of our databases included).
TEST(EmbeddedEngine, RadiceDelMotoreRifattaSeIncompletaEValidaPerUnAltroProcesso)
{
    testsupport::TempFolder tmp;
    const QByteArray firebird = qgetenv("FIREBIRD"), cache = qgetenv("XDG_CACHE_HOME");
    qunsetenv("FIREBIRD");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(tmp.file(QStringLiteral("cache"))));
    const QString radice = fb::prepareEmbeddedEngine();
    QFile::remove(radice + QStringLiteral("/intl/libfbintl.so"));
    qunsetenv("FIREBIRD");
    const QString rifatta = fb::prepareEmbeddedEngine();
    const QByteArray usata = qgetenv("FIREBIRD");
    // The process's own engine keeps the root it started with.
    if (firebird.isNull()) qunsetenv("FIREBIRD");
    else qputenv("FIREBIRD", firebird);
    if (cache.isNull()) qunsetenv("XDG_CACHE_HOME");
    else qputenv("XDG_CACHE_HOME", cache);

    ASSERT_TRUE(radice.startsWith(tmp.file(QStringLiteral("cache/ordiniweb/firebird-")))) << radice.toStdString();
    EXPECT_EQ(rifatta, radice);
    EXPECT_EQ(QFile::decodeName(usata), radice);
    EXPECT_TRUE(QFile::exists(radice + QStringLiteral("/intl/libfbintl.so")));

    const QString path = tmp.file(QStringLiteral("t.fdb"));
    {
        Database db(path);
        db.createDatabase();
        db.executeImmediate(QStringLiteral("CREATE TABLE T (NOME VARCHAR(20))"));
        db.executeImmediate(QStringLiteral("INSERT INTO T VALUES ('città')"));
        db.disconnect();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), radice);
    QString out;
    ASSERT_EQ(isql(path, QStringLiteral("SELECT NOME FROM T;\n"), out, env), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QString::fromUtf8("città"))) << out.toStdString();
}
