// The user selection dialog: how it fills its list, what OK, Cancel and the
// other ways out leave behind, and its report for every failure.
#include <functional>
#include <string>
#include <vector>

#include "tests/host/program_test.h"
#include "user_selection/user_selection.h"

namespace {

const char PreviousName[] = "left from before";

class DialogTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        std::strcpy(SelectedUserName, PreviousName);
    }

    void TearDown() override
    {
        if (InstAideModule != NULL)
            FreeLibrary(InstAideModule);
        ProgramTest::TearDown();
    }

    static INT_PTR ShowDialog(const std::set<std::string> &missingExports = {})
    {
        PlaceInstAide(InstAideInPalmDirectory, missingExports);
        InstAideModule = LoadLibraryA(InstAideInPalmDirectory);
        return DialogBoxParamA(reinterpret_cast<HINSTANCE>(0x400000),
                               MAKEINTRESOURCEA(IDD_USER_SELECTION), NULL, UserSelectionDialogProc,
                               0);
    }

    static std::vector<std::string> GetUserCalls() { return EventsStartingWith("PltGetUser "); }
};

struct Failure {
    const char *name;
    std::function<void()> setUp;
    std::set<std::string> missingExports;
    std::string report;
    bool whileShown; // met after the dialog became visible
};

const std::string CountEntryMissing = FailureReport(
    "Unable to access user count. Please make sure Palm Desktop is properly installed.");
const std::string NamesEntryMissing = FailureReport(
    "Unable to access user names. Please make sure Palm Desktop is properly installed.");
const std::string NameNotRead =
    FailureReport("An error occured while trying to access user names. Please make sure Palm "
                  "Desktop is properly installed.");
const std::string NameNotAdded = FailureReport(
    "Could not add user to list. Please make sure you have closed all other programs.", AppError);
const std::string NoDefaultSelection = FailureReport(
    "Could not set default selection. Please make sure you have closed all other programs.",
    AppError);
const std::string NoSelectionIndex =
    FailureReport("Could not get current selection index. Please make sure you have closed all "
                  "other programs.",
                  AppError);
const std::string NoSelectionText =
    FailureReport("Could not get current selection text. Please make sure you have closed all "
                  "other programs.",
                  AppError);

void TwoUsersThenOk()
{
    InstAide.users = {"amy", "Bob"};
    StandIn.dialogSteps = {{StandInDialogStep::OkButton, 0}};
}

const std::vector<Failure> Failures = {
    {"CountEntryMissing",
     [] { InstAide.users = {"amy"}; },
     {"PltGetUserCount"},
     CountEntryMissing,
     false},
    {"BothUserEntriesMissing", [] {}, {"PltGetUserCount", "PltGetUser"}, CountEntryMissing, false},
    {"NoUsers", [] {}, {}, NoUsers, false},
    {"NegativeCount",
     [] {
         InstAide.countOverridden = true;
         InstAide.count = -3;
     },
     {},
     NoUsers,
     false},
    // With no users, the names entry is never looked up, so its absence goes unremarked.
    {"NoUsersAndNoNamesEntry", [] {}, {"PltGetUser"}, NoUsers, false},
    {"NamesEntryMissing",
     [] { InstAide.users = {"amy"}; },
     {"PltGetUser"},
     NamesEntryMissing,
     false},
    {"NameNotRead",
     [] {
         InstAide.users = {"a", "b", "c", "d", "e"};
         InstAide.getUserFailsAt = 2;
     },
     {},
     NameNotRead,
     false},
    {"NameWithoutZeroByte",
     [] {
         InstAide.users = {"amy", "Bob"};
         InstAide.unterminatedNameAt = 1;
     },
     {},
     NameNotRead,
     false},
    {"ListFull",
     [] {
         InstAide.users = {"amy", "Bob"};
         StandIn.addStringFailsAt = 1;
         StandIn.addStringFailure = CB_ERRSPACE;
     },
     {},
     NameNotAdded,
     false},
    {"ListRefusesName",
     [] {
         InstAide.users = {"amy"};
         StandIn.addStringFailsAt = 0;
         StandIn.addStringFailure = CB_ERR;
     },
     {},
     NameNotAdded,
     false},
    {"NoDefaultSelection",
     [] {
         InstAide.users = {"amy"};
         StandIn.setCurSelFails = true;
     },
     {},
     NoDefaultSelection,
     false},
    {"NoSelectionIndex",
     [] {
         TwoUsersThenOk();
         StandIn.getCurSelFails = true;
     },
     {},
     NoSelectionIndex,
     true},
    {"NoSelectionLength",
     [] {
         TwoUsersThenOk();
         StandIn.getLbTextLenFails = true;
     },
     {},
     NoSelectionText,
     true},
    {"NoSelectionText",
     [] {
         TwoUsersThenOk();
         StandIn.getLbTextFails = true;
     },
     {},
     NoSelectionText,
     true},
    // An entry too long for SelectedUserName is refused, never copied past it.
    {"SelectionTooLong",
     [] {
         InstAide.users = {"amy"};
         StandIn.extraListEntries = {std::string(256, 'z')};
         StandIn.dialogSteps = {{StandInDialogStep::Pick, 1}, {StandInDialogStep::Enter, 0}};
     },
     {},
     NoSelectionText,
     true},
};

class DialogFailureTest : public DialogTest, public ::testing::WithParamInterface<Failure> {};

INSTANTIATE_TABLE(Failures, DialogFailureTest);

TEST_P(DialogFailureTest, ReportsOnceAndEndsWithoutAUser)
{
    GetParam().setUp();
    EXPECT_EQ(ShowDialog(GetParam().missingExports), 0);

    ASSERT_EQ(Reports(), std::vector<std::string>{GetParam().report});
    EXPECT_EQ(StandIn.messageBoxes[0].dialogVisible, GetParam().whileShown);
    // A failure while filling ends the dialog before it is ever shown.
    EXPECT_EQ(StandIn.dialogShown, GetParam().whileShown);
    EXPECT_STREQ(SelectedUserName, PreviousName);
    EXPECT_EQ(EventsStartingWith("WM_INITDIALOG"), std::vector<std::string>{"WM_INITDIALOG -> 1"});
    EXPECT_EQ(EventsStartingWith("EndDialog"), std::vector<std::string>{"EndDialog 0"});
}

TEST_F(DialogTest, ReportIsClosedBeforeTheDialogEnds)
{
    ShowDialog();
    EXPECT_EQ(EventsStartingWith("MessageBoxA", "EndDialog"),
              (std::vector<std::string>{"MessageBoxA Tellwick Installation Error", "EndDialog 0"}));
}

TEST_F(DialogTest, StopsAskingForNamesAtTheFirstFailure)
{
    InstAide.users = {"a", "b", "c", "d", "e"};
    InstAide.getUserFailsAt = 2;
    ShowDialog();
    EXPECT_EQ(GetUserCalls(),
              (std::vector<std::string>{"PltGetUser 0 size 256", "PltGetUser 1 size 256",
                                        "PltGetUser 2 size 256"}));
}

TEST_F(DialogTest, NoUsersMeansTheNamesEntryIsNeverLookedUp)
{
    InstAide.countOverridden = true;
    InstAide.count = 0;
    ShowDialog();
    EXPECT_EQ(EventsStartingWith("GetProcAddress"),
              std::vector<std::string>{"GetProcAddress PltGetUserCount"});
}

TEST_F(DialogTest, SizeValueIsSetTo256BeforeEveryCall)
{
    InstAide.users = {"amy", "Bob", "Zed"};
    InstAide.changesSize = true;
    StandIn.dialogSteps = {{StandInDialogStep::CancelButton, 0}};
    ShowDialog();
    EXPECT_EQ(GetUserCalls(),
              (std::vector<std::string>{"PltGetUser 0 size 256", "PltGetUser 1 size 256",
                                        "PltGetUser 2 size 256"}));
}

// What the user does once the list is shown, and what the dialog then leaves
// behind for the install.
struct Choice {
    const char *name;
    std::vector<std::string> users;
    std::vector<StandInDialogStep> steps;
    std::vector<std::string> listed;
    INT_PTR result;
    std::string chosen; // SelectedUserName afterwards
};

const std::string Name255(255, 'n');

const std::vector<Choice> Choices = {
    {"SortedFirstNameChosenWithEnter",
     {"Zed", "amy", "Bob"},
     {{StandInDialogStep::Enter, 0}},
     {"amy", "Bob", "Zed"},
     1,
     "amy"},
    {"OkButton",
     {"Zed", "amy", "Bob"},
     {{StandInDialogStep::OkButton, 0}},
     {"amy", "Bob", "Zed"},
     1,
     "amy"},
    {"AnotherNamePicked",
     {"Zed", "amy", "Bob"},
     {{StandInDialogStep::Pick, 2}, {StandInDialogStep::OkButton, 0}},
     {"amy", "Bob", "Zed"},
     1,
     "Zed"},
    {"OneUser", {"solo"}, {{StandInDialogStep::Enter, 0}}, {"solo"}, 1, "solo"},
    {"SameNameTwice",
     {"amy", "amy"},
     {{StandInDialogStep::Pick, 1}, {StandInDialogStep::Enter, 0}},
     {"amy", "amy"},
     1,
     "amy"},
    {"EmptyName", {"", "amy"}, {{StandInDialogStep::Enter, 0}}, {"", "amy"}, 1, ""},
    {"LongestName", {Name255}, {{StandInDialogStep::Enter, 0}}, {Name255}, 1, Name255},
    {"CancelButton", {"amy"}, {{StandInDialogStep::CancelButton, 0}}, {"amy"}, 0, PreviousName},
    {"Escape", {"amy"}, {{StandInDialogStep::Escape, 0}}, {"amy"}, 0, PreviousName},
    {"CloseCommand", {"amy"}, {{StandInDialogStep::CloseCommand, 0}}, {"amy"}, 0, PreviousName},
    {"PickThenCancel",
     {"amy", "Bob"},
     {{StandInDialogStep::Pick, 1}, {StandInDialogStep::CancelButton, 0}},
     {"amy", "Bob"},
     0,
     PreviousName},
    {"ListNotificationsIgnored",
     {"amy"},
     {{StandInDialogStep::OtherCommand, 0}, {StandInDialogStep::Enter, 0}},
     {"amy"},
     1,
     "amy"},
};

class DialogChoiceTest : public DialogTest, public ::testing::WithParamInterface<Choice> {};

INSTANTIATE_TABLE(Choices, DialogChoiceTest);

TEST_P(DialogChoiceTest, EndsWithTheChosenNameOrNone)
{
    InstAide.users = GetParam().users;
    StandIn.dialogSteps = GetParam().steps;
    EXPECT_EQ(ShowDialog(), GetParam().result);
    EXPECT_TRUE(StandIn.dialogShown);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(StandIn.listEntries, GetParam().listed);
    EXPECT_EQ(std::string(SelectedUserName), GetParam().chosen);
}

TEST_F(DialogTest, FirstNameInSortedOrderIsSelectedWhenShown)
{
    InstAide.users = {"Zed", "amy", "Bob"};
    StandIn.dialogSteps = {{StandInDialogStep::CancelButton, 0}};
    ShowDialog();
    EXPECT_EQ(StandIn.listSelection, 0);
    EXPECT_EQ(StandIn.listEntries.at(0), "amy");
}

// Commands it does not handle are left to the dialog manager; the close
// command reaches the procedure as Cancel.
TEST_F(DialogTest, HandlesOnlyOkAndCancel)
{
    InstAide.users = {"amy"};
    StandIn.dialogSteps = {{StandInDialogStep::OtherCommand, 0},
                           {StandInDialogStep::Pick, 0},
                           {StandInDialogStep::CloseCommand, 0}};
    ShowDialog();
    EXPECT_EQ(
        EventsStartingWith("WM_"),
        (std::vector<std::string>{"WM_INITDIALOG -> 1", "WM_COMMAND CBN_DROPDOWN -> 0",
                                  "WM_COMMAND CBN_SELCHANGE -> 0", "WM_SYSCOMMAND SC_CLOSE -> 0",
                                  "WM_CLOSE -> 0", "WM_COMMAND IDCANCEL -> 1"}));
}

} // namespace
