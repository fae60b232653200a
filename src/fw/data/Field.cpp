/*
 * Turns values assigned to a field into its storage type, turns stored values back into text under
 * the current FormatSettings, and reads the dataset's current record in typed forms. convert and
 * textOf are the two directions of that mapping. Every read goes through DataSet::fieldValue and
 * every write through DataSet::setFieldValue, so a Field holds no value of its own. Failed
 * conversions throw DbError through one shared helper.
 */
#include "fw/data/Field.h"
#include "fw/data/DataSet.h"
#include "fw/data/Decimal.h"
#include "fw/db/DbError.h"
#include "fw/platform/Arrotondamento.h"
#include "fw/platform/FormatSettings.h"
#include "fw/platform/Win1252.h"
#include <cmath>

namespace fw {

QString fieldTypeName(FieldType t)
{
    // Indexed by the enum's ordinal, so the 25 names must stay in the same order as the FieldType
    // declaration.
    static const char* names[] = {"Unknown", "String", "FixedChar", "WideString", "Smallint", "Integer", "Word",
                                  "Largeint", "AutoInc", "Boolean", "Float", "Currency", "BCD", "FMTBcd", "Date",
                                  "Time", "DateTime", "Bytes", "VarBytes", "Blob", "Memo", "Graphic", "FmtMemo",
                                  "Variant", "ADT"};
    return QString::fromLatin1(names[int(t)]);
}

bool isTextType(FieldType t)
{
    return t == FieldType::String || t == FieldType::FixedChar || t == FieldType::WideString;
}

bool isIntegerType(FieldType t)
{
    return t == FieldType::Smallint || t == FieldType::Integer || t == FieldType::Word || t == FieldType::Largeint
        || t == FieldType::AutoInc;
}

bool isFloatType(FieldType t)
{
    return t == FieldType::Float || t == FieldType::Currency || t == FieldType::BCD || t == FieldType::FMTBcd;
}

bool isBlobType(FieldType t)
{
    return t == FieldType::Blob || t == FieldType::Memo || t == FieldType::Graphic || t == FieldType::FmtMemo;
}

Field::Field(DataSet* ds, const FieldDef& def, int index) : m_ds(ds), m_def(def), m_index(index)
{
    // Copied into the public member, so changing the field's required flag later leaves m_def
    // untouched.
    required = def.required;
}

// Asked of the dataset on every call, so the result follows whichever record is current.
QVariant Field::value() const { return m_ds->fieldValue(this); }

bool Field::isNull() const { return value().isNull(); }

namespace {
[[noreturn]] void badConversion(const Field* f, const QVariant& v)
{
    throw DbError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(v.toString(), f->fieldName()));
}
}

QVariant Field::convert(const QVariant& v) const
{
    // Invalid and null input become a null variant for every type, before the type is looked at.
    if (!v.isValid() || v.isNull()) return QVariant();
    const FormatSettings& fs = FormatSettings::current();
    const int vt = v.typeId();
    const bool isStr = vt == QMetaType::QString;
    switch (m_def.type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::FmtMemo: {
        // A QByteArray is decoded as Windows-1252, and any other type goes through textOf, so a
        // number becomes text in the current format settings.
        QString s;
        if (isStr) s = v.toString();
        else if (vt == QMetaType::QByteArray) s = fromWin1252(v.toByteArray());
        else s = textOf(v);
        // "AB  " is stored as "AB"; an all-blank value trims to empty and is then stored as NULL
        // below.
        if (m_def.type == FieldType::FixedChar) {
            // kept without the blanks that pad it, as the database gives it back
            qsizetype n = s.size();
            while (n > 0 && s[n - 1] == QLatin1Char(' ')) --n;
            s.truncate(n);
        }
        if (s.isEmpty()) return QVariant();   // an empty text is stored as NULL
        return s;
    }
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Word:
    case FieldType::AutoInc:
    case FieldType::Largeint: {
        qint64 n = 0;
        // The text is trimmed first: blank text gives NULL, and anything that is not a whole
        // number throws.
        if (isStr) {
            QString t = v.toString().trimmed();
            if (t.isEmpty()) return QVariant();
            bool ok = false;
            n = t.toLongLong(&ok);
            if (!ok) badConversion(this, v);
        } else if (vt == QMetaType::Double || vt == QMetaType::Float) {
            const double d = v.toDouble();
            // The negated test also rejects NaN, because every comparison with NaN is false. The
            // bound stays below the qint64 limit so llround cannot overflow; 2.5 rounds to 3,
            // halves away from zero.
            if (!(std::fabs(d) < 9.2e18)) badConversion(this, v);
            n = std::llround(d);
        } else if (vt == QMetaType::Bool) {
            n = v.toBool() ? 1 : 0;
        } else {
            bool ok = false;
            n = v.toLongLong(&ok);
            if (!ok) badConversion(this, v);
        }
        if (m_def.type == FieldType::Largeint) return QVariant::fromValue<qlonglong>(n);
        // Largeint returns above without a range check. Smallint allows -32768..32767, Word
        // 0..65535, and the other types the 32-bit range, so 70000 into a Word throws with the
        // range in the message.
        const qint64 lo = m_def.type == FieldType::Smallint ? -32768 : m_def.type == FieldType::Word ? 0 : INT32_MIN;
        const qint64 hi = m_def.type == FieldType::Smallint ? 32767 : m_def.type == FieldType::Word ? 65535 : INT32_MAX;
        if (n < lo || n > hi)
            throw DbError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                              .arg(n).arg(m_def.name).arg(lo).arg(hi));
        return QVariant(int(n));
    }
    case FieldType::BCD:
    case FieldType::FMTBcd:
        // A BCD with a scale in size stays exact as a Decimal; with size 0 it falls through and is
        // stored as a double.
        if (m_def.size > 0) return toDecimal(v);
        [[fallthrough]];
    case FieldType::Float:
    case FieldType::Currency: {
        double d = 0;
        if (isStr) {
            if (v.toString().trimmed().isEmpty()) return QVariant();
            // The text is read by FormatSettings, so the decimal separator is the current
            // locale's.
            if (!fs.strToFloat(v.toString(), d)) badConversion(this, v);
        } else {
            bool ok = false;
            d = v.toDouble(&ok);
            if (!ok) badConversion(this, v);
        }
        return d;
    }
    case FieldType::Boolean: {
        if (isStr) {
            QString t = v.toString().trimmed().toLower();
            if (t.isEmpty()) return QVariant();
            // Matched case-insensitively after trimming; any other non-empty text throws. Values
            // that are not strings use QVariant::toBool.
            if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("t")) return true;
            if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("f")) return false;
            badConversion(this, v);
        }
        return v.toBool();
    }
    case FieldType::Date: {
        // A QDateTime loses its time, and text is parsed as a date-time whose date is kept.
        // badConversion does not return, so no case falls into the next one.
        if (vt == QMetaType::QDate) return v;
        if (vt == QMetaType::QDateTime) return v.toDateTime().date();
        if (isStr) {
            if (v.toString().trimmed().isEmpty()) return QVariant();
            QDateTime dt;
            if (!fs.strToDateTime(v.toString(), dt)) badConversion(this, v);
            return dt.date();
        }
        badConversion(this, v);
    }
    case FieldType::Time: {
        if (vt == QMetaType::QTime) return v;
        if (vt == QMetaType::QDateTime) return v.toDateTime().time();
        if (isStr) {
            // The long time format is tried first, then "hh:mm". Blank text has no NULL branch
            // here, so it fails both formats and throws.
            QTime t = QTime::fromString(v.toString().trimmed(), fs.longTimeFormat);
            if (!t.isValid()) t = QTime::fromString(v.toString().trimmed(), QStringLiteral("hh:mm"));
            if (!t.isValid()) badConversion(this, v);
            return t;
        }
        badConversion(this, v);
    }
    case FieldType::DateTime: {
        if (vt == QMetaType::QDateTime) return v;
        // A date alone becomes midnight of that day.
        if (vt == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
        if (isStr) {
            if (v.toString().trimmed().isEmpty()) return QVariant();
            QDateTime dt;
            if (!fs.strToDateTime(v.toString(), dt)) badConversion(this, v);
            return dt;
        }
        badConversion(this, v);
    }
    case FieldType::Blob:
    case FieldType::Graphic:
    case FieldType::Bytes:
    case FieldType::VarBytes: {
        if (vt == QMetaType::QByteArray) return v;
        // A value that is not bytes is encoded as Windows-1252 from its string form.
        return toWin1252(v.toString());
    }
    default:
        // Unknown, Variant and ADT values are stored as given.
        return v;
    }
}

QVariant Field::toDecimal(const QVariant& v) const
{
    // For BCD, size holds the scale.
    const int scale = m_def.size;
    Decimal d;
    bool ok = false;
    const int vt = v.typeId();
    // An existing Decimal is rescaled. Text is parsed exactly with the locale separator, falling
    // back to the nearest value of the parsed double. Integers and booleans are rescaled, so 7 at
    // scale 2 becomes units 700. Any overflow throws.
    if (isDecimal(v)) {
        ok = v.value<Decimal>().rescale(scale, d);
    } else if (vt == QMetaType::QString) {
        const QString t = v.toString();
        if (t.trimmed().isEmpty()) return QVariant();
        ok = Decimal::parse(t, scale, FormatSettings::current().decimalSeparator, d);
        double x = 0;
        if (!ok && FormatSettings::current().strToFloat(t, x)) ok = Decimal::fromDouble(x, scale, d);
    } else if (vt == QMetaType::Double || vt == QMetaType::Float) {
        ok = Decimal::fromDouble(v.toDouble(), scale, d);
    } else if (vt == QMetaType::Bool) {
        ok = Decimal{v.toBool() ? 1 : 0, 0}.rescale(scale, d);
    } else {
        const qint64 n = v.toLongLong(&ok);
        if (ok) ok = Decimal{n, 0}.rescale(scale, d);
    }
    if (!ok) badConversion(this, v);
    return decimalVariant(d);
}

QString Field::textOf(const QVariant& v) const
{
    if (!v.isValid() || v.isNull()) return QString();
    const FormatSettings& fs = FormatSettings::current();
    if (isDecimal(v)) {
        // every digit, without the zeros that end the fraction
        QString t = v.value<Decimal>().toText(fs.decimalSeparator);
        if (t.contains(fs.decimalSeparator)) {
            while (t.endsWith(QLatin1Char('0'))) t.chop(1);
            if (t.endsWith(fs.decimalSeparator)) t.chop(1);
        }
        return t;
    }
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::Double:
    case QMetaType::Float: return fs.floatToStr(v.toDouble());
    // "True" and "False" are read back by convert's Boolean branch once lowercased.
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return fs.dateToStr(v.toDate());
    case QMetaType::QTime: return fs.timeToStr(v.toTime());
    case QMetaType::QDateTime:
        // A Date field holding a QDateTime shows only the date.
        if (m_def.type == FieldType::Date) return fs.dateToStr(v.toDateTime().date());
        return fs.dateTimeToStr(v.toDateTime());
    case QMetaType::QByteArray: return fromWin1252(v.toByteArray());
    default: return v.toString();
    }
}

QString Field::asString() const { return textOf(value()); }

QString Field::displayText() const { return displayTextOf(value()); }

QString Field::displayTextOf(const QVariant& v) const
{
    if (v.isNull()) return QString();
    // The format applies only to numeric types. decimals counts the run of '0' or '#' after the
    // first '.', so "#,##0.00" gives 2, and the comma turns on thousands grouping.
    if (!displayFormat.isEmpty() && (isFloatType(m_def.type) || isIntegerType(m_def.type))) {
        int dot = displayFormat.indexOf(QLatin1Char('.'));
        int decimals = 0;
        if (dot >= 0)
            for (int i = dot + 1; i < displayFormat.size() && (displayFormat[i] == QLatin1Char('0') || displayFormat[i] == QLatin1Char('#')); ++i)
                ++decimals;
        // Rounded on the value's digits: an exact value's own, a double's 15
        // significant ones (2.675 is 2,68 as everywhere).
        const bool migliaia = displayFormat.contains(QLatin1Char(','));
        // A Decimal is passed as its own text with '.', and an integer as its digits, so neither
        // is rounded through a double. Only a double takes the double overload.
        if (isDecimal(v)) return formattaArrotondato(v.value<Decimal>().toText(), decimals, migliaia);
        if (isIntegerType(m_def.type)) return formattaArrotondato(QString::number(v.toLongLong()), decimals, migliaia);
        return formattaArrotondato(v.toDouble(), decimals, migliaia);
    }
    return textOf(v);
}

// The 64-bit value is narrowed by a plain int cast.
int Field::asInteger() const { return int(asLargeInt()); }

qint64 Field::asLargeInt() const
{
    QVariant v = value();
    if (v.isNull()) return 0;
    // A double is rounded with llround. A string must be a whole number after trimming, or it
    // throws. Any other type goes through QVariant::toLongLong.
    if (v.typeId() == QMetaType::Double) return std::llround(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok) badConversion(this, v);
        return n;
    }
    return v.toLongLong();
}

double Field::asFloat() const
{
    QVariant v = value();
    if (v.isNull()) return 0;
    if (v.typeId() == QMetaType::QString) {
        double d = 0;
        if (!FormatSettings::current().strToFloat(v.toString(), d)) badConversion(this, v);
        return d;
    }
    return v.toDouble();
}

bool Field::asBoolean() const
{
    QVariant v = value();
    if (v.isNull()) return false;
    if (v.typeId() == QMetaType::QString) {
        QString t = v.toString().trimmed().toLower();
        // Unlike convert, text that is not recognised reads as false and does not throw.
        return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("t");
    }
    return v.toBool();
}

QDateTime Field::asDateTime() const
{
    QVariant v = value();
    if (v.isNull()) return QDateTime();
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return QDateTime(v.toDate(), QTime(0, 0));
    // A time alone is placed on the fixed date 1899-12-30.
    case QMetaType::QTime: return QDateTime(QDate(1899, 12, 30), v.toTime());
    case QMetaType::QString: {
        QDateTime dt;
        if (!FormatSettings::current().strToDateTime(v.toString(), dt)) badConversion(this, v);
        return dt;
    }
    // Any other stored type throws.
    default: badConversion(this, v);
    }
}

QByteArray Field::asBytes() const
{
    QVariant v = value();
    // A value that is not bytes is encoded as Windows-1252 from its string form.
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return toWin1252(v.toString());
}

void Field::setValue(const QVariant& v) { m_ds->setFieldValue(this, v); }

// Empty text clears the field to NULL, matching convert's rule that an empty text is NULL.
void Field::setAsString(const QString& s) { setValue(s.isEmpty() ? QVariant() : QVariant(s)); }

} // namespace fw
