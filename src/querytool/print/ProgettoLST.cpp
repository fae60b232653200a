/*
 * Builds the two list projects as lists of text lines and writes them to disk.
 * RigheFileLSTAvanzato and RigheFileLSTStandard assemble the same run of sections from shared
 * helpers: description header, page layout, sum variables and layers, the table object with its
 * column blocks, then user variables. Each helper appends to the one QStringList it is given, so
 * the order of the calls is the order of the file. The two Crea functions pass the finished lines
 * to scrivi, which encodes them to Windows-1252 with CR LF and commits them through QSaveFile.
 */
#include "ProgettoLST.h"
#include "fw/platform/Cartelle.h"
#include "fw/platform/Paths.h"
#include "fw/platform/Win1252.h"
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The header writes 168 as both TextQuote.Start and TextQuote.End, so this character and those two
// lines must change together; every column and text expression is wrapped in it.
const QString Q = QStringLiteral("\u00A8");   // the engine's expression quote (168)

// The tail of a column entry after its width and alignment; the caller appends Q, the expression
// and Q. The memo variant adds only Fit=1, and it is chosen only for blob columns when righeMemo
// is set.
const QString CodaColonna = QStringLiteral(",Separator=TRUE,SepWidth=0,Expression=TRUE,Space=(1000,500,1000,500),bRTF=FALSE,Text=");
const QString CodaColonnaMemo =
    QStringLiteral(",Separator=TRUE,Fit=1,SepWidth=0,Expression=TRUE,Space=(1000,500,1000,500),bRTF=FALSE,Text=");

// Only these types are right-aligned (Align=2) and wrapped in Fstr$ by
// FormattazioneCampoReportLSTAvanzato; every other type, dates included, prints as the bare field
// name.
bool allineaADestra(fw::FieldType t)
{
    using fw::FieldType;
    return t == FieldType::Integer || t == FieldType::Smallint || t == FieldType::Float || t == FieldType::Currency ||
           t == FieldType::BCD;
}

// Example: larghezza 8 gives 16000. Widths 0, 1 and 2 all fall back to 20000, so a width-2 column
// comes out wider than a width-3 one (6000).
int larghezzaColonna(const LstColonna& c) { return c.larghezza > 2 ? c.larghezza * 2000 : 20000; }

QString testoLarghezza(const LstColonna& c) { return QStringLiteral("  ,Width=") + QString::number(larghezzaColonna(c)); }

// Drops hidden columns and keeps the order of the rest; data, totals and headings are all written
// from this one list, so each block has one cell per shown column in the same order.
QList<LstColonna> visibili(const QList<LstColonna>& colonne)
{
    QList<LstColonna> v;
    for (const LstColonna& c : colonne)
        if (c.visibile) v.append(c);
    return v;
}

// Red is taken from the low byte: 0x00FF8000 gives (0,128,255).
QString rgb(quint32 colore)
{
    return QStringLiteral("(%1,%2,%3)").arg(colore & 0xFF).arg((colore >> 8) & 0xFF).arg((colore >> 16) & 0xFF);
}

// The table font; the totals line uses a bold variant of it.
QString rigaFont(const LstFont& f, bool totali = false)
{
    // The totals variant keeps the font's colour, size, name and flags but forces weight 700
    // whatever grassetto says, writes -11 instead of -16 and uses its own tail; italic is written
    // as 255, not 1.
    return QStringLiteral(" Font={%1,%2,%3,0,0,0,%4,%5,%6,%7,%8,%9}")
        .arg(rgb(f.colore))
        .arg(f.punti)
        .arg(totali ? -11 : -16)
        .arg(totali || f.grassetto ? 700 : 400)
        .arg(f.corsivo ? 255 : 0)
        .arg(f.sottolineato ? 1 : 0)
        .arg(f.barrato ? 1 : 0)
        .arg(totali ? QStringLiteral("0,3,2,1,34") : QStringLiteral("0,0,0,0,0"))
        .arg(f.nome);
}

// Only the standard project passes conUtente true; it adds the two user lines and writes a
// different LastModifiedByDLL value.
void intestazione(QStringList& r, const QString& testo, const QString& creato, const QString& modificato, bool conUtente)
{
    const QString dll = QStringLiteral("CMBTL6.DLL [6.042]");
    const QString utente = QStringLiteral("ordiniweb on server");
    r << QStringLiteral("[List description]") << QStringLiteral("[Description]") << QStringLiteral(" Text=") + testo
      << QStringLiteral(" FileVersion=3") << QStringLiteral(" Units=SCM-Units") << QStringLiteral(" TextQuote.Start=168")
      << QStringLiteral(" TextQuote.End=168") << QStringLiteral(" Created=") + creato
      << QStringLiteral(" CreatedByApp=ordiniweb [1.0]") << QStringLiteral(" CreatedByDLL=") + dll;
    if (conUtente) r << QStringLiteral(" CreatedByUser=") + utente;
    r << QStringLiteral(" LastModified=") + modificato << QStringLiteral(" LastModifiedByApp=ordiniweb []");
    if (conUtente) {
        r << QStringLiteral(" LastModifiedByDLL=CM32L6.DLL [6.042]") << QStringLiteral(" LastModifiedByUser=") + utente;
    } else {
        r << QStringLiteral(" LastModifiedByDLL=") + dll;
    }
}

// altezza is the page's long side: in landscape it goes to xSize and 210000 to ySize, the reverse
// in portrait. The pair is written three times, unprefixed and with the P1. and P2. prefixes;
// Orientation is 1 for portrait and 2 for landscape.
void impaginazione(QStringList& r, bool orizzontale, int altezza)
{
    const QString lato = QString::number(altezza);
    auto misure = [&](const QString& pre) {
        r << QStringLiteral(" ") + pre + QStringLiteral("xSize=") + (orizzontale ? lato : QStringLiteral("210000"))
          << QStringLiteral(" ") + pre + QStringLiteral("ySize=") + (orizzontale ? QStringLiteral("210000") : lato);
    };
    r << QStringLiteral("[Layout]") << QStringLiteral(" P1.Template=") << QStringLiteral(" P2.Template=")
      << QStringLiteral(" xOffset=0") << QStringLiteral(" yOffset=0");
    misure(QString());
    r << QStringLiteral(" P1.xOffset=0") << QStringLiteral(" P1.yOffset=0");
    misure(QStringLiteral("P1."));
    r << QStringLiteral(" P2.xOffset=0") << QStringLiteral(" P2.yOffset=0");
    misure(QStringLiteral("P2."));
    const QString o = orizzontale ? QStringLiteral("2") : QStringLiteral("1");
    r << QStringLiteral(" xGrid=1000") << QStringLiteral(" yGrid=1000") << QStringLiteral(" GridShow=FALSE")
      << QStringLiteral(" GridSnap=FALSE") << QStringLiteral(" PhysicalPage=TRUE") << QStringLiteral(" P1.PhysicalPage=TRUE")
      << QStringLiteral(" P2.PhysicalPage=TRUE") << QStringLiteral(" Orientation=") + o
      << QStringLiteral(" P1.Orientation=") + o << QStringLiteral(" P2.Orientation=") + o
      << QStringLiteral(" EnhancedExpressions=TRUE") << QStringLiteral(" EnhancedOldExpressions=FALSE")
      << QStringLiteral(" Decimals=2") << QStringLiteral(" DefFont={(0,0,0),12,-16,0,0,0,400,0,0,0,0,0,0,0,0,Arial}");
}

// Writes Sum1..Sum50 bound to two-digit names such as @Sum07; with summeDal26 (the standard
// project) Sum26..Sum50 bind to @Summe26..@Summe50 instead. The three layers get LayerID 0, 1 and
// 2 in order, and every object written here sits on 0.
void sommeELivelli(QStringList& r, bool summeDal26)
{
    r << QStringLiteral("[UserSection]") << QStringLiteral("[SumVariables]");
    for (int n = 1; n <= 50; ++n) {
        const QString nome = summeDal26 && n >= 26 ? QStringLiteral("Summe") : QStringLiteral("Sum");
        r << QStringLiteral(" Sum%1=@%2%3;F;").arg(n).arg(nome).arg(n, 2, 10, QLatin1Char('0'));
    }
    const struct { const char *nome, *condizione, *colore; } livelli[] = {
        {"Base", "", "(0,0,0)"}, {"First Page", "Page() = 1", "(0,128,64)"}, {"Following Pages", "Page() <> 1", "(0,0,255)"}};
    int id = 0;
    for (const auto& l : livelli) {
        r << QStringLiteral("[Layer]") << QStringLiteral(" Name=") + QLatin1String(l.nome)
          << QStringLiteral(" Condition=") + QLatin1String(l.condizione)
          << QStringLiteral(" WorkspaceColor=") + QLatin1String(l.colore) << QStringLiteral(" Visible=TRUE")
          << QStringLiteral(" LayerID=") + QString::number(id++);
    }
}

// Both callers fill all seven fields by position in declaration order, so reordering these members
// would silently shift the values between them.
struct OggettoTabella {
    QString rect, fg, bk, linkId, linkTest, raster, rasterColor;
};

// Leaves the object open after [ColumnsX]; the callers append their column sections right after
// it.
void tabella(QStringList& r, const OggettoTabella& t, const LstFont& font)
{
    r << QStringLiteral("[Object]") << QStringLiteral(" ObjectID=6") << QStringLiteral(" ObjectName=Elenco")
      << QStringLiteral(" Identifier=") << QStringLiteral(" Rect=") + t.rect << QStringLiteral(" FgColor=") + t.fg
      << QStringLiteral(" BkColor=") + t.bk << QStringLiteral(" Locked=FALSE") << QStringLiteral(" UserLocked=FALSE")
      << QStringLiteral(" Condition=") << QStringLiteral(" LinkID=") + t.linkId << QStringLiteral(" LinkToID=0")
      << QStringLiteral(" LinkMode=32") << QStringLiteral(" LinkTest=") + t.linkTest << QStringLiteral(" LayerID=0")
      << QStringLiteral(" GroupID=0") << rigaFont(font) << QStringLiteral(" bFooterOnBottom=FALSE")
      << QStringLiteral(" bFillBottom=FALSE") << QStringLiteral(" bTransparent=TRUE") << QStringLiteral(" [ColumnsX]")
      << QStringLiteral("  {") << QStringLiteral("  bStripes=FALSE") << QStringLiteral("  StripesRaster=") + t.raster
      << QStringLiteral("  StripesRasterColor=") + t.rasterColor << QStringLiteral("  bWrapAllowed=FALSE")
      << QStringLiteral("  }");
}

// One Frame line per cell, numbered from 0; callers pass the cell count of the block just written,
// and the standard project passes 4 for its single column.
void cornici(QStringList& r, qsizetype quante)
{
    for (qsizetype i = 0; i < quante; ++i) r << QStringLiteral("  Frame%1=,Show=TRUE,Width=0,SpaceOut=0").arg(i);
}

// Closes a column block; LCondition picks the block by the TipoRiga of the line being printed, and
// is empty for the headings and for the standard project's block.
void chiudiBlocco(QStringList& r, const QString& condizione)
{
    r << QStringLiteral("  LFont=default") << QStringLiteral("  LCondition=") + condizione
      << QStringLiteral("  IgnoreEmpty=1") << QStringLiteral("  }");
}

// The text goes between Q quotes, so it is an expression: the page-number line is a string
// expression, while Titolo and Note are written bare, as names.
void oggettoTesto(QStringList& r, const QString& rect, const QString& testo)
{
    r << QStringLiteral("[Object]") << QStringLiteral(" ObjectID=1") << QStringLiteral(" ObjectName=Testo")
      << QStringLiteral(" Identifier=") << QStringLiteral(" Rect=(") + rect + QLatin1Char(')')
      << QStringLiteral(" FgColor=(0,0,0)") << QStringLiteral(" BkColor=(255,255,255)") << QStringLiteral(" Locked=FALSE")
      << QStringLiteral(" UserLocked=FALSE") << QStringLiteral(" Condition=") << QStringLiteral(" LinkID=3")
      << QStringLiteral(" LinkToID=0") << QStringLiteral(" LinkMode=32") << QStringLiteral(" LinkTest=-15880")
      << QStringLiteral(" LayerID=0") << QStringLiteral(" GroupID=0") << QStringLiteral(" bWYSIWYGDialog=TRUE")
      << QStringLiteral(" bPageWrap=FALSE") << QStringLiteral(" [Lines]") << QStringLiteral("  {")
      << QStringLiteral("  ,OptimSpaces=TRUE,Text=") + Q + testo + Q << QStringLiteral("  }");
}

// User1..User50 bind to @User01..@User50 and User51..User100 to @Utente01..@Utente50.
void variabiliUtente(QStringList& r)
{
    r << QStringLiteral("[UserVariables]");
    for (int n = 1; n <= 50; ++n) r << QStringLiteral(" User%1=@User%2").arg(n).arg(n, 2, 10, QLatin1Char('0'));
    for (int n = 51; n <= 100; ++n) r << QStringLiteral(" User%1=@Utente%2").arg(n).arg(n - 50, 2, 10, QLatin1Char('0'));
}

// The folder is made first. QSaveFile writes to a side file and only commit() puts it in place, so
// any failure leaves the previous project untouched; a short write, a failed flush or a failed
// commit all report motivoFile's reason, and errore may be null.
bool scrivi(const QString& nomeFile, const QStringList& righe, QString* errore)
{
    const QString percorso = fw::platform::toLocalPath(nomeFile);
    const QString cartella = QFileInfo(percorso).absolutePath();
    auto fallito = [&](const QString& motivo) {
        if (errore) *errore = motivo;
        return false;
    };
    QString motivo;
    if (!fw::platform::creaCartella(cartella, &motivo)) return fallito(motivo);
    QSaveFile f(percorso);
    if (!f.open(QIODevice::WriteOnly)) return fallito(fw::platform::motivoFile(f));
    QByteArray testo;
    // Every line, the last included, ends in CR LF after its conversion to Windows-1252.
    for (const QString& riga : righe) testo += fw::toWin1252(riga) + "\r\n";
    if (f.write(testo) != testo.size() || !f.flush() || !f.commit()) return fallito(fw::platform::motivoFile(f));
    return true;
}

} // namespace

QString FormattazioneCampoReportLSTAvanzato(const LstColonna& campo, const QString& tipo)
{
    // In the totals line the Totale.-prefixed field is read: column Importo becomes
    // Totale.Importo.
    const QString nome = tipo == QLatin1String("TOTALI") ? QStringLiteral("Totale.") + campo.nome : campo.nome;
    if (!allineaADestra(campo.tipo)) return nome;
    // Grouping 1 gives two decimals with thousands separators and 2 an integer pattern; any other
    // value prints the field unformatted. Example: numeric Importo, grouping 1, TOTALI gives
    // Fstr$(Totale.Importo,"---,---,---,--&.##",1).
    switch (campo.raggruppamento) {
    case 1: return QStringLiteral("Fstr$(%1,\"---,---,---,--&.##\",1)").arg(nome);
    case 2: return QStringLiteral("Fstr$(%1,\"---,---,---,---\",1)").arg(nome);
    default: return nome;
    }
}

QStringList RigheFileLSTAvanzato(const LstProgettoAvanzato& p)
{
    QStringList r;
    intestazione(r, QStringLiteral("Report"), QStringLiteral("08/09/1999, 08:59:15"), QStringLiteral("09/09/1999, 10:37:37"),
                 false);
    // The advanced project's long side is 296300; the standard one uses 296900.
    impaginazione(r, p.orizzontale, 296300);
    sommeELivelli(r, false);
    // In landscape the last two Rect numbers are swapped, so the table follows the turned page.
    tabella(r,
            {p.orizzontale ? QStringLiteral("(11600,27400,269400,193600)") : QStringLiteral("(11600,27400,193600,269400)"),
             QStringLiteral("(0,0,0)"), QStringLiteral("(255,255,128)"), QStringLiteral("4"), QStringLiteral("-1948"),
             QStringLiteral("2"), QStringLiteral("(255,255,0)")},
            p.font);

    // Every shown column is written, also past the table's width: the engine
    // fits them to the page (smaller, turned, on continuation lines) rather
    // than the project leaving any out unseen.
    const QList<LstColonna> colonne = visibili(p.colonne);
    // If no shown column asks for totals, every totals cell below becomes a blank string.
    bool conTotali = false;
    for (const LstColonna& c : colonne)
        if (c.totali) conTotali = true;

    r << QStringLiteral(" [Columns]") << QStringLiteral("  {");
    for (const LstColonna& c : colonne) {
        const bool memo = p.righeMemo && fw::isBlobType(c.tipo);
        r << testoLarghezza(c) + (allineaADestra(c.tipo) ? QStringLiteral(",Align=2") : QString()) +
                 (memo ? CodaColonnaMemo : CodaColonna) + Q + FormattazioneCampoReportLSTAvanzato(c, QStringLiteral("DETTAGLI")) + Q;
    }
    cornici(r, colonne.size());
    chiudiBlocco(r, QStringLiteral("TipoRiga='DETTAGLI'"));

    // In the one-record view the TOTALI block is left out whole, so totals lines have no block to
    // print in.
    if (!p.vistaUnRecord) {
        r << QStringLiteral(" [Columns1]") << QStringLiteral("  {");
        for (const LstColonna& c : colonne) {
            // Columns without totals get the expression " " so the totals line keeps one cell for
            // each data cell.
            const QString testo = conTotali && c.totali ? FormattazioneCampoReportLSTAvanzato(c, QStringLiteral("TOTALI"))
                                                        : QStringLiteral("\" \"");
            // Totals cells carry their own bold font inline, where the data cells use the table
            // font.
            r << testoLarghezza(c) + (allineaADestra(c.tipo) ? QStringLiteral(",Align=2") : QString()) +
                     QStringLiteral(",Separator=TRUE,SepWidth=0,Expression=TRUE,") + rigaFont(p.font, true) +
                     QStringLiteral(",Space=(1000,500,1000,500),bRTF=FALSE,Text=") + Q + testo + Q;
        }
        cornici(r, colonne.size());
        chiudiBlocco(r, QStringLiteral("TipoRiga='TOTALI'"));
    }

    // Headings are string literals of the field name inside the Q quotes, e.g. "Importo", so they
    // print the name rather than its value.
    r << QStringLiteral(" [HeaderColumns]") << QStringLiteral("  {");
    for (const LstColonna& c : colonne)
        r << testoLarghezza(c) + CodaColonna + Q + QLatin1Char('"') + c.nome + QLatin1Char('"') + Q;
    cornici(r, colonne.size());
    chiudiBlocco(r, QString());
    r << QStringLiteral(" [GroupColumnsX]") << QStringLiteral("  {") << QStringLiteral("  DataLineMustFollow=TRUE")
      << QStringLiteral("  }");

    // The page number's rectangle depends on orientation; Titolo and Note below use the same
    // rectangles in both.
    if (p.numeraPagine)
        oggettoTesto(r,
                     p.orizzontale ? QStringLiteral("242500,196700,269400,204100") : QStringLiteral("161600,276700,188500,284100"),
                     QStringLiteral("\"Pagina n\u00B0 \"+str$(Page(),2,0)"));
    oggettoTesto(r, QStringLiteral("12200,7900,194400,13400"), QStringLiteral("Titolo"));
    oggettoTesto(r, QStringLiteral("12200,17000,194400,25400"), QStringLiteral("Note"));
    variabiliUtente(r);
    return r;
}

QStringList RigheFileLSTStandard(const LstFont& font)
{
    QStringList r;
    intestazione(r, QStringLiteral("Stampa Query"), QStringLiteral("20/09/1999, 15:48:25"),
                 QStringLiteral("20/01/2000, 17:46:46"), true);
    impaginazione(r, false, 296900);
    sommeELivelli(r, true);
    tabella(r,
            {QStringLiteral("(12000,6000,196700,276700)"), QStringLiteral("(255,255,255)"), QStringLiteral("(255,255,255)"),
             QStringLiteral("14"), QStringLiteral("-26860"), QStringLiteral("1"), QStringLiteral("(192,192,192)")},
            font);
    // A single column, 269000 wide, whose expression is the field Descrizione.
    r << QStringLiteral(" [Columns]") << QStringLiteral("  {")
      << QStringLiteral("  ,Width=269000") + CodaColonna + Q + QStringLiteral("Descrizione") + Q;
    cornici(r, 4);
    chiudiBlocco(r, QString());
    r << QStringLiteral(" [GroupColumnsX]") << QStringLiteral("  {") << QStringLiteral("  DataLineMustFollow=TRUE")
      << QStringLiteral("  }");
    variabiliUtente(r);
    return r;
}

bool CreaFileLSTAvanzato(const QString& nomeFile, const LstProgettoAvanzato& progetto, QString* errore)
{
    return scrivi(nomeFile, RigheFileLSTAvanzato(progetto), errore);
}

bool CreaFileLSTStandard(const QString& nomeFile, const LstFont& font, QString* errore)
{
    return scrivi(nomeFile, RigheFileLSTStandard(font), errore);
}
