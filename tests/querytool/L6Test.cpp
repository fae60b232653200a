// The list print engine binding: the component's job and options, the two
// print loops and the designer command, against a recording engine; and one
// print through the real stand-in engine.
#include "TestoPdf.h"
#include "QueryForm.h"
#include "TestDb.h"
#include "querytool/print/GenTabSt.h"
#include "querytool/print/L6.h"
#include "querytool/print/L6Query.h"
#include "querytool/print/StampaQuery.h"
#include "querytool/print/TitSt.h"
#include "fw/platform/Clock.h"
#include "fw/platform/IniFile.h"
#include "fw/platform/Library.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Win1252.h"
#include "fw/ui/Avanzamento.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <cstring>
#include <map>
#include <set>

namespace {

// ---- The recording engine ----

struct Motore {
    QStringList chiamate;                 // every call but the option and job housekeeping
    std::map<int32_t, intptr_t> opzioni;  // last value of each option
    uint32_t dialoghi = 0;                // last LlSetDlgboxMode
    std::set<int32_t> lingue{-1};         // languages that open
    std::set<int32_t> senzaFile;          // languages whose file is missing (-101); others answer -1
    int32_t avvio = 0;                    // LlPrintWithBoxStart
    int32_t opzioniStampa = 0;            // LlPrintOptionsDialog
    std::set<int> pienaAlCampo;           // LlPrintFields calls (1-based) answering -998
    int campi = 0;
    int fineTabella = 0;                  // LlPrintFieldsEnd answers -998 this many times
    CM32L6_CALLBACK callback = nullptr;
    std::function<void(const QString& File)> layout;   // what the designer does to the file
    // "Annulla" in the engine's box: the n-th call (1-based) of this function
    // answers CANCELLED, and so do LlPrint, LlPrintFields, LlPrintFieldsEnd
    // and LlPreviewDisplay ever after.
    QString annullaIn;
    int annullaAllaChiamata = 0;
    // What that call and the later ones answer: the person's stop, or a
    // failure such as OUTPUT_FAILED (then LlGetErrortext gives testoErrore).
    int32_t codiceFermo = cm32l6::CANCELLED;
    QString testoErrore;
    std::map<QString, int> chiamateDi;
    bool annullato = false;
    qsizetype indiceAnnullo = -1;          // in chiamate, the call that was stopped
};
Motore motore;

QString t(const char* s) { return s ? fw::fromWin1252(s, int(std::strlen(s))) : QString(); }
void reg(const QString& c) { motore.chiamate << c; }
QString tipo(int32_t t)
{
    switch (t) {
    case cm32l6::TYPE_TEXT: return QStringLiteral("T");
    case cm32l6::TYPE_NUMBER: return QStringLiteral("N");
    case cm32l6::TYPE_DATE: return QStringLiteral("D");
    case cm32l6::TYPE_BOOLEAN: return QStringLiteral("B");
    default: return QString::number(t, 16);
    }
}

extern "C" {
int32_t fJobOpen(int32_t l) { return motore.lingue.count(l) ? 5 : motore.senzaFile.count(l) ? cm32l6::NO_LANGUAGE : -1; }
int32_t fJobClose(int32_t) { return 0; }
int32_t fSetOption(int32_t, int32_t o, intptr_t v) { motore.opzioni[o] = v; return 0; }
intptr_t fGetOption(int32_t, int32_t o) { return motore.opzioni.count(o) ? motore.opzioni[o] : 0; }
int32_t fCallback(int32_t, CM32L6_CALLBACK c) { motore.callback = c; return 0; }
int32_t fDlgbox(uint32_t m) { motore.dialoghi = m; return 0; }
int32_t fDebug(int32_t) { return 0; }
int32_t fVarStart(int32_t) { reg(QStringLiteral("VarStart")); return 0; }
int32_t fFieldStart(int32_t) { reg(QStringLiteral("FieldStart")); return 0; }
int32_t fVar(int32_t, const char* n, const char* v, int32_t ty, int32_t)
{
    reg(QStringLiteral("Var ") + t(n) + QLatin1Char('=') + t(v) + QLatin1Char(':') + tipo(ty));
    return 0;
}
int32_t fField(int32_t, const char* n, const char* v, int32_t ty, int32_t)
{
    reg(QStringLiteral("Field ") + t(n) + QLatin1Char('=') + t(v) + QLatin1Char(':') + tipo(ty));
    return 0;
}
int32_t fStart(int32_t j, int32_t p, const char* f, int32_t d, int32_t b, intptr_t w, const char* tx)
{
    reg(QStringLiteral("Start %1;%2;%3;%4;%5;%6;%7").arg(j).arg(p).arg(t(f)).arg(d).arg(b).arg(w).arg(t(tx)));
    return motore.avvio;
}
int32_t fPrintSetOption(int32_t, int32_t o, int32_t v) { reg(QStringLiteral("PrintSetOption %1;%2").arg(o).arg(v)); return 0; }
int32_t fOptionsDialog(int32_t, intptr_t w, const char* tx)
{
    reg(QStringLiteral("OptionsDialog %1;%2").arg(w).arg(t(tx)));
    return motore.opzioniStampa;
}
// True when this call of the function finds the print stopped.
bool annullata(const QString& funzione)
{
    if (++motore.chiamateDi[funzione] == motore.annullaAllaChiamata && funzione == motore.annullaIn &&
        !motore.annullato) {
        motore.annullato = true;
        motore.indiceAnnullo = motore.chiamate.size() - 1;
    }
    return motore.annullato;
}
int32_t fPrint(int32_t)
{
    reg(QStringLiteral("Print"));
    return annullata(QStringLiteral("Print")) ? motore.codiceFermo : 0;
}
int32_t fFields(int32_t)
{
    reg(QStringLiteral("Fields"));
    if (annullata(QStringLiteral("Fields"))) return motore.codiceFermo;
    return motore.pienaAlCampo.count(++motore.campi) ? cm32l6::PAGE_FULL : 0;
}
int32_t fFieldsEnd(int32_t)
{
    reg(QStringLiteral("FieldsEnd"));
    if (annullata(QStringLiteral("FieldsEnd"))) return motore.codiceFermo;
    return motore.fineTabella-- > 0 ? cm32l6::PAGE_FULL : 0;
}
int32_t fBoxText(int32_t, const char* tx, int32_t p) { reg(QStringLiteral("Box %1;%2").arg(t(tx)).arg(p)); return 0; }
int32_t fEnd(int32_t, int32_t p)
{
    reg(QStringLiteral("End %1").arg(p));
    // After the person's stop the end itself goes well.
    return annullata(QStringLiteral("End")) && motore.codiceFermo != cm32l6::CANCELLED ? motore.codiceFermo : 0;
}
int32_t fPreview(int32_t, const char* f, const char* p, intptr_t w)
{
    reg(QStringLiteral("Preview %1;%2;%3").arg(t(f), t(p)).arg(w));
    return annullata(QStringLiteral("Preview")) ? motore.codiceFermo : 0;
}
int32_t fErrortext(int32_t codice, char* buffer, uint32_t size)
{
    if (motore.testoErrore.isEmpty() || codice != motore.codiceFermo) return -1;
    const QByteArray b = fw::toWin1252(motore.testoErrore);
    std::strncpy(buffer, b.constData(), size);
    return 0;
}
int32_t fPreviewDelete(int32_t, const char* f, const char* p)
{
    reg(QStringLiteral("PreviewDelete %1;%2").arg(t(f), t(p)));
    return 0;
}
int32_t fSelect(int32_t, intptr_t, int32_t, char*) { reg(QStringLiteral("Select")); return cm32l6::CANCELLED; }
int32_t fLayout(int32_t, intptr_t, const char* titolo, int32_t p, const char* f)
{
    reg(QStringLiteral("Layout %1;%2;%3").arg(t(titolo)).arg(p, 0, 16).arg(t(f)));
    if (motore.layout) motore.layout(t(f));
    return 0;
}
}

fw::platform::FakeLibrary libreriaFinta()
{
    fw::platform::FakeLibrary l;
    l.exports = {{"LlJobOpen", reinterpret_cast<void*>(&fJobOpen)},
                 {"LlJobClose", reinterpret_cast<void*>(&fJobClose)},
                 {"LlSetOption", reinterpret_cast<void*>(&fSetOption)},
                 {"LlGetOption", reinterpret_cast<void*>(&fGetOption)},
                 {"LlSetNotificationCallback", reinterpret_cast<void*>(&fCallback)},
                 {"LlSetDlgboxMode", reinterpret_cast<void*>(&fDlgbox)},
                 {"LlSetDebug", reinterpret_cast<void*>(&fDebug)},
                 {"LlDefineVariableStart", reinterpret_cast<void*>(&fVarStart)},
                 {"LlDefineFieldStart", reinterpret_cast<void*>(&fFieldStart)},
                 {"LlDefineVariableExt", reinterpret_cast<void*>(&fVar)},
                 {"LlDefineFieldExt", reinterpret_cast<void*>(&fField)},
                 {"LlPrintWithBoxStart", reinterpret_cast<void*>(&fStart)},
                 {"LlPrintSetOption", reinterpret_cast<void*>(&fPrintSetOption)},
                 {"LlPrintOptionsDialog", reinterpret_cast<void*>(&fOptionsDialog)},
                 {"LlPrint", reinterpret_cast<void*>(&fPrint)},
                 {"LlPrintFields", reinterpret_cast<void*>(&fFields)},
                 {"LlPrintFieldsEnd", reinterpret_cast<void*>(&fFieldsEnd)},
                 {"LlPrintSetBoxText", reinterpret_cast<void*>(&fBoxText)},
                 {"LlPrintEnd", reinterpret_cast<void*>(&fEnd)},
                 {"LlPreviewDisplay", reinterpret_cast<void*>(&fPreview)},
                 {"LlPreviewDeleteFiles", reinterpret_cast<void*>(&fPreviewDelete)},
                 {"LlSelectFileDlgTitleEx", reinterpret_cast<void*>(&fSelect)},
                 {"LlDefineLayout", reinterpret_cast<void*>(&fLayout)},
                 {"LlGetErrortext", reinterpret_cast<void*>(&fErrortext)}};
    return l;
}

// ---- Fixture: a query form over a small table of our own ----

class L6 : public querytest::QueryForm {
protected:
    void SetUp() override
    {
        QueryForm::SetUp();
        motore = Motore();
        fw::platform::Library::registerFake(QStringLiteral("CM32L6.DLL"), libreriaFinta());
        vecchia = fw::platform::programFolder();
        programma = std::make_unique<testsupport::TempFolder>();
        bin = programma->path() + QLatin1Char('/');
        fw::platform::setProgramFolder(programma->path());
        fw::platform::Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(10, 0)));
    }
    void TearDown() override
    {
        fw::platform::Library::unregisterFake(QStringLiteral("CM32L6.DLL"));
        fw::platform::Clock::reset();
        fw::platform::setProgramFolder(vecchia);
        QueryForm::TearDown();
        programma.reset();
    }
    // The answer over PROVAL6 with these rows (values as SQL literals), then
    // Generate rows i, 'Nome i', i, NULL.
    void risposta(const QStringList& righe, int Generate = 0)
    {
        // A fresh snapshot that sees the new table.
        form.reset();
        tabella.reset();
        if (tr->active()) tr->commit();
        esegui(QStringLiteral("RECREATE TABLE PROVAL6 (CODICE INTEGER, NOME VARCHAR(20), IMPORTO DOUBLE PRECISION, "
                              "GIORNO DATE)"));
        for (const QString& r : righe) esegui(QStringLiteral("INSERT INTO PROVAL6 VALUES (") + r + QLatin1Char(')'));
        if (Generate > 0)
            esegui(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO PROVAL6 VALUES (:I, 'Nome ' || :I, :I, NULL); I = I + 1; END END")
                       .arg(Generate));
        apri(QStringLiteral("PROVAL6"));
        form->DirBin = bin;
        form->DirLavoro = bin + QStringLiteral("lavoro/");
        ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
        stato.Titolo = QStringLiteral("Titolo");
        stato.Note = QStringLiteral("Note");
        stato.TipoStampa = 0;
    }
    // The print dialog answered with OK on print type Tipo.
    void scegliTipo(int Tipo)
    {
        stato.MostraDialogo = [Tipo](TTitStForm& d) {
            d.setTipoStampa(Tipo);
            d.OKBtnClick();
        };
    }
    bool stampa(const QString& file = QStringLiteral("/r/P.lst"))
    {
        TStampaLST lst(*form, stato, nullptr, bin);
        return lst.StampaReportLstAvanzato(file, TStampaLST::Anteprima);
    }
    static QStringList variabili()
    {
        return {QStringLiteral("Var NumeraPagine=Si:T"), QStringLiteral("Var Titolo=Titolo:T"),
                QStringLiteral("Var Note=Note:T")};
    }
    // The definitions made just before the n-th "Fields" from the end (1 = last).
    static QStringList primaDiFields(int n)
    {
        int visti = 0;
        for (qsizetype i = motore.chiamate.size() - 1; i >= 0; --i) {
            if (motore.chiamate[i] != QLatin1String("Fields") || ++visti < n) continue;
            QStringList d;
            for (qsizetype k = i - 1; k >= 0 && motore.chiamate[k].startsWith(QLatin1String("Field ")); --k)
                d.prepend(motore.chiamate[k]);
            return d;
        }
        return {};
    }
    // The print dialog answered with the simple list print at 8 lines a page.
    void sempliceAOttoRighe()
    {
        stato.MostraDialogo = [](TTitStForm& d) {
            d.setTipoStampa(1);
            d.EditNumeroRigheStQuery->setText(QStringLiteral("8"));
            d.OKBtnClick();
        };
    }
    TStatoStampa stato;
    QString vecchia, bin;
    std::unique_ptr<testsupport::TempFolder> programma;
};

// ---- The component ----

TEST_F(L6, JobOptionsAndLanguageFallback)
{
    {
        TL6_ l6;
        EXPECT_EQ(l6.Job(), 5);
        EXPECT_EQ(l6.Language(), 0);
        const std::map<int32_t, intptr_t> attese{
            {1, 0}, {2, 0}, {5, 0}, {8, 1}, {9, 1}, {10, 0}, {11, 1}, {13, 0}, {15, 247}, {19, 0}, {20, 0}, {21, 0},
            {22, 0}, {23, 182}, {30, 1}, {32, 0}, {33, 0}, {40, 1}, {41, 0}, {42, 1}, {43, 0}, {46, 1}, {47, 0},
            {48, 1}, {49, 0}, {50, 1}, {51, 1}, {0, 1}, {7, reinterpret_cast<intptr_t>(&l6)}};
        for (const auto& [o, v] : attese) EXPECT_EQ(motore.opzioni[o], v) << "option " << o;
        EXPECT_EQ(motore.opzioni.count(3), 0u);   // no constructor value: never set
        EXPECT_EQ(motore.dialoghi, 9u | cm32l6::DLG_3D | cm32l6::DLG_NOBITMAPS);
        l6.setButtons3D(false);
        l6.setButtonsWithBitmaps(true);
        l6.setDialogBoxMode(9);
        EXPECT_EQ(motore.dialoghi, 10u);
        l6.setUnitSystem(1);
        EXPECT_EQ(motore.opzioni[4], 0);
        l6.setStorageSystem(0);
        l6.setCompressStorage(true);
        EXPECT_EQ(motore.opzioni[31], 0);   // compression only with storage system 1
        l6.Appearance.setZoom(150);
        l6.Appearance.setLeft(-1);          // kept, not passed on
        EXPECT_EQ(motore.opzioni[25], 150);
        EXPECT_EQ(motore.opzioni.count(26), 0u);
        l6.setEventoAbilitato(TEventoL6::Page, true);
        l6.setEventoAbilitato(TEventoL6::HelpCallback, true);
        EXPECT_EQ(motore.opzioni[6], cm32l6::CB_PAGE | cm32l6::CB_HELP);
        l6.setEventoAbilitato(TEventoL6::Page, false);
        EXPECT_EQ(motore.opzioni[6], cm32l6::CB_HELP);
        // The percentage reaches the engine within 0..100.
        l6.LlPrintSetBoxText(QStringLiteral("x"), 150);
        l6.LlPrintSetBoxText(QStringLiteral("x"), -3);
        EXPECT_EQ(motore.chiamate, (QStringList{"Box x;100", "Box x;0"}));
    }
    EXPECT_TRUE(messaggi->texts().isEmpty());

    // The default language is missing: the first language that opens.
    motore.lingue = {3, 7};
    {
        TL6_ l6;
        EXPECT_EQ(l6.Job(), 5);
        EXPECT_EQ(l6.Language(), 4);
        // Another language: a new job with every property set again.
        l6.setTabStops(true);
        l6.setSupervisor(true);
        motore.opzioni.clear();
        l6.setLanguage(8);
        EXPECT_EQ(l6.Language(), 8);
        EXPECT_EQ(motore.opzioni[cm32l6::OPTION_TABSTOPS], 1);
        EXPECT_EQ(motore.opzioni[cm32l6::OPTION_SUPERVISOR], 1);
        EXPECT_EQ(motore.opzioni[cm32l6::OPTION_TABREPRESENTATIONCODE], 247);
        EXPECT_EQ(motore.opzioni[cm32l6::OPTION_CALLBACKPARAMETER], reinterpret_cast<intptr_t>(&l6));
    }
    // Languages whose file is missing do not end the search.
    motore.lingue = {6};
    motore.senzaFile = {0, 1, 2};
    {
        TL6_ l6;
        EXPECT_EQ(l6.Job(), 5);
        EXPECT_EQ(l6.Language(), 7);
    }
    EXPECT_TRUE(messaggi->texts().isEmpty());
    // None opens: the box, and no job.
    motore.lingue.clear();
    motore.senzaFile.clear();
    {
        TL6_ l6;
        EXPECT_EQ(l6.Job(), -1);
    }
    ASSERT_EQ(messaggi->boxes.size(), 1);
    EXPECT_EQ(messaggi->boxes[0].text, TL6_::MessaggioLinguaPredefinita());
    EXPECT_EQ(messaggi->boxes[0].caption, QStringLiteral("Error"));
}

TEST_F(L6, CallbackRoutedToTheEvents)
{
    TL6_ l6;
    ASSERT_TRUE(motore.callback);
    const intptr_t utente = motore.opzioni[cm32l6::OPTION_CALLBACKPARAMETER];
    // No handler: the preset answers.
    EXPECT_EQ(motore.callback(23, 0, utente), 2);   // GroupBegin
    EXPECT_EQ(motore.callback(25, 0, utente), 2);   // GroupLine
    EXPECT_EQ(motore.callback(24, 0, utente), 0);
    EXPECT_EQ(t(reinterpret_cast<const char*>(motore.callback(35, 0, utente))), QString());
    // A handler runs only when enabled.
    QList<intptr_t> visti;
    l6.setGestore(TEventoL6::Page, [&](TL6_& s, TNotificaL6& n) {
        EXPECT_EQ(&s, &l6);
        visti << n.Parametro;
        n.Risultato = 9;
    });
    EXPECT_EQ(motore.callback(21, 4, utente), 0);
    l6.setEventoAbilitato(TEventoL6::Page, true);
    EXPECT_EQ(motore.callback(21, 4, utente), 9);
    EXPECT_EQ(visti, QList<intptr_t>{4});
    l6.setGestore(TEventoL6::VarHelpText, [](TL6_&, TNotificaL6& n) { n.Testo = QStringLiteral("Aiuto è qui"); });
    l6.setEventoAbilitato(TEventoL6::VarHelpText, true);
    EXPECT_EQ(t(reinterpret_cast<const char*>(motore.callback(35, 0, utente))), QStringLiteral("Aiuto è qui"));
    // The table-line event asks for user-defined table colouring.
    l6.setEventoAbilitato(TEventoL6::TableLine, true);
    EXPECT_EQ(l6.TableColoringMode(), 1);
    EXPECT_EQ(motore.opzioni[2], 1);
    ASSERT_EQ(messaggi->boxes.size(), 1);
    EXPECT_EQ(messaggi->boxes[0].caption, QStringLiteral("Warning"));
    l6.setTableColoringMode(0);
    EXPECT_FALSE(l6.EventoAbilitato(TEventoL6::TableLine));
}

// ---- The advanced print ----

TEST_F(L6, NoRecordsNoTotals)
{
    risposta({});
    EXPECT_TRUE(stampa());
    const QStringList atteso = variabili() + QStringList{
        "Field CODICE=:N", "Field NOME=:T", "Field IMPORTO=:N", "Field GIORNO=:D",
        "Start 5;2;/r/P.lst;512;2;0;Stampa in corso...", "PrintSetOption 0;-32768",
        "OptionsDialog 0;Configurazione parametri di stampa", "Print", "FieldsEnd", "End 0",
        "Preview /r/P.lst;;0", "PreviewDelete /r/P.lst;"};
    EXPECT_EQ(motore.chiamate, atteso);
    EXPECT_TRUE(messaggi->texts().isEmpty());
    EXPECT_FALSE(form->LayoutStampaCorrente);
}

TEST_F(L6, RecordsTotalsAndPageBreak)
{
    risposta({"1, 'Rossi', 10.5, '2000-01-01'", "2, 'D''Amico', 2.25, NULL", "3, 'Verdi', NULL, '2026-03-04'"});
    form->Motore->Raggruppa[2] = 11;   // IMPORTO: total, amount
    form->TabRispTmp->setRecNo(2);
    motore.pienaAlCampo = {2};         // the second record finds the page full
    motore.fineTabella = 1;
    EXPECT_TRUE(stampa());

    const QStringList& c = motore.chiamate;
    // The first record: its values, the date as a day number, its running total.
    const QStringList primo{"Field CODICE=1:N", "Field NOME=Rossi:T", "Field IMPORTO=10.5:N", "Field GIORNO=36526:D",
                            "Field TipoRiga=DETTAGLI:T", "Field Totale.IMPORTO=10.5:N"};
    EXPECT_EQ(primaDiFields(5), primo);
    // A date that is no date: an empty value.
    EXPECT_TRUE(primaDiFields(4).contains(QStringLiteral("Field GIORNO=:D")));
    // The page break: variables again, a new page, the same line again.
    const qsizetype i = c.indexOf(QStringLiteral("Fields"), c.indexOf(QStringLiteral("Field NOME=D'Amico:T")));
    ASSERT_GT(i, 0);
    EXPECT_EQ(c.mid(i, 6), (QStringList{"Fields"} + variabili() + QStringList{"Print", "Fields"}));
    // The totals line after the last record.
    const QStringList totali = primaDiFields(1);
    EXPECT_TRUE(totali.contains(QStringLiteral("Field TipoRiga=TOTALI:T"))) << totali.join('\n').toStdString();
    EXPECT_TRUE(totali.contains(QStringLiteral("Field Totale.IMPORTO=12.75:N"))) << totali.join('\n').toStdString();
    EXPECT_EQ(c.count(QStringLiteral("Fields")), 5);   // 3 records, the repeated one, the totals line
    EXPECT_EQ(c.mid(c.size() - 5), (QStringList{"FieldsEnd", "FieldsEnd", "End 0", "Preview /r/P.lst;;0",
                                                 "PreviewDelete /r/P.lst;"}));
    // Progress per record, within 0..100.
    QStringList box;
    for (const QString& s : c)
        if (s.startsWith(QLatin1String("Box "))) box << s;
    EXPECT_EQ(box, (QStringList{"Box Preparazione alla stampa in corso...;33", "Box Preparazione alla stampa in corso...;67",
                                "Box Preparazione alla stampa in corso...;100"}));
    EXPECT_EQ(form->TabRispTmp->recNo(), 2);   // back where it was
}

TEST_F(L6, LongTitleIsCutTo255)
{
    risposta({});
    stato.Titolo = QString(300, QLatin1Char('x'));
    stampa();
    EXPECT_TRUE(motore.chiamate.contains(QStringLiteral("Var Titolo=") + QString(255, QLatin1Char('x')) + ":T"));
}

TEST_F(L6, StartFailuresAndCancel)
{
    risposta({"1, 'Rossi', 10.5, NULL", "2, 'Bianchi', 1, NULL"});
    form->TabRispTmp->setRecNo(2);
    struct Caso {
        int32_t avvio, opzioni;
        QString messaggio;
    };
    const QString file = QStringLiteral("/r/P.lst");
    const QString guasto = QStringLiteral("Impossibile creare la cartella /bin/CM32L6Spool: File esistente");
    // The engine's output that cannot be made is told as such, never as a
    // project that does not suit the query; so is any other engine failure.
    for (const Caso& k :
         {Caso{cm32l6::FILE_NOT_FOUND, 0, TStampaLST::MessaggioFileMancante(file)},
          Caso{cm32l6::BAD_PROJECT, 0, TStampaLST::MessaggioReportNonValido(file)},
          Caso{cm32l6::OUTPUT_FAILED, 0, TStampaLST::MessaggioStampaFallita(file, cm32l6::OUTPUT_FAILED, guasto)},
          Caso{cm32l6::NO_APPLICATION, 0, TStampaLST::MessaggioStampaFallita(file, cm32l6::NO_APPLICATION, guasto)},
          Caso{0, 1, QString()}}) {
        SCOPED_TRACE(k.avvio);
        motore.chiamate.clear();
        motore.avvio = k.avvio;
        motore.codiceFermo = k.avvio;
        motore.testoErrore = guasto;
        motore.opzioniStampa = k.opzioni;
        messaggi->clear();
        form->LayoutStampaCorrente = true;
        EXPECT_FALSE(stampa(file));
        EXPECT_EQ(messaggi->texts(), k.messaggio.isEmpty() ? QStringList() : QStringList{k.messaggio});
        EXPECT_FALSE(motore.chiamate.contains(QStringLiteral("Print")));
        EXPECT_FALSE(motore.chiamate.contains(QStringLiteral("Fields")));
        EXPECT_FALSE(form->LayoutStampaCorrente);
        EXPECT_EQ(form->TabRispTmp->recNo(), 2);
    }
    EXPECT_EQ(TStampaLST::MessaggioReportNonValido(QStringLiteral("F")),
              QStringLiteral("Attenzione: il file F non è un report valido per questa query\r\n"
                             "Sugg.: controllare i campi con totali alla fine."));
    EXPECT_EQ(TStampaLST::MessaggioStampaFallita(QStringLiteral("F"), cm32l6::OUTPUT_FAILED, QStringLiteral("perché")),
              QStringLiteral("Impossibile scrivere la stampa del report F\r\nperché"));
    // An engine that gives no words: its result at least.
    EXPECT_EQ(TStampaLST::MessaggioStampaFallita(QStringLiteral("F"), -7, QString()),
              QStringLiteral("Impossibile completare la stampa del report F\r\n"
                             "Il motore di stampa ha risposto con l'errore -7."));
}

// ---- From the print command ----

TEST_F(L6, DesignerKeepsTheEditedProjectForTheNextPrint)
{
    risposta({"1, 'Rossi', 10.5, NULL"});
    form->DirBin = programma->path();    // a bin folder given without its separator
    stato.TipoStampa = 1;                // the last print was a simple one
    form->LayoutStampaCorrente = true;
    const QString progetto = bin + QStringLiteral("Report/DGXTemp.lst");
    motore.layout = [](const QString& f) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("; edited\r\n");
    };
    stato.MostraDialogo = [&](TTitStForm& d) {
        d.setTipoStampa(0);
        d.ButtonEditReport->click();
        d.OKBtnClick();
    };
    ButtonStampaClick(*form, stato);
    EXPECT_EQ(stato.TipoStampa, 0);
    const QStringList& c = motore.chiamate;
    ASSERT_TRUE(c.contains(QStringLiteral("Layout Progettazione liste;7fff;") + progetto));
    // The designer had the answer's fields and the design totals.
    EXPECT_TRUE(c.contains(QStringLiteral("Field CODICE=1:N")));
    EXPECT_TRUE(c.contains(QStringLiteral("Var Titolo=Ditta: DEMO Tabella: PROVAL6  Data: 04/03/2026:T")));
    // The print that followed used the edited project as it was.
    EXPECT_TRUE(c.contains(QStringLiteral("Start 5;2;%1;512;2;0;Stampa in corso...").arg(progetto)));
    QFile f(progetto);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith("; edited\r\n"));
    EXPECT_TRUE(messaggi->texts().isEmpty());
}

// The one-row view and the full answer print different datasets: a project
// designed for one is written again when the print follows in the other.
TEST_F(L6, OneRowViewMakesTheDesignedProjectStale)
{
    risposta({"1, 'Rossi', 10.5, NULL"});
    const QString progetto = bin + QStringLiteral("Report/DGXTemp.lst");
    auto progettoHa = [&](const char* testo) {
        QFile f(progetto);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(testo);
    };
    for (bool versoUnRecord : {true, false}) {
        SCOPED_TRACE(versoUnRecord);
        form->MostraUnRecord(!versoUnRecord);
        stato.MostraDialogo = [&](TTitStForm& d) {
            d.setTipoStampa(0);
            d.ButtonEditReport->click();
            d.CancelBtnClick();
        };
        ButtonStampaClick(*form, stato);
        ASSERT_TRUE(form->LayoutStampaCorrente);
        ASSERT_EQ(progettoHa("\"NomeCampo\""), !versoUnRecord);
        form->ButtonCappottaClick();
        ASSERT_EQ(form->VistaUnRecord, versoUnRecord);
        EXPECT_FALSE(form->LayoutStampaCorrente);
        scegliTipo(0);
        motore.chiamate.clear();
        ButtonStampaClick(*form, stato);
        EXPECT_TRUE(motore.chiamate.contains(QStringLiteral("Start 5;2;%1;512;2;0;Stampa in corso...").arg(progetto)));
        EXPECT_EQ(progettoHa("\"NomeCampo\""), versoUnRecord);
        EXPECT_EQ(progettoHa("\"CODICE\""), !versoUnRecord);
    }
    form->MostraUnRecord(false);
    EXPECT_TRUE(messaggi->texts().isEmpty());
}

// Designing a named project leaves the generated one as it is: after a simple
// print, an advanced print without a name writes its own project again.
TEST_F(L6, DesigningANamedProjectKeepsTheGeneratedProjectsKind)
{
    risposta({"1, 'Rossi', 10.5, NULL"});
    QDir().mkpath(bin + QStringLiteral("Report"));
    QFile mio(bin + QStringLiteral("Report/MIO.LST"));
    ASSERT_TRUE(mio.open(QIODevice::WriteOnly));
    mio.close();
    {
        TStampaLST lst(*form, stato, nullptr, bin);
        ASSERT_TRUE(lst.CreaFileLSTStandard(lst.FileProgetto()));   // the last print was a simple one
    }
    ASSERT_EQ(stato.TipoStampa, 1);
    stato.MostraDialogo = [&](TTitStForm& d) {
        d.setTipoStampa(0);
        d.EditNomeReport->setText(QStringLiteral("MIO"));
        d.ButtonEditReport->click();
        d.EditNomeReport->clear();
        d.OKBtnClick();
    };
    ButtonStampaClick(*form, stato);
    ASSERT_TRUE(motore.chiamate.contains(QStringLiteral("Layout Progettazione liste;7fff;") + bin + QStringLiteral("Report/MIO.LST")));
    EXPECT_TRUE(motore.chiamate.contains(QStringLiteral("Start 5;2;%1Report/DGXTemp.lst;512;2;0;Stampa in corso...").arg(bin)));
    QFile f(bin + QStringLiteral("Report/DGXTemp.lst"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("CODICE"));   // the answer's columns, not the simple project
    EXPECT_EQ(stato.TipoStampa, 0);
    EXPECT_TRUE(messaggi->texts().isEmpty());
}

TEST_F(L6, SimpleDesignerAndNamedProjects)
{
    risposta({"1, 'Rossi', 10.5, NULL"});
    QDir().mkpath(bin + QStringLiteral("Report"));
    stato.MostraDialogo = [&](TTitStForm& d) {
        d.setTipoStampa(1);
        d.ButtonEditReport->click();   // hidden for type 1, but its command still works
        d.CancelBtnClick();
    };
    ButtonStampaClick(*form, stato);
    EXPECT_EQ(stato.TipoStampa, 1);
    EXPECT_TRUE(motore.chiamate.contains(QStringLiteral("Field Descrizione=Riga di prova:T")));
    EXPECT_TRUE(motore.chiamate.filter(QStringLiteral("Var ")).isEmpty());   // no variables event

    // A named advanced project that is missing: the question; No prints nothing.
    motore.chiamate.clear();
    stato.MostraDialogo = [&](TTitStForm& d) {
        d.setTipoStampa(0);
        d.EditNomeReport->setText(QStringLiteral("MIO"));
        d.OKBtnClick();
    };
    messaggi->answer(fw::ui::Button::No);
    ButtonStampaClick(*form, stato);
    EXPECT_EQ(messaggi->texts(), QStringList{MessaggioReportNonTrovato()});
    EXPECT_TRUE(motore.chiamate.filter(QStringLiteral("Start")).isEmpty());
    // Yes writes the generated project and prints it; an existing one prints as it is.
    messaggi->answer(fw::ui::Button::Yes);
    ButtonStampaClick(*form, stato);
    EXPECT_EQ(motore.chiamate.filter(QStringLiteral("Start")),
              QStringList{QStringLiteral("Start 5;2;%1Report/DGXTemp.lst;512;2;0;Stampa in corso...").arg(bin)});
    QFile mio(bin + QStringLiteral("Report/mio.LST"));
    ASSERT_TRUE(mio.open(QIODevice::WriteOnly));
    mio.close();
    motore.chiamate.clear();
    ButtonStampaClick(*form, stato);
    EXPECT_EQ(motore.chiamate.filter(QStringLiteral("Start")),
              QStringList{QStringLiteral("Start 5;2;%1Report/mio.LST;512;2;0;Stampa in corso...").arg(bin)});
}

TEST_F(L6, ProjectThatCannotBeWritten)
{
    risposta({"1, 'Rossi', 10.5, NULL"});
    // A file where the report folder should be.
    ASSERT_NO_FATAL_FAILURE(querytest::bloccaCartella(bin + QStringLiteral("Report")));
    for (int tipoStampa : {0, 1}) {
        SCOPED_TRACE(tipoStampa);
        messaggi->clear();
        motore.chiamate.clear();
        scegliTipo(tipoStampa);
        ButtonStampaClick(*form, stato);
        ASSERT_EQ(messaggi->boxes.size(), 1);
        EXPECT_EQ(messaggi->boxes[0].text,
                  QStringLiteral("Impossibile scrivere il report %1Report/DGXTemp.lst\r\n").arg(bin) +
                      QStringLiteral("Impossibile creare la cartella %1Report: %1Report è un file, non una cartella").arg(bin));
        EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
        EXPECT_TRUE(motore.chiamate.filter(QStringLiteral("Start")).isEmpty());
    }
}

// ---- The simple print over the text tables ----

TEST_F(L6, SimplePrintGoesPageByPage)
{
    risposta({"1, 'Rossi', 10.5, NULL", "2, 'Bianchi', 1, NULL"});
    fw::platform::IniFile(TIBLQueryForm::FileQuindal())
        .writeString(QStringLiteral("DEMO"), QStringLiteral("RigheStampaQuery"), QStringLiteral("8"));
    motore.pienaAlCampo = {3};
    sempliceAOttoRighe();
    ButtonStampaClick(*form, stato);
    EXPECT_TRUE(messaggi->texts().isEmpty());
    const QStringList& c = motore.chiamate;
    // 8 lines a page: 5 heading lines, one record, the dash and page lines: 2 pages of 8.
    EXPECT_EQ(c.mid(0, 6), (QStringList{"VarStart", "FieldStart", "Var NumeroPagina=1:N", "Field NumeroPagina=1:N",
                                        "Field NumeroRiga=1:N", "Field TipoRiga=:N"}));
    EXPECT_EQ(c.filter(QRegularExpression(QStringLiteral("^Var "))),
              (QStringList{"Var NumeroPagina=1:N", "Var NumeroPagina=1:N", "Var NumeroPagina=2:N"}));
    EXPECT_EQ(c.count(QStringLiteral("Fields")), 17);   // 16 lines and the repeated one
    EXPECT_EQ(c.count(QStringLiteral("Print")), 3);     // two pages and the page break
    EXPECT_TRUE(c.contains(QStringLiteral("Field Descrizione=Pagina N° 2:T")));
    EXPECT_TRUE(c.contains(QStringLiteral("Start 5;2;%1Report/DGXTemp.lst;512;2;0;Stampa in corso...").arg(bin)));
    EXPECT_EQ(c.filter(QStringLiteral("Box ")).last(), QStringLiteral("Box Stampa in corso...;100"));
    EXPECT_EQ(c.filter(QStringLiteral("Box ")).size(), 16);   // the lines are walked once: one per line
}

// Each page gets its own lines, in order, right after its variables and its
// LlPrint; every line once.
TEST_F(L6, SimplePrintHandsEachPageItsLines)
{
    risposta({"1, 'Rossi', 10.5, NULL", "2, 'Bianchi', 1, NULL", "3, 'Verdi', 2, NULL"});
    sempliceAOttoRighe();
    ButtonStampaClick(*form, stato);
    EXPECT_TRUE(messaggi->texts().isEmpty());
    const QStringList& c = motore.chiamate;
    const qsizetype inizio = c.indexOf(QStringLiteral("OptionsDialog 0;Configurazione parametri di stampa"));
    ASSERT_GT(inizio, 0);
    // Page by page: its variables, LlPrint, then 8 lines of that page numbered 1..8.
    QStringList attese, viste;
    for (int p = 1; p <= 3; ++p) {
        attese << QStringLiteral("Var NumeroPagina=%1:N").arg(p) << QStringLiteral("Print");
        for (int r = 1; r <= 8; ++r) attese << QStringLiteral("%1/%2").arg(p).arg(r) << QStringLiteral("Fields");
    }
    QString pagina;
    for (qsizetype i = inizio + 1; i < c.size(); ++i) {
        const QString& k = c[i];
        if (k.startsWith(QLatin1String("Var ")) || k == QLatin1String("Print") || k == QLatin1String("Fields"))
            viste << k;
        else if (k.startsWith(QLatin1String("Field NumeroPagina=")))
            pagina = k.mid(19).section(QLatin1Char(':'), 0, 0);
        else if (k.startsWith(QLatin1String("Field NumeroRiga=")))
            viste << pagina + QLatin1Char('/') + k.mid(17).section(QLatin1Char(':'), 0, 0);
    }
    EXPECT_EQ(viste, attese);
}

// "Annulla" of the text tables' preparation: the engine is never started.
TEST_F(L6, SimplePrintStoppedWhileTheLinesAreMade)
{
    risposta({"1, 'Rossi', 10.5, NULL", "2, 'Bianchi', 1, NULL"});
    scegliTipo(1);
    fw::ui::ProgressRecorder avanzamento;
    avanzamento.annullaAlPasso = 2;
    ButtonStampaClick(*form, stato);
    EXPECT_EQ(avanzamento.aperti, 0);
    EXPECT_TRUE(motore.chiamate.filter(QStringLiteral("Start")).isEmpty());
    EXPECT_TRUE(motore.chiamate.filter(QStringLiteral("Print")).isEmpty());
    EXPECT_TRUE(messaggi->texts().isEmpty());
}

// ---- The engine's "Annulla" ----

// An answer the grid has not read whole is printed from a cursor of its own:
// every record, in order, with its progress, and the grid's answer neither
// moved nor read any further.
TEST_F(L6, AdvancedPrintOfAnAnswerNotReadWhole)
{
    QStringList righe;
    for (int i = 1; i <= 40; ++i) righe << QStringLiteral("%1, 'Nome %1', %1, NULL").arg(i);
    risposta(righe);
    ASSERT_FALSE(form->TabRispTmp->allFetched());
    const int riga = form->TabRispTmp->recNo();
    EXPECT_TRUE(stampa());
    EXPECT_FALSE(form->TabRispTmp->allFetched());
    EXPECT_EQ(form->TabRispTmp->recNo(), riga);
    EXPECT_FALSE(form->TabRispTmp->controlsDisabled());
    QStringList codici, attesi;
    for (const QString& k : motore.chiamate)
        if (k.startsWith(QLatin1String("Field CODICE="))) codici << k;
    for (int i = 1; i <= 40; ++i) attesi << QStringLiteral("Field CODICE=%1:N").arg(i);
    // The first record is defined once more before the print starts.
    EXPECT_EQ(codici, QStringList{attesi[0]} + attesi);
    const QStringList box = motore.chiamate.filter(QStringLiteral("Box "));
    ASSERT_EQ(box.size(), 40);
    EXPECT_EQ(box[0], QStringLiteral("Box Preparazione alla stampa in corso...;3"));
    EXPECT_EQ(box[19], QStringLiteral("Box Preparazione alla stampa in corso...;50"));
    EXPECT_EQ(box[39], QStringLiteral("Box Preparazione alla stampa in corso...;100"));
}

// The engine answers CANCELLED from the call the person stopped it at: the
// loop hands over nothing more, ends the job and shows no preview; no message;
// the answer is where it was.
TEST_F(L6, AnnullaNelMotoreFermaLeDueStampe)
{
    struct Caso {
        const char* funzione;
        int chiamata;
    };
    const QList<Caso> casi{{"Print", 1},    // the first page
                           {"Fields", 2},   // a line in the middle
                           {"Print", 2},    // the page break
                           {"FieldsEnd", 1}};
    // More rows than the grid reads at a time: the answer stays not read whole.
    for (bool semplice : {false, true})
        for (const Caso& k : casi) {
            SCOPED_TRACE(std::string(semplice ? "simple " : "advanced ") + k.funzione + " " +
                         std::to_string(k.chiamata));
            risposta({}, 600);
            form->TabRispTmp->setRecNo(2);
            ASSERT_FALSE(form->TabRispTmp->allFetched());
            motore = Motore();
            motore.pienaAlCampo = {3};
            motore.annullaIn = QLatin1String(k.funzione);
            motore.annullaAllaChiamata = k.chiamata;
            messaggi->clear();
            if (semplice) {
                scegliTipo(1);
                ButtonStampaClick(*form, stato);
            } else {
                EXPECT_FALSE(stampa());
            }
            const QStringList& c = motore.chiamate;
            ASSERT_TRUE(motore.annullato) << c.join('\n').toStdString();
            EXPECT_EQ(c.mid(motore.indiceAnnullo + 1), QStringList{QStringLiteral("End 0")});
            EXPECT_TRUE(c.filter(QStringLiteral("Preview")).isEmpty());
            EXPECT_TRUE(messaggi->texts().isEmpty());
            EXPECT_EQ(form->TabRispTmp->recNo(), 2);
            EXPECT_FALSE(form->TabRispTmp->controlsDisabled());
        }
}

// The engine fails while the pages are made or shown (the disk full, its
// folder gone): both loops stop handing over lines, end the job, show no
// preview and tell the failure in an error box with the engine's words.
TEST_F(L6, GuastoNelMotoreSiDice)
{
    struct Caso {
        const char* funzione;
        int chiamata;
    };
    const QList<Caso> casi{{"Print", 1}, {"Fields", 2}, {"Print", 2}, {"FieldsEnd", 1}, {"End", 1}, {"Preview", 1}};
    const QString guasto = QStringLiteral("Impossibile scrivere /bin/CM32L6Spool/P.pdf: No space left on device");
    for (bool semplice : {false, true})
        for (const Caso& k : casi) {
            SCOPED_TRACE(std::string(semplice ? "simple " : "advanced ") + k.funzione + " " +
                         std::to_string(k.chiamata));
            risposta({}, 600);
            form->TabRispTmp->setRecNo(2);
            motore = Motore();
            motore.pienaAlCampo = {3};
            motore.annullaIn = QLatin1String(k.funzione);
            motore.annullaAllaChiamata = k.chiamata;
            motore.codiceFermo = cm32l6::OUTPUT_FAILED;
            motore.testoErrore = guasto;
            messaggi->clear();
            QString file = QStringLiteral("/r/P.lst");
            if (semplice) {
                scegliTipo(1);
                ButtonStampaClick(*form, stato);
                file = bin + QStringLiteral("Report/DGXTemp.lst");
            } else {
                EXPECT_FALSE(stampa(file));
            }
            const QStringList& c = motore.chiamate;
            ASSERT_TRUE(motore.annullato) << c.join('\n').toStdString();
            const QStringList dopo = c.mid(motore.indiceAnnullo + 1);
            const QString funzione = QLatin1String(k.funzione);
            if (funzione == QLatin1String("Preview")) {
                EXPECT_EQ(dopo, QStringList{QStringLiteral("PreviewDelete %1;").arg(file)});
            } else {
                EXPECT_TRUE(c.filter(QStringLiteral("Preview")).isEmpty());
                EXPECT_EQ(dopo, funzione == QLatin1String("End") ? QStringList() : QStringList{QStringLiteral("End 0")});
            }
            ASSERT_EQ(messaggi->boxes.size(), 1);
            EXPECT_EQ(messaggi->boxes[0].text, TStampaLST::MessaggioStampaFallita(file, cm32l6::OUTPUT_FAILED, guasto));
            EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
            EXPECT_EQ(form->TabRispTmp->recNo(), 2);
            EXPECT_FALSE(form->TabRispTmp->controlsDisabled());
        }
}

} // namespace

namespace {

// ---- Through the real stand-in engine ----

class L6Reale : public L6 {
protected:
    void SetUp() override
    {
        L6::SetUp();
        fw::platform::Library::unregisterFake(QStringLiteral("CM32L6.DLL"));
        QFile::copy(testsupport::binDir() + QStringLiteral("/CM32L6.so"), bin + QStringLiteral("CM32L6.so"));
    }
    // The answer over LARGA: n text columns CAMPO01.. and an amount PREZZO, one row.
    void larga(int n)
    {
        form.reset();
        tabella.reset();
        if (tr->active()) tr->commit();
        QStringList campi, valori;
        for (int i = 1; i <= n; ++i) {
            campi << QStringLiteral("CAMPO%1 VARCHAR(10)").arg(i, 2, 10, QLatin1Char('0'));
            valori << QStringLiteral("'r%1'").arg(i, 2, 10, QLatin1Char('0'));
        }
        campi << QStringLiteral("PREZZO NUMERIC(15,4)");
        esegui(QStringLiteral("RECREATE TABLE LARGA (%1)").arg(campi.join(QStringLiteral(", "))));
        esegui(QStringLiteral("INSERT INTO LARGA VALUES (%1, 1234.5)").arg(valori.join(QStringLiteral(", "))));
        apri(QStringLiteral("LARGA"));
        form->DirBin = bin;
        form->DirLavoro = bin + QStringLiteral("lavoro/");
        ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
        form->Motore->Raggruppa[size_t(n)] = 1;   // PREZZO as an amount
        stato.Titolo = QStringLiteral("Titolo");
    }
    QList<QStringList> stampaTipo(int tipoStampa, const QString& pdf)
    {
        scegliTipo(tipoStampa);
        ButtonStampaClick(*form, stato);
        EXPECT_TRUE(messaggi->texts().isEmpty()) << messaggi->texts().join('\n').toStdString();
        EXPECT_TRUE(QFile::exists(bin + QStringLiteral("CM32L6Spool/") + pdf));
        return testsupport::pagineTestoPdf(bin + QStringLiteral("CM32L6Spool/") + pdf);
    }
};

TEST_F(L6Reale, AdvancedPrintOfThreePages)
{
    QStringList righe;
    for (int i = 1; i <= 120; ++i) righe << QStringLiteral("%1, 'Nome %1', %1.5, '2026-03-04'").arg(i);
    risposta(righe);
    form->Motore->Raggruppa[2] = 11;   // IMPORTO: total, amount
    const auto pagine = stampaTipo(0, QStringLiteral("DGXTemp.pdf"));
    ASSERT_EQ(pagine.size(), 3);
    // Every record once, in order, across the page breaks.
    QStringList dettagli, attesi;
    for (const QStringList& p : pagine)
        for (const QString& r : p)
            if (r.contains(QLatin1String(" Nome "))) dettagli << r;
    for (int i = 1; i <= 120; ++i) attesi << QStringLiteral("%1 Nome %1 %1,50 04/03/2026").arg(i);
    EXPECT_EQ(dettagli, attesi);
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(pagine[p].first(), QStringLiteral("Ditta: DEMO Tabella: PROVAL6 Data: 04/03/2026"));
        EXPECT_EQ(pagine[p].last(), QStringLiteral("Pagina n° %1").arg(p + 1));
    }
    // The totals line closes the last page.
    EXPECT_EQ(pagine[2].value(pagine[2].size() - 2), QStringLiteral("7.320,00"));
    EXPECT_FALSE(pagine[1].contains(QStringLiteral("7.320,00")));
}

// The engine's output folder cannot be made (a file in its place): both
// print types tell that the print could not be written, not that the
// project does not suit the query, and no PDF is left.
TEST_F(L6Reale, OutputFolderBlocked)
{
    risposta({"1, 'Rossi', 10.5, '2000-01-01'"});
    ASSERT_NO_FATAL_FAILURE(querytest::bloccaCartella(bin + QStringLiteral("CM32L6Spool")));
    for (int tipoStampa : {0, 1}) {
        SCOPED_TRACE(tipoStampa);
        messaggi->clear();
        scegliTipo(tipoStampa);
        ButtonStampaClick(*form, stato);
        ASSERT_EQ(messaggi->boxes.size(), 1);
        EXPECT_TRUE(messaggi->boxes[0].text.startsWith(QStringLiteral("Impossibile scrivere la stampa del report ") + bin +
                                                       QStringLiteral("Report/DGXTemp.lst\r\n")))
            << messaggi->boxes[0].text.toStdString();
        EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
        EXPECT_TRUE(QFileInfo(bin + QStringLiteral("CM32L6Spool")).isFile());
    }
}

TEST_F(L6Reale, SimplePrintOfTheTextLines)
{
    risposta({"1, 'Rossi', 10.5, '2000-01-01'", "2, 'D''Amico', 2.25, NULL"});
    const auto pagine = stampaTipo(1, QStringLiteral("DGXTemp.pdf"));
    ASSERT_EQ(pagine.size(), 1);
    EXPECT_EQ(pagine[0].mid(0, 5), (QStringList{"Ditta: DEMO Tabella: PROVAL6 Data: 04/03/2026",
                                                "|CODICE |NOME |IMPORTO |GIORNO |",
                                                "-----------------------------------------------------------",
                                                "|1 |Rossi |10,5 |01/01/2000|", "|2 |D'Amico |2,25 | |"}));
    EXPECT_EQ(pagine[0].last(), QStringLiteral("Pagina N° 1"));
}

// Twenty columns are far wider than a portrait page: the print keeps every
// one of them (the engine fits them and says how), both its title and its values.
TEST_F(L6Reale, TwentyColumnsAllPrinted)
{
    larga(20);
    const auto pagine = stampaTipo(0, QStringLiteral("DGXTemp.pdf"));
    ASSERT_EQ(pagine.size(), 1);
    const QString testo = pagine[0].join(QLatin1Char('\n'));
    for (int i = 1; i <= 20; ++i) {
        const QString n = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        EXPECT_TRUE(testo.contains(QStringLiteral("CAMPO") + n)) << n.toStdString() << "\n" << testo.toStdString();
        EXPECT_TRUE(testo.contains(QStringLiteral("r") + n)) << n.toStdString();
    }
    EXPECT_TRUE(testo.contains(QStringLiteral("PREZZO")));
    EXPECT_TRUE(testo.contains(QStringLiteral("1.234,50")));
    QFile avviso(bin + QStringLiteral("CM32L6Spool/DGXTemp.txt"));
    ASSERT_TRUE(avviso.open(QIODevice::ReadOnly));
    EXPECT_TRUE(avviso.readAll().startsWith("Pagina girata in orizzontale; carattere ridotto"));
}

// The simple print's text lines, as wide as the text tables make them and
// in a larger font the person chose, keep their end (the amounts) on the page.
TEST_F(L6Reale, SimplePrintKeepsTheWholeLine)
{
    larga(11);
    stato.MostraDialogo = [&](TTitStForm& d) {
        d.setTipoStampa(1);
        d.FontDialog1 = QFont(QStringLiteral("Courier New"), 12);
        d.OKBtnClick();
    };
    ButtonStampaClick(*form, stato);
    EXPECT_TRUE(messaggi->texts().isEmpty()) << messaggi->texts().join('\n').toStdString();
    const auto pagine = testsupport::pagineTestoPdf(bin + QStringLiteral("CM32L6Spool/DGXTemp.pdf"));
    ASSERT_EQ(pagine.size(), 1);
    const QString riga = pagine[0].value(3);
    EXPECT_TRUE(riga.startsWith(QStringLiteral("|r01 |r02 |"))) << riga.toStdString();
    EXPECT_TRUE(riga.endsWith(QStringLiteral("|r11 | 1.234,50|"))) << riga.toStdString();
}

TEST_F(L6Reale, OneRowView)
{
    risposta({"1, 'Rossi', 10.5, '2000-01-01'", "2, 'D''Amico', 2.25, NULL"});
    form->Motore->Raggruppa[2] = 11;   // no totals line in the one-row view all the same
    form->MostraUnRecord(true);
    const auto pagine = stampaTipo(0, QStringLiteral("DGXTemp.pdf"));
    ASSERT_EQ(pagine.size(), 1);
    EXPECT_EQ(pagine[0].mid(1), (QStringList{"NomeCampo Dato", "CODICE 1", "NOME Rossi", "IMPORTO 10,50",
                                             "GIORNO 01/01/2000", "Pagina n° 1"}));
}

} // namespace

namespace {

// The advanced print of an answer whose columns the person hid (F3) or moved:
// headings, values and totals follow the answer view, both in the written
// project and on the printed page.
TEST_F(L6Reale, AdvancedPrintFollowsHiddenAndMovedColumns)
{
    // Names of one column block of the written project, in its order.
    auto nomiBlocco = [](const QStringList& progetto, const QString& blocco) {
        QStringList nomi;
        static const QRegularExpression nome(QStringLiteral("Text=\u00A8\"?(?:Fstr\\$\\()?(?:Totale\\.)?([A-Z ]+)"));
        for (qsizetype i = progetto.indexOf(blocco) + 1; i < progetto.size() && progetto[i] != QLatin1String("  }"); ++i) {
            const auto m = nome.match(progetto[i]);
            if (m.hasMatch()) nomi << m.captured(1);
        }
        return nomi;
    };
    struct Caso {
        const char* nome;
        std::function<void(TIBLQueryForm&)> cambia;
        QStringList colonne;     // headings and values, in this order
        QString riga;            // the first record as printed
    };
    const Caso casi[] = {
        {"NOTE hidden with F3", [](TIBLQueryForm& f) { f.DBGrid2KeyUp(Qt::Key_F3, 1); },
         {"CODICE", "IMPORTO"}, QStringLiteral("A1 317,80")},
        {"IMPORTO moved to the front", [](TIBLQueryForm& f) { f.ColonnaSpostata(2, 0); },
         {"IMPORTO", "CODICE", "NOTE"}, QStringLiteral("317,80 A1 prima")},
        {"moved, then NOTE hidden", [](TIBLQueryForm& f) { f.ColonnaSpostata(2, 0); f.DBGrid2KeyUp(Qt::Key_F3, 2); },
         {"IMPORTO", "CODICE"}, QStringLiteral("317,80 A1")},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        form.reset();
        tabella.reset();
        if (tr->active()) tr->commit();
        esegui(QStringLiteral("RECREATE TABLE RIORDINO (CODICE VARCHAR(6), NOTE VARCHAR(20), IMPORTO DOUBLE PRECISION)"));
        esegui(QStringLiteral("INSERT INTO RIORDINO VALUES ('A1', 'prima', 317.8)"));
        esegui(QStringLiteral("INSERT INTO RIORDINO VALUES ('B2', 'seconda', 2)"));
        apri(QStringLiteral("RIORDINO"));
        form->DirBin = bin;
        form->DirLavoro = bin + QStringLiteral("lavoro/");
        ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
        form->Motore->Raggruppa[2] = 11;   // IMPORTO: amount, with its total
        stato.Titolo = QStringLiteral("Titolo");
        c.cambia(*form);

        const auto pagine = stampaTipo(0, QStringLiteral("DGXTemp.pdf"));
        QFile f(bin + QStringLiteral("Report/DGXTemp.lst"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList progetto = fw::fromWin1252(f.readAll()).split(QStringLiteral("\r\n"));
        auto testo = [](const QStringList& l) { return l.join(QLatin1Char('/')).toStdString(); };
        EXPECT_EQ(testo(nomiBlocco(progetto, QStringLiteral(" [HeaderColumns]"))), testo(c.colonne));
        EXPECT_EQ(testo(nomiBlocco(progetto, QStringLiteral(" [Columns]"))), testo(c.colonne));
        QStringList totali = c.colonne;   // a blank under the columns without a total
        totali.replaceInStrings(QRegularExpression(QStringLiteral("^(CODICE|NOTE)$")), QStringLiteral(" "));
        EXPECT_EQ(testo(nomiBlocco(progetto, QStringLiteral(" [Columns1]"))), testo(totali));

        ASSERT_EQ(pagine.size(), 1);
        const QStringList& p = pagine[0];
        EXPECT_TRUE(p.contains(c.colonne.join(QLatin1Char(' ')))) << p.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(p.contains(c.riga)) << p.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(p.contains(QStringLiteral("319,80"))) << p.join(QLatin1Char('\n')).toStdString();
    }
}

// Amounts of two decimals in the answer's default display print as the view
// shows them, values and total, in the advanced print.
TEST_F(L6Reale, AdvancedPrintShowsScaledAmountsAsTheView)
{
    esegui(QStringLiteral("RECREATE TABLE RIORDINO (CODICE VARCHAR(6), IMPORTO NUMERIC(15,2))"));
    esegui(QStringLiteral("INSERT INTO RIORDINO VALUES ('A1', 317.80)"));
    esegui(QStringLiteral("INSERT INTO RIORDINO VALUES ('B2', 2)"));
    esegui(QStringLiteral("INSERT INTO RIORDINO VALUES ('C3', 1000.25)"));
    apri(QStringLiteral("RIORDINO"));
    form->DirBin = bin;
    form->DirLavoro = bin + QStringLiteral("lavoro/");
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    form->Motore->Raggruppa[1] = 10;   // IMPORTO: as stored, with its total
    stato.Titolo = QStringLiteral("Titolo");

    const auto pagine = stampaTipo(0, QStringLiteral("DGXTemp.pdf"));
    ASSERT_EQ(pagine.size(), 1);
    const QStringList& p = pagine[0];
    for (const char* atteso : {"A1 317,80", "B2 2,00", "C3 1000,25", "1320,05"})
        EXPECT_TRUE(p.contains(QString::fromUtf8(atteso))) << atteso << "\n" << p.join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace {

// Amounts beyond 15 significant digits in the advanced print: each value and
// the total come from the values' digits, rounded as the view rounds them;
// the total is added on those digits.
TEST_F(L6Reale, AdvancedPrintTotalsBeyondFifteenDigits)
{
    struct Caso {
        QStringList valori;
        int codice;               // grouping code of IMPORTO (total and display digit)
        QStringList attese;       // value lines, then the total
    };
    const QList<Caso> casi{
        {{"12345678901234.5650"}, 11, {"A1 12.345.678.901.234,57", "12.345.678.901.234,57"}},
        {{"12345678901234.5649", "0.0001"}, 11, {"A1 12.345.678.901.234,56", "A2 0,00", "12.345.678.901.234,57"}},
    };
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.attese.last().toStdString());
        form.reset();
        tabella.reset();
        if (tr->active()) tr->commit();
        esegui(QStringLiteral("RECREATE TABLE GRANDI (CODICE VARCHAR(6), IMPORTO NUMERIC(18,4))"));
        for (int i = 0; i < k.valori.size(); ++i)
            esegui(QStringLiteral("INSERT INTO GRANDI VALUES ('A%1', %2)").arg(i + 1).arg(k.valori[i]));
        apri(QStringLiteral("GRANDI"));
        form->DirBin = bin;
        form->DirLavoro = bin + QStringLiteral("lavoro/");
        ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
        form->Motore->Raggruppa[1] = k.codice;
        form->Colonne[1].Dim = 24;   // room for the whole figure
        stato.Titolo = QStringLiteral("Titolo");
        messaggi->clear();
        const auto pagine = stampaTipo(0, QStringLiteral("DGXTemp.pdf"));
        ASSERT_EQ(pagine.size(), 1);
        const QStringList& p = pagine[0];
        for (const QString& atteso : k.attese)
            EXPECT_TRUE(p.contains(atteso)) << atteso.toStdString() << "\n" << p.join(QLatin1Char('\n')).toStdString();
    }
}

} // namespace
