#pragma once
// One prepared Firebird statement: binds positional values, runs, fetches.
// Used by Query, Table and StoredProc; freed as soon as the work is done so
// that no statement keeps a table in use.
#include "fw/data/Field.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace Firebird { class IAttachment; class ITransaction; class IStatement; class IMessageMetadata; class IResultSet; }

namespace fw {

// Splits ":NAME" parameters out of SQL text (outside literals and comments):
// returns the text with "?" in their place and the names in order.
QString parseParams(const QString& sql, QStringList* names);

class Statement {
public:
    Statement(Firebird::IAttachment* att, Firebird::ITransaction* tr);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void prepare(const QString& positionalSql, int dialect = 3);
    FieldDefs outputDefs() const;      // columns of the answer (aliases as names)
    int inputCount() const;
    bool isSelect() const;

    // Runs a SELECT, calling onRow for every row fetched (values in column order).
    void openAndFetch(const QVariantList& inputs, const std::function<void(QVector<QVariant>&&)>& onRow);
    // Runs a SELECT and leaves its cursor open for fetchNext.
    void openCursor(const QVariantList& inputs);
    // Up to max rows (all when max < 0) of the open cursor, each to onRow;
    // returns how many came. At the end the cursor is closed.
    int fetch(int max, const std::function<void(QVector<QVariant>&&)>& onRow);
    bool cursorOpen() const { return m_rs != nullptr; }
    void closeCursor();
    // Runs any other statement; output values of EXECUTE PROCEDURE / RETURNING land in *outputs.
    void execute(const QVariantList& inputs, QVector<QVariant>* outputs = nullptr);
    qint64 rowsAffected() const;
    void setSpareColumns(int n) { m_extra = n; }   // room left in each row for calculated values
    void free();

private:
    QByteArray bindInputs(const QVariantList& inputs, Firebird::IMessageMetadata** meta);
    // Input message: the described parameters, and the layout of the last
    // values sent (kept while the next values have the same types).
    struct InDescritto { unsigned type; int scale; unsigned len; unsigned charset; };
    struct InTipo {
        unsigned type; int scale; unsigned len; unsigned charset; bool override;
        bool operator==(const InTipo&) const = default;
    };
    struct InPosto { unsigned off, nullOff, type; };
    InTipo tipoIngresso(const QVariant& v, unsigned i, QByteArray& testo) const;
    void liberaIngresso();
    Firebird::IMessageMetadata* m_inDescritto = nullptr;
    Firebird::IMessageMetadata* m_inMeta = nullptr;
    QVector<InDescritto> m_inDescr;
    QVector<InTipo> m_inTipi;
    QVector<InPosto> m_inOff;
    unsigned m_inLen = 0;
    void decodeRow(const unsigned char* buf, QVector<QVariant>& out);
    QVariant readBlob(const void* blobId, bool text);
    Firebird::IAttachment* m_att;
    Firebird::ITransaction* m_tr;
    Firebird::IStatement* m_stmt = nullptr;
    Firebird::IMessageMetadata* m_out = nullptr;
    Firebird::IResultSet* m_rs = nullptr;
    std::vector<unsigned char> m_rowBuf;
    struct Col { unsigned type, sub, len, off, nullOff; int scale; unsigned charset; FieldType ft; };
    QVector<Col> m_cols;
    unsigned m_outLen = 0;
    bool m_select = false;
    int m_extra = 0;
};

// Fetches from the cursor a dataset keeps while its answer is read: the
// statement is dropped, and ended set, once the answer ends or a fetch fails
// (the failure goes on to the caller).
void fetchKept(std::unique_ptr<Statement>& cursor, bool& ended, int max,
               const std::function<void(QVector<QVariant>&&)>& onRow);

} // namespace fw
