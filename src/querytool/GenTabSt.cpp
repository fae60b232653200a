// Text print tables: heading, lines, pages, filler and page numbers.
#include "querytool/GenTabSt.h"
#include "querytool/Definizione.h"
#include "foundation/QyxClass.h"
#include "foundation/Stampe.h"
#include "fw/data/DataSet.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/platform/IniFile.h"
#include "fw/platform/Paths.h"
#include <QDir>
#include <algorithm>
#include <vector>

namespace {

constexpr int LarghezzaDescrizione = 136;   // size of RIGHET.Descrizione

// The folder is converted to forward slashes and joined with a single slash. For example,
// "C:\Lavoro" and "X" give "C:/Lavoro/X"; an empty folder gives the name alone.
QString unisci(const QString& Cartella, const QString& Nome)
{
    QString c = QDir::fromNativeSeparators(Cartella);
    if (!c.isEmpty() && !c.endsWith(QLatin1Char('/'))) c += QLatin1Char('/');
    return c + Nome;
}

// The column names are quoted and the parameters use the bare names. For example, {"NumeroPagina"}
// becomes an insert with the parameter ":NumeroPagina".
QString inserimento(const QStringList& Campi)
{
    QStringList nomi, parametri;
    for (const QString& c : Campi) {
        nomi << fw::Table::quoteName(c);
        parametri << QLatin1Char(':') + c;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(fw::Table::quoteName(fw::platform::LocalTable::innerTableName()), nomi.join(QStringLiteral(", ")),
             parametri.join(QStringLiteral(", ")));
}

fw::IndexDef indice(const QString& Nome, const QString& Campi)
{
    fw::IndexDef i;
    i.name = Nome;
    i.fields = Campi;
    return i;
}

// Amounts: floating point, currency and the scaled NUMERIC/DECIMAL columns,
// which our client reads as BCD (most amounts of the company database).
bool virgolaMobile(const fw::Field* f)
{
    return fw::isFloatType(f->dataType());
}

bool memo(const fw::Field* f)
{
    return f->isBlob();
}

bool sommabile(const fw::Field* f)
{
    // Only these five types are added into totals; columns of any other type never sum.
    switch (f->dataType()) {
    case fw::FieldType::Float:
    case fw::FieldType::Smallint:
    case fw::FieldType::Currency:
    case fw::FieldType::BCD:
    case fw::FieldType::Integer:
        return true;
    default:
        return false;
    }
}

// The wrapped lines of a memo text at a column width.
QStringList righeMemo(const QString& Testo, int Larghezza)
{
    QStringList righe;
    // The text is capped at 5000 characters. SpezzaRiga fills buffer and returns how many
    // characters it used; the loop ends when it uses zero or fewer. The width is kept at one or
    // more.
    const QString t = Testo.left(5000);
    QString buffer;
    for (int inizio = 0;;) {
        const int usati = SpezzaRiga(inizio, buffer, t, std::max(1, Larghezza));
        if (usati <= 0) break;
        righe << buffer;
        inizio += usati;
    }
    return righe;
}

QString numero(double V, int Tipo, int Larghezza, bool Mobile)
{
    // Tipo 1 formats as an amount and Tipo 2 as an integer, both right-aligned to the width. Any
    // other case gives an empty cell.
    if (Mobile && Tipo == 1) return AllineaDestra(FormattaImporto(V), Larghezza);
    if (Mobile && Tipo == 2) return AllineaDestra(FormattaIntero(V), Larghezza);
    return QString();
}

} // namespace

void AggiungiCella(QString& Riga, const QString& Cella)
{
    // Each cell is followed by '|', cut so the row never grows past LarghezzaRiga. For example,
    // with LarghezzaRiga 100, a row of 95 and a cell of 10, four characters plus '|' are kept.
    // With no room left, the cell is dropped.
    int n = Cella.size();
    if (Riga.size() + n + 1 > TGenTabStForm::LarghezzaRiga) n = TGenTabStForm::LarghezzaRiga - Riga.size() - 1;
    if (n > 0) Riga += Cella.left(n) + QLatin1Char('|');
}

QString TGenTabStForm::CartellaTestatT(const QString& DirLavoro)
{
    return unisci(DirLavoro, QStringLiteral("STAMPE/TEXT/TESTATT"));
}

QString TGenTabStForm::CartellaRigheT(const QString& DirLavoro)
{
    return unisci(DirLavoro, QStringLiteral("STAMPE/TEXT/RIGHET"));
}

TGenTabStForm::TGenTabStForm(const QString& DirLavoro_, const QString& Ditta_, bool NumeraPagine_,
                             const std::array<QString, 5>& Intestazione_)
    : NumeraPagine(NumeraPagine_), Ditta(Ditta_), DirLavoro(DirLavoro_), Intestazione(Intestazione_)
{
    fw::platform::IniFile ini(fw::platform::windowsFolder() + QStringLiteral("/quindal.ini"));
    bool ok = false;
    // The page length comes from RigheStampaQuery in the company's section of quindal.ini, with 50
    // as the default; a value that is not a number also gives 50.
    RighePerPagina = ini.readString(Ditta, QStringLiteral("RigheStampaQuery"), QStringLiteral("50")).trimmed().toInt(&ok);
    if (!ok) RighePerPagina = 50;
    // Fewer lines than a heading, one line and the page number would open a
    // new page for every line without end.
    RighePerPagina = std::max(RighePerPagina, 6 + riservate());

    prepara(TestatT, CartellaTestatT(DirLavoro), QStringLiteral("TESTATT.DB"), true);
    prepara(RigheT, CartellaRigheT(DirLavoro), QStringLiteral("RIGHET.DB"), false);

    Pagina = 0;
    Riga = 0;
    // The first page's heading row is stored and the five heading lines are written. Riga counts
    // the lines of the current page.
    AggiungiPagina();
    for (const QString& r : Intestazione) scrivi(r);
}

TGenTabStForm::~TGenTabStForm()
{
    // The prepared inserts are released before their tables are dropped and closed. Errors from
    // dropping are swallowed so the destructor cannot throw.
    m_insTesta.reset();
    m_insRiga.reset();
    try {
        EliminaTabellaSeDiversa(TestatT, QStringLiteral("TESTATT.DB"));
        EliminaTabellaSeDiversa(RigheT, QStringLiteral("RIGHET.DB"));
    } catch (...) {
    }
    TestatT.close();
    RigheT.close();
}

void TGenTabStForm::CreaTestatT()
{
    TestatT.createTable({CampoDef("NumeroPagina", fw::FieldType::Smallint)},
                        {indice(QStringLiteral("ITESTATT"), QStringLiteral("NumeroPagina"))});
}

void TGenTabStForm::CreaRigheT()
{
    // NumeroRiga is a Float field, and scrivi stores its line counter as a double to match.
    RigheT.createTable({CampoDef("NumeroPagina", fw::FieldType::Smallint),
                        CampoDef("NumeroRiga", fw::FieldType::Float),
                        CampoDef("TipoRiga", fw::FieldType::Smallint),
                        CampoDef("Descrizione", fw::FieldType::String, LarghezzaDescrizione)},
                       {indice(QStringLiteral("IRIGHET"), QStringLiteral("NumeroPagina;NumeroRiga"))});
}

void TGenTabStForm::prepara(fw::platform::LocalTable& Tabella, const QString& Cartella, const QString& File,
                            bool Testa)
{
    Tabella.setFilePath(unisci(Cartella, File));
    QString stato;
    // TrovaTabellaLibera reports a state; anything other than "Esiste Libera" makes a new table.
    TrovaTabellaLibera(Tabella, stato);
    if (stato != QLatin1String("Esiste Libera")) {
        QDir().mkpath(Tabella.databaseName());
        if (Testa) CreaTestatT();
        else CreaRigheT();
    }
    // Either found free (and emptied by the search) or just created: empty.
    if (!Tabella.openExclusive())
        throw fw::DbError(QStringLiteral("Table is busy: %1").arg(Tabella.filePath()));

    auto q = std::make_unique<fw::Query>(&Tabella.database(), &Tabella.transaction());
    // One insert per line: prepared once, run with new values each time.
    q->keepPrepared = true;
    q->sql().setText(Testa ? inserimento({QStringLiteral("NumeroPagina")})
                           : inserimento({QStringLiteral("NumeroPagina"), QStringLiteral("NumeroRiga"),
                                          QStringLiteral("Descrizione")}));
    (Testa ? m_insTesta : m_insRiga) = std::move(q);
}

void TGenTabStForm::AggiungiPagina()
{
    ++Pagina;
    // Each page adds one TESTATT row carrying its number.
    m_insTesta->paramByName(QStringLiteral("NumeroPagina")).setValue(Pagina);
    m_insTesta->execSQL();
}

void TGenTabStForm::scrivi(const QString& Testo)
{
    // Riga is increased first, so the first line of a page is numbered 1. The text is cut to the
    // Descrizione width.
    ++Riga;
    m_insRiga->paramByName(QStringLiteral("NumeroPagina")).setValue(Pagina);
    m_insRiga->paramByName(QStringLiteral("NumeroRiga")).setValue(double(Riga));
    m_insRiga->paramByName(QStringLiteral("Descrizione")).setValue(Testo.left(LarghezzaDescrizione));
    m_insRiga->execSQL();
}

void TGenTabStForm::AggiungiRiga(const QString& Testo)
{
    const int L = RighePerPagina, r = riservate();
    if (Riga < L - r) {
        scrivi(Testo);
        return;
    }
    if (r > 0 && Riga == L - r) {
        scrivi(Intestazione[4]);
        scrivi(QStringLiteral("Pagina N° ") + QString::number(Pagina));
    }
    AggiungiPagina();
    Riga = 0;
    for (const QString& h : Intestazione) scrivi(h);
    scrivi(Testo);
}

void TGenTabStForm::TerminaUltimaPagina()
{
    const int L = RighePerPagina, r = riservate();
    const int m = L - Riga - r;
    if (m > 0) {
        // The free lines are filled with the column heading, each character except '|' turned to a
        // blank. For example, "|Nome |" becomes "|     |", so the columns run down to the footer.
        QString vuota = Intestazione[3];
        for (QChar& c : vuota)
            if (c != QLatin1Char('|')) c = QLatin1Char(' ');
        for (int i = 0; i < m; ++i) scrivi(vuota);
    }
    // The footer is written only when at least two lines remain and riservate() is above one.
    if (L - Riga > 1 && r > 1) {
        scrivi(Intestazione[4]);
        scrivi(QStringLiteral("Pagina N° ") + QString::number(Pagina));
    }
    // commitRetaining makes the lines permanent while keeping both transactions open.
    TestatT.transaction().commitRetaining();
    RigheT.transaction().commitRetaining();
}

std::unique_ptr<TGenTabStForm> GeneraTabelleTesto(fw::DataSet& Dati, const QList<TColonnaTesto>& Colonne,
                                                  const QString& DirLavoro, const QString& Ditta,
                                                  const QString& Titolo, const QString& Note,
                                                  const TOpzioniTesto& Opzioni)
{
    struct Colonna {
        fw::Field* Campo;
        int Larghezza;
        int Tipo;
        bool Totale;
    };
    std::vector<Colonna> colonne;
    bool totali = false;
    QString testata = QStringLiteral("|");
    for (const TColonnaTesto& c : Colonne) {
        // A column whose field index is out of range is skipped.
        if (c.Campo < 0 || c.Campo >= Dati.fieldCount()) continue;
        fw::Field* f = Dati.field(c.Campo);
        // The width is at least the display label's length, but the heading shows the field name,
        // cut or padded to that width.
        const int w = std::max(c.Larghezza, int(f->displayLabel().size()));
        // Either option callback may be empty; then the column has no total and its Tipo is 0.
        const bool tot = Opzioni.ControlloSuTotali && Opzioni.ControlloSuTotali(c.Campo);
        totali = totali || tot;
        colonne.push_back({f, w, Opzioni.TipoRaggruppamento ? Opzioni.TipoRaggruppamento(c.Campo) : 0, tot});
        AggiungiCella(testata, f->fieldName().left(w).leftJustified(w));
    }
    // The dashed line is as long as the heading, separators included.
    const QString trattini(testata.size(), QLatin1Char('-'));
    auto tab = std::make_unique<TGenTabStForm>(DirLavoro, Ditta, Opzioni.NumeraPagine,
                                               std::array<QString, 5>{Titolo, Note, QString(), testata, trattini});
    std::vector<long double> somme(colonne.size(), 0.0L);

    const fw::Bookmark posizione = Dati.bookmark();
    // Controls are disabled during the walk. The position is restored and controls are enabled
    // again on both the normal and the error path.
    Dati.disableControls();
    try {
        for (Dati.first(); !Dati.eof(); Dati.next()) {
            // A memo field can wrap into several lines, and the record takes as many lines as its
            // longest memo. For example, a memo of three lines adds two extra lines in which the
            // other cells are blank.
            std::vector<QStringList> memoRighe(colonne.size());
            int righe = 1;
            if (Opzioni.MemoEstesi)
                for (size_t i = 0; i < colonne.size(); ++i)
                    if (memo(colonne[i].Campo)) {
                        memoRighe[i] = righeMemo(colonne[i].Campo->asString(), colonne[i].Larghezza);
                        righe = std::max<int>(righe, int(memoRighe[i].size()));
                    }
            QString riga = QStringLiteral("|");
            for (size_t i = 0; i < colonne.size(); ++i) {
                const Colonna& c = colonne[i];
                QString cella;
                if (virgolaMobile(c.Campo) && (c.Tipo == 1 || c.Tipo == 2))
                    cella = numero(c.Campo->asFloat(), c.Tipo, c.Larghezza, true);
                else if (memo(c.Campo) && Opzioni.MemoEstesi)
                    cella = memoRighe[i].value(0);
                else
                    cella = SostituisciACapo(c.Campo->asString()).left(c.Larghezza);
                AggiungiCella(riga, cella.leftJustified(c.Larghezza));
                // A value is added only when totals are on, the column is flagged, its type is
                // summable and the value is not null.
                if (totali && c.Totale && sommabile(c.Campo) && !c.Campo->isNull())
                    somme[i] += c.Campo->asFloat();
            }
            tab->AggiungiRiga(riga);
            for (int k = 1; k < righe; ++k) {
                QString altra = QStringLiteral("|");
                for (size_t i = 0; i < colonne.size(); ++i)
                    AggiungiCella(altra, (memo(colonne[i].Campo) ? memoRighe[i].value(k) : QString())
                                             .leftJustified(colonne[i].Larghezza));
                tab->AggiungiRiga(altra);
            }
        }
        if (totali) {
            tab->AggiungiRiga(trattini);
            QString riga = QStringLiteral("|");
            for (size_t i = 0; i < colonne.size(); ++i) {
                const Colonna& c = colonne[i];
                const double s = double(somme[i]);
                // Columns without float formatting show their sum as an integer, cut to the column
                // width.
                QString cella = (virgolaMobile(c.Campo) && (c.Tipo == 1 || c.Tipo == 2))
                                    ? numero(s, c.Tipo, c.Larghezza, true)
                                    : FormattaIntero(s).left(c.Larghezza);
                AggiungiCella(riga, cella.leftJustified(c.Larghezza));
            }
            tab->AggiungiRiga(riga);
        }
        tab->TerminaUltimaPagina();
    } catch (...) {
        // The position is restored and controls enabled again before the error is rethrown, so the
        // dataset is not left at its end with controls off.
        if (!posizione.isNull() && Dati.bookmarkValid(posizione)) Dati.gotoBookmark(posizione);
        Dati.enableControls();
        throw;
    }
    if (!posizione.isNull() && Dati.bookmarkValid(posizione)) Dati.gotoBookmark(posizione);
    Dati.enableControls();
    return tab;
}
