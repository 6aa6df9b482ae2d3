// The dialog manager's rows: the user selection dialog from the program's
// template, whose combo box sorts (CBS_SORT), and the CB_* messages the
// dialog sends, with the failures each one documents. Each row opens a
// dialog of its own and sends its messages while the dialog initialises,
// which ends it before it is shown.
#include <string>
#include <vector>

#include "tests/conformance/rows.h"
#include "user_selection/user_selection_resources.h"

namespace {

// Where Wine is known to part from this page.
const char SetCurSelDoc[] = "https://learn.microsoft.com/windows/win32/controls/cb-setcursel";

const std::string Name255(255, 'n');

// The names the rows add to the list, in this order; the list holds them as
// "", "amy", "Bob", Name255, "Zed".
const std::string Names[] = {"Zed", "amy", "Bob", "", Name255};

// A message to the list, sent after the first `listed` of Names were added
// and the selections `selected` made, in their order.
struct ListMessage {
    const char *name;
    size_t listed;
    std::vector<WPARAM> selected;
    const char *messageName;
    UINT message;
    WPARAM index;
    // The text CB_ADDSTRING adds or CB_GETLBTEXT gives.
    std::string text;
    LRESULT result;
    const char *wineDiffers;
};

const WPARAM None = static_cast<WPARAM>(-1);

// A message as the row names it, and its value.
#define MESSAGE(message) #message, message

const ListMessage ListMessages[] = {
    {"NothingSelectedYet", 0, {}, MESSAGE(CB_GETCURSEL), 0, "", CB_ERR, NULL},
    {"FirstName", 0, {}, MESSAGE(CB_ADDSTRING), 0, "Zed", 0, NULL},
    {"SortedBefore", 1, {}, MESSAGE(CB_ADDSTRING), 0, "amy", 0, NULL},
    {"SortedBetweenIgnoringCase", 2, {}, MESSAGE(CB_ADDSTRING), 0, "Bob", 1, NULL},
    {"EmptyNameSortedFirst", 3, {}, MESSAGE(CB_ADDSTRING), 0, "", 0, NULL},
    {"LongestName", 4, {}, MESSAGE(CB_ADDSTRING), 0, Name255, 3, NULL},
    {"FirstSelected", 5, {}, MESSAGE(CB_SETCURSEL), 0, "", 0, NULL},
    {"Selection", 5, {0}, MESSAGE(CB_GETCURSEL), 0, "", 0, NULL},
    {"Length", 5, {0}, MESSAGE(CB_GETLBTEXTLEN), 1, "", 3, NULL},
    {"Text", 5, {0}, MESSAGE(CB_GETLBTEXT), 1, "amy", 3, NULL},
    {"EmptyLength", 5, {0}, MESSAGE(CB_GETLBTEXTLEN), 0, "", 0, NULL},
    {"EmptyText", 5, {0}, MESSAGE(CB_GETLBTEXT), 0, "", 0, NULL},
    {"LongestLength", 5, {0}, MESSAGE(CB_GETLBTEXTLEN), 3, "", 255, NULL},
    {"LongestText", 5, {0}, MESSAGE(CB_GETLBTEXT), 3, Name255, 255, NULL},
    {"LengthPastTheEnd", 5, {0}, MESSAGE(CB_GETLBTEXTLEN), 5, "", CB_ERR, NULL},
    {"TextPastTheEnd", 5, {0}, MESSAGE(CB_GETLBTEXT), 5, "", CB_ERR, NULL},
    {"SelectingPastTheEnd", 5, {0}, MESSAGE(CB_SETCURSEL), 9, "", CB_ERR, NULL},
    {"SelectionClearedPastTheEnd", 5, {0, 9}, MESSAGE(CB_GETCURSEL), 0, "", CB_ERR, SetCurSelDoc},
    {"SelectedAgain", 5, {0, 9}, MESSAGE(CB_SETCURSEL), 4, "", 4, NULL},
    {"SelectingNone", 5, {0, 9, 4}, MESSAGE(CB_SETCURSEL), None, "", CB_ERR, NULL},
    {"SelectionClearedByNone", 5, {0, 9, 4, None}, MESSAGE(CB_GETCURSEL), 0, "", CB_ERR, NULL},
};

const INT_PTR Ended = 1;

LRESULT SendToList(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendDlgItemMessageA(dialog, UserNameList, message, wParam, lParam);
}

// The row's message, once its names are listed and its selections made.
void SendListMessage(HWND dialog, const ListMessage &call, Row &row)
{
    for (size_t i = 0; i < call.listed; ++i)
        row.Expect(
            SendToList(dialog, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Names[i].c_str())) >= 0,
            "adding a listed name fails");
    for (WPARAM index : call.selected)
        SendToList(dialog, CB_SETCURSEL, index, 0);
    // The size of the program's SelectedUserName.
    Guarded<char> text(SelectedUserNameSize);
    LPARAM lParam = call.message == CB_ADDSTRING   ? reinterpret_cast<LPARAM>(call.text.c_str())
                    : call.message == CB_GETLBTEXT ? reinterpret_cast<LPARAM>(text.data())
                                                   : 0;
    LRESULT result = SendToList(dialog, call.message, call.index, lParam);
    row.ExpectEqual("returns", result, call.result);
    ExpectGuardIntact(row, text);
    if (call.message == CB_GETLBTEXT && call.result != CB_ERR && result == call.result)
        row.ExpectEqual("writes", std::string(text.data(), call.text.size() + 1),
                        std::string(call.text.c_str(), call.text.size() + 1));
}

// What the dialog of a row is handed: the row, and its report.
struct ListRow {
    const ListMessage &call;
    Row &row;
};

INT_PTR CALLBACK ListMessageProcedure(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    const ListRow &run = *reinterpret_cast<const ListRow *>(lParam);
    SendListMessage(dialog, run.call, run.row);
    EndDialog(dialog, Ended);
    return TRUE;
}

void RunListMessage(const ListMessage &call)
{
    BeginRow();
    Row row(call.messageName, call.name, call.wineDiffers);
    ListRow run = {call, row};
    INT_PTR result = DialogBoxParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_USER_SELECTION), NULL,
                                     ListMessageProcedure, reinterpret_cast<LPARAM>(&run));
    row.ExpectEqual("the dialog returns", result, Ended);
}

// A dialog ended while it initialises, as the program's is where the list
// cannot be filled.
INT_PTR CALLBACK EndingProcedure(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG)
        return FALSE;
    Row row("EndDialog", "WhileInitialising");
    row.ExpectEqual("returns", EndDialog(dialog, Ended), TRUE);
    return TRUE;
}

void RunDialog()
{
    BeginRow();
    INT_PTR result = DialogBoxParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_USER_SELECTION), NULL,
                                     EndingProcedure, 0);
    Row row("DialogBoxParamA", "ProgramsTemplate");
    row.ExpectEqual("returns", result, Ended);
}

void RunMissingTemplate()
{
    BeginRow();
    Row row("DialogBoxParamA", "MissingTemplate");
    row.ExpectEqual("returns",
                    DialogBoxParamA(ProgramInstance(), MAKEINTRESOURCEA(IDD_USER_SELECTION + 99),
                                    NULL, EndingProcedure, 0),
                    static_cast<INT_PTR>(-1));
}

} // namespace

void RunDialogRows()
{
    RunEach(ListMessages, RunListMessage);
    RunDialog();
    RunMissingTemplate();
}
