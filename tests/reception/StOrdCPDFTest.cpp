// PDF archive of printed orders: the path, the offset rule and the
// DOCESTERNI / DOCESTERNICOLL rows, durable with the action's commit.
#include "StOrdCFixture.h"
#include <QFileInfo>

using namespace stordc;
using A = TStOrdCForm::TAzione;

namespace {

const QDate DataOrdine(2026, 3, 2);   // order 1 of the demo company: number 0001/W, customer C002

struct StOrdCArchivio : StOrdCFixture {
    QString base = tmp.file(QStringLiteral("ArchivioPDF"));

    void SetUp() override
    {
        StOrdCFixture::SetUp();
        QDir().mkpath(base + QStringLiteral("/Ordini"));
        exec(QStringLiteral("INSERT INTO PERCORSIBASE (ID, PERCORSO) VALUES (1, '%1')").arg(base));
        cache(QStringLiteral("AbilitaGenPDFOrdC"), QStringLiteral("1"));
        cache(QStringLiteral("IDPercorsoPDFOrdC"), QStringLiteral("1"));
        cache(QStringLiteral("PercorsoParPDFOrdC"), QStringLiteral("Ordini"));
        cache(QStringLiteral("OffsetPDFOrdC"), QStringLiteral("0"));
        adesso(DataOrdine, QTime(10, 0));
    }
    void adesso(const QDate& d, const QTime& t) { fw::platform::Clock::setFixed(QDateTime(d, t)); }
    QString percorsoAtteso(const QString& cliente = QStringLiteral("C002"), const QString& parziale = QStringLiteral("Ordini"))
    {
        return base + QLatin1Char('\\') + parziale + QLatin1Char('\\') + cliente + QStringLiteral("\\OrdC2026_0001_W.pdf");
    }
    QString locale(const QString& p) { return fw::platform::toLocalPath(p); }
    QStringList docEsterni()
    {
        return committed(QStringLiteral("SELECT ID,PERCORSOBASE,PERCORSOPARZIALE,NOMEFILE,DATAORAINSERIMENTO,OPERATOREINSERIMENTO,"
                                        "DATAORAULTIMOAGGIORNAMENTO,OPERATOREAGGIORNAMENTO,TIPO FROM DOCESTERNI ORDER BY ID"));
    }
    QStringList collegamenti()
    {
        return committed(QStringLiteral("SELECT IDDOCESTERNO,NRIGA,TIPOCOLLEGAMENTO,CODICECLIENTE,RIFCOLLEGAMENTO,DESCRIZIONE "
                                        "FROM DOCESTERNICOLL ORDER BY ID"));
    }
};

} // namespace

TEST_F(StOrdCArchivio, PercorsoCartellaClienteERighe)
{
    auto form = creaForm();
    QString percorso;
    ASSERT_TRUE(form->AbilitaGeneraPDF(percorso));
    EXPECT_EQ(percorso, percorsoAtteso());
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/Ordini/C002")).isDir());

    // Written in the parameter form's transaction, not yet committed.
    EXPECT_TRUE(docEsterni().isEmpty());
    tabX->IBTransaction1->commitRetaining();
    const QStringList doc = docEsterni();
    ASSERT_EQ(doc.size(), 1);
    const QString id = doc.first().section(QLatin1Char('|'), 0, 0);
    // The folder the file is really in: partial folder and customer folder.
    EXPECT_EQ(doc.first(), id + QStringLiteral("|1|Ordini\\C002|OrdC2026_0001_W.pdf|02/03/2026 10:00:00|1|<NULL>|<NULL>|2"));
    EXPECT_EQ(collegamenti(), QStringList{id + QStringLiteral("|1|OrdC|C002|1|Data doc.: 02/03/2026 Num. doc.: 0001/W")});
    form->EliminaTabelle();
}

// An empty partial folder: two separators in a row in the path; the stored
// folder is the customer's alone, or empty (not NULL) without a customer, so
// that the attachments list can still compose the path.
TEST_F(StOrdCArchivio, CartellaParzialeVuota)
{
    QDir().mkpath(base + QStringLiteral("/C002"));
    cache(QStringLiteral("PercorsoParPDFOrdC"), QString());
    auto form = creaForm();
    QString percorso;
    ASSERT_TRUE(form->AbilitaGeneraPDF(percorso));
    EXPECT_EQ(percorso, base + QStringLiteral("\\\\C002\\OrdC2026_0001_W.pdf"));
    tabX->IBTransaction1->commitRetaining();
    EXPECT_EQ(docEsterni().value(0).section(QLatin1Char('|'), 2, 2), QStringLiteral("C002"));
    form->EliminaTabelle();

    exec(QStringLiteral("UPDATE ORDC SET CODICECLIENTE=NULL WHERE ID=1"));
    auto senzaCliente = creaForm();
    ASSERT_TRUE(senzaCliente->AbilitaGeneraPDF(percorso));
    EXPECT_EQ(percorso, base + QStringLiteral("\\\\OrdC2026_0001_W.pdf"));
    tabX->IBTransaction1->commitRetaining();
    // The order's own row, moved to where the file now lies.
    ASSERT_EQ(docEsterni().size(), 1);
    EXPECT_EQ(docEsterni().value(0).section(QLatin1Char('|'), 2, 3), QStringLiteral("|OrdC2026_0001_W.pdf"));
    senzaCliente->EliminaTabelle();
}

namespace {

struct CasoMancante {
    const char* nome;
    const char* chiave;
    const char* valore;
};
inline void PrintTo(const CasoMancante& c, std::ostream* os) { *os << c.nome; }

} // namespace

struct StOrdCArchivioSpento : StOrdCArchivio, ::testing::WithParamInterface<CasoMancante> {};

TEST_P(StOrdCArchivioSpento, NessunArchivioNessunMessaggio)
{
    const CasoMancante c = GetParam();
    if (QByteArray(c.chiave) == "CODICECLIENTE")
        exec(QStringLiteral("UPDATE ORDC SET CODICECLIENTE='%1' WHERE ID=1").arg(QString::fromLatin1(c.valore)));
    else if (QByteArray(c.chiave) == "PERCORSO")
        exec(QStringLiteral("UPDATE PERCORSIBASE SET PERCORSO=%1 WHERE ID=1").arg(QString::fromLatin1(c.valore)));
    else
        cache(QString::fromLatin1(c.chiave), QString::fromLatin1(c.valore));
    auto form = creaForm();
    QString percorso;
    EXPECT_FALSE(form->AbilitaGeneraPDF(percorso));
    tabX->IBTransaction1->commitRetaining();
    EXPECT_TRUE(docEsterni().isEmpty());
    EXPECT_TRUE(boxes->boxes.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/x")));   // nothing created beside the archive folder
    form->EliminaTabelle();
}

INSTANTIATE_TEST_SUITE_P(Tabella, StOrdCArchivioSpento,
                         ::testing::Values(CasoMancante{"spento", "AbilitaGenPDFOrdC", "0"},
                                           CasoMancante{"senza_base", "IDPercorsoPDFOrdC", ""},
                                           CasoMancante{"base_sconosciuta", "IDPercorsoPDFOrdC", "7"},
                                           CasoMancante{"base_vuota", "PERCORSO", "NULL"},
                                           CasoMancante{"parziale_inesistente", "PercorsoParPDFOrdC", "Fatture"},
                                           CasoMancante{"cliente_punto_punto", "CODICECLIENTE", ".."},
                                           CasoMancante{"cliente_con_separatore", "CODICECLIENTE", "../x"},
                                           CasoMancante{"cliente_con_backslash", "CODICECLIENTE", "..\\x"}),
                         [](const ::testing::TestParamInfo<CasoMancante>& i) { return std::string(i.param.nome); });

namespace {

struct CasoOffset {
    const char* nome;
    bool fileEsiste;
    int giorniDopo;       // today minus the order date
    const char* offset;
    bool archivia;
};
inline void PrintTo(const CasoOffset& c, std::ostream* os) { *os << c.nome; }

} // namespace

struct StOrdCOffset : StOrdCArchivio, ::testing::WithParamInterface<CasoOffset> {};

TEST_P(StOrdCOffset, RiscritturaEntroLOffset)
{
    const CasoOffset c = GetParam();
    cache(QStringLiteral("OffsetPDFOrdC"), QString::fromLatin1(c.offset));
    adesso(DataOrdine.addDays(c.giorniDopo), QTime(9, 30));
    if (c.fileEsiste) {
        QDir().mkpath(base + QStringLiteral("/Ordini/C002"));
        QFile f(locale(percorsoAtteso()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("vecchio");
    }
    auto form = creaForm();
    QString percorso;
    EXPECT_EQ(form->AbilitaGeneraPDF(percorso), c.archivia);
    tabX->IBTransaction1->commitRetaining();
    EXPECT_EQ(docEsterni().size(), c.archivia ? 1 : 0);
    EXPECT_EQ(collegamenti().size(), c.archivia ? 1 : 0);
    form->EliminaTabelle();
}

INSTANTIATE_TEST_SUITE_P(Tabella, StOrdCOffset,
                         ::testing::Values(CasoOffset{"file_assente", false, 30, "", true},
                                           CasoOffset{"oggi_offset_0", true, 0, "0", true},
                                           CasoOffset{"ieri_offset_0", true, 1, "0", false},
                                           CasoOffset{"ieri_offset_non_intero", true, 1, "1,5", false},
                                           CasoOffset{"ieri_offset_assente", true, 1, "", false},
                                           CasoOffset{"ieri_offset_1", true, 1, "1", true},
                                           CasoOffset{"due_giorni_offset_1", true, 2, "1", false},
                                           CasoOffset{"offset_oltre_16_bit", true, 1, "70000", false}),
                         [](const ::testing::TestParamInfo<CasoOffset>& i) { return std::string(i.param.nome); });

TEST_F(StOrdCArchivio, SecondaStampaAggiornaSoltanto)
{
    libreriaFinta();
    auto form = creaForm();
    // Nothing of the action is visible to others while the library runs.
    QStringList visibiliDurante;
    registro().durante = [&] { visibiliDurante << docEsterni() << stampato(); };

    ASSERT_TRUE(form->EseguiAzione(A::Stampa));
    EXPECT_EQ(visibiliDurante, QStringList{QStringLiteral("0")});
    const QString testo = QString::fromLatin1(registro().testi.value(0));
    EXPECT_TRUE(testo.endsWith(QStringLiteral("<StampaDiretta>1</StampaDiretta><GeneraPDFStorico>1</GeneraPDFStorico><FilePDFStorico>")
                               + percorsoAtteso() + QStringLiteral("</FilePDFStorico></DGXForm>")))
        << testo.toStdString();
    EXPECT_EQ(stampato(), QStringLiteral("1"));
    const QStringList prima = docEsterni();
    ASSERT_EQ(prima.size(), 1);
    EXPECT_EQ(collegamenti().size(), 1);

    adesso(DataOrdine, QTime(11, 15, 30));
    registro().durante = nullptr;
    ASSERT_TRUE(form->EseguiAzione(A::Anteprima));
    const QStringList dopo = docEsterni();
    ASSERT_EQ(dopo.size(), 1);
    EXPECT_EQ(dopo.first().section(QLatin1Char('|'), 0, 5), prima.first().section(QLatin1Char('|'), 0, 5));
    EXPECT_EQ(dopo.first().section(QLatin1Char('|'), 6, 7), QStringLiteral("02/03/2026 11:15:30|1"));
    EXPECT_EQ(collegamenti().size(), 1);

    // Multi-option print and report editing do not archive.
    registro().clear();
    ASSERT_TRUE(form->EseguiAzione(A::StampaMultiOpz));
    EXPECT_FALSE(QString::fromLatin1(registro().testi.value(0)).contains(QStringLiteral("PDFStorico")));
    form->EliminaTabelle();
}

// Two customers' orders with the same year and number are two files in two
// customer folders: each its own row, its own link; a second print of each
// finds its own row again.
TEST_F(StOrdCArchivio, DueClientiStessoNumeroDueFile)
{
    exec(QStringLiteral("INSERT INTO ORDC (ID, LINEA, DATADOCUMENTO, NDOCUMENTO, CODICECLIENTE) VALUES (2, 'WEB', '2026-03-02', '0001/W', 'C001')"));
    exec(QStringLiteral("INSERT INTO RIGHEORDC (CODICEDOCUMENTO, NRIGA, CODICEARTICOLO, DESCRIZIONE, QUANTITAINCIFRE, CODIVA) "
                        "VALUES (2, 1, 'ART001', 'Riga', 1, 22)"));
    libreriaFinta();
    auto primo = creaForm(QStringLiteral("1"));
    auto secondo = creaForm(QStringLiteral("2"));
    for (int volta = 0; volta < 2; ++volta) {
        ASSERT_TRUE(primo->EseguiAzione(A::Stampa));
        ASSERT_TRUE(secondo->EseguiAzione(A::Stampa));
    }
    EXPECT_EQ(stampato(2), QStringLiteral("1"));
    QStringList doc;
    for (const QString& d : docEsterni()) doc << d.section(QLatin1Char('|'), 0, 3);
    ASSERT_EQ(doc.size(), 2);
    const QString id1 = doc[0].section(QLatin1Char('|'), 0, 0), id2 = doc[1].section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(doc, (QStringList{id1 + QStringLiteral("|1|Ordini\\C002|OrdC2026_0001_W.pdf"),
                                id2 + QStringLiteral("|1|Ordini\\C001|OrdC2026_0001_W.pdf")}));
    EXPECT_EQ(collegamenti(), (QStringList{id1 + QStringLiteral("|1|OrdC|C002|1|Data doc.: 02/03/2026 Num. doc.: 0001/W"),
                                           id2 + QStringLiteral("|1|OrdC|C001|2|Data doc.: 02/03/2026 Num. doc.: 0001/W")}));
    primo->EliminaTabelle();
    secondo->EliminaTabelle();
}

TEST_F(StOrdCArchivio, ErroreDiScritturaDelleRighe)
{
    altro->executeImmediate(QStringLiteral("CREATE EXCEPTION ARCHIVIO_CHIUSO 'archivio chiuso'"));
    altro->executeImmediate(QStringLiteral("CREATE TRIGGER DOCESTERNICOLL_NO FOR DOCESTERNICOLL BEFORE INSERT AS "
                                           "BEGIN EXCEPTION ARCHIVIO_CHIUSO; END"));
    libreriaFinta();
    auto form = creaForm();
    ASSERT_TRUE(form->EseguiAzione(A::Stampa));
    EXPECT_EQ(boxes->texts(),
              QStringList{QStringLiteral("Errore interno durante la storicizzazione del file PDF da generare. Elaborazione interrotta")});
    // No PDF asked for; the order still printed.
    EXPECT_FALSE(QString::fromLatin1(registro().testi.value(0)).contains(QStringLiteral("PDFStorico")));
    EXPECT_EQ(stampato(), QStringLiteral("1"));
    QFile dump(tmp.file(QStringLiteral("Errore.sql")));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    const QByteArray sql = dump.readAll();
    EXPECT_TRUE(sql.startsWith("INSERT INTO DOCESTERNICOLL(ID,IDDOCESTERNO,NRIGA,\r\n")) << sql.toStdString();
    EXPECT_TRUE(sql.contains("'Data doc.: 02/03/2026 Num. doc.: 0001/W')")) << sql.toStdString();
    // The file's row written before the failing link is kept.
    EXPECT_EQ(docEsterni().size(), 1);
    form->EliminaTabelle();
}

TEST(StOrdCNomeFile, CaratteriNonAmmessi)
{
    EXPECT_EQ(TStOrdCForm::NomeFilePDF(QStringLiteral("2026"), QStringLiteral("15")), QStringLiteral("OrdC2026_15.pdf"));
    EXPECT_EQ(TStOrdCForm::NomeFilePDF(QStringLiteral("2026"), QStringLiteral("0001/W")), QStringLiteral("OrdC2026_0001_W.pdf"));
    EXPECT_EQ(TStOrdCForm::NomeFilePDF(QStringLiteral("2026"), QStringLiteral("a\\b:c*?\"<>|")),
              QStringLiteral("OrdC2026_a_b_c______.pdf"));
}

// A PDF is registered only when a library will be asked to write it.
TEST_F(StOrdCArchivio, NessunaRigaSenzaChiamata)
{
    auto form = creaForm();
    EXPECT_FALSE(form->EseguiAzione(A::Stampa));   // no library beside the program
    EXPECT_TRUE(docEsterni().isEmpty());

    libreriaFinta();
    form->NCopie = 0;
    EXPECT_TRUE(form->EseguiAzione(A::Stampa));    // no copy asked: nothing printed, nothing failed
    EXPECT_TRUE(registro().testi.isEmpty());
    EXPECT_TRUE(docEsterni().isEmpty());
    EXPECT_EQ(stampato(), QStringLiteral("1"));
    form->EliminaTabelle();
}

namespace {

// How the order's PDF was registered before the print under test.
struct CasoRistampa {
    const char* nome;
    const char* cartella;    // PERCORSOPARZIALE of a row written beforehand; nullptr: NULL
    const char* clientePrima; // customer of a first print by the form; nullptr: none
};
inline void PrintTo(const CasoRistampa& c, std::ostream* os) { *os << c.nome; }

} // namespace

struct StOrdCRistampa : StOrdCArchivio, ::testing::WithParamInterface<CasoRistampa> {};

// A print of an order already linked to its PDF finds that row whatever
// folder it names (the partial folder alone, as the existing system and the
// earlier build wrote it; none; the folder of the customer the order had
// then) and moves it to where the file now lies: one row, one link.
TEST_P(StOrdCRistampa, UnaRigaUnCollegamento)
{
    const CasoRistampa c = GetParam();
    libreriaFinta();
    if (c.clientePrima) {
        exec(QStringLiteral("UPDATE ORDC SET CODICECLIENTE='%1' WHERE ID=1").arg(QLatin1String(c.clientePrima)));
        auto prima = creaForm();
        ASSERT_TRUE(prima->EseguiAzione(A::Stampa));
        prima->EliminaTabelle();
        exec(QStringLiteral("UPDATE ORDC SET CODICECLIENTE='C002' WHERE ID=1"));
    } else {
        exec(QStringLiteral("INSERT INTO DOCESTERNI (ID, PERCORSOBASE, PERCORSOPARZIALE, NOMEFILE, DATAORAINSERIMENTO, "
                            "OPERATOREINSERIMENTO, TIPO) VALUES (GEN_ID(IDDOCESTERNICOUNTER,1), 1, %1, 'OrdC2026_0001_W.pdf', "
                            "'2026-03-02 09:00:00', '1', 2)")
                 .arg(c.cartella ? QStringLiteral("'%1'").arg(QString::fromUtf8(c.cartella)) : QStringLiteral("NULL")));
        exec(QStringLiteral("INSERT INTO DOCESTERNICOLL (ID, IDDOCESTERNO, NRIGA, TIPOCOLLEGAMENTO, CODICECLIENTE, RIFCOLLEGAMENTO, "
                            "DESCRIZIONE) VALUES (GEN_ID(IDDOCESTERNICOLLCOUNTER,1), GEN_ID(IDDOCESTERNICOUNTER,0), 1, 'OrdC', "
                            "'C002', 1, 'Data doc.: 02/03/2026 Num. doc.: 0001/W')"));
    }
    tabX->IBTransaction1->commitRetaining();
    const QStringList prima = docEsterni();
    ASSERT_EQ(prima.size(), 1);
    const QString id = prima.first().section(QLatin1Char('|'), 0, 0);

    adesso(DataOrdine, QTime(11, 15, 30));
    auto form = creaForm();
    ASSERT_TRUE(form->EseguiAzione(A::Stampa));
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QString::fromLatin1(registro().testi.value(registro().testi.size() - 1))
                    .contains(QStringLiteral("<FilePDFStorico>") + percorsoAtteso() + QStringLiteral("</FilePDFStorico>")));
    // The same row, in the folder the file lies in, its update time written.
    const QStringList dopo = docEsterni();
    ASSERT_EQ(dopo.size(), 1) << dopo.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dopo.first().section(QLatin1Char('|'), 0, 3), id + QStringLiteral("|1|Ordini\\C002|OrdC2026_0001_W.pdf"));
    EXPECT_EQ(dopo.first().section(QLatin1Char('|'), 4, 5), prima.first().section(QLatin1Char('|'), 4, 5));
    EXPECT_EQ(dopo.first().section(QLatin1Char('|'), 6, 8), QStringLiteral("02/03/2026 11:15:30|1|2"));
    const QStringList link = collegamenti();
    ASSERT_EQ(link.size(), 1) << link.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(link.first().section(QLatin1Char('|'), 0, 2), id + QStringLiteral("|1|OrdC"));
    form->EliminaTabelle();
}

INSTANTIATE_TEST_SUITE_P(Tabella, StOrdCRistampa,
                         ::testing::Values(CasoRistampa{"cartella_parziale_sola", "Ordini", nullptr},
                                           CasoRistampa{"cartella_nulla", nullptr, nullptr},
                                           CasoRistampa{"cliente_cambiato", nullptr, "C001"},
                                           CasoRistampa{"seconda_stampa", nullptr, "C002"}),
                         [](const ::testing::TestParamInfo<CasoRistampa>& i) { return std::string(i.param.nome); });

// A row found by file name alone once served two customers' orders with the
// same year and number: a print of one moves only its own link, to a row of
// its own in its customer's folder; the other order's link stays as it was.
TEST_F(StOrdCArchivio, RigaCondivisaResta)
{
    exec(QStringLiteral("INSERT INTO ORDC (ID, LINEA, DATADOCUMENTO, NDOCUMENTO, CODICECLIENTE) VALUES (2, 'WEB', '2026-03-02', '0001/W', 'C001')"));
    exec(QStringLiteral("INSERT INTO DOCESTERNI (ID, PERCORSOBASE, PERCORSOPARZIALE, NOMEFILE, TIPO) VALUES (50, 1, 'Ordini', "
                        "'OrdC2026_0001_W.pdf', 2)"));
    exec(QStringLiteral("INSERT INTO DOCESTERNICOLL (ID, IDDOCESTERNO, NRIGA, TIPOCOLLEGAMENTO, CODICECLIENTE, RIFCOLLEGAMENTO) "
                        "VALUES (60, 50, 1, 'OrdC', 'C002', 1)"));
    exec(QStringLiteral("INSERT INTO DOCESTERNICOLL (ID, IDDOCESTERNO, NRIGA, TIPOCOLLEGAMENTO, CODICECLIENTE, RIFCOLLEGAMENTO) "
                        "VALUES (61, 50, 2, 'OrdC', 'C001', 2)"));
    tabX->IBTransaction1->commitRetaining();
    libreriaFinta();
    auto form = creaForm();
    ASSERT_TRUE(form->EseguiAzione(A::Stampa));
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    QStringList doc;
    for (const QString& d : docEsterni()) doc << d.section(QLatin1Char('|'), 0, 3);
    ASSERT_EQ(doc.size(), 2);
    doc.removeOne(QStringLiteral("50|1|Ordini|OrdC2026_0001_W.pdf"));
    ASSERT_EQ(doc.size(), 1) << "the shared row changed";
    const QString nuovo = doc[0].section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(doc[0], nuovo + QStringLiteral("|1|Ordini\\C002|OrdC2026_0001_W.pdf"));
    EXPECT_EQ(committed(QStringLiteral("SELECT ID,IDDOCESTERNO,NRIGA,RIFCOLLEGAMENTO FROM DOCESTERNICOLL ORDER BY ID")),
              (QStringList{QStringLiteral("60|") + nuovo + QStringLiteral("|1|1"), QStringLiteral("61|50|2|2")}));
    form->EliminaTabelle();
}

namespace {

struct CasoFileGiaRegistrato {
    const char* nome;
    bool vecchiaRigaCondivisa;   // another record links the order's old row too
};
inline void PrintTo(const CasoFileGiaRegistrato& c, std::ostream* os) { *os << c.nome; }

} // namespace

struct StOrdCFileGiaRegistrato : StOrdCArchivio, ::testing::WithParamInterface<CasoFileGiaRegistrato> {};

// The order's own row lies in an older folder, and the folder the file is
// now written in already has a row for it, linked to another record: the
// print links the order to that row instead of moving its own onto the same
// path; its old row goes unless something else still links it.
TEST_P(StOrdCFileGiaRegistrato, UnaRigaPerFile)
{
    const CasoFileGiaRegistrato c = GetParam();
    exec(QStringLiteral("INSERT INTO DOCESTERNI (ID, PERCORSOBASE, PERCORSOPARZIALE, NOMEFILE, TIPO) VALUES (50, 1, 'Ordini', "
                        "'OrdC2026_0001_W.pdf', 2)"));
    exec(QStringLiteral("INSERT INTO DOCESTERNICOLL (ID, IDDOCESTERNO, NRIGA, TIPOCOLLEGAMENTO, CODICECLIENTE, RIFCOLLEGAMENTO) "
                        "VALUES (60, 50, 1, 'OrdC', 'C002', 1)"));
    if (c.vecchiaRigaCondivisa)
        exec(QStringLiteral("INSERT INTO DOCESTERNICOLL (ID, IDDOCESTERNO, NRIGA, TIPOCOLLEGAMENTO, RIFCOLLEGAMENTO) "
                            "VALUES (62, 50, 1, 'Fatture', 9)"));
    exec(QStringLiteral("INSERT INTO DOCESTERNI (ID, PERCORSOBASE, PERCORSOPARZIALE, NOMEFILE, TIPO) VALUES (70, 1, "
                        "'Ordini\\C002', 'OrdC2026_0001_W.pdf', 1)"));
    exec(QStringLiteral("INSERT INTO DOCESTERNICOLL (ID, IDDOCESTERNO, NRIGA, TIPOCOLLEGAMENTO, CODICECLIENTE, RIFCOLLEGAMENTO) "
                        "VALUES (61, 70, 1, 'Clienti', 'C002', 5)"));
    tabX->IBTransaction1->commitRetaining();
    libreriaFinta();
    adesso(DataOrdine, QTime(11, 15, 30));
    auto form = creaForm();
    ASSERT_TRUE(form->EseguiAzione(A::Stampa));
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();

    QStringList doc;
    for (const QString& d : docEsterni()) doc << d.section(QLatin1Char('|'), 0, 3);
    QStringList attesi;
    if (c.vecchiaRigaCondivisa) attesi << QStringLiteral("50|1|Ordini|OrdC2026_0001_W.pdf");
    attesi << QStringLiteral("70|1|Ordini\\C002|OrdC2026_0001_W.pdf");
    EXPECT_EQ(doc, attesi);
    EXPECT_EQ(docEsterni().value(attesi.size() - 1).section(QLatin1Char('|'), 6, 7), QStringLiteral("02/03/2026 11:15:30|1"));
    QStringList link{QStringLiteral("60|70|OrdC|1"), QStringLiteral("61|70|Clienti|5")};
    if (c.vecchiaRigaCondivisa) link << QStringLiteral("62|50|Fatture|9");
    EXPECT_EQ(committed(QStringLiteral("SELECT ID,IDDOCESTERNO,TIPOCOLLEGAMENTO,RIFCOLLEGAMENTO FROM DOCESTERNICOLL ORDER BY ID")), link);

    // Printed again: nothing changes but the update time.
    ASSERT_TRUE(form->EseguiAzione(A::Stampa));
    EXPECT_EQ(committed(QStringLiteral("SELECT ID,IDDOCESTERNO,TIPOCOLLEGAMENTO,RIFCOLLEGAMENTO FROM DOCESTERNICOLL ORDER BY ID")), link);
    doc.clear();
    for (const QString& d : docEsterni()) doc << d.section(QLatin1Char('|'), 0, 3);
    EXPECT_EQ(doc, attesi);
    form->EliminaTabelle();
}

INSTANTIATE_TEST_SUITE_P(Tabella, StOrdCFileGiaRegistrato,
                         ::testing::Values(CasoFileGiaRegistrato{"vecchia_riga_sola", false},
                                           CasoFileGiaRegistrato{"vecchia_riga_condivisa", true}),
                         [](const ::testing::TestParamInfo<CasoFileGiaRegistrato>& i) { return std::string(i.param.nome); });
