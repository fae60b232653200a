#pragma once
// Shared by the stand-in libraries that work inside the reception run.
//
// traccia: appends one line to "<library>Journal.txt" beside the library:
//   t=<CLOCK_MONOTONIC in ns, one clock for every process of the machine>
//   pid=<process>  then the caller's "key=value" fields; TAB between fields.
// Tests read it to see which process called what, and when.
//
// pausa: when ORDINIWEB_PAUSA names this point ("VelkoElab", "StCb"), the
// library writes its process id to the file ORDINIWEB_PAUSA_FILE and waits
// there (at most 60 seconds, less when that file is removed) so that a test
// can stop the run at that point.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <ctime>
#include <unistd.h>

namespace traccia {

inline QByteArray tempoMonotono()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return QByteArray::number(qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
}

inline void scrivi(const QString& cartella, const char* libreria, const QStringList& campi)
{
    QFile f(cartella + QLatin1Char('/') + QLatin1String(libreria) + QStringLiteral("Journal.txt"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    QByteArray riga = "t=" + tempoMonotono() + "\tpid=" + QByteArray::number(qint64(getpid()));
    for (const QString& c : campi) {
        QString v = c;
        v.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        riga += '\t' + v.toUtf8();
    }
    // One write per line: lines of several processes never mix.
    f.write(riga + '\n');
}

inline void pausa(const char* punto)
{
    if (qgetenv("ORDINIWEB_PAUSA") != punto) return;
    const QString segnale = qEnvironmentVariable("ORDINIWEB_PAUSA_FILE");
    if (segnale.isEmpty()) return;
    {
        QFile f(segnale);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(QByteArray::number(qint64(getpid())));
    }
    for (int i = 0; i < 600 && QFile::exists(segnale); ++i) usleep(100 * 1000);
}

} // namespace traccia
