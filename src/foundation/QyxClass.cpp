/*
 * Free helpers for the rest of the program: decimal rounding, SQL date literals and swapping day
 * and month inside SQL text, field splitting and line wrapping of text, and building UPDATE and
 * INSERT statements from a query's fields. It also picks a free local scratch table, reads user
 * names from an INI file, and keeps a window's position and size in STOPOS1. Saving and loading
 * the window position share one key of user, situation and project codes, and saving builds its
 * statements with PreparaUpdateSQL.
 */
#include "foundation/QyxClass.h"
#include "fw/db/Database.h"
#include "fw/db/Identifier.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/IniFile.h"
#include "fw/platform/LocalTable.h"
#include "fw/platform/Paths.h"
#include <QDir>
#include <QWidget>
#include <cmath>
#include <stdexcept>

// ---------------------------------------------------------------- rounding

double ArrotondaDecimali(int N, double V)
{
    // 10^N must fit a 32-bit integer, as the stored rounding code expects.
    if (N >= 10)
        throw std::invalid_argument(
            QStringLiteral("ArrotondaDecimali: %1 decimali non ammessi (al massimo 9)").arg(N).toStdString());
    if (!std::isfinite(V)) return V;
    // A zero or negative N rounds to whole units; P is 10^n.
    const int n = N > 0 ? N : 0;
    long double P = 1;
    for (int i = 0; i < n; ++i) P *= 10;
    // The bias is a hair above one half, so that a stored 2.675 (really
    // 2.67499999...) still rounds up.
    long double T = P * static_cast<long double>(V);
    // Example: N = 2, V = 2.675 gives T = 267.4999... + 0.5000001, just above 268, so t = 268. A
    // negative V gets a negative bias, so halves round away from zero.
    T += V >= 0 ? 0.5000001L : -0.5000001L;
    // At this size nothing after the point is left to round. V comes back as it came, and the cast
    // below never goes out of range.
    if (std::fabs(T) >= 9.2e18L) return V;   // beyond 64 bits: no digit left to round
    const qint64 t = static_cast<qint64>(T);  // toward zero
    // t / 10^n as decimal text, parsed back: the double nearest the rounded value.
    QString testo = QString::number(t < 0 ? -t : t).rightJustified(n + 1, QLatin1Char('0'));
    if (n > 0) testo.insert(testo.size() - n, QLatin1Char('.'));
    if (t < 0) testo.prepend(QLatin1Char('-'));
    return testo.toDouble();
}

// ---------------------------------------------------------------- dates

QString DataSQL(const QDateTime& D) { return DataSQL(D.date()); }

QString DataSQL(const QDate& D)
{
    // Month, day and four-digit year, in single quotes; the QDateTime overloads drop the time of
    // day.
    return QLatin1Char('\'') + D.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
}

QString DataSQL2(const QDateTime& D) { return DataSQL(D.date()); }
QString DataSQL2(const QDate& D) { return DataSQL(D); }

// Expects a quoted literal: the day runs from the second character to the first slash, and the
// first character always comes back as a quote. Example: '7/3/99' becomes '3/7/99'. Text with no
// slash after its first character, or with one slash only, comes back unchanged.
QString InvertiGiornoMese(const QString& Data)
{
    const int s1 = Data.indexOf(QLatin1Char('/'));
    const int s2 = s1 < 0 ? -1 : Data.indexOf(QLatin1Char('/'), s1 + 1);
    if (s1 < 1 || s2 < 0) return Data;
    const QString giorno = Data.mid(1, s1 - 1);
    const QString mese = Data.mid(s1 + 1, s2 - s1 - 1);
    const QString resto = Data.mid(s2);
    return QLatin1Char('\'') + mese + QLatin1Char('/') + giorno + resto;
}

QString ConvertiDateSQL(const QString& SQL)
{
    QString r = SQL;
    const int L = r.size();
    const QChar ap = QLatin1Char('\''), sl = QLatin1Char('/');
    auto at = [&](int p, QChar c) { return p >= 0 && p < L && r[p] == c; };
    // Positions counted from 0: a "/" at j with j >= 3 and j < L - 7.
    for (int j = 0; j < L; ++j) {
        if (r[j] != sl || j < 3 || j >= L - 7) continue;
        // The opening quote must sit two or three places before the slash, for a day of one or two
        // digits.
        int inizio = at(j - 2, ap) ? j - 2 : at(j - 3, ap) ? j - 3 : -1;
        if (inizio < 0) continue;
        int fine = -1;
        for (int d = 5; d <= 8 && fine < 0; ++d)
            if (at(j + d, ap)) fine = j + d;
        if (fine < 0) continue;
        // m/yy and m/yyyy end at +5 and +7; mm/yy and mm/yyyy at +6 and +8.
        const int secondaBarra = ((fine - j) % 2 == 1) ? j + 2 : j + 3;
        if (!at(secondaBarra, sl)) continue;
        const int lung = fine - inizio + 1;
        // The swapped text is as long as the original, so L stays valid, and setting j to fine
        // resumes the scan after the closing quote. Example: D='dd/mm/yy' becomes D='mm/dd/yy'.
        r.replace(inizio, lung, InvertiGiornoMese(r.mid(inizio, lung)));
        j = fine;
    }
    return r;
}

// ---------------------------------------------------------------- fields and text

void SeparaCampo(const QString& Testo, int N, const QString& Separatore, QString& Risultato, int Spazi)
{
    // Fields count from 1.
    if (N <= 0) {
        Risultato.clear();
        return;
    }
    QString t = Testo;
    // Each pass drops one field and its separator. With too few fields, or an empty separator and
    // N > 1, the text runs out and the result is empty.
    for (int i = 1; i < N; ++i) {
        const int p = Separatore.isEmpty() ? -1 : t.indexOf(Separatore);
        t = p < 0 ? QString() : t.mid(p + Separatore.size());
    }
    const int p = Separatore.isEmpty() ? -1 : t.indexOf(Separatore);
    if (p >= 0) t.truncate(p);
    // Example: "a; b c ;d", N = 2, ";" gives " b c ", or "bc" with Spazi = 1, since every blank
    // goes, inner ones too.
    if (Spazi == 1) t = TogliSpazi(t);
    Risultato = t;
}

QString EstraiCampo(const QString& Testo, int N, const QString& Separatore)
{
    QString r;
    SeparaCampo(Testo, N, Separatore, r, 1);
    return r;
}

QString EstraiCampoW(const QString& Testo, int N, const QString& Separatore)
{
    QString r;
    SeparaCampo(Testo, N, Separatore, r, 0);
    return r;
}

QString TogliSpazi(const QString& Testo)
{
    QString r = Testo;
    return r.remove(QLatin1Char(' '));
}

QString TrimDestro(const QString& Testo)
{
    // Only trailing blanks go; tabs and leading blanks stay.
    int n = Testo.size();
    while (n > 0 && Testo[n - 1] == QLatin1Char(' ')) --n;
    return Testo.left(n);
}

QString SostituisciACapo(const QString& Testo)
{
    QString r = Testo;
    r.replace(QLatin1Char('\r'), QLatin1Char(' '));
    r.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return r;
}

QString AllineaDestra(const QString& Testo, int Larghezza)
{
    if (Larghezza < 0) Larghezza = 0;
    // Text that is too long is cut, not shifted: "abcdef" at width 4 gives "abcd", while "ab"
    // gives "  ab".
    if (Testo.size() >= Larghezza) return Testo.left(Larghezza);
    return QString(Larghezza - Testo.size(), QLatin1Char(' ')) + Testo;
}

namespace {
bool fineParola(QChar c)
{
    return c == QChar(0) || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char(' ');
}
} // namespace

int LunghezzaParola(int Inizio, const QString& Testo, int Max)
{
    int n = 0;
    if (Inizio < 0) return 0;
    while (n < Max && Inizio + n < Testo.size() && !fineParola(Testo[Inizio + n])) ++n;
    return n;
}

// Buffer gets the next line, and the result counts the characters used, line break and dropped
// blank included, so the caller adds it to Inizio. Example: "ab cd", width 4: at the blank 2 + 2
// reaches 4, so Buffer is "ab" and 3 is returned. From 3, "cd" and 2 follow.
int SpezzaRiga(int Inizio, QString& Buffer, const QString& Testo, int Larghezza)
{
    Buffer.clear();
    if (Inizio < 0) return 0;
    const int L = Testo.size();
    int k = 0;
    while (k < Larghezza) {
        const int p = Inizio + k;
        // A NUL or the end of the text ends the line without being used, so a call that starts on
        // a NUL returns 0.
        if (p >= L || Testo[p] == QChar(0)) return k;
        const QChar c = Testo[p];
        if (c == QLatin1Char('\r'))   // CR LF, or a CR alone
            return k + ((p + 1 < L && Testo[p + 1] == QLatin1Char('\n')) ? 2 : 1);
        if (c == QLatin1Char('\n')) return k + 1;
        if (c == QLatin1Char(' ') && k + LunghezzaParola(p + 1, Testo, Larghezza) >= Larghezza)
            return k + 1;             // the next word goes on the next line, the blank is dropped
        Buffer += c;
        ++k;
    }
    // A word longer than the width is cut here and goes on in the next line.
    return k;
}

// ---------------------------------------------------------------- update statements

void PreparaUpdateSQL(fw::Query& Query, const QString& Tipo, const QString& Tabella, fw::UpdateSql& Update)
{
    const QString tipo = Tipo.toUpper();
    // The type is matched without case; any other type leaves Update untouched.
    if (tipo != QLatin1String("UPDATE") && tipo != QLatin1String("INSERT")) return;
    if (!Query.active()) Query.open();
    QStringList nomi;
    for (int i = 0; i < Query.fieldCount(); ++i)
        if (!Query.field(i)->calculated()) nomi << fw::quoteIdentifier(Query.field(i)->fieldName());
    const QString tabella = QLatin1Char('"') + Tabella + QLatin1Char('"');
    const int ultimo = int(nomi.size()) - 1;
    auto virgola = [&](int i) { return i < ultimo ? QStringLiteral(",") : QString(); };

    if (tipo == QLatin1String("UPDATE")) {
        fw::SqlText& s = Update.modifySQL;
        s.clear();
        s.add(QStringLiteral("UPDATE ") + tabella);
        s.add(QStringLiteral("SET"));
        // Each column gets a parameter of its own name, as A=:A, then B=:B with no comma after the
        // last. No WHERE clause is written, so the caller adds one.
        for (int i = 0; i <= ultimo; ++i) s.add(nomi[i] + QStringLiteral("=:") + nomi[i] + virgola(i));
    } else {
        fw::SqlText& s = Update.insertSQL;
        s.clear();
        s.add(QStringLiteral("INSERT INTO ") + tabella);
        s.add(QStringLiteral("("));
        for (int i = 0; i <= ultimo; ++i) s.add(nomi[i] + virgola(i));
        s.add(QStringLiteral(")"));
        s.add(QStringLiteral("VALUES"));
        s.add(QStringLiteral("("));
        for (int i = 0; i <= ultimo; ++i) s.add(QLatin1Char(':') + nomi[i] + virgola(i));
        s.add(QStringLiteral(")"));
    }
}

// ---------------------------------------------------------------- folders and scratch tables

void ImpostaCartellaCorrente(const QString& Cartella)
{
    const QString p = fw::platform::toLocalPath(Cartella);
    // Any missing parent folders are created before the folder becomes current.
    QDir().mkpath(p);
    QDir::setCurrent(p);
}

QString ProssimoNomeTabella(const QString& Nome)
{
    QString n = Nome.toUpper();
    if (n.endsWith(QLatin1String(".DB"))) n.chop(3);
    auto cifra = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    const int L = n.size();
    // Two trailing digits go up by one: R01.db gives R02.DB and R99 gives R100.DB. Otherwise the
    // first five characters get 01, so TEMPORANEO gives TEMPO01.DB.
    if (L >= 2 && cifra(n[L - 1]) && cifra(n[L - 2])) {
        const int v = n.right(2).toInt();
        return n.left(L - 2) + QStringLiteral("%1").arg(v + 1, 2, 10, QLatin1Char('0')) + QStringLiteral(".DB");
    }
    return n.left(5) + QStringLiteral("01.DB");
}

void TrovaTabellaLibera(fw::platform::LocalTable& Tabella, QString& Stato)
{
    if (!fw::platform::fileExists(Tabella.databaseName() + QLatin1Char('/') + Tabella.tableName())) {
        Stato = QStringLiteral("Non Esiste");
        return;
    }
    // Each pass tries an exclusive open and an empty. On success the table stays open, emptied,
    // under its current name. Otherwise the next name is tried, up to one that doesn't exist,
    // where the table stays closed under that name. Stato reports only the first name.
    for (int passo = 0;; ++passo) {
        Tabella.close();
        bool aperta = false;
        if (Tabella.openExclusive()) {
            try {
                Tabella.emptyTable();
                aperta = true;
            } catch (const std::exception&) {
                aperta = false;
            }
        }
        if (passo == 0) Stato = aperta ? QStringLiteral("Esiste Libera") : QStringLiteral("Esiste Occupata");
        if (aperta) return;
        Tabella.close();
        Tabella.setTableName(ProssimoNomeTabella(Tabella.tableName()));
        if (!Tabella.exists()) return;
    }
}

void EliminaTabellaSeDiversa(fw::platform::LocalTable& Tabella, const QString& Nome)
{
    // "R01" and "R01.DB" name the same table; file names are matched without case.
    auto base = [](QString s) {
        if (s.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive)) s.chop(3);
        return s.toUpper();
    };
    // The table Tabella names is closed and deleted unless it matches Nome.
    if (base(Tabella.tableName()) == base(Nome)) return;
    Tabella.close();
    if (Tabella.exists()) Tabella.deleteTable();
}

// ---------------------------------------------------------------- users of INI mode

void CaricaUtentiIni(QStringList& Lista)
{
    fw::platform::IniFile ini(fw::platform::programPath(QStringLiteral("NOMIDIT/UTENTI.INI")));
    // Lista is replaced by the section names of the users INI file under the program folder.
    Lista = ini.readSections();
}

// ---------------------------------------------------------------- window position

namespace {

QStringList righeChiave(int CodiceUtente, int CodiceSituazione, int CodiceProgetto)
{
    // The same three conditions filter the SELECT and are added to the UPDATE, so both reach only
    // this user's row for this situation and project.
    return {QStringLiteral("WHERE (CodiceSituazione=") + QString::number(CodiceSituazione) + QLatin1Char(')'),
            QStringLiteral("AND (CodiceUtente=") + QString::number(CodiceUtente) + QLatin1Char(')'),
            QStringLiteral("AND (CodiceProgetto=") + QString::number(CodiceProgetto) + QLatin1Char(')')};
}

void apriChiave(fw::Query& q, int CodiceUtente, int CodiceSituazione, int CodiceProgetto)
{
    q.close();
    q.sql().clear();
    q.sql().add(QStringLiteral("SELECT * FROM \"STOPOS1\""));
    for (const QString& r : righeChiave(CodiceUtente, CodiceSituazione, CodiceProgetto)) q.sql().add(r);
    q.open();
}

} // namespace

void SalvaPosizioneForm(QWidget* Form, int CodiceUtente, int CodiceSituazione, fw::Database* Database,
                        int CodiceProgetto)
{
    if (!Form || !Database) return;
    fw::Transaction tr(Database);
    fw::UpdateSql aggiorna;
    fw::Query q(Database, &tr);
    try {
        apriChiave(q, CodiceUtente, CodiceSituazione, CodiceProgetto);
        // With no stored row, isEmpty short-circuits, so no field is read and the row is written.
        const bool cambiato = q.isEmpty() || q.fieldByName(QStringLiteral("PosX"))->asInteger() != Form->x()
                              || q.fieldByName(QStringLiteral("PosY"))->asInteger() != Form->y()
                              || q.fieldByName(QStringLiteral("DimX"))->asInteger() != Form->width()
                              || q.fieldByName(QStringLiteral("DimY"))->asInteger() != Form->height();
        if (cambiato) {
            PreparaUpdateSQL(q, QStringLiteral("UPDATE"), QStringLiteral("STOPOS1"), aggiorna);
            PreparaUpdateSQL(q, QStringLiteral("INSERT"), QStringLiteral("STOPOS1"), aggiorna);
            // Only this window's row: the other users' and situations' rows stay as they are.
            for (const QString& r : righeChiave(CodiceUtente, CodiceSituazione, CodiceProgetto))
                aggiorna.modifySQL.add(r);
            q.setUpdateObject(&aggiorna);
            apriChiave(q, CodiceUtente, CodiceSituazione, CodiceProgetto);
            if (q.isEmpty()) {
                // A new row gets the three key codes; an existing row keeps them.
                q.append();
                q.fieldByName(QStringLiteral("CodiceProgetto"))->setAsInteger(CodiceProgetto);
                q.fieldByName(QStringLiteral("CodiceSituazione"))->setAsInteger(CodiceSituazione);
                q.fieldByName(QStringLiteral("CodiceUtente"))->setAsInteger(CodiceUtente);
            } else {
                q.edit();
            }
            q.fieldByName(QStringLiteral("PosX"))->setAsInteger(Form->x());
            q.fieldByName(QStringLiteral("PosY"))->setAsInteger(Form->y());
            q.fieldByName(QStringLiteral("DimX"))->setAsInteger(Form->width());
            q.fieldByName(QStringLiteral("DimY"))->setAsInteger(Form->height());
            q.post();
        }
        if (tr.inTransaction()) tr.commit();
    } catch (...) {
        q.close();
        if (tr.inTransaction()) tr.rollback();
        throw;
    }
    // Detaches the local statements before they go out of scope.
    q.setUpdateObject(nullptr);
}

void CaricaPosizioneForm(QWidget* Form, int CodiceUtente, int CodiceSituazione, fw::Database* Database,
                         int CodiceProgetto)
{
    if (!Form || !Database) return;
    fw::Transaction tr(Database);
    fw::Query q(Database, &tr);
    try {
        apriChiave(q, CodiceUtente, CodiceSituazione, CodiceProgetto);
        // With no stored row the form keeps its position and size.
        if (!q.isEmpty()) {
            Form->move(q.fieldByName(QStringLiteral("PosX"))->asInteger(),
                       q.fieldByName(QStringLiteral("PosY"))->asInteger());
            Form->resize(q.fieldByName(QStringLiteral("DimX"))->asInteger(),
                         q.fieldByName(QStringLiteral("DimY"))->asInteger());
        }
        if (tr.inTransaction()) tr.commit();
    } catch (...) {
        q.close();
        if (tr.inTransaction()) tr.rollback();
        throw;
    }
}
