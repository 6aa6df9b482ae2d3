// The Win32 behaviours that the program and its host tests rely on, as
// Windows documents them: one table, run on the host against the stand-in
// and as a Windows program under Wine, where every row must hold alike. Each
// row is one call as the program makes it, in a state the row prepares
// through machine.h, with the outcome the documentation gives: the return
// value, what is written and the size reported, and the last error where a
// failure documents one. Where Windows documents no answer, the row asserts
// none.
//
//   conformance            on the host
//   conformance CODE_PAGE  on Windows, whose ANSI code page CODE_PAGE must
//                          be (1252 or 932); it takes the rows of that code
//                          page (machine.h)
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "installer/installer.h"
#include "platform/dll_directories.h"
#include "tests/conformance/machine.h"
#include "tests/conformance/report.h"
#include "user_selection/user_selection_resources.h"

namespace {

// Where Wine is known to part from these pages.
const char WideCharToMultiByteDoc[] = "https://learn.microsoft.com/windows/win32/api/stringapiset/"
                                      "nf-stringapiset-widechartomultibyte";
const char GetModuleFileNameWDoc[] =
    "https://learn.microsoft.com/windows/win32/api/libloaderapi/nf-libloaderapi-getmodulefilenamew";
const char ComboBoxSetCurSelDoc[] =
    "https://learn.microsoft.com/windows/win32/controls/cb-setcursel";

// A buffer of `size` elements followed by a guard that no call may write
// into, its elements set beforehand to a value that no row expects.
template <typename Element>
class Guarded {
public:
    explicit Guarded(size_t size) : size(size), elements(size + Guard, Element(0x7F)) {}
    Element *data() { return elements.data(); }
    bool GuardIntact() const
    {
        for (size_t i = size; i < elements.size(); ++i)
            if (elements[i] != Element(0x7F))
                return false;
        return true;
    }

private:
    static const size_t Guard = 8;
    size_t size;
    std::vector<Element> elements;
};

template <typename Element>
void ExpectGuardIntact(Row &row, const Guarded<Element> &buffer)
{
    row.Expect(buffer.GuardIntact(), "written past the buffer");
}

// The ASCII text `ascii` as wide text.
std::wstring Wide(const std::string &ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// The name a row reports: its own, with the code page of its text.
std::string InCodePage(const char *name, UINT codePage)
{
    return std::string(name) + " (" + std::to_string(codePage) + ")";
}

// ---------------------------------------------------------------------------
// WideCharToMultiByte, as the program spells a folder: a text ending in its
// zero (length -1), no default character of its own, and WC_NO_BEST_FIT_CHARS
// with the used-default flag, or for UTF-8 WC_ERR_INVALID_CHARS without it.
// The code pages' spellings are Windows' own, as Microsoft publishes them:
// https://www.unicode.org/Public/MAPPINGS/VENDORS/MICSFT/WindowsBestFit/

const DWORD NoBestFit = WC_NO_BEST_FIT_CHARS;
const wchar_t Lodz[] = L"\u0141\u00f3d\u017a";

struct ToAnsi {
    const char *name;
    UINT codePage;
    DWORD flags;
    const wchar_t *text;
    int size;
    bool asksUsedDefault;
    // The text written before its zero; NULL where Windows documents none.
    const char *ansi;
    BOOL usedDefault;
    // Where the call fails: it returns 0 and leaves this last error.
    DWORD error;
    const char *wineDiffers;
};

const ToAnsi ToAnsiRows[] = {
    {"Ascii", 1252, NoBestFit, L"C:\\Palm", 8, true, "C:\\Palm", FALSE, 0, NULL},
    {"LetterOfTheCodePage", 1252, NoBestFit, L"Caf\u00e9", 5, true, "Caf\xE9", FALSE, 0, NULL},
    // The code page's own characters at 0x80 to 0x9F.
    {"EuroSign", 1252, NoBestFit, L"\u20AC \u0160", 4, true, "\x80 \x8A", FALSE, 0, NULL},
    {"LookAlikesWithoutBestFit", 1252, NoBestFit, Lodz, 5, true,
     "?\xF3"
     "d?",
     TRUE, 0, NULL},
    // A best fit is no default character: nothing tells that it was used.
    {"LookAlikesByBestFit", 1252, 0, Lodz, 5, true,
     "L\xF3"
     "dz",
     FALSE, 0, NULL},
    {"FullWidthBackslashWithoutBestFit", 1252, NoBestFit, L"a\uFF3Cb", 4, true, "a?b", TRUE, 0,
     NULL},
    {"FullWidthBackslashByBestFitIsASeparator", 1252, 0, L"a\uFF3Cb", 4, true, "a\\b", FALSE, 0,
     NULL},
    {"CharacterOutsideTheCodePage", 1252, NoBestFit, L"\u8868", 2, true, "?", TRUE, 0, NULL},
    // Windows documents no spelling for a pair, one '?' or two; only that
    // the default character stood in.
    {"SurrogatePair", 1252, NoBestFit, L"a\xD83C\xDFAE", 8, true, NULL, TRUE, 0, NULL},
    {"EmptyText", 1252, NoBestFit, L"", 1, true, "", FALSE, 0, NULL},
    {"BufferOneByteShort", 1252, NoBestFit, L"Caf\u00e9", 4, true, NULL, FALSE,
     ERROR_INSUFFICIENT_BUFFER, NULL},
    {"ErrorFlagOnlyForUtf8", 1252, WC_ERR_INVALID_CHARS, L"abc", 4, true, NULL, FALSE,
     ERROR_INVALID_FLAGS, WideCharToMultiByteDoc},

    // The second byte of this character is 0x5C, a backslash.
    {"DoubleByteCharacter", 932, NoBestFit, L"C:\\\u8868", 6, true, "C:\\\x95\x5C", FALSE, 0, NULL},
    {"HalfWidthKatakana", 932, NoBestFit, L"\uFF71", 2, true, "\xB1", FALSE, 0, NULL},
    {"FullWidthBackslashIsACharacter", 932, NoBestFit, L"a\uFF3Cb", 5, true,
     "a\x81\x5F"
     "b",
     FALSE, 0, NULL},
    {"YenSignWithoutBestFit", 932, NoBestFit, L"C:\\\u00A5", 5, true, "C:\\?", TRUE, 0, NULL},
    {"YenSignByBestFitIsASeparator", 932, 0, L"C:\\\u00A5", 5, true, "C:\\\\", FALSE, 0, NULL},
    {"LettersOutsideTheCodePage", 932, NoBestFit, Lodz, 5, true, "??d?", TRUE, 0, NULL},
    {"EuroSignOutsideTheCodePage", 932, NoBestFit, L"\u20AC", 2, true, "?", TRUE, 0, NULL},
    {"DoubleByteCharacterFillsTheBuffer", 932, NoBestFit, L"a\u8868", 4, true, "a\x95\x5C", FALSE,
     0, NULL},
    {"BufferShortOfTheZero", 932, NoBestFit, L"a\u8868", 3, true, NULL, FALSE,
     ERROR_INSUFFICIENT_BUFFER, NULL},

    {"EveryCharacter", CP_UTF8, WC_ERR_INVALID_CHARS, Lodz, 8, false,
     "\xC5\x81\xC3\xB3"
     "d\xC5\xBA",
     FALSE, 0, NULL},
    {"LoneHalfOfAPairRefused", CP_UTF8, WC_ERR_INVALID_CHARS, L"a\xD800", 8, false, NULL, FALSE,
     ERROR_NO_UNICODE_TRANSLATION, NULL},
    {"LoneHalfOfAPairReplaced", CP_UTF8, 0, L"a\xD800", 8, false, "a\xEF\xBF\xBD", FALSE, 0, NULL},
    {"NoBestFitFlag", CP_UTF8, NoBestFit, L"abc", 8, false, NULL, FALSE, ERROR_INVALID_FLAGS,
     WideCharToMultiByteDoc},
    {"NoUsedDefaultFlag", CP_UTF8, WC_ERR_INVALID_CHARS, L"abc", 8, true, NULL, FALSE,
     ERROR_INVALID_PARAMETER, WideCharToMultiByteDoc},
    {"BufferOneByteShort", CP_UTF8, WC_ERR_INVALID_CHARS, L"\u0141", 2, false, NULL, FALSE,
     ERROR_INSUFFICIENT_BUFFER, NULL},
};

void RunToAnsi(const ToAnsi &call)
{
    UINT codePage = BeginRow(call.codePage);
    Row row("WideCharToMultiByte", InCodePage(call.name, call.codePage), call.wineDiffers);
    Guarded<char> ansi(call.size);
    BOOL usedDefault = 2;
    SetLastError(0);
    int written = WideCharToMultiByte(codePage, call.flags, call.text, -1, ansi.data(), call.size,
                                      NULL, call.asksUsedDefault ? &usedDefault : NULL);
    DWORD error = GetLastError();
    ExpectGuardIntact(row, ansi);
    if (call.error != 0) {
        row.ExpectEqual("returns", written, 0);
        row.ExpectEqual("last error", error, call.error);
        return;
    }
    if (call.ansi == NULL) {
        row.Expect(written > 0, "returns 0");
    } else {
        int length = static_cast<int>(std::strlen(call.ansi));
        row.ExpectEqual("returns", written, length + 1);
        if (written == length + 1)
            row.ExpectEqual("writes", std::string(ansi.data(), written),
                            std::string(call.ansi, length + 1));
    }
    if (call.asksUsedDefault)
        row.ExpectEqual("tells the default character used", usedDefault, call.usedDefault);
}

// ---------------------------------------------------------------------------
// MultiByteToWideChar, as the program reads a "Path" value of a type other
// than text: the bytes as ANSI text of a given length, MB_ERR_INVALID_CHARS,
// into its buffer of 260 characters.

struct FromAnsi {
    const char *name;
    UINT codePage;
    const char *bytes;
    int size;
    // The characters written; NULL where the call fails with `error`.
    const wchar_t *wide;
    DWORD error;
};

// The program's buffer for Palm Desktop's directory.
const int PathCharacters = InstAidePathSize;

const FromAnsi FromAnsiRows[] = {
    {"Ascii", 1252, "C:\\Palm", PathCharacters, L"C:\\Palm", 0},
    {"LetterOfTheCodePage", 1252, "Caf\xE9", PathCharacters, L"Caf\u00e9", 0},
    {"CodePagesOwnCharacters", 1252, "\x80\x8A\x9C", PathCharacters, L"\u20AC\u0160\u0153", 0},
    {"NoBytes", 1252, "", PathCharacters, NULL, ERROR_INVALID_PARAMETER},
    {"BufferOneCharacterShort", 1252, "abcd", 3, NULL, ERROR_INSUFFICIENT_BUFFER},
    {"DoubleByteCharacter", 932, "C:\\\x95\x5C", PathCharacters, L"C:\\\u8868", 0},
    {"HalfWidthKatakana", 932, "\xB1", PathCharacters, L"\uFF71", 0},
    {"LeadByteAtTheEnd", 932, "C:\\\x95", PathCharacters, NULL, ERROR_NO_UNICODE_TRANSLATION},
    {"LeadByteWithoutTrailByte", 932, "\x81 ", PathCharacters, NULL, ERROR_NO_UNICODE_TRANSLATION},
    {"BufferShortOfADoubleByteCharacter", 932, "a\x95\x5C", 1, NULL, ERROR_INSUFFICIENT_BUFFER},
};

void RunFromAnsi(const FromAnsi &call)
{
    UINT codePage = BeginRow(call.codePage);
    Row row("MultiByteToWideChar", InCodePage(call.name, call.codePage));
    Guarded<wchar_t> wide(call.size);
    SetLastError(0);
    int written =
        MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, call.bytes,
                            static_cast<int>(std::strlen(call.bytes)), wide.data(), call.size);
    DWORD error = GetLastError();
    ExpectGuardIntact(row, wide);
    if (call.wide == NULL) {
        row.ExpectEqual("returns", written, 0);
        row.ExpectEqual("last error", error, call.error);
        return;
    }
    int length = static_cast<int>(std::wcslen(call.wide));
    row.ExpectEqual("returns", written, length);
    if (written == length)
        row.ExpectEqual("writes", std::wstring(wide.data(), written), std::wstring(call.wide));
}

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
// GetModuleFileNameW for the program's own path, into buffers sized about
// its length: as Windows does from Vista on, a path that does not fit is
// cut to the buffer, its last character giving way to the zero, and the
// buffer's size is returned with ERROR_INSUFFICIENT_BUFFER.

struct ModulePathRow {
    const char *name;
    int sizeBeyondLength; // the buffer's size less the path's length
    const char *wineDiffers;
};

const ModulePathRow ModulePathRows[] = {
    {"RoomForTheZero", 1, NULL},
    {"RoomToSpare", 2, NULL},
    {"FillsTheBuffer", 0, GetModuleFileNameWDoc},
    {"OneCharacterTooLong", -1, GetModuleFileNameWDoc},
};

void RunModulePath(const ModulePathRow &call)
{
    BeginRow();
    Row row("GetModuleFileNameW", call.name, call.wineDiffers);
    const std::wstring path = ModulePath();
    DWORD size = static_cast<DWORD>(path.size() + call.sizeBeyondLength);
    Guarded<wchar_t> name(size);
    SetLastError(0);
    DWORD result = GetModuleFileNameW(NULL, name.data(), size);
    DWORD error = GetLastError();
    ExpectGuardIntact(row, name);
    bool fits = path.size() < size;
    row.ExpectEqual("returns", result, fits ? static_cast<DWORD>(path.size()) : size);
    std::wstring expected = fits ? path : path.substr(0, size - 1);
    row.ExpectEqual("writes", std::wstring(name.data(), expected.size() + 1),
                    std::wstring(expected.c_str(), expected.size() + 1));
    if (!fits)
        row.ExpectEqual("last error", error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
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

// ---------------------------------------------------------------------------
// The registry as the program reads Palm Desktop's "Path": RegOpenKeyExA
// with KEY_READ, RegQueryValueExW into a buffer of 260 characters, whatever
// the value's type, then RegCloseKey. Text is read as it is stored, neither
// expanded nor given a zero it was stored without.

enum class Room {
    PathBuffer,   // the program's 260 characters
    ValueExactly, // the value's size
    OneByteShort,
};

struct Query {
    const char *name;
    DWORD type;
    std::string bytes; // as stored; NULL type: no such value
    Room room;
    LSTATUS result;
};

std::string Bytes(const std::wstring &text)
{
    return std::string(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t));
}

// Text with its terminating zero, as a value of a text type holds it.
std::string WithZero(const wchar_t *text)
{
    return Bytes(std::wstring(text, std::wcslen(text) + 1));
}

const Query Queries[] = {
    {"TextWithItsZero", REG_SZ, WithZero(L"C:\\Palm"), Room::PathBuffer, ERROR_SUCCESS},
    {"TextWithoutItsZero", REG_SZ, Bytes(L"C:\\Palm"), Room::PathBuffer, ERROR_SUCCESS},
    {"ExpandableTextNotExpanded", REG_EXPAND_SZ, WithZero(L"%SystemDrive%\\Palm"), Room::PathBuffer,
     ERROR_SUCCESS},
    {"ListOfTexts", REG_MULTI_SZ, Bytes(std::wstring(L"C:\\Palm\0D:\\Other\0", 17)),
     Room::PathBuffer, ERROR_SUCCESS},
    {"BinaryBytes", REG_BINARY, "C:\\Palm", Room::PathBuffer, ERROR_SUCCESS},
    {"BinaryWithoutBytes", REG_BINARY, "", Room::PathBuffer, ERROR_SUCCESS},
    {"Number", REG_DWORD, std::string("\x01\0\0\0", 4), Room::PathBuffer, ERROR_SUCCESS},
    {"TextFillsTheBuffer", REG_SZ, WithZero(L"C:\\Palm"), Room::ValueExactly, ERROR_SUCCESS},
    {"TextOneByteTooLong", REG_SZ, WithZero(L"C:\\Palm"), Room::OneByteShort, ERROR_MORE_DATA},
    {"BinaryOneByteTooLong", REG_BINARY, "C:\\Palm", Room::OneByteShort, ERROR_MORE_DATA},
    {"TextLongerThanAnyPath", REG_SZ, WithZero(std::wstring(300, L'c').c_str()), Room::PathBuffer,
     ERROR_MORE_DATA},
    {"MissingValue", REG_NONE, "", Room::PathBuffer, ERROR_FILE_NOT_FOUND},
};

void RunQuery(const Query &call)
{
    BeginRow();
    Row row("RegQueryValueExW", call.name);
    if (call.type != REG_NONE)
        SetValue(call.name, call.type, call.bytes);
    else
        SetValue("Other", REG_SZ, WithZero(L"C:\\Palm"));
    HKEY key;
    row.ExpectEqual("RegOpenKeyExA returns",
                    RegOpenKeyExA(HKEY_CURRENT_USER, ValueKey, 0, KEY_READ, &key),
                    static_cast<LSTATUS>(ERROR_SUCCESS));
    DWORD room = call.room == Room::PathBuffer     ? PathCharacters * sizeof(wchar_t)
                 : call.room == Room::ValueExactly ? static_cast<DWORD>(call.bytes.size())
                                                   : static_cast<DWORD>(call.bytes.size() - 1);
    Guarded<BYTE> data(room);
    DWORD type = REG_NONE;
    DWORD size = room;
    LSTATUS result =
        RegQueryValueExW(key, Wide(call.name).c_str(), NULL, &type, data.data(), &size);
    row.ExpectEqual("RegCloseKey returns", RegCloseKey(key), static_cast<LSTATUS>(ERROR_SUCCESS));
    ExpectGuardIntact(row, data);
    row.ExpectEqual("returns", result, call.result);
    if (call.result == ERROR_FILE_NOT_FOUND)
        return;
    row.ExpectEqual("tells the size", size, static_cast<DWORD>(call.bytes.size()));
    if (call.result != ERROR_SUCCESS)
        return;
    row.ExpectEqual("tells the type", type, call.type);
    row.ExpectEqual("writes", std::string(reinterpret_cast<const char *>(data.data()), size),
                    call.bytes);
}

struct MissingKey {
    const char *name;
    HKEY root;
};

const MissingKey MissingKeys[] = {
    {"MissingKeyOfTheUser", HKEY_CURRENT_USER},
    {"MissingKeyOfTheMachine", HKEY_LOCAL_MACHINE},
};

void RunMissingKey(const MissingKey &call)
{
    BeginRow();
    Row row("RegOpenKeyExA", call.name);
    HKEY key;
    const std::string subKey = std::string(ValueKey) + "\\Missing";
    row.ExpectEqual("returns", RegOpenKeyExA(call.root, subKey.c_str(), 0, KEY_READ, &key),
                    static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
}

// ---------------------------------------------------------------------------
// Loading Palm Desktop's library by its full path with the flags of the run,
// binding its entries by name and releasing it; and the KERNEL32 calls that
// decide where DLLs come from, bound by name.

const DWORD OwnDirectoryAndSystem = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

enum class Library { There, FolderOnly, Nothing };

struct Load {
    const char *name;
    Library library;
    DWORD flags;
};

const Load Loads[] = {
    {"LibraryWithItsDirectoryAndSystem", Library::There, OwnDirectoryAndSystem},
    {"LibraryAlteredSearchPath", Library::There, LOAD_WITH_ALTERED_SEARCH_PATH},
    {"MissingFileWithItsDirectoryAndSystem", Library::FolderOnly, OwnDirectoryAndSystem},
    {"MissingFileAlteredSearchPath", Library::FolderOnly, LOAD_WITH_ALTERED_SEARCH_PATH},
    {"MissingFolderWithItsDirectoryAndSystem", Library::Nothing, OwnDirectoryAndSystem},
    {"MissingFolderAlteredSearchPath", Library::Nothing, LOAD_WITH_ALTERED_SEARCH_PATH},
};

void RunLoad(const Load &call)
{
    BeginRow();
    const std::string path = AnsiFolder() + "\\PALM\\instaide.dll";
    if (call.library != Library::Nothing)
        MakeFolder(Folder() + L"\\PALM");
    if (call.library == Library::There)
        PlaceLibrary(path);
    HMODULE module = NULL;
    {
        Row row("LoadLibraryExA", call.name);
        module = LoadLibraryExA(path.c_str(), NULL, call.flags);
        row.Expect((module != NULL) == (call.library == Library::There),
                   module != NULL ? "loads a library" : "loads no library");
    }
    if (module == NULL)
        return;
    {
        // As the run finds a library of another version.
        Row row("GetProcAddress", std::string("EntryTheLibraryLacks, ") + call.name);
        row.Expect(GetProcAddress(module, "PltInstallFile") == NULL,
                   "finds an entry that is not there");
    }
    Row row("FreeLibrary", call.name);
    row.ExpectEqual("returns", FreeLibrary(module), TRUE);
}

void RunKernel32Entries()
{
    BeginRow();
    {
        Row row("GetModuleHandleA", "Kernel32");
        row.Expect(GetModuleHandleA("kernel32.dll") != NULL, "returns NULL");
    }
    {
        Row row("GetProcAddress", "EntryKernel32LacksIsNull");
        row.Expect(GetProcAddress(GetModuleHandleA("kernel32.dll"), "TellwickNoSuchEntry") == NULL,
                   "finds an entry that is not there");
    }
    {
        Row row("SetDefaultDllDirectories", "SystemAndUserDirectories");
        SetDefaultDllDirectoriesEntry entry =
            BindKernel32Entry<SetDefaultDllDirectoriesEntry>("SetDefaultDllDirectories");
        row.Expect(entry != NULL, "no such entry");
        if (entry != NULL)
            row.ExpectEqual("returns",
                            entry(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_USER_DIRS),
                            TRUE);
    }
    {
        Row row("AddDllDirectory", "ExistingFolder");
        const std::wstring folder = Folder() + L"\\LIBS";
        MakeFolder(folder);
        AddDllDirectoryEntry entry = BindKernel32Entry<AddDllDirectoryEntry>("AddDllDirectory");
        row.Expect(entry != NULL, "no such entry");
        if (entry != NULL)
            row.Expect(entry(folder.c_str()) != NULL, "returns no cookie");
    }
    SetDllDirectoryWEntry setDllDirectoryW =
        BindKernel32Entry<SetDllDirectoryWEntry>("SetDllDirectoryW");
    for (const std::wstring &directory : {std::wstring(), Folder()}) {
        Row row("SetDllDirectoryW", directory.empty() ? "EmptyText" : "ExistingFolder");
        row.Expect(setDllDirectoryW != NULL, "no such entry");
        if (setDllDirectoryW != NULL)
            row.ExpectEqual("returns", setDllDirectoryW(directory.c_str()), TRUE);
    }
}

// ---------------------------------------------------------------------------
// The user selection dialog: the program's template, whose combo box sorts
// (CBS_SORT), and the CB_* messages in the order the dialog sends them,
// with the failures each one documents. The messages go out while the
// dialog initialises, which ends it before it is shown.

struct ListStep {
    const char *name;
    const char *messageName;
    UINT message;
    WPARAM index;
    // The text CB_ADDSTRING adds or CB_GETLBTEXT gives.
    std::string text;
    LRESULT result;
    const char *wineDiffers;
};

const std::string Name255(255, 'n');

// A message as the row names it, and its value.
#define MESSAGE(message) #message, message

const std::vector<ListStep> ListSteps = {
    {"NothingSelectedYet", MESSAGE(CB_GETCURSEL), 0, "", CB_ERR, NULL},
    {"FirstName", MESSAGE(CB_ADDSTRING), 0, "Zed", 0, NULL},
    {"SortedBefore", MESSAGE(CB_ADDSTRING), 0, "amy", 0, NULL},
    {"SortedBetweenIgnoringCase", MESSAGE(CB_ADDSTRING), 0, "Bob", 1, NULL},
    {"EmptyNameSortedFirst", MESSAGE(CB_ADDSTRING), 0, "", 0, NULL},
    {"LongestName", MESSAGE(CB_ADDSTRING), 0, Name255, 3, NULL},
    {"FirstSelected", MESSAGE(CB_SETCURSEL), 0, "", 0, NULL},
    {"Selection", MESSAGE(CB_GETCURSEL), 0, "", 0, NULL},
    {"Length", MESSAGE(CB_GETLBTEXTLEN), 1, "", 3, NULL},
    {"Text", MESSAGE(CB_GETLBTEXT), 1, "amy", 3, NULL},
    {"EmptyLength", MESSAGE(CB_GETLBTEXTLEN), 0, "", 0, NULL},
    {"EmptyText", MESSAGE(CB_GETLBTEXT), 0, "", 0, NULL},
    {"LongestLength", MESSAGE(CB_GETLBTEXTLEN), 3, "", 255, NULL},
    {"LongestText", MESSAGE(CB_GETLBTEXT), 3, Name255, 255, NULL},
    {"LengthPastTheEnd", MESSAGE(CB_GETLBTEXTLEN), 5, "", CB_ERR, NULL},
    {"TextPastTheEnd", MESSAGE(CB_GETLBTEXT), 5, "", CB_ERR, NULL},
    {"SelectingPastTheEnd", MESSAGE(CB_SETCURSEL), 9, "", CB_ERR, NULL},
    {"SelectionClearedPastTheEnd", MESSAGE(CB_GETCURSEL), 0, "", CB_ERR, ComboBoxSetCurSelDoc},
    {"SelectedAgain", MESSAGE(CB_SETCURSEL), 4, "", 4, NULL},
    {"SelectingNone", MESSAGE(CB_SETCURSEL), static_cast<WPARAM>(-1), "", CB_ERR, NULL},
    {"SelectionClearedByNone", MESSAGE(CB_GETCURSEL), 0, "", CB_ERR, NULL},
};

void RunListStep(HWND dialog, const ListStep &call)
{
    Row row(call.messageName, call.name, call.wineDiffers);
    // The size of the program's SelectedUserName.
    Guarded<char> text(SelectedUserNameSize);
    LPARAM lParam = call.message == CB_ADDSTRING   ? reinterpret_cast<LPARAM>(call.text.c_str())
                    : call.message == CB_GETLBTEXT ? reinterpret_cast<LPARAM>(text.data())
                                                   : 0;
    LRESULT result = SendDlgItemMessageA(dialog, UserNameList, call.message, call.index, lParam);
    row.ExpectEqual("returns", result, call.result);
    ExpectGuardIntact(row, text);
    if (call.message == CB_GETLBTEXT && call.result != CB_ERR && result == call.result)
        row.ExpectEqual("writes", std::string(text.data(), call.text.size() + 1),
                        std::string(call.text.c_str(), call.text.size() + 1));
}

const INT_PTR Ended = 1;

INT_PTR CALLBACK ListStepsProcedure(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    for (const ListStep &step : ListSteps)
        RunListStep(dialog, step);
    Row row("EndDialog", "WhileInitialising");
    row.ExpectEqual("returns", EndDialog(dialog, Ended), TRUE);
    return TRUE;
}

void RunDialog()
{
    BeginRow();
    INT_PTR result = DialogBoxParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_USER_SELECTION), NULL,
                                     ListStepsProcedure, 0);
    Row row("DialogBoxParamA", "ProgramsTemplate");
    row.ExpectEqual("returns", result, Ended);
}

void RunMissingTemplate()
{
    BeginRow();
    Row row("DialogBoxParamA", "MissingTemplate");
    row.ExpectEqual("returns",
                    DialogBoxParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_USER_SELECTION + 99),
                                    NULL, ListStepsProcedure, 0),
                    static_cast<INT_PTR>(-1));
}

template <typename Spec, size_t Count>
void RunEach(const Spec (&rows)[Count], void (*run)(const Spec &))
{
    for (const Spec &call : rows)
        run(call);
}

// The rows of text that this run takes.
template <typename Spec, size_t Count>
void RunEachInItsCodePage(const Spec (&rows)[Count], void (*run)(const Spec &))
{
    for (const Spec &call : rows)
        if (RunsRowsFor(call.codePage))
            run(call);
}

} // namespace

int main(int argc, char **argv)
{
    if (!StartRun(argc, argv))
        return 2;
    RunEachInItsCodePage(ToAnsiRows, RunToAnsi);
    RunEachInItsCodePage(FromAnsiRows, RunFromAnsi);
    if (RunsRowsFor(0)) {
        RunEach(ShortNameRows, RunShortName);
        RunEach(ModulePathRows, RunModulePath);
        RunEach(Openings, RunOpening);
        RunEach(Readings, RunReading);
        RunEach(Queries, RunQuery);
        RunEach(MissingKeys, RunMissingKey);
        RunEach(Loads, RunLoad);
        RunKernel32Entries();
        RunDialog();
        RunMissingTemplate();
    }
    CleanUp();
    return ReportOutcome();
}
