#pragma once
// The pages of a print kept for its preview: each page packed into a
// temporary file as it is closed, with its place in an index, and the last
// few pages drawn kept at hand. Memory holds the index only, whatever the
// length of the print; the file goes when the collection does.
#include "Impaginazione.h"
#include <QHash>
#include <QTemporaryFile>
#include <vector>

namespace cm32l6 {

class Raccolta {
public:
    Raccolta();
    bool aperta() const { return m_file.isOpen(); }
    // False when the page could not be written.
    bool aggiungi(const Pagina& pagina);
    // Why the file could not be made or written, with its path.
    QString errore() const;
    int pagine() const { return int(m_inizio.size()); }
    // Page `indice` (from 0); an empty page when it cannot be read.
    Pagina pagina(int indice);

private:
    QTemporaryFile m_file;
    std::vector<qint64> m_inizio;   // where each page starts in the file
    qint64 m_fine = 0;
    QHash<int, Pagina> m_tenute;
    QList<int> m_ordine;            // of the pages kept, oldest first
    Pagina m_vuota;
};

} // namespace cm32l6
