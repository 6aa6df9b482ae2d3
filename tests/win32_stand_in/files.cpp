// The stand-in's files: the files the tests set up, opened, read block by
// block and closed, with another program's hold on them; and the folders'
// short names.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "tests/flag_names.h"
#include "tests/win32_stand_in/families.h"

namespace {

struct OpenFile {
    const StandInFile *file;
    size_t offset;
};

std::vector<OpenFile> openFiles;

const uintptr_t FileBase = 0x6000;

// Flags as events spell them, in the order each call's table lists them.
const FlagName FileAccess[] = {FLAG_NAME(GENERIC_READ)};
const FlagName FileShare[] = {FLAG_NAME(FILE_SHARE_READ), FLAG_NAME(FILE_SHARE_WRITE)};
// A disposition is one value, not bits; the program passes only this one.
const FlagName FileDisposition[] = {FIELD_NAME(~DWORD(0), OPEN_EXISTING)};

// Whether a handle sharing only `share` keeps another from opening with
// `access`.
bool Denies(DWORD access, DWORD share)
{
    return ((access & GENERIC_READ) != 0 && (share & FILE_SHARE_READ) == 0) ||
           ((access & GENERIC_WRITE) != 0 && (share & FILE_SHARE_WRITE) == 0);
}

} // namespace

void ResetFiles()
{
    openFiles.clear();
}

DWORD WINAPI GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD size)
{
    StandIn.events.push_back("GetShortPathNameW " + Utf8(longPath));
    // The folder is known without a separator at its end; the path asked
    // for keeps its own.
    std::wstring folder = longPath;
    const std::wstring end = !folder.empty() && folder.back() == L'\\' ? L"\\" : L"";
    folder.resize(folder.size() - end.size());
    auto found = StandIn.folders.find(folder);
    if (found == StandIn.folders.end())
        return Failure(ERROR_FILE_NOT_FOUND, 0);
    const std::wstring name = found->second + end;
    // Too small a buffer is told by the size needed, its zero counted.
    if (name.size() >= size)
        return static_cast<DWORD>(name.size() + 1);
    std::wmemcpy(shortPath, name.c_str(), name.size() + 1);
    return static_cast<DWORD>(name.size());
}

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD access, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                          HANDLE templateFile)
{
    StandIn.events.push_back(std::string("CreateFileA ") + fileName + " access " +
                             FlagNames(access, FileAccess) + " share " +
                             FlagNames(shareMode, FileShare) + " disposition " +
                             FlagNames(disposition, FileDisposition));
    if (security != NULL || templateFile != NULL || (flags & ~FILE_ATTRIBUTE_NORMAL) != 0)
        Fail("CreateFileA with arguments the program never passes");
    auto file = StandIn.files.find(fileName);
    if (file == StandIn.files.end())
        return Failure(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    // Each handle must share what the other's access asks for.
    const StandInFile &held = file->second;
    if (held.heldAccess != 0 &&
        (Denies(access, held.heldShare) || Denies(held.heldAccess, shareMode)))
        return Failure(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
    openFiles.push_back(OpenFile{&file->second, 0});
    ++StandIn.openFiles;
    return HandleFor<HANDLE>(openFiles.size() - 1, FileBase);
}

BOOL WINAPI ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read,
                     LPOVERLAPPED overlapped)
{
    size_t index = IndexOf(handle, FileBase, openFiles.size());
    if (index == openFiles.size() || overlapped != NULL || read == NULL)
        Fail("ReadFile on a file that was never opened");
    ++StandIn.readFileCalls;
    if (StandIn.readFileCalls == 1 || toRead < StandIn.smallestReadRequest)
        StandIn.smallestReadRequest = toRead;
    OpenFile &open = openFiles[index];
    *read = 0;
    if (open.offset >= open.file->readFailsAt)
        return FALSE;
    size_t available = std::min(open.file->bytes.size(), open.file->readFailsAt) - open.offset;
    size_t count = std::min<size_t>(toRead, available);
    std::memcpy(buffer, open.file->bytes.data() + open.offset, count);
    open.offset += count;
    *read = static_cast<DWORD>(count);
    return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE handle)
{
    Close("CloseHandle", IndexOf(handle, FileBase, openFiles.size()) != openFiles.size(),
          StandIn.openFiles);
    return TRUE;
}
