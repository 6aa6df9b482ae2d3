// A stand-in's PltGetUser in the installer's call form, or, where a form is
// named, in one that the stand-ins' build must refuse to compile.
#ifdef UNDECLARED
#include <windows.h>
#else
#include "tests/instaide_exports.h"
#endif

#if defined(ANOTHER_PARAMETER_TYPE)
int WINAPI PltGetUser(int, char *, long *)
#elif defined(ANOTHER_RETURN_TYPE)
long WINAPI PltGetUser(int, char *, int *)
#elif defined(ANOTHER_CALLING_CONVENTION)
int __cdecl PltGetUser(int, char *, int *)
#elif defined(C_LINKAGE_ANOTHER_PARAMETER_TYPE)
extern "C" int WINAPI PltGetUser(int, char *, unsigned *)
#else
int WINAPI PltGetUser(int, char *, int *)
#endif
{
    return -1;
}
