// The least install library the installer reaches its dialog with: two users,
// every file accepted, nothing read or written, so that the start-up measured
// is the installer's own.
#include "tests/instaide_exports.h"

#include <cstring>

int WINAPI PltInstallFile(const char *, const char *)
{
    return 0;
}

int WINAPI PltGetUserCount()
{
    return 2;
}

int WINAPI PltGetUser(int index, char *name, int *size)
{
    const char *user = index == 0 ? "Alex Quillmere" : "Morgan Tellwick";
    if (std::strlen(user) >= static_cast<size_t>(*size))
        return -1;
    std::strcpy(name, user);
    return 0;
}
