// The File Install List stage: which requests go to the install library, in
// what order, and what the user is told about each refusal.
#include <map>
#include <string>
#include <vector>

#include "tests/host/program_test.h"

namespace {

const wchar_t ProgramPath[] = L"C:\\Program Files\\Tellwick\\TellwickPalmInstall.exe";
const char Directory[] = "C:\\Program Files\\Tellwick\\";
const char ListPath[] = "C:\\Program Files\\Tellwick\\TellwickPalm Files.txt";

class InstallListTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        PlaceInstAide(InstAideInPalmDirectory);
        InstAideModule = LoadLibraryA(InstAideInPalmDirectory);
        StandIn.modulePath = ProgramPath;
    }

    void TearDown() override
    {
        FreeLibrary(InstAideModule);
        ProgramTest::TearDown();
    }

    // Runs the stage for "amy"; true when it left the outcome a success.
    static bool Install()
    {
        bool installSucceeded = true;
        InstallFileInstallList("amy",
                               BindEntry<PltInstallFileEntry>(InstAideModule, "PltInstallFile"),
                               installSucceeded);
        return installSucceeded;
    }

    static bool Install(const std::string &list)
    {
        StandIn.files[ListPath].bytes = list;
        return Install();
    }

    // The full paths handed to the library, each for "amy".
    static std::vector<std::string> Requests()
    {
        std::vector<std::string> paths;
        for (const std::string &event : EventsStartingWith("PltInstallFile ")) {
            const std::string prefix = "PltInstallFile amy | ";
            EXPECT_TRUE(StartsWith(event, prefix)) << event;
            paths.push_back(event.substr(prefix.size(), event.rfind(" -> ") - prefix.size()));
        }
        return paths;
    }
};

std::vector<std::string> InDirectory(const std::vector<std::string> &names)
{
    std::vector<std::string> paths;
    for (const std::string &name : names)
        paths.push_back(Directory + name);
    return paths;
}

struct Listing {
    const char *name;
    std::string list;
    std::vector<std::string> handedOver;
};

const std::vector<Listing> Listings = {
    {"Empty", "", {}},
    {"EndMarkFirst",
     "\x1A"
     "a.prc\n",
     {}},
    {"TwoNames", "a.prc\nb.pdb\n", {"a.prc", "b.pdb"}},
    {"LastLineWithoutBreak", "a.prc\nb.pdb", {"a.prc", "b.pdb"}},
    {"CrLf", "a.prc\r\nb.pdb\r\n", {"a.prc", "b.pdb"}},
    {"CrOnlyLinesAreOneLine", "a.prc\rb.pdb\r", {"a.prc\rb.pdb\r"}},
    {"EmptyLineBetween", "a.prc\n\nb.pdb\n", {"a.prc", "", "b.pdb"}},
    {"EmptyLineAtEnd", "a.prc\r\n\r\n", {"a.prc", ""}},
    {"ZeroByteFirstSkipsTheLine", std::string("\0a.prc\nb.pdb\n", 13), {"b.pdb"}},
    {"ZeroByteLaterEndsTheName", std::string("a.prc\0 b.pdb\nc.pdb\n", 19), {"a.prc", "c.pdb"}},
    {"BlanksKept", " a.prc\t\n\tb.pdb \n", {" a.prc\t", "\tb.pdb "}},
    {"ByteOrderMarkKept",
     "\xEF\xBB\xBF"
     "a.prc\n",
     {"\xEF\xBB\xBF"
      "a.prc"}},
    {"NothingAfterEndMark",
     "a.prc\n\x1A"
     "b.pdb\nc.pdb\n",
     {"a.prc"}},
    {"DuplicateHandedOverTwice", "a.prc\na.prc\n", {"a.prc", "a.prc"}},
    {"SubdirectoryAndAbsoluteName", "sub\\a.prc\nC:\\b.pdb\n", {"sub\\a.prc", "C:\\b.pdb"}},
};

class ListingTest : public InstallListTest, public ::testing::WithParamInterface<Listing> {};

INSTANTIATE_TABLE(Listings, ListingTest);

TEST_P(ListingTest, HandsOverEveryNameInListOrder)
{
    EXPECT_TRUE(Install(GetParam().list));
    EXPECT_EQ(Requests(), InDirectory(GetParam().handedOver));
    EXPECT_TRUE(Reports().empty());
}

TEST_F(InstallListTest, OpensTheListBesideTheProgramForReadingOnly)
{
    Install("a.prc\n");
    EXPECT_EQ(EventsStartingWith("CreateFileA"),
              std::vector<std::string>{std::string("CreateFileA ") + ListPath +
                                       " access GENERIC_READ share FILE_SHARE_READ|FILE_SHARE_WRITE"
                                       " disposition OPEN_EXISTING"});
    EXPECT_EQ(
        EventsStartingWith("PltInstallFile amy | "),
        std::vector<std::string>{std::string("PltInstallFile amy | ") + Directory + "a.prc -> 0"});
}

TEST_F(InstallListTest, ReportsEachRefusalAndGoesOn)
{
    InstAide.installResults = {-512, 1, 0, -1, 0};
    EXPECT_FALSE(Install("a.prc\nb.pdb\nc.prc\nd.pdb\ne.prc\n"));
    EXPECT_EQ(Requests(), InDirectory({"a.prc", "b.pdb", "c.prc", "d.pdb", "e.prc"}));
    EXPECT_EQ(Reports(), (std::vector<std::string>{MayBeInstalled("a.prc"), InstallError("b.pdb"),
                                                   InstallError("d.pdb")}));
    // Each report is closed before the next entry is handed over.
    EXPECT_EQ(EventOrder("PltInstallFile", "MessageBoxA"),
              (std::vector<std::string>{"PltInstallFile", "MessageBoxA", "PltInstallFile",
                                        "MessageBoxA", "PltInstallFile", "PltInstallFile",
                                        "MessageBoxA", "PltInstallFile"}));
}

TEST_F(InstallListTest, ShowsTheNameExactlyAsListed)
{
    InstAide.installResults = {1, -512, 1};
    Install("100% %s %n.prc\n\nBob's file.pdb\n");
    EXPECT_EQ(Reports(),
              (std::vector<std::string>{InstallError("100% %s %n.prc"), MayBeInstalled(""),
                                        InstallError("Bob's file.pdb")}));
}

TEST_F(InstallListTest, RefusesAFullPathTooLongForThePathBufferWithoutHandingItOver)
{
    // 26 + 229 = 255 characters fit; one more would have to be cut.
    const std::string fits(229, 'f');
    const std::string tooLong(230, 't');
    const std::string longest(259, 'l');
    EXPECT_FALSE(Install(fits + "\n" + tooLong + "\n" + longest + "\nz.prc\n"));
    // The 259-byte line fills an entry of its own; its line break is the next one.
    EXPECT_EQ(Requests(), InDirectory({fits, "", "z.prc"}));
    // The report holds the whole name, longer as it is than 259 characters.
    EXPECT_EQ(Reports(), (std::vector<std::string>{InstallError(tooLong), InstallError(longest)}));
}

TEST_F(InstallListTest, CutsALongLineIntoEntries)
{
    const std::string line(300, 'y');
    EXPECT_FALSE(Install(line + "\n"));
    EXPECT_EQ(Requests(), InDirectory({line.substr(259)}));
    EXPECT_EQ(Reports(), std::vector<std::string>{InstallError(line.substr(0, 259))});
}

TEST_F(InstallListTest, ReadsTheListInBlocks)
{
    std::string list;
    for (int i = 0; i < 2000; ++i)
        list += "file" + std::to_string(i) + ".prc\r\n";
    EXPECT_TRUE(Install(list));
    EXPECT_EQ(Requests().size(), 2000u);
    EXPECT_GE(StandIn.smallestReadRequest, 4096u);
    EXPECT_LE(StandIn.readFileCalls, static_cast<int>(list.size() / 4096 + 2));
}

TEST_F(InstallListTest, ReadErrorEndsTheListSilently)
{
    std::string list;
    for (int i = 0; i < 1000; ++i)
        list += "file" + std::to_string(i) + ".prc\n";
    StandIn.files[ListPath].readFailsAt = 8192;
    EXPECT_TRUE(Install(list));
    std::vector<std::string> requests = Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_LT(requests.size(), 1000u);
    EXPECT_EQ(requests.front(), std::string(Directory) + "file0.prc");
    EXPECT_TRUE(Reports().empty());
}

// Every way the list can fail to open: the one report, no request.
struct Unopened {
    const char *name;
    std::function<void()> setUp;
};

const std::vector<Unopened> Unopeneds = {
    {"Missing", [] {}},
    // Another program holds it open and shares nothing.
    {"Locked", [] { StandIn.files[ListPath].heldAccess = GENERIC_READ | GENERIC_WRITE; }},
    {"NoProgramPath",
     [] {
         StandIn.files[ListPath].bytes = "a.prc\n";
         StandIn.modulePathFails = true;
     }},
    // Cut to its first 259 characters, the path would name C:\ as the
    // program's directory.
    {"ProgramPathCut",
     [] {
         StandIn.modulePath = L"C:\\" + std::wstring(260, L'p') + L"\\Install.exe";
         StandIn.files["C:\\TellwickPalm Files.txt"] = StandInFile();
     }},
    {"ListPathTooLongWithoutShortName",
     [] {
         const std::string folder = "C:\\" + std::string(231, 'd');
         const std::string directory = folder + "\\";
         StandIn.modulePath = Wide(directory + "I.exe");
         StandIn.folders[Wide(folder)] = Wide(folder);
         StandIn.files[(directory + "TellwickPalm Files.txt").substr(0, 255)] = StandInFile();
     }},
    // A volume that keeps no short names: the best fit is never used.
    {"NoAnsiSpellingWithoutShortName",
     [] {
         StandIn.modulePath = L"C:\\\u0141\u00f3d\u017a\\Install.exe";
         StandIn.folders[L"C:\\\u0141\u00f3d\u017a"] = L"C:\\\u0141\u00f3d\u017a";
         StandIn
             .files["C:\\L\xF3"
                    "dz\\TellwickPalm Files.txt"]
             .bytes = "a.prc\n";
     }},
    {"ShortNameWithoutAnsiSpelling",
     [] {
         StandIn.modulePath = L"C:\\\u8868 Handheld\\Install.exe";
         StandIn.folders[L"C:\\\u8868 Handheld"] = L"C:\\\u8868HAND~1";
     }},
    // A program path without a directory is never taken as relative to the
    // working directory.
    {"NoDirectory",
     [] {
         StandIn.modulePath = L"Install.exe";
         StandIn.files["TellwickPalm Files.txt"].bytes = "a.prc\n";
     }},
};

class UnopenedListTest : public InstallListTest, public ::testing::WithParamInterface<Unopened> {};

INSTANTIATE_TABLE(Unopeneds, UnopenedListTest);

TEST_P(UnopenedListTest, ReportsOnceAndInstallsNothing)
{
    GetParam().setUp();
    EXPECT_FALSE(Install());
    EXPECT_EQ(Reports(), std::vector<std::string>{ListNotOpened});
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(StandIn.readFileCalls, 0);
}

TEST_F(InstallListTest, LongestListPathIsOpened)
{
    // 233 + 22 = 255 characters: the longest list path there is room for.
    std::string directory = "C:\\" + std::string(229, 'd') + "\\";
    StandIn.modulePath = Wide(directory + "I.exe");
    StandIn.files[directory + "TellwickPalm Files.txt"].bytes = "";
    EXPECT_TRUE(Install());
    EXPECT_TRUE(Reports().empty());
}

TEST_F(InstallListTest, NetworkShareWithoutDriveLetter)
{
    StandIn.modulePath = L"\\\\server\\palm\\Tellwick\\TellwickPalmInstall.exe";
    StandIn.files["\\\\server\\palm\\Tellwick\\TellwickPalm Files.txt"].bytes = "a.prc\n";
    EXPECT_TRUE(Install());
    EXPECT_EQ(Requests(), std::vector<std::string>{"\\\\server\\palm\\Tellwick\\a.prc"});
}

// Where the program's directory is read from, and how it is spelt in each
// full path: its long name where that is exact ANSI text with room for the
// name after it, otherwise its short name.
struct ProgramFolder {
    const char *name;
    std::wstring programPath;
    UINT codePage;
    std::map<std::wstring, std::wstring> folders;
    std::string directory; // as each full path begins
};

const std::vector<ProgramFolder> ProgramFolders = {
    // The directory's name is one double-byte character whose second byte
    // is 0x5C, and so is the file's.
    {"DoubleByteCharacters", L"C:\\\u8868\\\u8868.exe", 932, {}, "C:\\\x95\x5C\\"},
    {"LettersOfTheCodePage", L"C:\\Caf\u00e9\\Install.exe", 1252, {}, "C:\\Caf\xE9\\"},
    // Only the directory is spelt in ANSI text, never the file's own name.
    {"FileNameWithoutAnsiSpelling",
     L"C:\\Tellwick\\Install \u8868.exe",
     1252,
     {},
     "C:\\Tellwick\\"},
    {"Slashes", L"C:/Palm/Tellwick/Install.exe", 1252, {}, "C:/Palm/Tellwick/"},
    {"LookAlike",
     L"C:\\\u0141\u00f3d\u017a\\Install.exe",
     1252,
     {{L"C:\\\u0141\u00f3d\u017a", L"C:\\LODZ~1"}},
     "C:\\LODZ~1\\"},
    // Best fit would make this character a separator: "C:\a\b\".
    {"FullWidthBackslash",
     L"C:\\a\xFF3Cb\\Install.exe",
     1252,
     {{L"C:\\a\xFF3Cb", L"C:\\AB~1"}},
     "C:\\AB~1\\"},
    {"SurrogatePair",
     L"C:\\Tellwick \xD83C\xDFAE files\\Install.exe",
     1252,
     {{L"C:\\Tellwick \xD83C\xDFAE files", L"C:\\TELLWI~1"}},
     "C:\\TELLWI~1\\"},
    {"Utf8CodePage",
     L"C:\\\u0141\u00f3d\u017a\\Install.exe",
     CP_UTF8,
     {},
     "C:\\\xC5\x81\xC3\xB3"
     "d\xC5\xBA\\"},
    {"Utf8CodePageLoneSurrogate",
     L"C:\\a\xD800\\Install.exe",
     CP_UTF8,
     {{L"C:\\a\xD800", L"C:\\A~1"}},
     "C:\\A~1\\"},
    // 234 bytes leave no room for the list's 22.
    {"TooLongForTheListName",
     Wide("C:\\" + std::string(230, 'd') + "\\Install.exe"),
     1252,
     {{Wide("C:\\" + std::string(230, 'd')), L"C:\\DDDDDD~1"}},
     "C:\\DDDDDD~1\\"},
};

class ProgramFolderTest : public InstallListTest,
                          public ::testing::WithParamInterface<ProgramFolder> {};

INSTANTIATE_TABLE(ProgramFolders, ProgramFolderTest);

TEST_P(ProgramFolderTest, NamesExactlyTheProgramsDirectory)
{
    const ProgramFolder &folder = GetParam();
    StandIn.modulePath = folder.programPath;
    StandIn.codePage = folder.codePage;
    StandIn.folders = folder.folders;
    StandIn.files[folder.directory + "TellwickPalm Files.txt"].bytes = "a.prc\nsub\\b.pdb\n";
    EXPECT_TRUE(Install());
    EXPECT_EQ(Requests(), (std::vector<std::string>{folder.directory + "a.prc",
                                                    folder.directory + "sub\\b.pdb"}));
    EXPECT_EQ(EventsStartingWith("GetShortPathNameW").size(), folder.folders.size());
}

// A name for which the directory's long name leaves no room goes after its
// short name; the others keep the long name.
TEST_F(InstallListTest, NameTooLongForTheLongDirectoryTakesTheShortName)
{
    // 201 bytes: room for the list's name, but not for 60 bytes more.
    const std::string folder = "C:\\" + std::string(196, 'd');
    const std::string directory = folder + "\\";
    StandIn.modulePath = Wide(directory + "Install.exe");
    StandIn.folders[Wide(folder)] = L"C:\\DDDDDD~1";
    const std::string longName = std::string(56, 'n') + ".prc";
    StandIn.files[directory + "TellwickPalm Files.txt"].bytes = "a.prc\n" + longName + "\nb.pdb\n";
    EXPECT_TRUE(Install());
    EXPECT_EQ(Requests(),
              (std::vector<std::string>{directory + "a.prc", "C:\\DDDDDD~1\\" + longName,
                                        directory + "b.pdb"}));
}

} // namespace
