// The text report: each page row of the page table, with its lines in a
// monospaced font sized so that the widest line and the longest page fit.
#include "fw/platform/Library.h"
#include "crpe32.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Traduzione.h"
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextStream>
#include <algorithm>

namespace crpe {

QString cartellaLibreria()
{
    return fw::platform::Library::folderOf(reinterpret_cast<const void*>(&cartellaLibreria));
}

Descrittore leggiDescrittore(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QStringList righe = QString::fromLatin1(f.read(4096)).split(QLatin1Char('\n'));
    if (righe.isEmpty() || righe[0].trimmed() != QLatin1String("OrdiniwebReport=1")) return {};
    Descrittore d;
    for (const QString& r : righe) {
        const qsizetype uguale = r.indexOf(QLatin1Char('='));
        if (uguale > 0) d.insert(r.left(uguale).trimmed(), r.mid(uguale + 1).trimmed());
    }
    static const QStringList grafici{QStringLiteral("Normale"), QStringLiteral("Linee"), QStringLiteral("Barre"),
                                     QStringLiteral("Torta"), QStringLiteral("Pila"), QStringLiteral("Percentuali"),
                                     QStringLiteral("Area")};
    const QString disegno = d.value(QStringLiteral("Disegno"));
    if (disegno == QLatin1String("Testo")) return d;
    if (disegno == QLatin1String("Grafico") && grafici.contains(d.value(QStringLiteral("Grafico")))) return d;
    return {};   // a drawing this engine does not know
}

QList<QVariantList> leggiTabella(const QString& file, const QString& colonne, const QString& ordine)
{
    QList<QVariantList> out;
    fw::Database db(fw::platform::findCaseInsensitive(file));
    fw::Transaction tr(&db);
    db.setDefaultTransaction(&tr);
    db.connect();
    {
        fw::Query q(&db, &tr);
        q.sql().setText(QStringLiteral("SELECT %1 FROM T ORDER BY %2").arg(colonne, ordine));
        q.open();
        for (; !q.eof(); q.next()) {
            QVariantList r;
            for (int i = 0; i < q.fieldCount(); ++i) r << q.field(i)->value();
            out << r;
        }
        q.close();
    }
    tr.commit();
    db.disconnect();
    return out;
}

namespace {

struct Misure {
    QFont font;
    double passo = 0;   // line height in device units
};

Misure misura(const QList<Pagina>& pagine, const QRectF& area, QPaintDevice* device)
{
    Misure m;
    m.font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m.font.setStyleHint(QFont::TypeWriter);
    m.font.setPointSizeF(10);
    int colonne = 1, righe = 1;
    for (const Pagina& p : pagine) {
        righe = std::max(righe, int(p.righe.size()));
        for (const QString& r : p.righe) colonne = std::max(colonne, int(r.size()));
    }
    const QFontMetricsF fm(m.font, device);
    const double scala = std::min(area.width() / (fm.horizontalAdvance(QLatin1Char('M')) * colonne),
                                  area.height() / (fm.lineSpacing() * righe));
    m.font.setPointSizeF(std::clamp(10 * scala, 2.0, 12.0));
    m.passo = QFontMetricsF(m.font, device).lineSpacing();
    return m;
}

int disegna(QPainter& p, QPagedPaintDevice& device, const QList<Pagina>& pagine)
{
    const QRectF area = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const QRectF zona(0, 0, area.width(), area.height());
    const Misure m = misura(pagine, zona, &device);
    p.setFont(m.font);
    const double salita = QFontMetricsF(m.font, &device).ascent();
    int n = 0;
    for (const Pagina& pg : pagine) {
        if (n++ > 0) device.newPage();
        double y = salita;
        for (const QString& r : pg.righe) {
            p.drawText(QPointF(0, y), r);
            y += m.passo;
        }
    }
    return n;
}

QPageLayout impaginazione()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

} // namespace

bool leggiTesto(const QString& testate, const QString& righe, QList<Pagina>& pagine, QString& errore)
{
    try {
        const auto numeri = leggiTabella(testate, QStringLiteral("\"NumeroPagina\""), QStringLiteral("\"NumeroPagina\""));
        const auto testo = leggiTabella(righe, QStringLiteral("\"NumeroPagina\", \"Descrizione\""),
                                 QStringLiteral("\"NumeroPagina\", \"NumeroRiga\""));
        pagine.clear();
        for (const QVariantList& r : numeri) pagine << Pagina{r[0].toInt(), {}};
        qsizetype i = 0;
        for (Pagina& p : pagine)
            while (i < testo.size() && testo[i][0].toInt() <= p.numero) {
                if (testo[i][0].toInt() == p.numero) p.righe << testo[i][1].toString();
                ++i;
            }
        return true;
    } catch (const fw::DbError& e) {
        errore = QString::fromUtf8(e.what());
        return false;
    }
}

int testoPdf(const QString& file, const QList<Pagina>& pagine)
{
    QFile::remove(file);
    QPdfWriter pdf(file);
    pdf.setResolution(300);
    pdf.setPageLayout(impaginazione());
    pdf.setTitle(QStringLiteral("STAMPA QUERY"));
    QPainter p;
    if (!p.begin(&pdf)) return -1;
    const int n = disegna(p, pdf, pagine);
    p.end();
    return n;
}

// A window can be shown; the host's Qt dialogs then speak Italian.
bool schermoReale()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const QString piattaforma = QGuiApplication::platformName();
    if (piattaforma == QLatin1String("offscreen") || piattaforma.startsWith(QLatin1String("minimal"))) return false;
    fw::ui::installaTraduzioneItaliana();
    return true;
}

void testoAnteprima(const QString& titolo, const QList<Pagina>& pagine)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(impaginazione());
    QPrintPreviewDialog dlg(&printer);
    dlg.setWindowTitle(titolo);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&pagine](QPrinter* pr) {
        QPainter p(pr);
        disegna(p, *pr, pagine);
    });
    dlg.exec();
}

} // namespace crpe
