// The install library's entries as our stand-ins of it define them, held to
// the call forms the installer binds them by: a stand-in whose entry takes
// or gives anything else fails to compile instead of misbehaving under Wine,
// where nothing checks a call through an entry bound by name. A definition
// of another return type or calling convention conflicts with these
// declarations; one of another parameter list, which C++ takes for another
// function of the same name, has no declaration before it, which the
// stand-ins' build refuses (tests/instaide_library.cmake).
#ifndef TELLWICK_INSTAIDE_EXPORTS_H
#define TELLWICK_INSTAIDE_EXPORTS_H

#include <type_traits>

#include "instaide/instaide.h"

extern "C" {
int WINAPI PltInstallFile(const char *userName, const char *filePath);
int WINAPI PltGetUserCount();
int WINAPI PltGetUser(int index, char *name, int *size);

// What Windows calls, through mingw's start-up code, as a stand-in is loaded
// and freed. Defined in another form, it would go unused, and mingw's own,
// which does nothing, would run in its place.
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
}

static_assert(std::is_same<decltype(&PltInstallFile), PltInstallFileEntry>::value,
              "PltInstallFile's call form");
static_assert(std::is_same<decltype(&PltGetUserCount), PltGetUserCountEntry>::value,
              "PltGetUserCount's call form");
static_assert(std::is_same<decltype(&PltGetUser), PltGetUserEntry>::value,
              "PltGetUser's call form");

#endif
