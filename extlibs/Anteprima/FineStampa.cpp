/*
 * Runs a print: the printer dialog, then the caller's drawing with a progress box it reports to
 * after each page, then the end of the job, which keeps a finished job and removes the file of a
 * stopped one.
 */
#include "FineStampa.h"
#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>

void fineStampa(QPainter& p, QPrinter& stampante, bool annullata)
{
    if (!annullata) {
        p.end();
        return;
    }
    const QString file = stampante.outputFileName();
    stampante.abort();
    // The painter ends before the file is removed, so its last write cannot bring the file back.
    if (p.isActive()) p.end();
    if (!file.isEmpty()) QFile::remove(file);
}

void stampaPagine(QWidget* padre, QPrinter& stampante, int pagine,
                  const std::function<void(QPainter&, const Avanti& avanti)>& disegna)
{
    QPrintDialog scelta(&stampante, padre);
    scelta.setWindowTitle(QStringLiteral("Stampa"));
    if (scelta.exec() != QDialog::Accepted) return;
    QProgressDialog avanzamento(QStringLiteral("Stampa in corso..."), QStringLiteral("Annulla"), 0, pagine, padre);
    avanzamento.setWindowModality(Qt::WindowModal);
    avanzamento.setMinimumDuration(500);
    QPainter p;
    if (!p.begin(&stampante)) return;
    bool annullata = false;
    disegna(p, [&](int n) {
        avanzamento.setValue(n);
        // The last answer decides: once Annulla was pressed, the drawing stops and the job is
        // discarded.
        annullata = avanzamento.wasCanceled();
        return !annullata;
    });
    fineStampa(p, stampante, annullata);
}
