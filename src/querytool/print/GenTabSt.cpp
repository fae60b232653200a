// Text print tables: heading, lines, pages, filler and page numbers.
#include "querytool/print/GenTabSt.h"
#include "querytool/engine/Definizione.h"
#include "querytool/engine/IBFquer.h"
#include "querytool/engine/LetturaInAvanti.h"
#include "querytool/engine/TabelleAppoggio.h"
#include "foundation/QyxClass.h"
#include "fw/data/DataSet.h"
#include "fw/data/Decimal.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Statement.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/platform/Cartelle.h"
#include "fw/platform/IniFile.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Avanzamento.h"
#include "fw/ui/Messages.h"
#include <QDir>
#include <algorithm>
#include <vector>

namespace {

constexpr int LarghezzaDescrizione = 136;   // size of RIGHET.Descrizione

QString unisci(const QString& Cartella, const QString& Nome)
{
    QString c = QDir::fromNativeSeparators(Cartella);
    if (!c.isEmpty() && !c.endsWith(QLatin1Char('/'))) c += QLatin1Char('/');
    return c + Nome;
}

QString inserimento(const QStringList& Campi)
{
    return IstruzioneInserimento(fw::platform::LocalTable::innerTableName(), Campi, Campi);
}

fw::IndexDef indice(const QString& Nome, const QString& Campi)
{
    fw::IndexDef i;
    i.name = Nome;
    i.fields = Campi;
    return i;
}

const fw::FieldDefs& campiRigheT()
{
    // The page number is a whole INTEGER: a long print passes 32,767 pages.
    static const fw::FieldDefs campi{CampoDef("NumeroPagina", fw::FieldType::Integer),
                                     CampoDef("NumeroRiga", fw::FieldType::Float),
                                     CampoDef("TipoRiga", fw::FieldType::Smallint),
                                     CampoDef("Descrizione", fw::FieldType::String, LarghezzaDescrizione)};
    return campi;
}

// One statement that inserts n lines of RIGHET (page, line, text each), its
// values given in that order.
QString inserimentoRighe(int n)
{
    const fw::FieldDefs& c = campiRigheT();
    const QString colonne = QStringList{fw::Table::quoteName(c[0].name), fw::Table::quoteName(c[1].name),
                                        fw::Table::quoteName(c[3].name)}
                                .join(QStringLiteral(", "));
    const QString tabella = fw::Table::quoteName(fw::platform::LocalTable::innerTableName());
    if (n == 1) return QStringLiteral("INSERT INTO %1 (%2) VALUES (?, ?, ?)").arg(tabella, colonne);
    QStringList ingressi, corpo;
    for (int i = 0; i < n; ++i) {
        const QString k = QString::number(i);
        ingressi << QStringLiteral("P%1 %2 = ?, R%1 %3 = ?, D%1 %4 = ?")
                        .arg(k, fw::Table::sqlType(c[0]), fw::Table::sqlType(c[1]), fw::Table::sqlType(c[3]));
        corpo << QStringLiteral("  INSERT INTO %1 (%2) VALUES (:P%3, :R%3, :D%3);").arg(tabella, colonne, k);
    }
    return QStringLiteral("EXECUTE BLOCK (") + ingressi.join(QStringLiteral(", ")) + QStringLiteral(")\nAS\nBEGIN\n") +
           corpo.join(QLatin1Char('\n')) + QStringLiteral("\nEND");
}

std::unique_ptr<fw::Statement> prepara(fw::platform::LocalTable& Tabella, const QString& Sql)
{
    auto st = std::make_unique<fw::Statement>(Tabella.database().handle(), Tabella.transaction().handle());
    st->prepare(Sql);
    return st;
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

// The wrapped lines of a memo text at a column width.
QStringList righeMemo(const QString& Testo, int Larghezza)
{
    QStringList righe;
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

} // namespace

void ScriviTabella(const fw::platform::LocalTable& Tabella, const std::function<void()>& Scrivi)
{
    try {
        Scrivi();
    } catch (const fw::DbError& e) {
        if (e.systemError() == 0) throw;
        throw TTabellaNonScritta{Tabella.filePath(), fw::platform::motivoDb(e)};
    }
}

void AggiungiCella(QString& Riga, const QString& Cella)
{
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
    RighePerPagina = ini.readString(Ditta, QStringLiteral("RigheStampaQuery"), QStringLiteral("50")).trimmed().toInt(&ok);
    if (!ok) RighePerPagina = 50;
    // Fewer lines than a heading, one line and the page number would open a
    // new page for every line without end.
    RighePerPagina = std::max(RighePerPagina, 6 + riservate());

    try {
        prepara(TestatT, CartellaTestatT(DirLavoro), QStringLiteral("TESTATT.DB"), true);
        prepara(RigheT, CartellaRigheT(DirLavoro), QStringLiteral("RIGHET.DB"), false);
        Pagina = 0;
        Riga = 0;
        AggiungiPagina();
        for (const QString& r : Intestazione) scrivi(r);
    } catch (const TTabellaNonScritta&) {
        rimuovi();
        throw;
    }
}

TGenTabStForm::~TGenTabStForm()
{
    m_insTesta.reset();
    m_insLotto.reset();
    m_insRiga.reset();
    try {
        EliminaTabellaSeDiversa(TestatT, QStringLiteral("TESTATT.DB"));
        EliminaTabellaSeDiversa(RigheT, QStringLiteral("RIGHET.DB"));
    } catch (...) {
    }
    TestatT.close();
    RigheT.close();
}

namespace {

fw::FieldDefs campiTestatT() { return {CampoDef("NumeroPagina", fw::FieldType::Integer)}; }
fw::IndexDefs indiciTestatT() { return {indice(QStringLiteral("ITESTATT"), QStringLiteral("NumeroPagina"))}; }
fw::IndexDefs indiciRigheT() { return {indice(QStringLiteral("IRIGHET"), QStringLiteral("NumeroPagina;NumeroRiga"))}; }

// A free table left by an earlier print is dropped and made again inside its
// file: deleting the lines of a large print one by one (and collecting them
// afterwards) costs more than writing them. A busy or foreign file is left to
// the usual search.
void rifaiVuota(fw::platform::LocalTable& Tabella, const fw::FieldDefs& Campi, const fw::IndexDefs& Indici)
{
    if (!Tabella.exists() || !Tabella.openExclusive()) return;
    try {
        fw::Transaction& tr = Tabella.transaction();
        Tabella.database().executeImmediate(
            QStringLiteral("DROP TABLE ") + fw::Table::quoteName(fw::platform::LocalTable::innerTableName()), &tr);
        tr.commitRetaining();
        fw::Table t(&Tabella.database(), &tr);
        t.setTableName(fw::platform::LocalTable::innerTableName());
        t.fieldDefs() = Campi;
        t.indexDefs() = Indici;
        t.createTable();
    } catch (const fw::DbError&) {
        // Half made: the file goes, and the usual search makes it again.
        Tabella.close();
        Tabella.deleteTable();
        return;
    }
    Tabella.close();
}

} // namespace

void TGenTabStForm::CreaTestatT()
{
    TestatT.createTable(campiTestatT(), indiciTestatT());
}

void TGenTabStForm::CreaRigheT()
{
    RigheT.createTable(campiRigheT(), indiciRigheT());
}

void TGenTabStForm::prepara(fw::platform::LocalTable& Tabella, const QString& Cartella, const QString& File,
                            bool Testa)
{
    Tabella.setFilePath(unisci(Cartella, File));
    ScriviTabella(Tabella, [&] {
        rifaiVuota(Tabella, Testa ? campiTestatT() : campiRigheT(), Testa ? indiciTestatT() : indiciRigheT());
        QString stato;
        TrovaTabellaLibera(Tabella, stato);
        if (stato != QLatin1String("Esiste Libera")) {
            // A folder that cannot be made is told in words the person can
            // act on, and the print stops there.
            QString motivo;
            if (!fw::platform::creaCartella(Tabella.databaseName(), &motivo))
                throw TTabellaNonScritta{Tabella.filePath(), motivo};
            if (Testa) CreaTestatT();
            else CreaRigheT();
        }
    });
    // Either found free (and emptied by the search) or just created: empty.
    if (!Tabella.openExclusive())
        throw Tabella.busyError();

    if (!Testa) {
        // The line index is built once at the end rather than kept up to
        // date line by line.
        indiceRighe(false);
        // The lines: prepared once, run again with each batch of values.
        m_insLotto = ::prepara(Tabella, inserimentoRighe(RigheLotto));
        m_insRiga = ::prepara(Tabella, inserimentoRighe(1));
        m_lotto.reserve(3 * RigheLotto);
        return;
    }
    // One insert per page: prepared once, run with new values each time.
    m_insTesta = std::make_unique<fw::Query>(&Tabella.database(), &Tabella.transaction());
    m_insTesta->keepPrepared = true;
    m_insTesta->sql().setText(inserimento({QStringLiteral("NumeroPagina")}));
}

void TGenTabStForm::AggiungiPagina()
{
    ++Pagina;
    m_insTesta->paramByName(QStringLiteral("NumeroPagina")).setValue(Pagina);
    ScriviTabella(TestatT, [&] { m_insTesta->execSQL(); });
}

void TGenTabStForm::scrivi(const QString& Testo)
{
    ++Riga;
    m_lotto << QVariant(Pagina) << QVariant(double(Riga)) << QVariant(Testo.left(LarghezzaDescrizione));
    if (m_lotto.size() == 3 * RigheLotto) {
        ScriviTabella(RigheT, [&] { m_insLotto->execute(m_lotto); });
        m_lotto.clear();
    }
}

void TGenTabStForm::scaricaRighe()
{
    ScriviTabella(RigheT, [&] {
        for (qsizetype i = 0; i + 2 < m_lotto.size(); i += 3) m_insRiga->execute(m_lotto.mid(i, 3));
    });
    m_lotto.clear();
}

void TGenTabStForm::Annulla()
{
    m_lotto.clear();
    m_insLotto.reset();
    m_insRiga.reset();
    for (fw::platform::LocalTable* t : {&TestatT, &RigheT})
        if (t->active() && t->transaction().inTransaction()) t->transaction().rollbackRetaining();
    // A stopped print leaves the tables empty; an index the disk has no room
    // for is made again by the next print.
    if (RigheT.active()) {
        try {
            indiceRighe(true);
        } catch (const TTabellaNonScritta&) {
        }
    }
}

void TGenTabStForm::Elimina()
{
    try {
        Annulla();
    } catch (...) {
        // The tables go whole below.
    }
    rimuovi();
}

void TGenTabStForm::rimuovi()
{
    m_lotto.clear();
    m_insTesta.reset();
    m_insLotto.reset();
    m_insRiga.reset();
    for (fw::platform::LocalTable* t : {&TestatT, &RigheT}) {
        try {
            if (t->active() && t->transaction().inTransaction()) t->transaction().rollback();
        } catch (const fw::DbError&) {
        }
        t->deleteTable();
    }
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
        QString vuota = Intestazione[3];
        for (QChar& c : vuota)
            if (c != QLatin1Char('|')) c = QLatin1Char(' ');
        for (int i = 0; i < m; ++i) scrivi(vuota);
    }
    if (L - Riga > 1 && r > 1) {
        scrivi(Intestazione[4]);
        scrivi(QStringLiteral("Pagina N° ") + QString::number(Pagina));
    }
    scaricaRighe();
    ScriviTabella(TestatT, [&] { TestatT.transaction().commitRetaining(); });
    ScriviTabella(RigheT, [&] { RigheT.transaction().commitRetaining(); });
    m_insLotto.reset();
    m_insRiga.reset();
    indiceRighe(true);
}

void TGenTabStForm::indiceRighe(bool Attivo)
{
    try {
        RigheT.database().executeImmediate(
            QStringLiteral("ALTER INDEX IRIGHET ") + (Attivo ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")),
            &RigheT.transaction());
        RigheT.transaction().commitRetaining();
    } catch (const fw::DbError& e) {
        // A table without the index (not made here) is written as it is;
        // one the disk has no room for is not.
        if (e.systemError() != 0)
            throw TTabellaNonScritta{RigheT.filePath(), fw::platform::motivoDb(e)};
    }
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
        if (c.Campo < 0 || c.Campo >= Dati.fieldCount()) continue;
        fw::Field* f = Dati.field(c.Campo);
        const int w = std::max(c.Larghezza, int(f->displayLabel().size()));
        const bool tot = Opzioni.ControlloSuTotali && Opzioni.ControlloSuTotali(c.Campo);
        totali = totali || tot;
        colonne.push_back({f, w, Opzioni.TipoRaggruppamento ? Opzioni.TipoRaggruppamento(c.Campo) : 0, tot});
        AggiungiCella(testata, f->fieldName().left(w).leftJustified(w));
    }
    const QString trattini(testata.size(), QLatin1Char('-'));
    std::unique_ptr<TGenTabStForm> tab;
    try {
        tab = std::make_unique<TGenTabStForm>(DirLavoro, Ditta, Opzioni.NumeraPagine,
                                              std::array<QString, 5>{Titolo, Note, QString(), testata, trattini});
    } catch (const TTabellaNonScritta& e) {
        // The tables cannot be made: told, nothing to print.
        fw::ui::Messages::error(MessaggioTabellaNonScritta(e.File, e.Motivo));
        return nullptr;
    }
    std::vector<fw::DecimalSum> somme(colonne.size());

    // The values come from the forward cursor when there is one: same
    // fields, same order, so each column reads field Campo->index() of it.
    const std::unique_ptr<fw::Query> avanti = LetturaInAvanti(Dati);
    fw::DataSet& fonte = avanti ? *avanti : Dati;
    std::vector<fw::Field*> valori;
    for (const Colonna& c : colonne) valori.push_back(fonte.field(c.Campo->index()));

    const fw::Bookmark posizione = avanti ? fw::Bookmark() : Dati.bookmark();
    auto ripristina = [&] {
        if (avanti) return;
        if (!posizione.isNull() && Dati.bookmarkValid(posizione)) Dati.gotoBookmark(posizione);
        Dati.enableControls();
    };
    if (!avanti) Dati.disableControls();
    bool annullato = false;
    try {
        fw::ui::Avanzamento avanzamento(QStringLiteral("Preparazione della stampa in corso..."),
                                        std::max<qint64>(ContaRighe(Dati), 0));
        qint64 n = 0;
        for (fonte.first(); !fonte.eof(); fonte.next()) {
            if (!avanzamento.passo(++n)) {
                annullato = true;
                break;
            }
            std::vector<QStringList> memoRighe(colonne.size());
            int righe = 1;
            if (Opzioni.MemoEstesi)
                for (size_t i = 0; i < colonne.size(); ++i)
                    if (memo(colonne[i].Campo)) {
                        memoRighe[i] = righeMemo(valori[i]->asString(), colonne[i].Larghezza);
                        righe = std::max<int>(righe, int(memoRighe[i].size()));
                    }
            QString riga = QStringLiteral("|");
            for (size_t i = 0; i < colonne.size(); ++i) {
                const Colonna& c = colonne[i];
                const fw::Field* v = valori[i];
                QString cella;
                // A number is the figure the answer view shows, from its own digits.
                if (virgolaMobile(c.Campo) && (c.Tipo == 1 || c.Tipo == 2))
                    cella = AllineaDestra(TIBFQuerForm::TestoCifre(*c.Campo, v->value(), c.Tipo), c.Larghezza);
                else if (virgolaMobile(c.Campo))
                    cella = TIBFQuerForm::TestoCifre(*c.Campo, v->value(), 0).left(c.Larghezza);
                else if (memo(c.Campo) && Opzioni.MemoEstesi)
                    cella = memoRighe[i].value(0);
                else
                    cella = SostituisciACapo(v->asString()).left(c.Larghezza);
                AggiungiCella(riga, cella.leftJustified(c.Larghezza));
                if (totali && c.Totale && TIBFQuerForm::Sommabile(*c.Campo)) somme[i].add(v->value());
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
        if (!annullato && totali) {
            tab->AggiungiRiga(trattini);
            QString riga = QStringLiteral("|");
            for (size_t i = 0; i < colonne.size(); ++i) {
                const Colonna& c = colonne[i];
                const bool importo = virgolaMobile(c.Campo) && (c.Tipo == 1 || c.Tipo == 2);
                const QString totale = TIBFQuerForm::TestoTotale(*c.Campo, somme[i], c.Tipo);
                const QString cella = importo ? AllineaDestra(totale, c.Larghezza) : totale.left(c.Larghezza);
                AggiungiCella(riga, cella.leftJustified(c.Larghezza));
            }
            tab->AggiungiRiga(riga);
        }
        if (!annullato) tab->TerminaUltimaPagina();
    } catch (const TTabellaNonScritta& e) {
        // A full disk half-way: nothing is printed and no table stays behind.
        tab->Elimina();
        ripristina();
        fw::ui::Messages::error(MessaggioTabellaNonScritta(e.File, e.Motivo));
        return nullptr;
    } catch (...) {
        // Half the lines must not stay behind for the next reader.
        try {
            tab->Annulla();
        } catch (...) {
        }
        ripristina();
        throw;
    }
    ripristina();
    if (annullato) {
        tab->Annulla();
        return nullptr;
    }
    return tab;
}
