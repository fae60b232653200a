/*
 * Parses a project expression by recursive descent into a tree of constant, shared nodes, then
 * evaluates it against a page number and a name lookup. Precedence runs from one comparison,
 * through left-to-right sums, down to primaries. Each Valore carries both its shown text and a
 * number; a defined number also keeps the decimal text it was given, so rounding works on those
 * digits rather than on the double. analizza must be called first: a blank or failed parse leaves
 * an empty tree, and valuta then answers an empty text.
 */
#include "Espressione.h"
#include "CM32L6.h"
#include "fw/platform/Arrotondamento.h"
#include "fw/platform/FormatSettings.h"
#include <QDate>
#include <algorithm>
#include <cmath>
#include <vector>

namespace cm32l6 {

Valore Valore::diNumero(double n)
{
    return Valore{Tipo::Numero, fw::FormatSettings::current().floatToStr(n), n, {}};
}

// Starts as a text value holding the given string, so a number that strToFloat rejects keeps the
// raw text, and a boolean only changes its type.
Valore Valore::definito(const QString& valore, int32_t tipo)
{
    Valore v = diTesto(valore);
    if (tipo == TYPE_NUMBER) {
        v.tipo = Tipo::Numero;
        // Shown as the program shows numbers: decimal comma, no grouping,
        // and the decimals the value was given with ("317.80" stays 317,80,
        // as the answer shows an amount of two decimals).
        const QString t = valore.trimmed();
        if (fw::FormatSettings::current().strToFloat(t, v.numero)) {
            v.decimale = t;
            const qsizetype punto = t.lastIndexOf(QLatin1Char('.'));
            const bool esponente = t.contains(QLatin1Char('e'), Qt::CaseInsensitive);
            // Example: "317.80" has its point at index 3 and length 6, so 6-3-1 gives 2 decimals;
            // "1.5e3" has an exponent and counts 0 decimals.
            const int decimali = punto < 0 || esponente ? 0 : int(t.size() - punto - 1);
            // A whole number keeps every digit (a total beyond 15 of them).
            const bool intero = punto < 0 && !esponente && std::all_of(t.begin(), t.end(), [](QChar c) {
                return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+');
            });
            v.testo = decimali > 0 || intero ? fw::formattaArrotondato(t, decimali, false)
                                             : fw::FormatSettings::current().floatToStr(v.numero);
        }
    } else if (tipo == TYPE_DATE) {
        v.tipo = Tipo::Data;
        v.testo.clear();
        bool ok = false;
        // Any fraction is dropped by floor: "2.75" gives 30/12/1899 plus 2 days, which is
        // 01/01/1900; text that is not a number leaves an empty date.
        const double giorni = valore.trimmed().toDouble(&ok);
        if (ok) {
            v.numero = giorni;
            // Day numbers count from 30/12/1899.
            v.testo = fw::FormatSettings::current().dateToStr(QDate(1899, 12, 30).addDays(qint64(std::floor(giorni))));
        }
    } else if (tipo == TYPE_BOOLEAN) {
        v.tipo = Tipo::Booleano;
    }
    return v;
}

// Numbers are true when non-zero. Any other type compares its trimmed, lower-case text with the
// listed words, so a date, judged by its shown text, reads false.
bool Valore::vero() const
{
    if (tipo == Tipo::Numero) return numero != 0;
    const QString t = testo.trimmed().toLower();
    return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("si") ||
           t == QLatin1String("yes") || t == QLatin1String("t");
}

// Costante uses costante; Nome and Funzione use nome; Somma, Uguale and Diverso hold exactly two
// children, and a function holds its arguments.
struct Espressione::Nodo {
    enum class Tipo { Costante, Nome, Funzione, Somma, Uguale, Diverso } tipo = Tipo::Costante;
    Valore costante;
    QString nome;   // name or function (function names in lower case)
    std::vector<std::shared_ptr<const Nodo>> figli;
};

namespace {

using NodoP = std::shared_ptr<const Espressione::Nodo>;
using Nodo = Espressione::Nodo;

// Holds a reference to the source text, the cursor i and the first error; it lives only inside
// analizza, while the text is alive.
struct Analisi {
    const QString& s;
    qsizetype i = 0;
    QString errore;

    void spazi()
    {
        while (i < s.size() && s[i].isSpace()) ++i;
    }
    // Skips blanks, then advances past t only when it matches exactly at the cursor.
    bool prendi(const QString& t)
    {
        spazi();
        if (s.mid(i, t.size()) != t) return false;
        i += t.size();
        return true;
    }
    NodoP errato(const QString& e)
    {
        // Only the first error is kept, so the innermost failure is reported; the position is
        // 1-based.
        if (errore.isEmpty()) errore = e + QStringLiteral(" (posizione %1)").arg(i + 1);
        return nullptr;
    }
    static bool carattereNome(QChar c, bool primo)
    {
        // Names start with a letter or underscore; later characters may also be digits, '.' and
        // '$', so "Str$" or "A.B" reads as one name.
        return c.isLetter() || c == QLatin1Char('_') || (!primo && (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('$')));
    }

    // At most one comparison: in "a=b=c" the text "=c" is left over, which analizza reports as
    // "Testo in più".
    NodoP confronto()
    {
        NodoP a = somma();
        if (!a) return nullptr;
        Nodo::Tipo t;
        if (prendi(QStringLiteral("<>"))) t = Nodo::Tipo::Diverso;
        else if (prendi(QStringLiteral("="))) t = Nodo::Tipo::Uguale;
        else return a;
        NodoP b = somma();
        if (!b) return nullptr;
        auto n = std::make_shared<Nodo>();
        n->tipo = t;
        n->figli = {a, b};
        return n;
    }

    // Left-associative: 1+2+"x" first adds 1 and 2 and then joins the shown text of 3 with x.
    NodoP somma()
    {
        NodoP a = primo();
        while (a && prendi(QStringLiteral("+"))) {
            NodoP b = primo();
            if (!b) return nullptr;
            auto n = std::make_shared<Nodo>();
            n->tipo = Nodo::Tipo::Somma;
            n->figli = {a, b};
            a = n;
        }
        return a;
    }

    NodoP primo()
    {
        spazi();
        if (i >= s.size()) return errato(QStringLiteral("Espressione incompleta"));
        const QChar c = s[i];
        auto n = std::make_shared<Nodo>();
        // Text runs to the next quote of the same kind, with no escapes, so it can hold the other
        // quote but never its own.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype fine = s.indexOf(c, i + 1);
            if (fine < 0) return errato(QStringLiteral("Testo non chiuso"));
            n->costante = Valore::diTesto(s.mid(i + 1, fine - i - 1));
            i = fine + 1;
            return n;
        }
        if (c.isDigit()) {
            qsizetype j = i;
            while (j < s.size() && (s[j].isDigit() || s[j] == QLatin1Char('.'))) ++j;
            bool ok = false;
            const double v = s.mid(i, j - i).toDouble(&ok);
            if (!ok) return errato(QStringLiteral("Numero non valido"));
            n->costante = Valore::diNumero(v);
            i = j;
            return n;
        }
        // Restarting at confronto allows a nested comparison, as in "(a=b)+1".
        if (c == QLatin1Char('(')) {
            ++i;
            NodoP dentro = confronto();
            if (!dentro) return nullptr;
            if (!prendi(QStringLiteral(")"))) return errato(QStringLiteral("Manca )"));
            return dentro;
        }
        if (!carattereNome(c, true)) return errato(QStringLiteral("Carattere inatteso"));
        qsizetype j = i + 1;
        while (j < s.size() && carattereNome(s[j], false)) ++j;
        const QString nome = s.mid(i, j - i);
        i = j;
        spazi();
        // A name followed, after any blanks, by '(' is a function call; otherwise it is a name
        // reference.
        if (i < s.size() && s[i] == QLatin1Char('(')) {
            ++i;
            n->tipo = Nodo::Tipo::Funzione;
            n->nome = nome.toLower();
            // Names are lowered first, so "FSTR$(" matches too. The expected argument counts are 0
            // for page and 3 for str$ and fstr$; any other function fails.
            const int argomenti = n->nome == QLatin1String("page") ? 0
                                  : n->nome == QLatin1String("str$") || n->nome == QLatin1String("fstr$") ? 3
                                                                                                          : -1;
            if (argomenti < 0) return errato(QStringLiteral("Funzione sconosciuta: ") + nome);
            // Empty parentheses give no arguments: Page() passes, while Str$() fails the count
            // check below.
            if (!prendi(QStringLiteral(")"))) {
                do {
                    NodoP a = confronto();
                    if (!a) return nullptr;
                    n->figli.push_back(a);
                } while (prendi(QStringLiteral(",")));
                if (!prendi(QStringLiteral(")"))) return errato(QStringLiteral("Manca )"));
            }
            // The flags of Fstr$ may be left out.
            const bool giusto = int(n->figli.size()) == argomenti ||
                                (n->nome == QLatin1String("fstr$") && n->figli.size() == 2);
            if (!giusto) return errato(QStringLiteral("Argomenti errati per ") + nome);
            return n;
        }
        n->tipo = Nodo::Tipo::Nome;
        n->nome = nome;
        return n;
    }
};

// Walks the tree depth-first and adds each referenced name once, in order of first appearance;
// function names are not included.
void raccogli(const NodoP& n, QStringList& out)
{
    if (!n) return;
    if (n->tipo == Nodo::Tipo::Nome && !out.contains(n->nome)) out << n->nome;
    for (const NodoP& f : n->figli) raccogli(f, out);
}

// Text and booleans go through strToFloat, starting from 0; its success flag is ignored.
double numeroDi(const Valore& v)
{
    if (v.tipo == Valore::Tipo::Numero || v.tipo == Valore::Tipo::Data) return v.numero;
    double n = 0;
    fw::FormatSettings::current().strToFloat(v.testo.trimmed(), n);
    return n;
}

// A number rounded as the program shows numbers: on the digits it was given
// with when it has them (a field's exact decimal text), else on the double's.
QString arrotondato(const Valore& v, int decimali, bool migliaia)
{
    // Booleans and dates skip both branches and round their double; a null answer from the text
    // form also falls back to the double.
    if (v.tipo == Valore::Tipo::Numero && !v.decimale.isEmpty()) {
        const QString t = fw::formattaArrotondato(v.decimale, decimali, migliaia);
        if (!t.isNull()) return t;
    } else if (v.tipo == Valore::Tipo::Testo) {
        const QString t = fw::formattaArrotondato(v.testo, decimali, migliaia);
        if (!t.isNull()) return t;
    }
    return fw::formattaArrotondato(numeroDi(v), decimali, migliaia);
}

// Fstr$: the decimals are the digit places after the mask's point; a comma
// in the mask asks for thousands separators.
QString formattaMaschera(const Valore& v, const QString& maschera)
{
    // Only '#' and '&' after the point count as places: "#,###.##" gives 2 decimals with
    // separators, while "0.00" gives 0.
    const qsizetype punto = maschera.indexOf(QLatin1Char('.'));
    int decimali = 0;
    if (punto >= 0)
        for (qsizetype k = punto + 1; k < maschera.size(); ++k)
            if (maschera[k] == QLatin1Char('#') || maschera[k] == QLatin1Char('&')) ++decimali;
    return arrotondato(v, decimali, maschera.contains(QLatin1Char(',')));
}

Valore valutaNodo(const NodoP& n, int pagina, const std::function<std::optional<Valore>(const QString&)>& cerca)
{
    switch (n->tipo) {
    case Nodo::Tipo::Costante: return n->costante;
    // An undefined name yields the default Valore, an empty text.
    case Nodo::Tipo::Nome: return cerca(n->nome).value_or(Valore{});
    case Nodo::Tipo::Somma: {
        const Valore a = valutaNodo(n->figli[0], pagina, cerca), b = valutaNodo(n->figli[1], pagina, cerca);
        // Only two Numero values add; anything else, such as a number and a date, joins the shown
        // texts.
        if (a.tipo == Valore::Tipo::Numero && b.tipo == Valore::Tipo::Numero) return Valore::diNumero(a.numero + b.numero);
        return Valore::diTesto(a.testo + b.testo);
    }
    case Nodo::Tipo::Uguale:
    case Nodo::Tipo::Diverso: {
        const Valore a = valutaNodo(n->figli[0], pagina, cerca), b = valutaNodo(n->figli[1], pagina, cerca);
        // Values are compared by number unless either side is Testo; two texts must match exactly,
        // case included. The answer is the number 1 or 0.
        const bool numeri = a.tipo != Valore::Tipo::Testo && b.tipo != Valore::Tipo::Testo;
        const bool uguali = numeri ? a.numero == b.numero : a.testo == b.testo;
        return Valore::diNumero((n->tipo == Nodo::Tipo::Uguale) == uguali ? 1 : 0);
    }
    case Nodo::Tipo::Funzione: break;
    }
    if (n->nome == QLatin1String("page")) return Valore::diNumero(pagina);
    const Valore a = valutaNodo(n->figli[0], pagina, cerca);
    // No value (an empty number or date) shows nothing, not a zero.
    if (a.testo.trimmed().isEmpty()) return Valore::diTesto(QString());
    if (n->nome == QLatin1String("fstr$"))
        return Valore::diTesto(formattaMaschera(a, valutaNodo(n->figli[1], pagina, cerca).testo));
    // Width is clamped to 0..255 and decimals to 0..15. The result is padded on the left with
    // spaces and never cut: width 8 with "3,14" gives four leading spaces.
    const int larghezza = int(numeroDi(valutaNodo(n->figli[1], pagina, cerca)));
    const int decimali = std::clamp(int(numeroDi(valutaNodo(n->figli[2], pagina, cerca))), 0, 15);
    return Valore::diTesto(arrotondato(a, decimali, false).rightJustified(std::clamp(larghezza, 0, 255), QLatin1Char(' ')));
}

} // namespace

bool Espressione::analizza(const QString& testo, QString* errore)
{
    // The tree is cleared first, so a failed parse leaves no expression instead of the previous
    // one; blank text counts as a valid empty expression.
    m_radice.reset();
    if (testo.trimmed().isEmpty()) return true;
    Analisi a{testo, 0, {}};
    NodoP r = a.confronto();
    a.spazi();
    // Any text left after one complete expression is an error reported at its position.
    if (r && a.i < testo.size()) r = a.errato(QStringLiteral("Testo in più"));
    if (!r) {
        if (errore) *errore = a.errore + QStringLiteral(": ") + testo;
        return false;
    }
    m_radice = r;
    return true;
}

QStringList Espressione::nomi() const
{
    QStringList out;
    raccogli(m_radice, out);
    return out;
}

Valore Espressione::valuta(int pagina, const std::function<std::optional<Valore>(const QString&)>& cerca) const
{
    // An empty expression evaluates to the default Valore, an empty text.
    return m_radice ? valutaNodo(m_radice, pagina, cerca) : Valore{};
}

} // namespace cm32l6
