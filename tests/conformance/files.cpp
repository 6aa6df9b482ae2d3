// The files' rows: a folder's short name, and the File Install List opened
// and read.
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "tests/conformance/rows.h"

namespace {

// ---------------------------------------------------------------------------
// GetShortPathNameW, as the program asks for a folder's short name: into a
// buffer of MAX_PATH characters, for a folder that has no exact ANSI
// spelling or too long a long name. Windows' file system picks the short
// names, so a row asserts what the documentation promises of them, which
// the names the host is told must meet as well: a name already short is its
// own, another's is an 8.3 name of its own in the same folder; too small a
// buffer is told by the size needed, its zero counted; a path that names
// nothing fails.

enum class ShortBuffer {
    MaxPath,
    ShortLength,        // the short path's length: no room for its zero
    ShortLengthAndZero, // room for the short path and its zero
};

enum class ShortAnswer { Same, ShortName, SizeNeeded, Fails };

struct ShortName {
    const char *name;
    const wchar_t *folder;        // made in the row's folder, unless the row fails
    const wchar_t *hostShortName; // as machine.h's MakeFolder takes it
    const wchar_t *after;         // what follows the folder's name in the path asked for
    ShortBuffer buffer;
    ShortAnswer answer;
};

const ShortName ShortNameRows[] = {
    {"EightThreeNameIsItsOwn", L"PALM", NULL, L"", ShortBuffer::MaxPath, ShortAnswer::Same},
    {"TrailingSeparatorKept", L"PALM", NULL, L"\\", ShortBuffer::MaxPath, ShortAnswer::Same},
    {"LookAlikeLetters", Lodz, L"LODZ~1", L"", ShortBuffer::MaxPath, ShortAnswer::ShortName},
    {"LookAlikeLettersTrailingSeparator", Lodz, L"LODZ~1", L"\\", ShortBuffer::MaxPath,
     ShortAnswer::ShortName},
    {"SpaceAndLength", L"Tellwick Files", L"TELLWI~1", L"", ShortBuffer::MaxPath,
     ShortAnswer::ShortName},
    {"DoubleByteCharacter", L"\u8868", L"8868~1", L"", ShortBuffer::MaxPath,
     ShortAnswer::ShortName},
    {"SurrogatePair", L"Tellwick \xD83C\xDFAE", L"TELLWI~2", L"", ShortBuffer::MaxPath,
     ShortAnswer::ShortName},
    {"BufferOfTheLengthOnly", L"Tellwick Files", L"TELLWI~1", L"", ShortBuffer::ShortLength,
     ShortAnswer::SizeNeeded},
    {"BufferWithRoomForTheZero", L"Tellwick Files", L"TELLWI~1", L"",
     ShortBuffer::ShortLengthAndZero, ShortAnswer::ShortName},
    {"MissingFolder", L"Missing", NULL, L"", ShortBuffer::MaxPath, ShortAnswer::Fails},
    {"MissingFolderTrailingSeparator", L"Missing", NULL, L"\\", ShortBuffer::MaxPath,
     ShortAnswer::Fails},
};

// An 8.3 name: up to eight characters, then up to three after a dot, none
// of them a blank or a character that FAT names cannot hold.
bool IsEightThreeName(const std::wstring &name)
{
    size_t dot = name.find(L'.');
    size_t base = dot == std::wstring::npos ? name.size() : dot;
    size_t extension = dot == std::wstring::npos ? 0 : name.size() - dot - 1;
    if (base == 0 || base > 8 || extension > 3 || (dot != std::wstring::npos && extension == 0))
        return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (i != dot && (name[i] <= L' ' || std::wcschr(L"\"*+,./:;<=>?[\\]|", name[i]) != NULL))
            return false;
    return true;
}

void RunShortName(const ShortName &call)
{
    BeginRow();
    Row row("GetShortPathNameW", call.name);
    const std::wstring folder = Folder() + L"\\" + call.folder;
    if (call.answer != ShortAnswer::Fails)
        MakeFolder(folder, call.hostShortName);
    const std::wstring path = folder + call.after;

    DWORD size = MAX_PATH;
    if (call.buffer != ShortBuffer::MaxPath) {
        wchar_t whole[MAX_PATH];
        size = GetShortPathNameW(path.c_str(), whole, MAX_PATH);
        row.Expect(size > 0 && size < MAX_PATH, "no short path to size the buffer by");
        if (call.buffer == ShortBuffer::ShortLengthAndZero)
            ++size;
    }
    Guarded<wchar_t> shortPath(size);
    DWORD result = GetShortPathNameW(path.c_str(), shortPath.data(), size);
    ExpectGuardIntact(row, shortPath);
    switch (call.answer) {
    case ShortAnswer::Same:
        row.ExpectEqual("returns", result, static_cast<DWORD>(path.size()));
        if (result == path.size())
            row.ExpectEqual("writes", std::wstring(shortPath.data(), result + 1),
                            std::wstring(path.c_str(), path.size() + 1));
        break;
    case ShortAnswer::ShortName: {
        row.Expect(result > 0 && result < size, "returns " + std::to_string(result));
        if (result == 0 || result >= size)
            break;
        const std::wstring written(shortPath.data(), result);
        row.ExpectEqual("length", static_cast<DWORD>(std::wcslen(shortPath.data())), result);
        const std::wstring head = Folder() + L"\\";
        const std::wstring tail = call.after;
        bool framed = written.size() > head.size() + tail.size() &&
                      written.compare(0, head.size(), head) == 0 &&
                      written.compare(written.size() - tail.size(), tail.size(), tail) == 0;
        row.Expect(framed, "writes " + Row::Show(written) + ", not in " + Row::Show(head) +
                               " or not ending in " + Row::Show(tail));
        if (!framed)
            break;
        const std::wstring name =
            written.substr(head.size(), written.size() - head.size() - tail.size());
        row.Expect(IsEightThreeName(name) && name != call.folder,
                   "names the folder " + Row::Show(name) + ", not by a short name of its own");
        break;
    }
    case ShortAnswer::SizeNeeded:
        row.ExpectEqual("returns", result, size + 1);
        break;
    case ShortAnswer::Fails:
        row.ExpectEqual("returns", result, static_cast<DWORD>(0));
        break;
    }
}

// ---------------------------------------------------------------------------
// CreateFileA as the program opens its File Install List: for reading,
// sharing reading and writing with other programs, an existing file. Another
// program may hold the file open; the sharing modes of both decide.

const DWORD ProgramsSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
const DWORD UndocumentedError = ~0u;

enum class Named { Nothing, File, Folder };

struct Opening {
    const char *name;
    Named named;
    DWORD heldAccess; // another program's handle, where it holds one
    DWORD heldShare;
    DWORD share;
    DWORD error; // 0 where the file opens
};

const Opening Openings[] = {
    {"ExistingFile", Named::File, 0, 0, ProgramsSharing, 0},
    {"MissingFile", Named::Nothing, 0, 0, ProgramsSharing, ERROR_FILE_NOT_FOUND},
    // No error is documented for opening a folder without
    // FILE_FLAG_BACKUP_SEMANTICS, only that it takes the flag.
    {"Folder", Named::Folder, 0, 0, ProgramsSharing, UndocumentedError},
    {"HeldForReadingSharingReading", Named::File, GENERIC_READ, FILE_SHARE_READ, ProgramsSharing,
     0},
    // An editor that keeps the list open to write it.
    {"HeldForWritingSharingReading", Named::File, GENERIC_WRITE, FILE_SHARE_READ, ProgramsSharing,
     0},
    {"HeldForWritingWithoutSharingWriting", Named::File, GENERIC_WRITE, FILE_SHARE_READ,
     FILE_SHARE_READ, ERROR_SHARING_VIOLATION},
    {"HeldSharingNothing", Named::File, GENERIC_READ | GENERIC_WRITE, 0, ProgramsSharing,
     ERROR_SHARING_VIOLATION},
    {"HeldSharingOnlyWriting", Named::File, GENERIC_WRITE, FILE_SHARE_WRITE, ProgramsSharing,
     ERROR_SHARING_VIOLATION},
};

void RunOpening(const Opening &call)
{
    BeginRow();
    Row row("CreateFileA", call.name);
    const std::string name = std::string(call.name) + ".txt";
    const std::string path = AnsiFolder() + "\\" + name;
    if (call.named == Named::File)
        MakeFile(path, "a.prc\r\n");
    else if (call.named == Named::Folder)
        MakeFolder(Folder() + L"\\" + Wide(name));
    if (call.heldAccess != 0)
        HoldOpen(path, call.heldAccess, call.heldShare);
    SetLastError(0);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, call.share, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    DWORD error = GetLastError();
    if (call.error == 0) {
        row.Expect(file != INVALID_HANDLE_VALUE, "fails with " + std::to_string(error));
    } else {
        row.Expect(file == INVALID_HANDLE_VALUE, "opens");
        if (call.error != UndocumentedError)
            row.ExpectEqual("last error", error, call.error);
    }
    if (file != INVALID_HANDLE_VALUE)
        row.ExpectEqual("CloseHandle returns", CloseHandle(file), TRUE);
}

// ReadFile as the program reads the list: block after block on the handle
// CreateFileA gave, until a read gives no bytes, as it does at the end.

struct Reading {
    const char *name;
    const char *bytes;
    std::vector<DWORD> asks;
    std::vector<std::string> reads;
};

const Reading Readings[] = {
    {"InTurnThenTheEnd", "0123456789", {4, 4, 4, 4, 4}, {"0123", "4567", "89", "", ""}},
    {"WholeFileInOneRead", "0123456789", {4096, 4096}, {"0123456789", ""}},
    {"EmptyFile", "", {4096}, {""}},
};

void RunReading(const Reading &call)
{
    BeginRow();
    Row row("ReadFile", call.name);
    const std::string path = AnsiFolder() + "\\" + call.name + ".txt";
    MakeFile(path, call.bytes);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, ProgramsSharing, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    row.Expect(file != INVALID_HANDLE_VALUE, "the file does not open");
    if (file == INVALID_HANDLE_VALUE)
        return;
    for (size_t i = 0; i < call.asks.size(); ++i) {
        Guarded<char> block(call.asks[i]);
        DWORD read = ~0u;
        BOOL result = ReadFile(file, block.data(), call.asks[i], &read, NULL);
        const std::string step = "read " + std::to_string(i + 1) + ": ";
        row.ExpectEqual((step + "returns").c_str(), result, TRUE);
        row.ExpectEqual((step + "gives").c_str(),
                        std::string(block.data(), std::min<DWORD>(read, call.asks[i])),
                        call.reads[i]);
        ExpectGuardIntact(row, block);
    }
    row.ExpectEqual("CloseHandle returns", CloseHandle(file), TRUE);
}

} // namespace

void RunFileRows()
{
    RunEach(ShortNameRows, RunShortName);
    RunEach(Openings, RunOpening);
    RunEach(Readings, RunReading);
}
