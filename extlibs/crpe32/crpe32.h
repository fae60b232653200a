#pragma once
// Internals of the report engine shared by its files.
#include <QString>
#include <QStringList>

namespace crpe {

// The folder this library was loaded from: the program's folder.
QString cartellaLibreria();

// A report descriptor of ours: "OrdiniwebReport=1" on its first line, then
// "Disegno=" the kind of drawing. Empty kind: missing or not one of ours.
QString leggiDisegno(const QString& file);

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

} // namespace crpe
