/*
 * Decides how a name must be written into SQL text: bare when the server would read it unchanged,
 * else in double quotes. A name stays bare only if it already has the upper-case form a bare name
 * takes (a letter, then letters, digits, _ or $) and is not in the reserved-word set, which is
 * built once on first use. Anything else is quoted with each inner double quote doubled, so the
 * server keeps its exact case and characters.
 */
#include "fw/db/Identifier.h"
#include <QRegularExpression>
#include <QSet>

namespace fw {

namespace {

// The server's reserved words: bare, any of them ends the statement with a
// syntax error where a name was expected.
const QSet<QString>& reservedWords()
{
    // The lambda runs once, on first call; a function-local static is initialised thread-safely in
    // C++11.
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w : {
                 "ADD", "ADMIN", "ALL", "ALTER", "AND", "ANY", "AS", "AT", "AVG", "BEGIN", "BETWEEN", "BIGINT",
                 "BIT_LENGTH", "BLOB", "BOOLEAN", "BOTH", "BY", "CASE", "CAST", "CHAR", "CHAR_LENGTH", "CHARACTER",
                 "CHARACTER_LENGTH", "CHECK", "CLOSE", "COLLATE", "COLUMN", "COMMIT", "CONNECT", "CONSTRAINT",
                 "CORR", "COUNT", "COVAR_POP", "COVAR_SAMP", "CREATE", "CROSS", "CURRENT", "CURRENT_CONNECTION",
                 "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_TRANSACTION",
                 "CURRENT_USER", "CURSOR", "DATE", "DAY", "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DELETE",
                 "DELETING", "DETERMINISTIC", "DISCONNECT", "DISTINCT", "DOUBLE", "DROP", "ELSE", "END", "ESCAPE",
                 "EXECUTE", "EXISTS", "EXTERNAL", "EXTRACT", "FALSE", "FETCH", "FILTER", "FLOAT", "FOR",
                 "FOREIGN", "FROM", "FULL", "FUNCTION", "GDSCODE", "GLOBAL", "GRANT", "GROUP", "HAVING", "HOUR",
                 "IN", "INDEX", "INNER", "INSENSITIVE", "INSERT", "INSERTING", "INT", "INTEGER", "INTO", "IS",
                 "JOIN", "LEADING", "LEFT", "LIKE", "LONG", "LOWER", "MAX", "MERGE", "MIN", "MINUTE", "MONTH",
                 "NATIONAL", "NATURAL", "NCHAR", "NO", "NOT", "NULL", "NUMERIC", "OCTET_LENGTH", "OF", "OFFSET",
                 "ON", "ONLY", "OPEN", "OR", "ORDER", "OUTER", "OVER", "PARAMETER", "PLAN", "POSITION",
                 "POST_EVENT", "PRECISION", "PRIMARY", "PROCEDURE", "RDB$DB_KEY", "RDB$RECORD_VERSION", "REAL",
                 "RECORD_VERSION", "RECREATE", "RECURSIVE", "REFERENCES", "REGR_AVGX", "REGR_AVGY", "REGR_COUNT",
                 "REGR_INTERCEPT", "REGR_R2", "REGR_SLOPE", "REGR_SXX", "REGR_SXY", "REGR_SYY", "RELEASE",
                 "RETURN", "RETURNING_VALUES", "RETURNS", "REVOKE", "RIGHT", "ROLLBACK", "ROW", "ROW_COUNT", "ROWS",
                 "SAVEPOINT", "SCROLL", "SECOND", "SELECT", "SENSITIVE", "SET", "SIMILAR", "SMALLINT", "SOME",
                 "SQLCODE", "SQLSTATE", "START", "STDDEV_POP", "STDDEV_SAMP", "SUM", "TABLE", "THEN", "TIME",
                 "TIMESTAMP", "TO", "TRAILING", "TRIGGER", "TRIM", "TRUE", "UNION", "UNIQUE", "UNKNOWN", "UPDATE",
                 "UPDATING", "UPPER", "USER", "USING", "VALUE", "VALUES", "VAR_POP", "VAR_SAMP", "VARCHAR",
                 "VARIABLE", "VARYING", "VIEW", "WHEN", "WHERE", "WHILE", "WITH", "YEAR"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

} // namespace

bool isReservedWord(const QString& name)
{
    // The match is exact and case-sensitive, so callers must pass the upper-case form: select is
    // not found, SELECT is.
    return reservedWords().contains(name);
}

QString quoteIdentifier(const QString& name)
{
    // Lower-case letters fail this pattern, so name is quoted as "name" and keeps its case, while
    // NAME stays bare.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));
    // ORDER matches the pattern but is reserved and so comes back quoted; ORDERS comes back bare.
    if (plain.match(name).hasMatch() && !isReservedWord(name)) return name;
    // An empty name fails the pattern and comes back as two quote characters.
    QString q = name;
    // Doubling an inner quote is how SQL escapes it inside a quoted name: a"b becomes "a""b".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace fw
