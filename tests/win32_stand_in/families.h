// The host stand-in, one file for each family of Win32 calls that the program
// makes, as Windows keeps them in headers and DLLs of their own:
// registry.cpp, loader.cpp, files.cpp, code_pages.cpp and dialogs.cpp, each
// held to Windows by the conformance rows of the same name in
// tests/conformance/. What the families share is here, with the stand-in's
// state and the last error in win32_stand_in.cpp.
#ifndef TELLWICK_WIN32_STAND_IN_FAMILIES_H
#define TELLWICK_WIN32_STAND_IN_FAMILIES_H

#include <cstddef>
#include <cstdint>

#include "tests/win32_stand_in/win32_stand_in_control.h"

// Ends the run where the program calls as it never does: `what` tells how.
void Fail(const char *what);

// Records a call that closes something, which must be open.
void Close(const char *call, bool known, int &open);

// A call's failure: `error` as the last error, `result` returned.
template <typename Result>
Result Failure(DWORD error, Result result)
{
    SetLastError(error);
    return result;
}

// A handle of a kind counted from `base`: that of the kind's `index`th
// thing, which IndexOf gives back, or `count` for a handle of none.
template <typename Handle>
Handle HandleFor(size_t index, uintptr_t base)
{
    return reinterpret_cast<Handle>(base + index);
}

template <typename Handle>
size_t IndexOf(Handle handle, uintptr_t base, size_t count)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    return value >= base && value - base < count ? value - base : count;
}

// Each family's return to a machine with nothing on it, for ResetStandIn.
void ResetRegistry();
void ResetLoader();
void ResetFiles();
void ResetDialogs();

#endif
