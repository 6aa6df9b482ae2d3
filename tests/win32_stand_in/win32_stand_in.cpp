// The host stand-in's behaviour. It answers as Windows does for the calls and
// arguments the program makes, and records what it was asked.
#include "tests/win32_stand_in/win32_stand_in_control.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <strings.h>

#include "tests/flag_names.h"
#include "user_selection/user_selection_resources.h"

Win32StandIn StandIn;

namespace {

struct OpenFile {
    const StandInFile *file;
    size_t offset;
};

struct DialogState {
    bool active = false;
    bool visible = false;
    bool ended = false;
    INT_PTR result = 0;
    std::vector<std::string> entries;
    int selection = CB_ERR;
    int addStringCalls = 0;
};

std::vector<std::pair<HKEY, std::string>> keys;
std::vector<const StandInLibrary *> modules;
std::vector<OpenFile> openFiles;
DialogState dialog;
DWORD lastError;

HMODULE const Kernel32Handle = reinterpret_cast<HMODULE>(0x7C800000);
HWND const DialogHandle = reinterpret_cast<HWND>(0xD1A0);
const LPARAM OkButtonHandle = 0xB001;
const LPARAM CancelButtonHandle = 0xB002;
const LPARAM ListHandle = 0xB3EA;

template <typename Handle>
Handle HandleFor(size_t index, uintptr_t base)
{
    return reinterpret_cast<Handle>(base + index);
}

template <typename Handle>
size_t IndexOf(Handle handle, uintptr_t base, size_t count)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    return value >= base && value - base < count ? value - base : count;
}

const uintptr_t KeyBase = 0x4000;
const uintptr_t ModuleBase = 0x50000;
const uintptr_t FileBase = 0x6000;

// Flags as events spell them, in the order each call's table lists them.
const FlagName LoaderFlags[] = {
    FLAG_NAME(LOAD_WITH_ALTERED_SEARCH_PATH), FLAG_NAME(LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR),
    FLAG_NAME(LOAD_LIBRARY_SEARCH_USER_DIRS), FLAG_NAME(LOAD_LIBRARY_SEARCH_SYSTEM32)};
const FlagName KeyAccess[] = {FLAG_NAME(KEY_READ)};
const FlagName FileAccess[] = {FLAG_NAME(GENERIC_READ)};
const FlagName FileShare[] = {FLAG_NAME(FILE_SHARE_READ), FLAG_NAME(FILE_SHARE_WRITE)};
// A disposition is one value, not bits; the program passes only this one.
const FlagName FileDisposition[] = {FIELD_NAME(~DWORD(0), OPEN_EXISTING)};

std::string RootName(HKEY root)
{
    if (root == HKEY_CURRENT_USER)
        return "HKEY_CURRENT_USER";
    if (root == HKEY_LOCAL_MACHINE)
        return "HKEY_LOCAL_MACHINE";
    return "unknown root";
}

void Fail(const char *what)
{
    std::fprintf(stderr, "win32 stand-in: %s\n", what);
    std::abort();
}

// Records a call that closes something, which must be open.
void Close(const char *call, bool known, int &open)
{
    StandIn.events.push_back(call);
    if (!known || open == 0)
        Fail((std::string(call) + " of something that is not open").c_str());
    --open;
}

// CBS_SORT orders entries alphabetically, ignoring case.
bool SortsBefore(const std::string &a, const std::string &b)
{
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

INT_PTR Deliver(DLGPROC proc, UINT message, WPARAM wParam, LPARAM lParam, const char *name)
{
    INT_PTR handled = proc(DialogHandle, message, wParam, lParam);
    StandIn.events.push_back(std::string(name) + " -> " + std::to_string(handled));
    return handled;
}

// What the dialog manager does with one step of the user's.
void Perform(DLGPROC proc, const StandInDialogStep &step)
{
    switch (step.kind) {
    case StandInDialogStep::OkButton:
    case StandInDialogStep::Enter:
        Deliver(proc, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), OkButtonHandle, "WM_COMMAND IDOK");
        break;
    case StandInDialogStep::CancelButton:
    case StandInDialogStep::Escape:
        Deliver(proc, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), CancelButtonHandle,
                "WM_COMMAND IDCANCEL");
        break;
    case StandInDialogStep::CloseCommand:
        // Unhandled, the close command becomes WM_CLOSE, and WM_CLOSE becomes
        // the Cancel button's command.
        if (!Deliver(proc, WM_SYSCOMMAND, SC_CLOSE, 0, "WM_SYSCOMMAND SC_CLOSE") &&
            !Deliver(proc, WM_CLOSE, 0, 0, "WM_CLOSE"))
            Deliver(proc, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), CancelButtonHandle,
                    "WM_COMMAND IDCANCEL");
        break;
    case StandInDialogStep::Pick:
        if (step.entry < 0 || static_cast<size_t>(step.entry) >= dialog.entries.size())
            Fail("a step picks an entry the list does not have");
        dialog.selection = step.entry;
        Deliver(proc, WM_COMMAND, MAKEWPARAM(UserNameList, CBN_SELCHANGE), ListHandle,
                "WM_COMMAND CBN_SELCHANGE");
        break;
    case StandInDialogStep::OtherCommand:
        Deliver(proc, WM_COMMAND, MAKEWPARAM(UserNameList, CBN_DROPDOWN), ListHandle,
                "WM_COMMAND CBN_DROPDOWN");
        break;
    }
}

LRESULT ListMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    size_t index = wParam;
    bool valid = index < dialog.entries.size();
    switch (message) {
    case CB_ADDSTRING: {
        if (dialog.addStringCalls++ == StandIn.addStringFailsAt)
            return StandIn.addStringFailure;
        std::string text(reinterpret_cast<const char *>(lParam));
        auto place =
            std::upper_bound(dialog.entries.begin(), dialog.entries.end(), text, SortsBefore);
        return dialog.entries.insert(place, text) - dialog.entries.begin();
    }
    case CB_SETCURSEL:
        if (StandIn.setCurSelFails || !valid) {
            dialog.selection = CB_ERR;
            return CB_ERR;
        }
        dialog.selection = static_cast<int>(index);
        return dialog.selection;
    case CB_GETCURSEL:
        return StandIn.getCurSelFails ? CB_ERR : dialog.selection;
    case CB_GETLBTEXTLEN:
        return StandIn.getLbTextLenFails || !valid ? CB_ERR : dialog.entries[index].size();
    case CB_GETLBTEXT:
        if (StandIn.getLbTextFails || !valid)
            return CB_ERR;
        // As on Windows, no size comes with the buffer: the whole text goes in.
        std::memcpy(reinterpret_cast<char *>(lParam), dialog.entries[index].c_str(),
                    dialog.entries[index].size() + 1);
        return dialog.entries[index].size();
    }
    Fail("a list message the stand-in does not know");
    return 0;
}

// How the stand-in spells text in its ANSI code pages: as Windows does, by
// Microsoft's tables for them, but only for the characters that show what
// the program must get right, not the whole of them:
// - 1252: a byte is the character of its value, but for the code page's own
//   characters at 0x80 to 0x9F (the euro sign at 0x80, ...).
// - 932: a byte below 0x80 is the character of its value, one from 0xA1 to
//   0xDF a half-width katakana; a lead byte and the next byte are one of
//   DoubleBytes932, among them \u8868, whose second byte is 0x5C. Other bytes
//   the stand-in takes for no text.
// - In both, a character without a spelling takes its look-alike from
//   BestFits unless WC_NO_BEST_FIT_CHARS says not to; the rest, and each
//   half of a surrogate pair, become '?', the default character.
// - 65001: UTF-8, where a lone half of a surrogate pair is an error.
const wchar_t Windows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

struct DoubleByte {
    wchar_t character;
    BYTE lead;
    BYTE trail;
};

const DoubleByte DoubleBytes932[] = {{0x8868, 0x95, 0x5C}, {0xFF3C, 0x81, 0x5F}};

struct BestFit {
    UINT codePage;
    wchar_t character;
    char byte;
};

// Polish letters as their Latin look-alikes; the full-width backslash in
// 1252 and the yen sign in 932 as a backslash, a separator.
const BestFit BestFits[] = {{1252, 0x0141, 'L'},
                            {1252, 0x0142, 'l'},
                            {1252, 0x017A, 'z'},
                            {1252, 0xFF3C, '\\'},
                            {932, 0x00A5, '\\'}};

// The bytes that spell `character` exactly in the ANSI code page; none
// where it has no spelling.
std::string Spelling(wchar_t character)
{
    unsigned c = static_cast<unsigned>(character);
    if (StandIn.codePage == 1252) {
        if (c >= 0x80 && c < 0xA0 && Windows1252High[c - 0x80] != 0)
            return "";
        if (c < 0x100)
            return std::string(1, static_cast<char>(c));
        const wchar_t *own = std::find(Windows1252High, Windows1252High + 32, character);
        return own == Windows1252High + 32
                   ? ""
                   : std::string(1, static_cast<char>(0x80 + (own - Windows1252High)));
    }
    if (c < 0x80)
        return std::string(1, static_cast<char>(c));
    if (c >= 0xFF61 && c <= 0xFF9F)
        return std::string(1, static_cast<char>(c - 0xFF61 + 0xA1));
    for (const DoubleByte &pair : DoubleBytes932)
        if (pair.character == character)
            return {static_cast<char>(pair.lead), static_cast<char>(pair.trail)};
    return "";
}

// The character that the `length` bytes at `bytes` begin with, or -1 where
// they begin with no character; `size` tells how many bytes it took.
long Character(const BYTE *bytes, size_t length, size_t &size)
{
    BYTE byte = bytes[0];
    size = 1;
    if (StandIn.codePage == 1252)
        return byte >= 0x80 && byte < 0xA0 && Windows1252High[byte - 0x80] != 0
                   ? Windows1252High[byte - 0x80]
                   : byte;
    if (byte < 0x80)
        return byte;
    if (byte >= 0xA1 && byte <= 0xDF)
        return 0xFF61 + byte - 0xA1;
    size = 2;
    for (const DoubleByte &pair : DoubleBytes932)
        if (length >= 2 && pair.lead == byte && pair.trail == bytes[1])
            return pair.character;
    return -1;
}

bool IsSurrogate(unsigned unit, unsigned first)
{
    return unit >= first && unit <= first + 0x3FF;
}

// UTF-8 of `text`; `invalid` tells whether it held a lone half of a pair.
std::string ToUtf8(const std::wstring &text, bool &invalid)
{
    std::string utf8;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned c = static_cast<unsigned>(text[i]);
        if (IsSurrogate(c, 0xD800) && i + 1 < text.size() && IsSurrogate(text[i + 1], 0xDC00)) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (IsSurrogate(c, 0xD800) || IsSurrogate(c, 0xDC00)) {
            invalid = true;
            c = 0xFFFD;
        }
        int trailing = c < 0x80 ? 0 : c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
        static const unsigned char Leads[] = {0x00, 0xC0, 0xE0, 0xF0};
        utf8 += static_cast<char>(Leads[trailing] | (c >> (6 * trailing)));
        for (int shift = 6 * (trailing - 1); shift >= 0; shift -= 6)
            utf8 += static_cast<char>(0x80 | ((c >> shift) & 0x3F));
    }
    return utf8;
}

// `text` in the ANSI code page; `usedDefault` tells whether a character had
// no spelling and became '?'.
std::string Ansi(const std::wstring &text, bool bestFit, bool &usedDefault, bool &invalid)
{
    if (StandIn.codePage == CP_UTF8)
        return ToUtf8(text, invalid);
    std::string ansi;
    for (wchar_t character : text) {
        std::string spelling = Spelling(character);
        for (const BestFit &fit : BestFits)
            if (bestFit && spelling.empty() && fit.codePage == StandIn.codePage &&
                fit.character == character)
                spelling = fit.byte;
        if (spelling.empty()) {
            spelling = "?";
            usedDefault = true;
        }
        ansi += spelling;
    }
    return ansi;
}

// A call's failure: `error` as the last error, `result` returned.
template <typename Result>
Result Failure(DWORD error, Result result)
{
    lastError = error;
    return result;
}

BOOL WINAPI StandInSetDefaultDllDirectories(DWORD directoryFlags)
{
    StandIn.events.push_back("SetDefaultDllDirectories " + FlagNames(directoryFlags, LoaderFlags));
    return StandIn.setDefaultDllDirectoriesFails ? FALSE : TRUE;
}

DLL_DIRECTORY_COOKIE WINAPI StandInAddDllDirectory(LPCWSTR directory)
{
    StandIn.events.push_back("AddDllDirectory " + Utf8(directory));
    static int cookie;
    return StandIn.addDllDirectoryFails ? NULL : &cookie;
}

BOOL WINAPI StandInSetDllDirectoryW(LPCWSTR directory)
{
    StandIn.events.push_back("SetDllDirectoryW " + Utf8(directory));
    return TRUE;
}

} // namespace

void ResetStandIn()
{
    StandIn = Win32StandIn();
    StandIn.kernel32.exports = {
        {"SetDefaultDllDirectories", StandInExport(StandInSetDefaultDllDirectories)},
        {"AddDllDirectory", StandInExport(StandInAddDllDirectory)},
        {"SetDllDirectoryW", StandInExport(StandInSetDllDirectoryW)},
    };
    keys.clear();
    modules.clear();
    openFiles.clear();
    dialog = DialogState();
    lastError = 0;
}

std::string Utf8(const std::wstring &text)
{
    bool invalid = false;
    return ToUtf8(text, invalid);
}

StandInValue RegistryText(const std::wstring &text, DWORD type)
{
    const std::wstring stored = text + L'\0';
    return {type, std::string(reinterpret_cast<const char *>(stored.data()),
                              stored.size() * sizeof(wchar_t))};
}

LSTATUS WINAPI RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result)
{
    StandIn.events.push_back("RegOpenKeyExA " + RootName(root) + "\\" + subKey + " options " +
                             std::to_string(options) + " access " + FlagNames(access, KeyAccess));
    auto key = std::make_pair(root, std::string(subKey));
    if (StandIn.registry.find(key) == StandIn.registry.end())
        return ERROR_FILE_NOT_FOUND;
    if (StandIn.openKeys != 0)
        Fail("a second key is opened while one is still open");
    keys.push_back(key);
    ++StandIn.openKeys;
    *result = HandleFor<HKEY>(keys.size() - 1, KeyBase);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type,
                                LPBYTE data, LPDWORD dataSize)
{
    std::string name = Utf8(valueName);
    StandIn.events.push_back("RegQueryValueExW " + name);
    StandIn.querySizesOnEntry.push_back(*dataSize);
    size_t index = IndexOf(key, KeyBase, keys.size());
    if (index == keys.size() || reserved != NULL || type == NULL || data == NULL)
        Fail("RegQueryValueExW with arguments the program never passes");
    const auto &values = StandIn.registry[keys[index]];
    auto value = values.find(name);
    if (value == values.end())
        return ERROR_FILE_NOT_FOUND;
    *type = value->second.type;
    const std::string &bytes = value->second.bytes;
    DWORD room = *dataSize;
    *dataSize = static_cast<DWORD>(bytes.size());
    if (bytes.size() > room) {
        // Windows leaves the buffer undefined here; what it may hold is a
        // first part of the data.
        std::memcpy(data, bytes.data(), room);
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCloseKey(HKEY key)
{
    Close("RegCloseKey", IndexOf(key, KeyBase, keys.size()) != keys.size(), StandIn.openKeys);
    return ERROR_SUCCESS;
}

static HMODULE Load(LPCSTR fileName)
{
    auto library = StandIn.libraries.find(fileName);
    if (library == StandIn.libraries.end())
        return NULL;
    modules.push_back(&library->second);
    ++StandIn.openLibraries;
    return HandleFor<HMODULE>(modules.size() - 1, ModuleBase);
}

HMODULE WINAPI LoadLibraryA(LPCSTR fileName)
{
    StandIn.events.push_back(std::string("LoadLibraryA ") + fileName);
    return Load(fileName);
}

HMODULE WINAPI LoadLibraryExA(LPCSTR fileName, HANDLE reserved, DWORD flags)
{
    StandIn.events.push_back(std::string("LoadLibraryExA ") + fileName + " flags " +
                             FlagNames(flags, LoaderFlags));
    if (reserved != NULL)
        Fail("LoadLibraryExA with a file handle");
    return Load(fileName);
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name)
{
    StandIn.events.push_back(std::string("GetProcAddress ") + name);
    const StandInLibrary *library = &StandIn.kernel32;
    if (module != Kernel32Handle) {
        size_t index = IndexOf(module, ModuleBase, modules.size());
        if (index == modules.size())
            Fail("GetProcAddress on a module that was never loaded");
        library = modules[index];
    }
    auto found = library->exports.find(name);
    return found == library->exports.end() ? NULL : found->second;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName)
{
    if (moduleName == NULL || strcasecmp(moduleName, "kernel32.dll") != 0)
        Fail("GetModuleHandleA for a module the program does not ask for");
    return Kernel32Handle;
}

BOOL WINAPI FreeLibrary(HMODULE module)
{
    Close("FreeLibrary", IndexOf(module, ModuleBase, modules.size()) != modules.size(),
          StandIn.openLibraries);
    return TRUE;
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    if (module != NULL || size == 0)
        Fail("GetModuleFileNameW for another module or into no buffer");
    if (StandIn.modulePathFails)
        return 0;
    // Like Windows from Vista on: a path that does not fit is cut, still
    // zero-terminated, and the whole buffer size is returned.
    const std::wstring &path = StandIn.modulePath;
    size_t copied = std::min<size_t>(path.size(), size - 1);
    std::wmemcpy(fileName, path.data(), copied);
    fileName[copied] = L'\0';
    return path.size() < size ? static_cast<DWORD>(path.size())
                              : Failure(ERROR_INSUFFICIENT_BUFFER, size);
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

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR wide,
                               int wideSize)
{
    if (codePage != CP_ACP || flags != MB_ERR_INVALID_CHARS || length < 0 ||
        StandIn.codePage == CP_UTF8)
        Fail("MultiByteToWideChar with arguments the program never passes");
    if (length == 0)
        return Failure(ERROR_INVALID_PARAMETER, 0);
    const BYTE *bytes = reinterpret_cast<const BYTE *>(text);
    int count = 0;
    for (size_t i = 0, size; i < static_cast<size_t>(length); i += size) {
        long character = Character(bytes + i, length - i, size);
        if (character < 0)
            return Failure(ERROR_NO_UNICODE_TRANSLATION, 0);
        // A text that does not fit fills the buffer and fails.
        if (count == wideSize)
            return Failure(ERROR_INSUFFICIENT_BUFFER, 0);
        wide[count++] = static_cast<wchar_t>(character);
    }
    return count;
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR text,
                               int size, LPCSTR defaultChar, LPBOOL usedDefaultChar)
{
    if (codePage != CP_ACP || wideLength != -1 || size <= 0 || defaultChar != NULL)
        Fail("WideCharToMultiByte with arguments the program never passes");
    // As on Windows, UTF-8 takes neither the best-fit flag nor a place for
    // the used-default flag, and the other code pages no error flag.
    bool utf8 = StandIn.codePage == CP_UTF8;
    if ((flags & ~(utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS)) != 0)
        return Failure(ERROR_INVALID_FLAGS, 0);
    if (utf8 && usedDefaultChar != NULL)
        return Failure(ERROR_INVALID_PARAMETER, 0);
    bool usedDefault = false;
    bool invalid = false;
    std::string ansi = Ansi(wide, (flags & WC_NO_BEST_FIT_CHARS) == 0, usedDefault, invalid);
    ansi += '\0';
    if (invalid && (flags & WC_ERR_INVALID_CHARS) != 0)
        return Failure(ERROR_NO_UNICODE_TRANSLATION, 0);
    if (usedDefaultChar != NULL)
        *usedDefaultChar = usedDefault;
    // A text that does not fit fills the buffer and fails.
    std::memcpy(text, ansi.data(), std::min<size_t>(ansi.size(), size));
    if (ansi.size() > static_cast<size_t>(size))
        return Failure(ERROR_INSUFFICIENT_BUFFER, 0);
    return static_cast<int>(ansi.size());
}

UINT WINAPI GetACP()
{
    return StandIn.codePage;
}

DWORD WINAPI GetLastError()
{
    return lastError;
}

void WINAPI SetLastError(DWORD error)
{
    lastError = error;
}

// Whether a handle sharing only `share` keeps another from opening with
// `access`.
static bool Denies(DWORD access, DWORD share)
{
    return ((access & GENERIC_READ) != 0 && (share & FILE_SHARE_READ) == 0) ||
           ((access & GENERIC_WRITE) != 0 && (share & FILE_SHARE_WRITE) == 0);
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

INT_PTR WINAPI DialogBoxParamA(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                               LPARAM initParam)
{
    StandIn.events.push_back("DialogBoxParamA " +
                             std::to_string(reinterpret_cast<uintptr_t>(templateName)));
    if (owner != NULL)
        Fail("DialogBoxParamA with an owner the program never passes");
    // The program's resources hold no other template.
    if (templateName != MAKEINTRESOURCEA(IDD_USER_SELECTION) || StandIn.dialogCannotBeCreated)
        return -1;
    dialog = DialogState();
    dialog.active = true;
    Deliver(dialogProc, WM_INITDIALOG, OkButtonHandle, initParam, "WM_INITDIALOG");
    if (!dialog.ended) {
        for (const std::string &entry : StandIn.extraListEntries)
            dialog.entries.push_back(entry);
        dialog.visible = true;
        StandIn.dialogShown = true;
        StandIn.events.push_back("dialog shown");
        for (const StandInDialogStep &step : StandIn.dialogSteps) {
            Perform(dialogProc, step);
            if (dialog.ended)
                break;
        }
        if (!dialog.ended)
            Fail("the dialog is still open after the user's last step");
    }
    StandIn.listEntries = dialog.entries;
    StandIn.listSelection = dialog.selection;
    dialog.active = false;
    dialog.visible = false;
    StandIn.events.push_back("dialog ended " + std::to_string(dialog.result));
    return dialog.result;
}

BOOL WINAPI EndDialog(HWND handle, INT_PTR result)
{
    if (handle != DialogHandle || !dialog.active)
        Fail("EndDialog for a dialog that is not running");
    StandIn.events.push_back("EndDialog " + std::to_string(result));
    dialog.ended = true;
    dialog.result = result;
    return TRUE;
}

LRESULT WINAPI SendDlgItemMessageA(HWND handle, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (handle != DialogHandle || !dialog.active || id != UserNameList)
        Fail("a message for a control the running dialog does not have");
    return ListMessage(message, wParam, lParam);
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    StandIn.events.push_back(std::string("MessageBoxA ") + caption);
    StandIn.messageBoxes.push_back(StandInMessageBox{owner, text, caption, type, dialog.visible});
    return IDOK;
}

void WINAPI InitCommonControls() {}
