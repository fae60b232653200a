// The engine's text rules: CALC, EXTRACT and aggregate items, search-text
// conditions, the main alias, grouping codes.
#include "querytool/engine/IBFquer.h"
#include "fw/db/Identifier.h"
#include "foundation/Stampe.h"
#include "fw/data/Decimal.h"
#include "fw/platform/Arrotondamento.h"
#include "fw/platform/FormatSettings.h"
#include <QRegularExpression>
#include <cmath>

namespace {

// Characters that may continue a name: letters, digits, underscore and dollar. AggiungiAlias uses
// them to tell a whole name from part of a longer one.
bool carattereNome(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Applies f to each stretch of Testo that lies outside single-quoted literals
// (a doubled quote inside a literal stays in it).
QString fuoriLetterali(const QString& Testo, const std::function<QString(const QString&)>& f)
{
    // out collects the result and tratto the current stretch outside literals, which waits for f.
    // For "A='x''y' AND A", f gets "A=" and " AND A", and the literal 'x''y' goes into out
    // untouched.
    QString out, tratto;
    bool letterale = false;
    for (qsizetype i = 0; i < Testo.size(); ++i) {
        const QChar c = Testo[i];
        if (c == QLatin1Char('\'')) {
            if (!letterale) {
                out += f(tratto);
                tratto.clear();
                letterale = true;
            } else if (i + 1 < Testo.size() && Testo[i + 1] == QLatin1Char('\'')) {
                // A doubled quote adds one quote here and the other below, then skips the second,
                // so the literal goes on. An unclosed quote keeps the rest of the text out of f,
                // and f then gets an empty stretch at the end.
                out += c;
                ++i;
            } else {
                letterale = false;
            }
            out += c;
            continue;
        }
        if (letterale) out += c;
        else tratto += c;
    }
    return out + f(tratto);
}

} // namespace

QString TIBFQuerForm::EstraiCalc(const QString& Testo)
{
    // A word of its own: a search text such as "calcio" is no computed item.
    static const QRegularExpression calc(QStringLiteral("(?<![\\w$])CALC(?![\\w$])"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = calc.match(Testo);
    if (!m.hasMatch()) return QString();
    // Takes what follows CALC, at most 255 characters, and cuts it before the first ')' that
    // closes more than it opened. "CALC(A+B)) X" gives "(A+B)".
    const QString resto = Testo.mid(m.capturedEnd()).left(255);
    QString out;
    int livello = 0;
    for (QChar c : resto) {
        if (c == QLatin1Char('(')) ++livello;
        else if (c == QLatin1Char(')')) --livello;
        if (livello < 0) break;
        out += c;
    }
    return out;
}

QString TIBFQuerForm::EstraiExtract(const QString& Testo)
{
    static const QRegularExpression extract(QStringLiteral("(?<![\\w$])EXTRACT\\s*\\("),
                                            QRegularExpression::CaseInsensitiveOption);
    // When EXTRACT( appears as a word of its own, the whole text comes back in upper case;
    // otherwise the result is empty.
    return extract.match(Testo).hasMatch() ? Testo.toUpper() : QString();
}

bool TIBFQuerForm::TestGroupBy(const QString& Espressione)
{
    // Aggregates as function calls: fields such as SCONTO or ACCOUNT are no aggregate.
    static const QRegularExpression aggregato(QStringLiteral("(?<![\\w$])(SUM|COUNT|MIN|MAX|AVG)\\s*\\("),
                                              QRegularExpression::CaseInsensitiveOption);
    return aggregato.match(Espressione).hasMatch();
}

QString TIBFQuerForm::NomeSql(const QString& Nome)
{
    static const QRegularExpression semplice(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (Nome.startsWith(QLatin1Char('"'))) return Nome;   // already written quoted
    // A plain name that is not reserved stays as written, so "CODICE" is unchanged. A name with a
    // space or a dot, or a reserved word such as POSITION, goes through fw::quoteIdentifier.
    if (semplice.match(Nome).hasMatch() && !fw::isReservedWord(Nome.toUpper())) return Nome;
    return fw::quoteIdentifier(Nome);
}

QString TIBFQuerForm::RiferimentoSql(const QString& Nome)
{
    const qsizetype p = Nome.indexOf(QLatin1Char('.'));
    // Splits only at the first dot, so "B.VALUE" becomes "B." plus NomeSql("VALUE"). The alias
    // part is kept as written.
    return p < 0 ? NomeSql(Nome) : Nome.left(p + 1) + NomeSql(Nome.mid(p + 1));
}

QString TIBFQuerForm::CampoSql(const QString& Nome)
{
    // Only a single character before a dot counts as an alias. "AB.X" is not one, so it becomes
    // "XX." plus NomeSql of the whole "AB.X".
    const bool alias = Nome.size() > 1 && Nome[1] == QLatin1Char('.');
    return alias ? RiferimentoSql(Nome) : QStringLiteral("XX.") + NomeSql(Nome);
}

QString TIBFQuerForm::AggiungiAlias(const QString& Condizione, const QString& Nome)
{
    if (Nome.isEmpty()) return Condizione;
    return fuoriLetterali(Condizione, [&](const QString& t) {
        QString out;
        qsizetype i = 0;
        while (i < t.size()) {
            const qsizetype p = t.indexOf(Nome, i, Qt::CaseInsensitive);
            if (p < 0) break;
            const qsizetype fine = p + Nome.size();
            // A match counts only as a whole name. A preceding '.' (a name that already has an
            // alias) or a preceding '"' (a quoted name) is left alone. For Nome "CODICE", "CODICE
            // = 'CODICE' AND B.CODICE > 1" becomes "XX.CODICE = 'CODICE' AND B.CODICE > 1". The
            // match ignores case, and the text's own spelling is kept unless NomeSql would quote
            // the name.
            const bool inizioParola = p == 0 || (!carattereNome(t[p - 1]) && t[p - 1] != QLatin1Char('.')
                                                 && t[p - 1] != QLatin1Char('"'));
            const bool fineParola = fine >= t.size() || !carattereNome(t[fine]);
            out += t.mid(i, p - i);
            // A reserved word as a name is written quoted, as the field is spelt.
            if (inizioParola && fineParola) out += QStringLiteral("XX.") + (NomeSql(Nome) == Nome ? t.mid(p, Nome.size()) : NomeSql(Nome));
            else out += t.mid(p, Nome.size());
            // The scan resumes after the match, so matches never overlap, and a part of a longer
            // name is copied as it stands.
            i = fine;
        }
        return out + t.mid(i);
    });
}

QString TIBFQuerForm::CondizioneRicerca(const QString& Nome, const QString& Testo, fw::FieldType Tipo)
{
    // The text becomes a literal: its apostrophes are doubled.
    QString testo = Testo;
    // Percent signs and underscores in the text are passed on as they are, so LIKE reads them as
    // its own patterns.
    testo.replace(QLatin1Char('\''), QStringLiteral("''"));
    // Blob fields are matched by a LIKE on the field itself, with case as written. Other fields
    // are cast to CHARACTER(256) and both sides are upper-cased, so "rossi" finds "ROSSI".
    if (fw::isBlobType(Tipo))
        return QStringLiteral("(") + CampoSql(Nome) + QStringLiteral(" LIKE ('%") + testo + QStringLiteral("%'))");
    return QStringLiteral("(UPPER (CAST(") + CampoSql(Nome) + QStringLiteral(" AS CHARACTER(256)) ) LIKE UPPER('%") + testo +
           QStringLiteral("%'))");
}

QString TIBFQuerForm::Codice5(int Codice)
{
    // Left-pads to five digits, so 305 becomes "00305". A code with more than five digits keeps
    // only its last five.
    return (QStringLiteral("00000") + QString::number(Codice)).right(5);
}

int TIBFQuerForm::EstraiPosizioneOrdinamento(int Codice)
{
    // Reads the second and third digits: 10352 gives "03", which is 3.
    return Codice5(Codice).mid(1, 2).toInt();
}

int TIBFQuerForm::TipoRaggruppamento(int Colonna) const
{
    if (Colonna < 0 || Colonna >= int(Raggruppa.size())) return 0;
    // Reads the fifth digit, the display digit: 10352 gives 2. A column outside the array gives 0.
    return Codice5(Raggruppa[size_t(Colonna)]).mid(4, 1).toInt();
}

void TIBFQuerForm::AggTipoRaggruppamento(int Colonna, QChar Cifra)
{
    if (Colonna < 0 || Colonna >= int(Raggruppa.size())) return;
    QString c = Codice5(Raggruppa[size_t(Colonna)]);
    c[4] = Cifra;
    // Replaces the fifth digit and stores the code back as a number. 10352 with '1' becomes 10351.
    // Leading zeros are lost in the int, but Codice5 restores them on the next read.
    Raggruppa[size_t(Colonna)] = c.toInt();
}

bool TIBFQuerForm::ControlloSuTotali(int Colonna) const
{
    if (Colonna < 0 || Colonna >= int(Raggruppa.size())) return false;
    // The fourth digit '1' marks a column whose totals are checked: 10312 is true and 10302 is
    // false.
    return Codice5(Raggruppa[size_t(Colonna)])[3] == QLatin1Char('1');
}

QString TIBFQuerForm::TestoCifre(const fw::Field& Campo, const QVariant& Valore, int Cifra)
{
    if (fw::isFloatType(Campo.dataType())) {
        if (Cifra == 1 || Cifra == 2) {
            // A scaled number rounds on its own digits, as the print does: no double on the way.
            if (fw::isDecimal(Valore)) {
                const fw::Decimal d = Valore.value<fw::Decimal>();
                // A scaled value rounds on its own text to 2 or 0 decimals. A value whose units
                // are 0 shows empty.
                return d.units == 0 ? QString() : fw::formattaArrotondato(d.toText(), Cifra == 1 ? 2 : 0, true);
            }
            return Cifra == 1 ? FormattaImporto(Valore.toDouble()) : FormattaIntero(Valore.toDouble());
        }
        // A scaled number as stored: with all its decimals ("0,80", not "0,8").
        if (fw::isDecimal(Valore) && Campo.displayFormat.isEmpty())
            return Valore.value<fw::Decimal>().toText(fw::FormatSettings::current().decimalSeparator);
    }
    return Campo.displayTextOf(Valore);
}

QString TIBFQuerForm::FormatoCifre(const fw::Field& Campo, int Cifra)
{
    if (fw::isFloatType(Campo.dataType())) {
        if (Cifra == 1) return QStringLiteral("#,##0.00");
        if (Cifra == 2) return QStringLiteral("#,##0");
    }
    if (!Campo.displayFormat.isEmpty()) return Campo.displayFormat;
    // A scaled field of size 3 gives "0.000"; size 0 gives "0". A field that is not a floating
    // type and has no display format also gives "0".
    if (Campo.dataType() == fw::FieldType::BCD || Campo.dataType() == fw::FieldType::FMTBcd)
        return Campo.size() > 0 ? QStringLiteral("0.") + QString(Campo.size(), QLatin1Char('0')) : QStringLiteral("0");
    return fw::isFloatType(Campo.dataType()) ? QString() : QStringLiteral("0");
}

bool TIBFQuerForm::Sommabile(const fw::Field& Campo)
{
    // Only these five types add up; every other type gives false.
    switch (Campo.dataType()) {
    case fw::FieldType::Float:
    case fw::FieldType::Smallint:
    case fw::FieldType::Currency:
    case fw::FieldType::BCD:
    case fw::FieldType::Integer:
        return true;
    default:
        return false;
    }
}

QString TIBFQuerForm::TestoTotale(const fw::Field& Campo, const fw::DecimalSum& Totale, int Cifra)
{
    // A zero total shows empty, whatever the display digit.
    if (Totale.isZero()) return QString();
    const bool decimali = fw::isFloatType(Campo.dataType());
    const QString cifre = Totale.toText();
    if (decimali && (Cifra == 1 || Cifra == 2)) return fw::formattaArrotondato(cifre, Cifra == 1 ? 2 : 0, true);
    // As stored: a scaled number shows every decimal of its scale, a double
    // the decimals of its sum at 15 significant digits (so that the binary
    // rest of adding decimals, 318.00000000000006, is none).
    int scala = 0;
    if (Campo.dataType() == fw::FieldType::BCD || Campo.dataType() == fw::FieldType::FMTBcd) {
        scala = Campo.size();
    } else if (decimali && !cifre.contains(QLatin1Char('e'))) {
        const qsizetype punto = cifre.indexOf(QLatin1Char('.'));
        // The scale is the number of decimals in the sum's own text: "12.50" gives 2, and "318"
        // gives 0.
        scala = punto < 0 ? 0 : int(cifre.size() - punto - 1);
    }
    const QString testo = fw::formattaArrotondato(cifre, scala, true);
    // A total with no decimal left is a whole number.
    const QChar virgola = fw::FormatSettings::current().decimalSeparator;
    // When every decimal shown is a zero, the total is written again with no decimals. With a
    // comma as the decimal separator, "1.200,00" at scale 2 becomes "1.200", while "12,50" stays
    // as it is.
    if (scala > 0 && testo.section(virgola, -1).count(QLatin1Char('0')) == scala)
        return fw::formattaArrotondato(cifre, 0, true);
    return testo;
}
