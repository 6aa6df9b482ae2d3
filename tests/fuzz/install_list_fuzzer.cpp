// Fuzzes the two pure pieces that take outside text: the File Install List
// cutter and the program directory finder. The first input byte picks the
// block size the list arrives in; the rest is the list and, read as UTF-16
// units, the program's path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "installer/install_list_cutter.h"
#include "installer/program_directory.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Entry {
    std::string bytes;
    bool handedOver;
    std::string name;
};

Entry Take(const InstallListCutter &cutter)
{
    Entry entry{std::string(cutter.entry, cutter.length), false, ""};
    InstallListCutter named = cutter;
    size_t nameLength = 0;
    entry.handedOver = InstallListFileName(named, nameLength);
    if (entry.handedOver) {
        Check(named.entry[nameLength] == '\0');
        entry.name.assign(named.entry, nameLength);
    }
    return entry;
}

std::vector<Entry> Cut(const std::string &list, size_t blockSize)
{
    std::vector<Entry> entries;
    const char *endMark =
        ReadInstallList(InstallListBlocks(list.data(), list.size(), blockSize),
                        [&](const InstallListCutter &cutter) { entries.push_back(Take(cutter)); });
    // The list ends at its first 0x1A byte, wherever the blocks split it.
    size_t firstEndMark = list.find('\x1A');
    Check(endMark == (firstEndMark == std::string::npos ? NULL : list.data() + firstEndMark));
    return entries;
}

bool operator==(const Entry &a, const Entry &b)
{
    return a.bytes == b.bytes && a.handedOver == b.handedOver && a.name == b.name;
}

// The list as its entries must spell it: up to the first 0x1A, CR LF as LF.
std::string Folded(const std::string &list)
{
    std::string folded;
    for (size_t i = 0; i < list.size() && list[i] != '\x1A'; ++i) {
        if (list[i] == '\r' && i + 1 < list.size() && list[i + 1] == '\n')
            continue;
        folded += list[i];
    }
    return folded;
}

void CheckCutting(const std::string &list, size_t blockSize)
{
    std::vector<Entry> entries = Cut(list, blockSize);
    Check(entries == Cut(list, list.size() + 1));

    std::string joined;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string &bytes = entries[i].bytes;
        Check(!bytes.empty() && bytes.size() <= InstallListEntryMax);
        // Only the last entry may end short of a line break and of 259 bytes.
        Check(i + 1 == entries.size() || bytes.back() == '\n' ||
              bytes.size() == InstallListEntryMax);
        joined += bytes;

        // The name is the text before the first zero byte, less one line break.
        std::string text = bytes.substr(0, bytes.find('\0'));
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        Check(entries[i].handedOver == (bytes[0] != '\0'));
        Check(!entries[i].handedOver || entries[i].name == text);
    }
    Check(joined == Folded(list));
}

void CheckProgramDirectory(const std::string &bytes)
{
    std::wstring path;
    for (size_t i = 0; i + 1 < bytes.size() && bytes[i] != '\0' && bytes[i + 1] != '\0'; i += 2)
        path += static_cast<wchar_t>(static_cast<uint8_t>(bytes[i]) |
                                     static_cast<uint8_t>(bytes[i + 1]) << 8);
    size_t length = DirectoryLength(path.c_str());
    Check(length <= path.size());
    Check(length == 0 || path[length - 1] == L'\\' || path[length - 1] == L'/');
    Check(path.find_first_of(L"\\/", length) == std::wstring::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    size_t blockSize = data[0] % 64 + 1;
    std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    CheckCutting(bytes, blockSize);
    CheckProgramDirectory(bytes);
    return 0;
}
