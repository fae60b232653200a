#include "FineStampa.h"
#include <QFile>
#include <QPainter>
#include <QPrinter>

void fineStampa(QPainter& p, QPrinter& stampante, bool annullata)
{
    if (!annullata) {
        p.end();
        return;
    }
    const QString file = stampante.outputFileName();
    stampante.abort();
    if (p.isActive()) p.end();
    if (!file.isEmpty()) QFile::remove(file);
}
