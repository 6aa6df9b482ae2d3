// The stand-in's loader: the libraries the tests place, loaded by path, their
// exports bound by name and released; KERNEL32's calls that decide where
// DLLs come from; and the program's own path.
#include <algorithm>
#include <cwchar>
#include <string>
#include <strings.h>
#include <type_traits>
#include <vector>

#include "platform/dll_directories.h"
#include "tests/flag_names.h"
#include "tests/win32_stand_in/families.h"

namespace {

std::vector<const StandInLibrary *> modules;

HMODULE const Kernel32Handle = reinterpret_cast<HMODULE>(0x7C800000);
const uintptr_t ModuleBase = 0x50000;

// Flags as events spell them, in the order each call's table lists them.
const FlagName LoaderFlags[] = {
    FLAG_NAME(LOAD_WITH_ALTERED_SEARCH_PATH), FLAG_NAME(LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR),
    FLAG_NAME(LOAD_LIBRARY_SEARCH_USER_DIRS), FLAG_NAME(LOAD_LIBRARY_SEARCH_SYSTEM32)};

BOOL WINAPI StandInSetDefaultDllDirectories(DWORD directoryFlags)
{
    StandIn.events.push_back("SetDefaultDllDirectories " + FlagNames(directoryFlags, LoaderFlags));
    return StandIn.setDefaultDllDirectoriesFails ? FALSE : TRUE;
}

DLL_DIRECTORY_COOKIE WINAPI StandInAddDllDirectory(LPCWSTR directory)
{
    StandIn.events.push_back("AddDllDirectory " + Utf8(directory));
    static int cookie;
    return StandIn.addDllDirectoryFails ? NULL : &cookie;
}

BOOL WINAPI StandInSetDllDirectoryW(LPCWSTR directory)
{
    StandIn.events.push_back("SetDllDirectoryW " + Utf8(directory));
    return TRUE;
}

// The program binds them by these call forms.
static_assert(
    std::is_same<decltype(&StandInSetDefaultDllDirectories), SetDefaultDllDirectoriesEntry>::value,
    "SetDefaultDllDirectories's call form");
static_assert(std::is_same<decltype(&StandInAddDllDirectory), AddDllDirectoryEntry>::value,
              "AddDllDirectory's call form");
static_assert(std::is_same<decltype(&StandInSetDllDirectoryW), SetDllDirectoryWEntry>::value,
              "SetDllDirectoryW's call form");

HMODULE Load(LPCSTR fileName)
{
    auto library = StandIn.libraries.find(fileName);
    if (library == StandIn.libraries.end())
        return NULL;
    modules.push_back(&library->second);
    ++StandIn.openLibraries;
    return HandleFor<HMODULE>(modules.size() - 1, ModuleBase);
}

} // namespace

// No library loaded, and KERNEL32 with the loader calls of Windows 8 and later.
void ResetLoader()
{
    modules.clear();
    StandIn.kernel32.exports = {
        {"SetDefaultDllDirectories", StandInExport(StandInSetDefaultDllDirectories)},
        {"AddDllDirectory", StandInExport(StandInAddDllDirectory)},
        {"SetDllDirectoryW", StandInExport(StandInSetDllDirectoryW)},
    };
}

HMODULE WINAPI LoadLibraryA(LPCSTR fileName)
{
    StandIn.events.push_back(std::string("LoadLibraryA ") + fileName);
    return Load(fileName);
}

HMODULE WINAPI LoadLibraryExA(LPCSTR fileName, HANDLE reserved, DWORD flags)
{
    StandIn.events.push_back(std::string("LoadLibraryExA ") + fileName + " flags " +
                             FlagNames(flags, LoaderFlags));
    if (reserved != NULL)
        Fail("LoadLibraryExA with a file handle");
    return Load(fileName);
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name)
{
    StandIn.events.push_back(std::string("GetProcAddress ") + name);
    const StandInLibrary *library = &StandIn.kernel32;
    if (module != Kernel32Handle) {
        size_t index = IndexOf(module, ModuleBase, modules.size());
        if (index == modules.size())
            Fail("GetProcAddress on a module that was never loaded");
        library = modules[index];
    }
    auto found = library->exports.find(name);
    return found == library->exports.end() ? NULL : found->second;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName)
{
    if (moduleName == NULL || strcasecmp(moduleName, "kernel32.dll") != 0)
        Fail("GetModuleHandleA for a module the program does not ask for");
    return Kernel32Handle;
}

BOOL WINAPI FreeLibrary(HMODULE module)
{
    Close("FreeLibrary", IndexOf(module, ModuleBase, modules.size()) != modules.size(),
          StandIn.openLibraries);
    return TRUE;
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    if (module != NULL || size == 0)
        Fail("GetModuleFileNameW for another module or into no buffer");
    if (StandIn.modulePathFails)
        return 0;
    // Like Windows from Vista on: a path that does not fit is cut, still
    // zero-terminated, and the whole buffer size is returned.
    const std::wstring &path = StandIn.modulePath;
    size_t copied = std::min<size_t>(path.size(), size - 1);
    std::wmemcpy(fileName, path.data(), copied);
    fileName[copied] = L'\0';
    return path.size() < size ? static_cast<DWORD>(path.size())
                              : Failure(ERROR_INSUFFICIENT_BUFFER, size);
}
