// The code pages' rows: text converted between UTF-16 and the ANSI code page,
// each row in the code page of its text.
#include <cstring>
#include <cwchar>
#include <string>

#include "tests/conformance/rows.h"

namespace {

// Where Wine is known to part from this page.
const char WideCharToMultiByteDoc[] = "https://learn.microsoft.com/windows/win32/api/stringapiset/"
                                      "nf-stringapiset-widechartomultibyte";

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

// The rows of text that this run takes.
template <typename Spec, size_t Count>
void RunEachInItsCodePage(const Spec (&rows)[Count], void (*run)(const Spec &))
{
    for (const Spec &call : rows)
        if (RunsRowsFor(call.codePage))
            run(call);
}

} // namespace

void RunCodePageRows()
{
    RunEachInItsCodePage(ToAnsiRows, RunToAnsi);
    RunEachInItsCodePage(FromAnsiRows, RunFromAnsi);
}
