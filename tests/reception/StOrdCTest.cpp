// Order print form: settings, layout choice, printer switch and the frame
// of the library actions (when the order counts as printed).
#include "StOrdCFixture.h"

using namespace stordc;
using A = TStOrdCForm::TAzione;

namespace {

struct CasoImpostazioni {
    const char* righe;
    const char* copie;
    int righeAttese;
    int copieAttese;
    int chiamateStampa;
};
inline void PrintTo(const CasoImpostazioni& c, std::ostream* os) { *os << "righe=" << c.righe << " copie=" << c.copie; }

} // namespace

struct StOrdCImpostazioni : StOrdCFixture, ::testing::WithParamInterface<CasoImpostazioni> {};

// Each row sets the TABX rows-per-page text and the cached copy count before the form exists,
// because the form reads both at creation. It then checks the parsed values, the number of library
// calls for Stampa and Anteprima, and that the order ends up marked as printed.
TEST_P(StOrdCImpostazioni, RighePerPaginaECopie)
{
    // The copy is taken before the setup calls, so the string pointers of the row stay valid while
    // the test runs.
    const CasoImpostazioni c = GetParam();
    tabxUtente(QStringLiteral("NumeroRigheOrdCPerPagina"), QString::fromLatin1(c.righe));
    cache(QStringLiteral("NCopieOrdC"), QString::fromLatin1(c.copie));
    libreriaFinta();
    auto form = creaForm();
    EXPECT_EQ(form->RighePerPagina, c.righeAttese);
    EXPECT_EQ(form->EditRighePerPag, QString::number(c.righeAttese));
    EXPECT_EQ(form->NCopie, c.copieAttese);

    // Stampa calls the library once per copy. With copies "3" there are three calls, and with
    // copies "0" there are none, yet the action still returns true.
    EXPECT_TRUE(form->EseguiAzione(A::Stampa));
    EXPECT_EQ(registro().testi.size(), c.chiamateStampa);
    // The log is cleared so that the Anteprima count below is not mixed with the Stampa calls.
    registro().clear();
    // Preview makes one call whatever the copy count. The row with copies "0" still expects one
    // call here.
    EXPECT_TRUE(form->EseguiAzione(A::Anteprima));
    EXPECT_EQ(registro().testi.size(), 1);
    // Every call gets the same text and the user number.
    for (int u : registro().utenti) EXPECT_EQ(u, 1);
    // Every row expects the order to count as printed after the two actions, including the row
    // with zero copies.
    EXPECT_EQ(stampato(), QStringLiteral("1"));
    // An invalid rows or copies text falls back silently and shows no message box. On failure, the
    // texts of any boxes are printed.
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
    // Drops the working tables named after NomeTabelleAppoggio that the form created at start-up.
    form->EliminaTabelle();
}

// In the first row, empty texts give 25 rows and 1 copy. In the second, "x" is not a number, so
// rows fall back to 25, and copies "0" stays 0 with no Stampa call. In the third, rows "0" is not
// accepted and becomes 25. In the fourth, "30" is kept. In the last, "150" is capped at 99.
INSTANTIATE_TEST_SUITE_P(Tabella, StOrdCImpostazioni,
                         ::testing::Values(CasoImpostazioni{"", "", 25, 1, 1}, CasoImpostazioni{"x", "0", 25, 0, 0},
                                           CasoImpostazioni{"0", "3", 25, 3, 3}, CasoImpostazioni{"30", "1", 30, 1, 1},
                                           CasoImpostazioni{"150", "1", 99, 1, 1}));

// The TABX texts "0" and "1" for the current user set the prices and locations boxes when the form
// is created.
TEST_F(StOrdCFixture, CheckBoxDaTabX)
{
    tabxUtente(QStringLiteral("MettiPrezziORDC"), QStringLiteral("0"));
    tabxUtente(QStringLiteral("MettiUbicazioniORDC"), QStringLiteral("1"));
    auto form = creaForm();
    EXPECT_FALSE(form->CheckMettiPrezzi);
    EXPECT_TRUE(form->CheckMettiUbicazioni);
    // The box does not choose the layout at start: the order's line does.
    EXPECT_EQ(form->NomeReport, binDir + QStringLiteral("Report\\ORDC.LST"));
    form->EliminaTabelle();
}

// Layout choice depends on two things: the REPORT1 column of the order's line, and the locations
// box.
TEST_F(StOrdCFixture, SceltaLayout)
{
    // The order's line WEB is given its own layout, so the form starts with ORDWEB.LST under
    // binDir\Report.
    exec(QStringLiteral("UPDATE LINEE SET REPORT1='ORDWEB' WHERE NOME='WEB'"));
    auto form = creaForm();
    EXPECT_EQ(form->NomeReport, binDir + QStringLiteral("Report\\ORDWEB.LST"));
    form->CheckMettiUbicazioni = true;
    form->CheckMettiUbicazioniClick();
    // Ticking the locations box switches to ORDU.LST. Unticking it goes to ORDC.LST, not back to
    // the line's ORDWEB.
    EXPECT_EQ(form->NomeReport, binDir + QStringLiteral("Report\\ORDU.LST"));
    form->CheckMettiUbicazioni = false;
    form->CheckMettiUbicazioniClick();
    EXPECT_EQ(form->NomeReport, binDir + QStringLiteral("Report\\ORDC.LST"));
    form->EliminaTabelle();

    // An order whose line has no layout of its own, and an unknown order.
    exec(QStringLiteral("UPDATE LINEE SET REPORT1=NULL WHERE NOME='WEB'"));
    auto senza = creaForm();
    // With REPORT1 NULL, the form falls back to the standard ORDC.LST.
    EXPECT_EQ(senza->NomeReport, binDir + QStringLiteral("Report\\ORDC.LST"));
    senza->EliminaTabelle();
}

// Two forms for the same user get different table base names, both starting with TMP_ST_USER1_.
TEST_F(StOrdCFixture, NomeTabelleNuovoPerOgniForm)
{
    auto a = creaForm();
    auto b = creaForm();
    EXPECT_TRUE(a->NomeTabelleAppoggio.startsWith(QStringLiteral("TMP_ST_USER1_")));
    EXPECT_NE(a->NomeTabelleAppoggio, b->NomeTabelleAppoggio);
    // The headers table, base name plus "_T", is already committed at form creation, so a separate
    // transaction finds it in the Firebird RDB$RELATIONS catalogue.
    EXPECT_FALSE(committed(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='")
                           + a->NomeTabelleAppoggio + QStringLiteral("_T'"))
                     .isEmpty());
    a->EliminaTabelle();
    b->EliminaTabelle();
}

// ---- Printer switch ----

namespace {

// One row of the printer table: the three stored printer entries, which printer must be the
// default during the print, and what the form keeps afterwards.
struct CasoStampante {
    const char* nome;
    QString sistema;      // profile entry before (empty text: key absent)
    QString ordC;
    QString defaultDoc;
    QString usata;        // default printer during the call
    bool avviso;          // "stampante non valida" warning
    // The values the form holds after start-up. An entry naming a printer that does not exist,
    // such as "Sparita,X,LPT9:", is cleared, while a valid one is kept as written.
    QString ordCDopo, defaultDocDopo;
};
inline void PrintTo(const CasoStampante& c, std::ostream* os) { *os << c.nome; }

} // namespace

struct StOrdCStampanti : StOrdCFixture, ::testing::WithParamInterface<CasoStampante> {};

// This checks the printer chosen at creation, the warning, the default printer during the library
// call and the profile afterwards.
TEST_P(StOrdCStampanti, CambioERipristino)
{
    const CasoStampante c = GetParam();
    // An empty sistema leaves the profile without the key, instead of writing an empty value.
    if (!c.sistema.isEmpty()) profilo(c.sistema);
    cache(QStringLiteral("StampanteOrdC"), c.ordC);
    cache(QStringLiteral("StampanteDefaultDoc"), c.defaultDoc);
    libreriaFinta();
    auto form = creaForm();
    // With the key absent, the form reports DispositivoNullo as the system printer.
    const QString sistema = c.sistema.isEmpty() ? TStOrdCForm::DispositivoNullo : c.sistema;
    EXPECT_EQ(form->StampanteSistema, sistema);
    EXPECT_EQ(form->StampanteOrdC, c.ordCDopo);
    EXPECT_EQ(form->StampanteDefaultDoc, c.defaultDocDopo);
    const QStringList attesi = c.avviso ? QStringList{QStringLiteral("Attenzione! E' stata impostata una stampante non valida.\rVerrà utilizzata la stampante predefinita di sistema")}
                                        : QStringList{};
    EXPECT_EQ(boxes->texts(), attesi);
    if (c.avviso) {
        EXPECT_EQ(boxes->boxes.first().icon, fw::ui::Icon::Warning);
    }

    ASSERT_TRUE(form->EseguiAzione(A::Stampa));
    // Restored to the system entry; no profile write at all when no switch was needed.
    EXPECT_EQ(form->DispositivoStampa, c.usata == sistema ? QString() : sistema);
    ASSERT_EQ(registro().dispositivi.size(), 1);
    EXPECT_EQ(registro().dispositivi.first(), c.usata);
    // Back to what it was; untouched when no switch was needed.
    EXPECT_EQ(profilo(), c.sistema.isEmpty() && c.usata == sistema ? QStringLiteral("<none>") : sistema);
    form->EliminaTabelle();
}

// The printer is chosen in this order: StampanteOrdC, then StampanteDefaultDoc, then the system
// printer. In ordc_non_valida_defaultdoc_valida, the bad order printer warns and Laser from
// DefaultDoc is used. When both are invalid, one warning appears and Ufficio is used. In
// profilo_senza_chiave, Laser is used and the profile is then left holding DispositivoNullo. In
// ordc_uguale, the order printer equals the system one, so nothing is switched.
INSTANTIATE_TEST_SUITE_P(
    Tabella, StOrdCStampanti,
    ::testing::Values(
        CasoStampante{"ordc_diversa", Ufficio, Laser, {}, Laser, false, Laser, {}},
        CasoStampante{"ordc_minuscole", Ufficio, QStringLiteral("laser,hppcl,lpt1:"), {}, QStringLiteral("laser,hppcl,lpt1:"), false,
                      QStringLiteral("laser,hppcl,lpt1:"), {}},
        CasoStampante{"ordc_uguale", Laser, Laser, Ufficio, Laser, false, Laser, Ufficio},
        CasoStampante{"defaultdoc", Ufficio, {}, Laser, Laser, false, {}, Laser},
        CasoStampante{"nessuna_impostata", Ufficio, {}, {}, Ufficio, false, {}, {}},
        CasoStampante{"ordc_non_valida", Ufficio, QStringLiteral("Sparita,X,LPT9:"), {}, Ufficio, true, {}, {}},
        CasoStampante{"ordc_non_valida_defaultdoc_valida", Ufficio, QStringLiteral("Sparita,X,LPT9:"), Laser, Laser, true, {}, Laser},
        CasoStampante{"ordc_e_defaultdoc_non_valide", Ufficio, QStringLiteral("Sparita,X,LPT9:"), QStringLiteral("Altra,Y,LPT8:"),
                      Ufficio, true, {}, {}},
        CasoStampante{"defaultdoc_non_valida", Ufficio, {}, QStringLiteral("Altra,Y,LPT8:"), Ufficio, true, {}, {}},
        CasoStampante{"profilo_senza_chiave", {}, Laser, {}, Laser, false, Laser, {}}),
    [](const ::testing::TestParamInfo<CasoStampante>& i) { return std::string(i.param.nome); });

// This profile setup, unlike the absent key of profilo_senza_chiave, leaves the system printer
// empty and shows a warning at creation.
TEST_F(StOrdCFixture, ProfiloSenzaStampantePredefinita)
{
    profilo(QString());
    auto form = creaForm();
    EXPECT_EQ(form->StampanteSistema, QString());
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Attenzione: il sistema non ha una stampante predefinita")});
    form->EliminaTabelle();
}

// The printer was switched to Laser before the fill. It must be put back even though the fill
// fails, and no library call is made.
TEST_F(StOrdCFixture, StampanteRipristinataDopoRiempimentoFallito)
{
    profilo(Ufficio);
    cache(QStringLiteral("StampanteOrdC"), Laser);
    libreriaFinta();
    // A customisation model without a layout: no tables, so the fill fails.
    creaModuli(QStringLiteral("ALTRO"));
    auto form = creaForm();
    // A failed fill returns false and leaves the order not printed.
    EXPECT_FALSE(form->EseguiAzione(A::Stampa));
    EXPECT_TRUE(registro().testi.isEmpty());
    EXPECT_EQ(profilo(), Ufficio);
    EXPECT_EQ(form->DispositivoStampa, Ufficio);   // switched, then put back
    EXPECT_EQ(boxes->texts(),
              QStringList{QStringLiteral("Errore interno durante l'eliminazione della tabella testate di appoggio per la stampa")});
    EXPECT_EQ(stampato(), QStringLiteral("0"));
}

// An exception thrown during the print still restores the profile to Ufficio and leaves the order
// not printed.
TEST_F(StOrdCFixture, StampanteRipristinataQuandoUnErroreSfugge)
{
    profilo(Ufficio);
    cache(QStringLiteral("StampanteOrdC"), Laser);
    // An archive base id that the database cannot compare with ID.
    cache(QStringLiteral("AbilitaGenPDFOrdC"), QStringLiteral("1"));
    cache(QStringLiteral("IDPercorsoPDFOrdC"), QStringLiteral("uno"));
    libreriaFinta();
    auto form = creaForm();
    // The exception passes through EseguiAzione to the caller and is not turned into a message
    // box.
    EXPECT_ANY_THROW(form->EseguiAzione(A::Stampa));
    EXPECT_TRUE(registro().testi.isEmpty());
    EXPECT_EQ(profilo(), Ufficio);
    EXPECT_EQ(stampato(), QStringLiteral("0"));
    form->EliminaTabelle();
}

// ---- When the order counts as printed ----

TEST_F(StOrdCFixture, MarcatoSoloSeLaLibreriaHaStampato)
{
    // One form is used through all four stages. Each failing stage leaves the order not printed,
    // so the final stage shows that printing marks it.
    auto form = creaForm();

    // No library beside the program.
    EXPECT_FALSE(form->EseguiAzione(A::Stampa));
    EXPECT_EQ(stampato(), QStringLiteral("0"));
    // A missing library fails quietly, with no message box.
    EXPECT_TRUE(boxes->boxes.isEmpty());

    // A library without the export.
    libreriaFinta(false);
    EXPECT_FALSE(form->EseguiAzione(A::Stampa));
    EXPECT_EQ(stampato(), QStringLiteral("0"));
    EXPECT_TRUE(boxes->boxes.isEmpty());

    // The library fails: one box, the copy loop ends.
    libreriaFinta();
    cache(QStringLiteral("NCopieOrdC"), QStringLiteral("3"));
    // The copy count is also set on the form, because the form read the cache entry when it was
    // created.
    form->NCopie = 3;
    // Result 0 makes the fake library report failure. Only one call is logged, so the remaining
    // two copies are not attempted.
    registro().risultato = 0;
    EXPECT_FALSE(form->EseguiAzione(A::Stampa));
    EXPECT_EQ(registro().testi.size(), 1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Errore nell'accesso alla DLL StCb")});
    EXPECT_EQ(boxes->boxes.first().icon, fw::ui::Icon::Error);
    EXPECT_EQ(stampato(), QStringLiteral("0"));

    // The library prints.
    boxes->clear();
    // The box list and the call log are cleared, so the checks below see only the EditaReport
    // action.
    registro().clear();
    // Editing the layout through the library also marks the order as printed.
    EXPECT_TRUE(form->EseguiAzione(A::EditaReport));
    EXPECT_EQ(stampato(), QStringLiteral("1"));
    EXPECT_TRUE(boxes->boxes.isEmpty());
    form->EliminaTabelle();
}

TEST_F(StOrdCFixture, LibreriaCheNonSiRilascia)
{
    // A fake library is registered directly, in place of libreriaFinta, so that freeing it can be
    // made to fail.
    fw::platform::FakeLibrary f;
    f.exports["ShowStCb11UniFormD"] = reinterpret_cast<void*>(&fakeShowStCb11UniFormD);
    f.failRelease = true;
    fw::platform::Library::registerFake(QStringLiteral("StCb.dll"), f);
    auto form = creaForm();
    // The copy was printed: the order counts as printed, the release error is shown.
    EXPECT_TRUE(form->EseguiAzione(A::Stampa));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Errore nell'accesso alla DLL StCb")});
    EXPECT_EQ(stampato(), QStringLiteral("1"));
    form->EliminaTabelle();
}

// The folder is checked before the file name. Each missing setting stops the action with a
// warning, with no library call and no printed mark.
TEST_F(StOrdCFixture, MailConXlsControlli)
{
    libreriaFinta();
    auto form = creaForm();

    EXPECT_FALSE(form->EseguiAzione(A::MailConXls));
    EXPECT_EQ(boxes->texts(),
              QStringList{QStringLiteral("Attenzione: manca l'impostazione del percorso file.\r\nOperazione annullata")});
    EXPECT_EQ(boxes->boxes.first().icon, fw::ui::Icon::Warning);

    boxes->clear();
    // The folder is created on disk before it is stored in the cache.
    QDir().mkpath(tmp.file(QStringLiteral("Export")));
    cache(QStringLiteral("PercorsoFilePDF"), tmp.file(QStringLiteral("Export")));
    EXPECT_FALSE(form->EseguiAzione(A::MailConXls));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Attenzione: manca l'impostazione del nome file.\r\nOperazione annullata")});
    EXPECT_TRUE(registro().testi.isEmpty());
    EXPECT_EQ(stampato(), QStringLiteral("0"));

    boxes->clear();
    cache(QStringLiteral("NomeFilePDF"), QStringLiteral("ordine.pdf"));
    cache(QStringLiteral("NCopieOrdC"), QStringLiteral("2"));
    form->NCopie = 2;
    // With both settings present, two copies give two library calls and the order counts as
    // printed.
    EXPECT_TRUE(form->EseguiAzione(A::MailConXls));
    EXPECT_EQ(registro().testi.size(), 2);
    EXPECT_TRUE(boxes->boxes.isEmpty());
    EXPECT_EQ(stampato(), QStringLiteral("1"));
    form->EliminaTabelle();
}

TEST_F(StOrdCFixture, ChiusuraSalvaLeOpzioniEEliminaLeTabelle)
{
    auto form = creaForm();
    const QString base = form->NomeTabelleAppoggio;
    form->SettaEditRighePerPag(40);
    EXPECT_EQ(form->RighePerPagina, 40);
    // Text that is not a number sends the rows per page back to 25 at once.
    form->EditRighePerPag = QStringLiteral("abc");
    form->EditRighePerPagChange();
    EXPECT_EQ(form->RighePerPagina, 25);
    // The edit is set back to 40 so that closing saves 40.
    form->EditRighePerPag = QStringLiteral("40");
    form->EditRighePerPagChange();
    form->CheckMettiPrezzi = false;
    form->CheckMettiUbicazioni = true;
    // Closing writes the rows and both boxes to TABX for user 1, and drops every table whose name
    // starts with the form's base name.
    form->ButtonChiudiClick();

    // The parameter form's transaction is committed, so committed() can see the TABX writes.
    tabX->IBTransaction1->commitRetaining();
    EXPECT_EQ(committed(QStringLiteral("SELECT TESTO FROM TABX WHERE NOME='NumeroRigheOrdCPerPagina' AND UTENTE='1'")),
              QStringList{QStringLiteral("40")});
    EXPECT_EQ(committed(QStringLiteral("SELECT TESTO FROM TABX WHERE NOME='MettiPrezziORDC' AND UTENTE='1'")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(committed(QStringLiteral("SELECT TESTO FROM TABX WHERE NOME='MettiUbicazioniORDC' AND UTENTE='1'")),
              QStringList{QStringLiteral("1")});
    EXPECT_TRUE(committed(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH '")
                          + base + QLatin1Char('\''))
                    .isEmpty());
}

// "SalvaNRigheReport" = "quindal": the rows per page are read from the
// user's parameter store at start and written back there at closing; the
// TABX value of the same name is left alone. Any other value: TABX.
TEST_F(StOrdCFixture, RighePerPaginaNelloStoreDeiParametri)
{
    // The user database that holds TABQUINDAL is read with connections of its own, separate from
    // the form's.
    const QString userDb = tmp.file(QStringLiteral("user/user.fdb"));
    auto valoreQuindal = [&] {
        fw::Database db(userDb);
        db.connect();
        fw::Transaction tr(&db);
        fw::Query q(&db, &tr);
        q.sql().add(QStringLiteral("SELECT VALORE FROM TABQUINDAL WHERE UTENTE='1' AND INTESTAZIONE='DEMO' "
                                   "AND PARAMETRO='NumeroRigheOrdCPerPagina'"));
        q.open();
        const QString v = q.isEmpty() ? QStringLiteral("<none>") : q.field(0)->asString();
        q.close();
        tr.commit();
        db.disconnect();
        return v;
    };
    // Resets the store to a single row with value 33 before each case, so both cases start from
    // the same data.
    auto mettiQuindal = [&] {
        fw::Database db(userDb);
        db.connect();
        fw::Transaction tr(&db);
        db.executeImmediate(QStringLiteral("DELETE FROM TABQUINDAL WHERE PARAMETRO='NumeroRigheOrdCPerPagina'"), &tr);
        db.executeImmediate(QStringLiteral("INSERT INTO TABQUINDAL (UTENTE, INTESTAZIONE, PARAMETRO, VALORE, PROGRESSIVO) "
                                           "VALUES ('1', 'DEMO', 'NumeroRigheOrdCPerPagina', '33', 90)"),
                            &tr);
        tr.commit();
        db.disconnect();
    };
    struct Caso {
        const char* nome;
        QString salva;
        int lette;
        QString quindalDopo, tabxDopo;
    };
    // With "quindal", the form reads 33 from the store, writes 41 back there, and TABX keeps 44.
    // The match is case-sensitive, so "Quindal" uses TABX: it reads 44 and writes 41 there, while
    // the store keeps 33.
    const Caso casi[] = {
        {"quindal", QStringLiteral("quindal"), 33, QStringLiteral("41"), QStringLiteral("44")},
        {"maiuscole: TABX", QStringLiteral("Quindal"), 44, QStringLiteral("33"), QStringLiteral("41")},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        mettiQuindal();
        // The parameter form over the user database, as the program has it.
        tabX = std::make_unique<TTabXForm>(nullptr, 0);
        tabX->IBDatabase1->setDatabaseName(companyPath);
        tabX->IBDatabase1->connect();
        tabX->SetUserPerNum(1);
        // The company from the user database must be DEMO, the company the store rows are keyed
        // on.
        ASSERT_EQ(tabX->GetDitta(), QStringLiteral("DEMO"));
        cache(QStringLiteral("QDL"), QStringLiteral("BinDir"), binDir);
        cache(QStringLiteral("LST"), QStringLiteral("StOrdCLST"), binDir + QStringLiteral("Report\\ORDC.LST"));
        tabxUtente(QStringLiteral("NumeroRigheOrdCPerPagina"), QStringLiteral("44"));
        // The TABX value 44 is committed before the form is created, so the form can read it at
        // start-up.
        tabX->IBTransaction1->commitRetaining();
        cache(QStringLiteral("SalvaNRigheReport"), c.salva);
        auto form = creaForm();
        EXPECT_EQ(form->RighePerPagina, c.lette);
        form->SettaEditRighePerPag(41);
        form->ButtonChiudiClick();
        tabX->IBTransaction1->commitRetaining();
        EXPECT_EQ(valoreQuindal(), c.quindalDopo);
        EXPECT_EQ(committed(QStringLiteral("SELECT TESTO FROM TABX WHERE NOME='NumeroRigheOrdCPerPagina' AND UTENTE='1'")),
                  QStringList{c.tabxDopo});
        // The forms are released before the next case builds new ones over the same databases.
        form.reset();
        docF.reset();
        dittaF.reset();
        tabX.reset();
    }
    // Neither case shows a message box.
    EXPECT_TRUE(boxes->boxes.isEmpty()) << boxes->texts().join(QLatin1Char('\n')).toStdString();
}
