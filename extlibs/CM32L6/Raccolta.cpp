/*
 * Spools packed pages to a temporary file and reads them back by index, keeping up to sixteen
 * recently read pages, dropped in the order they were first read.
 */
#include "Raccolta.h"
#include "fw/platform/Cartelle.h"
#include "Intero.h"
#include <QDir>

namespace cm32l6 {

namespace {
constexpr int Tenute = 16;   // a screenful of small pages, and some
}

Raccolta::Raccolta() : m_file(QDir::tempPath() + QStringLiteral("/CM32L6-XXXXXX.spool"))
{
    m_file.open();
}

bool Raccolta::aggiungi(const Pagina& pagina)
{
    const QByteArray dati = impacchetta(pagina);
    // A page counts only once it is fully written and flushed. On failure the index is left as it
    // was, so the next page is written over the broken bytes.
    if (!m_file.seek(m_fine) || m_file.write(dati) != dati.size() || !m_file.flush()) return false;
    m_inizio.push_back(m_fine);
    m_fine += dati.size();
    return true;
}

QString Raccolta::errore() const
{
    return intero::impossibileScrivere(m_file.fileName().isEmpty() ? m_file.fileTemplate() : m_file.fileName(),
                                      fw::platform::motivoFile(m_file));
}

Pagina Raccolta::pagina(int indice)
{
    if (indice < 0 || indice >= pagine()) return m_vuota;
    // A kept page is returned without moving it in m_ordine, so the page dropped is the one read
    // first, not the one used least lately.
    if (auto it = m_tenute.constFind(indice); it != m_tenute.constEnd()) return *it;
    const qint64 da = m_inizio[size_t(indice)];
    // A page ends where the next one starts; the last one ends at m_fine.
    const qint64 a = size_t(indice) + 1 < m_inizio.size() ? m_inizio[size_t(indice) + 1] : m_fine;
    if (!m_file.seek(da)) return m_vuota;
    const Pagina p = spacchetta(m_file.read(a - da));
    if (m_ordine.size() >= Tenute) m_tenute.remove(m_ordine.takeFirst());
    m_ordine << indice;
    m_tenute.insert(indice, p);
    return p;
}

} // namespace cm32l6
