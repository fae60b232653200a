// The chart dialog over a real answer: field and type rules, the chart
// table, the engine's call sequence against a fake engine, and the real
// stand-in drawing a chart.
#include "QueryForm.h"
#include "DiscoPieno.h"
#include "fw/platform/Cartelle.h"
#include "querytool/print/Grafico.h"
#include "querytool/print/GenTabSt.h"
#include "querytool/print/StampaCrystal.h"
#include "fw/platform/Library.h"
#include "fw/platform/LocalTable.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Win1252.h"
#include "fw/ui/Avanzamento.h"
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <cerrno>
#include <cstring>

namespace {

struct Chiamata {
    QString nome;
    QStringList argomenti;
    QString testo() const { return nome + QLatin1Char('(') + argomenti.join(QLatin1Char(';')) + QLatin1Char(')'); }
};
QList<Chiamata> chiamate;
int16_t jobFinto = 9;

QString t(const char* s) { return fw::fromWin1252(s, int(std::strlen(s))); }
QString n(long long v) { return QString::number(v); }

int16_t fOpenEngine() { chiamate << Chiamata{QStringLiteral("PEOpenEngine"), {}}; return 1; }
int16_t fOpenPrintJob(const char* p) { chiamate << Chiamata{QStringLiteral("PEOpenPrintJob"), {t(p)}}; return jobFinto; }
int16_t fSetNth(int16_t j, int16_t k, const PETableLocation* l)
{
    chiamate << Chiamata{QStringLiteral("PESetNthTableLocation"), {n(j), n(k), n(l->StructSize), t(l->Location)}};
    return 1;
}
int16_t fFormula(int16_t j, const char* nome, const char* testo)
{
    chiamate << Chiamata{QStringLiteral("PESetFormula"), {n(j), t(nome), t(testo)}};
    return 1;
}
int16_t fOutput(int16_t j, const char* titolo, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t s, int32_t p)
{
    chiamate << Chiamata{QStringLiteral("PEOutputToWindow"), {n(j), t(titolo), n(x), n(y), n(w), n(h), n(s), n(p)}};
    return 1;
}
int16_t fStart(int16_t j, int16_t w)
{
    chiamate << Chiamata{QStringLiteral("PEStartPrintJob"), {n(j), n(w)}};
    return 1;
}
int16_t fClose(int16_t j) { chiamate << Chiamata{QStringLiteral("PEClosePrintJob"), {n(j)}}; return 1; }

// 150 rows: a long description with an apostrophe and an accent, three zones,
// a date, whole numbers, floating and scaled amounts, a memo.
class Grafico : public querytest::QueryForm {
protected:
    void SetUp() override
    {
        querytest::QueryDb::SetUp();
        esegui(QStringLiteral("RECREATE TABLE PROVAGRAFICO (LOCALITA VARCHAR(40), ZONA VARCHAR(10), GIORNO DATE, "
                              "QTA INTEGER, IMPORTO DOUBLE PRECISION, COSTO NUMERIC(15,2), NOTE BLOB SUB_TYPE 1, "
                              "CONTATORE BIGINT)"));
        esegui(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 150) DO BEGIN "
            "INSERT INTO PROVAGRAFICO VALUES ('Sant''Angelo di Località n. ' || :I, "
            "DECODE(MOD(:I, 3), 0, 'NORD', 1, 'CENTRO', 'SUD'), DATEADD(:I DAY TO DATE '2026-01-01'), :I, "
            ":I * 1.5, :I * 0.25, 'nota', :I); I = I + 1; END END"));
        apri(QStringLiteral("PROVAGRAFICO"));
        vecchia = fw::platform::programFolder();
        programma = std::make_unique<testsupport::TempFolder>();
        fw::platform::setProgramFolder(programma->path());
        form->DirLavoro = programma->path() + QStringLiteral("/lavoro");
        form->DirBin = QStringLiteral("C:\\bin");
        ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
        ASSERT_EQ(form->TabRispTmp->recordCount(), 150);

        finto.exports = {{"PEOpenEngine", reinterpret_cast<void*>(&fOpenEngine)},
                         {"PEOpenPrintJob", reinterpret_cast<void*>(&fOpenPrintJob)},
                         {"PESetNthTableLocation", reinterpret_cast<void*>(&fSetNth)},
                         {"PESetFormula", reinterpret_cast<void*>(&fFormula)},
                         {"PEOutputToWindow", reinterpret_cast<void*>(&fOutput)},
                         {"PEStartPrintJob", reinterpret_cast<void*>(&fStart)},
                         {"PEClosePrintJob", reinterpret_cast<void*>(&fClose)}};
        fw::platform::Library::registerFake(QStringLiteral("crpe32.dll"), finto);
        chiamate.clear();
        jobFinto = 9;
    }
    void TearDown() override
    {
        fw::platform::Library::unregisterFake(QStringLiteral("crpe32.dll"));
        fw::platform::setProgramFolder(vecchia);
        QueryForm::TearDown();
        programma.reset();
    }
    // Drives the dialog of the answer view's command.
    void conDialogo(const std::function<void(TGraficoForm&)>& f) { ButtonGraficoClick(*form, f); }
    static void campi(TGraficoForm& d, const QString& x, const QString& y)
    {
        d.EditDescrizione1->setCurrentText(x);
        d.EditValore->setCurrentText(y);
    }
    static void aggiuntivi(TGraficoForm& d, const QStringList& nomi)
    {
        d.ButtonCampiValoriAggiuntiviClick();
        for (int i = 0; i < d.ListBox2->count(); ++i)
            d.ListBox2->item(i)->setSelected(nomi.contains(d.ListBox2->item(i)->text()));
        d.ButtonOKClick();
    }
    // QTA by LOCALITA with COSTO, stacked, the descriptions numbered in the
    // answer's order.
    static void quantitaECostoPerLocalita(TGraficoForm& d)
    {
        campi(d, QStringLiteral("LOCALITA"), QStringLiteral("QTA"));
        aggiuntivi(d, {QStringLiteral("COSTO")});
        d.TipoXYZ->button(2)->click();
        d.Ordinamento->button(1)->click();
    }
    static QStringList voci(const QComboBox* c)
    {
        QStringList v;
        for (int i = 0; i < c->count(); ++i) v << c->itemText(i);
        return v;
    }
    static QStringList voci(const QListWidget* l)
    {
        QStringList v;
        for (int i = 0; i < l->count(); ++i) v << l->item(i)->text();
        return v;
    }
    // The chart table's rows by series (descending) and value.
    QList<QStringList> tabellaGrafico()
    {
        fw::platform::LocalTable tab(TGraficoForm::CartellaTabella(form->DirLavoro) + QStringLiteral("/GRAFTMP.DB"));
        EXPECT_TRUE(tab.open());
        fw::Query q(&tab.database(), &tab.transaction());
        q.sql().setText(QStringLiteral("SELECT * FROM T ORDER BY \"Descrizione2\" DESC, \"Valore\""));
        q.open();
        QList<QStringList> r = righe(q);
        q.close();
        tab.close();
        return r;
    }
    QStringList visti(const QString& nome)
    {
        QStringList v;
        for (const Chiamata& c : chiamate)
            if (c.nome == nome) v << c.testo();
        return v;
    }
    // The real stand-in engine in the program folder with these chart
    // reports; the bin folder (empty when they could not be copied).
    QString motoreVero(const QStringList& report)
    {
        fw::platform::Library::unregisterFake(QStringLiteral("crpe32.dll"));
        const QString bin = programma->path() + QLatin1Char('/');
        QDir().mkpath(bin + QStringLiteral("Report"));
        if (!QFile::copy(testsupport::binDir() + QStringLiteral("/crpe32.so"), bin + QStringLiteral("crpe32.so")))
            return QString();
        for (const QString& r : report)
            if (!QFile::copy(testsupport::binDir() + QStringLiteral("/Report/") + r, bin + QStringLiteral("Report/") + r))
                return QString();
        form->DirBin = bin;
        return bin;
    }
    fw::platform::FakeLibrary finto;
    QString vecchia;
    std::unique_ptr<testsupport::TempFolder> programma;
};

TEST_F(Grafico, CampiEDipendenze)
{
    conDialogo([&](TGraficoForm& d) {
        // Descriptions: text, date and number fields in field order; no memo, no 64-bit integer.
        EXPECT_EQ(voci(d.EditDescrizione1), (QStringList{"LOCALITA", "ZONA", "GIORNO", "QTA", "IMPORTO", "COSTO"}));
        EXPECT_EQ(d.EditDescrizione1->currentIndex(), -1);
        EXPECT_TRUE(d.RadioGroup1->isEnabled());
        EXPECT_FALSE(d.RadioGroup2->isEnabled());
        EXPECT_EQ(d.Orientamento->checkedId(), 0);
        EXPECT_EQ(d.Ordinamento->checkedId(), 0);

        d.ButtonCampiValoriAggiuntiviClick();
        EXPECT_EQ(messaggi->texts(), QStringList{"Impostare prima i Campi relativi alle coordinate X e Y"});
        EXPECT_TRUE(d.ListBox2->isHidden());

        d.EditDescrizione1->setCurrentText(QStringLiteral("QTA"));
        EXPECT_EQ(voci(d.EditValore), (QStringList{"IMPORTO", "COSTO"}));   // numbers but the description
        EXPECT_EQ(d.EditDescrAsseX->text(), QStringLiteral("QTA"));
        campi(d, QStringLiteral("LOCALITA"), QStringLiteral("IMPORTO"));
        EXPECT_EQ(voci(d.EditValore), (QStringList{"QTA", "IMPORTO", "COSTO"}));
        EXPECT_EQ(d.EditDescrAsseX->text(), QStringLiteral("LOCALITA"));
        EXPECT_EQ(d.EditDescrAsseY->text(), QStringLiteral("IMPORTO"));

        // The extra-fields page: the candidates are the other value fields.
        d.ButtonCampiValoriAggiuntiviClick();
        EXPECT_FALSE(d.ListBox2->isHidden());
        EXPECT_TRUE(d.RadioGroup1->isHidden());
        EXPECT_FALSE(d.EditValore->isEnabled());
        EXPECT_EQ(voci(d.ListBox2), (QStringList{"QTA", "COSTO"}));
        d.ButtonCancelClick();
        EXPECT_TRUE(d.ListBox2->isHidden());
        EXPECT_EQ(d.ListBox1->count(), 0);

        d.TipoXY->button(2)->click();
        aggiuntivi(d, {QStringLiteral("COSTO")});
        EXPECT_EQ(voci(d.ListBox1), QStringList{"COSTO"});
        EXPECT_FALSE(d.RadioGroup1->isEnabled());
        EXPECT_EQ(d.TipoXY->checkedId(), -1);
        EXPECT_TRUE(d.RadioGroup2->isEnabled());

        // A change of either field drops the extra fields.
        d.EditValore->setCurrentText(QStringLiteral("QTA"));
        EXPECT_EQ(d.ListBox1->count(), 0);
        EXPECT_TRUE(d.RadioGroup1->isEnabled());
        EXPECT_FALSE(d.RadioGroup2->isEnabled());
        EXPECT_EQ(d.EditDescrAsseY->text(), QStringLiteral("QTA"));
        aggiuntivi(d, {QStringLiteral("COSTO"), QStringLiteral("IMPORTO")});
        EXPECT_EQ(voci(d.ListBox1), (QStringList{"IMPORTO", "COSTO"}));
        d.EditDescrizione1->setCurrentText(QStringLiteral("ZONA"));
        EXPECT_EQ(d.ListBox1->count(), 0);
        EXPECT_TRUE(d.RadioGroup1->isEnabled());
        EXPECT_FALSE(d.RadioGroup2->isEnabled());
        EXPECT_EQ(d.EditDescrAsseY->text(), QString());   // the value list was refilled

        // OK with nothing chosen goes back to the x/y types.
        d.EditValore->setCurrentText(QStringLiteral("QTA"));
        aggiuntivi(d, {});
        EXPECT_TRUE(d.RadioGroup1->isEnabled());
        EXPECT_FALSE(d.RadioGroup2->isEnabled());
    });
}

TEST_F(Grafico, MessaggiPrimaDelGrafico)
{
    conDialogo([&](TGraficoForm& d) {
        d.ButtonVisualizzaClick();
        d.EditDescrizione1->setCurrentText(QStringLiteral("ZONA"));
        d.ButtonVisualizzaClick();
        d.EditValore->setCurrentText(QStringLiteral("QTA"));
        d.ButtonVisualizzaClick();
        EXPECT_EQ(messaggi->texts(), (QStringList{TGraficoForm::MessaggioDati(), TGraficoForm::MessaggioDati(),
                                                  QStringLiteral("Selezionare il tipo grafico da visualizzare!")}));
        EXPECT_TRUE(visti(QStringLiteral("PEOpenPrintJob")).isEmpty());
        EXPECT_FALSE(d.TabellaUsata);
    });
}

// Every type of both groups in both orientations opens its own report.
TEST_F(Grafico, ReportPerTipoEOrientamento)
{
    struct Caso {
        bool xyz;
        int tipo;
        const char* orizzontale;
        const char* verticale;
    };
    const Caso casi[] = {
        {false, 0, "QGr01N.RPT", "QGr01VN.RPT"},   {false, 1, "QGr02N3.RPT", "QGr02VN3.RPT"},
        {false, 2, "QGr03L.RPT", "QGr03VL.RPT"},   {false, 3, "QGr04B3.RPT", "QGr04B3.RPT"},
        {false, 4, "QGr05T.RPT", "QGr05T.RPT"},    {true, 0, "QGr11N.RPT", "QGr11VN.RPT"},
        {true, 1, "QGr12N3.RPT", "QGr12VN3.RPT"},  {true, 2, "QGr13P.RPT", "QGr13VP.RPT"},
        {true, 3, "QGr14P3.RPT", "QGr14VP3.RPT"},  {true, 4, "QGr15P.RPT", "QGr15VP.RPT"},
        {true, 5, "QGr16P3.RPT", "QGr16VP3.RPT"},  {true, 6, "QGr17L.RPT", "QGr17VL.RPT"},
        {true, 7, "QGr18A.RPT", "QGr18VA.RPT"},    {true, 8, "QGr19B.RPT", "QGr19B.RPT"},
        {true, 9, "QGr20TF.RPT", "QGr20TF.RPT"},   {true, 10, "QGr21TP.RPT", "QGr21TP.RPT"},
    };
    conDialogo([&](TGraficoForm& d) {
        campi(d, QStringLiteral("ZONA"), QStringLiteral("QTA"));
        for (const Caso& c : casi)
            for (int o : {0, 1}) {
                SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.xyz).arg(c.tipo).arg(o).toStdString());
                aggiuntivi(d, c.xyz ? QStringList{QStringLiteral("COSTO")} : QStringList{});
                (c.xyz ? d.TipoXYZ : d.TipoXY)->button(c.tipo)->click();
                d.Orientamento->button(o)->click();
                chiamate.clear();
                d.ButtonVisualizzaClick();
                EXPECT_EQ(visti(QStringLiteral("PEOpenPrintJob")),
                          QStringList{QStringLiteral("PEOpenPrintJob(C:\\bin\\report\\%1)")
                                          .arg(QLatin1String(o == 0 ? c.orizzontale : c.verticale))});
            }
        EXPECT_TRUE(messaggi->texts().isEmpty());
    });
}

TEST_F(Grafico, SequenzaDelMotore)
{
    conDialogo([&](TGraficoForm& d) {
        ASSERT_EQ(chiamate.size(), 1);   // opened with the dialog
        EXPECT_EQ(chiamate[0].nome, QStringLiteral("PEOpenEngine"));
        campi(d, QStringLiteral("ZONA"), QStringLiteral("QTA"));
        d.TipoXY->button(0)->click();
        chiamate.clear();
        d.ButtonVisualizzaClick();   // empty title
        const QString tabella =
            TGraficoForm::CartellaTabella(form->DirLavoro) + QStringLiteral("\\GRAFTMP.DB");
        QStringList tutte;
        for (const Chiamata& c : chiamate) tutte << c.testo();
        EXPECT_EQ(tutte, (QStringList{
                             QStringLiteral("PEOpenPrintJob(C:\\bin\\report\\QGr01N.RPT)"),
                             QStringLiteral("PESetNthTableLocation(9;0;258;") + tabella + QLatin1Char(')'),
                             QStringLiteral("PESetFormula(9;Titolo;'Senza titolo ')"),
                             QStringLiteral("PESetFormula(9;DescrizioneX;'Asse X: ZONA')"),
                             QStringLiteral("PESetFormula(9;DescrizioneY;'Asse Y: QTA')"),
                             QStringLiteral("PESetFormula(9;DescrizioneZ;' ')"),
                             QStringLiteral("PESetFormula(9;Formati;'QTA=0')"),
                             QStringLiteral("PEOutputToWindow(9;STAMPA GRAFICO;80;100;550;350;0;0)"),
                             QStringLiteral("PEStartPrintJob(9;0)"),
                             QStringLiteral("PEClosePrintJob(9)"),
                         }));

        d.EditTitolo->setText(QStringLiteral("Vendite più alte"));
        d.EditDescrAsseX->clear();
        d.EditDescrAsseZ->setText(QStringLiteral("Valori"));
        chiamate.clear();
        d.ButtonVisualizzaClick();
        EXPECT_EQ(visti(QStringLiteral("PESetFormula")),
                  (QStringList{QStringLiteral("PESetFormula(9;Titolo;'Vendite più alte')"),
                               QStringLiteral("PESetFormula(9;DescrizioneX;' ')"),
                               QStringLiteral("PESetFormula(9;DescrizioneY;'Asse Y: QTA')"),
                               QStringLiteral("PESetFormula(9;DescrizioneZ;'Asse Z: Valori')"),
                               QStringLiteral("PESetFormula(9;Formati;'QTA=0')")}));

        // Job 0: the message, and no further call to the engine.
        jobFinto = 0;
        chiamate.clear();
        d.ButtonVisualizzaClick();
        EXPECT_EQ(messaggi->texts(), QStringList{MessaggioCrystalNonAperto()});
        ASSERT_EQ(chiamate.size(), 1);
        EXPECT_EQ(chiamate[0].nome, QStringLiteral("PEOpenPrintJob"));
    });
}

// The chart table holds the chosen columns; "Originale" numbers the whole
// descriptions with as many digits as the row count has.
TEST_F(Grafico, TabellaDelGrafico)
{
    // "Ordina": the descriptions as they are; a date as its text.
    conDialogo([&](TGraficoForm& d) {
        campi(d, QStringLiteral("GIORNO"), QStringLiteral("IMPORTO"));
        d.TipoXY->button(1)->click();
        d.ButtonVisualizzaClick();
    });
    const QList<QStringList> g = tabellaGrafico();
    ASSERT_EQ(g.size(), 150);
    EXPECT_EQ(g[0], (QStringList{"02/01/2026", "IMPORTO", "1,5"}));

    // The table left by that chart is too narrow for these descriptions: made again.
    conDialogo([&](TGraficoForm& d) {
        quantitaECostoPerLocalita(d);
        d.ButtonVisualizzaClick();
        EXPECT_TRUE(messaggi->texts().isEmpty());
        EXPECT_TRUE(d.TabellaUsata);
    });
    const QList<QStringList> r = tabellaGrafico();
    ASSERT_EQ(r.size(), 300);
    EXPECT_EQ(r[0], (QStringList{"001.Sant'Angelo di Località n. 1", "QTA", "1"}));
    EXPECT_EQ(r[8], (QStringList{"009.Sant'Angelo di Località n. 9", "QTA", "9"}));
    EXPECT_EQ(r[149], (QStringList{"150.Sant'Angelo di Località n. 150", "QTA", "150"}));
    EXPECT_EQ(r[150], (QStringList{"001.Sant'Angelo di Località n. 1", "COSTO", "0,25"}));
    EXPECT_EQ(r[299], (QStringList{"150.Sant'Angelo di Località n. 150", "COSTO", "37,5"}));
}

TEST_F(Grafico, TabellaOccupataUsaUnaNumerataPoiEliminata)
{
    const QString cartella = TGraficoForm::CartellaTabella(form->DirLavoro);
    QString numerata;
    // A first chart leaves GRAFTMP.DB; a second holder keeps it busy.
    conDialogo([&](TGraficoForm& d) {
        campi(d, QStringLiteral("ZONA"), QStringLiteral("QTA"));
        d.TipoXY->button(0)->click();
        d.ButtonVisualizzaClick();
    });
    fw::platform::LocalTable occupata(cartella + QStringLiteral("/GRAFTMP.DB"));
    ASSERT_TRUE(occupata.openExclusive());
    conDialogo([&](TGraficoForm& d) {
        campi(d, QStringLiteral("ZONA"), QStringLiteral("QTA"));
        d.TipoXY->button(0)->click();
        chiamate.clear();
        d.ButtonVisualizzaClick();
        numerata = d.TabGrafTmp.tableName();
        EXPECT_EQ(visti(QStringLiteral("PESetNthTableLocation")),
                  QStringList{QStringLiteral("PESetNthTableLocation(9;0;258;%1\\%2)").arg(cartella, numerata)});
    });
    EXPECT_NE(numerata.toUpper(), QStringLiteral("GRAFTMP.DB"));
    EXPECT_FALSE(QFile::exists(cartella + QLatin1Char('/') + numerata));   // deleted on close
    EXPECT_TRUE(QFile::exists(cartella + QStringLiteral("/GRAFTMP.DB")));
}

// The stand-in engine draws the chart: values summed per description and series.
TEST_F(Grafico, StandInDisegnaIlGrafico)
{
    const QString bin = motoreVero({QStringLiteral("QGr13P.RPT"), QStringLiteral("QGr05T.RPT")});
    ASSERT_FALSE(bin.isEmpty());
    const QString png = bin + QStringLiteral("crpe32Spool/QGr13P.png");
    conDialogo([&](TGraficoForm& d) {
        campi(d, QStringLiteral("ZONA"), QStringLiteral("QTA"));
        aggiuntivi(d, {QStringLiteral("IMPORTO")});
        d.TipoXYZ->button(2)->click();   // stacked
        d.EditTitolo->setText(QStringLiteral("Quantità per zona"));
        d.ButtonVisualizzaClick();
        EXPECT_TRUE(messaggi->texts().isEmpty());

        // A chart this engine does not know, and a report that is not there: job 0 and the message.
        QFile ignoto(bin + QStringLiteral("Report/QGr14P3.RPT"));
        ASSERT_TRUE(ignoto.open(QIODevice::WriteOnly));
        ignoto.write("OrdiniwebReport=1\nDisegno=Grafico\nGrafico=Radar\n");
        ignoto.close();
        for (int tipo : {3, 4}) {
            messaggi->clear();
            d.TipoXYZ->button(tipo)->click();
            d.ButtonVisualizzaClick();
            EXPECT_EQ(messaggi->texts(), QStringList{MessaggioCrystalNonAperto()});
        }
    });
    QImage immagine;
    ASSERT_TRUE(immagine.load(png));
    EXPECT_EQ(immagine.size(), QSize(550, 350));
    EXPECT_EQ(immagine.text(QStringLiteral("Titolo")), QStringLiteral("Quantità per zona"));
    EXPECT_EQ(immagine.text(QStringLiteral("Grafico")), QStringLiteral("Pila"));
    // i = 1..150 by i mod 3: CENTRO 1, 4, ... 148; NORD 3 ... 150; SUD 2 ... 149.
    EXPECT_EQ(immagine.text(QStringLiteral("Valori")).split(QLatin1Char('\n')),
              (QStringList{"CENTRO\tIMPORTO\t5587.5", "CENTRO\tQTA\t3725", "NORD\tIMPORTO\t5737.5", "NORD\tQTA\t3825",
                           "SUD\tIMPORTO\t5662.5", "SUD\tQTA\t3775"}));
}

// A bar chart of 7-digit amounts: each bar's label is the figure as the
// answer view shows it, by the display digit of its column at the time.
TEST_F(Grafico, EtichetteComeNellaRisposta)
{
    esegui(QStringLiteral("RECREATE TABLE IMPORTI7 (ZONA VARCHAR(10), IMPORTO NUMERIC(18,2), VALORE DOUBLE PRECISION)"));
    esegui(QStringLiteral("INSERT INTO IMPORTI7 VALUES ('NORD', 1234567.89, 1234567.89)"));
    esegui(QStringLiteral("INSERT INTO IMPORTI7 VALUES ('SUD', 2345678.5, 7654321.25)"));
    const QString lavoro = form->DirLavoro;
    apri(QStringLiteral("IMPORTI7"));
    form->DirLavoro = lavoro;
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    const QString bin = motoreVero({QStringLiteral("QGr04B3.RPT"), QStringLiteral("QGr19B.RPT")});
    ASSERT_FALSE(bin.isEmpty());
    const int importo = form->TabRispTmp->fieldByName(QStringLiteral("IMPORTO"))->index();
    const int valore = form->TabRispTmp->fieldByName(QStringLiteral("VALORE"))->index();
    auto etichette = [&](QChar CifraImporto, QChar CifraValore, bool DueSerie) {
        form->Motore->AggTipoRaggruppamento(importo, CifraImporto);
        form->Motore->AggTipoRaggruppamento(valore, CifraValore);
        conDialogo([&](TGraficoForm& d) {
            campi(d, QStringLiteral("ZONA"), QStringLiteral("IMPORTO"));
            if (DueSerie) {
                aggiuntivi(d, {QStringLiteral("VALORE")});
                d.TipoXYZ->button(8)->click();   // "A barre 3D"
            } else {
                d.TipoXY->button(3)->click();    // "A barre"
            }
            d.ButtonVisualizzaClick();
        });
        EXPECT_TRUE(messaggi->texts().isEmpty()) << messaggi->texts().join(QLatin1Char('\n')).toStdString();
        QImage immagine;
        EXPECT_TRUE(immagine.load(bin + (DueSerie ? QStringLiteral("crpe32Spool/QGr19B.png") : QStringLiteral("crpe32Spool/QGr04B3.png"))));
        return immagine.text(QStringLiteral("Etichette")).split(QLatin1Char('\n'));
    };
    // As the view shows them: digit 1 grouped with two decimals, 2 whole
    // and grouped, 0 as stored.
    auto vista = [&] {
        QStringList t;
        for (int r = 0; r < 2; ++r) t << form->TestoValore(importo, form->TabRispTmp->recordFieldValue(r, importo));
        return t;
    };
    for (QChar c : {QLatin1Char('1'), QLatin1Char('2'), QLatin1Char('0')}) {
        SCOPED_TRACE(c.toLatin1());
        const QStringList e = etichette(c, QLatin1Char('0'), false);
        EXPECT_EQ(e, vista());
    }
    EXPECT_EQ(etichette(QLatin1Char('1'), QLatin1Char('0'), false), (QStringList{"1.234.567,89", "2.345.678,50"}));
    EXPECT_EQ(etichette(QLatin1Char('2'), QLatin1Char('0'), false), (QStringList{"1.234.568", "2.345.679"}));
    EXPECT_EQ(etichette(QLatin1Char('0'), QLatin1Char('0'), false), (QStringList{"1234567,89", "2345678,50"}));
    // Two series, each by its own column.
    EXPECT_EQ(etichette(QLatin1Char('1'), QLatin1Char('0'), true),
              (QStringList{"1.234.567,89", "2.345.678,50", "1234567,89", "7654321,25"}));
    EXPECT_EQ(etichette(QLatin1Char('0'), QLatin1Char('1'), true),
              (QStringList{"1234567,89", "2345678,50", "1.234.567,89", "7.654.321,25"}));
}

// The chart's image cannot be written (a file where the engine's output
// folder should be): the person is told where and why.
TEST_F(Grafico, ImmagineCheNonSiPuoScrivere)
{
    const QString bin = motoreVero({QStringLiteral("QGr01N.RPT")});
    ASSERT_FALSE(bin.isEmpty());
    ASSERT_NO_FATAL_FAILURE(querytest::bloccaCartella(bin + QStringLiteral("crpe32Spool")));
    conDialogo([&](TGraficoForm& d) {
        campi(d, QStringLiteral("ZONA"), QStringLiteral("QTA"));
        d.TipoXY->button(0)->click();
        d.ButtonVisualizzaClick();
    });
    ASSERT_EQ(messaggi->boxes.size(), 1);
    EXPECT_EQ(messaggi->boxes[0].text,
              MessaggioStampaCrystalFallita(bin + QStringLiteral("report\\QGr01N.RPT"),
                                            QStringLiteral("Impossibile creare la cartella %1: %1 è un file, non una cartella")
                                                .arg(bin + QStringLiteral("crpe32Spool"))));
    EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
}

// The chart's scratch table cannot be made (a file where its folder should
// be): told with the folder and why, and no chart is asked for.
TEST_F(Grafico, TabellaCheNonSiPuoCreare)
{
    const QString cartellaTabella = TGraficoForm::CartellaTabella(form->DirLavoro);
    QDir().mkpath(QFileInfo(cartellaTabella).path());
    ASSERT_NO_FATAL_FAILURE(querytest::bloccaCartella(cartellaTabella));
    conDialogo([&](TGraficoForm& d) {
        campi(d, QStringLiteral("ZONA"), QStringLiteral("QTA"));
        d.TipoXY->button(0)->click();
        chiamate.clear();
        d.ButtonVisualizzaClick();
    });
    ASSERT_EQ(messaggi->boxes.size(), 1);
    EXPECT_EQ(messaggi->boxes[0].text,
              MessaggioTabellaNonScritta(cartellaTabella + QStringLiteral("/GRAFTMP.DB"),
                                         QStringLiteral("Impossibile creare la cartella %1: %1 è un file, non una cartella")
                                             .arg(cartellaTabella)));
    EXPECT_TRUE(visti(QStringLiteral("PEOpenPrintJob")).isEmpty());
    QFile::remove(cartellaTabella);
}

// The disk fills while the chart table is filled: the box of the table that
// cannot be written with the reason in Italian, no chart, no table left.
TEST_F(Grafico, DiscoPienoDuranteIlRiempimento)
{
    const QString cartellaTabella = TGraficoForm::CartellaTabella(form->DirLavoro);
    testsupport::DiscoPieno disco(cartellaTabella, QStringLiteral("4m"));
    if (!disco.valido()) GTEST_SKIP() << "no right to mount a small file system: the full disk is not tried";
    auto grafico = [&](TGraficoForm& d) {
        campi(d, QStringLiteral("ZONA"), QStringLiteral("QTA"));
        d.TipoXY->button(0)->click();
        chiamate.clear();
        d.ButtonVisualizzaClick();
    };
    conDialogo(grafico);   // the table is made while there is room
    ASSERT_TRUE(messaggi->boxes.isEmpty());
    disco.riempi();
    esegui(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 151; BEGIN WHILE (I <= 20000) DO BEGIN "
                          "INSERT INTO PROVAGRAFICO (ZONA, QTA) VALUES ('NORD', :I); I = I + 1; END END"));
    if (tr->active()) tr->commit();
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    conDialogo(grafico);
    ASSERT_EQ(messaggi->boxes.size(), 1);
    EXPECT_EQ(messaggi->boxes[0].text, MessaggioTabellaNonScritta(cartellaTabella + QStringLiteral("/GRAFTMP.DB"),
                                                                  fw::platform::motivoSistema(ENOSPC)));
    EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Error);
    EXPECT_TRUE(visti(QStringLiteral("PEOpenPrintJob")).isEmpty());
    EXPECT_FALSE(QFile::exists(cartellaTabella + QStringLiteral("/GRAFTMP.DB")));
}

// An answer the grid has not read whole is read on a cursor of its own: the
// chart table gets every row, numbered on the answer's size, and the grid's
// answer is neither moved nor read any further.
TEST_F(Grafico, RispostaNonLettaInteraResta)
{
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    ASSERT_FALSE(form->TabRispTmp->allFetched());
    const int riga = form->TabRispTmp->recNo();
    fw::ui::ProgressRecorder avanzamento;
    conDialogo([&](TGraficoForm& d) {
        quantitaECostoPerLocalita(d);
        d.ButtonVisualizzaClick();
    });
    EXPECT_TRUE(messaggi->texts().isEmpty());
    EXPECT_FALSE(form->TabRispTmp->allFetched());
    EXPECT_EQ(form->TabRispTmp->recNo(), riga);
    EXPECT_FALSE(form->TabRispTmp->controlsDisabled());
    const QList<QStringList> r = tabellaGrafico();
    ASSERT_EQ(r.size(), 300);
    EXPECT_EQ(r[0], (QStringList{"001.Sant'Angelo di Località n. 1", "QTA", "1"}));
    EXPECT_EQ(r[149], (QStringList{"150.Sant'Angelo di Località n. 150", "QTA", "150"}));
    EXPECT_EQ(r[299], (QStringList{"150.Sant'Angelo di Località n. 150", "COSTO", "37,5"}));
    // One box over the widths and the two value fields: a step per row read.
    EXPECT_EQ(avanzamento.testi, QStringList{QStringLiteral("Preparazione del grafico in corso...")});
    EXPECT_EQ(avanzamento.ultimoPasso, 450);
    EXPECT_EQ(avanzamento.aperti, 0);
    EXPECT_EQ(visti(QStringLiteral("PEStartPrintJob")).size(), 1);
}

// "Annulla" while the answer is read: no chart is asked of the engine, the
// chart table is left as it was (stopped before it was touched) or empty,
// and the answer is where it was, silently.
TEST_F(Grafico, AnnullaNonMostraIlGrafico)
{
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    // A first chart leaves its table: 150 rows.
    auto disegna = [&] {
        conDialogo([&](TGraficoForm& d) {
            campi(d, QStringLiteral("ZONA"), QStringLiteral("QTA"));
            aggiuntivi(d, {QStringLiteral("IMPORTO")});
            d.TipoXYZ->button(0)->click();
            d.ButtonVisualizzaClick();
        });
    };
    {
        conDialogo([&](TGraficoForm& d) {
            campi(d, QStringLiteral("ZONA"), QStringLiteral("QTA"));
            d.TipoXY->button(0)->click();
            d.ButtonVisualizzaClick();
        });
    }
    ASSERT_EQ(tabellaGrafico().size(), 150);
    struct Caso {
        int passo;
        int righeDopo;   // rows of the chart table afterwards
    };
    // 150 rows read three times: widths, QTA, IMPORTO.
    for (const Caso& k : {Caso{1, 150}, Caso{150, 150}, Caso{151, 0}, Caso{300, 0}, Caso{301, 0}, Caso{450, 0}}) {
        SCOPED_TRACE(k.passo);
        fw::ui::ProgressRecorder avanzamento;
        avanzamento.annullaAlPasso = k.passo;
        chiamate.clear();
        disegna();
        EXPECT_EQ(avanzamento.ultimoPasso, k.passo);
        EXPECT_EQ(avanzamento.aperti, 0);
        EXPECT_TRUE(visti(QStringLiteral("PEOpenPrintJob")).isEmpty());
        EXPECT_TRUE(visti(QStringLiteral("PEStartPrintJob")).isEmpty());
        EXPECT_TRUE(messaggi->texts().isEmpty());
        EXPECT_EQ(tabellaGrafico().size(), k.righeDopo);
        EXPECT_FALSE(form->TabRispTmp->controlsDisabled());
        EXPECT_EQ(form->TabRispTmp->recNo(), 1);
    }
    // Not stopped: the whole chart.
    chiamate.clear();
    disegna();
    EXPECT_EQ(tabellaGrafico().size(), 300);
    EXPECT_EQ(visti(QStringLiteral("PEStartPrintJob")).size(), 1);
}

TEST_F(Grafico, ComandoDellaRisposta)
{
    ASSERT_TRUE(form->Grafico);
    form->Grafico();   // without a display the dialog is not shown
    EXPECT_TRUE(messaggi->texts().isEmpty());
}

} // namespace

// An answer without rows has no row to return to: the chart is still asked
// for, no error shows, and the answer's controls are enabled again.
TEST_F(Grafico, RispostaVuota)
{
    esegui(QStringLiteral("DELETE FROM PROVAGRAFICO"));
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    ASSERT_EQ(form->TabRispTmp->recordCount(), 0);
    conDialogo([&](TGraficoForm& d) {
        campi(d, QStringLiteral("ZONA"), QStringLiteral("QTA"));
        d.TipoXY->button(0)->click();
        d.ButtonVisualizzaClick();
    });
    EXPECT_TRUE(messaggi->texts().isEmpty()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(visti(QStringLiteral("PEStartPrintJob")).size(), 1);
    EXPECT_FALSE(form->TabRispTmp->controlsDisabled());
    EXPECT_TRUE(tabellaGrafico().isEmpty());
}
