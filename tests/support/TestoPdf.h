#pragma once
// The text of a PDF as pdftotext reads it (layout kept).
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

inline QString testoPdf(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Lines of each page, blanks folded; empty lines and empty pages left out.
inline QList<QStringList> pagineTestoPdf(const QString& file)
{
    QList<QStringList> pagine;
    for (const QString& pg : testoPdf(file).split(QLatin1Char('\f'))) {
        QStringList righe;
        for (const QString& r : pg.split(QLatin1Char('\n')))
            if (!r.simplified().isEmpty()) righe << r.simplified();
        if (!righe.isEmpty()) pagine << righe;
    }
    return pagine;
}

} // namespace testsupport
