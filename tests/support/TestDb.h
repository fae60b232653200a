#pragma once
// Throw-away Firebird databases for tests: a temp folder, databases made
// from the SQL scripts in tests/fixtures/, the current folder moved there.
#include "fw/db/Database.h"
#include "fw/db/Transaction.h"
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

QString fixturePath(const QString& name);      // tests/fixtures/<name>
QString binDir();                              // the build folder (program, stand-in libraries)

// Runs a script of statements ended by ";" (SET TERM supported), replacing
// @NAME@ tokens, committing after each statement.
void runScript(fw::Database& db, const QString& scriptFile, const QMap<QString, QString>& tokens = {});
// Creates (replacing) a database file and runs the given scripts on it.
void createDatabase(const QString& path, const QStringList& scripts, const QMap<QString, QString>& tokens = {});

// A temp folder that becomes the current folder for the test's life.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
private:
    QTemporaryDir m_dir;
    QString m_oldCwd;
};

// Ensures a QApplication exists (offscreen in tests).
void ensureApp();

} // namespace testsupport
