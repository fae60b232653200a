/*
 * Reads a project file into a Progetto. The file is decoded from Windows-1252 and split into
 * bracketed sections, each holding key=value lines and indented sub-blocks whose lines sit between
 * braces. A Lettore then turns each section into the page size, the default font, layers, tables
 * and text objects. Each parsing step returns false on failure, and the Lettore keeps only the
 * first error message, which leggi hands back to the caller. nomiUsati gathers the names used by
 * the columns' and lines' expressions, and livelloVisibile decides per page whether a layer shows.
 */
#include "Progetto.h"
#include "fw/platform/Cartelle.h"
#include "CM32L6.h"
#include "fw/platform/Win1252.h"
#include <QFile>
#include <QFileInfo>

namespace cm32l6 {

namespace {

// A bracketed section with its keys and sub-blocks ("[Object]" with
// " [Columns]" and its lines between "{" and "}").
struct Sezione {
    QString nome;
    QList<std::pair<QString, QString>> chiavi;
    QList<std::pair<QString, QStringList>> blocchi;

    // Keys match case-insensitively and the first of several equal keys wins. A key that is absent
    // yields predefinito, while a key that is present with an empty value yields the empty string.
    QString chiave(const QString& k, const QString& predefinito = QString()) const
    {
        for (const auto& [n, v] : chiavi)
            if (n.compare(k, Qt::CaseInsensitive) == 0) return v;
        return predefinito;
    }
};

QList<Sezione> sezioni(const QString& testo)
{
    QList<Sezione> out;
    // Inside braces, every non-empty line goes trimmed and unparsed to the last sub-block of the
    // last section, until a line that is just "}".
    bool inBlocco = false;
    for (QString riga : testo.split(QLatin1Char('\n'))) {
        if (riga.endsWith(QLatin1Char('\r'))) riga.chop(1);
        const QString t = riga.trimmed();
        if (t.isEmpty()) continue;
        if (inBlocco) {
            if (t == QLatin1String("}")) inBlocco = false;
            else if (!out.isEmpty() && !out.last().blocchi.isEmpty()) out.last().blocchi.last().second << t;
            continue;
        }
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            const QString nome = t.mid(1, t.size() - 2);
            // Indentation is checked on the raw line, before trimming. Under "[Object]", an
            // indented " [Columns]" becomes a sub-block of that object, while a name at column 0
            // starts a new section.
            if (riga.front().isSpace() && !out.isEmpty()) out.last().blocchi.append({nome, {}});
            else out.append(Sezione{nome, {}, {}});
            continue;
        }
        if (t == QLatin1String("{")) {
            // A brace opens a block only when a sub-block exists to receive it; otherwise the
            // lines that follow are read as keys.
            inBlocco = !out.isEmpty() && !out.last().blocchi.isEmpty();
            continue;
        }
        const qsizetype uguale = t.indexOf(QLatin1Char('='));
        // The split is at the first '=', so "a=b=c" gives key a and value "b=c". Lines starting
        // with '=' and keys that come before any section are dropped.
        if (uguale > 0 && !out.isEmpty()) out.last().chiavi.append({t.left(uguale).trimmed(), t.mid(uguale + 1)});
    }
    return out;
}

// "a,(b,c),{d},¨e,f¨" -> a | (b,c) | {d} | ¨e,f¨ : commas inside brackets and
// expression quotes do not split.
QStringList parti(const QString& s, QChar apri, QChar chiudi)
{
    QStringList out;
    QString cur;
    int livello = 0;
    bool inEspressione = false, inTesto = false;
    for (QChar c : s) {
        // The inEspressione branch is tested first, so when both marks are the same character the
        // second occurrence closes the expression. Brackets and commas inside an expression or a
        // quoted text are not counted, and the delimiters stay in the part.
        if (inEspressione) {
            if (c == chiudi) inEspressione = false;
        } else if (inTesto) {
            if (c == QLatin1Char('"')) inTesto = false;
        } else if (c == apri) {
            inEspressione = true;
        } else if (c == QLatin1Char('"')) {
            inTesto = true;
        } else if (c == QLatin1Char('(') || c == QLatin1Char('{')) {
            ++livello;
        } else if (c == QLatin1Char(')') || c == QLatin1Char('}')) {
            --livello;
        } else if (c == QLatin1Char(',') && livello == 0) {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    // The last part is always appended, so an empty string yields one empty part.
    out << cur;
    return out;
}

struct Lettore {
    QChar apri = QChar(0xA8), chiudi = QChar(0xA8);
    QString errore;

    bool sbaglia(const QString& e)
    {
        // Only the first message is kept, so the failures reported further up the call chain do
        // not replace the most specific one.
        if (errore.isEmpty()) errore = e;
        return false;
    }

    bool numeri(const QString& testo, QList<double>& out, int quanti)
    {
        QString t = testo.trimmed();
        // Outer parentheses are optional: "(1,2,3)" and "1,2,3" read the same.
        if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) t = t.mid(1, t.size() - 2);
        out.clear();
        for (const QString& p : t.split(QLatin1Char(','))) {
            bool ok = false;
            out << p.trimmed().toDouble(&ok);
            if (!ok) return sbaglia(QStringLiteral("Numero non valido: ") + testo);
        }
        // A wrong count also fails, for example three numbers where four are required.
        return out.size() == quanti || sbaglia(QStringLiteral("Valori errati: ") + testo);
    }

    bool rettangolo(const QString& testo, QRectF& r)
    {
        QList<double> n;
        if (!numeri(testo, n, 4)) return false;
        // The four numbers are two corners: left, top, right, bottom. For example, "0,0,100,0" has
        // zero height and is rejected.
        r = QRectF(QPointF(n[0], n[1]), QPointF(n[2], n[3]));
        return (r.width() > 0 && r.height() > 0) || sbaglia(QStringLiteral("Rettangolo vuoto: ") + testo);
    }

    // {(R,G,B),size,-16,0,0,0,weight,italic,underline,strikeout,0,0,0,0,0,name}
    bool carattere(const QString& testo, Carattere& c)
    {
        QString t = testo.trimmed();
        if (!t.startsWith(QLatin1Char('{')) || !t.endsWith(QLatin1Char('}'))) return sbaglia(QStringLiteral("Carattere non valido: ") + testo);
        const QStringList p = parti(t.mid(1, t.size() - 2), apri, chiudi);
        QList<double> rgb;
        // At least eleven parts are required, although only parts 0, 1, 6 to 9 and the last are
        // read. The name is taken from the last part whatever the count.
        if (p.size() < 11 || !numeri(p[0], rgb, 3)) return sbaglia(QStringLiteral("Carattere non valido: ") + testo);
        // Each component is masked to 0..255, so 256 becomes 0.
        c.colore = QColor(int(rgb[0]) & 0xFF, int(rgb[1]) & 0xFF, int(rgb[2]) & 0xFF);
        c.punti = p[1].toDouble();
        // A size that is zero, negative or not a number falls back to 10 points.
        if (c.punti <= 0) c.punti = 10;
        // A weight of 700 is bold; a weight of 400 is not.
        c.grassetto = p[6].toInt() >= 600;
        c.corsivo = p[7].toInt() != 0;
        c.sottolineato = p[8].toInt() != 0;
        c.barrato = p[9].toInt() != 0;
        // An empty name keeps the name that c already held, such as the one copied from the
        // default font.
        if (!p.last().trimmed().isEmpty()) c.nome = p.last().trimmed();
        return true;
    }

    bool espressione(QString testo, bool comeEspressione, Espressione& e)
    {
        testo = testo.trimmed();
        // The marks are stripped only when both ends carry them; the size check stops a lone mark
        // from counting as both.
        if (testo.startsWith(apri) && testo.endsWith(chiudi) && testo.size() >= 2) testo = testo.mid(1, testo.size() - 2);
        if (!comeEspressione) {
            // A plain text becomes a string literal; its double quotes become single quotes so
            // that they stay inside the literal.
            testo.replace(QLatin1Char('"'), QLatin1Char('\''));
            testo = QLatin1Char('"') + testo + QLatin1Char('"');
        }
        QString e2;
        return e.analizza(testo, &e2) || sbaglia(e2);
    }

    // "  ,Width=24000,Align=2,...,Text=¨expr¨"
    bool colonna(const QString& riga, Colonna& c)
    {
        QString testo;
        bool comeEspressione = true;
        // The default padding is 1000 left and right and 500 top and bottom. A Space key replaces
        // all four values.
        c.spazio = QMarginsF(1000, 500, 1000, 500);
        for (const QString& p : parti(riga, apri, chiudi)) {
            const qsizetype u = p.indexOf(QLatin1Char('='));
            // Parts without a key, such as the empty part before the leading comma, are skipped,
            // and so are unknown keys.
            if (u <= 0) continue;
            const QString k = p.left(u).trimmed(), v = p.mid(u + 1);
            if (k == QLatin1String("Width")) {
                bool ok = false;
                c.larghezza = v.toDouble(&ok);
                if (!ok || c.larghezza < 0) return sbaglia(QStringLiteral("Larghezza non valida: ") + riga);
            } else if (k == QLatin1String("Align")) {
                // Out-of-range values are clamped, so 5 becomes 2.
                c.allineamento = std::clamp(v.toInt(), 0, 2);
            } else if (k == QLatin1String("Fit")) {
                c.adatta = v.toInt() != 0;
            } else if (k == QLatin1String("Space")) {
                QList<double> n;
                if (!numeri(v, n, 4)) return false;
                c.spazio = QMarginsF(n[0], n[1], n[2], n[3]);
            } else if (k == QLatin1String("Font")) {
                if (!carattere(v, c.carattere)) return false;
                c.conCarattere = true;
            } else if (k == QLatin1String("Expression")) {
                // Only FALSE, in any case, makes the text literal; any other value keeps it an
                // expression.
                comeEspressione = v.trimmed().compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0;
            } else if (k == QLatin1String("Text")) {
                testo = v;
            }
        }
        // The text is parsed only after all keys are read, so Expression applies wherever it
        // appears. A column without a Text key parses an empty string.
        return espressione(testo, comeEspressione, c.testo);
    }

    bool oggetto(const Sezione& s, Oggetto& o)
    {
        // An object without a LayerID is on layer 0.
        o.livello = s.chiave(QStringLiteral("LayerID"), QStringLiteral("0")).toInt();
        return rettangolo(s.chiave(QStringLiteral("Rect")), o.rect) && espressione(s.chiave(QStringLiteral("Condition")), true, o.condizione);
    }

    bool rigaTabella(const QStringList& righe, RigaTabella& r)
    {
        for (const QString& riga : righe) {
            if (riga.startsWith(QLatin1Char(','))) {
                Colonna c;
                if (!colonna(riga, c)) return false;
                r.colonne << c;
            } else if (riga.startsWith(QLatin1String("LCondition="))) {
                // The offset 11 is the length of "LCondition=". Lines that are neither columns nor
                // conditions are ignored.
                if (!espressione(riga.mid(11), true, r.condizione)) return false;
            }
        }
        return true;
    }

    bool tabella(const Sezione& s, const Carattere& predefinito, Tabella& t)
    {
        // The default font is copied first, so a table Font key changes only what it lists.
        // Columns without their own Font are later set in this table font.
        t.carattere = predefinito;
        if (!oggetto(s, t)) return false;
        const QString font = s.chiave(QStringLiteral("Font"));
        if (!font.isEmpty() && !carattere(font, t.carattere)) return false;
        for (const auto& [nome, righe] : s.blocchi) {
            if (nome == QLatin1String("HeaderColumns")) {
                if (!rigaTabella(righe, t.intestazione)) return false;
            } else if (nome.startsWith(QLatin1String("Columns")) && nome != QLatin1String("ColumnsX")) {
                RigaTabella r;
                if (!rigaTabella(righe, r)) return false;
                t.righe << r;
            }
        }
        return true;
    }

    bool testo(const Sezione& s, Testo& t)
    {
        if (!oggetto(s, t)) return false;
        for (const auto& [nome, righe] : s.blocchi) {
            if (nome != QLatin1String("Lines")) continue;
            for (const QString& riga : righe) {
                if (!riga.startsWith(QLatin1Char(','))) continue;
                Colonna c;
                if (!colonna(riga, c)) return false;
                // Only the Text and its Expression flag are kept from each line; the line's width,
                // font and alignment are read but dropped.
                t.righe << c.testo;
                // The check runs on the raw line, so a single line carrying it sets the flag for
                // the whole object.
                if (riga.contains(QLatin1String("OptimSpaces=TRUE"), Qt::CaseInsensitive)) t.spaziOttimizzati = true;
            }
        }
        return true;
    }
};

} // namespace

int32_t Progetto::leggi(const QString& percorso, QString* errore)
{
    file = percorso;
    QFile f(percorso);
    // The path is stored before any check. A missing path, or a directory, returns FILE_NOT_FOUND
    // with no message; a file that cannot be opened returns BAD_PROJECT with the system's reason.
    if (!QFileInfo(percorso).isFile()) return FILE_NOT_FOUND;
    if (!f.open(QIODevice::ReadOnly)) {
        if (errore) *errore = fw::platform::motivoFile(f);
        return BAD_PROJECT;
    }
    const QList<Sezione> tutte = sezioni(fw::fromWin1252(f.readAll()));
    Lettore l;
    auto fallito = [&] {
        if (errore) *errore = l.errore;
        return BAD_PROJECT;
    };
    // Sections are handled in file order. Description must therefore come before the objects for
    // its marks to apply, and Layout before the tables for its DefFont to reach them.
    for (const Sezione& s : tutte) {
        if (s.nome == QLatin1String("Description")) {
            // Mark codes are Windows-1252 byte values, 168 by default. A code outside 1..255
            // leaves the current mark unchanged.
            const int a = s.chiave(QStringLiteral("TextQuote.Start"), QStringLiteral("168")).toInt();
            const int c = s.chiave(QStringLiteral("TextQuote.End"), QStringLiteral("168")).toInt();
            if (a > 0 && a < 256) l.apri = fw::fromWin1252(QByteArray(1, char(a))).at(0);
            if (c > 0 && c < 256) l.chiudi = fw::fromWin1252(QByteArray(1, char(c))).at(0);
        } else if (s.nome == QLatin1String("Layout")) {
            // The defaults are 210000 by 297000. A value that is not a number reads as 0 and fails
            // the check below.
            larghezza = s.chiave(QStringLiteral("xSize"), QStringLiteral("210000")).toDouble();
            altezza = s.chiave(QStringLiteral("ySize"), QStringLiteral("297000")).toDouble();
            if (larghezza <= 0 || altezza <= 0) {
                l.sbaglia(QStringLiteral("Dimensioni della pagina non valide"));
                return fallito();
            }
            // Only Orientation 2 is landscape.
            orizzontale = s.chiave(QStringLiteral("Orientation"), QStringLiteral("1")).trimmed() == QLatin1String("2");
            const QString font = s.chiave(QStringLiteral("DefFont"));
            if (!font.isEmpty() && !l.carattere(font, predefinito)) return fallito();
        } else if (s.nome == QLatin1String("Layer")) {
            Espressione e;
            if (!l.espressione(s.chiave(QStringLiteral("Condition")), true, e)) return fallito();
            // Layers are kept in file order, and livelloVisibile uses the first one with a given
            // id.
            livelli.append({s.chiave(QStringLiteral("LayerID"), QStringLiteral("0")).toInt(), e});
        } else if (s.nome == QLatin1String("Object")) {
            const QString tipo = s.chiave(QStringLiteral("ObjectName"));
            // Objects of any other kind are skipped without error.
            if (tipo == QLatin1String("Elenco")) {
                Tabella t;
                if (!l.tabella(s, predefinito, t)) return fallito();
                tabelle << t;
            } else if (tipo == QLatin1String("Testo")) {
                Testo t;
                if (!l.testo(s, t)) return fallito();
                testi << t;
            }
        }
    }
    // A project with neither tables nor texts is refused, even when it parsed.
    if (tabelle.isEmpty() && testi.isEmpty()) {
        if (errore) *errore = QStringLiteral("Nessun oggetto da stampare");
        return BAD_PROJECT;
    }
    return 0;
}

QStringList Progetto::nomiUsati() const
{
    QStringList out;
    // Each name is kept once, in order of first use: header columns, then data lines, then text
    // objects. Conditions are not scanned.
    auto aggiungi = [&](const Espressione& e) {
        for (const QString& n : e.nomi())
            if (!out.contains(n)) out << n;
    };
    for (const Tabella& t : tabelle) {
        for (const Colonna& c : t.intestazione.colonne) aggiungi(c.testo);
        for (const RigaTabella& r : t.righe)
            for (const Colonna& c : r.colonne) aggiungi(c.testo);
    }
    for (const Testo& t : testi)
        for (const Espressione& e : t.righe) aggiungi(e);
    return out;
}

bool Progetto::livelloVisibile(int id, int pagina, const std::function<std::optional<Valore>(const QString&)>& cerca) const
{
    // The first layer with the id decides: without a condition it is visible, otherwise its
    // condition's value on that page decides. An id that matches no layer is visible.
    for (const auto& [n, condizione] : livelli)
        if (n == id) return condizione.vuota() || condizione.valuta(pagina, cerca).vero();
    return true;
}

} // namespace cm32l6
