#pragma once
// Literals for SQL composed as text. Every value goes between apostrophes
// (numbers excepted); an empty value is written as NULL.
#include <QDate>
#include <QDateTime>
#include <QString>

// How an empty text is written: NULL, or the empty text '' (a value that a
// WHERE line compares with, or a column that keeps an empty text).
enum class SqlVuoto { Null, TestoVuoto };

// Text value: between apostrophes, every apostrophe inside becomes "´".
QString SqlTesto(const QString& v, SqlVuoto Vuoto = SqlVuoto::Null);

// Text value kept as it is: between apostrophes, an apostrophe inside is
// doubled, so it can neither end the literal nor change the statement.
QString SqlTestoQuotato(const QString& v, SqlVuoto Vuoto = SqlVuoto::Null);

// Number: digits with a decimal point, no thousands separators; NULL for a
// value that is not finite.
QString SqlNumero(double v);

// Number typed as text: a decimal comma becomes a point; blank gives NULL.
// A text that is not a number is quoted (apostrophe doubled): the server
// then refuses it where a number is expected, and it cannot alter the SQL.
QString SqlNumero(const QString& v);

// Whole number (generator values, codes), written in full.
QString SqlIntero(qint64 v);

// Date "'mm/dd/yyyy'"; NULL for an invalid date.
QString SqlData(const QDate& d);

// Timestamp "'mm/dd/yyyy hh:nn:ss'"; NULL for an invalid one.
QString SqlDataOra(const QDateTime& dt);
