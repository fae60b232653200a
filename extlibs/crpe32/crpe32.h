#pragma once
// Internals of the report engine shared by its files.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace crpe {

// The folder this library was loaded from: the program's folder.
QString cartellaLibreria();

// A report descriptor of ours: "OrdiniwebReport=1" on its first line, then
// "Key=value" lines; "Disegno=" names the kind of drawing ("Testo" or
// "Grafico", the chart's kind in "Grafico="). Empty: missing, not one of
// ours, or a drawing this engine does not know.
using Descrittore = QHash<QString, QString>;
Descrittore leggiDescrittore(const QString& file);

// Rows of the one table held in a scratch-table file, in the order given.
QList<QVariantList> leggiTabella(const QString& file, const QString& colonne, const QString& ordine);

// The text report: pages of the page table, lines of the line table.
struct Pagina {
    int numero = 0;
    QStringList righe;
};
bool leggiTesto(const QString& testate, const QString& righe, QList<Pagina>& pagine, QString& errore);
// Into a PDF file (replacing it); the number of pages drawn, -1 on failure.
int testoPdf(const QString& file, const QList<Pagina>& pagine);
// Preview with print and save, titled as the caller asked (real display only).
void testoAnteprima(const QString& titolo, const QList<Pagina>& pagine);
bool schermoReale();

// A chart report: the chart table (Descrizione1, Descrizione2, Valore), the
// values summed per description and series, drawn as the descriptor says.
struct Finestra {
    QString titolo;
    int left = 0, top = 0, width = 0, height = 0;   // INT32_MIN: the default
};
// Formulas by name, as the caller set them (quoted report texts).
using Formule = QHash<QString, QString>;
// With a real display a window of its own; else a PNG in the spool file given.
// False when the table cannot be read or nothing can be drawn.
bool grafico(const Descrittore& report, const QString& tabella, const Formule& formule, const Finestra& finestra,
             const QString& fileSpool, QString& errore);

} // namespace crpe
