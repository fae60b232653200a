#pragma once
// One print of a job, from LlPrintWithBoxStart to LlPreviewDeleteFiles. The
// pages are laid out as the records come and leave memory once closed:
// without a display each is drawn at once into the PDF (see Uscita.h: a
// partial file put in its place only when the preview is asked for); with
// one each goes to the spool, and the preview window opens as soon as page
// 1 is complete, growing while the rest is laid out.
//
// Meanwhile a box shows the caller's title, text and percent with
// "Annulla", and the engine's calls let the windows repaint at least every
// tenth of a second. After "Annulla" (or the preview closed while pages are
// still coming) LlPrint, LlPrintFields and LlPrintFieldsEnd answer CANCELLED,
// nothing is kept and the preview shows nothing. When a page cannot be
// written (a full disk) the call that closed it and every later one answer
// OUTPUT_FAILED, with the path and the system's reason in errore(), and
// nothing written is kept either.
#include "Impaginazione.h"
#include <QElapsedTimer>
#include <QPointer>
#include <memory>

class QWidget;

namespace cm32l6 {

class Avanzamento;
class FinestraAnteprima;
class Raccolta;
class ScrittorePdf;
class Uscita;

class Stampa {
public:
    // cartella: where the PDF goes without a display.
    Stampa(const Progetto& progetto, bool schermo, const QString& cartella, const QString& titoloBox, QWidget* finestra);
    ~Stampa();
    Stampa(const Stampa&) = delete;
    Stampa& operator=(const Stampa&) = delete;

    // 0, or OUTPUT_FAILED when the pages have nowhere to go.
    int32_t avvia();
    // Why the output failed: "Impossibile scrivere <path>: <reason>".
    QString errore() const { return m_errore; }
    int32_t pagina(const Cerca& variabili);   // LlPrint
    int32_t righe(const Cerca& campi);        // LlPrintFields
    int32_t fineTabella();                    // LlPrintFieldsEnd
    void testoBox(const QString& testo, int percento);
    int32_t fine();                           // LlPrintEnd
    // LlPreviewDisplay: the PDF named `nome` in place, or the window until closed.
    int32_t mostra(const QString& nome, QWidget* finestra);
    bool stampando() const { return !m_finita; }
    const Progetto& progetto() const { return m_impaginazione.progetto(); }

private:
    void chiusa(const Pagina& pagina, int numero);
    // The preview window over the spool, not shown yet.
    void creaAnteprima();
    // Lets the windows repaint and notes "Annulla"; true when the print goes on.
    bool vivo();
    void annulla();
    // The output failed: the print stops as after "Annulla", answering OUTPUT_FAILED.
    void guasto(const QString& errore);
    void smonta();
    // OUTPUT_FAILED, CANCELLED after "Annulla", BAD_JOB once ended, else 0: the print takes more.
    int32_t fermata() const;

    Impaginazione m_impaginazione;
    const bool m_schermo;
    const QString m_cartella;
    QWidget* m_finestra;
    std::unique_ptr<Uscita> m_uscita;   // the PDF being written
    std::unique_ptr<ScrittorePdf> m_pdf;
    std::unique_ptr<Raccolta> m_raccolta;
    QPointer<Avanzamento> m_box;
    QPointer<FinestraAnteprima> m_anteprima;
    QElapsedTimer m_orologio;
    bool m_annullata = false;
    bool m_finita = false;
    bool m_guasto = false;   // a page could not be written
    QString m_errore;
};

} // namespace cm32l6
