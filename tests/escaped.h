// How our test programs write text that a reader must see unit for unit,
// and read it back: the Wine stand-in library's log and settings, the
// driver's transcript and the conformance table's report. A unit that
// `backslashed` names (the backslash, and the quote where the text stands in
// quotes) goes behind a backslash. A control character is written as \xNN,
// and so is a byte above 0x7E, whose character depends on the code page; a
// UTF-16 character is itself.
#pragma once

#include <cstddef>
#include <type_traits>

template <typename Unit, typename Put>
void PutEscaped(const Unit *text, size_t count, Put put, const char *backslashed = "\\")
{
    static const char Hex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < count; ++i) {
        unsigned unit = static_cast<typename std::make_unsigned<Unit>::type>(text[i]);
        bool quoted = false;
        for (const char *c = backslashed; *c != 0; ++c)
            quoted = quoted || unit == static_cast<unsigned char>(*c);
        if (quoted) {
            put(Unit('\\'));
            put(text[i]);
        } else if (unit < 0x20 || unit == 0x7F || (sizeof(Unit) == 1 && unit > 0x7F)) {
            put(Unit('\\'));
            put(Unit('x'));
            put(Unit(Hex[unit >> 4]));
            put(Unit(Hex[unit & 0xF]));
        } else {
            put(text[i]);
        }
    }
}

// The bytes that `text` escaped with a backslash as its only `backslashed`
// unit stands for, put into `out` up to `size` bytes; returns their number.
// A backslash that starts no escape stands for itself.
inline size_t Unescaped(const char *text, size_t length, char *out, size_t size)
{
    auto hexDigit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    size_t count = 0;
    for (size_t i = 0; i < length && count < size; ++i) {
        if (text[i] == '\\' && i + 1 < length && text[i + 1] == '\\') {
            out[count++] = '\\';
            i += 1;
        } else if (text[i] == '\\' && i + 3 < length && text[i + 1] == 'x' &&
                   hexDigit(text[i + 2]) >= 0 && hexDigit(text[i + 3]) >= 0) {
            out[count++] = static_cast<char>(hexDigit(text[i + 2]) * 16 + hexDigit(text[i + 3]));
            i += 3;
        } else {
            out[count++] = text[i];
        }
    }
    return count;
}
