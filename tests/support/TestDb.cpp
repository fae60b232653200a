/*
 * Builds throw-away Firebird databases and the test environment. runScript reads a SQL script,
 * substitutes @NAME@ tokens, splits the text into statements at the current terminator, and
 * executes each one in a single Transaction object, committing after each. createDatabase
 * recreates the file and runs its scripts in order. TempFolder makes a temporary folder the
 * current folder for its lifetime, and ensureApp creates one offscreen QApplication.
 */
#include "TestDb.h"
#include "fw/db/DbError.h"
#include "fw/ui/Traduzione.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

namespace testsupport {

QString fixturePath(const QString& name) { return QStringLiteral(OW_FIXTURES_DIR) + QLatin1Char('/') + name; }
QString binDir() { return QStringLiteral(OW_BIN_DIR); }

void runScript(fw::Database& db, const QString& scriptFile, const QMap<QString, QString>& tokens)
{
    QFile f(scriptFile);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(("cannot read " + scriptFile).toStdString());
    QString text = QString::fromUtf8(f.readAll());
    // Tokens are replaced in the whole text before splitting: with key DB and value x, "@DB@"
    // becomes "x".
    for (auto it = tokens.begin(); it != tokens.end(); ++it) text.replace(QLatin1Char('@') + it.key() + QLatin1Char('@'), it.value());
    QString term = QStringLiteral(";");
    QString stmt;
    fw::Transaction tr(&db);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line.remove(QLatin1Char('\r'));
        QString t = line.trimmed();
        // Blank lines and "--" lines are skipped only between statements; inside a statement they
        // are kept.
        if (stmt.isEmpty() && (t.isEmpty() || t.startsWith(QLatin1String("--")))) continue;
        static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*(\\S+)?\\s*$"), QRegularExpression::CaseInsensitiveOption);
        auto m = setTerm.match(t);
        if (stmt.isEmpty() && m.hasMatch()) {
            QString nt = m.captured(1);
            QString old = term;
            // "SET TERM ^;" under ";" captures "^;", which ends with the old terminator, so it
            // becomes "^". Then "SET TERM ;^" under "^" captures ";^" and becomes ";".
            if (nt.endsWith(old) && nt.size() > old.size()) nt.chop(old.size());
            term = nt;
            continue;
        }
        stmt += line + QLatin1Char('\n');
        // A statement ends only on a line whose trimmed text ends with the terminator; a
        // terminator in the middle of a line does not split it.
        if (t.endsWith(term)) {
            QString s = stmt.trimmed();
            s.chop(term.size());
            stmt.clear();
            if (s.trimmed().isEmpty()) continue;
            try {
                db.executeImmediate(s, &tr);
                tr.commit();
            } catch (const fw::DbError& e) {
                // The failing statement is rolled back and reported with the file name, the
                // message and the text. Statements committed before it stay.
                if (tr.inTransaction()) tr.rollback();
                throw std::runtime_error((scriptFile + ": " + e.message() + "\n" + s).toStdString());
            }
        }
    }
}

void createDatabase(const QString& path, const QStringList& scripts, const QMap<QString, QString>& tokens)
{
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    fw::Database db(path);
    db.createDatabase();
    // Names without a slash are resolved in the fixtures folder.
    for (const QString& s : scripts) runScript(db, s.contains(QLatin1Char('/')) ? s : fixturePath(s), tokens);
    db.disconnect();
}

TempFolder::TempFolder() : m_oldCwd(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
TempFolder::~TempFolder() { QDir::setCurrent(m_oldCwd); }

void ensureApp()
{
    if (QCoreApplication::instance()) return;
    // QApplication keeps references to argc and argv, so they are static and outlive this call.
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    // A platform that is already set is kept; otherwise offscreen is used.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    new QApplication(argc, argv);
    fw::ui::installaTraduzioneItaliana();
}

} // namespace testsupport
