// Stack protection for a Windows program of ours, without libssp. Code
// compiled with -fstack-protector-strong copies __stack_chk_guard into the
// frame of every function that keeps an array or a local whose address is
// taken, and calls __stack_chk_fail when that copy has changed by the time
// the function returns.
//
// libssp seeds its guard through CryptAcquireContext, which loads a
// cryptographic provider DLL by name, before the run has decided where DLLs
// may come from: a copy planted in the download folder would be loaded. So
// the program's entry point seeds the guard itself, as Windows' own
// compilers seed theirs, from what KERNEL32, loaded in every process before
// its entry point runs, tells without loading anything.
#include <windows.h>

extern "C" {

UINT_PTR __stack_chk_guard;

// The frame was overrun, and the stack may hold whatever an attacker chose:
// nothing more may run that could use it, neither a handler found on it nor
// a DLL's exit code nor a message box. TerminateProcess ends the process at
// once, with the code Windows itself reports for a detected overrun, so that
// crash reports and event logs name it as such.
__attribute__((noreturn)) void __stack_chk_fail()
{
    TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
    __builtin_unreachable();
}

// mingw's entry point for a program with WinMain: it sets up the C runtime,
// runs the constructors and calls WinMain.
int WinMainCRTStartup();

// The program's entry point, in place of mingw's. Nothing protected has run
// before it; it is not protected itself, since its frame would keep a copy
// of the guard from before the seeding.
__attribute__((no_stack_protector)) int ProtectedStart()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    // The stack's address adds what Windows chose at random in laying it out.
    __stack_chk_guard = now.dwLowDateTime ^ now.dwHighDateTime ^ GetCurrentProcessId() ^
                        GetCurrentThreadId() ^ GetTickCount() ^ counter.LowPart ^ counter.HighPart ^
                        reinterpret_cast<UINT_PTR>(&counter);
    return WinMainCRTStartup();
}
}
