// Prints the entries of a File Install List as the program cuts them, for the
// packager's checks: it reads the list through the program's own
// ReadInstallList, so that the checks read it exactly as the program will.
// With --facts, it prints instead what the checks must know of the program.
//
//   install_list_entries LIST
//   install_list_entries --facts
//
// The facts, as one JSON object:
//   list_name         the list's file name, beside the program
//   entry_max         the most bytes an entry holds before the program cuts it
//   path_limit        the most bytes a full path may have
//   may_be_installed  the program's report for a file that Palm Desktop has
//                     queued already, with %s for the file's name
//
// The entries, one JSON object a line for each, in the list's order:
//   line     the line the entry starts on, counted from 1
//   cut      the entry ended after its 259th byte, not at a line break
//   zero_at  the offset of the entry's first zero byte, or null
//   name     the name the program hands on, in hex; null for an entry it skips
// Then, when a 0x1A byte ended the list, {"line": L, "end_of_list": N}: the
// byte is on line L, and N bytes follow it that are never read.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "installer/file_install_list.h"
#include "installer/install_list_cutter.h"
#include "installer/reports.h"

namespace {

// One of the program's own texts, which hold no control character.
void PrintJsonText(const char *text)
{
    std::putchar('"');
    for (; *text != '\0'; ++text) {
        if (*text == '"' || *text == '\\')
            std::putchar('\\');
        std::putchar(*text);
    }
    std::putchar('"');
}

void PrintFacts()
{
    std::printf("{\"list_name\": ");
    PrintJsonText(InstallListName);
    std::printf(", \"entry_max\": %zu, \"path_limit\": %zu, \"may_be_installed\": ",
                InstallListEntryMax, InstallPathSize - 1);
    PrintJsonText(MayBeInstalledReport);
    std::printf("}\n");
}

void PrintHex(const char *bytes, size_t count)
{
    std::putchar('"');
    for (size_t i = 0; i < count; ++i)
        std::printf("%02x", static_cast<unsigned char>(bytes[i]));
    std::putchar('"');
}

// One entry as the program cuts it, which starts on `line`; a line break
// that ends it moves `line` on.
void PrintEntry(InstallListCutter &cutter, size_t &line)
{
    bool lineBreak = cutter.entry[cutter.length - 1] == '\n';
    std::printf("{\"line\": %zu, \"cut\": %s, \"zero_at\": ", line,
                cutter.length == InstallListEntryMax && !lineBreak ? "true" : "false");
    if (cutter.hasZero)
        std::printf("%zu", cutter.zeroAt);
    else
        std::printf("null");
    std::printf(", \"name\": ");
    size_t nameLength;
    if (InstallListFileName(cutter, nameLength))
        PrintHex(cutter.entry, nameLength);
    else
        std::printf("null");
    std::printf("}\n");
    if (lineBreak)
        ++line;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: install_list_entries LIST | --facts\n");
        return 2;
    }
    if (std::strcmp(argv[1], "--facts") == 0) {
        PrintFacts();
        return 0;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "install_list_entries: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<char> list{std::istreambuf_iterator<char>(file),
                                 std::istreambuf_iterator<char>()};

    // The program's own reading, with the whole list as one block.
    size_t line = 1;
    const char *endMark =
        ReadInstallList(InstallListBlocks(list.data(), list.size(), list.size()),
                        [&](InstallListCutter &cutter) { PrintEntry(cutter, line); });
    if (endMark != NULL)
        std::printf("{\"line\": %zu, \"end_of_list\": %zu}\n", line,
                    static_cast<size_t>(list.data() + list.size() - endMark - 1));
    return 0;
}
