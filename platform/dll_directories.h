// KERNEL32's calls that decide where DLLs come from. Windows XP, and Vista
// and 7 without the update that added the first two (KB2533623), lack them,
// so they are bound by name: by the run, and by the conformance table that
// holds them to Windows.
#ifndef TELLWICK_PLATFORM_DLL_DIRECTORIES_H
#define TELLWICK_PLATFORM_DLL_DIRECTORIES_H

#include "platform/bind_entry.h"
#include "platform/win32.h"

typedef BOOL(WINAPI *SetDefaultDllDirectoriesEntry)(DWORD directoryFlags);
typedef DLL_DIRECTORY_COOKIE(WINAPI *AddDllDirectoryEntry)(LPCWSTR directory);
typedef BOOL(WINAPI *SetDllDirectoryWEntry)(LPCWSTR directory);

// One of them, looked up in KERNEL32; empty where this Windows lacks it.
// Static: each file that binds them sees every call of it, and the compiler
// may fold it into them.
template <typename Entry>
static Entry BindKernel32Entry(const char *exportName)
{
    return BindEntry<Entry>(GetModuleHandleA("kernel32.dll"), exportName);
}

#endif
