// The rows' machine on Windows: real folders, files and registry values,
// made in a folder and a key of the run's own and removed at its end.
#include "tests/conformance/machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::wstring root;
std::wstring rowFolder;
std::vector<std::wstring> folders; // in the order made
std::vector<std::string> files;
std::vector<HANDLE> held;
HKEY valueKey;

// Set-up that fails leaves no row to trust: the run ends.
void Require(bool done, const char *what)
{
    if (!done) {
        std::printf("set-up failed: %s (error %lu)\n", what, GetLastError());
        std::exit(2);
    }
}

void ReleaseHeld()
{
    for (HANDLE handle : held)
        CloseHandle(handle);
    held.clear();
}

} // namespace

// The run must have the ANSI code page it was started for, or its rows
// would test another.
bool StartRun(int argc, char **argv)
{
    if (argc != 2 || GetACP() != static_cast<UINT>(std::atoi(argv[1]))) {
        std::printf("usage: conformance CODE_PAGE, in a run whose ANSI code page it is "
                    "(this run's is %u)\n",
                    GetACP());
        return false;
    }
    // As the program does, for version 6 of the common controls.
    InitCommonControls();
    return true;
}

bool RunsRowsFor(UINT codePage)
{
    return GetACP() == 932 ? codePage == 932 : codePage != 932;
}

UINT BeginRow(UINT codePage)
{
    ReleaseHeld();
    rowFolder.clear();
    return codePage == CP_UTF8 ? CP_UTF8 : CP_ACP;
}

// A folder of the run's own in the short form of the temporary folder, on
// a volume that keeps short names, as Windows' system volume does unless
// told not to: the rows of short names need one.
static std::wstring MakeRunFolder()
{
    wchar_t temporary[MAX_PATH];
    wchar_t shortTemporary[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH, temporary);
    Require(length != 0 && length < MAX_PATH, "GetTempPathW");
    length = GetShortPathNameW(temporary, shortTemporary, MAX_PATH);
    Require(length != 0 && length < MAX_PATH, "GetShortPathNameW of the temporary folder");
    for (wchar_t character : std::wstring(shortTemporary))
        Require(character < 0x80, "the temporary folder's short name is ASCII");
    // A run that ended early leaves its folder behind, and Wine soon gives
    // its process id to another process.
    std::wstring folder;
    for (DWORD number = GetCurrentProcessId();; ++number) {
        wchar_t name[16];
        std::swprintf(name, 16, L"TWC%05lX", number & 0xFFFFF);
        folder = std::wstring(shortTemporary) + name;
        if (CreateDirectoryW(folder.c_str(), NULL))
            break;
        Require(GetLastError() == ERROR_ALREADY_EXISTS, "the run's folder");
    }
    const std::wstring longName = folder + L"\\Long Name";
    wchar_t shortName[MAX_PATH];
    Require(CreateDirectoryW(longName.c_str(), NULL), "a folder with a long name");
    DWORD shortLength = GetShortPathNameW(longName.c_str(), shortName, MAX_PATH);
    RemoveDirectoryW(longName.c_str());
    Require(shortLength != 0 && shortLength < MAX_PATH && longName != shortName,
            "a short name on the temporary folder's volume");
    return folder;
}

std::wstring Folder()
{
    if (root.empty())
        root = MakeRunFolder();
    if (rowFolder.empty()) {
        wchar_t name[16];
        std::swprintf(name, 16, L"\\R%04u", static_cast<unsigned>(folders.size()));
        rowFolder = root + name;
        MakeFolder(rowFolder);
    }
    return rowFolder;
}

std::string AnsiFolder()
{
    const std::wstring wide = Folder();
    return std::string(wide.begin(), wide.end());
}

void MakeFolder(const std::wstring &path, const wchar_t *)
{
    Require(CreateDirectoryW(path.c_str(), NULL), "CreateDirectoryW");
    folders.push_back(path);
}

void MakeFile(const std::string &path, const std::string &bytes)
{
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    Require(file != INVALID_HANDLE_VALUE, "CreateFileA for writing");
    files.push_back(path);
    DWORD written = 0;
    Require(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, NULL) &&
                written == bytes.size(),
            "WriteFile");
    CloseHandle(file);
}

void PlaceLibrary(const std::string &path)
{
    wchar_t system[MAX_PATH];
    UINT length = GetSystemDirectoryW(system, MAX_PATH);
    Require(length != 0 && length < MAX_PATH, "GetSystemDirectoryW");
    const std::wstring library = std::wstring(system) + L"\\version.dll";
    const std::wstring copy(path.begin(), path.end());
    Require(CopyFileW(library.c_str(), copy.c_str(), TRUE), "CopyFileW");
    files.push_back(path);
}

void HoldOpen(const std::string &path, DWORD access, DWORD share)
{
    HANDLE file =
        CreateFileA(path.c_str(), access, share, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    Require(file != INVALID_HANDLE_VALUE, "CreateFileA to hold a file open");
    held.push_back(file);
}

void SetValue(const char *name, DWORD type, const std::string &bytes)
{
    if (valueKey == NULL)
        Require(RegCreateKeyExA(HKEY_CURRENT_USER, ValueKey, 0, NULL, 0, KEY_SET_VALUE, NULL,
                                &valueKey, NULL) == ERROR_SUCCESS,
                "RegCreateKeyExA");
    // Text stored without its zero may be given one where a zero follows the
    // data in memory, as Wine does; here none follows.
    const std::string stored = bytes + "\x01\x01";
    const std::wstring wideName(name, name + std::strlen(name));
    Require(RegSetValueExW(valueKey, wideName.c_str(), 0, type,
                           reinterpret_cast<const BYTE *>(stored.data()),
                           static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS,
            "RegSetValueExW");
}

std::wstring ModulePath()
{
    std::vector<wchar_t> path(32768);
    DWORD length = GetModuleFileNameW(NULL, path.data(), static_cast<DWORD>(path.size()));
    Require(length != 0 && length < path.size(), "GetModuleFileNameW");
    return std::wstring(path.data(), length);
}

HINSTANCE ProgramInstance()
{
    return GetModuleHandleA(NULL);
}

bool UnderWine()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != NULL;
}

void CleanUp()
{
    ReleaseHeld();
    for (const std::string &file : files)
        DeleteFileA(file.c_str());
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        RemoveDirectoryW(folder->c_str());
    if (!root.empty())
        RemoveDirectoryW(root.c_str());
    if (valueKey != NULL) {
        RegCloseKey(valueKey);
        RegDeleteKeyA(HKEY_CURRENT_USER, ValueKey);
    }
}
