// The install library's entries as our stand-ins of it define them, held to
// the call forms the installer binds them by: a stand-in whose entry takes
// or gives anything else fails to compile here instead of misbehaving under
// Wine, where nothing checks a call through an entry bound by name.
#ifndef TELLWICK_INSTAIDE_EXPORTS_H
#define TELLWICK_INSTAIDE_EXPORTS_H

#include <type_traits>

#include "instaide/instaide.h"

extern "C" {
int WINAPI PltInstallFile(const char *userName, const char *filePath);
int WINAPI PltGetUserCount();
int WINAPI PltGetUser(int index, char *name, int *size);
}

static_assert(std::is_same<decltype(&PltInstallFile), PltInstallFileEntry>::value,
              "PltInstallFile's call form");
static_assert(std::is_same<decltype(&PltGetUserCount), PltGetUserCountEntry>::value,
              "PltGetUserCount's call form");
static_assert(std::is_same<decltype(&PltGetUser), PltGetUserEntry>::value,
              "PltGetUser's call form");

#endif
