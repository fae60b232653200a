// The grid's search: the dialog road (F5), the timed search, the search
// itself on each kind of dataset, its cancel and the all-fields search.
#include "foundation/Editdat1.h"
#include "foundation/MemDS.h"
#include "foundation/grid/DGXGrid.h"
#include "foundation/grid/RDGXGrid.h"
#include "foundation/grid/RadioGroup.h"
#include "fw/db/Database.h"
#include "fw/db/DbError.h"
#include "fw/db/Query.h"
#include "fw/db/Statement.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/ui/Messages.h"
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>

namespace {
const QString kNonIndicizzato = QStringLiteral(
    "Attenzione: Non è possibile eseguire la ricerca su un campo non indicizzato di una tabella di grandi dimensioni");
}

// Gives the SQL expression for a field as nomeSQL returns it with an empty second argument; both
// the single-field search and each column of the all-fields search use it.
QString TDGXGrid::espressioneCampo(const QString& Campo) const { return nomeSQL(Campo, QString()); }

bool TDGXGrid::guardiaIndicizzato(const QString& Campo)
{
    // A search is let through on a small table, when m_ricF5Sempre is set, or when the field is
    // listed in CampiIndicizzati; otherwise the user is warned and false tells the caller to stop.
    if (TabellaPiccola || m_ricF5Sempre || CampoInElenco(Campo, CampiIndicizzati)) return true;
    fw::ui::Messages::information(kNonIndicizzato);
    return false;
}

// The columns of the answer of Testo, asked of the server without running
// it; none when the server refuses the text.
std::optional<QStringList> campiDelTesto(fw::Database* db, const QStringList& Testo)
{
    // No database gives the same empty answer as a refused text, so campoNelRisultato then answers
    // false.
    if (!db) return std::nullopt;
    try {
        if (!db->connected()) db->connect();
        fw::Transaction tr(db);
        // Runs in a read-only, read-committed, no-wait transaction, because it only needs the
        // statement prepared and never executed.
        tr.params() = QStringList{QStringLiteral("read"), QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                  QStringLiteral("nowait")};
        QStringList nomi;
        {
            // The inner block destroys the statement before the transaction is committed.
            fw::Statement st(db->handle(), tr.handle());
            st.prepare(fw::parseParams(Testo.join(QStringLiteral("\r\n")), nullptr), db->sqlDialect);
            // Names are upper-cased so that campoNelRisultato can match them against an
            // upper-cased Campo.
            for (const fw::FieldDef& d : st.outputDefs()) nomi << d.name.toUpper();
        }
        tr.commit();
        return nomi;
    } catch (const fw::DbError&) {
        return std::nullopt;
    }
}

// Whether Campo may go into ORDER BY of the query text Testo: a custom field,
// or a column of its answer.
bool TDGXGrid::campoNelRisultato(const QString& Campo, const QStringList& Testo)
{
    // Custom fields are accepted without asking the server, and the name is matched
    // case-insensitively.
    for (const QString& c : CampiPersonalizzati)
        if (c.compare(Campo, Qt::CaseInsensitive) == 0) return true;
    // Any other field costs a prepare on the data database at each check.
    const auto campi = campiDelTesto(databaseDati(), Testo);
    return campi && campi->contains(Campo.toUpper());
}

void TDGXGrid::avviaRicerca()
{
    if (OnInizioRicerca) OnInizioRicerca(this);
}

void TDGXGrid::fineRicerca()
{
    if (OnFineRicerca) OnFineRicerca(this);
}

void TDGXGrid::RicercaCampoCorrente()
{
    // Nothing happens without an active dataset or a field under the current column.
    if (!m_ds || !m_ds->active()) return;
    fw::Field* f = CampoColonna(ColonnaCorrente());
    if (!f) return;
    avviaRicerca();
    // For TipoTabella 0 the indexed-field guard runs and the grid look is saved, to be restored
    // once the dialog closes.
    if (TipoTabella == 0 && !guardiaIndicizzato(f->fieldName())) return;
    if (TipoTabella == 0) SalvaAspettoGriglia();
    // The upper-cased name is what FiltraRecord looks up and what the order and custom-field
    // checks compare against.
    m_campoRicerca = f->fieldName().toUpper();
    m_espressioneRicerca = espressioneCampo(m_campoRicerca);
    const TClasseCampo classe = ClasseCampoRicerca(f->dataType());
    const QString titolo = m_colonne[ColonnaCorrente()].Titolo;

    TRDGXGridForm dlg(this);
    // m_dialogo points at this stack dialog only while it runs and is reset below, so handlers
    // test it before use.
    m_dialogo = &dlg;
    m_gestoriTesto = true;
    if (TipoTabella == 0) dlg.EditGenerica->setEnabled(true);
    CaricaPosizioneFinestra(dlg);
    if (TipoTabella == 0) {
        if (classe == TClasseCampo::Numerico) {
            // Numeric fields get two choices only, so a saved choice 2 falls back to 0 while 0 or
            // 1 is kept.
            const int prima = dlg.EditTipoRicerca->ItemIndex();
            dlg.EditTipoRicerca->SetItems({QStringLiteral(">="), QStringLiteral("LIKE %%")}, 2);
            dlg.EditTipoRicerca->SetItemIndex(prima == 2 ? 0 : prima);
        } else if (classe == TClasseCampo::Data) {
            // For dates the first date edit takes the text edit's place and width, keeping its own
            // height.
            const QRect r = dlg.EditStringa->geometry();
            dlg.EditData1->setGeometry(r.left(), r.top(), r.width(), dlg.EditData1->height());
            dlg.EditStringa->hide();
            dlg.EditData1->show();
            dlg.EditData2->show();
            dlg.Label2->show();
            dlg.Label1->setText(QStringLiteral("Inserisci una data compresa tra:"));
            dlg.EditData1->setFocus();
            // The grid filters the date edits' keys as it does for EditStringa.
            dlg.EditData1->installEventFilter(this);
            dlg.EditData2->installEventFilter(this);
            dlg.EditTipoRicerca->hide();
        } else if (classe == TClasseCampo::Blob) {
            dlg.EditUpper->setEnabled(false);
        }
    }
    dlg.setFont(font());
    dlg.setWindowTitle(QStringLiteral("Ricerca su ") + titolo);
    // Typing restarts the search timer; the connection is kept so the all-fields mode can
    // disconnect it.
    m_connTesto = connect(dlg.EditStringa, &QLineEdit::textChanged, this, [this] { protetto(&TDGXGrid::riavviaTimerRicerca); });
    dlg.EditStringa->installEventFilter(this);
    connect(dlg.ButtonAggRete, &QToolButton::clicked, this, [this] { protetto(&TDGXGrid::riavviaTimerRicerca); });
    connect(dlg.ButtonEsegui, &QToolButton::clicked, this, [this] { protetto(&TDGXGrid::RicercaTuttiICampi); });
    connect(dlg.EditGenerica, &QCheckBox::clicked, this, [this] { protetto(&TDGXGrid::cambiaRicercaTuttiICampi); });

    eseguiDialogo(dlg);

    // Stopping the timer keeps a pending search from firing after the dialog is gone; the last
    // choices are saved for later searches and for FiltraRecord.
    m_timer->stop();
    SalvaPosizioneFinestra(dlg);
    m_testoRicerca = dlg.EditStringa->text();
    m_upper = dlg.EditUpper->isChecked();
    m_tipoRicerca = dlg.EditTipoRicerca->ItemIndex();
    m_dialogo = nullptr;
    fineRicerca();
    if (TipoTabella == 0) {
        // For TipoTabella 0 the search field is forgotten and the look saved before the dialog is
        // restored.
        m_campoRicerca.clear();
        CaricaAspettoGriglia();
    }
}

void TDGXGrid::riavviaTimerRicerca()
{
    // With m_timerRic each change restarts the interval, so a burst of typing leads to a single
    // wait; without it every change searches at once.
    if (m_timerRic) {
        m_timer->stop();
        m_timer->start();
    } else {
        EseguiRicerca();
    }
}

bool TDGXGrid::tastoRicerca(QKeyEvent* k)
{
    // Enter searches, closes the dialog as accepted and fires the end hook.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        EseguiRicerca();
        if (m_dialogo) m_dialogo->done(QDialog::Accepted);
        fineRicerca();
        return true;
    }
    // Escape drops a pending search and rejects the dialog; for TipoTabella 0 the query returns to
    // SQLIniziale, otherwise only a memory dataset loses its filter.
    if (k->key() == Qt::Key_Escape) {
        m_timer->stop();
        if (m_dialogo) m_dialogo->done(QDialog::Rejected);
        if (TipoTabella == 0) ripristinaQuery();
        else if (m_mem) m_mem->SetFiltered(false);
        return true;
    }
    if (k->text() == QLatin1String("'")) {
        // Search texts never hold a quote: the acute accent stands for it.
        if (auto* e = qobject_cast<QLineEdit*>(m_dialogo ? m_dialogo->focusWidget() : nullptr)) e->insert(QStringLiteral("\u00B4"));
        else if (m_dialogo) m_dialogo->EditStringa->insert(QStringLiteral("\u00B4"));
        // Returning true swallows the typed quote, so only the accent reaches the edit.
        return true;
    }
    // Every other key goes on to the edit.
    return false;
}

void TDGXGrid::cambiaRicercaTuttiICampi()
{
    TRDGXGridForm* d = m_dialogo;
    if (!d) return;
    const bool generica = d->EditGenerica->isChecked();
    // In all-fields mode the per-field choices are disabled and only the Esegui button starts the
    // search, so typing no longer searches.
    for (QWidget* w : {static_cast<QWidget*>(d->EditTipoRicerca), static_cast<QWidget*>(d->EditUpper),
                       static_cast<QWidget*>(d->ButtonAggRete), static_cast<QWidget*>(d->EditOrdinamento)})
        w->setEnabled(!generica);
    d->ButtonEsegui->setEnabled(generica);
    if (generica) {
        d->EditStringa->show();
        d->EditData1->hide();
        disconnect(m_connTesto);
        m_gestoriTesto = false;
        // The per-field title is kept so switching back can restore it.
        m_captionTenuta = d->windowTitle();
        d->setWindowTitle(QStringLiteral("Ricerca su TUTTI i campi"));
    } else {
        d->setWindowTitle(m_captionTenuta);
        // Back to the search on the field: its typing handlers and, for a date, its date edit.
        m_connTesto = connect(d->EditStringa, &QLineEdit::textChanged, this, [this] { protetto(&TDGXGrid::riavviaTimerRicerca); });
        m_gestoriTesto = true;
        // Uses the field set by RicercaCampoCorrente to decide whether the date edit must come
        // back.
        fw::Field* f = m_ds ? m_ds->findField(m_campoRicerca) : nullptr;
        if (f && TipoTabella == 0 && ClasseCampoRicerca(f->dataType()) == TClasseCampo::Data) {
            d->EditStringa->hide();
            d->EditData1->show();
        }
    }
}

void TDGXGrid::riapriQuery(const QStringList& Testo, const QString& CampoOrdine)
{
    m_campoOrdineRicerca = CampoOrdine;
    // The order text is kept only with an order field; an empty CampoOrdine leaves both empty.
    m_testoOrdineRicerca = CampoOrdine.isEmpty() ? QStringList() : Testo;
    // The SQL lines are replaced while the query is closed, then it reopens on the new text.
    m_query->close();
    m_query->sql().setLines(Testo);
    m_ordineAggiunto.clear();
    m_query->open();
}

void TDGXGrid::ripristinaQuery()
{
    if (!m_query) return;
    // The search condition is cleared so nothing still refers to the cancelled search.
    m_condizione.clear();
    riapriQuery(SQLIniziale);
}

void TDGXGrid::EseguiRicerca()
{
    // Stopping the timer first keeps a pending tick from running the same search again.
    m_timer->stop();
    if (!m_ds) return;
    // While the dialog is open its current values win; otherwise the values saved when it closed
    // are used.
    if (m_dialogo) {
        m_testoRicerca = m_dialogo->EditStringa->text();
        m_upper = m_dialogo->EditUpper->isChecked();
        m_tipoRicerca = m_dialogo->EditTipoRicerca->ItemIndex();
        m_tipoOrdinamento = m_dialogo->EditOrdinamento->ItemIndex();
        m_data1 = m_dialogo->EditData1->text();
        m_data2 = m_dialogo->EditData2->text();
    }
    if (m_query) {
        // A field missing from the query, or an inactive query, is searched as text and not as a
        // date-time.
        fw::Field* f = m_query->active() ? m_query->findField(m_campoRicerca) : nullptr;
        TRichiestaRicerca r;
        r.SQLIniziale = SQLIniziale;
        r.Espressione = m_espressioneRicerca;
        r.Classe = f ? ClasseCampoRicerca(f->dataType()) : TClasseCampo::Testo;
        r.DataOra = f && f->dataType() == fw::FieldType::DateTime;
        r.Testo = m_testoRicerca;
        r.Upper = m_upper;
        r.TipoRicerca = m_tipoRicerca;
        r.TipoOrdinamento = m_tipoOrdinamento;
        r.Data1 = m_data1;
        r.Data2 = m_data2;
        r.Ordinamento = m_ordine;
        r.OrderBy = OrderBy;
        QStringList testoAttuale = SQLIniziale;
        // The lambda holds testoAttuale by reference, so it is only valid during ComponiRicerca;
        // fields are checked against SQLIniziale.
        r.CampoNelRisultato = [this, &testoAttuale](const QString& c) { return campoNelRisultato(c, testoAttuale); };
        const TRisultatoRicerca esito = ComponiRicerca(r);
        // When ComponiRicerca declines, the query is left as it was; it may also change the search
        // type.
        if (!esito.Esegui) return;
        m_tipoRicerca = esito.TipoRicerca;
        m_condizione = esito.Condizione;
        // Choices 1 and 2 reopen the query ordered by the search field.
        const bool ordinaRicerca = m_tipoOrdinamento == 1 || m_tipoOrdinamento == 2;
        riapriQuery(esito.Righe, ordinaRicerca ? m_campoRicerca : QString());
        return;
    }
    if (!m_ds->active()) return;
    if (m_table) {
        // While the flag is true FiltraRecord keeps the values just copied; the rollback clears it
        // on every return.
        const QScopedValueRollback<bool> inRicerca(m_filtroInRicerca, true);
        m_table->onFilterRecord = [this](fw::DataSet& d, bool& a) { FiltraRecord(d, a); };
        // Turning the filter off and on again makes the table re-run the filter with the new
        // values.
        m_table->setFiltered(false);
        m_table->setFiltered(true);
        // The table is reordered by the search field only when there is no user order, the field
        // is known and the table is not already ordered by it.
        if (m_ordine.Singolo.Campo.isEmpty() && m_ordine.Multi.isEmpty() && m_table->orderBy != m_campoRicerca
            && !m_campoRicerca.isEmpty()) {
            m_table->orderBy = m_campoRicerca;
            m_table->close();
            m_table->open();
        }
        m_table->first();
        CaricaAspettoGriglia();
        return;
    }
    if (m_mem) {
        // For a memory dataset, empty text just removes the filter.
        if (m_testoRicerca.isEmpty()) {
            m_mem->SetFiltered(false);
            return;
        }
        const QScopedValueRollback<bool> inRicerca(m_filtroInRicerca, true);
        m_mem->SetOnFilterRecord([this](fw::DataSet& d, bool& a) { FiltraRecord(d, a); });
        m_mem->SetFiltered(false);
        m_mem->SetFiltered(true);
        // Sorting happens only when the field exists there; the third argument is true only for
        // choice 2.
        if ((m_tipoOrdinamento == 1 || m_tipoOrdinamento == 2) && m_mem->findField(m_campoRicerca))
            m_mem->SortByFields(m_campoRicerca, true, m_tipoOrdinamento == 2);
        m_mem->first();
    }
}

void TDGXGrid::FiltraRecord(fw::DataSet& Dataset, bool& Accept)
{
    // During a search the choices were just copied from the dialog.
    if (m_dialogo && !m_filtroInRicerca) {
        m_testoRicerca = m_dialogo->EditStringa->text();
        m_upper = m_dialogo->EditUpper->isChecked();
        m_tipoRicerca = m_dialogo->EditTipoRicerca->ItemIndex();
    }
    // Records are rejected by default, so with no search field every record is left out.
    Accept = false;
    if (m_campoRicerca.isEmpty()) return;
    // Called for every record: the field and the compared text are kept between calls.
    fw::Field* f = m_filtro.indice >= 0 && m_filtro.indice < Dataset.fieldCount() ? Dataset.field(m_filtro.indice) : nullptr;
    // The cached field is refreshed when its index is out of range, the dataset or search field
    // changed, or the field at that index has another name.
    if (!f || m_filtro.dataset != &Dataset || m_filtro.campo != m_campoRicerca || f->fieldName() != m_filtro.nome) {
        f = Dataset.findField(m_campoRicerca);
        if (!f) return;
        m_filtro.dataset = &Dataset;
        m_filtro.campo = m_campoRicerca;
        m_filtro.indice = f->index();
        m_filtro.nome = f->fieldName();
    }
    // The compared text is rebuilt only when the text or the case flag changes.
    if (m_filtro.testo != m_testoRicerca || m_filtro.upper != m_upper) {
        m_filtro.testo = m_testoRicerca;
        m_filtro.upper = m_upper;
        m_filtro.T = m_upper ? m_testoRicerca.toUpper() : m_testoRicerca;
    }
    const QString S = m_upper ? f->asString().toUpper() : f->asString();
    const QString& T = m_filtro.T;
    // Choice 1 accepts a value containing T, choice 2 one starting with it, and any other a value
    // not below T by code units. For example, with T "ROSSI", "ROSSINI" passes all three while
    // "BIANCHI" fails the default. An empty T accepts every record.
    switch (m_tipoRicerca) {
    case 1: Accept = S.contains(T); break;
    case 2: Accept = S.startsWith(T); break;
    default: Accept = S.compare(T) >= 0; break;
    }
}

void TDGXGrid::AnnullaRicerca()
{
    if (!m_ds || !m_ds->active()) return;
    avviaRicerca();
    SalvaAspettoGriglia();
    // Each kind of dataset is undone in its own way: the query goes back to SQLIniziale, and a
    // table or memory dataset loses its filter.
    if (m_query) {
        ripristinaQuery();
    } else if (m_table) {
        m_table->setFiltered(false);
        CaricaAspettoGriglia();
    } else if (m_mem) {
        m_mem->SetFiltered(false);
    }
    fineRicerca();
}

void TDGXGrid::RicercaTuttiICampi()
{
    // Only an active query can be searched on all fields.
    if (!m_query || !m_query->active()) return;
    avviaRicerca();
    SalvaAspettoGriglia();
    // Takes the dialog's text while it is open, else the last saved text.
    const QString T = m_dialogo ? m_dialogo->EditStringa->text() : m_testoRicerca;
    QStringList campi;
    for (fw::Field* f : m_query->fields())
        if (!f->calculated()) campi << espressioneCampo(f->fieldName());
    m_condizione.clear();
    // The condition is cleared and the query reopens with no search order field.
    riapriQuery(ComponiRicercaTuttiICampi(SQLIniziale, campi, T));
}
