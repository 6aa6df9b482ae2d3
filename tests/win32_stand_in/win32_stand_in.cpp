// The host stand-in's behaviour. It answers as Windows does for the calls and
// arguments the program makes, and records what it was asked. Each family of
// calls has a file of its own (families.h); here are the state they share,
// the last error, and the return to a machine with nothing on it.
#include "tests/win32_stand_in/win32_stand_in_control.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/win32_stand_in/families.h"

Win32StandIn StandIn;

namespace {

DWORD lastError;

} // namespace

void Fail(const char *what)
{
    std::fprintf(stderr, "win32 stand-in: %s\n", what);
    std::abort();
}

void Close(const char *call, bool known, int &open)
{
    StandIn.events.push_back(call);
    if (!known || open == 0)
        Fail((std::string(call) + " of something that is not open").c_str());
    --open;
}

void ResetStandIn()
{
    StandIn = Win32StandIn();
    ResetRegistry();
    ResetLoader();
    ResetFiles();
    ResetDialogs();
    lastError = 0;
}

DWORD WINAPI GetLastError()
{
    return lastError;
}

void WINAPI SetLastError(DWORD error)
{
    lastError = error;
}
