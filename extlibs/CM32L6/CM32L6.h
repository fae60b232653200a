#pragma once
// The list engine "CM32L6.DLL" (CM32L6.so beside the program), loaded by name.
//
// Every call returns a 32-bit integer (LlGetOption: the pointer-sized option
// value); negative values are failures.
// Texts are zero-terminated Windows-1252. Window arguments carry the caller's
// QWidget* (or 0) as an integer; option values, the callback parameter and
// its user data are pointer-sized so that a pointer fits in them.
//
// A print runs: define variables and fields, LlPrintWithBoxStart, LlPrint
// (first page), for each record define fields and call LlPrintFields while it
// answers cm32l6::PAGE_FULL, each time defining the variables again and
// calling LlPrint (next page); then LlPrintFieldsEnd while it answers
// cm32l6::PAGE_FULL, LlPrintEnd, LlPreviewDisplay, LlPreviewDeleteFiles.
#include <cstdint>

// Notification callback: code, parameter, user data (the value of option 7).
typedef intptr_t (*CM32L6_CALLBACK)(int32_t code, intptr_t parameter, intptr_t userData);

extern "C" {

// Job handle >= 0, or -1 when the language (-1 default, 0..41) is missing.
int32_t LlJobOpen(int32_t language);
int32_t LlJobClose(int32_t job);
int32_t LlSetOption(int32_t job, int32_t option, intptr_t value);
intptr_t LlGetOption(int32_t job, int32_t option);   // current value; 0 when never set
int32_t LlSetNotificationCallback(int32_t job, CM32L6_CALLBACK callback);
int32_t LlSetDlgboxMode(uint32_t modeAndFlags);
int32_t LlSetDebug(int32_t on);

int32_t LlDefineVariableStart(int32_t job);   // forgets the variables defined so far
int32_t LlDefineFieldStart(int32_t job);      // forgets the fields defined so far
// Defines (or redefines) a name with its value; type: one of cm32l6::TYPE_*.
int32_t LlDefineVariableExt(int32_t job, const char* name, const char* value, int32_t type, int32_t reserved);
int32_t LlDefineFieldExt(int32_t job, const char* name, const char* value, int32_t type, int32_t reserved);

// 0 = started; FILE_NOT_FOUND; another negative value = project unusable.
int32_t LlPrintWithBoxStart(int32_t job, int32_t projectType, const char* file, int32_t destination,
                            int32_t boxType, intptr_t window, const char* boxTitle);
int32_t LlPrintSetOption(int32_t job, int32_t option, int32_t value);
// 0 = go on; anything else = stop.
int32_t LlPrintOptionsDialog(int32_t job, intptr_t window, const char* text);
int32_t LlPrint(int32_t job);            // prints the page objects; after the first page, a new page
// 0 = the record's lines printed; PAGE_FULL = the page is full: nothing was
// printed, or (a memo longer than the rest of the page) what fits was, and
// the next call, after LlPrint, prints the rest.
int32_t LlPrintFields(int32_t job);
int32_t LlPrintFieldsEnd(int32_t job);   // 0, or PAGE_FULL when the end needs another page
int32_t LlPrintSetBoxText(int32_t job, const char* text, int32_t percent);
int32_t LlPrintEnd(int32_t job, int32_t pages);
int32_t LlPreviewDisplay(int32_t job, const char* file, const char* path, intptr_t window);
int32_t LlPreviewDeleteFiles(int32_t job, const char* file, const char* path);
// The text of a result code into buffer (size bytes, zero-terminated, cut to
// fit). For OUTPUT_FAILED: the last output failure of this process,
// "Impossibile scrivere <path>: <the system's reason>". 0, or BAD_PARAMETER.
int32_t LlGetErrortext(int32_t error, char* buffer, uint32_t size);
// 0 = a file was chosen into buffer (FILE_BUFFER bytes).
int32_t LlSelectFileDlgTitleEx(int32_t job, intptr_t window, int32_t projectType, char* buffer);
// 0 = the project was saved; CANCELLED = left unchanged.
int32_t LlDefineLayout(int32_t job, intptr_t window, const char* title, int32_t projectType, const char* file);

} // extern "C"

namespace cm32l6 {

// Results.
constexpr int32_t FILE_NOT_FOUND = -22;
constexpr int32_t BAD_PROJECT = -23;     // unreadable, or names something not defined
constexpr int32_t BAD_JOB = -1;
constexpr int32_t BAD_PARAMETER = -2;     // a missing name, an unsupported destination
constexpr int32_t NO_APPLICATION = -3;    // no Qt application with a GUI in the process
// The print's output folder or file could not be made or written (a file in
// the way, no rights, a full disk): answered by the call where it happened
// (LlPrintWithBoxStart, LlPrint, LlPrintFields, LlPrintFieldsEnd, LlPrintEnd,
// LlPreviewDisplay) and by every later call of that print; nothing written
// is kept. LlGetErrortext(OUTPUT_FAILED) tells the path and the reason.
constexpr int32_t OUTPUT_FAILED = -4;
constexpr int32_t CANCELLED = -99;
constexpr int32_t NO_LANGUAGE = -101;
constexpr int32_t PAGE_FULL = -998;
constexpr int32_t FILE_BUFFER = 257;

// Arguments.
constexpr int32_t LANGUAGE_DEFAULT = -1;
constexpr int32_t PROJECT_LIST = 2;
constexpr int32_t DESTINATION_PREVIEW = 512;
constexpr int32_t BOX_KIND = 2;
constexpr int32_t SELECT_FILE_FLAGS = 0x800F;   // or'ed with the project type
constexpr int32_t DESIGN_FLAGS = 0x7FFF;        // or'ed with the project type
constexpr int32_t PRINT_OPTION_COPIES = 0;
constexpr int32_t PRINT_OPTION_HIDE = -32768;

// Types of variables and fields. Number values are decimal texts ("1234.5");
// date values are the day number counted from 30/12/1899 as a decimal text,
// empty for no date.
constexpr int32_t TYPE_TEXT = 0x10000000;
constexpr int32_t TYPE_NUMBER = 0x08000000;
constexpr int32_t TYPE_DATE = 0x04000002;
constexpr int32_t TYPE_BOOLEAN = 0x02000000;

// Options (LlSetOption / LlGetOption).
enum : int32_t {
    OPTION_NEWEXPRESSIONS = 0,
    OPTION_ONLYONETABLE = 1,
    OPTION_TABLE_COLORING = 2,
    OPTION_SUPERVISOR = 3,
    OPTION_UNITSYSTEM_BUFFER = 4,
    OPTION_TABSTOPS = 5,
    OPTION_CALLBACKMASK = 6,
    OPTION_CALLBACKPARAMETER = 7,
    OPTION_HELPAVAILABLE = 8,
    OPTION_SORTVARIABLES = 9,
    OPTION_SUPPORTPAGEBREAK = 10,
    OPTION_SHOWPREDEFVARS = 11,
    OPTION_USEHOSTPRINTER = 13,
    OPTION_EXTENDEDEVALUATION = 14,
    OPTION_TABREPRESENTATIONCODE = 15,
    OPTION_ADDVARSTOFIELDS = 19,
    OPTION_MULTIPLETABLELINES = 20,
    OPTION_CONVERTCRLF = 21,
    OPTION_WIZ_FILENEW = 22,
    OPTION_RETREPRESENTATIONCODE = 23,
    OPTION_PRVZOOM_PERC = 25,
    OPTION_PRVRECT_LEFT = 26,
    OPTION_PRVRECT_TOP = 27,
    OPTION_PRVRECT_WIDTH = 28,
    OPTION_PRVRECT_HEIGHT = 29,
    OPTION_STORAGESYSTEM = 30,
    OPTION_COMPRESSSTORAGE = 31,
    OPTION_NOPARAMETERCHECK = 32,
    OPTION_NONOTABLECHECK = 33,
    OPTION_EXPRSEPREPRESENTATIONCODE_BUTTON = 39,
    OPTION_SPACEOPTIMIZATION = 40,
    OPTION_REALTIME = 41,
    OPTION_AUTOMULTIPAGE = 42,
    OPTION_USEBARCODESIZES = 43,
    OPTION_VARSCASESENSITIVE = 46,
    OPTION_DELAYTABLEHEADER = 47,
    OPTION_OFNDIALOG_EXPLORER = 48,
    OPTION_EMFRESOLUTION = 49,
    OPTION_SETCREATIONINFO = 50,
    OPTION_XLATVARNAMES = 51,
};

// Bits of OPTION_CALLBACKMASK.
constexpr intptr_t CB_PAGE = 0x40000000;
constexpr intptr_t CB_PROJECT = 0x20000000;
constexpr intptr_t CB_OBJECT = 0x10000000;
constexpr intptr_t CB_HELP = 0x08000000;

// Dialog flags of LlSetDlgboxMode (or'ed with the mode).
constexpr uint32_t DLG_3D = 0x8000;
constexpr uint32_t DLG_NOBITMAPS = 0x2000;

// Function pointers for callers that load the library by name.
using TLlJobOpen = int32_t (*)(int32_t language);
using TLlJobClose = int32_t (*)(int32_t job);
using TLlSetOption = int32_t (*)(int32_t job, int32_t option, intptr_t value);
using TLlGetOption = intptr_t (*)(int32_t job, int32_t option);
using TLlSetNotificationCallback = int32_t (*)(int32_t job, CM32L6_CALLBACK callback);
using TLlSetDlgboxMode = int32_t (*)(uint32_t modeAndFlags);
using TLlSetDebug = int32_t (*)(int32_t on);
using TLlDefineVariableStart = int32_t (*)(int32_t job);
using TLlDefineFieldStart = int32_t (*)(int32_t job);
using TLlDefineVariableExt = int32_t (*)(int32_t job, const char* name, const char* value, int32_t type,
                                         int32_t reserved);
using TLlDefineFieldExt = int32_t (*)(int32_t job, const char* name, const char* value, int32_t type,
                                      int32_t reserved);
using TLlPrintWithBoxStart = int32_t (*)(int32_t job, int32_t projectType, const char* file, int32_t destination,
                                         int32_t boxType, intptr_t window, const char* boxTitle);
using TLlPrintSetOption = int32_t (*)(int32_t job, int32_t option, int32_t value);
using TLlPrintOptionsDialog = int32_t (*)(int32_t job, intptr_t window, const char* text);
using TLlPrint = int32_t (*)(int32_t job);
using TLlPrintFields = int32_t (*)(int32_t job);
using TLlPrintFieldsEnd = int32_t (*)(int32_t job);
using TLlPrintSetBoxText = int32_t (*)(int32_t job, const char* text, int32_t percent);
using TLlPrintEnd = int32_t (*)(int32_t job, int32_t pages);
using TLlPreviewDisplay = int32_t (*)(int32_t job, const char* file, const char* path, intptr_t window);
using TLlPreviewDeleteFiles = int32_t (*)(int32_t job, const char* file, const char* path);
using TLlGetErrortext = int32_t (*)(int32_t error, char* buffer, uint32_t size);
using TLlSelectFileDlgTitleEx = int32_t (*)(int32_t job, intptr_t window, int32_t projectType, char* buffer);
using TLlDefineLayout = int32_t (*)(int32_t job, intptr_t window, const char* title, int32_t projectType,
                                    const char* file);

} // namespace cm32l6
