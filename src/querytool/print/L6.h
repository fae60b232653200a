#pragma once
// One job of the list print engine (CM32L6.DLL, loaded by name): the job
// opened with a language fallback, properties mapped onto engine options,
// the engine's notification callback routed to event handlers, and thin
// wrappers of the engine calls. A TL6_ lives for one print or one design run.
#include "CM32L6/CM32L6.h"
#include "fw/platform/Library.h"
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QObject;
class TL6_;

// Position and zoom of the engine's preview window.
class TPrvAppearance {
public:
    explicit TPrvAppearance(TL6_& Owner) : m_owner(Owner) {}
    int Zoom() const { return m_zoom; }
    int Left() const { return m_left; }
    int Top() const { return m_top; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void setZoom(int v);
    void setLeft(int v);
    void setTop(int v);
    void setWidth(int v);
    void setHeight(int v);
    void setJob(int32_t j) { m_job = j; }
    int32_t Job() const { return m_job; }

private:
    // Keeps the value while a job is open and passes it on when Passa.
    void imposta(int& Campo, int Valore, int32_t Opzione, bool Passa);
    TL6_& m_owner;
    int32_t m_job = -1;
    int m_zoom = 100, m_left = -1, m_top = -1, m_width = -1, m_height = -1;
};

// Events of the notification callback, then the two the design wrapper raises itself.
enum class TEventoL6 {
    DrawUserobj, EditUserobj, TableLine, TableField, ExtFct, Object, Page, Project, GroupBegin, GroupEnd,
    GroupLine, HelpCallback, EnableMenu, ModifyMenu, SelectMenu, GetViewerButtonState, VarHelpText,
    NtfyProgress, ViewerButtonClicked, DlgExprVarBtn, HostPrinter, FailsFilter,
    DefineVariables, DefineFields,
    Numero
};

// What a handler gets: the engine's parameter, the value it answers (preset
// per event) and, for VarHelpText, the text it answers.
struct TNotificaL6 {
    intptr_t Parametro = 0;
    intptr_t Risultato = 0;
    QString Testo;
};
using TGestoreL6 = std::function<void(TL6_& Sender, TNotificaL6& Notifica)>;
// DefineVariables / DefineFields: user data and the design flag.
using TDefinizioniL6 = std::function<void(TL6_& Sender, intptr_t UserData, bool IsDesignMode)>;

class TL6_ {
public:
    explicit TL6_(QObject* Owner = nullptr);
    ~TL6_();
    TL6_(const TL6_&) = delete;
    TL6_& operator=(const TL6_&) = delete;

    int32_t Job() const { return m_job; }
    int Language() const { return m_language; }
    void setLanguage(int Valore);          // reopens the job with that language, properties kept
    TPrvAppearance Appearance{*this};
    // Shows the box for a job that did not open; true when the job is usable.
    bool ControllaJob() const;

    // ---- Properties (each sets its engine option while a job is open) ----
    bool OnlyOneTable() const { return m_p.OnlyOneTable; }
    void setOnlyOneTable(bool v) { opzione(m_p.OnlyOneTable, v, cm32l6::OPTION_ONLYONETABLE); }
    int TableColoringMode() const { return m_p.TableColoringMode; }
    void setTableColoringMode(int v);
    bool Supervisor() const { return m_p.Supervisor; }
    void setSupervisor(bool v) { opzione(m_p.Supervisor, v, cm32l6::OPTION_SUPERVISOR); }
    int UnitSystem() const { return m_p.UnitSystem; }
    void setUnitSystem(int v);
    bool TabStops() const { return m_p.TabStops; }
    void setTabStops(bool v) { opzione(m_p.TabStops, v, cm32l6::OPTION_TABSTOPS); }
    bool HelpAvailable() const { return m_p.HelpAvailable; }
    void setHelpAvailable(bool v) { opzione(m_p.HelpAvailable, v, cm32l6::OPTION_HELPAVAILABLE); }
    bool SortVariables() const { return m_p.SortVariables; }
    void setSortVariables(bool v) { opzione(m_p.SortVariables, v, cm32l6::OPTION_SORTVARIABLES); }
    bool SupportPageBreak() const { return m_p.SupportPageBreak; }
    void setSupportPageBreak(bool v) { opzione(m_p.SupportPageBreak, v, cm32l6::OPTION_SUPPORTPAGEBREAK); }
    bool ShowPredefVars() const { return m_p.ShowPredefVars; }
    void setShowPredefVars(bool v) { opzione(m_p.ShowPredefVars, v, cm32l6::OPTION_SHOWPREDEFVARS); }
    bool UseHostprinter() const { return m_p.UseHostprinter; }
    void setUseHostprinter(bool v) { opzione(m_p.UseHostprinter, v, cm32l6::OPTION_USEHOSTPRINTER); }
    int TabRepresentationCode() const { return m_p.TabRepresentationCode; }
    void setTabRepresentationCode(int v) { opzione(m_p.TabRepresentationCode, v, cm32l6::OPTION_TABREPRESENTATIONCODE); }
    bool AddVarsToFields() const { return m_p.AddVarsToFields; }
    void setAddVarsToFields(bool v) { opzione(m_p.AddVarsToFields, v, cm32l6::OPTION_ADDVARSTOFIELDS); }
    bool MultipleTableLines() const { return m_p.MultipleTableLines; }
    void setMultipleTableLines(bool v) { opzione(m_p.MultipleTableLines, v, cm32l6::OPTION_MULTIPLETABLELINES); }
    bool ConvertCRLF() const { return m_p.ConvertCRLF; }
    void setConvertCRLF(bool v) { opzione(m_p.ConvertCRLF, v, cm32l6::OPTION_CONVERTCRLF); }
    bool WizFileNew() const { return m_p.WizFileNew; }
    void setWizFileNew(bool v) { opzione(m_p.WizFileNew, v, cm32l6::OPTION_WIZ_FILENEW); }
    int RetRepresentationCode() const { return m_p.RetRepresentationCode; }
    void setRetRepresentationCode(int v) { opzione(m_p.RetRepresentationCode, v, cm32l6::OPTION_RETREPRESENTATIONCODE); }
    int StorageSystem() const { return m_p.StorageSystem; }
    void setStorageSystem(int v);
    bool CompressStorage() const { return m_p.CompressStorage; }
    void setCompressStorage(bool v);
    bool NoParameterCheck() const { return m_p.NoParameterCheck; }
    void setNoParameterCheck(bool v) { opzione(m_p.NoParameterCheck, v, cm32l6::OPTION_NOPARAMETERCHECK); }
    bool NoNoTableCheck() const { return m_p.NoNoTableCheck; }
    void setNoNoTableCheck(bool v) { opzione(m_p.NoNoTableCheck, v, cm32l6::OPTION_NONOTABLECHECK); }
    bool SpaceOptimization() const { return m_p.SpaceOptimization; }
    void setSpaceOptimization(bool v) { opzione(m_p.SpaceOptimization, v, cm32l6::OPTION_SPACEOPTIMIZATION); }
    bool RealTime() const { return m_p.RealTime; }
    void setRealTime(bool v) { opzione(m_p.RealTime, v, cm32l6::OPTION_REALTIME); }
    bool AutoMultipage() const { return m_p.AutoMultipage; }
    void setAutoMultipage(bool v) { opzione(m_p.AutoMultipage, v, cm32l6::OPTION_AUTOMULTIPAGE); }
    bool UseBarcodeSizes() const { return m_p.UseBarcodeSizes; }
    void setUseBarcodeSizes(bool v) { opzione(m_p.UseBarcodeSizes, v, cm32l6::OPTION_USEBARCODESIZES); }
    bool VarsCaseSensitive() const { return m_p.VarsCaseSensitive; }
    void setVarsCaseSensitive(bool v) { opzione(m_p.VarsCaseSensitive, v, cm32l6::OPTION_VARSCASESENSITIVE); }
    bool DelayTableHeader() const { return m_p.DelayTableHeader; }
    void setDelayTableHeader(bool v) { opzione(m_p.DelayTableHeader, v, cm32l6::OPTION_DELAYTABLEHEADER); }
    bool OfnDialogExplorer() const { return m_p.OfnDialogExplorer; }
    void setOfnDialogExplorer(bool v) { opzione(m_p.OfnDialogExplorer, v, cm32l6::OPTION_OFNDIALOG_EXPLORER); }
    int EMFResolution() const { return m_p.EMFResolution; }
    void setEMFResolution(int v);
    bool CreateInfo() const { return m_p.CreateInfo; }
    void setCreateInfo(bool v) { opzione(m_p.CreateInfo, v, cm32l6::OPTION_SETCREATIONINFO); }
    bool XlatVarNames() const { return m_p.XlatVarNames; }
    void setXlatVarNames(bool v) { opzione(m_p.XlatVarNames, v, cm32l6::OPTION_XLATVARNAMES); }
    int NewExpressions() const { return m_p.NewExpressions; }
    void setNewExpressions(int v);
    int DialogBoxMode() const { return m_p.DialogBoxMode; }
    void setDialogBoxMode(int v);
    bool Buttons3D() const { return m_p.Buttons3D; }
    void setButtons3D(bool v);
    bool ButtonsWithBitmaps() const { return m_p.ButtonsWithBitmaps; }
    void setButtonsWithBitmaps(bool v);
    bool DebugMode() const { return m_p.DebugMode; }
    void setDebugMode(bool v);

    // ---- Events ----
    void setGestore(TEventoL6 Evento, TGestoreL6 Gestore) { m_gestori[size_t(Evento)] = std::move(Gestore); }
    bool EventoAbilitato(TEventoL6 Evento) const { return m_abilitati[size_t(Evento)]; }
    void setEventoAbilitato(TEventoL6 Evento, bool Abilita);
    TDefinizioniL6 OnDefineVariables, OnDefineFields;
    void setEnableDefineVariablesEvent(bool v) { setEventoAbilitato(TEventoL6::DefineVariables, v); }
    void setEnableDefineFieldsEvent(bool v) { setEventoAbilitato(TEventoL6::DefineFields, v); }
    // The engine's callback: code, parameter, user data = the component.
    static intptr_t Notifica(int32_t Codice, intptr_t Parametro, intptr_t UserData);

    // ---- Engine calls ----
    int32_t LlSetOption(int32_t Opzione, intptr_t Valore);
    intptr_t LlGetOption(int32_t Opzione);
    int32_t LlDefineVariableStart();
    int32_t LlDefineFieldStart();
    int32_t LlDefineVariableExt(const QString& Nome, const QString& Valore, int32_t Tipo);
    int32_t LlDefineFieldExt(const QString& Nome, const QString& Valore, int32_t Tipo);
    int32_t LlPrintWithBoxStart(int32_t TipoProgetto, const QString& File, int32_t Destinazione, int32_t TipoBox,
                                intptr_t Finestra, const QString& Titolo);
    int32_t LlPrintSetOption(int32_t Opzione, int32_t Valore);
    int32_t LlPrintOptionsDialog(intptr_t Finestra, const QString& Testo);
    int32_t LlPrint();
    int32_t LlPrintFields();
    int32_t LlPrintFieldsEnd();
    int32_t LlPrintSetBoxText(const QString& Testo, int Percentuale);   // the percentage is kept in 0..100
    int32_t LlPrintEnd(int32_t Pagine);
    int32_t LlPreviewDisplay(const QString& File, const QString& Percorso, intptr_t Finestra);
    int32_t LlPreviewDeleteFiles(const QString& File, const QString& Percorso);
    int32_t LlSelectFileDlgTitleEx(intptr_t Finestra, int32_t TipoProgetto, QString& File);
    int32_t LlDefineLayout(intptr_t Finestra, const QString& Titolo, int32_t TipoProgetto, const QString& File);
    // The engine's own words on a failure result (what could not be done,
    // where and why); empty when the engine has none to give.
    QString LlGetErrortext(int32_t Codice);
    // The designer on a project: optionally a file chosen first, then the
    // definitions (design flag on) and the engine's designer.
    int32_t Design(intptr_t UserData, intptr_t Finestra, const QString& Titolo, int32_t TipoProgetto,
                   const QString& File, bool SelezionaFile);

    // Messages of the job opening.
    static QString MessaggioLinguaPredefinita() { return QStringLiteral("Can't find the List & Label default language file."); }
    static QString MessaggioLingua() { return QStringLiteral("List & Label Language file not found."); }
    static QString MessaggioJob() { return QStringLiteral("Can't open the List & Label job."); }

private:
    struct Proprieta {
        bool OnlyOneTable = false;
        int TableColoringMode = 0;
        bool Supervisor = false;
        int UnitSystem = 0;
        bool TabStops = false;
        bool HelpAvailable = true, SortVariables = true, SupportPageBreak = false, ShowPredefVars = true;
        bool UseHostprinter = false;
        int TabRepresentationCode = 247;
        bool AddVarsToFields = false, MultipleTableLines = false, ConvertCRLF = false, WizFileNew = false;
        int RetRepresentationCode = 182;
        int StorageSystem = 1;
        bool CompressStorage = false;
        bool NoParameterCheck = false, NoNoTableCheck = false, SpaceOptimization = true, RealTime = false;
        bool AutoMultipage = true, UseBarcodeSizes = false, VarsCaseSensitive = true, DelayTableHeader = false;
        bool OfnDialogExplorer = true;
        int EMFResolution = 0;
        bool CreateInfo = true, XlatVarNames = true;
        int NewExpressions = 1;
        int DialogBoxMode = 8;
        bool Buttons3D = true, ButtonsWithBitmaps = false;
        bool DebugMode = false;
    };
    friend class TPrvAppearance;
    void apriJob(int32_t Lingua);          // -1: default, then every language in turn
    void chiudiJob();
    void applicaProprieta(bool Tutte);     // Tutte: also those with no constructor value
    void opzione(bool& Campo, bool Valore, int32_t Opzione);
    void opzione(int& Campo, int Valore, int32_t Opzione);
    void mascheraNotifiche(intptr_t Bit, bool Abilita);
    void modalitaDialoghi();
    intptr_t smista(int32_t Codice, intptr_t Parametro);
    bool aperto() const { return m_job >= 0; }
    template <class Fn> Fn funzione(const char* Nome) { return m_lib.loaded() ? m_lib.function<Fn>(Nome) : nullptr; }

    fw::platform::Library m_lib;
    int32_t m_job = -1;
    int m_language = 0;
    Proprieta m_p;
    std::array<TGestoreL6, size_t(TEventoL6::Numero)> m_gestori;
    std::array<bool, size_t(TEventoL6::Numero)> m_abilitati{};
    QByteArray m_testoAiuto;               // answer of VarHelpText, alive until the next one
};
