// A line of the stand-in library's log, which the driver writes into too:
// bytes that are not printable ASCII as \xNN and a backslash as \\, so that
// the names a line holds read the same whatever their code page.
#pragma once

#include <windows.h>

#include <cstddef>

// Gives `put` the bytes one character at a time, escaped as the log holds them.
template <typename Put>
void PutEscaped(const char *bytes, size_t count, Put put)
{
    static const char Hex[] = "0123456789ABCDEF";
    for (size_t i = 0; i < count; ++i) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\\') {
            put('\\');
            put('\\');
        } else if (byte < 0x20 || byte > 0x7E) {
            put('\\');
            put('x');
            put(Hex[byte >> 4]);
            put(Hex[byte & 0xF]);
        } else {
            put(static_cast<char>(byte));
        }
    }
}

// Appends the line, ending with its line break, to the log at `path`. The log
// is opened for each line and closed again, because other processes append
// to it too.
void AppendLogLine(const wchar_t *path, const char *line, size_t length);
