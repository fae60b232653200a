/*
 * Builds the SQL lines a data grid runs for a search on one field, a search of every field, or a
 * stored sort, working only on strings and line lists the caller supplies. ComponiRicerca sorts a
 * request by field class. A date field becomes a >= / <= range, with dd/MM/yyyy input rewritten as
 * MM/dd/yyyy. Any other field gets a >=, LIKE-contains or LIKE-prefix condition. An ORDER BY
 * chosen by TipoOrdinamento follows. Prefisso picks WHERE or AND by scanning the initial lines,
 * and righeOrdineSalvato, shared with RigheOrdinamento, writes the stored sort for fields the
 * caller's predicate accepts.
 */
#include "foundation/grid/DGXGridSQL.h"
#include "foundation/QyxClass.h"
#include <QRegularExpression>

TClasseCampo ClasseCampoRicerca(fw::FieldType t)
{
    using fw::FieldType;
    // Numeric and date types are checked first; every type not matched falls back to Testo and so
    // gets the text search.
    if (fw::isIntegerType(t) || fw::isFloatType(t)) return TClasseCampo::Numerico;
    if (t == FieldType::Date || t == FieldType::DateTime) return TClasseCampo::Data;
    if (fw::isBlobType(t)) return TClasseCampo::Blob;
    return TClasseCampo::Testo;
}

QString TestoRicercaSQL(const QString& Testo)
{
    // QString::replace works in place and Testo is const, so the replacement runs on a copy.
    QString t = Testo;
    return t.replace(QLatin1Char('\''), QChar(0x00B4));
}

QDate DataRicerca(const QString& Testo)
{
    // The length test runs before parsing, so "1/2/2020" is refused and only zero-padded
    // dd/MM/yyyy text is accepted; year 1899 or earlier also gives an invalid date.
    if (Testo.size() != 10) return QDate();
    const QDate d = QDate::fromString(Testo, QStringLiteral("dd/MM/yyyy"));
    return d.isValid() && d.year() > 1899 ? d : QDate();
}

// Swaps day and month: day 05 of month 03 comes out as "03/05/yyyy"; the callers put the
// apostrophes around it.
static QString DataSenzaApici(const QDate& d) { return d.toString(QStringLiteral("MM/dd/yyyy")); }

bool CampoInElenco(const QString& Campo, const QString& Elenco)
{
    const QString c = Campo.toUpper();
    // Entries are taken from 1 upward. For Elenco "ID;NOME" and Campo "nome": entry 1 "ID" fails,
    // entry 2 "NOME" matches and gives true. An empty entry ends the scan, so anything after ";;"
    // is never reached.
    for (int i = 1;; ++i) {
        const QString voce = EstraiCampo(Elenco, i, QStringLiteral(";")).toUpper();
        if (voce.isEmpty()) return false;
        if (voce == c) return true;
    }
}

QString NomeTabellaDaSQL(const QString& SQL)
{
    // Only the first FROM: a table named in a subquery is not the one shown.
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+"), QRegularExpression::CaseInsensitiveOption);
    // Either a double-quoted name (group 2, kept as written) or a bare identifier (group 3,
    // upper-cased): FROM "Righe" r gives Righe, from clienti where gives CLIENTI.
    static const QRegularExpression nome(QStringLiteral("^(\"([^\"]+)\"|([A-Za-z_][A-Za-z0-9_$]*))"));
    const QRegularExpressionMatch f = from.match(SQL);
    if (!f.hasMatch()) return QString();
    // Anchored with ^ on the text just after FROM and its blanks, so only the word that follows
    // FROM is taken.
    const QRegularExpressionMatch m = nome.match(SQL.mid(f.capturedEnd()));
    if (!m.hasMatch()) return QString();
    return m.captured(2).isEmpty() ? m.captured(3).toUpper() : m.captured(2);
}

namespace {

// Prefix of the next condition: AND once the text has a WHERE.
struct Prefisso {
    QString parola;
    // Starts as WHERE; any initial line that contains WHERE, in any case, switches it to AND.
    explicit Prefisso(const QStringList& sql)
        : parola(QStringLiteral("WHERE"))
    {
        for (const QString& r : sql)
            if (r.toUpper().contains(QLatin1String("WHERE"))) parola = QStringLiteral("AND");
    }
    QString usa()
    {
        // Hands out the current word and switches to AND, so a second condition built from the
        // same object joins with AND.
        const QString p = parola;
        parola = QStringLiteral("AND");
        return p;
    }
};

bool nelRisultato(const TCampoNelRisultato& f, const QString& campo)
{
    // An empty field name never sorts; with no predicate set, every non-empty name is accepted.
    return !campo.isEmpty() && (!f || f(campo));
}

// The stored sort as ORDER BY lines; U wraps each name in UPPER().
QStringList righeOrdineSalvato(const TStatoOrdinamento& S, const TCampoNelRisultato& f, bool U, bool multiConsentito)
{
    QStringList out;
    auto nome = [U](const QString& n) { return U ? QStringLiteral("UPPER(") + n + QLatin1Char(')') : n; };
    // Direction 2 gives DESC; any other value sorts ascending.
    auto desc = [](int dir) { return dir == 2 ? QStringLiteral(" DESC") : QString(); };
    // Several columns are written only when multiConsentito holds. The first accepted entry opens
    // ORDER BY even if it is not Multi[0], and later ones follow after a comma. Example: Multi [A
    // asc, B desc] with B not in the result gives just "ORDER BY A".
    if (S.Modo == 2) {
        if (!multiConsentito) return out;
        for (const TVoceOrdinamento& v : S.Multi) {
            if (!nelRisultato(f, v.Campo)) continue;
            if (out.isEmpty()) out << QStringLiteral("ORDER BY ") + nome(v.NomeSQL) + desc(v.Direzione);
            else out << (U ? QStringLiteral(", ") : QStringLiteral(",")) + nome(v.NomeSQL) + desc(v.Direzione);
        }
    } else if (nelRisultato(f, S.Singolo.Campo)) {
        out << QStringLiteral("ORDER BY ") + nome(S.Singolo.NomeSQL) + desc(S.Singolo.Direzione);
    }
    return out;
}

} // namespace

TRisultatoRicerca ComponiRicerca(const TRichiestaRicerca& R)
{
    TRisultatoRicerca out;
    out.TipoRicerca = R.TipoRicerca;
    QDate d1;
    if (R.Classe == TClasseCampo::Data) {
        d1 = DataRicerca(R.Data1);
        // A date and time column searches only from a whole first date; a
        // date column with no first date shows every row again.
        if (!d1.isValid() && (R.DataOra || !R.Data1.trimmed().isEmpty())) {
            // Righe stays empty here, so a caller must test Esegui before using it.
            out.Esegui = false;
            return out;
        }
    }
    // Built from the initial lines before the condition is appended, so it sees only the caller's
    // WHERE.
    Prefisso prefisso(R.SQLIniziale);
    out.Righe = R.SQLIniziale;
    const bool testo = R.Classe == TClasseCampo::Testo;
    // UPPER applies to text fields only: numeric and blob fields are never wrapped, even with
    // Upper set.
    const bool U = R.Upper && testo;
    QString F = R.Espressione;
    // The apostrophe is replaced before upper-casing, so the upper-cased value is already escaped.
    QString V = TestoRicercaSQL(R.Testo);

    // Example: F "DataDoc" with only a valid first date gives "WHERE(DataDoc >= 'MM/dd/yyyy')";
    // the reported TipoRicerca becomes 0 whatever was asked.
    if (R.Classe == TClasseCampo::Data && d1.isValid()) {
        out.TipoRicerca = 0;
        QString riga = prefisso.usa() + QLatin1Char('(') + F + QStringLiteral(" >= '") + DataSenzaApici(d1) + QStringLiteral("')");
        const QDate d2 = DataRicerca(R.Data2);
        if (d2.isValid())   // an unreadable second date is no upper bound
            riga += QStringLiteral("AND(") + F + QStringLiteral(" <= '") + DataSenzaApici(d2) + QStringLiteral("')");
        out.Condizione = riga;
    } else if (R.Classe != TClasseCampo::Data && !V.isEmpty()) {
        if (U) {
            F = QStringLiteral("UPPER(") + F + QLatin1Char(')');
            V = V.toUpper();
        }
        // Example: F "NOME", text "ros", Upper on, type 1 gives "WHERE(UPPER(NOME) LIKE '%ROS%')".
        // Any type other than 1 or 2 gives >=.
        switch (R.TipoRicerca) {
        case 1: out.Condizione = prefisso.usa() + QLatin1Char('(') + F + QStringLiteral(" LIKE '%") + V + QStringLiteral("%')"); break;
        case 2: out.Condizione = prefisso.usa() + QLatin1Char('(') + F + QStringLiteral(" LIKE '") + V + QStringLiteral("%')"); break;
        default: out.Condizione = prefisso.usa() + QLatin1Char('(') + F + QStringLiteral(" >= '") + V + QStringLiteral("')"); break;
        }
    }
    if (!out.Condizione.isEmpty()) out.Righe << out.Condizione;

    // Built from R.Espressione rather than F, but it follows the same rule: UPPER only for a text
    // field with Upper set.
    const QString campoOrdine = U ? QStringLiteral("UPPER(") + R.Espressione + QLatin1Char(')') : R.Espressione;
    switch (R.TipoOrdinamento) {
    // The stored sort uses the same UPPER choice and lets R.OrderBy decide whether several columns
    // may be written. It may add no line at all; an unknown TipoOrdinamento adds no ORDER BY.
    case 0: out.Righe << righeOrdineSalvato(R.Ordinamento, R.CampoNelRisultato, U, R.OrderBy); break;
    case 1: out.Righe << QStringLiteral("ORDER BY ") + campoOrdine; break;
    case 2: out.Righe << QStringLiteral("ORDER BY ") + campoOrdine + QStringLiteral(" DESC"); break;
    default: break;
    }
    return out;
}

QStringList ComponiRicercaTuttiICampi(const QStringList& SQLIniziale, const QStringList& Campi, const QString& Testo)
{
    // Only the text is upper-cased; the field expressions are used as given.
    const QString T = TestoRicercaSQL(Testo).toUpper();
    QStringList out = SQLIniziale;
    // Same test as Prefisso, run on the joined lines without case.
    const bool where = SQLIniziale.join(QLatin1Char(' ')).contains(QLatin1String("WHERE"), Qt::CaseInsensitive);
    out << (where ? QStringLiteral("AND(") : QStringLiteral("WHERE("));
    // Example: Campi [A, B], text "x", no WHERE gives lines "WHERE(", "(A CONTAINING 'X')", "OR(B
    // CONTAINING 'X')", ")".
    for (int i = 0; i < Campi.size(); ++i)
        out << (i == 0 ? QString() : QStringLiteral("OR")) + QLatin1Char('(') + Campi[i] + QStringLiteral(" CONTAINING '") + T
                   + QStringLiteral("')");
    out << QStringLiteral(")");
    return out;
}

QStringList RigheOrdinamento(const TStatoOrdinamento& S, const TCampoNelRisultato& CampoNelRisultato)
{
    // The same stored-sort text as a search with sort 0, except that names are never wrapped in
    // UPPER and several columns are always allowed.
    return righeOrdineSalvato(S, CampoNelRisultato, false, true);
}
