// Win32 flags written as the names the headers give them, so that what the
// tests record reads like the call or the template it came from: the host
// stand-in's events and the Wine driver's transcripts.
#ifndef TELLWICK_FLAG_NAMES_H
#define TELLWICK_FLAG_NAMES_H

#include <cstdio>
#include <string>

#include "platform/win32.h"

// A named value of the bits under `mask`. A flag is its own mask; a field
// such as BS_TYPEMASK has one entry for each of its values, 0 included.
struct FlagName {
    DWORD mask;
    DWORD value;
    const char *name;
};

#define FLAG_NAME(flag) (FlagName{flag, flag, #flag})
#define FIELD_NAME(mask, value) (FlagName{mask, value, #value})

// Adds to `names`, joined by '|', the names of one table whose bits are in
// `remaining`, in the table's order, and takes those bits out. A field is
// named once: its value 0 must not also match the zeros that a named value
// leaves behind.
template <size_t Count>
void AddFlagNames(std::string &names, DWORD &remaining, const FlagName (&table)[Count])
{
    DWORD taken = 0;
    for (const FlagName &flag : table) {
        if ((flag.mask & taken) != 0 || (remaining & flag.mask) != flag.value)
            continue;
        names += (names.empty() ? "" : "|") + std::string(flag.name);
        remaining &= ~flag.mask;
        taken |= flag.mask;
    }
}

// Adds the bits that no name stood for as one hexadecimal number; no names
// and no bits are "0".
inline void AddUnnamedBits(std::string &names, DWORD remaining)
{
    if (remaining != 0) {
        char bits[16];
        std::snprintf(bits, sizeof bits, "0x%lX", static_cast<unsigned long>(remaining));
        names += (names.empty() ? "" : "|") + std::string(bits);
    } else if (names.empty()) {
        names = "0";
    }
}

// The names of one table's flags in `value`, then the bits left.
template <size_t Count>
std::string FlagNames(DWORD value, const FlagName (&table)[Count])
{
    std::string names;
    AddFlagNames(names, value, table);
    AddUnnamedBits(names, value);
    return names;
}

#endif
