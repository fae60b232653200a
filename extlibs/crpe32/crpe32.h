#pragma once
// Internals of the report engine shared by its files.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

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

// The text report: pages of the page table, lines of the line table. Only
// the page numbers and the sizes that fix the font are kept; the lines are
// read page by page as they are drawn.
class TestoReport {
public:
    TestoReport(const QString& testate, const QString& righe);   // throws fw::DbError
    ~TestoReport();
    TestoReport(const TestoReport&) = delete;
    TestoReport& operator=(const TestoReport&) = delete;
    int pagine() const { return int(m_numeri.size()); }
    int colonne() const { return m_colonne; }     // longest line (at least 1)
    int righeMassime() const { return m_righe; }  // most lines on a page (at least 1)
    // Lines of the page at this index (a few recent pages are kept).
    QStringList righe(int indice);
    // Every page in order with its lines, read forward once; false from the
    // callback stops.
    void perOgniPagina(const std::function<bool(int indice, const QStringList& righe)>& fai);

private:
    struct Connessione;
    std::unique_ptr<Connessione> m_con;
    QList<int> m_numeri;        // page numbers in page order
    QList<bool> m_ripetuto;     // a page number seen before: its lines went to the first
    int m_colonne = 1, m_righe = 1;
    QHash<int, QStringList> m_recenti;
    QList<int> m_ordine;        // indexes in m_recenti, oldest first
};
bool leggiTesto(const QString& testate, const QString& righe, std::unique_ptr<TestoReport>& report, QString& errore);
// Into a PDF file, page by page, put in place of the previous one only when
// whole; the number of pages drawn, or -1 with the reason in errore.
int testoPdf(const QString& file, TestoReport& report, QString& errore);
// Preview with print, titled as the caller asked (real display only); pages
// are drawn as they come into view.
void testoAnteprima(const QString& titolo, TestoReport& report);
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
