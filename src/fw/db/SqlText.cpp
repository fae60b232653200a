/*
 * Turns the line list into one text and back. saveToFile writes that text as Windows-1252 and
 * reports only whether the file could be opened.
 */
#include "fw/db/SqlText.h"
#include "fw/platform/Win1252.h"
#include <QFile>
#include <QRegularExpression>

namespace fw {

void SqlText::setText(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = t.split(QLatin1Char('\n'));
    // A final line end leaves one empty last piece, and only that one is dropped, so "A\nB\n"
    // gives two lines.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty()) m_lines.removeLast();
    changed();
}

QString SqlText::text() const
{
    QString s;
    for (const QString& l : m_lines) {
        s += l;
        s += QStringLiteral("\r\n");
    }
    return s;
}

bool SqlText::saveToFile(const QString& path) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(toWin1252(text()));
    return true;
}

} // namespace fw
