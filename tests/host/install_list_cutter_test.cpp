// How the File Install List's bytes become entries and file names, wherever
// the blocks it is read in happen to split it.
#include <string>
#include <vector>

#include "installer/install_list_cutter.h"
#include "tests/host/program_test.h"

namespace {

// The entries as cut from `list` when it arrives in blocks of `blockSize`.
std::vector<std::string> Cut(const std::string &list, size_t blockSize)
{
    std::vector<std::string> entries;
    // InstallListBlocks feeds the list in blocks of blockSize, and each entry the cutter yields is
    // copied from its entry pointer and length.
    ReadInstallList(InstallListBlocks(list.data(), list.size(), blockSize),
                    [&](const InstallListCutter &cutter) {
                        entries.emplace_back(cutter.entry, cutter.length);
                    });
    return entries;
}

struct Cutting {
    const char *name;
    std::string list;
    std::vector<std::string> entries;
};

// Per the table, an entry holds at most 259 bytes. A 259-byte line with no break is one entry,
// while X259 + "\nb" gives X259, then "\n", then "b". Likewise 300 'y' plus LF splits into 259
// bytes and then 41 bytes with the LF.
const std::string X258(258, 'x');
const std::string X259(259, 'x');

// Each case gives the bytes and the entries expected. A line break stays in its entry, CR LF comes
// out as LF, a lone CR is ordinary, and 0x1A ends the list even mid-line.
const std::vector<Cutting> Cuttings = {
    {"Empty", "", {}},
    {"EndMarkFirst",
     std::string("\x1A"
                 "a.prc\n",
                 7),
     {}},
    {"TwoLines", "a.prc\nb.pdb\n", {"a.prc\n", "b.pdb\n"}},
    {"LastLineWithoutBreak", "a.prc\nb.pdb", {"a.prc\n", "b.pdb"}},
    {"CrLfReadAsLf", "a.prc\r\nb.pdb\r\n", {"a.prc\n", "b.pdb\n"}},
    {"LoneCrsAreOrdinary", "a\rb\rc\r", {"a\rb\rc\r"}},
    {"CrBeforeCrLf", "a\r\r\nb", {"a\r\n", "b"}},
    {"EmptyLines", "\n\na\n", {"\n", "\n", "a\n"}},
    {"ZeroBytesAreCut",
     std::string("\0a\nb\0c\n", 7),
     {std::string("\0a\n", 3), std::string("b\0c\n", 4)}},
    {"NothingAfterEndMark",
     "a\n\x1A"
     "b\n",
     {"a\n"}},
    {"EndMarkEndsLineWithoutBreak",
     "a\x1A"
     "b\n",
     {"a"}},
    {"CrBeforeEndMark", "a\r\x1A\n", {"a\r"}},
    {"LongestLineWithBreak", X258 + "\n", {X258 + "\n"}},
    {"LongestLastLine", X259, {X259}},
    {"FullEntryThenItsBreak", X259 + "\nb", {X259, "\n", "b"}},
    // The CR LF that ends a 258-byte line is one byte, so it fits the entry.
    {"CrLfAfter258Bytes", X258 + "\r\nb", {X258 + "\n", "b"}},
    {"LoneCrAs259thByte", X258 + "\rb", {X258 + "\r", "b"}},
    {"LoneCrAs259thByteAtEnd", X258 + "\r", {X258 + "\r"}},
    // Runs of ordinary bytes are skipped a word at a time; the bytes that
    // matter must be found wherever in a word they fall.
    {"BreaksAmidLongRuns",
     "abcdefghijklmno\nabcdefghijklmnop\r\nabcdefghijklmnopq\x1A"
     "rest\n",
     {"abcdefghijklmno\n", "abcdefghijklmnop\n", "abcdefghijklmnopq"}},
    {"ControlBytesAmidLongRuns",
     std::string("abcdefgh\tijklmnop\0qrstuvwxyz\x01"
                 "0123456789\rABCDEFG\n",
                 48),
     {std::string("abcdefgh\tijklmnop\0qrstuvwxyz\x01"
                  "0123456789\rABCDEFG\n",
                  48)}},
    {"LongLineInPieces",
     std::string(300, 'y') + "\n",
     {std::string(259, 'y'), std::string(41, 'y') + "\n"}},
};

// The parameter is one Cutting row, named by its name field.
class CuttingTest : public ::testing::TestWithParam<Cutting> {};

INSTANTIATE_TABLE(Cuttings, CuttingTest);

TEST_P(CuttingTest, GivesTheSameEntriesForEveryBlockSize)
{
    const std::string &list = GetParam().list;
    // Block sizes run from 1 to size + 1, so every split point is tried as well as one block
    // larger than the list. For the empty list only size 1 runs.
    for (size_t blockSize = 1; blockSize <= list.size() + 1; ++blockSize)
        EXPECT_EQ(Cut(list, blockSize), GetParam().entries) << "in blocks of " << blockSize;
}

// handedOver is what InstallListFileName must return; fileName is checked only when it is true.
struct Naming {
    const char *name;
    std::string entry;
    bool handedOver;
    std::string fileName;
};

// An entry starting with a zero byte is not handed over. Otherwise the name ends at the first zero
// byte, and a single trailing line break is dropped.
const std::vector<Naming> Namings = {
    {"LineBreakRemoved", "a.prc\n", true, "a.prc"},
    {"NoLineBreak", "a.prc", true, "a.prc"},
    {"OnlyOneLineBreakRemoved", "a.prc\r\r\n", true, "a.prc\r"},
    {"BlanksKept", " \ta.prc \t\n", true, " \ta.prc \t"},
    {"EmptyLineGivesEmptyName", "\n", true, ""},
    {"ZeroByteFirstIsSkipped", std::string("\0a.prc\n", 7), false, ""},
    {"ZeroByteFirstOfEmptyLineIsSkipped", std::string("\0\n", 2), false, ""},
    {"ZeroByteEndsName", std::string("a.prc\0rest\n", 11), true, "a.prc"},
    {"LaterZeroBytesChangeNothing", std::string("a.prc\0b\0c\0\n", 11), true, "a.prc"},
    {"ZeroByteBeforeBreak", std::string("a.prc\0\n", 7), true, "a.prc"},
};

class NamingTest : public ::testing::TestWithParam<Naming> {};

INSTANTIATE_TABLE(Namings, NamingTest);

TEST_P(NamingTest, TakesTheTextBeforeTheFirstZeroLessOneLineBreak)
{
    const std::string &entry = GetParam().entry;
    std::vector<InstallListCutter> entries;
    // Reading the entry as one block of its own size must yield exactly one entry.
    ReadInstallList(InstallListBlocks(entry.data(), entry.size(), entry.size()),
                    [&](const InstallListCutter &cutter) { entries.push_back(cutter); });
    ASSERT_EQ(entries.size(), 1u);
    // This is a reference, not a copy, because the name is checked in the cutter's own bytes after
    // InstallListFileName has run on it.
    InstallListCutter &cutter = entries[0];

    size_t nameLength = 0;
    // ASSERT stops the test if the return is wrong, so nameLength is never used unset.
    ASSERT_EQ(InstallListFileName(cutter, nameLength), GetParam().handedOver);
    if (GetParam().handedOver) {
        EXPECT_EQ(std::string(cutter.entry, nameLength), GetParam().fileName);
        // For "a.prc\n" the length is 5, and the byte at index 5, the LF before the call, must
        // read as zero afterwards.
        EXPECT_EQ(cutter.entry[nameLength], '\0');
    }
}

} // namespace
