// The loader's rows: the program's own path, Palm Desktop's library loaded by
// its full path, bound and released, and KERNEL32's calls that decide where
// DLLs come from.
#include <string>

#include "platform/dll_directories.h"
#include "tests/conformance/rows.h"

namespace {

// Where Wine is known to part from this page.
const char GetModuleFileNameWDoc[] =
    "https://learn.microsoft.com/windows/win32/api/libloaderapi/nf-libloaderapi-getmodulefilenamew";

// ---------------------------------------------------------------------------
// GetModuleFileNameW for the program's own path, into buffers sized about
// its length: as Windows does from Vista on, a path that does not fit is
// cut to the buffer, its last character giving way to the zero, and the
// buffer's size is returned with ERROR_INSUFFICIENT_BUFFER.

struct ModulePathRow {
    const char *name;
    int sizeBeyondLength; // the buffer's size less the path's length
    const char *wineDiffers;
};

const ModulePathRow ModulePathRows[] = {
    {"RoomForTheZero", 1, NULL},
    {"RoomToSpare", 2, NULL},
    {"FillsTheBuffer", 0, GetModuleFileNameWDoc},
    {"OneCharacterTooLong", -1, GetModuleFileNameWDoc},
};

void RunModulePath(const ModulePathRow &call)
{
    BeginRow();
    Row row("GetModuleFileNameW", call.name, call.wineDiffers);
    const std::wstring path = ModulePath();
    DWORD size = static_cast<DWORD>(path.size() + call.sizeBeyondLength);
    Guarded<wchar_t> name(size);
    SetLastError(0);
    DWORD result = GetModuleFileNameW(NULL, name.data(), size);
    DWORD error = GetLastError();
    ExpectGuardIntact(row, name);
    bool fits = path.size() < size;
    row.ExpectEqual("returns", result, fits ? static_cast<DWORD>(path.size()) : size);
    std::wstring expected = fits ? path : path.substr(0, size - 1);
    row.ExpectEqual("writes", std::wstring(name.data(), expected.size() + 1),
                    std::wstring(expected.c_str(), expected.size() + 1));
    if (!fits)
        row.ExpectEqual("last error", error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// ---------------------------------------------------------------------------
// Loading Palm Desktop's library by its full path with the flags of the run,
// binding its entries by name and releasing it.

const DWORD OwnDirectoryAndSystem = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

enum class Library { There, FolderOnly, Nothing };

struct Load {
    const char *name;
    Library library;
    DWORD flags;
};

const Load Loads[] = {
    {"LibraryWithItsDirectoryAndSystem", Library::There, OwnDirectoryAndSystem},
    {"LibraryAlteredSearchPath", Library::There, LOAD_WITH_ALTERED_SEARCH_PATH},
    {"MissingFileWithItsDirectoryAndSystem", Library::FolderOnly, OwnDirectoryAndSystem},
    {"MissingFileAlteredSearchPath", Library::FolderOnly, LOAD_WITH_ALTERED_SEARCH_PATH},
    {"MissingFolderWithItsDirectoryAndSystem", Library::Nothing, OwnDirectoryAndSystem},
    {"MissingFolderAlteredSearchPath", Library::Nothing, LOAD_WITH_ALTERED_SEARCH_PATH},
};

void RunLoad(const Load &call)
{
    BeginRow();
    const std::string path = AnsiFolder() + "\\PALM\\instaide.dll";
    if (call.library != Library::Nothing)
        MakeFolder(Folder() + L"\\PALM");
    if (call.library == Library::There)
        PlaceLibrary(path);
    HMODULE module = NULL;
    {
        Row row("LoadLibraryExA", call.name);
        module = LoadLibraryExA(path.c_str(), NULL, call.flags);
        row.Expect((module != NULL) == (call.library == Library::There),
                   module != NULL ? "loads a library" : "loads no library");
    }
    if (module == NULL)
        return;
    {
        // As the run finds a library of another version.
        Row row("GetProcAddress", std::string("EntryTheLibraryLacks, ") + call.name);
        row.Expect(GetProcAddress(module, "PltInstallFile") == NULL,
                   "finds an entry that is not there");
    }
    Row row("FreeLibrary", call.name);
    row.ExpectEqual("returns", FreeLibrary(module), TRUE);
}

// ---------------------------------------------------------------------------
// KERNEL32's calls that decide where DLLs come from, bound by name as the
// run binds them, and what binding them takes.

struct Kernel32Call {
    const char *call;
    const char *name;
    void (*check)(Row &row);
};

void SetDllDirectoryTo(Row &row, const std::wstring &directory)
{
    SetDllDirectoryWEntry entry = BindKernel32Entry<SetDllDirectoryWEntry>("SetDllDirectoryW");
    row.Expect(entry != NULL, "no such entry");
    if (entry != NULL)
        row.ExpectEqual("returns", entry(directory.c_str()), TRUE);
}

const Kernel32Call Kernel32Calls[] = {
    {"GetModuleHandleA", "Kernel32",
     [](Row &row) { row.Expect(GetModuleHandleA("kernel32.dll") != NULL, "returns NULL"); }},
    {"GetProcAddress", "EntryKernel32LacksIsNull",
     [](Row &row) {
         row.Expect(GetProcAddress(GetModuleHandleA("kernel32.dll"), "TellwickNoSuchEntry") == NULL,
                    "finds an entry that is not there");
     }},
    {"SetDefaultDllDirectories", "SystemAndUserDirectories",
     [](Row &row) {
         SetDefaultDllDirectoriesEntry entry =
             BindKernel32Entry<SetDefaultDllDirectoriesEntry>("SetDefaultDllDirectories");
         row.Expect(entry != NULL, "no such entry");
         if (entry != NULL)
             row.ExpectEqual("returns",
                             entry(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_USER_DIRS),
                             TRUE);
     }},
    {"AddDllDirectory", "ExistingFolder",
     [](Row &row) {
         const std::wstring folder = Folder() + L"\\LIBS";
         MakeFolder(folder);
         AddDllDirectoryEntry entry = BindKernel32Entry<AddDllDirectoryEntry>("AddDllDirectory");
         row.Expect(entry != NULL, "no such entry");
         if (entry != NULL)
             row.Expect(entry(folder.c_str()) != NULL, "returns no cookie");
     }},
    {"SetDllDirectoryW", "EmptyText", [](Row &row) { SetDllDirectoryTo(row, L""); }},
    {"SetDllDirectoryW", "ExistingFolder", [](Row &row) { SetDllDirectoryTo(row, Folder()); }},
};

void RunKernel32Call(const Kernel32Call &call)
{
    BeginRow();
    Row row(call.call, call.name);
    call.check(row);
}

} // namespace

void RunLoaderRows()
{
    RunEach(ModulePathRows, RunModulePath);
    RunEach(Loads, RunLoad);
    RunEach(Kernel32Calls, RunKernel32Call);
}
