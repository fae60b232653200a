#pragma once
// Writes a list's pages into a PDF as they come, each page's content straight
// to the file: the fonts are the PDF's standard ones, each font set in the
// one of its kind (Courier for fixed pitch, Times for serif, Helvetica for
// the rest), so that a print of thousands of pages is written at the pace it
// is laid out and memory keeps only where each object starts.
#include "Impaginazione.h"
#include <vector>

class QIODevice;

namespace cm32l6 {

// The project with every font replaced by the one the layout measures its
// standard font in (Arial, Times New Roman, Courier New): what is laid out
// for the PDF is measured as it is set.
Progetto caratteriPdf(Progetto p);

class ScrittorePdf {
public:
    // The page in thousandths of a millimetre.
    ScrittorePdf(QIODevice* file, const QSizeF& foglio, const QString& titolo);
    bool pagina(const Pagina& p);
    // Writes what ends the file; false when anything could not be written.
    bool fine();
    int pagine() const { return int(m_pagine.size()); }

private:
    int nuovoOggetto();
    bool scrivi(const QByteArray& b);

    QIODevice* m_file;
    QSizeF m_foglio;
    QString m_titolo;
    qint64 m_posizione = 0;
    std::vector<qint64> m_inizio;   // of each object, from object 1
    std::vector<int> m_pagine;      // object of each page
    bool m_guasto = false;
};

} // namespace cm32l6
