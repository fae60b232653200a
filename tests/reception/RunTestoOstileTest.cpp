// Texts that break careless SQL, through every value of the reception run
// and its start-up that reaches a statement, with the built program against
// a company database on a Firebird server.
#include "ServerFixture.h"
#include "fw/platform/Win1252.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ricezione;

namespace {

// The pieces of the corpus; each value below is made of them, cut to its column.
const QString kPezzi = QStringLiteral("L'\u00b4\u00e0\u00e8\u20ac\"--;/*\t*/ x\\");
QString corpo(int lunghezza, bool righe = false)
{
    QString s;
    const QString pezzo = righe ? kPezzi + QStringLiteral("\r\n") : kPezzi;
    while (s.size() < lunghezza) s += pezzo;
    s.truncate(lunghezza);
    while (!s.isEmpty() && s.back().isSpace()) s.back() = QLatin1Char('x');   // the import trims its texts
    return s;
}
QString letterale(const QString& v) { return QLatin1Char('\'') + QString(v).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

class RunTestoOstile : public RicezioneServer {};

} // namespace

TEST_F(RunTestoOstile, NessunaIstruzioneCambiaSensoETestiRiletti)
{
    const CartellaProgramma& c = aggiungiCopia();

    // Company code (PARAMETRI.INI and the user database), line, document
    // type, customer, archive folders and printer: each a piece of the corpus.
    const QString codiceDitta = QStringLiteral("D'\u00b4\u20ac\"--;/*\t x\\");            // 14, ends in "\"
    const QString linea = QStringLiteral("L'\u00b4\u20ac;--/*\\");                    // 10
    const QString tipo = QStringLiteral("T\"'\t;\u00e8");                             // 6
    const QString cliente = QStringLiteral("C'\u00b4\u20ac\"--;*");                    // 9: no "/" nor "\" (a folder name)
    const QString parziale = QStringLiteral("Ordini l'\u00b4\u20ac \"--;");
    const QString stampante = QStringLiteral("HP l'\u00b4 \"--;/* x\\");
    const QString base = temp->file(QStringLiteral("Archivio l'\u00b4\u20ac \"--;"));
    QDir().mkpath(base + QLatin1Char('/') + parziale);

    esegui(c.fileUser, {QStringLiteral("INSERT INTO TABQUINDAL (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                                       "SELECT UTENTE, %1, PARAMETRO, VALORE, PROGRESSIVO FROM TABQUINDAL WHERE INTESTAZIONE='DEMO'").arg(letterale(codiceDitta))});
    esegui(ditta, {
        QStringLiteral("INSERT INTO LINEE (NOME, DESCRIZIONE, NCIFRENUMDOC, ESTENSIONENUMERAZIONE, TIPODOCDEF) "
                       "VALUES (%1, %2, 4, NULL, %3)").arg(letterale(linea), letterale(corpo(40)), letterale(tipo)),
        QStringLiteral("INSERT INTO TIPIDOC (TIPODOCUMENTO, LINEA, DESCRIZIONE) VALUES (%1, %2, %3)")
            .arg(letterale(tipo), letterale(linea), letterale(corpo(40))),
        QStringLiteral("UPDATE TABX SET TESTO=%1 WHERE NOME='WEBLINEAORDINI' AND UTENTE='1'").arg(letterale(linea)),
        QStringLiteral("UPDATE TABX SET TESTO=%1 WHERE NOME='WEBTIPOORDINI' AND UTENTE='1'").arg(letterale(tipo)),
        QStringLiteral("INSERT INTO TABX (CODICE, NOME, TESTO, UTENTE) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'StampanteOrdC', %1, '1')")
            .arg(letterale(stampante)),
        QStringLiteral("UPDATE TABX SET TESTO='1' WHERE NOME='AbilitaGenPDFOrdC'"),
        QStringLiteral("UPDATE TABX SET TESTO=%1 WHERE NOME='PercorsoParPDFOrdC'").arg(letterale(parziale)),
        QStringLiteral("INSERT INTO PERCORSIBASE (ID, PERCORSO) VALUES (1, %1)").arg(letterale(base)),
        QStringLiteral("INSERT INTO CLIENTI (CODICE, RAGSOC, INDIRIZZO, CITTA, NAZIONE, INTESTATARIOFATTURA, CODICEPAGAMENTO) "
                       "SELECT %1, %2, %3, %4, NAZIONE, %1, CODICEPAGAMENTO FROM CLIENTI WHERE CODICE='C001'")
            .arg(letterale(cliente), letterale(corpo(64, true)), letterale(corpo(64)), letterale(corpo(32))),
    });
    c.scriviParametri("UTENTE=1\r\nDITTA=" + fw::toWin1252(codiceDitta) + "\r\n");

    // The web order: every text member full of the corpus, up to its size.
    QJsonObject dest{{QStringLiteral("ragioneSociale"), corpo(63)}, {QStringLiteral("indirizzo"), corpo(64, true)},
                     {QStringLiteral("cap"), corpo(10)}, {QStringLiteral("citta"), corpo(32)},
                     {QStringLiteral("provincia"), corpo(4)}, {QStringLiteral("nazione"), corpo(32)}};
    QJsonObject riga{{QStringLiteral("articolo"), corpo(20)}, {QStringLiteral("estensione"), corpo(3)},
                     {QStringLiteral("descrizione"), corpo(50, true)}, {QStringLiteral("udm"), corpo(4)},
                     {QStringLiteral("quantita"), 3}, {QStringLiteral("prezzo"), 2.5}};
    QJsonObject ordine{{QStringLiteral("numero"), 9001}, {QStringLiteral("data"), QStringLiteral("2026-03-03T10:00:00")},
                       {QStringLiteral("cliente"), cliente}, {QStringLiteral("vettore"), corpo(10)},
                       {QStringLiteral("note"), corpo(300, true)}, {QStringLiteral("destinazione"), dest},
                       {QStringLiteral("righe"), QJsonArray{riga}}};
    scriviFile(arrivo() + QStringLiteral("/ordine-9001.json"), QJsonDocument(ordine).toJson());

    QString uscita;
    ASSERT_EQ(avvia(c, uscita), 0) << uscita.toStdString();
    // Only the warning that the configured printer is not installed.
    EXPECT_EQ(riquadri(uscita), QStringList{QStringLiteral("Attenzione! E' stata impostata una stampante non valida.\r"
                                                           "Verrà utilizzata la stampante predefinita di sistema")})
        << uscita.toStdString();
    for (const char* dump : {"errore.sql", "Errore.sql", "Launcher.CambioDitta.sql"})
        EXPECT_FALSE(QFile::exists(c.file(QLatin1String(dump)))) << dump << ":\n" << leggiFile(c.file(QLatin1String(dump))).toStdString();

    // The company switch wrote the code as it is.
    EXPECT_EQ(uno(c.fileUser, QStringLiteral("SELECT DITTA FROM UTENTI WHERE CODICE=1")), codiceDitta);
    // The order was selected on the line and type, printed, committed.
    const QString id = uno(ditta, QStringLiteral("SELECT ID FROM ORDC WHERE RIFNUMWEB=9001"));
    ASSERT_FALSE(id.isEmpty()) << uscita.toStdString();
    EXPECT_EQ(uno(ditta, QStringLiteral("SELECT LINEA, TIPODOCUMENTO, CODICECLIENTE, STAMPATO FROM ORDC WHERE ID=") + id),
              QStringList({linea, tipo, cliente, QStringLiteral("1")}).join(QLatin1Char('|')));
    EXPECT_EQ(uno(ditta, QStringLiteral("SELECT COUNT(*) FROM MOVORD WHERE RIFIDDOC=") + id), QStringLiteral("1"));
    EXPECT_EQ(uno(ditta, QStringLiteral("SELECT NOTE FROM ORDC WHERE ID=") + id), corpo(300, true));
    EXPECT_EQ(uno(ditta, QStringLiteral("SELECT RAGSOCDEST FROM ORDC WHERE ID=") + id), corpo(63));
    EXPECT_EQ(uno(ditta, QStringLiteral("SELECT INDIRIZZODEST FROM ORDC WHERE ID=") + id), corpo(64, true));
    EXPECT_EQ(uno(ditta, QStringLiteral("SELECT DESCRIZIONE FROM RIGHEORDC WHERE CODICEDOCUMENTO=") + id), corpo(50, true));
    EXPECT_EQ(uno(ditta, QStringLiteral("SELECT CODICEARTICOLO FROM MOVORD WHERE RIFIDDOC=") + id), corpo(20).trimmed());
    EXPECT_EQ(stampe(), 1);

    // The archived PDF: its folders named by the texts, its rows naming them.
    QStringList pdf;
    QDirIterator it(base, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) pdf << QDir(base).relativeFilePath(it.next());
    ASSERT_EQ(pdf.size(), 1) << uscita.toStdString();
    EXPECT_TRUE(pdf[0].startsWith(parziale + QLatin1Char('/') + cliente + QLatin1Char('/'))) << pdf[0].toStdString();
    EXPECT_EQ(uno(ditta, QStringLiteral("SELECT D.PERCORSOPARZIALE, C.CODICECLIENTE FROM DOCESTERNI D "
                                        "JOIN DOCESTERNICOLL C ON C.IDDOCESTERNO = D.ID WHERE C.RIFCOLLEGAMENTO = '%1'").arg(id)),
              parziale + QLatin1Char('\\') + cliente + QLatin1Char('|') + cliente);

    // Untouched: the other lines, types and customers.
    EXPECT_EQ(uno(ditta, QStringLiteral("SELECT COUNT(*) FROM LINEE")), QStringLiteral("3"));
    EXPECT_EQ(uno(ditta, QStringLiteral("SELECT COUNT(*) FROM ORDC WHERE RIFNUMWEB IS NOT NULL AND STAMPATO=1")), QStringLiteral("1"));
    EXPECT_EQ(semaforo(), QStringLiteral("0"));
}

// A user code that tries to widen the company switch to every user.
TEST_F(RunTestoOstile, CodiceUtenteNonAllargaIlCambioDitta)
{
    const CartellaProgramma& c = aggiungiCopia();
    esegui(c.fileUser, {QStringLiteral("INSERT INTO UTENTI (CODICE, NOMEUTENTE, DITTA) VALUES (2, 'Altro', 'ALTRA')")});
    for (const QByteArray& utente : {QByteArray("1' OR CODICE<>'1"), QByteArray("1'--"), QByteArray("1;/*\\")}) {
        SCOPED_TRACE(utente.constData());
        c.scriviParametri("UTENTE=" + utente + "\r\nDITTA=NUOVA\r\n");
        QString uscita;
        ASSERT_EQ(avvia(c, uscita), 1) << uscita.toStdString();   // the switch failed
        EXPECT_EQ(riquadri(uscita).size(), 1) << uscita.toStdString();
        EXPECT_EQ(righe(c.fileUser, QStringLiteral("SELECT CODICE, DITTA FROM UTENTI ORDER BY CODICE")),
                  (QStringList{QStringLiteral("1|DEMO"), QStringLiteral("2|ALTRA")}));
        EXPECT_EQ(semaforo(), QString());
    }
}
