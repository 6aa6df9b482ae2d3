// Spelling a directory that Windows names in UTF-16 as ANSI text that names
// exactly that directory: its long name, its short name, or neither.
#include <map>
#include <string>
#include <vector>

#include "installer/exact_ansi_directory.h"
#include "tests/host/program_test.h"

namespace {

// The buffer the cases spell into.
const size_t Size = 32;

struct Spelling {
    const char *name;
    UINT codePage;
    std::wstring directory;
    std::map<std::wstring, std::wstring> folders;
    size_t room;
    std::string ansi; // "" where neither name will do
    bool shortNameAsked;
};

const std::wstring LodzFolder = L"C:\\\u0141\u00f3d\u017a";
const std::wstring Lodz = LodzFolder + L"\\";
const std::wstring Long18 = L"C:\\" + std::wstring(14, L'd') + L"\\";
const std::wstring Long19Folder = L"C:\\" + std::wstring(15, L'd');
const std::wstring Long19 = Long19Folder + L"\\";

const std::vector<Spelling> Spellings = {
    {"AsciiLongName", 1252, L"C:\\Palm\\", {}, 14, "C:\\Palm\\", false},
    {"LettersOfTheCodePage", 1252, L"C:\\Caf\u00e9\\", {}, 14, "C:\\Caf\xE9\\", false},
    // The best fit would be "C:\\L\xF3dz\\", another folder's name.
    {"BestFitIsNoSpelling", 1252, Lodz, {{LodzFolder, L"C:\\LODZ~1"}}, 14, "C:\\LODZ~1\\", true},
    {"FullWidthBackslashIsNoSeparator",
     1252,
     L"C:\\a\xFF3Cb\\",
     {{L"C:\\a\xFF3Cb", L"C:\\AB~1"}},
     14,
     "C:\\AB~1\\",
     true},
    {"CharacterOutsideTheCodePage",
     1252,
     L"C:\\\u8868\\",
     {{L"C:\\\u8868", L"C:\\8868~1"}},
     14,
     "C:\\8868~1\\",
     true},
    {"SurrogatePair",
     1252,
     L"C:\\\xD83C\xDFAE\\",
     {{L"C:\\\xD83C\xDFAE", L"C:\\GAME~1"}},
     14,
     "C:\\GAME~1\\",
     true},
    // A volume that keeps no short names gives the long name back.
    {"NoShortName", 1252, Lodz, {{LodzFolder, LodzFolder}}, 14, "", true},
    {"NoSuchFolder", 1252, Lodz, {}, 14, "", true},
    {"ShortNameWithoutSpelling",
     1252,
     L"C:\\\u8868 Hand\\",
     {{L"C:\\\u8868 Hand", L"C:\\\u8868HAN~1"}},
     14,
     "",
     true},
    {"ShortNameLongerThanAnyPath",
     1252,
     Lodz,
     {{LodzFolder, L"C:\\" + std::wstring(300, L's')}},
     14,
     "",
     true},
    // 18 bytes and room for 14 fill the 32 exactly.
    {"LongNameFillsTheBuffer", 1252, Long18, {}, 14, "C:\\" + std::string(14, 'd') + "\\", false},
    {"LongNameOneByteTooLong",
     1252,
     Long19,
     {{Long19Folder, L"C:\\DDDDDD~1"}},
     14,
     "C:\\DDDDDD~1\\",
     true},
    {"ShortNameTooLongToo",
     1252,
     Long19,
     {{Long19Folder, L"C:\\" + std::wstring(15, L's')}},
     14,
     "",
     true},
    {"NoRoomAtAll", 1252, L"C:\\", {}, Size, "", false},
    // The second byte of this character is 0x5C, a backslash, and stays.
    {"DoubleByteCharacter", 932, L"C:\\\u8868\\", {}, 14, "C:\\\x95\x5C\\", false},
    {"CharacterOutsideTheDoubleByteCodePage",
     932,
     Lodz,
     {{LodzFolder, L"C:\\LODZ~1"}},
     14,
     "C:\\LODZ~1\\",
     true},
    // Every character has a UTF-8 spelling, but for a lone half of a pair.
    {"Utf8CodePage",
     CP_UTF8,
     Lodz,
     {},
     14,
     "C:\\\xC5\x81\xC3\xB3"
     "d\xC5\xBA\\",
     false},
    {"Utf8CodePageLoneSurrogate",
     CP_UTF8,
     L"C:\\\xD800\\",
     {{L"C:\\\xD800", L"C:\\A~1"}},
     14,
     "C:\\A~1\\",
     true},
};

class ExactAnsiDirectoryTest : public ProgramTest,
                               public ::testing::WithParamInterface<Spelling> {};

INSTANTIATE_TABLE(Spellings, ExactAnsiDirectoryTest);

TEST_P(ExactAnsiDirectoryTest, SpellsTheLongOrTheShortNameExactly)
{
    const Spelling &spelling = GetParam();
    StandIn.codePage = spelling.codePage;
    StandIn.folders = spelling.folders;
    char ansi[Size + 1];
    ansi[Size] = '\x7F';
    size_t length = ExactAnsiDirectory(spelling.directory.c_str(), ansi, Size, spelling.room);
    EXPECT_EQ(length == 0 ? std::string() : std::string(ansi), spelling.ansi);
    EXPECT_EQ(length, spelling.ansi.size());
    EXPECT_EQ(ansi[Size], '\x7F') << "written past the buffer";
    EXPECT_EQ(!EventsStartingWith("GetShortPathNameW").empty(), spelling.shortNameAsked);
}

} // namespace
