// Documents module: printer check, field sequences and small look-ups.
#include "DocFTest.h"
#include "fw/platform/Printers.h"
#include <QLineEdit>
#include <QWidget>

using namespace docftest;
using fw::platform::PrinterInfo;
using fw::platform::Printers;

namespace {

// Fixture for the document services. Tests here may install a fixed printer list, and TearDown
// puts the system list back so the next test sees real printers.
class DocFServizi : public Base {
protected:
    void TearDown() override
    {
        Printers::useSystemList();
        Base::TearDown();
    }
};

// An identity is "name,driver,port". It matches only when all three parts equal one printer's,
// compared without regard to case. A trailing blank, a missing part or a wrong driver all fail.
// For example, "Etichette,HPPCL5,USB001" fails because that printer's driver is empty.
TEST_F(DocFServizi, PrinterCheck)
{
    auto& d = creaDocF();
    // setFixedList replaces the printer enumeration, so the cases below check against exactly
    // these two printers.
    Printers::setFixedList({PrinterInfo{"Ufficio", "HPPCL5", "IP_10.0.0.5"}, PrinterInfo{"Etichette", "", "USB001"}});
    struct Caso {
        const char* identita;
        bool atteso;
    };
    const Caso casi[] = {
        {"Ufficio,HPPCL5,IP_10.0.0.5", true},
        {"UFFICIO,hppcl5,ip_10.0.0.5", true},
        {"Etichette,,USB001", true},
        {"etichette,,usb001", true},
        {"Etichette,HPPCL5,USB001", false},
        {"Ufficio", false},
        {"Ufficio,HPPCL5,IP_10.0.0.5 ", false},
        {"", false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.identita);
        EXPECT_EQ(d.VerificaEsistenzaStampante(QString::fromLatin1(c.identita)), c.atteso);
    }
    // The driver counts without its extension (up to the first dot); a
    // name is taken at most 255 characters long.
    const QString lungo(300, QLatin1Char('N'));
    // PSCRIPT5.DLL.1 is compared as PSCRIPT5, so the full driver text no longer matches. The
    // 300-character name only matches its first 255 characters.
    Printers::setFixedList({PrinterInfo{"Magazzino", "PSCRIPT5.DLL.1", "LPT1"}, PrinterInfo{lungo, "RAW", "FILE"}});
    EXPECT_TRUE(d.VerificaEsistenzaStampante(QStringLiteral("magazzino,pscript5,LPT1")));
    EXPECT_FALSE(d.VerificaEsistenzaStampante(QStringLiteral("Magazzino,PSCRIPT5.DLL.1,LPT1")));
    EXPECT_TRUE(d.VerificaEsistenzaStampante(lungo.left(255) + QStringLiteral(",RAW,FILE")));
    EXPECT_FALSE(d.VerificaEsistenzaStampante(lungo + QStringLiteral(",RAW,FILE")));
    // With no printers installed every identity fails.
    Printers::setFixedList({});
    EXPECT_FALSE(d.VerificaEsistenzaStampante(QStringLiteral("Ufficio,HPPCL5,IP_10.0.0.5")));
    // A failed check shows no message.
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

TEST_F(DocFServizi, FocusListsFromSeqinvio)
{
    // SEQINVIO rows give a section, an origin field, a destination field and three flags. A flag
    // counts only when it is 1, so a NULL or 0 leaves the field out of that list.
    esegui(archivio,
           {QStringLiteral("INSERT INTO SEQINVIO VALUES ('RIGHE','QUANTITA','PREZZO',0,1,1)"),
            QStringLiteral("INSERT INTO SEQINVIO VALUES ('RIGHE','CODICE','QUANTITA',1,NULL,0)"),
            QStringLiteral("INSERT INTO SEQINVIO VALUES ('RIGHE','PREZZO','CODICE',NULL,1,NULL)"),
            QStringLiteral("INSERT INTO SEQINVIO VALUES ('TESTATA','CLIENTE','DATA',1,1,1)")});
    auto& d = creaDocF();
    QStringList o{"x"}, dst{"y"}, dec, nuovo, ecc;
    // Origins come back in alphabetical order (CODICE, PREZZO, QUANTITA), each with its own
    // destination at the same index. The first flag fills dec, the second nuovo and the third ecc.
    d.CaricaListeFocus(QStringLiteral("RIGHE"), o, dst, dec, nuovo, &ecc);
    // The lists are appended to, not cleared, so the "x" and "y" put in beforehand are still
    // first.
    EXPECT_EQ(o, (QStringList{"x", "CODICE", "PREZZO", "QUANTITA"}));
    EXPECT_EQ(dst, (QStringList{"y", "QUANTITA", "CODICE", "PREZZO"}));
    EXPECT_EQ(dec, QStringList{"CODICE"});
    EXPECT_EQ(nuovo, (QStringList{"PREZZO", "QUANTITA"}));
    EXPECT_EQ(ecc, QStringList{"QUANTITA"});

    QStringList o2, d2, dec2, n2;
    d.CaricaListeFocus(QStringLiteral("ALTRO"), o2, d2, dec2, n2);   // no rows, no ListaEcc
    EXPECT_TRUE(o2.isEmpty() && d2.isEmpty() && dec2.isEmpty() && n2.isEmpty());
    // The same lists are reused, but they were still empty after the "ALTRO" call, so they end up
    // holding only the TESTATA row. The ecc list is not passed here.
    d.CaricaListeFocus(QStringLiteral("TESTATA"), o2, d2, dec2, n2);
    EXPECT_EQ(o2, QStringList{"CLIENTE"});
    EXPECT_EQ(n2, QStringList{"CLIENTE"});
}

// Adds a parent window. Every edit is created as its child, so resetting finestra in TearDown also
// deletes all of them, before the base fixture tears down.
class DocFFocus : public DocFServizi {
protected:
    void SetUp() override
    {
        DocFServizi::SetUp();
        finestra = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        finestra.reset();
        DocFServizi::TearDown();
    }
    std::unique_ptr<QWidget> finestra;
    // The dataField property is what makes an edit data-aware for ImpostaFocus. An edit created
    // with a null campo gets none, and ImpostaFocus refuses to start from it.
    QLineEdit* edit(const char* nome, const char* campo)
    {
        auto* e = new QLineEdit(finestra.get());
        e->setObjectName(QString::fromLatin1(nome));
        if (campo) e->setProperty("dataField", QString::fromLatin1(campo));
        return e;
    }
};

TEST_F(DocFFocus, FollowsTheConfiguredSequence)
{
    auto& d = creaDocF();
    QLineEdit* nascosto = edit("EditNascosto", "NOTE");
    QLineEdit* codice = edit("EditCodice", "CODICE");
    QLineEdit* quantita = edit("EditQuantita", "QUANTITA");
    QLineEdit* prezzo = edit("EditPrezzo", "PREZZO");
    QLineEdit* spento = edit("EditSpento", "SCONTO");
    QLineEdit* senzaTab = edit("EditSenzaTab", "IVA");
    // Edits are created in this order, which is also their tab order. That order is what "first"
    // and "earlier in tab order" refer to below.
    edit("EditLibero", nullptr);   // not data-aware
    nascosto->hide();
    spento->setEnabled(false);
    senzaTab->setFocusPolicy(Qt::ClickFocus);

    const QStringList origine{"CODICE", "QUANTITA", "PREZZO", "SCONTO", "IVA", "NOTE"};
    // Destinations pair with origins by index: CODICE→QUANTITA, QUANTITA→PREZZO, PREZZO→CODICE,
    // and the other three →CODICE.
    const QStringList destinazione{"QUANTITA", "PREZZO", "CODICE", "CODICE", "CODICE", "CODICE"};
    // The first editable field in tab order, skipping the hidden one.
    EXPECT_TRUE(d.ImpostaFocus(finestra.get(), QString(), true, origine, destinazione));
    // EditNascosto comes first in tab order but is hidden, so the first edit that can take focus
    // is EditCodice.
    EXPECT_EQ(finestra->focusWidget(), codice);

    // The name is the edit focus leaves. Its dataField is looked up in origine, and focus goes to
    // the edit showing the paired destination.
    EXPECT_TRUE(d.ImpostaFocus(finestra.get(), QStringLiteral("EditCodice"), false, origine, destinazione));
    EXPECT_EQ(finestra->focusWidget(), quantita);
    EXPECT_TRUE(d.ImpostaFocus(finestra.get(), QStringLiteral("EditQuantita"), false, origine, destinazione));
    EXPECT_EQ(finestra->focusWidget(), prezzo);
    // The last of the sequence goes back to an edit earlier in tab order.
    EXPECT_TRUE(d.ImpostaFocus(finestra.get(), QStringLiteral("EditPrezzo"), false, origine, destinazione));
    EXPECT_EQ(finestra->focusWidget(), codice);

    struct Caso {
        const char* nome;
        QStringList origine, destinazione;
    };
    const Caso falliti[] = {
        {"EditNonEsiste", origine, destinazione},                          // unknown edit
        {"EditLibero", origine, destinazione},                             // not data-aware
        {"EditCodice", {"QUANTITA"}, {"PREZZO"}},                          // field not in the sequence
        {"EditQuantita", {"QUANTITA"}, {"NOTE"}},                          // destination hidden
        {"EditQuantita", {"QUANTITA"}, {"SCONTO"}},                        // destination disabled
        {"EditQuantita", {"QUANTITA"}, {"IVA"}},                           // destination without tab stop
        {"EditQuantita", {"QUANTITA"}, {"MANCA"}},                         // no edit shows the destination
        {"EditQuantita", {"QUANTITA"}, {}},                                // lists out of step
    };
    for (const Caso& c : falliti) {
        SCOPED_TRACE(c.nome);
        // Each failing case returns false and leaves focus where the previous step put it, on
        // EditCodice.
        EXPECT_FALSE(d.ImpostaFocus(finestra.get(), QString::fromLatin1(c.nome), false, c.origine, c.destinazione));
        EXPECT_EQ(finestra->focusWidget(), codice);
    }
}

TEST_F(DocFFocus, FirstWithoutCandidatesIsStillTrue)
{
    auto& d = creaDocF();
    edit("EditSpento", "SCONTO")->setEnabled(false);
    // The only edit is disabled and both lists are empty. The call still reports success and no
    // widget gets focus.
    EXPECT_TRUE(d.ImpostaFocus(finestra.get(), QString(), true, {}, {}));
    EXPECT_EQ(finestra->focusWidget(), nullptr);
}

TEST_F(DocFServizi, ExternalProcedureSettings)
{
    // Settings are keyed by name, document kind and number. ORDC7 is enabled with every value,
    // ORDC8 is disabled, and ORDC9 has no settings at all.
    for (const auto& [n, v] : {std::pair{"ChiamateEsterneAbilitaORDC7", "1"}, {"ChiamateEsterneDLLORDC7", "Hook.dll"},
                               {"ChiamateEsterneFunzioneORDC7", "Esegui"}, {"ChiamateEsterneEtichettaORDC7", "Esporta"},
                               {"ChiamateEsterneAbilitaORDC8", "0"}, {"ChiamateEsterneDLLORDC8", "Altro.dll"}})
        tabxComune(QString::fromLatin1(n), QString::fromLatin1(v));
    auto& d = creaDocF();
    QString dll = "a", fn = "b", et = "c";
    EXPECT_FALSE(d.ProceduraEsternaPersonalizzata(QStringLiteral("ORDC"), QStringLiteral("8"), dll, fn, et));
    EXPECT_FALSE(d.ProceduraEsternaPersonalizzata(QStringLiteral("ORDC"), QStringLiteral("9"), dll, fn, et));
    // Both failing calls leave the three output strings untouched.
    EXPECT_EQ(dll + fn + et, "abc");
    EXPECT_TRUE(d.ProceduraEsternaPersonalizzata(QStringLiteral("ORDC"), QStringLiteral("7"), dll, fn, et));
    EXPECT_EQ(dll, "Hook.dll");
    EXPECT_EQ(fn, "Esegui");
    EXPECT_EQ(et, "Esporta");
}

TEST_F(DocFServizi, WarehouseOfALine)
{
    // Line MAG5 is linked to warehouse 5. DDT 800 uses that line, while DDT 801 has no line.
    esegui(archivio, {QStringLiteral("INSERT INTO LINEE (NOME,MAGAZZINOCOLLEGATO) VALUES ('MAG5',5)"),
                      QStringLiteral("INSERT INTO DDT (ID,LINEA) VALUES (800,'MAG5')"),
                      QStringLiteral("INSERT INTO DDT (ID,LINEA) VALUES (801,NULL)")});
    auto& d = creaDocF();
    struct Caso {
        const char *linea, *tabella, *id, *magazzino, *etichetta;
    };
    // A named line gives its linked warehouse, or the current warehouse ("1") when it is not
    // linked. With no line, the row with that id in the given table supplies it. A NULL line or a
    // missing row gives an empty warehouse and an empty label.
    const Caso casi[] = {
        {"MAG5", "DDT", "", "5", "MAGAZZINO: 5 (COLLEGATO ALLA LINEA)"},
        {"WEB", "DDT", "", "1", "MAGAZZINO: 1 (MAGAZZINO CORRENTE)"},
        {"NESSUNA", "DDT", "", "1", "MAGAZZINO: 1 (MAGAZZINO CORRENTE)"},
        {"", "DDT", "800", "5", "MAGAZZINO: 5 (COLLEGATO ALLA LINEA)"},
        {"", "DDT", "801", "", ""},
        {"", "DDT", "999", "", ""},
        {"", "ORDC", "1", "1", "MAGAZZINO: 1 (MAGAZZINO CORRENTE)"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.linea) + "/" + c.id);
        EXPECT_EQ(d.MagazzinoLinea(c.linea, c.tabella, c.id), QString::fromLatin1(c.magazzino));
        EXPECT_EQ(d.MagazzinoLineaLabel(c.linea, c.tabella, c.id), QString::fromLatin1(c.etichetta));
    }

    // An empty current warehouse still gives the label of a line, with nothing between the blanks.
    d.MagF->MagazzinoCorrente.clear();
    EXPECT_EQ(d.MagazzinoLinea(QStringLiteral("WEB"), QStringLiteral("DDT"), QString()), QString());
    EXPECT_EQ(d.MagazzinoLineaLabel(QStringLiteral("WEB"), QStringLiteral("DDT"), QString()),
              QStringLiteral("MAGAZZINO:  (MAGAZZINO CORRENTE)"));
    // The label is still empty for a row without a line, so an empty label comes from the failed
    // line lookup, not from an empty warehouse.
    EXPECT_EQ(d.MagazzinoLineaLabel(QString(), QStringLiteral("DDT"), QStringLiteral("801")), QString());
}

// A header table passed by name is written quoted when the server would
// misread its name.
TEST_F(DocFServizi, HeaderTableNamedWithAReservedWord)
{
    // The table name has to be quoted in its own CREATE as well. ID is a VARCHAR, so "800" is
    // matched as text.
    esegui(archivio, {QStringLiteral("CREATE TABLE \"ROWS\" (ID VARCHAR(20) NOT NULL PRIMARY KEY, LINEA VARCHAR(20))")});
    esegui(archivio, {QStringLiteral("INSERT INTO LINEE (NOME,MAGAZZINOCOLLEGATO) VALUES ('MAG5',5)"),
                      QStringLiteral("INSERT INTO \"ROWS\" VALUES ('800','MAG5')")});
    auto& d = creaDocF();
    // The row's MAG5 line gives warehouse 5, exactly as DDT 800 did in the previous test.
    EXPECT_EQ(d.MagazzinoLineaLabel(QString(), QStringLiteral("ROWS"), QStringLiteral("800")),
              QStringLiteral("MAGAZZINO: 5 (COLLEGATO ALLA LINEA)"));
}

TEST_F(DocFServizi, AgentOfClassificationAndZone)
{
    // CLASSZONAAGE maps a classification code and a zone code to an agent: CL1/NORD→7 and
    // CL2/NORD→8. ANAMAG and CLIENTI store the descriptions instead, so each lookup goes from
    // description back to code.
    esegui(archivio,
           {QStringLiteral("INSERT INTO CLASSIFICAZIONE1 (CODICE,DESCRIZIONE) VALUES ('CL1','Cancelleria')"),
            QStringLiteral("INSERT INTO CLASSIFICAZIONE2 (CODICE,DESCRIZIONE) VALUES ('CL2','Scuola')"),
            QStringLiteral("INSERT INTO ZONE (CODICE,DESCRIZIONE) VALUES ('NORD','Nord Italia')"),
            QStringLiteral("INSERT INTO CLASSZONAAGE (CLASSIFICAZIONE,ZONA,AGENTE) VALUES ('CL1','NORD',7)"),
            QStringLiteral("INSERT INTO CLASSZONAAGE (CLASSIFICAZIONE,ZONA,AGENTE) VALUES ('CL2','NORD',8)"),
            QStringLiteral("UPDATE ANAMAG SET CLASSIFICAZIONE1='Cancelleria', CLASSIFICAZIONE2='Scuola' "
                           "WHERE CODICE='ART001'"),
            QStringLiteral("UPDATE ANAMAG SET CLASSIFICAZIONE1='Cancelleria' WHERE CODICE='ART004'"),
            QStringLiteral("UPDATE CLIENTI SET ZONA='Nord Italia' WHERE CODICE='C001'")});
    auto& d = creaDocF();
    // ART001's first classification, Cancelleria, is CL1, and C001's zone, Nord Italia, is NORD,
    // which gives agent 7.
    EXPECT_EQ(d.RicavaAgenteZona(QStringLiteral("ART001"), QString(), QStringLiteral("C001")), "7");
    EXPECT_EQ(d.RicavaAgenteZona(QStringLiteral("ART004"), QStringLiteral("ROS"), QStringLiteral("C001")), "7");
    // ART004 gives agent 7 with extension ROS but nothing with an empty extension, so the
    // extension is part of the article lookup.
    EXPECT_EQ(d.RicavaAgenteZona(QStringLiteral("ART004"), QString(), QStringLiteral("C001")), "");
    EXPECT_EQ(d.RicavaAgenteZona(QStringLiteral("ART002"), QString(), QStringLiteral("C001")), "");
    // ART002, which this test gives no classification, and C002, which it gives no zone, both
    // yield an empty agent.
    EXPECT_EQ(d.RicavaAgenteZona(QStringLiteral("ART001"), QString(), QStringLiteral("C002")), "");
    tabx->Inserisci(QStringLiteral("TBX"), QStringLiteral("ClassificazionePerZonaAgente"), QString(),
                    QStringLiteral("2"), QString(), QString(), QString(), QString(), QString());
    // With ClassificazionePerZonaAgente set to 2 the second classification is read instead: Scuola
    // is CL2, so agent 8.
    EXPECT_EQ(d.RicavaAgenteZona(QStringLiteral("ART001"), QString(), QStringLiteral("C001")), "8");
}

TEST_F(DocFServizi, BankCharges)
{
    esegui(archivio, {QStringLiteral("INSERT INTO PAGAMENT (CODICE,NUMERORATE,SPESEBANCARIE) VALUES ('N1',NULL,3)"),
                      QStringLiteral("INSERT INTO PAGAMENT (CODICE,NUMERORATE,SPESEBANCARIE) VALUES ('N2',3,NULL)")});
    auto& d = creaDocF();
    // A NULL in either NUMERORATE or SPESEBANCARIE gives 0, as does an unknown payment code.
    EXPECT_DOUBLE_EQ(d.CalcolaSpeseBancarie(QStringLiteral("RB6090")), 5.0);
    EXPECT_DOUBLE_EQ(d.CalcolaSpeseBancarie(QStringLiteral("N1")), 0.0);
    EXPECT_DOUBLE_EQ(d.CalcolaSpeseBancarie(QStringLiteral("N2")), 0.0);
    EXPECT_DOUBLE_EQ(d.CalcolaSpeseBancarie(QStringLiteral("MANCA")), 0.0);
}

TEST_F(DocFServizi, ExemptionLetterWording)
{
    esegui(archivio, {QStringLiteral("UPDATE CLIENTI SET NUMPROTLETTESIVA='12/A', DATALETTESIVA='2025-01-15', "
                                     "NUMPROTINTLETTESIVA='340', DATAREGLETTESIVA=NULL WHERE CODICE='C001'")});
    auto& d = creaDocF();
    tabx->Inserisci(QStringLiteral("TBX"), QStringLiteral("TestoEsenzione"), QString(), QString(), QString(),
                    QStringLiteral("Vs. lettera n. VSNR del VSDATA, ns. prot. NSNR del NSDATA."), QString(), QString(),
                    QString());
    // VSNR, VSDATA, NSNR and NSDATA in the template take the customer's letter number, letter date
    // as dd/mm/yyyy, internal number and registration date. The NULL registration date leaves
    // nothing before the final dot.
    EXPECT_EQ(d.ComponiDicituraLettEs(QStringLiteral("C001")),
              "Vs. lettera n. 12/A del 15/01/2025, ns. prot. 340 del .");
    // An unknown customer gives an empty wording, not the template.
    EXPECT_EQ(d.ComponiDicituraLettEs(QStringLiteral("C999")), "");
}

} // namespace
