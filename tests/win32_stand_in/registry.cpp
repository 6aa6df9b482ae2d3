// The stand-in's registry: the keys and values the tests set up, opened and
// read as the program reads Palm Desktop's directory.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/flag_names.h"
#include "tests/win32_stand_in/families.h"

namespace {

// Opened keys by handle index. Entries stay after a close, so an index keeps pointing at the same
// key.
std::vector<std::pair<HKEY, std::string>> keys;

const uintptr_t KeyBase = 0x4000;

// Flags as events spell them.
const FlagName KeyAccess[] = {FLAG_NAME(KEY_READ)};

// Roots other than these two are logged as "unknown root" rather than failing.
std::string RootName(HKEY root)
{
    if (root == HKEY_CURRENT_USER)
        return "HKEY_CURRENT_USER";
    if (root == HKEY_LOCAL_MACHINE)
        return "HKEY_LOCAL_MACHINE";
    return "unknown root";
}

} // namespace

// Clears only the opened keys; the values set up by tests live in StandIn.
void ResetRegistry()
{
    keys.clear();
}

// The wide characters and their zero are taken as raw bytes: with a 4-byte wchar_t, L"ab" becomes
// 12 bytes.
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
    // Checked after the lookup, so opening a missing key while one is open only returns
    // ERROR_FILE_NOT_FOUND.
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
    // Recorded before any check, so tests see the size exactly as the program passed it.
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
    // The caller's room is taken before *dataSize is overwritten with the value's full size.
    DWORD room = *dataSize;
    *dataSize = static_cast<DWORD>(bytes.size());
    // A 12-byte value with 8 bytes of room: 8 bytes are copied, *dataSize becomes 12, and
    // ERROR_MORE_DATA is returned.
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
