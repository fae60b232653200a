// Report variables and fields, the two print loops and the designer command.
#include "querytool/print/L6Query.h"
#include "fw/data/Decimal.h"
#include "querytool/print/GenTabSt.h"
#include "querytool/engine/LetturaInAvanti.h"
#include "querytool/form/IBLquery.h"
#include "querytool/print/L6.h"
#include "querytool/print/MessaggioGuasto.h"
#include "querytool/print/ProgettoLST.h"
#include "querytool/print/StampaQuery.h"
#include "querytool/print/TitSt.h"
#include "foundation/MemDS.h"
#include "fw/data/DataSet.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/platform/FormatSettings.h"
#include "fw/platform/LocalTable.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Messages.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScopeGuard>
#include <cmath>
#include <memory>
#include <optional>

namespace {

const QDate GiornoZero(1899, 12, 30);   // day 0 of the engine's date values

QString numero(long double v) { return QString::number(double(v), 'g', 15); }

// Controls of a dataset disabled for a loop, enabled again on every way out.
class ControlliSospesi {
public:
    explicit ControlliSospesi(fw::DataSet& d) : m_d(d) { m_d.disableControls(); }
    // Runs on every scope exit, including an early return or an exception, so a loop that stops
    // half way still leaves the grid's controls enabled.
    ~ControlliSospesi() { m_d.enableControls(); }

private:
    fw::DataSet& m_d;
};

// The dataset back at a remembered record on every way out.
class PosizioneRicordata {
public:
    explicit PosizioneRicordata(fw::DataSet& d) : m_d(d), m_b(d.bookmark()) {}
    ~PosizioneRicordata()
    {
        try {
            // A null bookmark, or one whose record is gone, leaves the dataset where it is. Any
            // exception is swallowed because a destructor that throws during unwinding ends the
            // program.
            if (!m_b.isNull() && m_d.bookmarkValid(m_b)) m_d.gotoBookmark(m_b);
        } catch (...) {
        }
    }

private:
    fw::DataSet& m_d;
    fw::Bookmark m_b;
};

LstFont fontProgetto(const QFont& f, const QColor& c)
{
    LstFont l;
    // Red in the low byte, then green, then blue: orange (255, 128, 0) packs to 0x000080FF.
    l.colore = quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
    l.nome = f.family();
    // Qt gives -1 for a font sized in pixels, so such a font falls back to 10 points.
    l.punti = f.pointSize() > 0 ? f.pointSize() : 10;
    l.grassetto = f.bold();
    l.corsivo = f.italic();
    l.sottolineato = f.underline();
    l.barrato = f.strikeOut();
    return l;
}

} // namespace

TStampaLST::TStampaLST(TIBLQueryForm& Form, TStatoStampa& Stato, TTitStForm* Dialogo, const QString& DirBin)
    : m_form(Form), m_stato(Stato), m_dialogo(Dialogo), m_bin(fw::platform::toLocalPath(DirBin))
{
    // The trailing slash lets FileProgetto and FileReport append "Report/..." directly. An empty
    // directory stays empty, and those paths are then relative.
    if (!m_bin.isEmpty() && !m_bin.endsWith(QLatin1Char('/'))) m_bin += QLatin1Char('/');
}

QString TStampaLST::FileProgetto() const { return m_bin + QStringLiteral("Report/DGXTemp.lst"); }

QString TStampaLST::FileReport(const QString& Nome, const QString& Estensione) const
{
    // The whole path is matched ignoring case, so "Vendite" with ".LST" also finds
    // Report/vendite.lst.
    return fw::platform::findCaseInsensitive(m_bin + QStringLiteral("Report/") + Nome + Estensione);
}

fw::DataSet* TStampaLST::dati() const
{
    // The one-record view prints its temporary record table, and the list view prints the answer
    // table.
    return m_form.VistaUnRecord ? static_cast<fw::DataSet*>(m_form.TabRecTmp.get())
                                : static_cast<fw::DataSet*>(m_form.TabRispTmp.get());
}

bool TStampaLST::numeraPagine() const
{
    // A shown dialog's checkbox wins over the value remembered from the last print.
    return m_dialogo ? m_dialogo->CheckNumeraPagine->isChecked() : m_stato.NumeraPagine;
}

// Fields whose values add up into the totals line.
bool TStampaLST::sommabile(int Campo) const
{
    const fw::DataSet* d = dati();
    // Anything beyond m_somme counts as not summable, which keeps the m_somme[i] uses below in
    // range.
    if (!d || !m_form.Motore || Campo >= int(m_somme.size())) return false;
    // Both conditions must hold: the field's type allows sums, and the engine has totals switched
    // on for that field.
    return TIBFQuerForm::Sommabile(*d->field(Campo)) && m_form.Motore->ControlloSuTotali(Campo);
}

bool TStampaLST::totaliRichiesti() const
{
    // The one-record view never has a totals line.
    if (m_form.VistaUnRecord || !m_form.Motore) return false;
    // Only visible columns count, so a totalled but hidden column asks for nothing.
    for (const TColonnaRisposta& c : m_form.Colonne)
        if (c.Vis && m_form.Motore->ControlloSuTotali(c.Campo)) return true;
    return false;
}

void TStampaLST::impostaComponente(TL6_& L6) const
{
    // Every job this class opens (advanced print, standard print, designer) gets these settings
    // right after construction, before any definition or print call.
    L6.setButtons3D(false);
    L6.setButtonsWithBitmaps(true);
    L6.setDialogBoxMode(9);
    L6.setMultipleTableLines(true);
}

// ---- Projects ----

bool TStampaLST::CreaFileLSTAvanzato(const QString& File)
{
    fw::DataSet* d = dati();
    if (!d) return false;
    LstProgettoAvanzato p;
    const bool unRecord = m_form.VistaUnRecord;
    // Clamped to 45..100: a maximum of 30 gives 45, 200 gives 100, and 60 stays 60.
    const int larghezzaValore = qBound(45, m_form.LunghezzaMassimaDato, 100);
    // The same columns as the text prints: what the answer view shows, in its order.
    for (const TColonnaTesto& k : ColonneStampate(m_form, *d, larghezzaValore)) {
        const fw::Field* f = d->field(k.Campo);
        LstColonna c;
        c.nome = f->fieldName();
        c.tipo = f->dataType();
        c.larghezza = k.Larghezza;
        // Grouping and totals are taken only in the list view; the one-record view keeps the
        // column defaults.
        if (!unRecord && m_form.Motore) {
            c.raggruppamento = m_form.Motore->TipoRaggruppamento(k.Campo);
            c.totali = m_form.Motore->ControlloSuTotali(k.Campo);
        }
        p.colonne << c;
    }
    // Landscape only when a dialog is shown and asks for it; without a dialog the project is
    // portrait.
    p.orizzontale = m_dialogo && m_dialogo->OrientamentoStampa() == 1;
    p.font = fontStampa();
    p.righeMemo = m_dialogo ? m_dialogo->CheckStampaMemoEstesi->isChecked() : m_stato.MemoEstesi;
    p.numeraPagine = numeraPagine();
    p.vistaUnRecord = unRecord;
    QString errore;
    // The leading :: reaches the free writer function, which the member of the same name would
    // otherwise hide.
    if (!::CreaFileLSTAvanzato(File, p, &errore)) {
        fw::ui::Messages::error(MessaggioScrittura(File, errore));
        return false;
    }
    // Marks the generated project as matching the current answer, so the designer at 722/728
    // reuses it instead of writing it again.
    m_form.LayoutStampaCorrente = true;
    return true;
}

LstFont TStampaLST::fontStampa() const
{
    return m_dialogo ? fontProgetto(m_dialogo->FontDialog1, m_dialogo->ColoreDialog1)
                     : fontProgetto(m_form.FontStampa, m_form.ColoreStampa);
}

bool TStampaLST::CreaFileLSTStandard(const QString& File)
{
    QString errore;
    if (!::CreaFileLSTStandard(File, fontStampa(), &errore)) {
        fw::ui::Messages::error(MessaggioScrittura(File, errore));
        return false;
    }
    m_form.LayoutStampaCorrente = true;
    // Records that the generated project is now the standard kind. The designer compares this with
    // the kind it is asked for, and field definitions at 460 switch on it.
    m_stato.TipoStampa = 1;
    return true;
}

// ---- Definitions ----

QString TStampaLST::ValoreCampo(const fw::Field& f, bool BcdTesto, int32_t& Tipo)
{
    switch (f.dataType()) {
    case fw::FieldType::BCD:
        // With BcdTesto a BCD value leaves the switch and goes as text with its own formatting.
        // Otherwise it is treated as a number.
        if (BcdTesto) break;
        [[fallthrough]];
    case fw::FieldType::Smallint:
    case fw::FieldType::Integer:
    case fw::FieldType::Float:
        Tipo = cm32l6::TYPE_NUMBER;
        // A null number is defined as an empty value, though still of number type.
        if (f.isNull()) return QString();
        // A scaled number goes with all its decimals, so that it prints as
        // the answer shows it ("317.80", not "317.8").
        if (const QVariant v = f.asVariant(); fw::isDecimal(v)) return v.value<fw::Decimal>().toText(QLatin1Char('.'));
        return numero(f.asFloat());
    case fw::FieldType::Date: {
        Tipo = cm32l6::TYPE_DATE;
        QDate g;
        const QString testo = f.asString();
        // The date is read back from its display text with the current format settings. Empty or
        // unreadable text gives an empty date value.
        if (testo.isEmpty() || !fw::FormatSettings::current().strToDate(testo, g) || !g.isValid()) return QString();
        // Days counted from GiornoZero: 1 January 1900 is 2 days after 30 December 1899, so it
        // goes as "2".
        return numero(GiornoZero.daysTo(g));
    }
    case fw::FieldType::Boolean:
        Tipo = cm32l6::TYPE_BOOLEAN;
        return f.isNull() ? QString() : (f.asBoolean() ? QStringLiteral("True") : QStringLiteral("False"));
    default:
        break;
    }
    // Every other type, and BCD when BcdTesto is set, goes as the field's own text.
    Tipo = cm32l6::TYPE_TEXT;
    return f.asString();
}

void TStampaLST::ReportDefineVariablesLSTAvanzata(TL6_& Sender, intptr_t, bool)
{
    Sender.LlDefineVariableExt(QStringLiteral("NumeraPagine"), numeraPagine() ? QStringLiteral("Si") : QStringLiteral("No"),
                               cm32l6::TYPE_TEXT);
    Sender.LlDefineVariableExt(QStringLiteral("Titolo"), m_stato.Titolo, cm32l6::TYPE_TEXT);
    Sender.LlDefineVariableExt(QStringLiteral("Note"), m_stato.Note, cm32l6::TYPE_TEXT);
}

void TStampaLST::ReportDefineFieldsLSTAvanzata(TL6_& Sender, intptr_t, bool IsDesignMode)
{
    // The standard project knows only a sample "Descrizione" field. The answer's fields are not
    // touched.
    if (m_stato.TipoStampa == 1) {
        Sender.LlDefineFieldExt(QStringLiteral("Descrizione"), QStringLiteral("Riga di prova"), cm32l6::TYPE_TEXT);
        return;
    }
    // While a print runs, m_fonte is the dataset being walked, which may be a forward cursor.
    // Otherwise, as in the designer, the grid's dataset is used.
    fw::DataSet* d = m_fonte ? m_fonte : dati();
    if (!d) return;
    for (int i = 0; i < d->fieldCount(); ++i) {
        int32_t tipo = cm32l6::TYPE_TEXT;
        const QString valore = ValoreCampo(*d->field(i), false, tipo);
        Sender.LlDefineFieldExt(d->field(i)->fieldName(), valore, tipo);
    }
    // On a record the row is DETTAGLI. Past the last record it is TOTALI only when totals are
    // requested; with no totals, TipoRiga is not defined at all.
    if (!d->eof()) Sender.LlDefineFieldExt(QStringLiteral("TipoRiga"), QStringLiteral("DETTAGLI"), cm32l6::TYPE_TEXT);
    else if (m_totali) Sender.LlDefineFieldExt(QStringLiteral("TipoRiga"), QStringLiteral("TOTALI"), cm32l6::TYPE_TEXT);
    if (m_totali)
        for (int i = 0; i < d->fieldCount(); ++i) {
            if (!sommabile(i)) continue;
            const fw::Field* f = d->field(i);
            // Only a real record is added, so the extra call made at eof restates the sums and
            // does not count the last record twice. Values 10 then 5 give 10, then 15, and 15
            // again at eof.
            if (!d->eof()) m_somme[size_t(i)].add(f->value());
            // Added on the values' digits; the total of a scaled number keeps
            // its scale, as its values do.
            const bool scalato = f->dataType() == fw::FieldType::BCD && f->size() > 0;
            // A BCD of size 2 gives a total such as "317.80"; any other summable type passes 0.
            const QString somma = m_somme[size_t(i)].toText(scalato ? f->size() : 0);
            Sender.LlDefineFieldExt(QStringLiteral("Totale.") + f->fieldName(), somma, cm32l6::TYPE_NUMBER);
        }
    // In design mode the Totale. names are defined from the current record's value, so the
    // designer offers them even when totals are not requested for this run.
    if (IsDesignMode)
        for (int i = 0; i < d->fieldCount(); ++i) {
            if (!sommabile(i)) continue;
            int32_t tipo = cm32l6::TYPE_NUMBER;
            const QString valore = ValoreCampo(*d->field(i), false, tipo);
            Sender.LlDefineFieldExt(QStringLiteral("Totale.") + d->field(i)->fieldName(), valore, cm32l6::TYPE_NUMBER);
        }
}

void TStampaLST::DefineVars1(TL6_& Sender, const fw::DataSet& Testate)
{
    for (int i = 0; i < Testate.fieldCount(); ++i) {
        int32_t tipo = cm32l6::TYPE_TEXT;
        // Header values keep BCD numbers as their text, and they are not shortened.
        const QString valore = ValoreCampo(*Testate.field(i), true, tipo);
        Sender.LlDefineVariableExt(Testate.field(i)->fieldName(), valore, tipo);
    }
}

void TStampaLST::DefineFields1(TL6_& Sender, const fw::DataSet& Righe)
{
    for (int i = 0; i < Righe.fieldCount(); ++i) {
        int32_t tipo = cm32l6::TYPE_TEXT;
        const QString valore = ValoreCampo(*Righe.field(i), true, tipo);
        // Line values are cut to their first 255 characters before being handed over.
        Sender.LlDefineFieldExt(Righe.field(i)->fieldName(), valore.left(255), tipo);
    }
}

// ---- Print loops ----

bool TStampaLST::avvia(TL6_& L6, const QString& File, int32_t Destinazione)
{
    const int32_t r = L6.LlPrintWithBoxStart(cm32l6::PROJECT_LIST, File, Destinazione, cm32l6::BOX_KIND, 0,
                                             QStringLiteral("Stampa in corso..."));
    // A missing project file gets its own box and stops the print.
    if (r == cm32l6::FILE_NOT_FOUND) {
        fw::ui::Messages::show(MessaggioFileMancante(File));
        return false;
    }
    // A project the engine cannot use says so; any other failure is the
    // engine's (its output cannot be made or written) and is told as such.
    if (r == cm32l6::BAD_PROJECT || r > 0) {
        fw::ui::Messages::show(MessaggioReportNonValido(File));
        return false;
    }
    if (r != 0) {
        segnalaGuasto(L6, File, r);
        return false;
    }
    // Hides the copies setting in the options dialog that follows.
    L6.LlPrintSetOption(cm32l6::PRINT_OPTION_COPIES, cm32l6::PRINT_OPTION_HIDE);
    // The print goes on only when the options dialog answers 0; any other answer ends here without
    // a box of its own.
    return L6.LlPrintOptionsDialog(0, QStringLiteral("Configurazione parametri di stampa")) == 0;
}

QString TStampaLST::MessaggioStampaFallita(const QString& File, int32_t Codice, const QString& TestoMotore)
{
    const QString cosa = Codice == cm32l6::OUTPUT_FAILED ? QStringLiteral("Impossibile scrivere la stampa del report ")
                                                         : QStringLiteral("Impossibile completare la stampa del report ");
    // The engine's text when it gives one, otherwise the bare error code.
    const QString perche = TestoMotore.isEmpty()
                               ? QStringLiteral("Il motore di stampa ha risposto con l'errore %1.").arg(Codice)
                               : TestoMotore;
    return MessaggioGuasto(cosa, File, perche);
}

void TStampaLST::segnalaGuasto(TL6_& L6, const QString& File, int32_t Codice)
{
    fw::ui::Messages::error(MessaggioStampaFallita(File, Codice, L6.LlGetErrortext(Codice)));
}

namespace {
// What an engine call's result means to the loop: 0 go on, else the result
// that ends the print.
int32_t esito(int32_t r) { return r < 0 && r != cm32l6::PAGE_FULL ? r : 0; }
} // namespace

template <class Variabili>
int32_t TStampaLST::consegna(TL6_& L6, Variabili&& variabili)
{
    for (;;) {
        const int32_t r = L6.LlPrintFields();
        // Anything but PAGE_FULL ends the hand-over: 0 means the line fit, and a negative result
        // stops the print.
        if (r != cm32l6::PAGE_FULL) return esito(r);
        // On a full page, variables are defined again for the new page, LlPrint starts it, and the
        // same line is offered again. A line that did not fit goes PAGE_FULL, then LlPrint, then
        // LlPrintFields, then 0.
        variabili();
        if (const int32_t p = esito(L6.LlPrint())) return p;
    }
}

bool TStampaLST::chiudi(TL6_& L6, const QString& File, int32_t Destinazione, int32_t Esito)
{
    if (Esito == 0) {
        int32_t r;
        // Still-pending table output may need several new pages; each PAGE_FULL asks again until
        // the end is written.
        while ((r = L6.LlPrintFieldsEnd()) == cm32l6::PAGE_FULL) {
        }
        Esito = esito(r);
    }
    // LlPrintEnd is called on every path, stops and failures included. Its own failure counts only
    // when nothing earlier failed.
    const int32_t fine = esito(L6.LlPrintEnd(0));
    if (Esito == 0) Esito = fine;
    // A print that did not end whole shows nothing: the person's stop
    // silently, a failure with its box.
    if (Esito == 0 && Destinazione == Anteprima) {
        Esito = esito(L6.LlPreviewDisplay(File, QString(), 0));
        // The preview's temporary files are deleted even when the display fails.
        L6.LlPreviewDeleteFiles(File, QString());
    }
    if (Esito == 0) return true;
    // CANCELLED ends quietly, and every other failure gets the engine's box.
    if (Esito != cm32l6::CANCELLED) segnalaGuasto(L6, File, Esito);
    return false;
}

bool TStampaLST::StampaReportLstAvanzato(const QString& File, int32_t Destinazione)
{
    fw::DataSet* d = dati();
    if (!d) return false;
    bool stampato = false;
    {
        // The job lives in this inner block, so it is closed before the temporary project is
        // removed at 638.
        TL6_ l6;
        impostaComponente(l6);
        // A job that did not open has shown its box: nothing to print with.
        if (l6.Job() >= 0) {
            // An answer not read whole is read again on a forward cursor of
            // its own: the grid's dataset is neither moved nor filled, and
            // only the record being handed over is in memory. One read whole
            // is walked where it is and comes back to its record.
            const std::unique_ptr<fw::Query> avanti = LetturaInAvanti(*d);
            fw::DataSet& fonte = avanti ? static_cast<fw::DataSet&>(*avanti) : *d;
            // The guards are declared after the cursor. On exit, controls are re-enabled first and
            // then the grid returns to its remembered record.
            std::optional<PosizioneRicordata> posizione;
            std::optional<ControlliSospesi> controlli;
            if (!avanti) {
                posizione.emplace(*d);
                controlli.emplace(*d);
                d->first();
            }
            m_fonte = &fonte;
            // Resetting m_fonte on every exit keeps the designer's later definitions on the grid's
            // dataset.
            const auto ripristina = qScopeGuard([this] { m_fonte = nullptr; });
            m_totali = totaliRichiesti();
            m_somme.fill({});
            ReportDefineVariablesLSTAvanzata(l6, 0, false);
            // Defining names and first values before the start lets the engine check the project.
            // This call already adds the first record into m_somme, hence the second reset at 618.
            ReportDefineFieldsLSTAvanzata(l6, 0, false);
            if (avvia(l6, File, Destinazione)) {
                m_somme.fill({});
                auto variabili = [&] { ReportDefineVariablesLSTAvanzata(l6, 0, false); };
                int32_t fermo = esito(l6.LlPrint());
                // The forward cursor cannot report its size, so the grid's dataset is counted
                // instead.
                const double record = double(avanti ? ContaRighe(*d) : d->recordCount());
                qint64 contatore = 1;
                for (; !fermo && !fonte.eof(); fonte.next()) {
                    l6.LlPrintSetBoxText(QStringLiteral("Preparazione alla stampa in corso..."),
                                         record > 0 ? int(std::lround(100.0 * double(contatore) / record)) : 0);
                    ++contatore;
                    ReportDefineFieldsLSTAvanzata(l6, 0, false);
                    fermo = consegna(l6, variabili);
                }
                if (!fermo && m_totali) {
                    // The source is now at eof, so this definition carries TipoRiga TOTALI and the
                    // final sums.
                    ReportDefineFieldsLSTAvanzata(l6, 0, false);
                    fermo = consegna(l6, variabili);
                }
                stampato = chiudi(l6, File, Destinazione, fermo);
            }
        }
    }
    // The temporary project in the work directory's Stampe folder is removed whatever the print's
    // outcome, and the layout is then marked as not current.
    QFile::remove(QDir(fw::platform::toLocalPath(m_form.DirLavoro)).filePath(QStringLiteral("Stampe/DGXTemp.lst")));
    m_form.LayoutStampaCorrente = false;
    return stampato;
}

bool TStampaLST::StampaReportLSTStandard(const QString& File, int32_t Destinazione, TGenTabStForm& Tabelle)
{
    TL6_ l6;
    impostaComponente(l6);
    if (l6.Job() < 0) return false;
    // The two tables in page and line order, each read forward once: the
    // lines are written page after page, so one walk hands every page its
    // own lines, and only the line being handed over is in memory.
    const QString pagina = QStringLiteral("NumeroPagina");
    fw::Query conta(&Tabelle.RigheT.database(), &Tabelle.RigheT.transaction());
    conta.sql().setText(QStringLiteral("SELECT COUNT(*) FROM T"));
    conta.open();
    // The line count sets the progress scale; both walks below read forward only, so neither can
    // count its own rows.
    const double totale = conta.field(0)->asFloat();
    conta.close();
    fw::Query testate(&Tabelle.TestatT.database(), &Tabelle.TestatT.transaction());
    testate.unidirectional = true;
    testate.sql().setText(QStringLiteral("SELECT * FROM T ORDER BY \"NumeroPagina\""));
    testate.open();
    fw::Query righe(&Tabelle.RigheT.database(), &Tabelle.RigheT.transaction());
    righe.unidirectional = true;
    righe.sql().setText(QStringLiteral("SELECT * FROM T ORDER BY \"NumeroPagina\", \"NumeroRiga\""));
    righe.open();
    // Declared after the queries, so controls are enabled again before the queries are destroyed,
    // on the early return at 670 too.
    ControlliSospesi controlli(righe);
    l6.LlDefineVariableStart();
    l6.LlDefineFieldStart();
    DefineVars1(l6, testate);
    // The first header and the first line give the engine the names before the start.
    DefineFields1(l6, righe);
    if (!avvia(l6, File, Destinazione)) return false;

    const fw::Field* p = testate.fieldByName(pagina);
    const fw::Field* paginaRiga = righe.fieldByName(pagina);
    // Page variables come from the header row, so a page break within a page has nothing to
    // redefine.
    auto variabili = [] {};
    int32_t fermo = 0;
    qint64 contatore = 1;
    // Every line passed, skipped or printed, moves the progress on, so it reaches 100 percent at
    // the end.
    auto avanza = [&] {
        l6.LlPrintSetBoxText(QStringLiteral("Stampa in corso..."),
                             totale > 0 ? int(std::lround(100.0 * double(contatore) / totale)) : 0);
        ++contatore;
    };
    for (; !fermo && !testate.eof(); testate.next()) {
        const int numeroPagina = p->asInteger();
        // Lines of no page, or of a page that has no page row, are not printed.
        while (!p->isNull() && !righe.eof() && (paginaRiga->isNull() || paginaRiga->asInteger() < numeroPagina)) {
            avanza();
            righe.next();
        }
        DefineVars1(l6, testate);
        fermo = esito(l6.LlPrint());
        // Only lines of this header's page are handed over; lines of a later page wait for their
        // header, and a header with no page gets no lines.
        for (; !fermo && !righe.eof() && !p->isNull() && paginaRiga->asInteger() == numeroPagina; righe.next()) {
            avanza();
            DefineFields1(l6, righe);
            fermo = consegna(l6, variabili);
        }
    }
    return chiudi(l6, File, Destinazione, fermo);
}

// ---- Designer ----

void TStampaLST::ButtonEditReportClick()
{
    if (!m_dialogo) return;
    const int tipo = m_dialogo->TipoStampa();
    // Only print kinds 0 and 1 have a project to design.
    if (tipo != 0 && tipo != 1) return;
    TL6_ l6;
    impostaComponente(l6);
    if (l6.Job() < 0) return;
    // These handlers run inside Design, which raises them through the engine's notification
    // callback.
    l6.OnDefineFields = [this](TL6_& s, intptr_t u, bool p) { ReportDefineFieldsLSTAvanzata(s, u, p); };
    l6.OnDefineVariables = [this](TL6_& s, intptr_t u, bool p) { ReportDefineVariablesLSTAvanzata(s, u, p); };
    l6.setEnableDefineFieldsEvent(true);
    l6.setEnableDefineVariablesEvent(true);

    const QString nome = m_dialogo->EditNomeReport->text();
    QString file = FileReport(nome, QStringLiteral(".LST"));
    if (tipo == 1) {
        // The standard kind is designed with its fields only.
        l6.setEnableDefineVariablesEvent(false);
        if (nome.isEmpty()) {
            // A generated project of the other kind is stale, so it is written again before
            // designing.
            if (m_stato.TipoStampa != 1) m_form.LayoutStampaCorrente = false;
            file = FileProgetto();
            if (!m_form.LayoutStampaCorrente && !CreaFileLSTStandard(file)) return;
        }
    } else {
        if (nome.isEmpty()) {
            if (m_stato.TipoStampa != 0) m_form.LayoutStampaCorrente = false;
            file = FileProgetto();
            if (!m_form.LayoutStampaCorrente && !CreaFileLSTAvanzato(file)) return;
            // The next print of this type uses the generated project just
            // edited, as the simple branch does through its writer. A named
            // project leaves the generated one, and its kind, as they are.
            m_stato.TipoStampa = 0;
        }
    }
    // Totals are only offered for the advanced kind, with sums started from zero.
    m_totali = tipo == 0 && totaliRichiesti();
    m_somme.fill({});
    // The dialog is the parent window. SelezionaFile is false, so the file chosen above opens
    // directly.
    l6.Design(0, reinterpret_cast<intptr_t>(static_cast<QWidget*>(m_dialogo)), QStringLiteral("Progettazione liste"),
              cm32l6::PROJECT_LIST, file, false);
}
