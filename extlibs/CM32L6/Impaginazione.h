#pragma once
// Lays a list out as it is printed: a page opens with its text objects and
// the table's heading line; each record adds the table lines whose condition
// holds, or finds the page full. The pages are drawn into a PDF or a print
// preview. Lengths are thousandths of a millimetre.
#include "Adattamento.h"
#include "Progetto.h"
#include <QList>
#include <QPainter>

class QPagedPaintDevice;
class QWidget;

namespace cm32l6 {

using Cerca = std::function<std::optional<Valore>(const QString&)>;

struct Elemento {
    QRectF cella;         // framed when cornice
    QRectF area;          // the text's room inside it
    QString testo;
    Carattere carattere;
    int allineamento = 0;
    bool aCapo = false;
    bool cornice = false;
    bool spezza = false;  // too long even at the smallest size: wraps anywhere
};

struct Pagina {
    QList<Elemento> elementi;
};

class Impaginazione {
public:
    // The project's tables are fitted to its page first (see Adattamento.h).
    explicit Impaginazione(const Progetto& progetto);

    // Closes the open page, if any, and opens the next one.
    void nuovaPagina(const Cerca& variabili);
    // False when the page is full: nothing was added.
    bool righe(const Cerca& campi);
    int numeroPagine() const { return int(m_pagine.size()); }
    const QList<Pagina>& pagine() const { return m_pagine; }
    const Progetto& progetto() const { return m_progetto; }
    // What was done so that nothing is lost, for the preview's status; empty
    // when everything was printed as the project has it.
    QString avviso() const;

    // Into a PDF file (replacing it); false when it cannot be written.
    bool pdf(const QString& file, const QString& titolo) const;
    // Print preview with print and save (needs a display).
    void anteprima(const QString& titolo, QWidget* padre) const;

private:
    double riga(const RigaTabella& r, const Tabella& t, double y, const Cerca& cerca, QList<Elemento>* out);
    void stringi(Elemento& e, bool conta);
    void disegna(QPainter& p, QPagedPaintDevice& device) const;

    Progetto m_progetto;
    QList<Pagina> m_pagine;
    QList<double> m_y;             // next free height of each table on the open page
    QList<int> m_righeInPagina;    // data lines each table holds on the open page
    QStringList m_adattato;        // what fitting the tables did
    double m_ridotto = 0;          // smallest size a text was set in to fit its column (0: none)
    int m_spezzati = 0;            // texts that went on over several lines to fit
};

} // namespace cm32l6
