// How tests set up the host stand-in of Win32 and read back what the program
// did with it. One process-wide state: the program under test is
// single-threaded and so are the tests.
#ifndef TELLWICK_WIN32_STAND_IN_CONTROL_H
#define TELLWICK_WIN32_STAND_IN_CONTROL_H

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "win32_stand_in.h"

// A registry value as Windows keeps it: text of type REG_SZ and its kin is
// stored as UTF-16, here as the host's wchar_t.
struct StandInValue {
    DWORD type;
    std::string bytes;
};

// A value of a text type holding `text` and its terminating zero.
StandInValue RegistryText(const std::wstring &text, DWORD type = REG_SZ);

struct StandInLibrary {
    std::map<std::string, FARPROC> exports;
};

struct StandInFile {
    std::string bytes;
    // Another program's handle on the file: the access it was opened with
    // (0: there is none) and the sharing it allows.
    DWORD heldAccess = 0;
    DWORD heldShare = 0;
    size_t readFailsAt = std::string::npos; // a read at or past this offset fails
};

// What the user does while the dialog is shown, step by step.
struct StandInDialogStep {
    enum Kind {
        OkButton,     // a click on OK
        Enter,        // the Enter key: the default button's command
        CancelButton, // a click on Cancel
        Escape,       // the Escape key
        CloseCommand, // the caption's close button, Close on the system menu, Alt+F4
        Pick,         // picks entry `entry` in the opened list
        OtherCommand, // a notification from the list that no user action stands for
    };
    Kind kind;
    int entry;
};

struct StandInMessageBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
    bool dialogVisible;
};

struct Win32StandIn {
    // Set up by tests.
    std::map<std::pair<HKEY, std::string>, std::map<std::string, StandInValue>> registry;
    std::map<std::string, StandInLibrary> libraries; // by the exact path given to the loader
    // KERNEL32's loader calls of Windows 8 and later, as ResetStandIn lists
    // them; a test erases those an older Windows lacks.
    StandInLibrary kernel32;
    bool setDefaultDllDirectoriesFails = false;
    bool addDllDirectoryFails = false;
    std::map<std::string, StandInFile> files;
    std::wstring modulePath = L"C:\\Program Files\\Tellwick\\TellwickPalmInstall.exe";
    bool modulePathFails = false;
    // The folders that exist, by long path without a separator at its end,
    // each with its short (8.3) path: itself where its volume keeps no short
    // names.
    std::map<std::wstring, std::wstring> folders;
    // The ANSI code page: 1252, 932 or 65001, converted as code_pages.cpp
    // says.
    UINT codePage = 1252;

    bool dialogCannotBeCreated = false;
    std::vector<StandInDialogStep> dialogSteps;
    int addStringFailsAt = -1; // the CB_ADDSTRING call (counted from 0) that fails
    LRESULT addStringFailure = CB_ERRSPACE;
    bool setCurSelFails = false;
    bool getCurSelFails = false;
    bool getLbTextLenFails = false;
    bool getLbTextFails = false;
    std::vector<std::string> extraListEntries; // put in the list after filling, as if added

    // Recorded while the program runs.
    std::vector<std::string> events;
    std::vector<StandInMessageBox> messageBoxes;
    std::vector<DWORD> querySizesOnEntry; // RegQueryValueExW's size value as passed
    std::vector<std::string> listEntries; // the dialog's list as it was when it ended
    int listSelection = CB_ERR;
    bool dialogShown = false;
    int openKeys = 0;
    int openLibraries = 0;
    int openFiles = 0;
    int readFileCalls = 0;
    DWORD smallestReadRequest = 0;
};

extern Win32StandIn StandIn;

// Back to a machine with nothing on it: no registry values, no libraries, no
// files, no folders, code page 1252, no last error, nothing recorded.
void ResetStandIn();

// A wide text as UTF-8, as events and tests spell it.
std::string Utf8(const std::wstring &text);

template <typename Function>
FARPROC StandInExport(Function function)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

#endif
