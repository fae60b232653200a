#pragma once
// Field definitions and fields of a DataSet. A field reads and writes the
// current record of its dataset; text conversion follows FormatSettings.
#include <QString>
#include <QVariant>
#include <QDateTime>
#include <QList>

namespace fw {

enum class FieldType {
    Unknown, String, FixedChar, WideString, Smallint, Integer, Word, Largeint, AutoInc, Boolean,
    Float, Currency, BCD, FMTBcd, Date, Time, DateTime, Bytes, VarBytes, Blob, Memo, Graphic,
    FmtMemo, Variant, ADT
};

enum class FieldKind { Data, Calculated, Lookup, InternalCalc };

QString fieldTypeName(FieldType t);
bool isTextType(FieldType t);
bool isIntegerType(FieldType t);
bool isFloatType(FieldType t);   // Float, Currency, BCD, FMTBcd
bool isBlobType(FieldType t);    // Blob, Memo, Graphic, FmtMemo

struct FieldDef {
    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;          // characters for text, scale for BCD
    int precision = 0;
    bool required = false;
    FieldKind kind = FieldKind::Data;
    QString origin;        // "TABLE.COLUMN" when known
};
using FieldDefs = QList<FieldDef>;

struct IndexDef {
    QString name;
    QString fields;        // "A;B"
    bool primary = false;
    bool unique = false;
    bool descending = false;
    bool caseInsensitive = false;
};
using IndexDefs = QList<IndexDef>;

class DataSet;

class Field {
public:
    Field(DataSet* ds, const FieldDef& def, int index);

    const QString& fieldName() const { return m_def.name; }
    QString displayLabel() const { return m_label.isEmpty() ? m_def.name : m_label; }
    void setDisplayLabel(const QString& l) { m_label = l; }
    FieldType dataType() const { return m_def.type; }
    int size() const { return m_def.size; }
    int precision() const { return m_def.precision; }
    FieldKind fieldKind() const { return m_def.kind; }
    bool calculated() const { return m_def.kind == FieldKind::Calculated || m_def.kind == FieldKind::InternalCalc; }
    const QString& origin() const { return m_def.origin; }
    const FieldDef& def() const { return m_def; }
    int index() const { return m_index; }
    DataSet* dataSet() const { return m_ds; }
    bool isBlob() const { return isBlobType(m_def.type); }

    bool readOnly = false;
    bool visible = true;
    bool required = false;
    int displayWidth = 0;      // characters; 0 = from the size
    int tag = 0;
    QString displayFormat;     // number pattern such as "#,##0.00"
    QString editMask;

    // Value access on the current record
    QVariant value() const;
    QVariant asVariant() const { return value(); }
    bool isNull() const;
    QString asString() const;       // NULL gives ""
    QString displayText() const;    // asString with displayFormat applied
    QString displayTextOf(const QVariant& v) const;   // the same for a value of this field
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;           // scaled numbers: the nearest double
    double asCurrency() const { return asFloat(); }
    bool asBoolean() const;
    QDateTime asDateTime() const;
    QDate asDate() const { return asDateTime().date(); }
    QByteArray asBytes() const;

    void setValue(const QVariant& v);
    void setAsVariant(const QVariant& v) { setValue(v); }
    void setAsString(const QString& s);  // empty text sets NULL
    void setAsInteger(int v) { setValue(v); }
    void setAsLargeInt(qint64 v) { setValue(v); }
    void setAsFloat(double v) { setValue(v); }
    void setAsCurrency(double v) { setValue(v); }
    void setAsBoolean(bool v) { setValue(v); }
    void setAsDateTime(const QDateTime& v) { setValue(v); }
    void setAsDate(const QDate& v) { setValue(v); }
    void clear() { setValue(QVariant()); }

    // Converts v to this field's storage type (throws DbError when it cannot).
    QVariant convert(const QVariant& v) const;
    QString textOf(const QVariant& v) const;

private:
    QVariant toDecimal(const QVariant& v) const;
    DataSet* m_ds;
    FieldDef m_def;
    int m_index;
    QString m_label;
};

} // namespace fw
