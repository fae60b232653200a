// Parameter text parsing and the reading of the print tables.
#include "fw/platform/Library.h"
#include "StCb.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Paths.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <exception>

namespace stcb {

QString Parametri::valore(const QString& nome) const
{
    for (const auto& t : tag)
        if (t.first == nome) return t.second;
    return QString();
}

bool Parametri::presente(const QString& nome) const
{
    for (const auto& t : tag)
        if (t.first == nome) return true;
    return false;
}

Parametri analizza(const QString& testo)
{
    Parametri p;
    const QString apre = QStringLiteral("<DGXForm>");
    const QString chiude = QStringLiteral("</DGXForm>");
    if (!testo.startsWith(apre) || !testo.endsWith(chiude) || testo.size() < apre.size() + chiude.size()) return p;
    const QString corpo = testo.mid(apre.size(), testo.size() - apre.size() - chiude.size());
    // Values are sent as they are: a segment ends at the first matching closing tag.
    static const QRegularExpression re(QStringLiteral("<([A-Za-z0-9_]+)>(.*?)</\\1>"),
                                       QRegularExpression::DotMatchesEverythingOption);
    qsizetype pos = 0;
    while (pos < corpo.size()) {
        const QRegularExpressionMatch m = re.match(corpo, pos, QRegularExpression::NormalMatch,
                                                   QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch()) return p;   // anything between segments makes the text invalid
        p.tag.append({m.captured(1), m.captured(2)});
        pos = m.capturedEnd();
    }
    p.valido = true;
    return p;
}

QString cartellaLibreria()
{
    return fw::platform::Library::folderOf(reinterpret_cast<const void*>(&cartellaLibreria));
}

namespace {

QString quoted(const QString& v)
{
    QString s = v;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString primoValore(fw::Database& db, const QStringList& righe)
{
    fw::Transaction tr(&db);
    QString v;
    {
        fw::Query q(&db, &tr);
        q.sql().setLines(righe);
        q.open();
        v = q.isEmpty() || q.field(0)->isNull() ? QString() : q.field(0)->asString();
        q.close();
    }
    if (tr.inTransaction()) tr.commit();
    return v;
}

// The user database beside the program -> the user's company -> its "Archivio".
QString databaseDitta(int utente, QString& errore)
{
    const QString fileUtenti = fw::platform::findCaseInsensitive(cartellaLibreria() + QStringLiteral("/user/user.fdb"));
    if (!QFileInfo::exists(fileUtenti)) {
        errore = QStringLiteral("database utenti non trovato: ") + fileUtenti;
        return QString();
    }
    fw::Database db(fileUtenti);
    db.connect();
    const QString ditta = primoValore(db, {QStringLiteral("SELECT DITTA FROM UTENTI WHERE CODICE=") + QString::number(utente)});
    QString archivio = primoValore(db, {QStringLiteral("SELECT VALORE FROM TABQUINDAL"),
                                        QStringLiteral("WHERE UTENTE=") + quoted(QString::number(utente)),
                                        QStringLiteral("AND INTESTAZIONE=") + quoted(ditta),
                                        QStringLiteral("AND PARAMETRO='Archivio'")});
    db.disconnect();
    if (archivio.isEmpty()) errore = QStringLiteral("archivio della ditta non impostato per l'utente ") + QString::number(utente);
    return fw::platform::toLocalPath(archivio);
}

QList<Riga> leggiTabella(fw::Database& db, fw::Transaction& tr, const QString& sql)
{
    QList<Riga> out;
    fw::Query q(&db, &tr);
    q.sql().add(sql);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        Riga r;
        for (int i = 0; i < q.fieldCount(); ++i)
            r.insert(q.field(i)->fieldName().trimmed(), q.field(i)->isNull() ? QString() : q.field(i)->asString());
        out.append(r);
    }
    q.close();
    return out;
}

bool nomeTabellaValido(const QString& n)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return re.match(n).hasMatch();
}

} // namespace

bool leggiOrdine(int utente, const QString& tabellaTestate, const QString& tabellaRighe, Ordine& ordine,
                 QString& errore)
{
    if (!nomeTabellaValido(tabellaTestate) || !nomeTabellaValido(tabellaRighe)) {
        errore = QStringLiteral("nome di tabella non valido");
        return false;
    }
    try {
        const QString archivio = databaseDitta(utente, errore);
        if (archivio.isEmpty()) return false;
        fw::Database db(archivio);
        db.connect();
        {
            fw::Transaction tr(&db);
            tr.params() << QStringLiteral("read_committed") << QStringLiteral("rec_version") << QStringLiteral("nowait")
                        << QStringLiteral("read");
            ordine.testate = leggiTabella(db, tr, QStringLiteral("SELECT * FROM ") + tabellaTestate + QStringLiteral(" ORDER BY NPAGINA"));
            ordine.righe = leggiTabella(db, tr, QStringLiteral("SELECT * FROM ") + tabellaRighe
                                                     + QStringLiteral(" ORDER BY NPAGINA, NRIGA"));
            if (tr.inTransaction()) tr.commit();
        }
        db.disconnect();
        return true;
    } catch (const std::exception& e) {
        errore = QString::fromLocal8Bit(e.what());
        return false;
    }
}

} // namespace stcb
