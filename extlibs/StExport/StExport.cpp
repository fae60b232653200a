// Spreadsheet export library: writes the answer of an SQL text as a
// workbook, ".xls" (legacy BIFF8) or ".xlsx".
//
// Exports (standard calling convention, zero-terminated Windows-1252 texts):
//   int ExportXlsAnsi(sql, database, folder, fileName, presetWorkbook)
//   int ExportXlsXAnsi(sql, database, folder, fileName, presetWorkbook)
// The database is opened by its name on an attachment of the library's own,
// detached before returning. The sheet holds one heading row with the field
// names, then one row per record: numbers as numbers, dates and timestamps as
// dates, everything else as text; NULL leaves the cell empty. The preset
// workbook is accepted and not used.
// Result: the number of records written (0 for an empty answer), or a
// negative number on any failure; the target file is then left as it was.
#include "XlsWriter.h"
#include "fw/data/Field.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Win1252.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <memory>
#include <xlsxwriter.h>

namespace {

enum Failure { BadArguments = -1, DatabaseFailed = -2, WriteFailed = -3, TooLarge = -4 };

QString text(const char* s) { return s ? fw::fromWin1252(s, int(std::strlen(s))) : QString(); }

// Folder and name joined with exactly one separator.
QString targetPath(const QString& folder, const QString& name)
{
    QString f = fw::platform::toLocalPath(folder.trimmed());
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f + fw::platform::toLocalPath(name.trimmed());
}

enum class CellKind { Text, Number, Date, DateTime };

CellKind kindOf(const fw::Field* f)
{
    const fw::FieldType t = f->dataType();
    if (fw::isIntegerType(t) || fw::isFloatType(t)) return CellKind::Number;
    if (t == fw::FieldType::Date) return CellKind::Date;
    if (t == fw::FieldType::DateTime) return CellKind::DateTime;
    return CellKind::Text;
}

// The sink a sheet is written to; false from a call stops the export.
struct Sheet {
    virtual ~Sheet() = default;
    virtual bool text(int row, int col, const QString& v) = 0;
    virtual bool number(int row, int col, double v) = 0;
    virtual bool date(int row, int col, const QDateTime& v, bool withTime) = 0;
    virtual bool save() = 0;
};

class XlsSheet : public Sheet {
public:
    explicit XlsSheet(const QString& path) : m_path(path), m_xls(QStringLiteral("Foglio1")) {}
    bool text(int r, int c, const QString& v) override { return m_xls.text(r, c, v); }
    bool number(int r, int c, double v) override { return m_xls.number(r, c, v); }
    bool date(int r, int c, const QDateTime& v, bool t) override { return m_xls.date(r, c, v, t); }
    bool save() override { return m_xls.save(m_path); }
private:
    QString m_path;
    XlsWriter m_xls;
};

// libxlsxwriter writes the file when the workbook is closed: it goes to a
// side file first and replaces the target only once complete.
class XlsxSheet : public Sheet {
public:
    explicit XlsxSheet(const QString& path) : m_path(path), m_part(path + QStringLiteral(".part"))
    {
        lxw_workbook_options opt{};
        opt.constant_memory = LXW_TRUE;      // rows go out as they are written
        m_book = workbook_new_opt(QFile::encodeName(m_part).constData(), &opt);
        if (!m_book) return;
        m_sheet = workbook_add_worksheet(m_book, "Foglio1");
        m_dateFormat = workbook_add_format(m_book);
        format_set_num_format(m_dateFormat, "dd/mm/yyyy");
        m_dateTimeFormat = workbook_add_format(m_book);
        format_set_num_format(m_dateTimeFormat, "dd/mm/yyyy hh:mm:ss");
    }
    ~XlsxSheet() override
    {
        if (m_book) workbook_close(m_book);
        QFile::remove(m_part);
    }
    bool ok() const { return m_sheet != nullptr; }
    bool text(int r, int c, const QString& v) override
    {
        return worksheet_write_string(m_sheet, lxw_row_t(r), lxw_col_t(c), v.left(32767).toUtf8().constData(), nullptr)
               == LXW_NO_ERROR;
    }
    bool number(int r, int c, double v) override
    {
        return worksheet_write_number(m_sheet, lxw_row_t(r), lxw_col_t(c), v, nullptr) == LXW_NO_ERROR;
    }
    bool date(int r, int c, const QDateTime& v, bool withTime) override
    {
        const QDate d = v.date();
        const QTime t = withTime ? v.time() : QTime(0, 0);
        lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
        return worksheet_write_datetime(m_sheet, lxw_row_t(r), lxw_col_t(c), &dt,
                                        withTime ? m_dateTimeFormat : m_dateFormat) == LXW_NO_ERROR;
    }
    bool save() override
    {
        const lxw_error e = workbook_close(m_book);
        m_book = nullptr;
        if (e != LXW_NO_ERROR) return false;
        if (QFile::exists(m_path) && !QFile::remove(m_path)) return false;
        return QFile::rename(m_part, m_path);
    }
private:
    QString m_path, m_part;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_dateFormat = nullptr;
    lxw_format* m_dateTimeFormat = nullptr;
};

// Heading row, then the records. Returns the records written or a Failure.
int fill(fw::Query& q, Sheet& sheet)
{
    const int columns = q.fieldCount();
    std::vector<CellKind> kinds;
    for (int c = 0; c < columns; ++c) {
        kinds.push_back(kindOf(q.field(c)));
        if (!sheet.text(0, c, q.field(c)->fieldName())) return TooLarge;
    }
    int row = 1;
    for (q.first(); !q.eof(); q.next(), ++row) {
        for (int c = 0; c < columns; ++c) {
            const fw::Field* f = q.field(c);
            if (f->isNull()) continue;
            bool ok = true;
            switch (kinds[size_t(c)]) {
            case CellKind::Number: ok = sheet.number(row, c, f->asFloat()); break;
            case CellKind::Date: ok = sheet.date(row, c, f->asDateTime(), false); break;
            case CellKind::DateTime: ok = sheet.date(row, c, f->asDateTime(), true); break;
            case CellKind::Text: ok = sheet.text(row, c, f->asString()); break;
            }
            if (!ok) return TooLarge;
        }
    }
    return row - 1;
}

int exportAnswer(const char* sqlText, const char* database, const char* folder, const char* fileName, bool xlsx)
{
    const QString sql = text(sqlText).trimmed(), dbName = text(database).trimmed(), name = text(fileName).trimmed();
    if (sql.isEmpty() || dbName.isEmpty() || name.isEmpty()) return BadArguments;
    const QString path = targetPath(text(folder), name);
    if (!QFileInfo(path).absoluteDir().exists()) return WriteFailed;

    fw::Database db(fw::platform::toLocalPath(dbName));
    try {
        db.connect();
    } catch (...) {
        return DatabaseFailed;
    }
    int result = DatabaseFailed;
    try {
        fw::Transaction tr(&db);
        fw::Query q(&db, &tr);
        q.sql().setText(sql);
        q.open();
        std::unique_ptr<Sheet> sheet;
        if (xlsx) {
            auto s = std::make_unique<XlsxSheet>(path);
            if (!s->ok()) result = WriteFailed;
            else sheet = std::move(s);
        } else {
            sheet = std::make_unique<XlsSheet>(path);
        }
        if (sheet) {
            result = fill(q, *sheet);
            if (result >= 0 && !sheet->save()) result = WriteFailed;
        }
        q.close();
        if (tr.inTransaction()) tr.rollback();
    } catch (...) {
        result = result >= 0 ? WriteFailed : DatabaseFailed;
    }
    try {
        db.disconnect();
    } catch (...) {
    }
    return result;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int ExportXlsAnsi(const char* sql, const char* database, const char* folder,
                                                         const char* fileName, const char* /*presetWorkbook*/)
{
    try {
        return exportAnswer(sql, database, folder, fileName, false);
    } catch (...) {
        return DatabaseFailed;
    }
}

__attribute__((visibility("default"))) int ExportXlsXAnsi(const char* sql, const char* database, const char* folder,
                                                          const char* fileName, const char* /*presetWorkbook*/)
{
    try {
        return exportAnswer(sql, database, folder, fileName, true);
    } catch (...) {
        return DatabaseFailed;
    }
}

} // extern "C"
