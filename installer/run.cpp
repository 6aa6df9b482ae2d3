// The program's run, from start-up to exit code: find Palm Desktop, load and
// bind its install library, let the user choose a handheld user, install the
// File Install List, release the library and report the outcome.
#include <cstring>

#include "installer/exact_ansi_directory.h"
#include "installer/installer.h"
#include "installer/palm_desktop_keys.h"
#include "installer/program_directory.h"
#include "platform/bind_entry.h"
#include "platform/dll_directories.h"
#include "user_selection/user_selection.h"

HMODULE InstAideModule;
char InstAidePath[InstAidePathSize];
char SelectedUserName[SelectedUserNameSize];

namespace {

const char InstAideFileName[] = "\\instaide.dll";

// Palm Desktop's directory as the registry holds it, with room for a zero
// after a value that fills the space the query gives it.
typedef wchar_t PalmDesktopDirectory[InstAidePathSize + 1];

// Reads the location's "Path" value into `directory`; false when the key or
// the value is absent or the value does not fit.
bool ReadPalmDesktopDirectory(HKEY root, const char *subKey, PalmDesktopDirectory &directory)
{
    HKEY key;
    if (RegOpenKeyExA(root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD type;
    DWORD size = InstAidePathSize * sizeof(wchar_t);
    LSTATUS result =
        RegQueryValueExW(key, L"Path", NULL, &type, reinterpret_cast<LPBYTE>(directory), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return false;
    size_t length = size / sizeof(wchar_t);
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) {
        // Data of any other type has always been taken byte for byte as the
        // directory's ANSI text, and only where it fit in InstAidePath. Bytes
        // that are no text in the code page name no directory.
        if (size > InstAidePathSize)
            return false;
        char bytes[InstAidePathSize];
        std::memcpy(bytes, directory, size);
        length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, size, directory,
                                     InstAidePathSize);
    }
    // A value stored without its zero ends with its data; what an earlier
    // query left behind it is not part of the directory.
    directory[length] = L'\0';
    return true;
}

// A drive with its root ("C:\") or a network share ("\\server\share"): a path
// that names the same place whatever the working directory is. A relative
// one would be looked for in this program's folder or the working directory,
// which may be a download folder holding anything.
bool IsFullPath(const wchar_t *path)
{
    if (IsPathSeparator(path[0]))
        return IsPathSeparator(path[1]);
    wchar_t drive = static_cast<wchar_t>(path[0] | 0x20);
    return drive >= L'a' && drive <= L'z' && path[1] == L':' && IsPathSeparator(path[2]);
}

// Where the run's DLLs come from is decided at its start: the system
// directory, joined by Palm Desktop's once the registry has named it; never
// this program's folder, the working directory or PATH, where a DLL loaded by
// bare name, by Windows for the first message box or by the install library
// while it runs, would otherwise be looked for.

// Returns AddDllDirectory where the newer order took effect; empty where
// only the older one is left.
AddDllDirectoryEntry TrustOnlySystemDirectory()
{
    SetDefaultDllDirectoriesEntry setDefaultDllDirectories =
        BindKernel32Entry<SetDefaultDllDirectoriesEntry>("SetDefaultDllDirectories");
    AddDllDirectoryEntry addDllDirectory =
        BindKernel32Entry<AddDllDirectoryEntry>("AddDllDirectory");
    if (setDefaultDllDirectories != NULL && addDllDirectory != NULL &&
        setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_USER_DIRS))
        return addDllDirectory;
    // The best older systems allow: the working directory is left out, though
    // this program's folder still comes first and PATH last.
    SetDllDirectoryWEntry setDllDirectoryW =
        BindKernel32Entry<SetDllDirectoryWEntry>("SetDllDirectoryW");
    if (setDllDirectoryW != NULL)
        setDllDirectoryW(L"");
    return NULL;
}

// Adds Palm Desktop's directory to where DLLs come from; returns how the
// library itself is to be loaded, its imports coming from its own directory.
DWORD TrustPalmDesktopDirectory(AddDllDirectoryEntry addDllDirectory,
                                const wchar_t *palmDesktopDirectory)
{
    if (addDllDirectory != NULL) {
        // Should the directory not be added, DLLs come from the system
        // directory alone.
        addDllDirectory(palmDesktopDirectory);
        return LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;
    }
    SetDllDirectoryWEntry setDllDirectoryW =
        BindKernel32Entry<SetDllDirectoryWEntry>("SetDllDirectoryW");
    if (setDllDirectoryW != NULL)
        setDllDirectoryW(palmDesktopDirectory);
    return LOAD_WITH_ALTERED_SEARCH_PATH;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // Windows XP draws no control of version 6 of the common controls, which
    // the manifest asks for, until the program itself has loaded them; later
    // systems load them by themselves.
    InitCommonControls();
    AddDllDirectoryEntry addDllDirectory = TrustOnlySystemDirectory();

    bool InstallSucceeded = true;

    PalmDesktopDirectory palmDesktopDirectory;
    if (!ReadPalmDesktopDirectory(HKEY_CURRENT_USER, PalmDesktopCoreKey, palmDesktopDirectory) &&
        !ReadPalmDesktopDirectory(HKEY_LOCAL_MACHINE, PalmAppPathKey, palmDesktopDirectory)) {
        ShowFailureReport(PalmDesktopNotFoundReport, TellwickInstallationError);
        return 0;
    }

    size_t directoryLength = IsFullPath(palmDesktopDirectory)
                                 ? ExactAnsiDirectory(palmDesktopDirectory, InstAidePath,
                                                      InstAidePathSize, sizeof InstAideFileName)
                                 : 0;
    if (directoryLength != 0) {
        DWORD loadFlags = TrustPalmDesktopDirectory(addDllDirectory, palmDesktopDirectory);
        std::memcpy(InstAidePath + directoryLength, InstAideFileName, sizeof InstAideFileName);
        InstAideModule = LoadLibraryExA(InstAidePath, NULL, loadFlags);
    }
    if (InstAideModule == NULL) {
        ShowFailureReport(InstAideNotFoundReport, TellwickInstallationError);
        return 0;
    }

    PltInstallFileEntry pltInstallFile =
        BindEntry<PltInstallFileEntry>(InstAideModule, "PltInstallFile");
    if (pltInstallFile == NULL) {
        InstallSucceeded = false;
        ShowFailureReport(InstAideUnusableReport, TellwickInstallationError);
    } else {
        INT_PTR choice = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_USER_SELECTION), NULL,
                                         UserSelectionDialogProc, 0);
        if (choice == -1) {
            // The dialog never ran, so no user was chosen: installing for an
            // empty name would go to nobody's handheld.
            ShowFailureReport(DialogNotOpenedReport, ApplicationError);
        }
        if (choice == 0 || choice == -1)
            InstallSucceeded = false;
        else
            InstallFileInstallList(SelectedUserName, pltInstallFile, InstallSucceeded);
    }

    FreeLibrary(InstAideModule);
    if (InstallSucceeded) {
        MessageBoxA(NULL, SuccessReport, InstallationSuccessful, MB_OK | MB_ICONINFORMATION);
    }
    return 0;
}
