#pragma once
// Program folders that share one company database on a private Firebird
// server, each with its own user database, the built program and the
// stand-in libraries; their "OrdiniWeb" folder is one shared inbox.
#include "RunFixture.h"
#include "ServerFirebird.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace ricezione {

// One line of a stand-in's journal: its monotonic time, process and fields.
struct VoceTraccia {
    qint64 t = 0;
    qint64 pid = 0;
    QMap<QString, QString> campi;
};

inline QList<VoceTraccia> leggiTraccia(const QString& file)
{
    QList<VoceTraccia> out;
    const QStringList righe = leggiFile(file).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& r : righe) {
        VoceTraccia v;
        for (const QString& c : r.split(QLatin1Char('\t'))) {
            const int eq = c.indexOf(QLatin1Char('='));
            if (eq > 0) v.campi.insert(c.left(eq), c.mid(eq + 1));
        }
        v.t = v.campi.value(QStringLiteral("t")).toLongLong();
        v.pid = v.campi.value(QStringLiteral("pid")).toLongLong();
        out << v;
    }
    return out;
}

class RicezioneServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::ensureApp();
        server = std::make_unique<testsupport::ServerFirebird>();
        ASSERT_TRUE(server->avviato()) << server->errore().toStdString();
        temp = std::make_unique<testsupport::TempFolder>();
        fileDitta = temp->file(QStringLiteral("archivio.fdb"));
        // Made with the embedded engine, then only reached through the server.
        testsupport::createDatabase(fileDitta, {QStringLiteral("company_db.sql"), QStringLiteral("demo_data.sql")});
        ditta = server->nome(fileDitta);
        inbox = temp->file(QStringLiteral("OrdiniWeb"));
        QDir().mkpath(inbox + QStringLiteral("/Arrivo"));
    }
    void TearDown() override
    {
        copie.clear();
        server.reset();   // stopped by its process id
        temp.reset();
    }

    // Program folder k, ready to run against the shared company database.
    const CartellaProgramma& aggiungiCopia()
    {
        auto c = std::make_unique<CartellaProgramma>(temp->file(QStringLiteral("programma%1").arg(copie.size() + 1)));
        c->creaDatabaseUtenti(ditta);
        c->scriviParametri("UTENTE=1\r\nDITTA=DEMO\r\n");
        c->copiaLibrerie();
        c->preparaProgramma();
        EXPECT_TRUE(QFile::link(inbox, c->file(QStringLiteral("OrdiniWeb"))));
        copie.push_back(std::move(c));
        return *copie.back();
    }
    QString arrivo() const { return inbox + QStringLiteral("/Arrivo"); }
    void metteOrdine(qint64 numero, const QString& cliente, const QList<QPair<QString, double>>& articoli) const
    {
        scriviFile(arrivo() + QStringLiteral("/ordine-%1.json").arg(numero), ordineJson(numero, cliente, articoli));
    }
    int file(const char* cartella, const char* filtro = "*.json") const
    {
        return QDir(inbox + QLatin1Char('/') + QLatin1String(cartella)).entryList({QLatin1String(filtro)}, QDir::Files).size();
    }

    // Every journal line of one stand-in, over all program folders.
    QList<VoceTraccia> traccia(const char* libreria) const
    {
        QList<VoceTraccia> out;
        for (const auto& c : copie) out << leggiTraccia(c->file(QLatin1String(libreria) + QStringLiteral("Journal.txt")));
        return out;
    }
    // Calls of the print library that printed, over all program folders.
    int stampe() const
    {
        int n = 0;
        for (const auto& c : copie)
            n += int(leggiFile(c->file(QStringLiteral("StCbJournal.txt"))).count(QStringLiteral("\tazione=Stampa\tesito=1")));
        return n;
    }
    QString semaforo() const
    {
        return righe(ditta, QStringLiteral("SELECT STATO FROM SEMAFORI WHERE DLL='VelkoWeb.dll' AND OPERAZIONE='Scarica ordini'"))
            .join(QLatin1Char(','));
    }

    std::unique_ptr<testsupport::ServerFirebird> server;
    std::unique_ptr<testsupport::TempFolder> temp;
    QString fileDitta, ditta, inbox;
    std::vector<std::unique_ptr<CartellaProgramma>> copie;
};

} // namespace ricezione
