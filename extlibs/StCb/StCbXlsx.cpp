// Mail with spreadsheet: the order as an .xlsx workbook (libxlsxwriter):
// its heading, its lines under the order's columns, its totals.
#include "StCb.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <xlsxwriter.h>

namespace stcb {

namespace {

// A stored number (decimal point or comma); ok false for any other text.
double numero(const QString& v, bool& ok)
{
    return QString(v).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
}

} // namespace

// Writes the title row, the number and date row, the customer row, a blank row, the column
// headings, one row per line and the totals, under the same columns as the print, to file.part,
// then renames that over file.
bool scriviXlsx(const QString& file, const Ordine& ordine, QString& errore)
{
    const QFileInfo fi(file);
    if (!fi.absoluteDir().exists()) {
        errore = QStringLiteral("cartella inesistente: ") + fi.absolutePath();
        return false;
    }
    // Written beside the file and renamed into place once complete.
    const QString parziale = file + QStringLiteral(".part");
    lxw_workbook* libro = workbook_new(QFile::encodeName(parziale).constData());
    if (!libro) {
        errore = QStringLiteral("impossibile scrivere ") + file;
        return false;
    }
    lxw_worksheet* foglio = workbook_add_worksheet(libro, "Ordine");
    lxw_format* grassetto = workbook_add_format(libro);
    format_set_bold(grassetto);
    lxw_format* importo = workbook_add_format(libro);
    format_set_num_format(importo, "#,##0.00");
    lxw_format* totale = workbook_add_format(libro);
    format_set_num_format(totale, "#,##0.00");
    format_set_bold(totale);

    auto scrivi = [&](int r, int c, const QString& v, lxw_format* f = nullptr) {
        worksheet_write_string(foglio, lxw_row_t(r), lxw_col_t(c), v.toUtf8().constData(), f);
    };
    // Numeric columns become number cells with the given format when the text parses; anything
    // else non-empty becomes unformatted text, and an empty value leaves the cell empty.
    auto cella = [&](int r, int c, const QString& v, bool numerica, lxw_format* f) {
        bool ok = false;
        const double n = numerica ? numero(v, ok) : 0;
        if (ok) worksheet_write_number(foglio, lxw_row_t(r), lxw_col_t(c), n, f);
        else if (!v.isEmpty()) scrivi(r, c, v);
    };

    // Only the first header feeds the heading rows, the columns and the totals; with none every
    // header value reads empty.
    const Riga testata = ordine.testate.isEmpty() ? Riga() : ordine.testate.first();
    int r = 0;
    scrivi(r++, 0, stcb::testo(ordine, QStringLiteral("Titolo")), grassetto);
    scrivi(r, 0, stcb::testo(ordine, QStringLiteral("NumeroOrdine")));
    scrivi(r, 1, testata.value(QStringLiteral("NDOCUMENTO")));
    scrivi(r, 2, stcb::testo(ordine, QStringLiteral("Data")));
    scrivi(r++, 3, testata.value(QStringLiteral("DATADOCUMENTO")));
    scrivi(r, 0, stcb::testo(ordine, QStringLiteral("Cliente")));
    scrivi(r, 1, testata.value(QStringLiteral("CODICECLIENTE")));
    scrivi(r++, 2, testata.value(QStringLiteral("RAGSOC")));
    ++r;

    const QList<Colonna> cols = colonne(ordine, testata);
    for (int c = 0; c < cols.size(); ++c) {
        scrivi(r, c, cols[c].titolo, grassetto);
        // Each column's width is set to its print weight.
        worksheet_set_column(foglio, lxw_col_t(c), lxw_col_t(c), cols[c].peso, nullptr);
    }
    ++r;
    // Every line is written, whatever its NPAGINA.
    for (const Riga& riga : ordine.righe) {
        for (int c = 0; c < cols.size(); ++c)
            cella(r, c, valore(riga, cols[c].campo), cols[c].numero, cols[c].decimali >= 0 ? importo : nullptr);
        ++r;
    }
    // Totals under the amounts, their captions beside them.
    int colonnaTotali = std::max(1, int(cols.size()) - 1);
    // Totals go under the IMPORTO column when there is one, otherwise under the last column but
    // never column 0, with captions one column left; with code, description, unit, quantity, price
    // and amount, IMPORTO is column 5 and captions go in 4.
    for (int c = 1; c < cols.size(); ++c)
        if (cols[c].campo == QLatin1String("IMPORTO")) colonnaTotali = c;
    for (const auto& [etichetta, valoreTotale] : totali(ordine, testata)) {
        scrivi(r, colonnaTotali - 1, etichetta, grassetto);
        cella(r++, colonnaTotali, valoreTotale, true, totale);
    }

    // A failed close discards the partial file and leaves any existing target untouched.
    if (workbook_close(libro) != LXW_NO_ERROR) {
        QFile::remove(parziale);
        errore = QStringLiteral("impossibile scrivere ") + file;
        return false;
    }
    // QFile::rename does not replace an existing file, so the old one is removed first.
    QFile::remove(file);
    if (!QFile::rename(parziale, file)) {
        QFile::remove(parziale);
        errore = QStringLiteral("impossibile scrivere ") + file;
        return false;
    }
    return true;
}

} // namespace stcb
