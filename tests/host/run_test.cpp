// The run from start to exit code: how each way through it ends, and how it
// finds Palm Desktop's install library.
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/host/program_test.h"

namespace {

const std::string DirectoryNotFound =
    FailureReport("Could not find Palm Desktop installation directory. Please make sure you have "
                  "correctly installed Palm Desktop.");
const std::string LibraryNotFound =
    FailureReport("Unabled to find instaide.dll.  Please ensure you have correctly installed the "
                  "Palm Desktop.");
const std::string UnusableLibrary =
    FailureReport("Unable to interface with this version of the Palm Desktop.  Please ensure that "
                  "you have correctly installed the latest version of the Palm Desktop.");
const std::string DialogNotOpened =
    FailureReport("Could not open the user selection dialog. Please make sure you have closed all "
                  "other programs.",
                  AppError);
const char ListPath[] = "C:\\Program Files\\Tellwick\\TellwickPalm Files.txt";

// How the run asks for DLLs to be found.
const char OnlySystemAndUserDirectories[] =
    "SetDefaultDllDirectories LOAD_LIBRARY_SEARCH_USER_DIRS|LOAD_LIBRARY_SEARCH_SYSTEM32";
const char ImportsFromItsDirectoryAndSystem[] =
    " flags LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR|LOAD_LIBRARY_SEARCH_SYSTEM32";
const char AlteredSearchPath[] = " flags LOAD_WITH_ALTERED_SEARCH_PATH";

struct Ending {
    const char *name;
    std::function<void()> setUp;
    std::vector<std::string> reports;
    // The steps that show how the run ended, in order.
    std::vector<std::string> milestones;
};

void ChooseFirstUserWithList(const std::string &list)
{
    InstAide.users = {"amy"};
    StandIn.dialogSteps = {{StandInDialogStep::Enter, 0}};
    StandIn.files[ListPath].bytes = list;
}

const std::vector<Ending> Endings = {
    {"DirectoryNotFound", [] {}, {DirectoryNotFound}, {"MessageBoxA"}},
    {"LibraryNotFound",
     [] { SetPalmPath(HKEY_CURRENT_USER, PalmDesktopCoreKey, PalmDirectory); },
     {LibraryNotFound},
     {"LoadLibraryExA", "MessageBoxA"}},
    {"PltInstallFileMissing",
     [] {
         SetPalmPath(HKEY_CURRENT_USER, PalmDesktopCoreKey, PalmDirectory);
         PlaceInstAide(InstAideInPalmDirectory, {"PltInstallFile"});
     },
     {UnusableLibrary},
     {"LoadLibraryExA", "MessageBoxA", "FreeLibrary"}},
    {"DialogCancelled",
     [] {
         InstallPalmDesktop();
         InstAide.users = {"amy"};
         StandIn.dialogSteps = {{StandInDialogStep::CancelButton, 0}};
     },
     {},
     {"LoadLibraryExA", "DialogBoxParamA", "dialog shown", "FreeLibrary"}},
    {"DialogFailed",
     [] { InstallPalmDesktop(); },
     {NoUsers},
     {"LoadLibraryExA", "DialogBoxParamA", "MessageBoxA", "FreeLibrary"}},
    {"DialogNotCreated",
     [] {
         InstallPalmDesktop();
         StandIn.dialogCannotBeCreated = true;
         StandIn.files[ListPath].bytes = "a.prc\n";
     },
     {DialogNotOpened},
     {"LoadLibraryExA", "DialogBoxParamA", "MessageBoxA", "FreeLibrary"}},
    {"ListMissing",
     [] {
         InstallPalmDesktop();
         InstAide.users = {"amy"};
         StandIn.dialogSteps = {{StandInDialogStep::Enter, 0}};
     },
     {ListNotOpened},
     {"LoadLibraryExA", "DialogBoxParamA", "dialog shown", "CreateFileA", "MessageBoxA",
      "FreeLibrary"}},
    {"FileRefused",
     [] {
         InstallPalmDesktop();
         ChooseFirstUserWithList("a.prc\n");
         InstAide.installResults = {1};
     },
     {InstallError("a.prc")},
     {"LoadLibraryExA", "DialogBoxParamA", "dialog shown", "CreateFileA", "PltInstallFile",
      "MessageBoxA", "CloseHandle", "FreeLibrary"}},
    {"EveryFileAccepted",
     [] {
         InstallPalmDesktop();
         ChooseFirstUserWithList("a.prc\n");
     },
     {Success},
     {"LoadLibraryExA", "DialogBoxParamA", "dialog shown", "CreateFileA", "PltInstallFile",
      "CloseHandle", "FreeLibrary", "MessageBoxA"}},
    {"EmptyList",
     [] {
         InstallPalmDesktop();
         ChooseFirstUserWithList("");
     },
     {Success},
     {"LoadLibraryExA", "DialogBoxParamA", "dialog shown", "CreateFileA", "CloseHandle",
      "FreeLibrary", "MessageBoxA"}},
};

class RunEndingTest : public ProgramTest, public ::testing::WithParamInterface<Ending> {};

INSTANTIATE_TABLE(Endings, RunEndingTest);

TEST_P(RunEndingTest, ShowsItsReportsAndReleasesTheLibraryInOrder)
{
    GetParam().setUp();
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(Reports(), GetParam().reports);

    EXPECT_EQ(EventOrder("LoadLibraryExA", "DialogBoxParamA", "dialog shown", "CreateFileA",
                         "PltInstallFile", "MessageBoxA", "CloseHandle", "FreeLibrary"),
              GetParam().milestones);
}

// How the run finds the library: the registry's two locations, in order, and
// the path it builds from the value it finds there.
struct Lookup {
    const char *name;
    std::function<void()> setUp;
    // The library path asked for, or "" when the run reports the directory missing.
    std::string loaded;
    bool secondLocationOpened;
};

const std::string Long246 = "C:\\" + std::string(243, 'd');

// A text value stored without its terminating zero.
StandInValue Unterminated(const std::wstring &text)
{
    StandInValue value = RegistryText(text);
    value.bytes.resize(value.bytes.size() - sizeof(wchar_t));
    return value;
}

const std::vector<Lookup> Lookups = {
    {"FirstLocation",
     [] {
         SetPalmPath(HKEY_CURRENT_USER, PalmDesktopCoreKey, L"C:\\Palm");
         SetPalmPath(HKEY_LOCAL_MACHINE, PalmAppPathKey, L"D:\\Other");
     },
     "C:\\Palm\\instaide.dll", false},
    {"FirstKeyWithoutPath",
     [] {
         StandIn.registry[{HKEY_CURRENT_USER, PalmDesktopCoreKey}]["Other"] = RegistryText(L"x");
         SetPalmPath(HKEY_LOCAL_MACHINE, PalmAppPathKey, L"D:\\Palm");
     },
     "D:\\Palm\\instaide.dll", true},
    {"FirstKeyAbsent", [] { SetPalmPath(HKEY_LOCAL_MACHINE, PalmAppPathKey, L"D:\\Palm"); },
     "D:\\Palm\\instaide.dll", true},
    {"NeitherKeyHasPath",
     [] {
         StandIn.registry[{HKEY_CURRENT_USER, PalmDesktopCoreKey}];
         StandIn.registry[{HKEY_LOCAL_MACHINE, PalmAppPathKey}];
     },
     "", true},
    {"BothValuesTooLong",
     [] {
         SetPalmPath(HKEY_CURRENT_USER, PalmDesktopCoreKey, std::wstring(300, L'c'));
         SetPalmPath(HKEY_LOCAL_MACHINE, PalmAppPathKey, std::wstring(260, L'd'));
     },
     "", true},
    {"TrailingBackslashKept",
     [] { SetPalmPath(HKEY_CURRENT_USER, PalmDesktopCoreKey, L"C:\\Palm\\"); },
     "C:\\Palm\\\\instaide.dll", false},
    // A value stored without its zero, after a first location whose value
    // overflowed the buffer: nothing of the first value may stay behind it.
    {"UnterminatedValueAfterOverlongOne",
     [] {
         SetPalmPath(HKEY_CURRENT_USER, PalmDesktopCoreKey, std::wstring(300, L'c'));
         StandIn.registry[{HKEY_LOCAL_MACHINE, PalmAppPathKey}]["Path"] = Unterminated(L"D:\\Palm");
     },
     "D:\\Palm\\instaide.dll", true},
    {"LongestDirectoryThatFits",
     [] { SetPalmPath(HKEY_CURRENT_USER, PalmDesktopCoreKey, Wide(Long246)); },
     Long246 + "\\instaide.dll", false},
};

class RunLookupTest : public ProgramTest, public ::testing::WithParamInterface<Lookup> {};

INSTANTIATE_TABLE(Lookups, RunLookupTest);

TEST_P(RunLookupTest, LoadsTheLibraryFromTheFirstLocationWithAPath)
{
    GetParam().setUp();
    EXPECT_EQ(RunProgram(), 0);

    std::vector<std::string> loads = EventsStartingWith("LoadLibraryExA ");
    // The long name serves, so no short one is asked for.
    EXPECT_TRUE(EventsStartingWith("GetShortPathNameW").empty());
    if (GetParam().loaded.empty()) {
        EXPECT_TRUE(loads.empty());
        EXPECT_EQ(Reports(), std::vector<std::string>{DirectoryNotFound});
    } else {
        EXPECT_EQ(loads, std::vector<std::string>{"LoadLibraryExA " + GetParam().loaded +
                                                  ImportsFromItsDirectoryAndSystem});
    }
    EXPECT_EQ(EventsStartingWith("RegOpenKeyExA HKEY_LOCAL_MACHINE").size(),
              GetParam().secondLocationOpened ? 1u : 0u);
    for (const std::string &open : EventsStartingWith("RegOpenKeyExA "))
        EXPECT_NE(open.find(" options 0 access KEY_READ"), std::string::npos) << open;
    for (DWORD size : StandIn.querySizesOnEntry)
        EXPECT_EQ(size, InstAidePathSize * sizeof(wchar_t));
}

// Where the DLLs of the run come from, decided at its start, before Windows
// loads any for the first message box: on a Windows with the newer loader
// calls only the system directory, joined by Palm Desktop's before its
// library is loaded; on older ones the best they allow. A directory that is
// not a full path is never loaded from, since it would be looked for in this
// program's folder or the working directory.
struct DllSearch {
    const char *name;
    const char *directory; // the "Path" value; none when NULL
    std::set<std::string> kernel32Lacks;
    std::set<std::string> kernel32Fails; // of SetDefaultDllDirectories and AddDllDirectory
    // The loader calls and message boxes in order.
    std::vector<std::string> calls;
};

const char ReportShown[] = "MessageBoxA Tellwick Installation Error";

std::string LoadFrom(const std::string &directory, const char *flags)
{
    return "LoadLibraryExA " + directory + "\\instaide.dll" + flags;
}

const std::vector<DllSearch> DllSearches = {
    {"Windows8AndLater",
     "C:\\Palm",
     {},
     {},
     {OnlySystemAndUserDirectories, "AddDllDirectory C:\\Palm",
      LoadFrom("C:\\Palm", ImportsFromItsDirectoryAndSystem), ReportShown}},
    {"NetworkShare",
     "\\\\server\\palm",
     {},
     {},
     {OnlySystemAndUserDirectories, "AddDllDirectory \\\\server\\palm",
      LoadFrom("\\\\server\\palm", ImportsFromItsDirectoryAndSystem), ReportShown}},
    {"ForwardSlashes",
     "c:/Palm",
     {},
     {},
     {OnlySystemAndUserDirectories, "AddDllDirectory c:/Palm",
      LoadFrom("c:/Palm", ImportsFromItsDirectoryAndSystem), ReportShown}},
    // Without Palm Desktop's directory the system directory alone is left;
    // the older, unsafe order never comes back.
    {"DirectoryNotAdded",
     "C:\\Palm",
     {},
     {"AddDllDirectory"},
     {OnlySystemAndUserDirectories, "AddDllDirectory C:\\Palm",
      LoadFrom("C:\\Palm", ImportsFromItsDirectoryAndSystem), ReportShown}},
    // Where the newer order does not take, the older one is the best left.
    {"DefaultDirectoriesRefused",
     "C:\\Palm",
     {},
     {"SetDefaultDllDirectories"},
     {OnlySystemAndUserDirectories, "SetDllDirectoryW ", "SetDllDirectoryW C:\\Palm",
      LoadFrom("C:\\Palm", AlteredSearchPath), ReportShown}},
    // Without AddDllDirectory, the newer order would leave Palm Desktop's
    // directory out, and the library's own imports with it.
    {"AddDllDirectoryMissing",
     "C:\\Palm",
     {"AddDllDirectory"},
     {},
     {"SetDllDirectoryW ", "SetDllDirectoryW C:\\Palm", LoadFrom("C:\\Palm", AlteredSearchPath),
      ReportShown}},
    {"VistaAnd7WithoutTheUpdate",
     "C:\\Palm",
     {"SetDefaultDllDirectories", "AddDllDirectory"},
     {},
     {"SetDllDirectoryW ", "SetDllDirectoryW C:\\Palm", LoadFrom("C:\\Palm", AlteredSearchPath),
      ReportShown}},
    {"WindowsXpBeforeServicePack1",
     "C:\\Palm",
     {"SetDefaultDllDirectories", "AddDllDirectory", "SetDllDirectoryW"},
     {},
     {LoadFrom("C:\\Palm", AlteredSearchPath), ReportShown}},
    {"NoPalmDesktop", NULL, {}, {}, {OnlySystemAndUserDirectories, ReportShown}},
    {"NoPalmDesktopOnVista",
     NULL,
     {"SetDefaultDllDirectories", "AddDllDirectory"},
     {},
     {"SetDllDirectoryW ", ReportShown}},
    {"RelativeDirectory", "Palm", {}, {}, {OnlySystemAndUserDirectories, ReportShown}},
    {"DriveRelativeDirectory", "C:Palm", {}, {}, {OnlySystemAndUserDirectories, ReportShown}},
    // '[' follows 'Z', and '{', which folding the case makes of it, follows 'z'.
    {"BracketAfterTheLetters", "[:\\Palm", {}, {}, {OnlySystemAndUserDirectories, ReportShown}},
    {"RootWithoutDrive", "\\Palm", {}, {}, {OnlySystemAndUserDirectories, ReportShown}},
    {"EmptyDirectory", "", {}, {}, {OnlySystemAndUserDirectories, ReportShown}},
};

class RunDllSearchTest : public ProgramTest, public ::testing::WithParamInterface<DllSearch> {};

INSTANTIATE_TABLE(DllSearches, RunDllSearchTest);

TEST_P(RunDllSearchTest, DecidesWhereDllsComeFromBeforeAnyIsLoaded)
{
    const DllSearch &search = GetParam();
    if (search.directory != NULL) {
        SetPalmPath(HKEY_CURRENT_USER, PalmDesktopCoreKey, Wide(search.directory));
        PlaceInstAide(std::string(search.directory) + "\\instaide.dll");
    }
    for (const std::string &name : search.kernel32Lacks)
        StandIn.kernel32.exports.erase(name);
    StandIn.setDefaultDllDirectoriesFails = search.kernel32Fails.count("SetDefaultDllDirectories");
    StandIn.addDllDirectoryFails = search.kernel32Fails.count("AddDllDirectory");
    EXPECT_EQ(RunProgram(), 0);

    EXPECT_EQ(EventsStartingWith("SetDefaultDllDirectories ", "AddDllDirectory ",
                                 "SetDllDirectoryW ", "LoadLibraryExA ", "MessageBoxA "),
              search.calls);
    // Loaded, the library has no users here, which the dialog reports.
    const std::string &report = search.directory == NULL                        ? DirectoryNotFound
                                : EventsStartingWith("LoadLibraryExA ").empty() ? LibraryNotFound
                                                                                : NoUsers;
    EXPECT_EQ(Reports(), std::vector<std::string>{report});
}

// How the registry's text becomes the library's path: the exact ANSI
// spelling of Palm Desktop's directory, its short name where the long one
// has none or leaves no room, and never the best fit Windows would give.
struct DirectoryName {
    const char *name;
    StandInValue value;
    UINT codePage;
    std::map<std::wstring, std::wstring> folders;
    // The library path asked for; "" when the run reports the library
    // missing, or for NotFound the directory.
    std::string loaded;
};

const char NotFound[] = "not found";
const std::wstring Long247 = L"C:\\" + std::wstring(244, L'd');

const std::vector<DirectoryName> DirectoryNames = {
    {"LettersOfTheCodePage", RegistryText(L"C:\\Caf\u00e9"), 1252, {}, "C:\\Caf\xE9\\instaide.dll"},
    // "Pa\u0142m" would read as "Palm", a folder that may hold another library.
    {"LookAlikeTakesTheShortName",
     RegistryText(L"C:\\Pa\u0142m"),
     1252,
     {{L"C:\\Pa\u0142m", L"C:\\PALM~1"}},
     "C:\\PALM~1\\instaide.dll"},
    {"NoSpellingTakesTheShortName",
     RegistryText(L"C:\\\u8868"),
     1252,
     {{L"C:\\\u8868", L"C:\\8868~1"}},
     "C:\\8868~1\\instaide.dll"},
    // A volume that keeps no short names gives the long name back.
    {"NoShortName",
     RegistryText(L"C:\\Pa\u0142m"),
     1252,
     {{L"C:\\Pa\u0142m", L"C:\\Pa\u0142m"}},
     ""},
    {"NoSuchFolder", RegistryText(L"C:\\Pa\u0142m"), 1252, {}, ""},
    {"TooLongForTheLibraryNameTakesTheShortName",
     RegistryText(Long247),
     1252,
     {{Long247, L"C:\\DDDDDD~1"}},
     "C:\\DDDDDD~1\\instaide.dll"},
    // Without a short name, a directory that leaves no room for the library's
    // name in the 260-byte path cannot be loaded from; nothing is written
    // past the path buffer, even for a value that fills the query's.
    {"TooLongForTheLibraryName", RegistryText(Long247), 1252, {}, ""},
    {"UnterminatedFillingTheQuery", Unterminated(L"C:\\" + std::wstring(257, L'd')), 1252, {}, ""},
    // The second byte of this character is 0x5C, a backslash.
    {"DoubleByteCharacter", RegistryText(L"C:\\\u8868"), 932, {}, "C:\\\x95\x5C\\instaide.dll"},
    {"Utf8CodePage", RegistryText(L"C:\\Pa\u0142m"), CP_UTF8, {}, "C:\\Pa\xC5\x82m\\instaide.dll"},
    // Text types are read as text and never expanded; a list of texts gives
    // its first.
    {"ExpandableText",
     RegistryText(L"C:\\%SystemDrive%", REG_EXPAND_SZ),
     1252,
     {},
     "C:\\%SystemDrive%\\instaide.dll"},
    {"ListOfTexts",
     RegistryText(std::wstring(L"C:\\Palm\0D:\\Other\0", 17), REG_MULTI_SZ),
     1252,
     {},
     "C:\\Palm\\instaide.dll"},
    // Data of other types is the directory's ANSI text, byte for byte.
    {"BinaryBytes", {REG_BINARY, "C:\\Palm"}, 1252, {}, "C:\\Palm\\instaide.dll"},
    {"BinaryDoubleByteCharacter",
     {REG_BINARY, "C:\\\x95\x5C"},
     932,
     {},
     "C:\\\x95\x5C\\instaide.dll"},
    {"BinaryNoTextInTheCodePage", {REG_BINARY, "C:\\\x95"}, 932, {}, ""},
    {"BinaryWithoutBytes", {REG_BINARY, ""}, 1252, {}, ""},
    {"BinaryLongerThanThePath", {REG_BINARY, "C:\\" + std::string(258, 'd')}, 1252, {}, NotFound},
    {"Number", {REG_DWORD, std::string("\x01\0\0\0", 4)}, 1252, {}, ""},
};

class RunDirectoryNameTest : public ProgramTest,
                             public ::testing::WithParamInterface<DirectoryName> {};

INSTANTIATE_TABLE(DirectoryNames, RunDirectoryNameTest);

TEST_P(RunDirectoryNameTest, LoadsTheLibraryFromTheDirectoryTheRegistryNames)
{
    const DirectoryName &name = GetParam();
    StandIn.registry[{HKEY_CURRENT_USER, PalmDesktopCoreKey}]["Path"] = name.value;
    StandIn.codePage = name.codePage;
    StandIn.folders = name.folders;
    if (!name.loaded.empty() && name.loaded != NotFound)
        PlaceInstAide(name.loaded);
    EXPECT_EQ(RunProgram(), 0);

    std::vector<std::string> loads = EventsStartingWith("LoadLibraryExA ");
    if (name.loaded.empty() || name.loaded == NotFound) {
        EXPECT_TRUE(loads.empty());
        EXPECT_EQ(Reports(), std::vector<std::string>{name.loaded.empty() ? LibraryNotFound
                                                                          : DirectoryNotFound});
    } else {
        EXPECT_EQ(loads, std::vector<std::string>{"LoadLibraryExA " + name.loaded +
                                                  ImportsFromItsDirectoryAndSystem});
        EXPECT_EQ(Reports(), std::vector<std::string>{NoUsers});
    }
}

// DLLs come from the directory the registry names, in its long name, which
// AddDllDirectory takes as it is.
TEST_F(ProgramTest, DirectoryWithoutAnsiSpellingJoinsTheDllSearchByItsLongName)
{
    SetPalmPath(HKEY_CURRENT_USER, PalmDesktopCoreKey, L"C:\\Pa\u0142m");
    StandIn.folders[L"C:\\Pa\u0142m"] = L"C:\\PALM~1";
    PlaceInstAide("C:\\PALM~1\\instaide.dll");
    RunProgram();
    EXPECT_EQ(EventsStartingWith("AddDllDirectory "),
              std::vector<std::string>{"AddDllDirectory C:\\Pa\xC5\x82m"});
}

} // namespace
