#pragma once
// A legacy Excel workbook (BIFF8 records in an OLE compound file) with one
// sheet of text, number and date cells. Enough for an exported answer.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

class XlsWriter {
public:
    static constexpr int maxRows = 65536;
    static constexpr int maxColumns = 256;

    explicit XlsWriter(const QString& sheetName);
    // Out-of-range rows or columns are refused (false): nothing is silently dropped.
    bool text(int row, int col, const QString& value);
    bool number(int row, int col, double value);
    bool date(int row, int col, const QDateTime& value, bool withTime);
    QByteArray workbook() const;         // the whole compound file
    bool save(const QString& path) const;

private:
    bool inRange(int row, int col);
    QString m_sheetName;
    QByteArray m_cells;                  // cell records of the sheet
    QStringList m_strings;               // shared strings in first-use order
    QHash<QString, quint32> m_stringIndex;
    quint32 m_textCells = 0;
    int m_lastRow = -1, m_lastCol = -1;
};
