#pragma once
// SQL held as lines of text, one clause per line (the original's string
// list). Changing it notifies the owner so a query can close itself.
#include <QString>
#include <QStringList>
#include <functional>

namespace fw {

class SqlText {
public:
    SqlText& add(const QString& line) { m_lines.append(line); changed(); return *this; }
    SqlText& operator<<(const QString& line) { return add(line); }
    void clear() { m_lines.clear(); changed(); }
    void setText(const QString& text);            // split on line ends
    void setLines(const QStringList& lines) { m_lines = lines; changed(); }
    QString text() const;                         // lines joined with CR LF, each line ended
    const QStringList& lines() const { return m_lines; }
    int count() const { return m_lines.size(); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    QString operator[](int i) const { return m_lines.value(i); }
    void setLine(int i, const QString& s) { m_lines[i] = s; changed(); }
    // Writes the text to a file (Windows-1252, CR LF), replacing it.
    bool saveToFile(const QString& path) const;
    std::function<void()> onChange;
private:
    void changed() { if (onChange) onChange(); }
    QStringList m_lines;
};

} // namespace fw
