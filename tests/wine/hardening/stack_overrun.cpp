// Stack protection at work in a program built and started as the installer
// is: it overruns a buffer in its own frame by as many bytes as its command
// line asks for.
//
//   stack_overrun.exe BYTES
//
// It prints the guard its entry point seeded, writes BYTES bytes into a
// buffer of 16 and prints "returned" once that function has returned. Up to
// 16 bytes fit; more overrun the buffer into the frame's copy of the guard,
// and the process must end before "returned" is printed.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" UINT_PTR __stack_chk_guard;

namespace {

void Print(const char *text)
{
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, std::strlen(text), &written, NULL);
}

// The overrun is the point: nothing checks the count against the buffer.
__attribute__((noinline)) void Fill(size_t bytes)
{
    char buffer[16];
    std::memset(buffer, '#', bytes);
    // The buffer is never read; this keeps the compiler from leaving out the
    // writes into it.
    asm volatile("" : : "r"(buffer) : "memory");
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    char line[32];
    std::snprintf(line, sizeof line, "guard %08lx\n",
                  static_cast<unsigned long>(__stack_chk_guard));
    Print(line);
    Fill(std::strtoul(commandLine, NULL, 10));
    Print("returned\n");
    return 0;
}
