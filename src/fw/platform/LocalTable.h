#pragma once
// Scratch tables of the local table engine (the original's ".DB" files).
// Each one is a small embedded Firebird database stored under the table's
// file name, holding that one table, so its answer keeps field types and can
// be read with SQL through Query. "In use by another" is an advisory file
// lock (flock), which also conflicts between two handles of one process.
#include "fw/data/Field.h"
#include "fw/db/DbError.h"
#include <QString>
#include <memory>

namespace fw {
class Database;
class Transaction;
class Table;
}

namespace fw::platform {

class LocalTable {
public:
    LocalTable();
    explicit LocalTable(const QString& filePath);   // folder + "/" + table name (e.g. ".../R01.DB")
    ~LocalTable();
    LocalTable(const LocalTable&) = delete;
    LocalTable& operator=(const LocalTable&) = delete;

    QString databaseName() const;    // folder
    QString tableName() const;       // file name, e.g. "R01.DB"
    QString filePath() const { return m_path; }
    // The error of a table another handle holds, in the person's words.
    fw::DbError busyError() const;
    void setFilePath(const QString& path);          // closes first
    void setDatabaseName(const QString& folder);
    void setTableName(const QString& name);

    bool exists() const;
    // Creates (replacing) the file with one table of these fields and indexes.
    void createTable(const FieldDefs& fields, const IndexDefs& indexes = {});
    bool openExclusive();            // false when another handle holds it (or it cannot open)
    bool open();                     // shared open (no lock)
    void close();
    bool active() const;             // open (exclusive or shared)
    void emptyTable();               // requires open
    bool deleteTable();              // removes the file (closed first); false when in use
    bool rename(const QString& newFilePath);  // closed first

    // The table as a dataset (open only): append, edit, read. Its rows are
    // read on the first call (and again after the dataset was closed).
    fw::Table& table();
    fw::Database& database();
    fw::Transaction& transaction();
    static QString innerTableName() { return QStringLiteral("T"); }   // the table inside the file

private:
    bool lockFile();
    void unlockFile();
    bool attach();
    QString m_path;
    int m_lockFd = -1;
    std::unique_ptr<fw::Database> m_db;
    std::unique_ptr<fw::Transaction> m_tr;
    std::unique_ptr<fw::Table> m_table;
};

} // namespace fw::platform
