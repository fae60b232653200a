// Damaged or unusable input met by the built program against a company
// database on a Firebird server: the start-up file, web-order files, the
// company database's path and a read-only company database.
#include "ServerFixture.h"

using namespace ricezione;

namespace {

// Each case gets its own program folder from aggiungiCopia. The shared company database and inbox
// are checked with the helpers below.
class RunFileErrati : public RicezioneServer {
protected:
    // The company recorded for user 1 in the folder's user database. Every case expects it still
    // to be DEMO.
    QString dittaUtente(const CartellaProgramma& c) const { return uno(c.fileUser, QStringLiteral("SELECT DITTA FROM UTENTI WHERE CODICE=1")); }
    // Number of ORDC rows carrying a web number, kept as text for direct comparison before and
    // after a run.
    QString ordiniWeb() const { return uno(ditta, QStringLiteral("SELECT COUNT(*) FROM ORDC WHERE RIFNUMWEB IS NOT NULL")); }
};

} // namespace

TEST_F(RunFileErrati, ParametriIniVuotoBinarioIncompletoOLungo)
{
    // 1 << 20 is 1048576 bytes of 'x'. It is used both as an overlong line and as an overlong
    // company code.
    const QByteArray lunga(1 << 20, 'x');
    struct Caso {
        const char* nome;
        std::optional<QByteArray> testo;   // none: no file
        const char* riquadro;              // nullptr: the run goes through
        // Company expected for user 1 after the run. It is DEMO in every case, so neither a broken
        // file nor a failed switch changes it.
        const char* dittaDopo;
    } casi[] = {
        {"mancante", std::nullopt, "File PARAMETRI.INI non esistente!", "DEMO"},
        {"vuoto", QByteArray(), "File PARAMETRI.INI non correttamente configurato!", "DEMO"},
        {"binario", QByteArray("\x00\xff\xfe\x01UTENT\x00" "E=1\r\n\x80\x90" "DITT", 21) + QByteArray(4096, '\xb4'),
         "File PARAMETRI.INI non correttamente configurato!", "DEMO"},
        {"senza DITTA", QByteArray("UTENTE=1\r\n"), "File PARAMETRI.INI non correttamente configurato!", "DEMO"},
        {"senza UTENTE", QByteArray("DITTA=DEMO\r\n"), "File PARAMETRI.INI non correttamente configurato!", "DEMO"},
        {"riga lunghissima", lunga + "\r\nUTENTE=1\r\nDITTA=DEMO\r\n" + lunga, nullptr, "DEMO"},
        // A company code longer than the column: the switch fails as a whole.
        {"ditta lunghissima", "UTENTE=1\r\nDITTA=" + lunga + "\r\n", "Errore interno: impossibile effettuare il cambio ditta. Riprovare", "DEMO"},
    };
    for (const Caso& caso : casi) {
        SCOPED_TRACE(caso.nome);
        // Copies accumulate in copie. So 8000 + copie.size() gives each case a new order number,
        // starting at 8001.
        const CartellaProgramma& c = aggiungiCopia();
        // Removes the file so the "mancante" case has none; the other cases write their own text.
        QFile::remove(c.file(QStringLiteral("PARAMETRI.INI")));
        if (caso.testo) c.scriviParametri(*caso.testo);
        metteOrdine(8000 + qint64(copie.size()), QStringLiteral("C001"), {{QStringLiteral("ART001"), 1}});
        const QString ordiniPrima = ordiniWeb();
        // Snapshot so a stopped run can be shown to have left the lock untouched.
        const QString semaforoPrima = semaforo();

        QString uscita;
        // A run stopped by its start-up file or the company switch failed.
        ASSERT_EQ(avvia(c, uscita), caso.riquadro ? 1 : 0) << uscita.toStdString();
        EXPECT_EQ(riquadri(uscita), caso.riquadro ? QStringList{QString::fromUtf8(caso.riquadro)} : QStringList()) << uscita.toStdString();
        EXPECT_EQ(dittaUtente(c), QLatin1String(caso.dittaDopo));
        if (caso.riquadro) {
            // Stopped before the company database: nothing imported, no lock taken.
            EXPECT_EQ(ordiniWeb(), ordiniPrima);
            // The order file is still waiting in the inbox.
            EXPECT_EQ(file("Arrivo"), 1);
            EXPECT_EQ(semaforo(), semaforoPrima);
        } else {
            EXPECT_EQ(ordiniWeb().toInt(), ordiniPrima.toInt() + 1);
            EXPECT_EQ(file("Arrivo"), 0);
            EXPECT_EQ(semaforo(), QStringLiteral("0"));
            // After a successful run the inbox is rebuilt empty, subfolders included.
            QDir(arrivo()).removeRecursively();
            QDir().mkpath(arrivo());
        }
        // Removes any leftover file, so the next case starts with only its own order.
        for (const QString& f : QDir(arrivo()).entryList(QDir::Files)) QFile::remove(arrivo() + QLatin1Char('/') + f);
    }
}

TEST_F(RunFileErrati, FileDiOrdiniGuastiScartatiConIlMotivoGliAltriImportati)
{
    const CartellaProgramma& c = aggiungiCopia();
    const QByteArray buono = ordineJson(7001, QStringLiteral("C001"), {{QStringLiteral("ART001"), 2}});
    // One damaged file, written under its own name, with the reason its sidecar file must start
    // with.
    struct Guasto {
        const char* file;
        QByteArray testo;
        const char* motivo;   // start of the reason file
    } guasti[] = {
        {"a-non-json.json", "Ordine 7002 del 3 marzo, cliente C001", "JSON non valido"},
        {"b-troncato.json", buono.left(buono.size() / 2), "JSON non valido"},
        {"c-vuoto.json", QByteArray(), "JSON non valido"},
        {"d-numero-testo.json", QByteArray(buono).replace("7001", "\"7004\""), "\"numero\" deve essere un intero"},
        {"e-quantita-testo.json", ordineJson(7005, QStringLiteral("C001"), {{QStringLiteral("ART001"), 2}}).replace("\"quantita\":2", "\"quantita\":\"2\""),
         "riga 1: \"quantita\" deve essere un numero"},
        {"f-righe-oggetto.json", "{\"numero\":7006,\"data\":\"2026-03-03T10:00:00\",\"cliente\":\"C001\",\"righe\":{}}",
         "\"righe\" deve essere un elenco"},
        {"g-elenco.json", "[1,2,3]", "JSON non valido"},
    };
    // The damaged files sort before the two good ones, h and i, so the run must get past every
    // rejection to reach them.
    for (const Guasto& g : guasti) scriviFile(arrivo() + QLatin1Char('/') + QLatin1String(g.file), g.testo);
    scriviFile(arrivo() + QStringLiteral("/h-buono.json"), buono);
    scriviFile(arrivo() + QStringLiteral("/i-buono.json"), ordineJson(7007, QStringLiteral("C002"), {{QStringLiteral("ART002"), 1}}));

    QString uscita;
    // Rejected files do not make the run fail: exit code 0 and no box.
    ASSERT_EQ(avvia(c, uscita), 0) << uscita.toStdString();
    EXPECT_EQ(riquadri(uscita), QStringList()) << uscita.toStdString();
    for (const Guasto& g : guasti) {
        SCOPED_TRACE(g.file);
        // Each damaged file is moved to Scartati beside "<name>.motivo.txt", and only the start of
        // that reason text is compared.
        EXPECT_TRUE(QFile::exists(inbox + QStringLiteral("/Scartati/") + QLatin1String(g.file)));
        EXPECT_TRUE(leggiFile(inbox + QStringLiteral("/Scartati/") + QLatin1String(g.file) + QStringLiteral(".motivo.txt"))
                        .startsWith(QString::fromUtf8(g.motivo)));
    }
    EXPECT_EQ(file("Arrivo"), 0);
    // Only the two good files end up in Importati.
    EXPECT_EQ(file("Importati"), 2);
    // The good ones imported, printed and committed; nothing of the others.
    EXPECT_EQ(righe(ditta, QStringLiteral("SELECT RIFNUMWEB, STAMPATO, (SELECT COUNT(*) FROM MOVORD M WHERE M.RIFIDDOC = O.ID) "
                                          "FROM ORDC O WHERE RIFNUMWEB > 7000 ORDER BY RIFNUMWEB")),
              (QStringList{QStringLiteral("7001|1|1"), QStringLiteral("7007|1|1")}));
    // The lock row is released after the run.
    EXPECT_EQ(semaforo(), QStringLiteral("0"));
}

TEST_F(RunFileErrati, ArchivioInesistente)
{
    const CartellaProgramma& c = aggiungiCopia();
    const QString assente = temp->file(QStringLiteral("non-esiste/archivio.fdb"));
    // Points the user's company path at a file inside a folder that does not exist, in the form
    // server->nome gives.
    esegui(c.fileUser, {QStringLiteral("UPDATE TABQUINDAL SET VALORE='%1' WHERE PARAMETRO='Archivio'").arg(server->nome(assente))});
    metteOrdine(7101, QStringLiteral("C001"), {{QStringLiteral("ART001"), 1}});

    QString uscita;
    // Other boxes may come first, so only the last one is checked.
    ASSERT_EQ(avvia(c, uscita), 1) << uscita.toStdString();
    const QStringList r = riquadri(uscita);
    ASSERT_FALSE(r.isEmpty()) << uscita.toStdString();
    EXPECT_EQ(r.last(), QStringLiteral("Errore apertura archivio")) << uscita.toStdString();
    // The failed open must create neither the database file nor its folder.
    EXPECT_FALSE(QFileInfo::exists(assente));
    EXPECT_FALSE(QFileInfo::exists(temp->file(QStringLiteral("non-esiste"))));
    EXPECT_EQ(file("Arrivo"), 1);
    // An empty string means no lock row exists at all.
    EXPECT_EQ(semaforo(), QString());
}

TEST_F(RunFileErrati, ArchivioDiSolaLettura)
{
    const CartellaProgramma& c = aggiungiCopia();
    metteOrdine(7201, QStringLiteral("C001"), {{QStringLiteral("ART001"), 1}});
    const QString ordiniPrima = ordiniWeb();
    QProcess gfix;
    // Switches the shared company database to read-only before the run.
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-mode"), QStringLiteral("read_only"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                        QStringLiteral("-password"), QStringLiteral("plumtrail"), ditta});
    ASSERT_TRUE(gfix.waitForFinished(60000));
    // Stops here if the switch failed, showing the tool's error output.
    ASSERT_EQ(gfix.exitCode(), 0) << gfix.readAllStandardError().toStdString();

    QString uscita;
    ASSERT_EQ(avvia(c, uscita), 1) << uscita.toStdString();
    EXPECT_EQ(riquadri(uscita), QStringList{QStringLiteral("L'archivio della ditta è in sola lettura: impossibile ricevere gli ordini web")})
        << uscita.toStdString();
    // No errore.sql is left in the program folder.
    EXPECT_FALSE(QFile::exists(c.file(QStringLiteral("errore.sql"))));
    EXPECT_EQ(ordiniWeb(), ordiniPrima);
    EXPECT_EQ(file("Arrivo"), 1);
    // The read-only database gets no lock row.
    EXPECT_EQ(semaforo(), QString());
}
