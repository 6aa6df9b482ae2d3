// Binding an entry point of a DLL by its export name, for calls that may be
// missing: the install library's, and KERNEL32's newer loader calls, which
// older Windows lacks. Bound at link time instead, a missing one would stop
// the loader before the program could say anything.
#ifndef TELLWICK_PLATFORM_BIND_ENTRY_H
#define TELLWICK_PLATFORM_BIND_ENTRY_H

#include "platform/win32.h"

// Looks an entry point up by its export name; empty when the module lacks it.
template <typename Entry>
Entry BindEntry(HMODULE module, const char *exportName)
{
    // GetProcAddress's generic pointer type is not the entry's; going through
    // void (*)() tells the compiler the reinterpretation is meant.
    return reinterpret_cast<Entry>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, exportName)));
}

#endif
