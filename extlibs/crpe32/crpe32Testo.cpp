// The text report: each page row of the page table, with its lines in a
// monospaced font sized so that the widest line and the longest page fit.
// Lines are read page by page as pages are drawn: neither the preview nor the
// PDF holds more than a few pages.
#include "fw/platform/Library.h"
#include "crpe32.h"
#include "Intero.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Cartelle.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Traduzione.h"
#include "FineStampa.h"
#include "VistaPagine.h"
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QPrinter>
#include <QTextStream>
#include <algorithm>

namespace crpe {

// Passes the address of this very function, so the folder found is that of the library holding
// this code, not that of the host program.
QString cartellaLibreria()
{
    return fw::platform::Library::folderOf(reinterpret_cast<const void*>(&cartellaLibreria));
}

// Returns an empty descriptor for anything it cannot use: a file that does not open, a first line
// that is not exactly the report header, or a drawing this engine does not know. Only the first
// 4096 bytes are read, as Latin-1, so later lines are never seen.
Descrittore leggiDescrittore(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QStringList righe = QString::fromLatin1(f.read(4096)).split(QLatin1Char('\n'));
    if (righe.isEmpty() || righe[0].trimmed() != QLatin1String("OrdiniwebReport=1")) return {};
    Descrittore d;
    for (const QString& r : righe) {
        // Split at the first '=', so a value may itself hold '='; lines without one, or starting
        // with it, are skipped. The header line goes in too, as key OrdiniwebReport.
        const qsizetype uguale = r.indexOf(QLatin1Char('='));
        if (uguale > 0) d.insert(r.left(uguale).trimmed(), r.mid(uguale + 1).trimmed());
    }
    static const QStringList grafici{QStringLiteral("Normale"), QStringLiteral("Linee"), QStringLiteral("Barre"),
                                     QStringLiteral("Torta"), QStringLiteral("Pila"), QStringLiteral("Percentuali"),
                                     QStringLiteral("Area")};
    const QString disegno = d.value(QStringLiteral("Disegno"));
    if (disegno == QLatin1String("Testo")) return d;
    // A chart is accepted only when its Grafico key names one of the seven kinds listed above.
    if (disegno == QLatin1String("Grafico") && grafici.contains(d.value(QStringLiteral("Grafico")))) return d;
    return {};   // a drawing this engine does not know
}

// Reads every row of table T at once, with the columns and order as given, each row a list of
// values in column order; the connection is opened, committed and closed within the call.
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

// Keeps the line table's connection open for the report's whole life, so each page can be queried
// when drawn; the destructor commits any open transaction and disconnects, swallowing any error so
// destroying the report never throws.
struct TestoReport::Connessione {
    fw::Database db;
    fw::Transaction tr;
    explicit Connessione(const QString& file) : db(fw::platform::findCaseInsensitive(file)), tr(&db)
    {
        db.setDefaultTransaction(&tr);
        db.connect();
    }
    ~Connessione()
    {
        try {
            if (tr.inTransaction()) tr.commit();
            db.disconnect();
        } catch (...) {
        }
    }
};

TestoReport::TestoReport(const QString& testate, const QString& righe)
{
    // Headers come sorted by page number, so equal numbers sit side by side and each one after the
    // first is marked repeated. Example: numbers 1, 2, 2, 3 give the flags false, false, true,
    // false.
    for (const QVariantList& r : leggiTabella(testate, QStringLiteral("\"NumeroPagina\""), QStringLiteral("\"NumeroPagina\""))) {
        const int n = r[0].toInt();
        m_ripetuto << (!m_numeri.isEmpty() && m_numeri.last() == n);
        m_numeri << n;
    }
    m_con = std::make_unique<Connessione>(righe);
    // The font is sized on the longest line and the fullest page: one pass
    // over the lines that keeps only a count and a length per page.
    fw::Query q(&m_con->db, &m_con->tr);
    q.unidirectional = true;
    q.sql().setText(QStringLiteral("SELECT \"NumeroPagina\", COUNT(*), MAX(CHAR_LENGTH(\"Descrizione\")) FROM T "
                                   "GROUP BY \"NumeroPagina\""));
    q.open();
    QHash<int, std::pair<int, int>> perPagina;
    for (; !q.eof(); q.next())
        perPagina.insert(q.field(0)->asInteger(), {q.field(1)->asInteger(), q.field(2)->asInteger()});
    q.close();
    // Only the first header of each number counts towards the sizes; a page with no lines gets the
    // default pair of zeros.
    for (qsizetype i = 0; i < m_numeri.size(); ++i) {
        if (m_ripetuto[i]) continue;
        const auto d = perPagina.value(m_numeri[i]);
        m_righe = std::max(m_righe, d.first);
        m_colonne = std::max(m_colonne, d.second);
    }
}

TestoReport::~TestoReport() = default;

QStringList TestoReport::righe(int indice)
{
    // Out-of-range and repeated indexes give no lines without touching the database.
    if (indice < 0 || indice >= pagine() || m_ripetuto[indice]) return {};
    if (auto it = m_recenti.constFind(indice); it != m_recenti.constEnd()) return *it;
    fw::Query q(&m_con->db, &m_con->tr);
    q.unidirectional = true;
    q.sql().setText(QStringLiteral("SELECT \"Descrizione\" FROM T WHERE \"NumeroPagina\" = :N ORDER BY \"NumeroRiga\""));
    q.paramByName(QStringLiteral("N")).setValue(m_numeri[indice]);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) out << q.field(0)->asString();
    q.close();
    // Up to 16 pages are kept, the oldest dropped first; an index is queued only when it was not
    // already cached, so the queue never holds it twice.
    constexpr int tenute = 16;
    if (m_ordine.size() >= tenute) m_recenti.remove(m_ordine.takeFirst());
    m_recenti.insert(indice, out);
    m_ordine << indice;
    return out;
}

// One query over all lines, walked alongside the sorted page numbers: for page i it consumes every
// row up to that page's number and keeps those equal to it. Rows whose number has no header are
// passed over, a repeated number finds its rows already consumed and gets an empty list, and rows
// past the last header are never read. A false from the callback stops the walk.
void TestoReport::perOgniPagina(const std::function<bool(int, const QStringList&)>& fai)
{
    fw::Query q(&m_con->db, &m_con->tr);
    q.unidirectional = true;
    q.sql().setText(QStringLiteral("SELECT \"NumeroPagina\", \"Descrizione\" FROM T ORDER BY \"NumeroPagina\", \"NumeroRiga\""));
    q.open();
    for (int i = 0; i < pagine(); ++i) {
        QStringList righe;
        while (!q.eof() && q.field(0)->asInteger() <= m_numeri[i]) {
            if (q.field(0)->asInteger() == m_numeri[i]) righe << q.field(1)->asString();
            q.next();
        }
        if (!fai(i, righe)) break;
    }
    q.close();
}

namespace {

struct Misure {
    QFont font;
    double passo = 0;    // line height in device units
    double salita = 0;   // ascent of the first line
};

// Starts from the fixed-pitch system font at 10 points and scales it so the widest line fits the
// width and the fullest page the height, then clamps to 2 to 12 points. Example: an area of 2000
// by 3000 pixels, an 'M' 25 pixels wide, line spacing 40, 100 columns and 60 rows give min(0.8,
// 1.25), so 8 points. A zero count divides into infinity, so the other side decides, or 12 points
// if both are zero.
Misure misura(const TestoReport& report, const QRectF& area, QPaintDevice* device)
{
    Misure m;
    m.font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m.font.setStyleHint(QFont::TypeWriter);
    m.font.setPointSizeF(10);
    const QFontMetricsF fm(m.font, device);
    const double scala = std::min(area.width() / (fm.horizontalAdvance(QLatin1Char('M')) * report.colonne()),
                                  area.height() / (fm.lineSpacing() * report.righeMassime()));
    m.font.setPointSizeF(std::clamp(10 * scala, 2.0, 12.0));
    const QFontMetricsF misurata(m.font, device);
    m.passo = misurata.lineSpacing();
    m.salita = misurata.ascent();
    return m;
}

void disegnaPagina(QPainter& p, const Misure& m, const QStringList& righe)
{
    // The first baseline sits one ascent down, so the top of the first line meets the top of the
    // area.
    double y = m.salita;
    for (const QString& r : righe) {
        p.drawText(QPointF(0, y), r);
        y += m.passo;
    }
}

QPageLayout impaginazione()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

// Every page onto a paged device, one after the other as they are read;
// `avanti` is asked after each page and false stops. The pages drawn.
int disegnaTutto(QPainter& p, QPagedPaintDevice& device, TestoReport& report,
                 const std::function<bool(int)>& avanti = {})
{
    // Only the size of the printable rectangle is used here; the painter on a paged device already
    // starts inside the margins.
    const QRectF area = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const Misure m = misura(report, QRectF(0, 0, area.width(), area.height()), &device);
    p.setFont(m.font);
    int n = 0;
    report.perOgniPagina([&](int, const QStringList& righe) {
        // A new page before each page but the first, so no blank page trails; `avanti` gets the
        // count drawn so far, and with none given every page is drawn.
        if (n++ > 0) device.newPage();
        disegnaPagina(p, m, righe);
        return !avanti || avanti(n);
    });
    return n;
}

// Prints every page, with a progress dialog whose "Annulla" stops the job.
void stampa(QWidget* padre, TestoReport& report)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(impaginazione());
    printer.setDocName(QStringLiteral("STAMPA QUERY"));
    stampaPagine(padre, printer, report.pagine(),
                 [&printer, &report](QPainter& p, const Avanti& avanti) { disegnaTutto(p, printer, report, avanti); });
}

} // namespace

// On a database error the report is left as it was and the error text is filled in; other
// exceptions are not caught here.
bool leggiTesto(const QString& testate, const QString& righe, std::unique_ptr<TestoReport>& report, QString& errore)
{
    try {
        report = std::make_unique<TestoReport>(testate, righe);
        return true;
    } catch (const fw::DbError& e) {
        errore = fw::platform::motivoDb(e);
        return false;
    }
}

int testoPdf(const QString& file, TestoReport& report, QString& errore)
{
    // Stays -1 when the painter never began; the call returns the page count on success, or -1
    // with the error filled in.
    int n = -1;
    QString motivo;
    const bool scritto = intero::scrivi(file, [&](QIODevice& uscita) {
        QPdfWriter pdf(&uscita);
        // The font is measured on this device, so this resolution sets the pixel sizes misura
        // works in.
        pdf.setResolution(300);
        pdf.setPageLayout(impaginazione());
        pdf.setTitle(QStringLiteral("STAMPA QUERY"));
        QPainter p;
        if (!p.begin(&pdf)) return false;
        n = disegnaTutto(p, pdf, report);
        return p.end() && n >= 0;
    }, motivo);
    if (scritto) return n;
    errore = intero::impossibileScrivere(file, motivo);
    return -1;
}

// A window can be shown; the host's Qt dialogs then speak Italian.
bool schermoReale()
{
    // False without a widget application or on the offscreen and minimal platforms, where no
    // window could appear; installing the Italian translation happens on each true answer.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    const QString piattaforma = QGuiApplication::platformName();
    if (piattaforma == QLatin1String("offscreen") || piattaforma.startsWith(QLatin1String("minimal"))) return false;
    fw::ui::installaTraduzioneItaliana();
    return true;
}

void testoAnteprima(const QString& titolo, TestoReport& report)
{
    QDialog dlg;
    dlg.setWindowTitle(titolo);
    // The pages are drawn in the view's pixels: the measures follow its resolution.
    Misure misure;
    QRectF area;
    auto* pagine = new VistaPagine(impaginazione().fullRect(QPageLayout::Millimeter).size(),
                                   [&report, &misure, &area](QPainter& p, int i) {
                                       // The view draws the full A4 sheet, so the margins are
                                       // added here as an offset.
                                       p.translate(area.topLeft());
                                       p.setFont(misure.font);
                                       disegnaPagina(p, misure, report.righe(i));
                                   },
                                   &dlg);
    area = impaginazione().paintRectPixels(pagine->viewport()->logicalDpiX());
    misure = misura(report, QRectF(0, 0, area.width(), area.height()), pagine->viewport());
    pagine->impostaPagine(report.pagine());
    auto* stampaBtn = new QPushButton(QStringLiteral("Stampa..."), &dlg);
    auto* piu = new QPushButton(QStringLiteral("Ingrandisci"), &dlg);
    auto* meno = new QPushButton(QStringLiteral("Riduci"), &dlg);
    auto* chiudi = new QPushButton(QStringLiteral("Chiudi"), &dlg);
    for (QPushButton* b : {stampaBtn, piu, meno, chiudi}) b->setFocusPolicy(Qt::NoFocus);   // the keys stay with the pages
    auto* barra = new QHBoxLayout;
    barra->addWidget(stampaBtn);
    barra->addWidget(piu);
    barra->addWidget(meno);
    barra->addSpacing(16);
    barra->addWidget(pagine->campoPagina(&dlg));
    barra->addStretch(1);
    barra->addWidget(chiudi);
    auto* l = new QVBoxLayout(&dlg);
    l->addLayout(barra);
    l->addWidget(pagine, 1);
    QObject::connect(stampaBtn, &QPushButton::clicked, &dlg, [&dlg, &report] { stampa(&dlg, report); });
    // 1.25 and 0.8 undo each other, so zooming in then out returns to the same size.
    QObject::connect(piu, &QPushButton::clicked, &dlg, [pagine] { pagine->zoom(1.25); });
    QObject::connect(meno, &QPushButton::clicked, &dlg, [pagine] { pagine->zoom(0.8); });
    QObject::connect(chiudi, &QPushButton::clicked, &dlg, &QDialog::accept);
    const QRect schermo = dlg.screen()->availableGeometry();
    // At most 1000 pixels wide, and nine tenths of the screen's available height.
    dlg.resize(std::min(schermo.width(), 1000), schermo.height() * 9 / 10);
    pagine->setFocus();
    dlg.exec();
}

} // namespace crpe
