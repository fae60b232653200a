// The query form: creation, activation, closing and its settings.
#include "querytool/form/IBLquery.h"
#include "querytool/form/Catene.h"
#include "querytool/engine/LetturaInAvanti.h"
#include "querytool/engine/TabelleAppoggio.h"
#include "foundation/MemDS.h"
#include "foundation/TabX.h"
#include "fw/db/Database.h"
#include "fw/db/Query.h"
#include "fw/db/Table.h"
#include "fw/db/Transaction.h"
#include "fw/platform/IniFile.h"
#include "fw/platform/Paths.h"
#include "fw/ui/Messages.h"

namespace {

// Returns true when the person confirms with OK.
bool chiede(const QString& Testo)
{
    return fw::ui::Messages::askOkCancel(Testo);
}

// Sets a flag for a scope, cleared on every way out.
struct Occupa {
    bool& flag;
    // prima holds the value found on entry. A nested Occupa therefore restores true, and only the
    // outermost one clears the flag.
    bool prima;
    explicit Occupa(bool& f) : flag(f), prima(f) { flag = true; }
    ~Occupa() { flag = prima; }
};

} // namespace

TIBLQueryForm::TIBLQueryForm(QObject*, int Utente_, fw::Database* Database_, const QString& Ditta_,
                             const QString& DirLavoro_, const QString& DirBin_, fw::Table* Tabella)
    : Ditta(Ditta_), DirLavoro(DirLavoro_), DirBin(DirBin_), Utente(Utente_), Database(Database_)
{
    TabellaSorgente = Tabella;
    NomeTabellaPrincipale = Tabella ? Tabella->tableName() : QString();
    const QString lavoro = fw::platform::toLocalPath(DirLavoro);
    NomeIntTmp = QStringLiteral("INTTMP");
    // The answer's scratch name comes from CartellaAppoggio with no name given, while the
    // appearance and one-row names pass their own names.
    NomeRispTmp = CartellaAppoggio(lavoro);
    NomeAspRTmp = CartellaAppoggio(lavoro, QStringLiteral("ASPRTMP"));
    NomeRecTmp = CartellaAppoggio(lavoro, QStringLiteral("RECTMP"));
    NomeRigheT = lavoro + QStringLiteral("/STAMPE/TEXT/RIGHET");
    NomeTestaT = lavoro + QStringLiteral("/STAMPE/TEXT/TESTATT");

    // The answer query is created on the form's own transaction, which is set up as a snapshot
    // first. Every read of the answer then sees one state of the database.
    Transazione = std::make_unique<fw::Transaction>(Database);
    ImpostaIstantanea(*Transazione);
    TabRispTmp = std::make_unique<fw::Query>(Database, Transazione.get());

    TabIntTmp = std::make_unique<TMemoryData>();
    DefinisciTabIntTmp(*TabIntTmp);
    // Rows are added and markers changed only by the form itself.
    TabIntTmp->beforeInsert = [this](fw::DataSet&) {
        // Outside ModificaRighe any insert aborts, so the grid can never add definition rows.
        if (!Occupato) throw fw::AbortError();
    };
    TabIntTmp->beforeEdit = [this](fw::DataSet& ds) {
        if (Occupato) return;
        const int m = ds.fieldByName(QStringLiteral("Mostra"))->asInteger();
        // A person may edit only rows whose Mostra value passes Mostra::campo; editing any other
        // row aborts. The form's own edits skip this check.
        if (!Mostra::campo(m)) throw fw::AbortError();
    };
    TabRecTmp = std::make_unique<TMemoryData>();
    TabRecTmp->fieldDefs() = {CampoDef("NomeCampo", fw::FieldType::String, 27), CampoDef("Dato", fw::FieldType::String, 100)};
    TabAspRTmp = std::make_unique<TMemoryData>();
    CreaTabAspRTmp();
    TabAspRTmp->open();

    Motore = std::make_unique<TIBFQuerForm>(this, Utente, Database, TabIntTmp.get(), Tabella, DirLavoro, DirBin,
                                            Ditta, 0);
    // The engine calls this back. A stored appearance is restored only in history mode, and only
    // when one compatible with the current key exists.
    Motore->ApplicaAspettoStorico = [this] {
        if (ModalitaStorico && EsisteAspettoCompatibile(ChiaveC1(), ChiaveC2()))
            RecuperaAspettodaStorico(ChiaveC1(), ChiaveC2());
    };

    // One row per field of the main table, every field shown.
    TabIntTmp->open();
    // The rows are written under ModificaRighe because an insert would otherwise abort. With no
    // table the field list is empty, and the definition starts with no rows.
    ModificaRighe([&] {
        TRigheDefinizione righe;
        const fw::FieldDefs campi = Tabella ? Tabella->fieldDefs() : fw::FieldDefs();
        for (const fw::FieldDef& f : campi)
            righe << TRigaDefinizione{NumeroSuccessivo(righe), f.name, Mostra::Visibile, QString()};
        ScriviRighe(*TabIntTmp, righe);
        TabIntTmp->SortByFields(QStringLiteral("Numero"), false, false);
        TabIntTmp->first();
    });
    // These columns are made read-only only after filling. ModificaRighe later lifts exactly the
    // columns marked read-only, so the form can still change them.
    for (const char* n : {"Numero", "Nome", "Mostra"}) TabIntTmp->fieldByName(QLatin1String(n))->readOnly = true;
    TabIntTmp->fieldByName(QStringLiteral("Numero"))->visible = false;
    TabIntTmp->fieldByName(QStringLiteral("Mostra"))->setDisplayLabel(QStringLiteral("M"));
    TabIntTmp->fieldByName(QStringLiteral("Mostra"))->displayWidth = 1;
    TabIntTmp->fieldByName(QStringLiteral("Condizione"))->displayWidth = 32;

    FontStampa = QFont(QStringLiteral("Arial"), 9);
    InstallaCatene(*this);

    // A user gets a parameter store of its own, seeded with the archive and temp-directory
    // parameters. From then on SalvaParametro and CaricaParametro use the store instead of the
    // settings file, until FormClose drops it.
    if (Utente != 0) {
        auto tabX = std::make_unique<TTabXForm>(nullptr, 0);
        tabX->SetUserPerNum(Utente);
        const QString u = QString::number(Utente);
        tabX->Inserisci(QStringLiteral("QDL"), QStringLiteral("Archivio"), QString(),
                        tabX->CaricaParametro(QStringLiteral("Archivio")), QString(), QString(), QString(), QString(), u);
        tabX->Inserisci(QStringLiteral("QDL"), QStringLiteral("TempDir"), QString(),
                        tabX->CaricaParametro(QStringLiteral("Directory tabelle temporanee")), QString(), QString(),
                        QString(), QString(), u);
        m_tabX = std::move(tabX);
        PTabX = m_tabX.get();
        PossiedeTabX = true;
    }
}

TIBLQueryForm::~TIBLQueryForm()
{
    // FormClose closes the definition rows and drops the parameter store before the answer is
    // released.
    FormClose();
    // The answer goes before its transaction.
    TabRispTmp.reset();
    // The answer only reads, so an open transaction is rolled back rather than committed.
    if (Transazione && Transazione->active()) Transazione->rollback();
}

void TIBLQueryForm::ModificaRighe(const std::function<void()>& f)
{
    // Occupato stays set for the whole call, including the final post, so the insert and edit
    // guards let the form's own changes through.
    Occupa o(Occupato);
    TabIntTmp->checkBrowseMode();
    // Numero, Nome and Mostra are read-only for the person, not for the form.
    QList<fw::Field*> protetti;
    for (fw::Field* c : TabIntTmp->fields())
        if (c->readOnly) protetti << c;
    for (fw::Field* c : protetti) c->readOnly = false;
    // Ripristina marks the columns read-only again on every way out, even when f throws.
    struct Ripristina {
        QList<fw::Field*>& campi;
        ~Ripristina()
        {
            for (fw::Field* c : campi) c->readOnly = true;
        }
    } ripristina{protetti};
    f();
    // f may leave the current row in edit or insert; it is posted here so no change is left
    // pending when the views redraw.
    if (TabIntTmp->state() == fw::DataSetState::Edit || TabIntTmp->state() == fw::DataSetState::Insert)
        TabIntTmp->post();
    ridisegna();
}

void TIBLQueryForm::ridisegna()
{
    if (OnCambiamento) OnCambiamento();
}

void TIBLQueryForm::FormActivate()
{
    // The window may be activated many times; these steps belong to the opening.
    if (m_attivato) return;
    // The flag is set before the steps run, so an activation that happens during them does
    // nothing.
    m_attivato = true;
    ridisegna();
    if (ModalitaStorico) CheckArchiviStorico();
    // A preset condition is written only when a row with that Numero exists; locate also makes it
    // the current row.
    if (RigaPreimpostata > 0 && !CondizionePreimpostata.isEmpty()
        && TabIntTmp->locate(QStringLiteral("Numero"), RigaPreimpostata))
        scriviCondizione(CondizionePreimpostata);
    if (SoloRisposta) VRVisualizza();
    // The answer view, and then the one-row view, are set up only when the run succeeds.
    if (EseguiAdAttivazione && EseguiQuery()) {
        SettaFormRisposta();
        if (UnRecordAdApertura) MostraUnRecord(true);
    }
}

bool TIBLQueryForm::ButtonChiudiClick()
{
    Occupa o(Occupato);
    // The grid's controls are disabled while closing; Riabilita enables them again on every
    // return, including the early false.
    TabIntTmp->disableControls();
    struct Riabilita {
        TMemoryData& t;
        ~Riabilita() { t.enableControls(); }
    } riabilita{*TabIntTmp};

    bool chiudi = true;
    // In history mode with a definition, a change is offered for storing. Without later queries
    // there is a single question. With later queries the person may first validate them or store
    // without validating.
    if (ModalitaStorico && !SoloRisposta) {
        if (ControllaInterrogazioneSalvata(ChiaveC1(), ChiaveC2())) {
            bool successiva = false;
            for (const TRigaDefinizione& r : LeggiRighe(*TabIntTmp))
                if (r.Mostra == Mostra::Catena && r.Nome == QLatin1String("QUERY SUCCESSIVA")) successiva = true;
            const QString aggiorna = QStringLiteral("Aggiornare lo storico interrogazioni?");
            if (!successiva) {
                if (chiede(aggiorna)) SalvaInterrogazioneSuStorico(ChiaveC1(), ChiaveC2());
            } else if (!chiede(QStringLiteral("La query è stata modificata; Effettuo il controllo di validazione delle query successive ?"))) {
                // Declining both questions stores nothing, but the form still closes.
                if (chiede(QStringLiteral("La query è stata modificata; Effettuo il salvataggio senza il controllo validazione delle query successive ?")))
                    SalvaInterrogazioneSuStorico(ChiaveC1(), ChiaveC2());
            } else {
                // A run that fails (after its message) validates nothing:
                // nothing is stored and the form stays open.
                if (!EseguiQuery()) return false;
                // Stored only once the check lets the change through: a
                // refused change restores the stored query, which must still
                // be the one the following queries were built on.
                const bool aggiornare = chiede(aggiorna);
                chiudi = ValidazioneNuovaRisposta();
                if (aggiornare && chiudi) SalvaInterrogazioneSuStorico(ChiaveC1(), ChiaveC2());
            }
        }
    } else if (ModalitaStorico && SoloRisposta) {
        SalvaAspetto();
        if (ControllaAspettoSalvato(ChiaveC1(), ChiaveC2()) && chiede(QStringLiteral("Aggiornare lo storico aspetto?")))
            SalvaAspettoSuStorico(ChiaveC1(), ChiaveC2());
    }
    // Above chain level 0 a form that would close steps back to the previous query instead,
    // without asking, and stays open.
    if (chiudi && ModalitaStorico && LivelloCatena > 0) {
        // A following query steps back to the one before it.
        if (PassaAQueryPrecedente) PassaAQueryPrecedente(false);
        chiudi = false;
    }
    return chiudi;
}

void TIBLQueryForm::FormClose()
{
    if (TabIntTmp) TabIntTmp->close();
    m_tabX.reset();
    PTabX = nullptr;
    PossiedeTabX = false;
}

QString TIBLQueryForm::FileQuindal()
{
    // The settings file sits in the Windows folder and is shared by every company, one section per
    // Ditta.
    return fw::platform::windowsFolder() + QStringLiteral("/quindal.ini");
}

void TIBLQueryForm::SalvaParametro(const QString& Nome, const QString& Valore)
{
    if (PTabX) {
        // With a parameter store, the company comes from the store's GetDitta, not from Ditta.
        PTabX->ScriviParametroQuindal(PTabX->GetDitta(), Nome, Valore);
        return;
    }
    fw::platform::IniFile(FileQuindal()).writeString(Ditta, Nome, Valore);
}

QString TIBLQueryForm::CaricaParametro(const QString& Nome)
{
    if (PTabX) return PTabX->CaricaParametro(Nome);
    return fw::platform::IniFile(FileQuindal()).readString(Ditta, Nome, QString());
}

bool TIBLQueryForm::EseguiQuery()
{
    // Colonne is emptied so each new answer starts with base columns. colonneBase fills it only
    // after a successful run that leaves the answer open.
    Colonne.clear();
    // Each run sees the database as it is now, and keeps seeing it so until the next.
    if (!Motore->Clipboard) NuovaIstantanea(*Transazione);
    const bool ok = Motore->EseguiInterrogazione(LivelloCatena, *TabIntTmp, NomeTabellaPrincipale, *TabRispTmp, Union);
    if (ok && !Motore->Clipboard && TabRispTmp->active() && Colonne.isEmpty()) colonneBase();
    // Esecuzioni rises only for real successful runs, so it changes exactly when a new answer
    // exists.
    if (ok && !Motore->Clipboard) ++Esecuzioni;
    return ok;
}
