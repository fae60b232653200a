// Whole runs with the stand-in libraries loaded by name for real from the
// program folder: import from the inbox, commitment, lock, second run.
#include "RunFixture.h"
#include "fw/platform/Library.h"

#include <QRegularExpression>

using namespace ricezione;

class ImportazioneTest : public RicezioneBase {
protected:
    void SetUp() override
    {
        RicezioneBase::SetUp();
        prog->preparaDemo();
        // No print in these runs: only import and commitment.
        impostazione(QStringLiteral("WEBSTAMPAORDINI"), QStringLiteral("0"));
        for (const QString& n : esempi()) prog->metteOrdine(n, leggiBytes(esempio(n)));
    }
    QString impegnato(const QString& codice) const
    {
        return uno(prog->fileDitta, QStringLiteral("SELECT CAST(ORDINICLI AS NUMERIC(15,2)) FROM PROGMAG WHERE MAGAZZINO=1 AND IDAPERTURA=1 "
                                                   "AND CODICE='%1'").arg(codice));
    }
    QStringList file(const QString& cartella) const
    {
        return QDir(prog->file(QStringLiteral("OrdiniWeb/") + cartella)).entryList(QDir::Files, QDir::Name);
    }
};

TEST_F(ImportazioneTest, ImportaImpegnaERilascia)
{
    eseguiForm();
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join("\n").toStdString();
    EXPECT_EQ(form->CodiceUscita(), 0);

    // Three new orders with contiguous IDs after the demo order, on the user's line and type.
    const QStringList ordini = righe(prog->fileDitta,
        QStringLiteral("SELECT ID, LINEA, TIPODOCUMENTO, RIFNUMWEB, CAST(RIFDATAWEB AS VARCHAR(30)), CODICECLIENTE, "
                       "CODICEINTESTATARIOFATT, CODICEPAGAMENTO, STAMPATO, OPERATORE, CAST(TOTALEIMPONIBILE AS NUMERIC(15,2)) "
                       "FROM ORDC WHERE ID > 1 ORDER BY ID"));
    EXPECT_EQ(ordini, (QStringList{
        "2|WEB|OW|2001|2026-03-03 09:15:00.0000|C001|<null>|RD|0|1|129",
        "3|WEB|OW|2002|2026-03-03 11:40:27.0000|C002|C003|RD|0|1|52,8",
        "4|WEB|OW|2003|2026-03-04 08:05:00.0000|C003|<null>|RB6090|0|1|75",
    }));
    // Each its own number of the line and year.
    const QStringList numeri = righe(prog->fileDitta, QStringLiteral("SELECT NDOCUMENTO FROM ORDC WHERE ID > 1 ORDER BY ID"));
    ASSERT_EQ(numeri.size(), 3);
    static const QRegularExpression forma(QStringLiteral("^\\d{4}/W$"));
    for (const QString& n : numeri) EXPECT_TRUE(forma.match(n).hasMatch()) << n.toStdString();
    EXPECT_LT(numeri[0], numeri[1]);
    EXPECT_LT(numeri[1], numeri[2]);
    EXPECT_EQ(righe(prog->fileDitta, QStringLiteral("SELECT CODICEDOCUMENTO, NRIGA, CODICEARTICOLO, ESTENSIONECODICE, "
                                                    "CAST(QUANTITAINCIFRE AS NUMERIC(15,2)), CAST(IMPORTO AS NUMERIC(15,2)), CODIVA "
                                                    "FROM RIGHEORDC WHERE CODICEDOCUMENTO > 1 ORDER BY 1, 2")),
              (QStringList{"2|1|ART001|<null>|100|80|22", "2|2|ART003|<null>|10|49|22", "3|1|ART004|ROS|24|28,8|22",
                           "3|2|LIB001|<null>|2|24|4", "4|1|ART002|<null>|30|75|22"}));
    EXPECT_EQ(uno(prog->fileDitta, QStringLiteral("SELECT RAGSOCDEST FROM ORDC WHERE ID = 3")),
              QStringLiteral("L'Angolo della Carta - Magazzino"));

    // Committed once each; the demo order outside the range is not.
    EXPECT_EQ(impegnato(QStringLiteral("ART001")), QStringLiteral("100"));
    EXPECT_EQ(impegnato(QStringLiteral("ART002")), QStringLiteral("30"));
    EXPECT_EQ(impegnato(QStringLiteral("ART003")), QStringLiteral("10"));
    EXPECT_EQ(impegnato(QStringLiteral("ART004")), QStringLiteral("24"));
    EXPECT_EQ(impegnato(QStringLiteral("LIB001")), QStringLiteral("2"));
    EXPECT_EQ(uno(prog->fileDitta, QStringLiteral("SELECT COUNT(*) FROM MOVORD WHERE CAUSALE='OC' AND RIFIDDOC BETWEEN 2 AND 4")),
              QStringLiteral("5"));

    EXPECT_TRUE(semaforo().startsWith(QStringLiteral("0|")));
    EXPECT_TRUE(file(QStringLiteral("Arrivo")).isEmpty());
    EXPECT_EQ(file(QStringLiteral("Importati")),
              (QStringList{"ordine-2001.json", "ordine-2002.json", "ordine-2003.json"}));

    // A second run finds nothing new and ends just as cleanly.
    form.reset();
    messaggi->clear();
    eseguiForm();
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_EQ(uno(prog->fileDitta, QStringLiteral("SELECT COUNT(*) FROM ORDC")), QStringLiteral("4"));
    EXPECT_EQ(impegnato(QStringLiteral("ART001")), QStringLiteral("100"));
    EXPECT_TRUE(semaforo().startsWith(QStringLiteral("0|")));
}

TEST_F(ImportazioneTest, ImpegnoAlPiuUnaVoltaPerOrdine)
{
    impostazione(QStringLiteral("WEBIMPEGNAORDINI"), QStringLiteral("0"));
    eseguiForm();
    ASSERT_EQ(uno(prog->fileDitta, QStringLiteral("SELECT COUNT(*) FROM ORDC")), QStringLiteral("4"));
    EXPECT_EQ(impegnato(QStringLiteral("ART001")), QStringLiteral("0"));

    fw::platform::Library lib;
    ASSERT_TRUE(lib.load(QStringLiteral("VelkoElab.dll"))) << lib.errorString().toStdString();
    auto impegna = lib.function<TAnteImpegnoArticoliOrdCAuto>("AnteImpegnoArticoliOrdCAuto");
    ASSERT_NE(impegna, nullptr);
    EXPECT_EQ(impegna(1, 2), 1);
    EXPECT_EQ(impegna(1, 2), 1);   // already committed: nothing more
    EXPECT_EQ(impegna(1, 99), 0);  // no such order
    EXPECT_EQ(impegna(1, 1), 1);   // the demo order, with its own lines
    EXPECT_TRUE(lib.release());
    EXPECT_EQ(impegnato(QStringLiteral("ART001")), QStringLiteral("150"));
    EXPECT_EQ(impegnato(QStringLiteral("ART003")), QStringLiteral("10"));
    EXPECT_EQ(impegnato(QStringLiteral("ART002")), QStringLiteral("20"));
}

TEST_F(ImportazioneTest, ArticoloSenzaProgressivoNeOttieneUno)
{
    prog->metteOrdine(QStringLiteral("ordine-2004.json"), ordineJson(2004, QStringLiteral("C001"), {{QStringLiteral("NUOVO01"), 7}}));
    eseguiForm();
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_EQ(righe(prog->fileDitta, QStringLiteral("SELECT MAGAZZINO, IDAPERTURA, CAST(ORDINICLI AS NUMERIC(15,2)), "
                                                    "CAST(QUANTITAPRESENTE AS NUMERIC(15,2)) FROM PROGMAG WHERE CODICE='NUOVO01'")),
              QStringList{"1|1|7|0"});
}

TEST_F(ImportazioneTest, FileNonImportabiliScartatiConIlMotivo)
{
    prog->metteOrdine(QStringLiteral("a-rotto.json"), "{ \"numero\": 5, ");
    // Files are read in name order: the later one with the same web number is the double.
    prog->metteOrdine(QStringLiteral("z-doppio.json"), ordineJson(2001, QStringLiteral("C001"), {{QStringLiteral("ART001"), 1}}));
    prog->metteOrdine(QStringLiteral("c-cliente.json"), ordineJson(2100, QStringLiteral("NESSUNO"), {{QStringLiteral("ART001"), 1}}));
    prog->metteOrdine(QStringLiteral("d-quantita.json"), ordineJson(2101, QStringLiteral("C001"), {{QStringLiteral("ART001"), 0}}));
    prog->metteOrdine(QStringLiteral("e-gia-importato.json"), ordineJson(1001, QStringLiteral("C001"), {{QStringLiteral("ART001"), 1}}));
    prog->metteOrdine(QStringLiteral("leggimi.txt"), "non un ordine");
    eseguiForm();
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    EXPECT_EQ(righe(prog->fileDitta, QStringLiteral("SELECT RIFNUMWEB FROM ORDC ORDER BY ID")),
              (QStringList{"1001", "2001", "2002", "2003"}));
    EXPECT_EQ(file(QStringLiteral("Arrivo")), QStringList{"leggimi.txt"});
    EXPECT_EQ(file(QStringLiteral("Scartati")),
              (QStringList{"a-rotto.json", "a-rotto.json.motivo.txt", "c-cliente.json", "c-cliente.json.motivo.txt",
                           "d-quantita.json", "d-quantita.json.motivo.txt", "e-gia-importato.json",
                           "e-gia-importato.json.motivo.txt", "z-doppio.json", "z-doppio.json.motivo.txt"}));
    auto motivo = [&](const char* n) {
        return QString::fromUtf8(leggiBytes(prog->file(QStringLiteral("OrdiniWeb/Scartati/")) + QString::fromLatin1(n) +
                                            QStringLiteral(".motivo.txt")));
    };
    EXPECT_TRUE(motivo("a-rotto.json").startsWith(QStringLiteral("JSON non valido")));
    EXPECT_TRUE(motivo("z-doppio.json").contains(QStringLiteral("2001")));
    EXPECT_TRUE(motivo("c-cliente.json").contains(QStringLiteral("NESSUNO")));
    EXPECT_TRUE(motivo("d-quantita.json").contains(QStringLiteral("quantita")));
    EXPECT_TRUE(motivo("e-gia-importato.json").contains(QStringLiteral("ORDC ID 1")));
}

TEST_F(ImportazioneTest, SenzaImpostazioniDiDestinazioneNonImportaNulla)
{
    // The library reads the destination itself; the file stays for a later run.
    impostazione(QStringLiteral("WEBTIPOORDINI"), std::nullopt);
    fw::platform::Library lib;
    ASSERT_TRUE(lib.load(QStringLiteral("VelkoWeb.dll")));
    auto importa = lib.function<TImportOrdiniWebE>("ImportOrdiniWebE");
    ASSERT_NE(importa, nullptr);
    char buffer[20] = {};
    EXPECT_EQ(importa(1, buffer), 0);
    EXPECT_EQ(importa(99, buffer), 0);   // unknown user
    EXPECT_TRUE(lib.release());
    EXPECT_EQ(file(QStringLiteral("Arrivo")).size(), 3);
}

// The next number of the line follows the highest one of the year taken as
// a number: after 9999/W comes 10000/W, every time a new one; numbers of
// another format do not count.
TEST_F(ImportazioneTest, NumeriDopo9999ContinuanoInOrdine)
{
    auto ordine = [](int id, const QString& numero, const QString& linea = QStringLiteral("WEB")) {
        return QStringLiteral("INSERT INTO ORDC (ID, LINEA, DATADOCUMENTO, NDOCUMENTO, TIPODOCUMENTO, CODICECLIENTE) "
                              "VALUES (%1, '%2', CURRENT_DATE, '%3', 'OW', 'C001')")
            .arg(id)
            .arg(linea, numero);
    };
    esegui(prog->fileDitta, {ordine(50, QStringLiteral("9999/W")), ordine(51, QStringLiteral("0500/W")),
                             ordine(52, QStringLiteral("99999X")), ordine(53, QStringLiteral("20000/W"), QStringLiteral("OC")),
                             QStringLiteral("SET GENERATOR IDORDCCOUNTER TO 60")});
    eseguiForm();
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join("\n").toStdString();
    EXPECT_EQ(righe(prog->fileDitta, QStringLiteral("SELECT NDOCUMENTO FROM ORDC WHERE ID > 60 ORDER BY ID")),
              (QStringList{"10000/W", "10001/W", "10002/W"}));

    // The next run goes on from there.
    form.reset();
    prog->metteOrdine(QStringLiteral("ordine-2004.json"), ordineJson(2004, QStringLiteral("C001"), {{QStringLiteral("ART001"), 1}}));
    eseguiForm();
    EXPECT_EQ(righe(prog->fileDitta, QStringLiteral("SELECT NDOCUMENTO FROM ORDC WHERE RIFNUMWEB = 2004")),
              QStringList{"10003/W"});
}

namespace {

int32_t chiamaImpegno(int32_t utente, int32_t id)
{
    fw::platform::Library lib;
    if (!lib.load(QStringLiteral("VelkoElab.dll"))) return -1;
    auto f = lib.function<TAnteImpegnoArticoliOrdCAuto>("AnteImpegnoArticoliOrdCAuto");
    const int32_t r = f ? f(utente, id) : -1;
    lib.release();
    return r;
}

} // namespace

// A commitment that fails leaves the run as it is (nothing shown, the loop
// goes on) but leaves its trace: one line per failure in the library's log
// beside the program, with time, user, order and reason.
TEST_F(ImportazioneTest, ImpegniFallitiNelRegistroDellaLibreria)
{
    esegui(prog->fileDitta, {QStringLiteral("DROP TABLE MOVORD")});
    eseguiForm();
    EXPECT_TRUE(messaggi->boxes.isEmpty()) << messaggi->texts().join("\n").toStdString();
    const QStringList linee = leggiFile(prog->file(QStringLiteral("VelkoElab.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(linee.size(), 3) << linee.join('\n').toStdString();
    static const QRegularExpression forma(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d;1;(\\d+);(.*)$"));
    QStringList ordini;
    for (const QString& l : linee) {
        const auto m = forma.match(l);
        ASSERT_TRUE(m.hasMatch()) << l.toStdString();
        ordini << m.captured(1);
        EXPECT_TRUE(m.captured(2).contains(QStringLiteral("MOVORD"))) << l.toStdString();
    }
    EXPECT_EQ(ordini, (QStringList{"2", "3", "4"}));
    EXPECT_TRUE(semaforo().startsWith(QStringLiteral("0|")));
}

// Loaded, called and released per order, the library keeps one attachment
// to the company database instead of opening a new one for every call.
TEST_F(ImportazioneTest, LibreriaDiImpegnoRiusaIlSuoCollegamento)
{
    auto collegamenti = [&] {
        return uno(prog->fileDitta, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID<>CURRENT_CONNECTION"))
            .toInt();
    };
    const int prima = collegamenti();
    EXPECT_EQ(chiamaImpegno(1, 1), 1);
    const int dopoUna = collegamenti();
    EXPECT_EQ(dopoUna, prima + 1);
    EXPECT_EQ(chiamaImpegno(1, 1), 1);
    EXPECT_EQ(chiamaImpegno(1, 1), 1);
    EXPECT_EQ(collegamenti(), dopoUna);
    EXPECT_FALSE(QFile::exists(prog->file(QStringLiteral("VelkoElab.log"))));

    // An order the company does not have: logged; the next call still works.
    EXPECT_EQ(chiamaImpegno(1, 999), 0);
    const QString registro = leggiFile(prog->file(QStringLiteral("VelkoElab.log")));
    EXPECT_TRUE(registro.endsWith(QStringLiteral(";1;999;ordine non trovato\n"))) << registro.toStdString();
    EXPECT_EQ(chiamaImpegno(1, 1), 1);
}
