#pragma once
// Lays a list out as it is printed: a page opens with its text objects and
// the table's heading line; each record adds the table lines whose condition
// holds, or finds the page full. Lengths are thousandths of a millimetre.
#include "Adattamento.h"
#include "Progetto.h"
#include <QList>
#include <QPageLayout>
#include <QPainter>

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

// The open page's objects are laid out as records arrive; each page, once
// closed, goes to `chiusa` and is forgotten here.
class Impaginazione {
public:
    // The project's tables are fitted to its page first (see Adattamento.h).
    explicit Impaginazione(const Progetto& progetto);

    // Each page as it is closed, with its number from 1.
    std::function<void(const Pagina&, int)> chiusa;

    // Closes the open page, if any, and opens the next one.
    void nuovaPagina(const Cerca& variabili);
    // False when the page is full. Nothing was added then, unless a line
    // that may grow (a memo) does not fit the rest of the page: what fits is
    // added, and the next call, on the next page, goes on with the rest.
    bool righe(const Cerca& campi);
    // Closes the open page, if any.
    void chiudi();
    int numeroPagine() const { return m_numero; }
    const Progetto& progetto() const { return m_progetto; }
    // What was done so that nothing is lost, for the preview's status; empty
    // when everything was printed as the project has it.
    QString avviso() const;

private:
    // A table line laid out from the top at 0: its cells, each with the line
    // of the line it is on, and the tops of those lines.
    struct Composta {
        QList<Elemento> celle;
        QList<int> fascia;
        QList<double> cima;
        double ridotto = 0;   // smallest size a cell was set in (0: none)
        int spezzati = 0;
        double altezza() const { return cima.last() - cima.first(); }
    };
    Composta componi(const RigaTabella& r, const Tabella& t, const Cerca& cerca) const;
    // Puts the line at y on the open page; its height.
    double colloca(Composta& c, const RigaTabella& r, const Tabella& t, double y);
    struct Scelta {
        const RigaTabella* riga;
        Composta composta;
    };
    // Splits a record's lines of one table so that the first part fits
    // `libero`: the line that crosses it is cut between the lines of its
    // texts. False when that line has no text of several lines to cut.
    static bool dividi(QList<Scelta>& qui, QList<Scelta>& resto, double libero);
    void conta(double ridotto, int spezzati);

    Progetto m_progetto;
    Pagina m_aperta;
    bool m_haAperta = false;
    int m_numero = 0;              // pages opened so far
    QList<double> m_y;             // next free height of each table on the open page
    QList<int> m_righeInPagina;    // data lines each table holds on the open page
    QList<QList<Scelta>> m_resto;  // of each table, what of a record goes on over the next page; empty: none
    QStringList m_adattato;        // what fitting the tables did
    double m_ridotto = 0;          // smallest size a text was set in to fit its column (0: none)
    int m_spezzati = 0;            // texts that went on over several lines to fit
};

// The page's size and orientation, without margins.
QPageLayout impaginazione(const Progetto& p);
// One page, onto a painter that counts in thousandths of a millimetre.
void disegnaPagina(QPainter& p, const Pagina& pagina);
// The lines of a text object or cell as they are set: each with the left end
// of its baseline and its width.
struct RigaPosta {
    QString testo;
    QPointF base;
    double larghezza = 0;
};
QList<RigaPosta> righePoste(const Elemento& e);
// True when the lines reach out of the cell (cut at its edges).
bool sporgente(const Elemento& e, const QList<RigaPosta>& righe);
// The width of a one-line text in a font, in thousandths of a millimetre.
double larghezzaTesto(const Carattere& c, const QString& testo);
// A page as the spool keeps it, and back.
QByteArray impacchetta(const Pagina& pagina);
Pagina spacchetta(const QByteArray& dati);

} // namespace cm32l6
