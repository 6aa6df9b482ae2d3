// The registry's rows, as the program reads Palm Desktop's "Path":
// RegOpenKeyExA with KEY_READ, RegQueryValueExW into a buffer of 260
// characters, whatever the value's type, then RegCloseKey. Text is read as it
// is stored, neither expanded nor given a zero it was stored without.
#include <string>

#include "tests/conformance/rows.h"

namespace {

// How many bytes the query's buffer has, set by the row rather than by the value.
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
    // The status the query is expected to return.
    LSTATUS result;
};

// The text's characters as raw bytes, with no terminating zero: L"C:\\Palm" gives 7 wchar_t's
// worth.
std::string Bytes(const std::wstring &text)
{
    return std::string(reinterpret_cast<const char *>(text.data()), text.size() * sizeof(wchar_t));
}

// Text with its terminating zero, as a value of a text type holds it.
std::string WithZero(const wchar_t *text)
{
    // The length counts the zero, so L"C:\\Palm" gives 8 wchar_t's worth.
    return Bytes(std::wstring(text, std::wcslen(text) + 1));
}

// ListOfTexts gives its length, 17, so both embedded zeros are kept; the 300-character text is 301
// characters with its zero, more than the 260-character buffer holds.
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
    // For the missing value another value is stored, so the key exists, RegOpenKeyExA succeeds and
    // only the value's name is absent.
    if (call.type != REG_NONE)
        SetValue(call.name, call.type, call.bytes);
    else
        SetValue("Other", REG_SZ, WithZero(L"C:\\Palm"));
    HKEY key;
    row.ExpectEqual("RegOpenKeyExA returns",
                    RegOpenKeyExA(HKEY_CURRENT_USER, ValueKey, 0, KEY_READ, &key),
                    static_cast<LSTATUS>(ERROR_SUCCESS));
    // For TextOneByteTooLong the value is 8 wchar_t's worth of bytes and the buffer one byte less,
    // so the query returns ERROR_MORE_DATA.
    DWORD room = call.room == Room::PathBuffer     ? PathCharacters * sizeof(wchar_t)
                 : call.room == Room::ValueExactly ? static_cast<DWORD>(call.bytes.size())
                                                   : static_cast<DWORD>(call.bytes.size() - 1);
    Guarded<BYTE> data(room);
    DWORD type = REG_NONE;
    // The size goes in as the buffer's room and comes back as the value's size.
    DWORD size = room;
    LSTATUS result =
        RegQueryValueExW(key, Wide(call.name).c_str(), NULL, &type, data.data(), &size);
    // The key is closed before any check, so the early returns below leave it closed.
    row.ExpectEqual("RegCloseKey returns", RegCloseKey(key), static_cast<LSTATUS>(ERROR_SUCCESS));
    ExpectGuardIntact(row, data);
    row.ExpectEqual("returns", result, call.result);
    if (call.result == ERROR_FILE_NOT_FOUND)
        return;
    // The full size is told even with ERROR_MORE_DATA, so it is checked on both outcomes; type and
    // bytes only on success.
    row.ExpectEqual("tells the size", size, static_cast<DWORD>(call.bytes.size()));
    if (call.result != ERROR_SUCCESS)
        return;
    row.ExpectEqual("tells the type", type, call.type);
    // The bytes compared are as many as the query told, so text stored without its zero must come
    // back without one.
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
    // A key under ValueKey that no row makes, looked for under both roots.
    const std::string subKey = std::string(ValueKey) + "\\Missing";
    row.ExpectEqual("returns", RegOpenKeyExA(call.root, subKey.c_str(), 0, KEY_READ, &key),
                    static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND));
}

} // namespace

void RunRegistryRows()
{
    RunEach(Queries, RunQuery);
    RunEach(MissingKeys, RunMissingKey);
}
