// One job of the list print engine: opening, options, callback, calls.
#include "querytool/print/L6.h"
#include "fw/platform/Win1252.h"
#include "fw/ui/Messages.h"
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// ansiCorto cuts to this many characters before converting. Variable values, project file names
// and the preview and file-dialog names go through it, while field values and titles go through
// ansi whole.
constexpr qsizetype LimiteTesto = 255;   // values of variables and project file names
// The highest engine language code that apriJob tries when it falls back. setLanguage's values run
// one above the engine's codes, so it accepts 0 to UltimaLingua + 1.
constexpr int32_t UltimaLingua = 41;

// The QByteArray is a temporary, so each constData pointer handed to the engine lives only until
// the end of the full expression that makes the call.
QByteArray ansi(const QString& Testo) { return fw::toWin1252(Testo); }
QByteArray ansiCorto(const QString& Testo) { return fw::toWin1252(Testo.left(LimiteTesto)); }

// One row of the table that smista scans. Preimpostato is loaded into the notification's result
// before any handler runs.
struct CodiceEvento {
    int32_t Codice;
    TEventoL6 Evento;
    intptr_t Preimpostato;
};

// Callback codes, the event each raises and the value it answers unless the handler changes it.
constexpr CodiceEvento CodiciEventi[] = {
    {0, TEventoL6::DrawUserobj, 0},          {1, TEventoL6::EditUserobj, 0},
    {10, TEventoL6::TableLine, 0},           {11, TEventoL6::TableField, 0},
    {12, TEventoL6::ExtFct, 0},              {20, TEventoL6::Object, 0},
    {21, TEventoL6::Page, 0},                {22, TEventoL6::Project, 0},
    {23, TEventoL6::GroupBegin, 2},          {24, TEventoL6::GroupEnd, 0},
    {25, TEventoL6::GroupLine, 2},           {30, TEventoL6::HelpCallback, 0},
    {31, TEventoL6::EnableMenu, 0},          {32, TEventoL6::ModifyMenu, 0},
    {33, TEventoL6::SelectMenu, 0},          {34, TEventoL6::GetViewerButtonState, 0},
    {35, TEventoL6::VarHelpText, 0},         {37, TEventoL6::NtfyProgress, 0},
    {38, TEventoL6::ViewerButtonClicked, 0}, {39, TEventoL6::DlgExprVarBtn, 0},
    {40, TEventoL6::HostPrinter, 0},         {1000, TEventoL6::FailsFilter, 0},
};

// Used by the table-colouring logic to tell the person when an event or the colouring mode is
// switched for them.
void avviso(const QString& Testo) { fw::ui::Messages::show(Testo, QStringLiteral("Warning"), fw::ui::Icon::Warning); }

} // namespace

// ---- TPrvAppearance ----

void TPrvAppearance::imposta(int& Campo, int Valore, int32_t Opzione, bool Passa)
{
    // Values below -1 and calls made with no open job are ignored. Passa decides whether the
    // engine hears of it: setZoom(0) stores 0 but sends nothing, and setLeft(-1) stores -1 but
    // sends nothing.
    if (Valore < -1 || m_job < 0) return;
    Campo = Valore;
    if (Passa) m_owner.LlSetOption(Opzione, Valore);
}

void TPrvAppearance::setZoom(int v) { imposta(m_zoom, v, cm32l6::OPTION_PRVZOOM_PERC, v > 0); }
void TPrvAppearance::setLeft(int v) { imposta(m_left, v, cm32l6::OPTION_PRVRECT_LEFT, v > -1); }
void TPrvAppearance::setTop(int v) { imposta(m_top, v, cm32l6::OPTION_PRVRECT_TOP, v > -1); }
void TPrvAppearance::setWidth(int v) { imposta(m_width, v, cm32l6::OPTION_PRVRECT_WIDTH, v > 0); }
void TPrvAppearance::setHeight(int v) { imposta(m_height, v, cm32l6::OPTION_PRVRECT_HEIGHT, v > 0); }

// ---- Job ----

TL6_::TL6_(QObject*)
{
    // funzione yields null for an export it cannot find, and every caller below checks for that
    // before calling.
    m_lib.load(QStringLiteral("CM32L6.DLL"));
    apriJob(cm32l6::LANGUAGE_DEFAULT);
    // When no language opens even after the fallback, the error is shown and properties are not
    // pushed. Every later call then meets aperto() false or a BAD_JOB answer.
    if (!aperto()) {
        fw::ui::Messages::show(MessaggioLinguaPredefinita(), QStringLiteral("Error"), fw::ui::Icon::Error);
        return;
    }
    // False skips Supervisor, UnitSystem, CompressStorage, DebugMode and the option-held events on
    // the first open.
    applicaProprieta(false);
}

TL6_::~TL6_()
{
    // Closing here ends the engine's use of the this pointer registered as callback parameter, so
    // Notifica is no longer routed to a freed object.
    chiudiJob();
}

void TL6_::apriJob(int32_t Lingua)
{
    auto apri = funzione<cm32l6::TLlJobOpen>("LlJobOpen");
    int32_t usata = Lingua;
    // A missing LlJobOpen export leaves BAD_JOB, and the fallback loop below is skipped.
    m_job = apri ? apri(Lingua) : cm32l6::BAD_JOB;
    // The language asked for is missing: the first one that opens (a
    // language without its file answers -101 and the search goes on).
    if (apri && m_job == cm32l6::BAD_JOB)
        for (int32_t l = 0; l <= UltimaLingua; ++l) {
            // If no language opens, m_job keeps the answer from the last code tried, which
            // ControllaJob later checks against NO_LANGUAGE.
            m_job = apri(l);
            usata = l;
            if (m_job >= 0) break;
        }
    // Appearance gets the job even when opening failed, so its setters refuse while m_job is
    // negative.
    Appearance.setJob(m_job);
    if (!aperto()) return;
    // Stored one above the engine code. A fallback that opens code 3 gives m_language 4, which
    // setLanguage(4) turns back into apriJob(3).
    m_language = usata + 1;
    // The static Notifica receives this pointer as UserData and uses it to reach the instance.
    LlSetOption(cm32l6::OPTION_CALLBACKPARAMETER, reinterpret_cast<intptr_t>(this));
    if (auto f = funzione<cm32l6::TLlSetNotificationCallback>("LlSetNotificationCallback")) f(m_job, &TL6_::Notifica);
}

void TL6_::chiudiJob()
{
    // Only a job that opened is closed. m_job is then set to -1 in every case, so aperto() turns
    // false.
    if (aperto())
        if (auto f = funzione<cm32l6::TLlJobClose>("LlJobClose")) f(m_job);
    m_job = -1;
    Appearance.setJob(m_job);
}

bool TL6_::ControllaJob() const
{
    if (aperto()) return true;
    // NO_LANGUAGE gets the language message, and any other failure gets the generic job message.
    fw::ui::Messages::show(m_job == cm32l6::NO_LANGUAGE ? MessaggioLingua() : MessaggioJob(), QStringLiteral("Error"),
                           fw::ui::Icon::Error);
    return false;
}

void TL6_::setLanguage(int Valore)
{
    // Out of range is ignored and the current job stays. For example, setLanguage(5) closes the
    // job and opens engine code 4.
    if (Valore < 0 || Valore > UltimaLingua + 1) return;
    chiudiJob();
    apriJob(Valore - 1);
    if (!ControllaJob()) return;
    // A fresh job has none of the earlier options, so all of them, including the Tutte-only ones,
    // are sent again.
    applicaProprieta(true);
}

void TL6_::applicaProprieta(bool Tutte)
{
    // A copy, because the setters write into m_p while they run. setStorageSystem(0) clears
    // m_p.CompressStorage and setTableColoringMode(0) clears event flags, but the values saved
    // before those calls are still the ones reapplied. StorageSystem is set before CompressStorage
    // because compression holds only when StorageSystem is 1.
    const Proprieta p = m_p;
    setOnlyOneTable(p.OnlyOneTable);
    setTableColoringMode(p.TableColoringMode);
    if (Tutte) {
        setSupervisor(p.Supervisor);
        setUnitSystem(p.UnitSystem);
    }
    setTabStops(p.TabStops);
    setHelpAvailable(p.HelpAvailable);
    setSortVariables(p.SortVariables);
    setSupportPageBreak(p.SupportPageBreak);
    setShowPredefVars(p.ShowPredefVars);
    setUseHostprinter(p.UseHostprinter);
    setTabRepresentationCode(p.TabRepresentationCode);
    setAddVarsToFields(p.AddVarsToFields);
    setMultipleTableLines(p.MultipleTableLines);
    setConvertCRLF(p.ConvertCRLF);
    setWizFileNew(p.WizFileNew);
    setRetRepresentationCode(p.RetRepresentationCode);
    setStorageSystem(p.StorageSystem);
    if (Tutte) setCompressStorage(p.CompressStorage);
    setNoParameterCheck(p.NoParameterCheck);
    setNoNoTableCheck(p.NoNoTableCheck);
    setSpaceOptimization(p.SpaceOptimization);
    setRealTime(p.RealTime);
    setAutoMultipage(p.AutoMultipage);
    setUseBarcodeSizes(p.UseBarcodeSizes);
    setVarsCaseSensitive(p.VarsCaseSensitive);
    setDelayTableHeader(p.DelayTableHeader);
    setOfnDialogExplorer(p.OfnDialogExplorer);
    setEMFResolution(p.EMFResolution);
    setCreateInfo(p.CreateInfo);
    setXlatVarNames(p.XlatVarNames);
    setNewExpressions(p.NewExpressions);
    // Written straight into m_p because setDialogBoxMode, called next, sends both through
    // modalitaDialoghi in one call.
    m_p.Buttons3D = p.Buttons3D;
    m_p.ButtonsWithBitmaps = p.ButtonsWithBitmaps;
    setDialogBoxMode(p.DialogBoxMode);
    if (Tutte) {
        // A new job does not carry the enabled events that live in engine options or in the
        // callback mask, so each one still flagged as enabled is sent again.
        setDebugMode(p.DebugMode);
        // The events that live in options.
        for (TEventoL6 e : {TEventoL6::Page, TEventoL6::Project, TEventoL6::Object, TEventoL6::HelpCallback,
                            TEventoL6::HostPrinter, TEventoL6::DlgExprVarBtn})
            if (EventoAbilitato(e)) setEventoAbilitato(e, true);
    }
}

// ---- Properties ----

void TL6_::opzione(bool& Campo, bool Valore, int32_t Opzione)
{
    // The field is kept even without a job, so applicaProprieta can send it once a job opens.
    Campo = Valore;
    if (aperto()) LlSetOption(Opzione, Valore ? 1 : 0);
}

void TL6_::opzione(int& Campo, int Valore, int32_t Opzione)
{
    Campo = Valore;
    if (aperto()) LlSetOption(Opzione, Valore);
}

void TL6_::setTableColoringMode(int v)
{
    if (v < 0 || v > 2) return;
    // The flags are cleared directly rather than through setEventoAbilitato. That setter would
    // switch the mode back to 1 for TableField and TableLine.
    if (v == 0 && (EventoAbilitato(TEventoL6::TableField) || EventoAbilitato(TEventoL6::TableLine))) {
        avviso(QStringLiteral("TableColoringMode is 0: the TableField and TableLine events are turned off."));
        m_abilitati[size_t(TEventoL6::TableField)] = false;
        m_abilitati[size_t(TEventoL6::TableLine)] = false;
    }
    opzione(m_p.TableColoringMode, v, cm32l6::OPTION_TABLE_COLORING);
}

void TL6_::setUnitSystem(int v)
{
    m_p.UnitSystem = v;
    // Mapping: UnitSystem 1 sends 0, and any other value sends 1.
    if (aperto()) LlSetOption(cm32l6::OPTION_UNITSYSTEM_BUFFER, v == 1 ? 0 : 1);
}

void TL6_::setStorageSystem(int v)
{
    opzione(m_p.StorageSystem, v, cm32l6::OPTION_STORAGESYSTEM);
    // StorageSystem 0 also forces compression off, both in m_p and in the engine.
    if (v == 0) setCompressStorage(false);
}

void TL6_::setCompressStorage(bool v)
{
    // Compression holds only with StorageSystem 1. setCompressStorage(true) under StorageSystem 2
    // stores and sends false.
    opzione(m_p.CompressStorage, v && m_p.StorageSystem == 1, cm32l6::OPTION_COMPRESSSTORAGE);
}

void TL6_::setEMFResolution(int v)
{
    m_p.EMFResolution = v;
    if (!aperto()) return;
    LlSetOption(cm32l6::OPTION_EMFRESOLUTION, v);
    // Read back so the property holds what the engine actually kept, not what was asked.
    m_p.EMFResolution = int(LlGetOption(cm32l6::OPTION_EMFRESOLUTION));
}

void TL6_::setNewExpressions(int v)
{
    if (v < 0 || v > 2) return;
    m_p.NewExpressions = v;
    if (!aperto()) return;
    // 1 sets only NEWEXPRESSIONS and 2 sets only EXTENDEDEVALUATION. Only 0 writes both options,
    // clearing them.
    if (v == 1) LlSetOption(cm32l6::OPTION_NEWEXPRESSIONS, 1);
    else if (v == 2) LlSetOption(cm32l6::OPTION_EXTENDEDEVALUATION, 1);
    else {
        LlSetOption(cm32l6::OPTION_NEWEXPRESSIONS, 0);
        LlSetOption(cm32l6::OPTION_EXTENDEDEVALUATION, 0);
    }
}

void TL6_::modalitaDialoghi()
{
    // Modes 0 to 9 go out as 1 to 10 with flags OR'd in. Mode 2 with Buttons3D on and bitmaps off
    // sends 3 | DLG_3D | DLG_NOBITMAPS. The call takes no job, so it runs even with none open.
    uint32_t m = uint32_t(m_p.DialogBoxMode + 1);
    if (m_p.Buttons3D) m |= cm32l6::DLG_3D;
    if (!m_p.ButtonsWithBitmaps) m |= cm32l6::DLG_NOBITMAPS;
    if (auto f = funzione<cm32l6::TLlSetDlgboxMode>("LlSetDlgboxMode")) f(m);
}

void TL6_::setDialogBoxMode(int v)
{
    if (v < 0 || v > 9) return;
    m_p.DialogBoxMode = v;
    modalitaDialoghi();
}

void TL6_::setButtons3D(bool v)
{
    m_p.Buttons3D = v;
    modalitaDialoghi();
}

void TL6_::setButtonsWithBitmaps(bool v)
{
    m_p.ButtonsWithBitmaps = v;
    modalitaDialoghi();
}

void TL6_::setDebugMode(bool v)
{
    m_p.DebugMode = v;
    // LlSetDebug takes no job handle, so debug mode is sent even when no job is open.
    if (auto f = funzione<cm32l6::TLlSetDebug>("LlSetDebug")) f(v ? 1 : 0);
}

// ---- Events ----

void TL6_::mascheraNotifiche(intptr_t Bit, bool Abilita)
{
    if (!aperto()) return;
    // Read, then write, so that only Bit changes and the other mask bits stay as the engine had
    // them.
    const intptr_t m = LlGetOption(cm32l6::OPTION_CALLBACKMASK);
    LlSetOption(cm32l6::OPTION_CALLBACKMASK, Abilita ? (m | Bit) : (m & ~Bit));
}

void TL6_::setEventoAbilitato(TEventoL6 Evento, bool Abilita)
{
    switch (Evento) {
    case TEventoL6::Page: mascheraNotifiche(cm32l6::CB_PAGE, Abilita); break;
    case TEventoL6::Project: mascheraNotifiche(cm32l6::CB_PROJECT, Abilita); break;
    case TEventoL6::Object: mascheraNotifiche(cm32l6::CB_OBJECT, Abilita); break;
    case TEventoL6::HelpCallback: mascheraNotifiche(cm32l6::CB_HELP, Abilita); break;
    case TEventoL6::HostPrinter:
        if (aperto()) LlSetOption(cm32l6::OPTION_USEHOSTPRINTER, Abilita ? 1 : 0);
        break;
    case TEventoL6::DlgExprVarBtn:
        if (aperto()) LlSetOption(cm32l6::OPTION_EXPRSEPREPRESENTATIONCODE_BUTTON, Abilita ? 1 : 0);
        break;
    case TEventoL6::TableField:
        // TableField switches the colouring to 1 without a warning, while TableLine warns first.
        // Both need a colouring mode other than 0 to fire.
        if (Abilita && m_p.TableColoringMode == 0) setTableColoringMode(1);
        break;
    case TEventoL6::TableLine:
        if (Abilita && m_p.TableColoringMode == 0) {
            avviso(QStringLiteral("The TableColoringMode property will be set to UserDefined."));
            setTableColoringMode(1);
        }
        break;
    default: break;
    }
    // Recorded whether or not a job is open, so applicaProprieta and smista see the wish.
    m_abilitati[size_t(Evento)] = Abilita;
}

intptr_t TL6_::Notifica(int32_t Codice, intptr_t Parametro, intptr_t UserData)
{
    // UserData is the pointer set through OPTION_CALLBACKPARAMETER in apriJob. A null one answers
    // 0.
    auto* componente = reinterpret_cast<TL6_*>(UserData);
    return componente ? componente->smista(Codice, Parametro) : 0;
}

intptr_t TL6_::smista(int32_t Codice, intptr_t Parametro)
{
    // Linear scan. A code missing from CodiciEventi answers 0 and reaches no handler.
    for (const CodiceEvento& c : CodiciEventi) {
        if (c.Codice != Codice) continue;
        // The result starts at the table's default. Code 23 (GroupBegin) answers 2 unless the
        // handler writes another value.
        TNotificaL6 n{Parametro, c.Preimpostato, QString()};
        const size_t i = size_t(c.Evento);
        // A handler runs only when its event is both enabled and set. Otherwise the default result
        // goes back.
        if (m_abilitati[i] && m_gestori[i]) m_gestori[i](*this, n);
        if (c.Evento != TEventoL6::VarHelpText) return n.Risultato;
        // The converted text is kept in a member so the pointer handed to the engine stays valid
        // after return, until the next VarHelpText notification replaces it.
        m_testoAiuto = ansi(n.Testo);
        return reinterpret_cast<intptr_t>(m_testoAiuto.constData());
    }
    return 0;
}

// ---- Engine calls ----

int32_t TL6_::LlSetOption(int32_t Opzione, intptr_t Valore)
{
    auto f = funzione<cm32l6::TLlSetOption>("LlSetOption");
    // A missing export answers BAD_JOB, the same as a failed job, and LlGetOption answers 0
    // instead.
    return f ? f(m_job, Opzione, Valore) : cm32l6::BAD_JOB;
}

intptr_t TL6_::LlGetOption(int32_t Opzione)
{
    auto f = funzione<cm32l6::TLlGetOption>("LlGetOption");
    return f ? f(m_job, Opzione) : 0;
}

int32_t TL6_::LlDefineVariableStart()
{
    auto f = funzione<cm32l6::TLlDefineVariableStart>("LlDefineVariableStart");
    return f ? f(m_job) : cm32l6::BAD_JOB;
}

int32_t TL6_::LlDefineFieldStart()
{
    auto f = funzione<cm32l6::TLlDefineFieldStart>("LlDefineFieldStart");
    return f ? f(m_job) : cm32l6::BAD_JOB;
}

int32_t TL6_::LlDefineVariableExt(const QString& Nome, const QString& Valore, int32_t Tipo)
{
    auto f = funzione<cm32l6::TLlDefineVariableExt>("LlDefineVariableExt");
    // The value is cut to LimiteTesto characters, while the name is passed whole.
    return f ? f(m_job, ansi(Nome).constData(), ansiCorto(Valore).constData(), Tipo, 0) : cm32l6::BAD_JOB;
}

int32_t TL6_::LlDefineFieldExt(const QString& Nome, const QString& Valore, int32_t Tipo)
{
    auto f = funzione<cm32l6::TLlDefineFieldExt>("LlDefineFieldExt");
    // Unlike variables, field values go through uncut.
    return f ? f(m_job, ansi(Nome).constData(), ansi(Valore).constData(), Tipo, 0) : cm32l6::BAD_JOB;
}

int32_t TL6_::LlPrintWithBoxStart(int32_t TipoProgetto, const QString& File, int32_t Destinazione, int32_t TipoBox,
                                  intptr_t Finestra, const QString& Titolo)
{
    auto f = funzione<cm32l6::TLlPrintWithBoxStart>("LlPrintWithBoxStart");
    return f ? f(m_job, TipoProgetto, ansiCorto(File).constData(), Destinazione, TipoBox, Finestra,
                 ansi(Titolo).constData())
             : cm32l6::BAD_JOB;
}

int32_t TL6_::LlPrintSetOption(int32_t Opzione, int32_t Valore)
{
    auto f = funzione<cm32l6::TLlPrintSetOption>("LlPrintSetOption");
    return f ? f(m_job, Opzione, Valore) : cm32l6::BAD_JOB;
}

int32_t TL6_::LlPrintOptionsDialog(intptr_t Finestra, const QString& Testo)
{
    auto f = funzione<cm32l6::TLlPrintOptionsDialog>("LlPrintOptionsDialog");
    return f ? f(m_job, Finestra, ansi(Testo).constData()) : cm32l6::BAD_JOB;
}

int32_t TL6_::LlPrint()
{
    auto f = funzione<cm32l6::TLlPrint>("LlPrint");
    return f ? f(m_job) : cm32l6::BAD_JOB;
}

int32_t TL6_::LlPrintFields()
{
    auto f = funzione<cm32l6::TLlPrintFields>("LlPrintFields");
    return f ? f(m_job) : cm32l6::BAD_JOB;
}

int32_t TL6_::LlPrintFieldsEnd()
{
    auto f = funzione<cm32l6::TLlPrintFieldsEnd>("LlPrintFieldsEnd");
    return f ? f(m_job) : cm32l6::BAD_JOB;
}

int32_t TL6_::LlPrintSetBoxText(const QString& Testo, int Percentuale)
{
    auto f = funzione<cm32l6::TLlPrintSetBoxText>("LlPrintSetBoxText");
    // The percentage is held to 0–100, so 150 is sent as 100 and -5 as 0.
    return f ? f(m_job, ansi(Testo).constData(), std::clamp(Percentuale, 0, 100)) : cm32l6::BAD_JOB;
}

int32_t TL6_::LlPrintEnd(int32_t Pagine)
{
    auto f = funzione<cm32l6::TLlPrintEnd>("LlPrintEnd");
    return f ? f(m_job, Pagine) : cm32l6::BAD_JOB;
}

int32_t TL6_::LlPreviewDisplay(const QString& File, const QString& Percorso, intptr_t Finestra)
{
    auto f = funzione<cm32l6::TLlPreviewDisplay>("LlPreviewDisplay");
    return f ? f(m_job, ansiCorto(File).constData(), ansi(Percorso).constData(), Finestra) : cm32l6::BAD_JOB;
}

int32_t TL6_::LlPreviewDeleteFiles(const QString& File, const QString& Percorso)
{
    auto f = funzione<cm32l6::TLlPreviewDeleteFiles>("LlPreviewDeleteFiles");
    return f ? f(m_job, ansiCorto(File).constData(), ansi(Percorso).constData()) : cm32l6::BAD_JOB;
}

int32_t TL6_::LlSelectFileDlgTitleEx(intptr_t Finestra, int32_t TipoProgetto, QString& File)
{
    auto f = funzione<cm32l6::TLlSelectFileDlgTitleEx>("LlSelectFileDlgTitleEx");
    if (!f) return cm32l6::BAD_JOB;
    // A zero-filled buffer of the engine's file size, preloaded with the current name so the
    // dialog can start from it.
    std::vector<char> buffer(size_t(cm32l6::FILE_BUFFER), '\0');
    const QByteArray iniziale = ansiCorto(File);
    std::memcpy(buffer.data(), iniziale.constData(), size_t(iniziale.size()));
    const int32_t r = f(m_job, Finestra, TipoProgetto, buffer.data());
    // The last byte is forced to zero so strlen stops inside the buffer even if the engine filled
    // it to the end.
    buffer.back() = '\0';
    // File changes only when the dialog answers 0. Any other answer, such as a cancel, leaves the
    // caller's name as it was.
    if (r == 0) File = fw::fromWin1252(buffer.data(), int(std::strlen(buffer.data())));
    return r;
}

int32_t TL6_::LlDefineLayout(intptr_t Finestra, const QString& Titolo, int32_t TipoProgetto, const QString& File)
{
    auto f = funzione<cm32l6::TLlDefineLayout>("LlDefineLayout");
    return f ? f(m_job, Finestra, ansi(Titolo).constData(), TipoProgetto, ansiCorto(File).constData())
             : cm32l6::BAD_JOB;
}

QString TL6_::LlGetErrortext(int32_t Codice)
{
    // Optional: an engine without it gives no text, and the caller says what it knows.
    using TLlGetErrortext = int32_t (*)(int32_t error, char* buffer, uint32_t size);
    // Looked up by its own pointer type because the export may be absent.
    auto f = funzione<TLlGetErrortext>("LlGetErrortext");
    if (!f) return QString();
    std::vector<char> buffer(1024, '\0');
    // A missing export or a negative answer both give an empty string, and the caller's own
    // message stands.
    if (f(Codice, buffer.data(), uint32_t(buffer.size())) < 0) return QString();
    buffer.back() = '\0';
    return fw::fromWin1252(buffer.data(), int(std::strlen(buffer.data()))).trimmed();
}

int32_t TL6_::Design(intptr_t UserData, intptr_t Finestra, const QString& Titolo, int32_t TipoProgetto,
                     const QString& File, bool SelezionaFile)
{
    // Order: optional file choice, whose nonzero answer is returned at once. Then the variable
    // list is opened and filled, then the field list, each by its handler with true. Only then is
    // the layout designer called with DESIGN_FLAGS on the chosen file.
    QString file = File;
    if (SelezionaFile) {
        const int32_t r = LlSelectFileDlgTitleEx(Finestra, TipoProgetto | cm32l6::SELECT_FILE_FLAGS, file);
        if (r != 0) return r;
    }
    LlDefineVariableStart();
    // DefineVariables and DefineFields are not in CodiciEventi, so they fire only here and not
    // through smista.
    if (EventoAbilitato(TEventoL6::DefineVariables) && OnDefineVariables) OnDefineVariables(*this, UserData, true);
    LlDefineFieldStart();
    if (EventoAbilitato(TEventoL6::DefineFields) && OnDefineFields) OnDefineFields(*this, UserData, true);
    return LlDefineLayout(Finestra, Titolo, TipoProgetto | cm32l6::DESIGN_FLAGS, file);
}
