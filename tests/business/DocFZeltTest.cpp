// Model "ZELT2012": codes, description and classifications decoded from
// structured barcodes, and serial scans that add lines, raise the quantity
// or create the missing article.
#include "DocFTest.h"
#include "foundation/MemDS.h"

using namespace docftest;
using fw::FieldType;

namespace {

// Classification chain: AB (clothing) > season 1E / 2I > 0101 jacket > 0202
// blue; 0303 > 0404 with long descriptions.
const QStringList kClassificazioni = {
    QStringLiteral("INSERT INTO CLASSIFICAZIONE1 (CODICE,DESCRIZIONE,DESCRIZIONE1) VALUES ('K1','AB','Abbigliamento')"),
    QStringLiteral("INSERT INTO CLASSIFICAZIONE2 (CODICE,DESCRIZIONE,DESCRIZIONE1) VALUES ('S1','1E','E2025X')"),
    QStringLiteral("INSERT INTO CLASSIFICAZIONE2 (CODICE,DESCRIZIONE,DESCRIZIONE1) VALUES ('S2','2I','I2024')"),
    QStringLiteral("INSERT INTO CLASSIFICAZIONE3 (CODICE,DESCRIZIONE,DESCRIZIONE1,CODICECOLLEGAMENTO) "
                   "VALUES ('C3A','0101','Giacca','S1')"),
    QStringLiteral("INSERT INTO CLASSIFICAZIONE3 (CODICE,DESCRIZIONE,DESCRIZIONE1,CODICECOLLEGAMENTO) "
                   "VALUES ('C3B','0303','Cappotto doppiopetto in lana vergine','S1')"),
    QStringLiteral("INSERT INTO CLASSIFICAZIONE4 (CODICE,DESCRIZIONE,DESCRIZIONE1,CODICECOLLEGAMENTO) "
                   "VALUES ('C4A','0202','blu','C3A')"),
    QStringLiteral("INSERT INTO CLASSIFICAZIONE4 (CODICE,DESCRIZIONE,DESCRIZIONE1,CODICECOLLEGAMENTO) "
                   "VALUES ('C4B','0404','grigio antracite melange scuro','C3B')"),
    QStringLiteral("DELETE FROM TABX WHERE NOME='ModelloPersonalizzazioni'"),
    QStringLiteral("INSERT INTO TABX (CODICE,NOME,TESTO) VALUES (GEN_ID(CODICETABXCOUNTER,1),"
                   "'ModelloPersonalizzazioni','ZELT2012')"),
};

const QString kCodice = QStringLiteral("AbE20201010202");
const QString kSeriale = QStringLiteral("AB1E01010202-420-7");

class DocFZelt : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        esegui(archivio, kClassificazioni);
    }
    void TearDown() override
    {
        TDataModuleMagF::SettaGeneratoreCasuale({});
        Base::TearDown();
    }
};

// Every decoding of one barcode, in one line.
QString decodifica(TDataModuleDocF& d, const QString& b)
{
    const QString c2 = d.DecodificaClassificazione2ZELT(b);
    const QString c3 = d.DecodificaClassificazione3ZELT(b, c2);
    return QStringList{d.DecodificaCodiceArticoloZELT(b),
                       d.DecodificaCodiceArticolo2ZELT(b),
                       d.DecodificaDescrizioneZELT(b),
                       d.DecodificaClassificazione1ZELT(b),
                       c2,
                       c3,
                       d.DecodificaClassificazione4ZELT(b, c3, c2),
                       d.DecodificaClassificazione5ZELT(b),
                       d.DecodificaEstensioneCodiceArticoloZELT(b)}
        .join('|');
}

} // namespace

TEST_F(DocFZelt, BarcodeDecoding)
{
    auto& d = creaDocF();
    struct Caso {
        const char* barcode;
        const char* atteso;   // code|code2|description|class. 1..5|extension
    };
    const Caso casi[] = {
        // Current format: season at 3-4.
        {"AB1E01010202-420-9", "AbE20201010202|E20201010202|Giacca blu|AB|1E|0101|0202|420|420"},
        // Old format (position 4 "0"): position 18 "0" with position 3 "0" is 1E.
        {"AB0001010202-420-0", "AbE20201010202|E20201010202|Giacca blu|AB|1E|0101|0202|420|420"},
        // 18 "1" and 3 "2" is 2I: the season exists, its jacket does not.
        {"AB2001010202-420-1", "AbI20201010202|I20201010202||AB|2I|||420|420"},
        // 18 "1" with 3 "0": no season; the code stops after its first piece.
        {"AB0001010202-420-1", "Ab|||AB||||420|420"},
        // 18 "5" is 2E, not in the table.
        {"AB0001010202-420-5", "Ab|||AB||||420|420"},
        // Unknown first classification: no code at all.
        {"ZZ1E01010202-420-9", "|E20201010202|Giacca blu||1E|0101|0202|420|420"},
        // Fourth classification missing: description of the third alone.
        {"AB1E01019999-420-9", "AbE20201019999|E20201019999|Giacca|AB|1E|0101||420|420"},
        // Long descriptions are cut to 50 characters.
        {"AB1E03030404-500-9",
         "AbE20203030404|E20203030404|Cappotto doppiopetto in lana vergine grigio antrac|AB|1E|0303|0404|500|500"},
        // A short barcode: what is there.
        {"AB1E", "AbE202|E202||AB|1E||||"},
    };
    for (const Caso& c : casi) EXPECT_EQ(decodifica(d, QString::fromLatin1(c.barcode)), c.atteso) << c.barcode;

    EXPECT_EQ(d.RiconoscimentoStagioniVecchieZelt(QStringLiteral("AB0001010202-420-2")), "1I");
    EXPECT_EQ(d.RiconoscimentoStagioniVecchieZelt(QStringLiteral("AB0001010202-420-6")), "2I");
    EXPECT_EQ(d.RiconoscimentoStagioniVecchieZelt(QStringLiteral("AB2001010202-420-0")), "2I");
    EXPECT_EQ(d.RiconoscimentoStagioniVecchieZelt(QStringLiteral("AB1001010202-420-0")), "");
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

TEST_F(DocFZelt, EntryPointsFollowTheModel)
{
    auto& d = creaDocF();
    EXPECT_EQ(d.DecodificaCodiceArticolo(kSeriale), kCodice);
    EXPECT_EQ(d.DecodificaClassificazione4(kSeriale, QStringLiteral("0101"), QStringLiteral("1E")), "0202");
    EXPECT_TRUE(messaggi->boxes.isEmpty());

    d.ModelloPersonalizzazioni = QStringLiteral("BASE");
    EXPECT_EQ(d.DecodificaCodiceArticolo(kSeriale), kSeriale);
    EXPECT_EQ(messaggi->texts(), QStringList{"Attenzione: personalizzazione DecodificaCodiceArticolo non trovata"});
}

// Serial scans into a document's lines.
class DocFZeltSeriale : public DocFZelt {
protected:
    void SetUp() override
    {
        DocFZelt::SetUp();
        auto def = [](const char* n, FieldType t, int size = 0) {
            fw::FieldDef f;
            f.name = QString::fromLatin1(n);
            f.type = t;
            f.size = size;
            return f;
        };
        righe.fieldDefs() = {def("NRIGA", FieldType::Integer),           def("CODICEARTICOLO", FieldType::String, 20),
                             def("ESTENSIONECODICE", FieldType::String, 3), def("DESCRIZIONE", FieldType::String, 50),
                             def("UDM", FieldType::String, 4),           def("QUANTITAINCIFRE", FieldType::Float),
                             def("PREZZOUNITARIO", FieldType::Float),    def("SCONTO", FieldType::Float),
                             def("SCONTO2", FieldType::Float),           def("SCONTO3", FieldType::Float),
                             def("CODIVA", FieldType::Integer),          def("AGENTE", FieldType::String, 10),
                             def("PERCPROVVIGIONE", FieldType::Float),   def("IMPORTO", FieldType::Float),
                             def("SERIALE", FieldType::String, 40)};
        righe.open();
    }
    bool scansiona(const QString& barcode)
    {
        return docF->BarcodeCodiceArtSerialeZELT(barcode, QStringLiteral("F"), QString(), QStringLiteral("12/03/2025"),
                                                 ultimo, false, righe, inModifica, nuovaRiga, nullptr);
    }
    QStringList linee()
    {
        QStringList out;
        for (righe.first(); !righe.eof(); righe.next()) {
            QStringList r;
            for (const char* n : {"NRIGA", "CODICEARTICOLO", "ESTENSIONECODICE", "DESCRIZIONE", "QUANTITAINCIFRE",
                                  "PREZZOUNITARIO", "SERIALE"})
                r << righe.fieldByName(QString::fromLatin1(n))->asString();
            out << r.join('|');
        }
        return out;
    }

    TMemoryData righe;
    QString ultimo;
    bool inModifica = true, nuovaRiga = true;
};

TEST_F(DocFZeltSeriale, KnownArticleScannedTwiceThenAnotherPiece)
{
    esegui(archivio, {QStringLiteral("INSERT INTO ANAMAG (ID,CODICE,ESTENSIONE,DESCRIZIONE1,UDM,PREZZOACQUISTONETTO) "
                                     "VALUES (90,'AbE20201010202','420','Giacca blu 42','PZ',50)")});
    creaDocF();
    ASSERT_TRUE(scansiona(kSeriale));
    EXPECT_EQ(ultimo, kSeriale);
    EXPECT_FALSE(inModifica);
    EXPECT_TRUE(nuovaRiga);
    EXPECT_EQ(linee(), QStringList{"1|AbE20201010202|420|Giacca blu 42|1|50|AB1E01010202-420-7"});

    // The same piece again: one more on the same line, and False.
    EXPECT_FALSE(scansiona(kSeriale));
    EXPECT_EQ(linee(), QStringList{"1|AbE20201010202|420|Giacca blu 42|2|50|AB1E01010202-420-7"});

    // Another piece of the same article: a line of its own.
    ASSERT_TRUE(scansiona(QStringLiteral("AB1E01010202-420-8")));
    EXPECT_EQ(linee(), (QStringList{"1|AbE20201010202|420|Giacca blu 42|2|50|AB1E01010202-420-7",
                                    "2|AbE20201010202|420|Giacca blu 42|1|50|AB1E01010202-420-8"}));
    EXPECT_TRUE(righe.fieldByName(QStringLiteral("NRIGA"))->readOnly);
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

// A missing article with a complete classification chain is created and
// attached to the line, whether or not the failed look-up said so and
// emptied the line's code.
TEST_F(DocFZeltSeriale, MissingArticleIsCreatedAndAttached)
{
    for (bool controllo : {false, true}) {
        SCOPED_TRACE(controllo ? "ControlloTestoDoc1 on" : "off");
        esegui(archivio, {QStringLiteral("DELETE FROM ANAMAG WHERE CODICE='AbE20201010202'"),
                          QStringLiteral("DELETE FROM RANDOMCODE"),
                          QStringLiteral("DELETE FROM TABX WHERE NOME='ControlloTestoDoc1'"),
                          QStringLiteral("INSERT INTO TABX (CODICE,NOME,TESTO) VALUES (GEN_ID(CODICETABXCOUNTER,1),"
                                         "'ControlloTestoDoc1','%1')")
                              .arg(controllo ? 1 : 0)});
        docF.reset();   // a fresh snapshot of the settings and articles
        tabx.reset();
        creaDocF();
        righe.EmptyData();
        messaggi->clear();
        ultimo.clear();
        int n = 0;
        TDataModuleMagF::SettaGeneratoreCasuale([&n](int) { return n++ % 10; });
        ASSERT_TRUE(scansiona(kSeriale));
        EXPECT_EQ(linee(), QStringList{"1|AbE20201010202|420|Giacca blu|1|0|AB1E01010202-420-7"});
        EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT CODICE||'|'||ESTENSIONE||'|'||CODICE2||'|'||CODICE3||'|'||"
                                                 "DESCRIZIONE1||'|'||CLASSIFICAZIONE1||'|'||CLASSIFICAZIONE2||'|'||"
                                                 "CLASSIFICAZIONE3||'|'||CLASSIFICAZIONE4||'|'||"
                                                 "COALESCE(CLASSIFICAZIONE5,'<null>') FROM ANAMAG "
                                                 "WHERE CODICE='AbE20201010202'")),
                  QStringList{"AbE20201010202|420|E20201010202|01234|Giacca blu|AB|1E|0101|0202|<null>"});
        EXPECT_EQ(messaggi->texts(), controllo ? QStringList{"Articolo inesistente"} : QStringList{});
    }
}

// NuovaRiga off: the current line takes the piece instead of a new one.
TEST_F(DocFZeltSeriale, CurrentLineReusedWhenNoNewLineIsAsked)
{
    esegui(archivio, {QStringLiteral("INSERT INTO ANAMAG (ID,CODICE,ESTENSIONE,DESCRIZIONE1,UDM,PREZZOACQUISTONETTO) "
                                     "VALUES (90,'AbE20201010202','420','Giacca blu 42','PZ',50)")});
    creaDocF();
    righe.append();
    righe.fieldByName(QStringLiteral("NRIGA"))->setAsInteger(7);
    righe.fieldByName(QStringLiteral("CODICEARTICOLO"))->setAsString(QStringLiteral("VECCHIO"));
    righe.post();
    nuovaRiga = false;
    ASSERT_TRUE(scansiona(kSeriale));
    EXPECT_EQ(linee(), QStringList{"7|AbE20201010202|420|Giacca blu 42|1|50|AB1E01010202-420-7"});
    EXPECT_TRUE(nuovaRiga);
    EXPECT_FALSE(inModifica);
}

// The same piece again, but the last line now holds another article: a new
// line, not one more on a line of something else.
TEST_F(DocFZeltSeriale, RescanAfterAnotherArticleMakesANewLine)
{
    esegui(archivio, {QStringLiteral("INSERT INTO ANAMAG (ID,CODICE,ESTENSIONE,DESCRIZIONE1,UDM,PREZZOACQUISTONETTO) "
                                     "VALUES (90,'AbE20201010202','420','Giacca blu 42','PZ',50)")});
    creaDocF();
    ASSERT_TRUE(scansiona(kSeriale));
    // The document form adds a line of its own.
    righe.fieldByName(QStringLiteral("NRIGA"))->readOnly = false;
    righe.append();
    righe.fieldByName(QStringLiteral("NRIGA"))->setAsInteger(2);
    righe.fieldByName(QStringLiteral("CODICEARTICOLO"))->setAsString(QStringLiteral("ALTRO"));
    righe.fieldByName(QStringLiteral("QUANTITAINCIFRE"))->setAsInteger(5);
    righe.post();
    righe.fieldByName(QStringLiteral("NRIGA"))->readOnly = true;
    ASSERT_TRUE(scansiona(kSeriale));
    EXPECT_EQ(linee(), (QStringList{"1|AbE20201010202|420|Giacca blu 42|1|50|AB1E01010202-420-7",
                                    "2|ALTRO|||5||",
                                    "3|AbE20201010202|420|Giacca blu 42|1|50|AB1E01010202-420-7"}));
}

// The article is created but the look-up after it still does not find it
// (here a rule of the database files new articles under another extension):
// the line goes, False.
TEST_F(DocFZeltSeriale, FailingSecondLookUpCancelsTheLine)
{
    esegui(archivio, {QStringLiteral("DELETE FROM ANAMAG WHERE CODICE='AbE20201010202'"),
                      QStringLiteral("CREATE TRIGGER BLOCCA_NUOVI FOR ANAMAG BEFORE INSERT AS BEGIN "
                                     "NEW.ESTENSIONE = 'ZZZ'; END")});
    creaDocF();
    int n = 0;
    TDataModuleMagF::SettaGeneratoreCasuale([&n](int) { return n++ % 10; });
    EXPECT_FALSE(scansiona(kSeriale));
    EXPECT_TRUE(righe.isEmpty());
    EXPECT_EQ(righe.state(), fw::DataSetState::Browse);
    EXPECT_TRUE(nuovaRiga);
    EXPECT_FALSE(inModifica);
    EXPECT_EQ(leggiUno(archivio, QStringLiteral("SELECT ESTENSIONE FROM ANAMAG WHERE CODICE='AbE20201010202'")), "ZZZ");
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

TEST_F(DocFZeltSeriale, NothingWhenTheArticleCannotBeMade)
{
    creaDocF();
    struct Caso {
        const char* nome;
        const char* barcode;
    };
    // Fourth classification missing; first classification unknown.
    for (const Caso& c : {Caso{"incomplete chain", "AB1E01019999-420-7"}, Caso{"unknown first", "ZZ1E01010202-420-7"}}) {
        SCOPED_TRACE(c.nome);
        inModifica = true;
        nuovaRiga = true;
        EXPECT_FALSE(scansiona(QString::fromLatin1(c.barcode)));
        EXPECT_TRUE(righe.isEmpty());
        EXPECT_EQ(righe.state(), fw::DataSetState::Browse);
        EXPECT_TRUE(nuovaRiga);
    }
    EXPECT_EQ(leggi(archivio, QStringLiteral("SELECT COUNT(*) FROM ANAMAG WHERE CODICE LIKE 'AbE2020101%'")),
              QStringList{"0"});
    // The unknown barcode stops before being remembered.
    EXPECT_EQ(ultimo, "AB1E01019999-420-7");
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}
