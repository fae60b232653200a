#pragma once
// Export of an answer to a text file (separated or fixed-width columns) and
// the plain text of a rich-text memo.
#include <QList>
#include <QString>
#include <functional>

namespace fw {
class DataSet;
}

struct OpzioniEsportaTesto {
    QString separatore = QStringLiteral(";");
    bool lunghezzaFissa = false;
    bool memoEstesi = false;              // memo and blob fields exported whole
    bool rtfInChiaro = false;             // ... and turned from rich text to plain text first
    std::function<int(int)> raggruppamento;   // grouping type of a field index (0 when unset)
    // Shown columns as (field index, display width) in display order; empty:
    // the visible fields in field order with their display width.
    QList<std::pair<int, int>> colonne;
};

// Visible fields in field order: a heading line of field names, then one line
// per record, CR LF ends, Windows-1252. The file is replaced only when written
// whole. False with a reason in errore when it cannot be written; false with
// annullata set when the person stopped it (the file then stays as it was).
bool EsportaRispostaTesto(fw::DataSet& risposta, const QString& nomeFile, const OpzioniEsportaTesto& opzioni,
                          QString* errore = nullptr, bool* annullata = nullptr);

// Plain text of a rich-text memo: control words and destination groups
// dropped, \'hh decoded as Windows-1252, \par and \line as line breaks.
// Text that is not rich text comes back unchanged.
QString EsportaRTFInChiaro(const QString& testo);
