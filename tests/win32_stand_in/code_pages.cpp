// The stand-in's code pages: text converted between UTF-16 and the ANSI code
// page that the tests choose.
#include <algorithm>
#include <cstring>
#include <string>

#include "tests/win32_stand_in/families.h"

namespace {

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

} // namespace

std::string Utf8(const std::wstring &text)
{
    bool invalid = false;
    return ToUtf8(text, invalid);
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
