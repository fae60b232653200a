/*
 * Writes a PDF as the pages come. The constructor writes the header. Each pagina call writes a
 * compressed content stream and a page object, and nuovoOggetto records where each one starts.
 * fine fills the sixteen reserved objects (catalog, page tree, info, resources and twelve Type1
 * fonts), then writes the cross-reference table and trailer. The calls go in that order, with fine
 * called once. Any failed write sets m_guasto and keeps it set, so the result of fine reports
 * every earlier failure.
 */
#include "ScrittorePdf.h"
#include "LarghezzePdf.h"
#include "fw/platform/Win1252.h"
#include <QFontInfo>
#include <QGuiApplication>
#include <QIODevice>
#include <cmath>
#include <cstdio>

namespace cm32l6 {

namespace {

// Objects written last, with fixed numbers; pages follow them.
enum : int { Catalogo = 1, Pagine = 2, Info = 3, Risorse = 4, PrimoFont = 5, Font = 12, PrimoLibero = PrimoFont + Font };

// A font's index is its family plus 1 for bold plus 2 for italic, and /F plus that index names it
// in the resources. For example, a serif bold italic font is 4 + 1 + 2 = 7, "Times-BoldItalic".
const char* const nomiFont[Font] = {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
                                    "Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic",
                                    "Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"};

bool contiene(const QString& nome, std::initializer_list<const char*> parole)
{
    for (const char* p : parole)
        if (nome.contains(QLatin1String(p))) return true;
    return false;
}

// The standard family of a font by what it is: 8 fixed pitch, 4 serif, 0 sans
// serif ("MS Sans Serif" and "Nimbus Sans Narrow" are sans serif). A name
// that tells nothing is judged by the font the system sets for it.
int famigliaPdf(const QString& nome, bool chiediAlSistema = true)
{
    const QString n = nome.toLower();
    // Fixed pitch words are tested first, so any name holding one of them is Courier whatever else
    // it holds.
    if (contiene(n, {"courier", "mono", "consol", "fixed", "typewriter", "terminal"})) return 8;
    // "sans" is tested before the serif words because "sans serif" contains "serif".
    if (n.contains(QLatin1String("sans"))) return 0;
    if (contiene(n, {"serif", "times", "roman", "georgia", "garamond", "bookman", "palatino", "century", "cambria",
                     "baskerville", "bodoni", "antiqua", "schoolbook"}))
        return 4;
    // Without a QGuiApplication there is no font database, so an unknown name becomes sans serif.
    // The recursive call passes false, so the system is asked at most once.
    if (!chiediAlSistema || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
    const QFontInfo sistema{QFont(nome)};
    if (sistema.fixedPitch()) return 8;
    // The family the system actually picked is judged by its name alone.
    return famigliaPdf(sistema.family(), false);
}

int fontPdf(const Carattere& c)
{
    // A print has a handful of fonts, asked for millions of times.
    static QString ultimo;
    static int famiglia = 0;
    // Only the last family is cached, keyed by name, and the bold and italic bits are added on
    // each call. A null ultimo forces the first lookup; afterwards it is stored as "", which
    // QString treats as equal to a null name.
    if (c.nome != ultimo || ultimo.isNull()) {
        famiglia = famigliaPdf(c.nome);
        ultimo = c.nome.isNull() ? QStringLiteral("") : c.nome;
    }
    return famiglia + (c.grassetto ? 1 : 0) + (c.corsivo ? 2 : 0);
}

// The font the layout measures as the PDF's standard font of the same family.
Carattere equivalente(const Carattere& c)
{
    Carattere e = c;
    const int font = fontPdf(c);
    // Size, style and colour stay; only the name becomes the face the layout measures for that
    // standard family.
    e.nome = font >= 8 ? QStringLiteral("Courier New") : font >= 4 ? QStringLiteral("Times New Roman") : QStringLiteral("Arial");
    return e;
}

// 72 points per inch over 25400 thousandths of a millimetre per inch. For example, an A4 width of
// 210000 is about 595.28 points.
constexpr double PuntiPerMillesimo = 72.0 / 25400.0;

// With two decimals and a blank after it: written by hand, millions of times a print.
void numero(QByteArray& out, double v)
{
    // The value is rounded to hundredths, so -3.14159 gives c = -314 and "-3.14 ". A tiny negative
    // such as -0.004 rounds to 0 and prints "0.00 " with no sign.
    long long c = std::llround(v * 100);
    char b[32];
    int n = 0;
    if (c < 0) {
        b[n++] = '-';
        c = -c;
    }
    char cifre[24];
    int k = 0;
    long long intero = c / 100;
    // The loop runs at least once, so 0.5 prints as "0.50 " with its leading zero.
    do {
        cifre[k++] = char('0' + intero % 10);
        intero /= 10;
    } while (intero > 0);
    while (k > 0) b[n++] = cifre[--k];
    b[n++] = '.';
    b[n++] = char('0' + c % 100 / 10);
    b[n++] = char('0' + c % 10);
    b[n++] = ' ';
    out.append(b, n);
}

// A Windows-1252 text as a PDF string (the standard fonts' encoding).
void stringa(QByteArray& out, const QByteArray& t)
{
    out += '(';
    for (const char c : t) {
        const auto u = static_cast<unsigned char>(c);
        // Parentheses and backslashes are escaped so the string cannot end early. Bytes from 128
        // up go out as they are.
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 32) {
            out += ' ';   // a tab or another control character prints as a blank
        } else {
            out += c;
        }
    }
    out += ") Tj\n";
}

} // namespace

// Every table font is replaced, including the column fonts that are used only when conCarattere is
// set. The copy is returned, and the caller's project is left unchanged.
Progetto caratteriPdf(Progetto p)
{
    p.predefinito = equivalente(p.predefinito);
    for (Tabella& t : p.tabelle) {
        t.carattere = equivalente(t.carattere);
        for (Colonna& c : t.intestazione.colonne) c.carattere = equivalente(c.carattere);
        for (RigaTabella& r : t.righe)
            for (Colonna& c : r.colonne) c.carattere = equivalente(c.carattere);
    }
    return p;
}

ScrittorePdf::ScrittorePdf(QIODevice* file, const QSizeF& foglio, const QString& titolo)
    : m_file(file), m_foglio(foglio), m_titolo(titolo)
{
    // Slots for objects 1 to 16 stay at 0 until fine fills them, so the first content stream
    // becomes object 17.
    m_inizio.resize(PrimoLibero - 1, 0);
    // A comment line of high bytes follows the header so that readers treat the file as binary.
    scrivi("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

bool ScrittorePdf::scrivi(const QByteArray& b)
{
    // A failed write is remembered, but the position still moves on, so the offsets of later
    // objects match what the file was meant to hold.
    if (m_file->write(b) != b.size()) m_guasto = true;
    m_posizione += b.size();
    return !m_guasto;
}

int ScrittorePdf::nuovoOggetto()
{
    // An object's number is its place in m_inizio plus one. Call this just before writing the
    // object's header so that its offset is right.
    m_inizio.push_back(m_posizione);
    return int(m_inizio.size());
}

bool ScrittorePdf::pagina(const Pagina& pagina)
{
    const double altezza = m_foglio.height();
    auto x = [](QByteArray& o, double v) { numero(o, v * PuntiPerMillesimo); };
    // PDF's y axis grows upward from the bottom of the page. For example, with a height of 297000,
    // a v of 10000 gives 287000 × 72 / 25400 ≈ 813.54.
    auto y = [altezza](QByteArray& o, double v) { numero(o, (altezza - v) * PuntiPerMillesimo); };
    QByteArray c;
    c.reserve(32768);
    // The frames first, in one stroke.
    bool cornici = false;
    // Each frame is a rectangle from its lower-left corner, and all frames are stroked once, in
    // black, with the thinnest line width.
    for (const Elemento& e : pagina.elementi) {
        if (!e.cornice) continue;
        x(c, e.cella.left());
        y(c, e.cella.bottom());
        numero(c, e.cella.width() * PuntiPerMillesimo);
        numero(c, e.cella.height() * PuntiPerMillesimo);
        c += "re\n";
        cornici = true;
    }
    if (cornici) c += "0 G 0 w S\n";
    // The font, size and colour last set are tracked so that Tf and rg are written only when they
    // change; -1 and colorato = false force the first one out.
    int font = -1;
    double punti = -1;
    double tz = 100;   // horizontal scaling in percent
    QColor colore;
    bool colorato = false;
    for (const Elemento& e : pagina.elementi) {
        if (e.testo.isEmpty()) continue;
        const QList<RigaPosta> righe = righePoste(e);
        const bool ritaglia = sporgente(e, righe);
        const double tzPrima = tz;
        // When sporgente is true the text is clipped to its cell, inside a q/Q pair so the clip
        // ends with the element.
        if (ritaglia) {
            c += "q ";
            x(c, e.cella.left());
            y(c, e.cella.bottom());
            numero(c, e.cella.width() * PuntiPerMillesimo);
            numero(c, e.cella.height() * PuntiPerMillesimo);
            c += "re W n\n";
        }
        c += "BT\n";
        const int f = fontPdf(e.carattere);
        if (ritaglia || f != font || e.carattere.punti != punti) {
            c += "/F" + QByteArray::number(f) + ' ';
            numero(c, e.carattere.punti);
            c += "Tf\n";
            font = f;
            punti = e.carattere.punti;
        }
        if (ritaglia || !colorato || e.carattere.colore != colore) {
            numero(c, e.carattere.colore.redF());
            numero(c, e.carattere.colore.greenF());
            numero(c, e.carattere.colore.blueF());
            c += "rg\n";
            colore = e.carattere.colore;
            colorato = true;
        }
        // Each line as wide as the standard font sets it, by its alignment;
        // a line wider than its room (measured in a font with other widths)
        // is narrowed to fit, so that it never runs into the next column.
        for (const RigaPosta& r : righe) {
            const QByteArray testo = fw::toWin1252(r.testo);
            // larghezzaPdf times the size over 1000 gives points, and dividing by
            // PuntiPerMillesimo turns that into thousandths of a millimetre, the layout's unit.
            const double larghezza = larghezzaPdf(f, testo) * e.carattere.punti / 1000 / PuntiPerMillesimo;
            // The room is the wider of the element's area and the width the layout gave the line.
            const double stanza = std::max(e.area.width(), r.larghezza);
            const double posta = std::min(larghezza, stanza);
            // Alignment uses the width actually set (posta), so a narrowed line starts at the left
            // edge whatever its alignment.
            const double inizio = e.allineamento == 2   ? r.base.x() + r.larghezza - posta
                                  : e.allineamento == 1 ? r.base.x() + (r.larghezza - posta) / 2
                                                        : r.base.x();
            // The scale is floored to a tenth of a percent so the narrowed line never exceeds the
            // room. For example, a width of 50000 in a room of 40000 gives floor(800) / 10 = 80.
            const double scala = larghezza > stanza && larghezza > 0 ? std::floor(1000 * stanza / larghezza) / 10 : 100;
            // Tz stays in force across lines and elements, so it is written only when it changes.
            if (scala != tz) {
                numero(c, scala);
                c += "Tz\n";
                tz = scala;
            }
            // An identity text matrix with a translation places each line absolutely at its
            // baseline, whatever the lines before it did.
            c += "1 0 0 1 ";
            x(c, inizio);
            y(c, r.base.y());
            c += "Tm ";
            stringa(c, testo);
        }
        c += "ET\n";
        if (ritaglia) {
            c += "Q\n";
            // Q restores the font, colour and scale that were in force before the clip. The font
            // and colour are marked unknown, and tz goes back to the value it had before the q.
            font = -1;   // the graphics state before the clip is back
            colorato = false;
            tz = tzPrima;
        }
    }
    // qCompress prefixes a 4-byte length, and stripping it leaves the plain zlib stream that
    // FlateDecode expects. Level 1 favours speed.
    const QByteArray compressa = qCompress(c, 1).mid(4);   // the zlib stream without Qt's length
    const int contenuto = nuovoOggetto();
    scrivi(QByteArray::number(contenuto) + " 0 obj\n<< /Length " + QByteArray::number(compressa.size()) +
           " /Filter /FlateDecode >>\nstream\n");
    scrivi(compressa);
    scrivi("\nendstream\nendobj\n");
    const int p = nuovoOggetto();
    // The page points to objects 2 and 4, which fine writes only at the end of the file.
    QByteArray o = QByteArray::number(p) + " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    numero(o, m_foglio.width() * PuntiPerMillesimo);
    numero(o, m_foglio.height() * PuntiPerMillesimo);
    o += "] /Resources 4 0 R /Contents " + QByteArray::number(contenuto) + " 0 R >>\nendobj\n";
    m_pagine.push_back(p);
    return scrivi(o);
}

bool ScrittorePdf::fine()
{
    auto oggetto = [this](int n, const QByteArray& corpo) {
        // The fixed objects go into their reserved slots instead of being appended.
        m_inizio[size_t(n - 1)] = m_posizione;
        scrivi(QByteArray::number(n) + " 0 obj\n" + corpo + "\nendobj\n");
    };
    // Writing a blank page keeps the /Kids list from ever being empty.
    if (m_pagine.empty()) pagina(Pagina{});   // an empty print is one blank page
    QByteArray risorse = "<< /Font <<";
    // Objects 5 to 16 hold the fonts in nomiFont order, named /F0 to /F11 as fontPdf numbers them.
    for (int i = 0; i < Font; ++i) {
        oggetto(PrimoFont + i, QByteArray("<< /Type /Font /Subtype /Type1 /BaseFont /") + nomiFont[i] +
                                   " /Encoding /WinAnsiEncoding >>");
        risorse += " /F" + QByteArray::number(i) + ' ' + QByteArray::number(PrimoFont + i) + " 0 R";
    }
    oggetto(Risorse, risorse + " >> >>");
    QByteArray figli;
    figli.reserve(qsizetype(m_pagine.size()) * 10);
    for (int p : m_pagine) figli += QByteArray::number(p) + " 0 R ";
    oggetto(Pagine, "<< /Type /Pages /Count " + QByteArray::number(qsizetype(m_pagine.size())) + " /Kids [" + figli + "] >>");
    oggetto(Catalogo, "<< /Type /Catalog /Pages 2 0 R >>");
    QByteArray titolo = "(";
    // The title is escaped like the page strings, but control characters stay as they are.
    for (const char c : fw::toWin1252(m_titolo)) {
        if (c == '(' || c == ')' || c == '\\') titolo += '\\';
        titolo += c;
    }
    oggetto(Info, "<< /Title " + titolo + ") /Creator (CM32L6) /Producer (CM32L6) >>");
    const qint64 xref = m_posizione;
    // Entry 0 is the free head of the list, so the count is the number of objects plus one. Each
    // entry is exactly 20 bytes: a 10-digit offset, a 5-digit generation, "n", a blank and a
    // newline.
    QByteArray t = "xref\n0 " + QByteArray::number(qsizetype(m_inizio.size()) + 1) + "\n0000000000 65535 f \n";
    for (qint64 inizio : m_inizio) {
        char b[24];
        t.append(b, std::snprintf(b, sizeof b, "%010lld 00000 n \n", static_cast<long long>(inizio)));
    }
    // startxref gives the byte offset of the "xref" keyword recorded above.
    t += "trailer\n<< /Size " + QByteArray::number(qsizetype(m_inizio.size()) + 1) +
         " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    scrivi(t);
    return !m_guasto;
}

} // namespace cm32l6
