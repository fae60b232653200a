// The report engine's chart window, driven in-process: pies that say values
// and shares, print and save as PNG or PDF, Esc, and windows that open in
// cascade instead of on top of each other.
#include "../../extlibs/crpe32/DisegnoGrafico.h"
#include "../../extlibs/crpe32/FinestraGrafico.h"
#include "TestDb.h"
#include "TestoPdf.h"
#include "DiscoPieno.h"
#include "fw/ui/Messages.h"
#include <QChart>
#include <QChartView>
#include <QGraphicsSimpleTextItem>
#include <QFile>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds chart data with three categories and one column per series, keyed in somme by {category
// index, series index}; the first category grows with the series (30, then 60) so each pie has
// different shares. For one series the total is 30 + 7.5 + 12.5 = 50, giving 60%, 15% and 25%; for
// the second it is 60 + 7.5 + 12.5 = 80, giving 75%, 9.375% (shown 9,4%) and 15.625% (shown
// 15,6%).
crpe::Dati dati(const QStringList& serie)
{
    crpe::Dati d;
    d.categorie = {QStringLiteral("MILANO"), QStringLiteral("ROMA"), QStringLiteral("TORINO")};
    d.serie = serie;
    for (int k = 0; k < serie.size(); ++k) {
        d.somme[{0, k}] = 30 * (k + 1);
        d.somme[{1, k}] = 7.5;
        d.somme[{2, k}] = 12.5;
    }
    return d;
}

// Descriptor pairs that make disegna draw pies; the bar test uses the same pairs with Barre in
// place of Torta.
crpe::Descrittore torta()
{
    return {{QStringLiteral("Disegno"), QStringLiteral("Grafico")}, {QStringLiteral("Grafico"), QStringLiteral("Torta")}};
}

// The title is given as a quoted literal, the form a report formula takes; the printed and saved
// PDFs are later searched for its text.
crpe::Formule titolo()
{
    return {{QStringLiteral("Titolo"), QStringLiteral("'Vendite per citta'")}};
}

// Matches the full button text, mnemonic ampersand included, and returns the first match or
// nullptr, so a caller should check before clicking.
QPushButton* pulsante(QWidget& w, const QString& testo)
{
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == testo) return b;
    return nullptr;
}

// The chart window's printer: this PDF file.
void stampaSu(crpe::FinestraGrafico& f, const QString& Pdf)
{
    // Pdf is captured by value so the lambda stays valid after the argument is gone; returning
    // true lets the print go ahead onto this file instead of a real printer.
    f.ScegliStampante = [Pdf](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(Pdf);
        return true;
    };
}

struct FinestraGrafico : ::testing::Test {
    // The application object must exist before any chart or widget is built; the members are
    // already constructed by then, and messaggi collects each message box text the window would
    // show.
    void SetUp() override { testsupport::ensureApp(); }
    testsupport::TempFolder tmp;
    fw::ui::MessageRecorder messaggi;
};

TEST_F(FinestraGrafico, TortaConValoriEPercentuali)
{
    // Run once with a single series and once with two, so the second pie's shares are checked
    // against its own total, not the first one's.
    for (const QStringList& serie : {QStringList{QStringLiteral("IMPORTO")},
                                     QStringList{QStringLiteral("IMPORTO"), QStringLiteral("SCONTO")}}) {
        SCOPED_TRACE(serie.size());
        std::unique_ptr<QChart> c(crpe::disegna(torta(), dati(serie), titolo()));
        ASSERT_EQ(c->series().size(), serie.size());
        const QStringList attese[] = {
            {"30 (60,0%)", "7,50 (15,0%)", "12,50 (25,0%)"},
            {"60 (75,0%)", "7,50 (9,4%)", "12,50 (15,6%)"},
        };
        for (int k = 0; k < serie.size(); ++k) {
            // Each series must come out as a pie series; a null cast means the descriptor produced
            // some other chart type.
            auto* p = qobject_cast<QPieSeries*>(c->series()[k]);
            ASSERT_NE(p, nullptr);
            QStringList etichette;
            for (QPieSlice* f : p->slices()) {
                etichette << f->label();
                EXPECT_TRUE(f->isLabelVisible());
            }
            EXPECT_EQ(etichette, attese[k]);
        }
        // The legend names the descriptions alone.
        const auto segni = c->legend()->markers(c->series()[0]);
        ASSERT_EQ(segni.size(), 3);
        EXPECT_EQ(segni[1]->label(), QStringLiteral("ROMA"));
    }
    // A zero total still yields 0,0% rather than a division error; 1234.5 of 2469 is exactly half,
    // and the value gets a dot as thousands separator and two decimals.
    EXPECT_EQ(crpe::etichettaFetta(0, 0), QStringLiteral("0 (0,0%)"));
    EXPECT_EQ(crpe::etichettaFetta(1234.5, 2469), QStringLiteral("1.234,50 (50,0%)"));
}

// Bars with their values written on them: each value as its column shows it
// in the answer (the picture the report's "Formati" gives each series), just
// past the end of its own bar; without a picture, with the decimals it has.
TEST_F(FinestraGrafico, BarreConLeCifreDellaColonna)
{
    crpe::Dati d;
    d.categorie = {QStringLiteral("NORD"), QStringLiteral("SUD")};
    d.serie = {QStringLiteral("IMPORTO"), QStringLiteral("QTA")};
    d.somme[{0, 0}] = 1234567.89;
    d.somme[{1, 0}] = 2345678.5;
    d.somme[{0, 1}] = 12;
    d.somme[{1, 1}] = 3;
    const crpe::Descrittore barre{{QStringLiteral("Disegno"), QStringLiteral("Grafico")},
                                  {QStringLiteral("Grafico"), QStringLiteral("Barre")}};
    crpe::Formule formule = titolo();
    formule.insert(QStringLiteral("Formati"), QStringLiteral("'IMPORTO=#,##0.00;QTA=0'"));
    // The Formati formula gives IMPORTO a grouped two-decimal picture and QTA an integer one.
    auto* c = crpe::disegna(barre, d, formule);
    QChartView vista(c);
    vista.resize(550, 350);
    // Grabbing forces a layout, so label items exist and have positions before they are read.
    vista.grab();   // laid out
    // Labels come series by series: both IMPORTO categories, then both QTA ones.
    EXPECT_EQ(crpe::etichette(c), (QStringList{"1.234.567,89", "2.345.678,50", "12", "3"}));
    // Printed, the labels read as they are drawn.
    {
        auto* f = new crpe::FinestraGrafico(crpe::disegna(barre, d, formule), QStringLiteral("STAMPA GRAFICO"));
        f->resize(550, 350);
        f->show();
        const QString stampato = tmp.file(QStringLiteral("barre.pdf"));
        stampaSu(*f, stampato);
        ASSERT_TRUE(f->stampa());
        const QString testo = testsupport::testoPdf(stampato);
        for (const char* e : {"1.234.567,89", "2.345.678,50"})
            EXPECT_TRUE(testo.contains(QLatin1String(e))) << e << "\n" << testo.toStdString();
        // An exponent in the printed text would mean the label was printed from the raw double
        // instead of the formatted string.
        EXPECT_FALSE(testo.contains(QLatin1String("E+06"))) << testo.toStdString();
        delete f;
    }

    // Each label on its bar, starting just past its end.
    auto* serie = c->series().first();
    QList<QGraphicsSimpleTextItem*> testi;
    for (QGraphicsItem* i : c->childItems())
        if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(i); t && crpe::etichette(c).contains(t->text())) testi << t;
    ASSERT_EQ(testi.size(), 4);
    const QStringList ordine{"1.234.567,89", "2.345.678,50", "12", "3"};
    for (QGraphicsSimpleTextItem* t : testi) {
        SCOPED_TRACE(t->text().toStdString());
        const int n = int(ordine.indexOf(t->text()));
        // Label n in series-major order belongs to series k = n / 2 and category i = n % 2; for
        // example, 12 is n = 2, so series 1, category 0.
        const int k = n / 2, i = n % 2;
        // Bars are horizontal, value on x; with two series each bar is 0.25 tall, centred at i -
        // 0.125 for series 0 and i + 0.125 for series 1, and the point is mapped through the first
        // series' axes.
        const QPointF fine = c->mapToPosition(QPointF(d.valore(i, k), i - 0.25 + (k + 0.5) * 0.25), serie);
        // The label must start 4 pixels past the bar's end and be centred on it vertically, within
        // one pixel.
        EXPECT_NEAR(t->pos().x(), fine.x() + 4, 1);
        EXPECT_NEAR(t->pos().y() + t->boundingRect().height() / 2, fine.y(), 1);
    }

    // No pictures: as written.
    std::unique_ptr<QChart> senza(crpe::disegna(barre, d, titolo()));
    // Without pictures a value keeps only the decimals it has: 2345678.5 shows one, 12 shows none,
    // and there is no grouping.
    EXPECT_EQ(crpe::etichette(senza.get()), (QStringList{"1234567,89", "2345678,5", "12", "3"}));

    struct Caso {
        double valore;
        const char* formato;
        const char* atteso;
    };
    // Rounding follows the picture's decimals (1234567.89 becomes 1.234.568 with no decimals,
    // 2.675 becomes 2,68 with two); a negative keeps its sign before the grouped digits; an empty
    // picture falls back to the plain form.
    for (const Caso& k : {Caso{1234567.89, "#,##0.00", "1.234.567,89"}, Caso{1234567.89, "#,##0", "1.234.568"},
                          Caso{2.675, "#,##0.00", "2,68"}, Caso{-1234.5, "#,##0.00", "-1.234,50"},
                          Caso{0.5, "0.0000", "0,5000"}, Caso{1234567.89, "", "1234567,89"}, Caso{7, "0", "7"}}) {
        SCOPED_TRACE(k.formato);
        EXPECT_EQ(crpe::testoValore(k.valore, QLatin1String(k.formato)), QLatin1String(k.atteso));
    }
    EXPECT_EQ(crpe::etichettaFetta(1234567.89, 2469135.78, QStringLiteral("#,##0.00")),
              QStringLiteral("1.234.567,89 (50,0%)"));
}

TEST_F(FinestraGrafico, StampaESalva)
{
    auto* f = new crpe::FinestraGrafico(crpe::disegna(torta(), dati({QStringLiteral("IMPORTO")}), titolo()),
                                        QStringLiteral("STAMPA GRAFICO"));
    // The guard turns null once the window is deleted, which is how the Esc check proves the
    // window was freed.
    QPointer<crpe::FinestraGrafico> guardia(f);
    f->resize(550, 350);
    f->show();

    // Print: the print dialog's printer gets the chart; cancelled, nothing.
    const QString stampato = tmp.file(QStringLiteral("stampato.pdf"));
    stampaSu(*f, stampato);
    ASSERT_NE(pulsante(*f, QStringLiteral("&Stampa...")), nullptr);
    pulsante(*f, QStringLiteral("&Stampa..."))->click();
    ASSERT_TRUE(QFile::exists(stampato));
    EXPECT_TRUE(testsupport::testoPdf(stampato).contains(QStringLiteral("Vendite per citta")));
    // Every label whole, none cut short.
    const QString testo = testsupport::testoPdf(stampato);
    for (const char* etichetta : {"30 (60,0%)", "7,50 (15,0%)", "12,50 (25,0%)"})
        EXPECT_TRUE(testo.contains(QLatin1String(etichetta))) << etichetta << "\n" << testo.toStdString();
    // The file is removed so the cancelled print cannot be mistaken for a fresh one; a chooser
    // returning false makes stampa report failure.
    QFile::remove(stampato);
    f->ScegliStampante = [](QPrinter&) { return false; };
    EXPECT_FALSE(f->stampa());

    // Save: the chosen name gets its extension; no name, no file.
    QStringList chiesti;
    QString risposta = tmp.file(QStringLiteral("grafico"));
    // risposta is captured by reference, so clearing it later makes the chooser return an empty
    // name; each call records its title and filter.
    f->ScegliFile = [&](const QString& t, const QString& filtro) {
        chiesti << t + QLatin1Char('|') + filtro;
        return risposta;
    };
    pulsante(*f, QStringLiteral("Salva come &PNG..."))->click();
    pulsante(*f, QStringLiteral("Salva come P&DF..."))->click();
    EXPECT_EQ(chiesti, (QStringList{QStringLiteral("Salva il grafico come immagine|Immagine PNG (*.png)"),
                                    QStringLiteral("Salva il grafico come PDF|Documento PDF (*.pdf)")}));
    QImage immagine;
    // The chooser returned a name without extension, and each save added its own.
    ASSERT_TRUE(immagine.load(risposta + QStringLiteral(".png")));
    EXPECT_GT(immagine.width(), 100);
    EXPECT_TRUE(testsupport::testoPdf(risposta + QStringLiteral(".pdf")).contains(QStringLiteral("Vendite per citta")));
    risposta.clear();
    // An empty name from the chooser means no save and a false result.
    EXPECT_FALSE(f->salvaPngConNome());
    // A file that cannot be written: the error box with where and why, no crash.
    EXPECT_FALSE(f->salvaPdf(tmp.file(QStringLiteral("manca/grafico.pdf"))));
    ASSERT_EQ(messaggi.texts().size(), 1);
    // The message names the path, then after a CRLF gives a non-empty reason.
    EXPECT_TRUE(messaggi.texts()[0].startsWith(QStringLiteral("Impossibile scrivere il file ") +
                                               tmp.file(QStringLiteral("manca/grafico.pdf")) + QStringLiteral("\r\n")))
        << messaggi.texts()[0].toStdString();
    EXPECT_GT(messaggi.texts()[0].section(QStringLiteral("\r\n"), 1).size(), 0);
    // The reason in the person's words: a missing folder, a file in the way of one.
    EXPECT_TRUE(messaggi.texts()[0].contains(QStringLiteral(" non esiste"))) << messaggi.texts()[0].toStdString();
    {
        // An empty file named bloccata stands where the target's folder should be.
        QFile inMezzo(tmp.file(QStringLiteral("bloccata")));
        ASSERT_TRUE(inMezzo.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(f->salvaPng(tmp.file(QStringLiteral("bloccata/grafico.png"))));
    ASSERT_EQ(messaggi.texts().size(), 2);
    EXPECT_TRUE(messaggi.texts()[1].endsWith(QStringLiteral("è un file, non una cartella"))) << messaggi.texts()[1].toStdString();
    messaggi.clear();
    // A full disk: told, and the earlier file of that name stays whole.
    {
        testsupport::DiscoPieno disco(tmp.file(QStringLiteral("pieno")));
        // Without a usable full disk the whole check is skipped silently.
        if (disco.valido()) {
            for (const char* nome : {"grafico.png", "grafico.pdf"}) {
                QFile prima(tmp.file(QStringLiteral("pieno/")) + QLatin1String(nome));
                ASSERT_TRUE(prima.open(QIODevice::WriteOnly));
                prima.write("prima");
                prima.close();
            }
            // Both targets already hold "prima" before the disk is filled, and after each failed
            // save they must still hold it, so a failed save may not truncate or replace the
            // earlier file.
            disco.riempi();
            messaggi.clear();
            EXPECT_FALSE(f->salvaPng(tmp.file(QStringLiteral("pieno/grafico.png"))));
            EXPECT_FALSE(f->salvaPdf(tmp.file(QStringLiteral("pieno/grafico.pdf"))));
            EXPECT_EQ(messaggi.texts().size(), 2);
            for (const char* nome : {"grafico.png", "grafico.pdf"}) {
                QFile prima(tmp.file(QStringLiteral("pieno/")) + QLatin1String(nome));
                ASSERT_TRUE(prima.open(QIODevice::ReadOnly));
                EXPECT_EQ(prima.readAll(), QByteArray("prima")) << nome;
            }
        }
    }
    messaggi.clear();

    // Esc closes (and frees) the window.
    QTest::keyClick(f->vista(), Qt::Key_Escape);
    // Posted deferred deletions run only when dispatched explicitly, and the window is freed only
    // then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guardia.isNull());
}

TEST_F(FinestraGrafico, FinestreACascata)
{
    QList<QPointer<crpe::FinestraGrafico>> finestre;
    // Each opened window is placed from the same base point; the returned position shows where it
    // actually went.
    auto apri = [&] {
        auto* f = new crpe::FinestraGrafico(crpe::disegna(torta(), dati({QStringLiteral("IMPORTO")}), titolo()),
                                            QStringLiteral("STAMPA GRAFICO"));
        f->resize(300, 200);
        f->colloca(QPoint(80, 100));
        f->show();
        finestre << f;
        return f->pos();
    };
    EXPECT_EQ(apri(), QPoint(80, 100));
    // Each open window pushes the next one 30 pixels right and down.
    EXPECT_EQ(apri(), QPoint(110, 130));
    EXPECT_EQ(apri(), QPoint(140, 160));
    // The first place freed is taken again.
    finestre[0]->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Once the first window is gone, its place at the base point is free again and is reused
    // instead of continuing to 170, 190.
    EXPECT_EQ(apri(), QPoint(80, 100));
    // The QPointer of the window already deleted is null, so only the windows still open are
    // closed.
    for (auto& f : finestre)
        if (f) f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
