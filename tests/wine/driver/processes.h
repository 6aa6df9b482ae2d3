// The processes the driver works: the installer it starts, every process
// that one starts in turn, and the windows they own.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

// All the time a run may take, and how often the driver looks again at
// what it waits for.
const DWORD TimeLimitMs = 20000;
const DWORD PollMs = 10;

// The process and every process it started, and they in turn: a setup runs
// the installer as its child.
std::set<DWORD> ProcessFamily(DWORD processId);

// The top-level windows of the processes.
std::vector<HWND> WindowsOf(const std::set<DWORD> &processIds);

// The program file of the process that owns the window.
std::wstring ProgramOf(HWND window);

// The installer once started, with its family of processes and the time the
// whole run may take.
class Installer {
public:
    // Starts the program in the directory, or in the driver's own where it is
    // empty; the program inherits the driver's environment.
    bool Start(const std::wstring &program, const std::wstring &directory);
    bool Ended() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }
    bool OutOfTime() const { return GetTickCount() - started_ > TimeLimitMs; }
    template <typename Condition>
    bool WaitFor(Condition condition, DWORD limitMs = INFINITE) const;
    std::vector<HWND> Windows() const { return WindowsOf(ProcessFamily(process_.dwProcessId)); }
    HWND FindOfClass(const wchar_t *className) const;
    HWND FindVisibleOfClass(const wchar_t *className) const;
    DWORD ExitCode() const;
    // Ends the installer and every process of its family.
    void End() const;

private:
    PROCESS_INFORMATION process_ = {};
    DWORD started_ = 0;
};

// Waits until the condition holds; false when the installer ended or the
// time ran out first, the run's or the given limit.
template <typename Condition>
bool Installer::WaitFor(Condition condition, DWORD limitMs) const
{
    DWORD start = GetTickCount();
    while (!condition()) {
        if (Ended() || OutOfTime() || GetTickCount() - start > limitMs)
            return false;
        Sleep(PollMs);
    }
    return true;
}
