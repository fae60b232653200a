/*
 * Holds one named statement parameter as a QVariant. The name is fixed at construction, and Query
 * matches it against the SQL text without regard to case. The typed getters convert only through
 * QVariant, so a cleared parameter reads as null, as 0 or as an empty string.
 */
#pragma once
// A named statement parameter (":NAME" in the SQL text).
#include <QString>
#include <QVariant>
#include <QDateTime>

namespace fw {

class Param {
public:
    explicit Param(const QString& name = QString()) : m_name(name) {}
    const QString& name() const { return m_name; }
    QVariant value() const { return m_value; }
    void setValue(const QVariant& v) { m_value = v; }
    bool isNull() const { return m_value.isNull(); }
    void clear() { m_value = QVariant(); }
    QString asString() const { return m_value.toString(); }
    int asInteger() const { return m_value.toInt(); }
    qint64 asLargeInt() const { return m_value.toLongLong(); }
    double asFloat() const { return m_value.toDouble(); }
    QDateTime asDateTime() const { return m_value.toDateTime(); }
    void setAsString(const QString& s) { m_value = s; }
    void setAsInteger(int v) { m_value = v; }
    // Stored as qlonglong so that the value keeps a 64-bit type id and is not narrowed to int.
    void setAsLargeInt(qint64 v) { m_value = QVariant::fromValue<qlonglong>(v); }
    void setAsFloat(double v) { m_value = v; }
    void setAsDate(const QDate& d) { m_value = d; }
    void setAsDateTime(const QDateTime& d) { m_value = d; }
    void setAsBlob(const QByteArray& b) { m_value = b; }
private:
    QString m_name;
    QVariant m_value;
};

} // namespace fw
