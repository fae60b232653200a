// Rendering of an order: one page per header row, its lines below.
#include "StCb.h"
#include "Restringi.h"
#include "fw/platform/Arrotondamento.h"
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cmath>

namespace stcb {

namespace {

// A stored number as the order shows it: decimal comma, thousands points for
// amounts, rounded on its own digits as every figure of the program is
// (2.675 is 2,68; through a double it was 2,67).
QString testoNumero(const QString& grezzo, int decimali)
{
    // Text that does not parse as a number, even with a comma as decimal point, comes back
    // unchanged. A negative decimali keeps the digits as stored and only turns the point into a
    // comma, so "12.5" gives "12,5"; otherwise the rounded text is used unless formattaArrotondato
    // returns a null string.
    bool ok = false;
    QString(grezzo).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok) return grezzo;
    if (decimali < 0) return QString(grezzo).replace(QLatin1Char('.'), QLatin1Char(','));
    const QString s = fw::formattaArrotondato(grezzo, decimali, true);
    return s.isNull() ? grezzo : s;
}

// Looks only at the first line's keys: the lines come from one SELECT *, so they share their
// columns; with no lines the answer is false.
bool haCampo(const Ordine& o, const QString& campo)
{
    if (!o.righe.isEmpty()) return o.righe.first().contains(campo);
    return false;
}

// Trims each part and drops blank ones before joining, so {" C1 ", "", "Nord"} with " - " gives
// "C1 - Nord".
QString unisci(const QStringList& parti, const QString& sep)
{
    QStringList p;
    for (const QString& s : parti)
        if (!s.trimmed().isEmpty()) p << s.trimmed();
    return p.join(sep);
}

// A column heading as it fits its room: set smaller when wider than the
// room, and over more lines (at its words where they fit) when still too
// wide at the smallest size; never cut.
struct Intestazione {
    QFont font;
    int aCapo = 0;     // wrap flags for drawText; 0: one line
    int altezza = 0;   // of its lines
};

// First shrinks the point size with restringi::punti from the heading's width at the given font
// and the room; if the text is still wider it wraps at words, or anywhere when a single word alone
// is wider than the room.
Intestazione intestazione(const QString& testo, const QFont& font, int larghezza, QPaintDevice& dev)
{
    Intestazione r{font};
    r.font.setPointSizeF(restringi::punti(font.pointSizeF(), QFontMetricsF(font, &dev).horizontalAdvance(testo), larghezza));
    const QFontMetricsF fm(r.font, &dev);
    if (fm.horizontalAdvance(testo) > larghezza) {
        const QStringList parole = testo.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const bool parolaLarga = std::any_of(parole.begin(), parole.end(), [&](const QString& p) { return fm.horizontalAdvance(p) > larghezza; });
        r.aCapo = parolaLarga ? Qt::TextWrapAnywhere : Qt::TextWordWrap;
    }
    // The near-unbounded height lets boundingRect measure every wrapped line, so altezza is the
    // full text height.
    r.altezza = int(std::ceil(fm.boundingRect(QRectF(0, 0, larghezza, 1e6), r.aCapo, testo).height()));
    return r;
}

// Draws every page; newPage is called between pages.
int disegna(QPainter& p, QPagedPaintDevice& dev, const Ordine& o)
{
    const QRect area(0, 0, dev.width(), dev.height());
    QList<Riga> testate = o.testate;
    // With no header rows one synthetic header still yields a page; the NPAGINA filter further
    // down is then off, so that page holds every line.
    if (testate.isEmpty()) testate << Riga{{QStringLiteral("NPAGINA"), QStringLiteral("1")}};

    QFont normale(QStringLiteral("DejaVu Sans"), 9);
    QFont grassetto = normale;
    grassetto.setBold(true);
    QFont titolo(QStringLiteral("DejaVu Sans"), 14, QFont::Bold);

    int pagine = 0;
    for (const Riga& t : testate) {
        // The painter begins on the first page, so a new page is needed only before the second and
        // later headers.
        if (pagine > 0) dev.newPage();
        ++pagine;
        int y = area.top();
        // Draws one left-aligned line over the full width at y and moves y down by the font height
        // plus a quarter of it.
        auto riga = [&](const QFont& f, const QString& testo) {
            p.setFont(f);
            const QFontMetrics fm(f, &dev);
            p.drawText(QRect(area.left(), y, area.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, testo);
            y += fm.height() + fm.height() / 4;
        };
        auto didascalia = [&o](const char* chiave) { return testo(o, QLatin1String(chiave)) + QStringLiteral(": "); };
        riga(titolo, testo(o, QStringLiteral("Titolo")));
        riga(grassetto, testo(o, QStringLiteral("NumeroOrdine")) + QLatin1Char(' ') + t.value(QStringLiteral("NDOCUMENTO"))
                            + QLatin1Char(' ') + testo(o, QStringLiteral("Data")) + QLatin1Char(' ')
                            + t.value(QStringLiteral("DATADOCUMENTO")) + QStringLiteral("    ") + testo(o, QStringLiteral("Pagina"))
                            + QLatin1Char(' ') + t.value(QStringLiteral("NPAGINA")));
        riga(normale, didascalia("Cliente")
                          + unisci({t.value(QStringLiteral("CODICECLIENTE")), t.value(QStringLiteral("RAGSOC"))}, QStringLiteral(" - ")));
        // CAP and city are joined first, so a header with neither leaves a lone space that unisci
        // drops as blank.
        riga(normale, unisci({t.value(QStringLiteral("INDIRIZZO")), t.value(QStringLiteral("CAP")) + QLatin1Char(' ') + t.value(QStringLiteral("CITTA")),
                              t.value(QStringLiteral("PROVINCIA"))},
                             QStringLiteral(", ")));
        // Joins name, address and CAP with city from the DEST columns carrying the given suffix;
        // "MERCE" reads RAGSOCDESTMERCE, INDIRIZZODESTMERCE and so on.
        auto indirizzo = [&t](const QString& suffisso) {
            auto v = [&](const char* c) { return t.value(QLatin1String(c) + suffisso); };
            return unisci({v("RAGSOCDEST"), v("INDIRIZZODEST"), v("CAPDEST") + QLatin1Char(' ') + v("CITTADEST")},
                          QStringLiteral(", "));
        };
        // The standard layout keeps the invoice holder in the ...DEST columns
        // and the order's goods destination in the ...DESTMERCE ones; the
        // size-grid layout has only the goods destination, in ...DEST.
        const bool conMerce = t.contains(QStringLiteral("RAGSOCDESTMERCE"));
        if (conMerce) {
            const QString intestatario = indirizzo(QString());
            if (!intestatario.isEmpty()) riga(normale, didascalia("IntestatarioFattura") + intestatario);
        }
        const QString dest = indirizzo(conMerce ? QStringLiteral("MERCE") : QString());
        if (!dest.isEmpty()) riga(normale, didascalia("Destinazione") + dest);
        y += QFontMetrics(normale, &dev).height();

        const QList<Colonna> cols = colonne(o, t);
        // Each column gets a width share proportional to its weight, by integer division; colonne
        // always returns at least two columns, so pesi is never zero. Example: code, description,
        // unit and quantity weigh 14+34+6+10=64, and on a 2480-pixel width the code column gets
        // 2480*14/64=542.
        int pesi = 0;
        for (const Colonna& c : cols) pesi += c.peso;
        const QFontMetrics fm(normale, &dev);
        const int h = fm.height() + fm.height() / 3;
        // Each column's room for its texts, left to right.
        QList<QRect> stanze;
        for (int x = area.left(); const Colonna& c : cols) {
            const int w = area.width() * c.peso / pesi;
            // Each room is inset by half an average character on both sides, so neighbouring cells
            // keep a gap.
            stanze << QRect(x + fm.averageCharWidth() / 2, 0, w - fm.averageCharWidth(), 0);
            x += w;
        }
        auto allineamento = [](const Colonna& c) { return (c.numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter; };
        // Draws one table line, numeric cells formatted by testoNumero and every cell cut with an
        // ellipsis to its room, then moves y down by h.
        auto rigaTabella = [&](const Riga& r) {
            p.setFont(normale);
            for (qsizetype i = 0; i < cols.size(); ++i) {
                const QRect cella(stanze[i].left(), y, stanze[i].width(), h);
                QString t = valore(r, cols[i].campo);
                if (cols[i].numero && !t.isEmpty()) t = testoNumero(t, cols[i].decimali);
                p.drawText(cella, allineamento(cols[i]), fm.elidedText(t, Qt::ElideRight, cella.width()));
            }
            y += h;
        };
        // The headings, each fitted to its column; their line as tall as the tallest.
        QList<Intestazione> titoli;
        // The heading line is at least h tall, and each heading adds the padding h minus the font
        // height to its own text height. Example: a 40-pixel font gives h=53; a heading wrapped to
        // 80 pixels makes alta 80+13=93.
        int alta = h;
        for (qsizetype i = 0; i < cols.size(); ++i) {
            titoli << intestazione(cols[i].titolo, grassetto, stanze[i].width(), dev);
            alta = std::max(alta, titoli.last().altezza + h - fm.height());
        }
        for (qsizetype i = 0; i < cols.size(); ++i) {
            p.setFont(titoli[i].font);
            // The heading's wrap flags are OR'd into the alignment, so drawText wraps it the way
            // intestazione measured it.
            p.drawText(QRect(stanze[i].left(), y, stanze[i].width(), alta), allineamento(cols[i]) | titoli[i].aCapo, cols[i].titolo);
        }
        y += alta;
        p.drawLine(area.left(), y, area.right(), y);
        const QString pagina = t.value(QStringLiteral("NPAGINA"));
        for (const Riga& r : o.righe) {
            // With real headers only the lines carrying this header's NPAGINA are drawn, compared
            // as text; each header walks the whole list of lines.
            if (o.testate.size() > 0 && r.value(QStringLiteral("NPAGINA")) != pagina) continue;
            // A line that would cross the bottom starts a new page at the top with no headings
            // repeated; pagine counts these pages too.
            if (y + h > area.bottom()) {
                dev.newPage();
                ++pagine;
                y = area.top();
            }
            rigaTabella(r);
        }
        // Comparing addresses picks the last element of the local list itself, so an earlier
        // header with equal content is not taken for it.
        if (&t != &testate.last()) continue;
        // The order's totals, once, below its last line.
        const QList<QPair<QString, QString>> tot = totali(o, t);
        if (tot.isEmpty()) continue;
        // Room is checked for every total row plus one more h for the rule and spacing; otherwise
        // the whole block moves to a new page.
        if (y + h * (int(tot.size()) + 1) > area.bottom()) {
            dev.newPage();
            ++pagine;
            y = area.top();
        }
        p.drawLine(area.left(), y, area.right(), y);
        y += h / 3;
        // Captions are right-aligned in the two fifths ending one fifth before the right edge,
        // values in that last fifth.
        const int colonnaValori = area.width() / 5;
        for (const auto& [etichetta, importo] : tot) {
            // Only the last pair, found by its address, is drawn bold as the final total.
            const bool finale = &etichetta == &tot.last().first;
            p.setFont(finale ? grassetto : normale);
            const QRect cella(area.right() - 3 * colonnaValori, y, 2 * colonnaValori, h);
            p.drawText(cella, Qt::AlignRight | Qt::AlignVCenter, etichetta);
            p.drawText(QRect(cella.right(), y, colonnaValori, h), Qt::AlignRight | Qt::AlignVCenter, testoNumero(importo, 2));
            y += h;
        }
    }
    return pagine;
}

// A4 with 15 mm margins on every side; only the orientation depends on the order.
QPageLayout impaginazione(const Ordine& o)
{
    return QPageLayout(QPageSize(QPageSize::A4), o.orizzontale ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

bool graficaDisponibile(QString& errore)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return true;
    errore = QStringLiteral("nessuna applicazione grafica attiva");
    return false;
}

} // namespace

// Code and description come first. Lines with a TAGLIA column get the size grid and nothing more;
// otherwise unit and quantity, then price and amount when the header's METTIPREZZI is "1" and
// location when METTIUBICAZIONI is "1". "__TAGLIE" is no database field: valore builds it.
QList<Colonna> colonne(const Ordine& o, const Riga& testata)
{
    QList<Colonna> c;
    auto t = [&o](const char* chiave) { return testo(o, QLatin1String(chiave)); };
    c << Colonna{QStringLiteral("CODICEARTICOLO"), t("Codice"), 14};
    c << Colonna{QStringLiteral("DESCRIZIONE"), t("Descrizione"), 34};
    if (haCampo(o, QStringLiteral("TAGLIA"))) {
        // Size grid: the sizes with a quantity, then the total.
        c << Colonna{QStringLiteral("TAGLIA"), t("Taglia"), 8};
        c << Colonna{QStringLiteral("__TAGLIE"), t("QuantitaPerTaglia"), 34};
        c << Colonna{QStringLiteral("TOTALEPEZZI"), t("TotalePezzi"), 10, true};
        return c;
    }
    c << Colonna{QStringLiteral("UDM"), t("UdM"), 6};
    c << Colonna{QStringLiteral("QUANTITAINCIFRE"), t("Quantita"), 10, true};
    if (testata.value(QStringLiteral("METTIPREZZI")) == QLatin1String("1")) {
        c << Colonna{QStringLiteral("PREZZOUNITARIO"), t("Prezzo"), 12, true, 2};
        c << Colonna{QStringLiteral("IMPORTO"), t("Importo"), 12, true, 2};
    }
    if (testata.value(QStringLiteral("METTIUBICAZIONI")) == QLatin1String("1"))
        c << Colonna{QStringLiteral("UBICAZIONE"), t("Ubicazione"), 12};
    return c;
}

// For "__TAGLIE" joins with two spaces TAGLIAnn=Tnn for nn from 01 to 24 wherever the quantity Tnn
// is not empty. Example: T01="2", TAGLIA01="S", T03="1", TAGLIA03="M" give "S=2  M=1". Any other
// name is a plain lookup.
QString valore(const Riga& r, const QString& campo)
{
    if (campo != QLatin1String("__TAGLIE")) return r.value(campo);
    QStringList t;
    for (int j = 1; j <= 24; ++j) {
        const QString nn = QStringLiteral("%1").arg(j, 2, 10, QLatin1Char('0'));
        const QString q = r.value(QStringLiteral("T") + nn);
        if (!q.isEmpty()) t << r.value(QStringLiteral("TAGLIA") + nn) + QLatin1Char('=') + q;
    }
    return t.join(QStringLiteral("  "));
}

// The totals the header carries, with their stored values: only where the
// order shows its prices; the charges only when there are any.
QList<QPair<QString, QString>> totali(const Ordine& o, const Riga& testata)
{
    QList<QPair<QString, QString>> t;
    if (testata.value(QStringLiteral("METTIPREZZI")) != QLatin1String("1")) return t;
    // A value that does not parse, such as an empty or missing one, converts to 0 and counts as
    // zero, so its charge is left out.
    auto zero = [](const QString& v) { return QString(v).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() == 0; };
    for (const auto& [campo, chiave] : {std::pair{"SPESETRASPORTO", "SpeseTrasporto"}, {"SPESEIMBALLO", "SpeseImballo"}}) {
        const QString v = testata.value(QLatin1String(campo));
        if (!zero(v)) t << qMakePair(testo(o, QLatin1String(chiave)), v);
    }
    // The taxable total appears whenever the column exists, an empty value shown as 0.
    if (testata.contains(QStringLiteral("TOTALEIMPONIBILE"))) {
        const QString v = testata.value(QStringLiteral("TOTALEIMPONIBILE"));
        t << qMakePair(testo(o, QStringLiteral("TotaleImponibile")), v.isEmpty() ? QStringLiteral("0") : v);
    }
    return t;
}

bool scriviPdf(const QString& file, const Ordine& ordine, int& pagine, QString& errore)
{
    if (!graficaDisponibile(errore)) return false;
    const QFileInfo fi(file);
    if (!fi.absoluteDir().exists()) {
        errore = QStringLiteral("cartella inesistente: ") + fi.absolutePath();
        return false;
    }
    {
        // The block destroys the writer after the painter ends, so the file is finished before its
        // size is checked below.
        QPdfWriter pdf(file);
        pdf.setCreator(QStringLiteral("StCb"));
        pdf.setTitle(testo(ordine, QStringLiteral("Titolo")));
        pdf.setResolution(300);
        pdf.setPageLayout(impaginazione(ordine));
        QPainter p;
        if (!p.begin(&pdf)) {
            errore = QStringLiteral("impossibile scrivere ") + file;
            return false;
        }
        pagine = disegna(p, pdf, ordine);
        p.end();
    }
    if (!QFileInfo(file).size()) {
        errore = QStringLiteral("impossibile scrivere ") + file;
        return false;
    }
    return true;
}

bool stampaSuStampante(const QString& nome, const Ordine& ordine, int& pagine, QString& errore)
{
    if (!graficaDisponibile(errore)) return false;
    // An empty name means the system's default printer.
    const QPrinterInfo info = nome.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(nome);
    if (info.isNull()) {
        errore = nome.isEmpty() ? QStringLiteral("nessuna stampante predefinita") : QStringLiteral("stampante non trovata: ") + nome;
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setPageLayout(impaginazione(ordine));
    QPainter p;
    if (!p.begin(&printer)) {
        errore = QStringLiteral("impossibile stampare su ") + info.printerName();
        return false;
    }
    pagine = disegna(p, printer, ordine);
    p.end();
    return true;
}

bool schermoReale()
{
    // True only with a widget application on a platform other than offscreen or any minimal
    // variant.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const QString piattaforma = QGuiApplication::platformName();
    return piattaforma != QLatin1String("offscreen") && !piattaforma.startsWith(QLatin1String("minimal"));
}

void anteprima(const Ordine& ordine)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(impaginazione(ordine));
    QPrintPreviewDialog dlg(&printer);
    dlg.setWindowTitle(testo(ordine, QStringLiteral("Titolo")));
    // The dialog asks for pages through paintRequested each time it redraws; capturing ordine by
    // reference holds because exec blocks until the dialog closes.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&ordine](QPrinter* pr) {
        QPainter p(pr);
        disegna(p, *pr, ordine);
    });
    dlg.exec();
}

// pagine is set only when printing happens, so on cancel it keeps the caller's value.
bool stampaConOpzioni(const Ordine& ordine, int& pagine, QString& errore)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(impaginazione(ordine));
    QPrintDialog dlg(&printer);
    if (dlg.exec() != QDialog::Accepted) return true;   // cancelled: nothing printed, nothing wrong
    QPainter p;
    if (!p.begin(&printer)) {
        errore = QStringLiteral("impossibile stampare");
        return false;
    }
    pagine = disegna(p, printer, ordine);
    p.end();
    return true;
}

} // namespace stcb
