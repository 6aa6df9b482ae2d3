#include "processes.h"

#include <tlhelp32.h>

#include "description.h"

namespace {

struct WindowSearch {
    std::set<DWORD> processIds;
    std::vector<HWND> windows;
};

BOOL CALLBACK CollectWindowOfProcess(HWND window, LPARAM parameter)
{
    WindowSearch &search = *reinterpret_cast<WindowSearch *>(parameter);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (search.processIds.count(processId) != 0)
        search.windows.push_back(window);
    return TRUE;
}

} // namespace

std::set<DWORD> ProcessFamily(DWORD processId)
{
    std::set<DWORD> family = {processId};
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return family;
    std::vector<PROCESSENTRY32W> processes;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        processes.push_back(entry);
    CloseHandle(snapshot);
    for (size_t known = 0; known != family.size();) {
        known = family.size();
        for (const PROCESSENTRY32W &process : processes)
            if (family.count(process.th32ParentProcessID) != 0)
                family.insert(process.th32ProcessID);
    }
    return family;
}

std::vector<HWND> WindowsOf(const std::set<DWORD> &processIds)
{
    WindowSearch search = {processIds, {}};
    EnumWindows(CollectWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

std::wstring ProgramOf(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == NULL)
        return std::wstring();
    wchar_t path[MAX_PATH];
    DWORD length = MAX_PATH;
    BOOL found = QueryFullProcessImageNameW(process, 0, path, &length);
    CloseHandle(process);
    return found ? std::wstring(path, length) : std::wstring();
}

bool Installer::Start(const std::wstring &program, const std::wstring &directory)
{
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    started_ = GetTickCount();
    return CreateProcessW(program.c_str(), &commandLine[0], NULL, NULL, FALSE, 0, NULL,
                          directory.empty() ? NULL : directory.c_str(), &startup, &process_);
}

HWND Installer::FindOfClass(const wchar_t *className) const
{
    for (HWND window : Windows())
        if (IsClass(window, className))
            return window;
    return NULL;
}

HWND Installer::FindVisibleOfClass(const wchar_t *className) const
{
    for (HWND window : Windows())
        if (IsWindowVisible(window) && IsClass(window, className))
            return window;
    return NULL;
}

DWORD Installer::ExitCode() const
{
    DWORD exitCode = 0;
    GetExitCodeProcess(process_.hProcess, &exitCode);
    return exitCode;
}

void Installer::End() const
{
    for (DWORD processId : ProcessFamily(process_.dwProcessId)) {
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, processId);
        if (process != NULL) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
    }
}
