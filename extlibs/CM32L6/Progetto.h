#pragma once
// What the engine reads from a list project: the page, the layers, the table
// (heading line and data lines with their columns) and the text objects.
// Lengths are thousandths of a millimetre.
#include "Espressione.h"
#include <QColor>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace cm32l6 {

struct Carattere {
    QString nome = QStringLiteral("Arial");
    double punti = 10;
    bool grassetto = false, corsivo = false, sottolineato = false, barrato = false;
    QColor colore = Qt::black;
};

struct Colonna {
    double larghezza = 0;
    int allineamento = 0;   // 0 left, 1 centre, 2 right
    bool adatta = false;    // the text may wrap and make the line taller
    QMarginsF spazio;       // room around the text
    bool conCarattere = false;
    Carattere carattere;    // when conCarattere, else the table's
    Espressione testo;
};

// One kind of line of the table; printed for a record when its condition holds.
struct RigaTabella {
    QList<Colonna> colonne;
    Espressione condizione;
};

struct Oggetto {
    QRectF rect;
    Espressione condizione;
    int livello = 0;
};

struct Tabella : Oggetto {
    Carattere carattere;
    RigaTabella intestazione;
    QList<RigaTabella> righe;
};

struct Testo : Oggetto {
    QList<Espressione> righe;
    bool spaziOttimizzati = false;
};

struct Progetto {
    QString file;
    double larghezza = 210000, altezza = 297000;
    bool orizzontale = false;
    Carattere predefinito;
    QList<std::pair<int, Espressione>> livelli;   // layer id, condition
    QList<Tabella> tabelle;
    QList<Testo> testi;

    // 0, FILE_NOT_FOUND or BAD_PROJECT (with the reason in errore).
    int32_t leggi(const QString& percorso, QString* errore);
    // Names read by the table columns and the text objects.
    QStringList nomiUsati() const;
    bool livelloVisibile(int id, int pagina, const std::function<std::optional<Valore>(const QString&)>& cerca) const;
};

} // namespace cm32l6
