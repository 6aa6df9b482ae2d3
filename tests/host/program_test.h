// The fixture every host test of the program starts from: a fresh stand-in
// machine, a fresh install library double and the program's shared variables
// as they are when the program starts. With it, the one way each to read the
// recorded events and the reports shown, and to name the cases of a table.
#ifndef TELLWICK_PROGRAM_TEST_H
#define TELLWICK_PROGRAM_TEST_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "installer/installer.h"
#include "installer/palm_desktop_keys.h"
#include "tests/host/instaide_double.h"
#include "tests/win32_stand_in/win32_stand_in_control.h"

const wchar_t PalmDirectory[] = L"C:\\Palm";
const char InstAideInPalmDirectory[] = "C:\\Palm\\instaide.dll";

// Text of ASCII characters only, as the UTF-16 Windows gives.
inline std::wstring Wide(const std::string &ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

inline void SetPalmPath(HKEY root, const char *subKey, const std::wstring &directory)
{
    StandIn.registry[{root, subKey}]["Path"] = RegistryText(directory);
}

// Palm Desktop installed in C:\Palm with the double as its library.
inline void InstallPalmDesktop()
{
    SetPalmPath(HKEY_CURRENT_USER, PalmDesktopCoreKey, PalmDirectory);
    PlaceInstAide(InstAideInPalmDirectory);
}

inline int RunProgram()
{
    static char commandLine[] = "/quiet extra arguments";
    return WinMain(reinterpret_cast<HINSTANCE>(0x400000), NULL, commandLine, 1);
}

inline bool StartsWith(const std::string &text, const std::string &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The recorded events that start with one of `prefixes`, in order.
template <typename... Prefixes>
std::vector<std::string> EventsStartingWith(const Prefixes &...prefixes)
{
    std::vector<std::string> found;
    for (const std::string &event : StandIn.events)
        if ((StartsWith(event, prefixes) || ...))
            found.push_back(event);
    return found;
}

// Which of `prefixes` each recorded event starts with, in order: the steps
// taken, whatever their details.
template <typename... Prefixes>
std::vector<std::string> EventOrder(const Prefixes &...prefixes)
{
    std::vector<std::string> steps;
    for (const std::string &event : StandIn.events)
        for (const std::string &prefix : {std::string(prefixes)...})
            if (StartsWith(event, prefix))
                steps.push_back(prefix);
    return steps;
}

// A message box as Reports() gives it.
inline std::string Report(const std::string &caption, const std::string &text, UINT type)
{
    return caption + " | " + text + " | " + std::to_string(type);
}

// Each message box shown, in order, as "caption | text | type".
inline std::vector<std::string> Reports()
{
    std::vector<std::string> reports;
    for (const StandInMessageBox &box : StandIn.messageBoxes) {
        EXPECT_EQ(box.owner, nullptr) << "a report must not be owned by a window";
        reports.push_back(Report(box.caption, box.text, box.type));
    }
    return reports;
}

// The captions of the failure reports.
const char InstallationError[] = "Tellwick Installation Error";
const char AppError[] = "Application Error";

// Every failure is reported with the exclamation icon.
inline std::string FailureReport(const std::string &text, const char *caption = InstallationError)
{
    return Report(caption, text, MB_OK | MB_ICONEXCLAMATION);
}

// The reports that tests of more than one part of the program expect.
const std::string Success =
    Report("Installation Successful",
           "Installation to your handheld was a success. The next time you perform a HotSync "
           "operation, the files will be installed on your handheld.",
           MB_OK | MB_ICONINFORMATION);
const std::string NoUsers =
    FailureReport("There are no users to install the Quillmere Tellwick to.");
const std::string ListNotOpened = FailureReport("Unable to open File Install List for reading.");

inline std::string MayBeInstalled(const std::string &name)
{
    return FailureReport("The file " + name +
                         " could not be installed.  It may already be installed.");
}

inline std::string InstallError(const std::string &name)
{
    return FailureReport("The file " + name +
                         " could not be installed.  There was an error "
                         "while trying to install it.");
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetStandIn();
        ResetInstAide();
        InstAideModule = NULL;
        std::memset(InstAidePath, 0, sizeof InstAidePath);
        std::memset(SelectedUserName, 0, sizeof SelectedUserName);
    }

    void TearDown() override
    {
        EXPECT_EQ(StandIn.openKeys, 0) << "a registry key was left open";
        EXPECT_EQ(StandIn.openLibraries, 0) << "the install library was not freed";
        EXPECT_EQ(StandIn.openFiles, 0) << "the File Install List was not closed";
    }
};

// Runs `fixture`'s parameterised tests once for each case of `table`, each
// case known by its `name`: in the test's name and wherever a case is
// printed. It stands before the tests, so that the printing is known where
// they are registered.
#define INSTANTIATE_TABLE(table, fixture)                                                          \
    void PrintTo(const fixture::ParamType &tableCase, std::ostream *out)                           \
    {                                                                                              \
        *out << tableCase.name;                                                                    \
    }                                                                                              \
    INSTANTIATE_TEST_SUITE_P(table, fixture, ::testing::ValuesIn(table),                           \
                             [](const ::testing::TestParamInfo<fixture::ParamType> &info) {        \
                                 return std::string(info.param.name);                              \
                             })

#endif
