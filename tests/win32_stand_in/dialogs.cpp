// The stand-in's dialog manager: the user selection dialog run through the
// user's steps that the tests give, the messages to its list, and message
// boxes.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "tests/win32_stand_in/families.h"
#include "user_selection/user_selection_resources.h"

namespace {

struct DialogState {
    bool active = false;
    bool visible = false;
    bool ended = false;
    INT_PTR result = 0;
    std::vector<std::string> entries;
    int selection = CB_ERR;
    int addStringCalls = 0;
};

DialogState dialog;

HWND const DialogHandle = reinterpret_cast<HWND>(0xD1A0);
const LPARAM OkButtonHandle = 0xB001;
const LPARAM CancelButtonHandle = 0xB002;
const LPARAM ListHandle = 0xB3EA;

// CBS_SORT orders entries alphabetically, ignoring case.
bool SortsBefore(const std::string &a, const std::string &b)
{
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

INT_PTR Deliver(DLGPROC proc, UINT message, WPARAM wParam, LPARAM lParam, const char *name)
{
    INT_PTR handled = proc(DialogHandle, message, wParam, lParam);
    StandIn.events.push_back(std::string(name) + " -> " + std::to_string(handled));
    return handled;
}

// What the dialog manager does with one step of the user's.
void Perform(DLGPROC proc, const StandInDialogStep &step)
{
    switch (step.kind) {
    case StandInDialogStep::OkButton:
    case StandInDialogStep::Enter:
        Deliver(proc, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), OkButtonHandle, "WM_COMMAND IDOK");
        break;
    case StandInDialogStep::CancelButton:
    case StandInDialogStep::Escape:
        Deliver(proc, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), CancelButtonHandle,
                "WM_COMMAND IDCANCEL");
        break;
    case StandInDialogStep::CloseCommand:
        // Unhandled, the close command becomes WM_CLOSE, and WM_CLOSE becomes
        // the Cancel button's command.
        if (!Deliver(proc, WM_SYSCOMMAND, SC_CLOSE, 0, "WM_SYSCOMMAND SC_CLOSE") &&
            !Deliver(proc, WM_CLOSE, 0, 0, "WM_CLOSE"))
            Deliver(proc, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), CancelButtonHandle,
                    "WM_COMMAND IDCANCEL");
        break;
    case StandInDialogStep::Pick:
        if (step.entry < 0 || static_cast<size_t>(step.entry) >= dialog.entries.size())
            Fail("a step picks an entry the list does not have");
        dialog.selection = step.entry;
        Deliver(proc, WM_COMMAND, MAKEWPARAM(UserNameList, CBN_SELCHANGE), ListHandle,
                "WM_COMMAND CBN_SELCHANGE");
        break;
    case StandInDialogStep::OtherCommand:
        Deliver(proc, WM_COMMAND, MAKEWPARAM(UserNameList, CBN_DROPDOWN), ListHandle,
                "WM_COMMAND CBN_DROPDOWN");
        break;
    }
}

LRESULT ListMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    size_t index = wParam;
    bool valid = index < dialog.entries.size();
    switch (message) {
    case CB_ADDSTRING: {
        if (dialog.addStringCalls++ == StandIn.addStringFailsAt)
            return StandIn.addStringFailure;
        std::string text(reinterpret_cast<const char *>(lParam));
        auto place =
            std::upper_bound(dialog.entries.begin(), dialog.entries.end(), text, SortsBefore);
        return dialog.entries.insert(place, text) - dialog.entries.begin();
    }
    case CB_SETCURSEL:
        if (StandIn.setCurSelFails || !valid) {
            dialog.selection = CB_ERR;
            return CB_ERR;
        }
        dialog.selection = static_cast<int>(index);
        return dialog.selection;
    case CB_GETCURSEL:
        return StandIn.getCurSelFails ? CB_ERR : dialog.selection;
    case CB_GETLBTEXTLEN:
        return StandIn.getLbTextLenFails || !valid ? CB_ERR : dialog.entries[index].size();
    case CB_GETLBTEXT:
        if (StandIn.getLbTextFails || !valid)
            return CB_ERR;
        // As on Windows, no size comes with the buffer: the whole text goes in.
        std::memcpy(reinterpret_cast<char *>(lParam), dialog.entries[index].c_str(),
                    dialog.entries[index].size() + 1);
        return dialog.entries[index].size();
    }
    Fail("a list message the stand-in does not know");
    return 0;
}

} // namespace

void ResetDialogs()
{
    dialog = DialogState();
}

INT_PTR WINAPI DialogBoxParamA(HINSTANCE, LPCSTR templateName, HWND owner, DLGPROC dialogProc,
                               LPARAM initParam)
{
    StandIn.events.push_back("DialogBoxParamA " +
                             std::to_string(reinterpret_cast<uintptr_t>(templateName)));
    if (owner != NULL)
        Fail("DialogBoxParamA with an owner the program never passes");
    // The program's resources hold no other template.
    if (templateName != MAKEINTRESOURCEA(IDD_USER_SELECTION) || StandIn.dialogCannotBeCreated)
        return -1;
    dialog = DialogState();
    dialog.active = true;
    Deliver(dialogProc, WM_INITDIALOG, OkButtonHandle, initParam, "WM_INITDIALOG");
    if (!dialog.ended) {
        for (const std::string &entry : StandIn.extraListEntries)
            dialog.entries.push_back(entry);
        dialog.visible = true;
        StandIn.dialogShown = true;
        StandIn.events.push_back("dialog shown");
        for (const StandInDialogStep &step : StandIn.dialogSteps) {
            Perform(dialogProc, step);
            if (dialog.ended)
                break;
        }
        if (!dialog.ended)
            Fail("the dialog is still open after the user's last step");
    }
    StandIn.listEntries = dialog.entries;
    StandIn.listSelection = dialog.selection;
    dialog.active = false;
    dialog.visible = false;
    StandIn.events.push_back("dialog ended " + std::to_string(dialog.result));
    return dialog.result;
}

BOOL WINAPI EndDialog(HWND handle, INT_PTR result)
{
    if (handle != DialogHandle || !dialog.active)
        Fail("EndDialog for a dialog that is not running");
    StandIn.events.push_back("EndDialog " + std::to_string(result));
    dialog.ended = true;
    dialog.result = result;
    return TRUE;
}

LRESULT WINAPI SendDlgItemMessageA(HWND handle, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (handle != DialogHandle || !dialog.active || id != UserNameList)
        Fail("a message for a control the running dialog does not have");
    return ListMessage(message, wParam, lParam);
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    StandIn.events.push_back(std::string("MessageBoxA ") + caption);
    StandIn.messageBoxes.push_back(StandInMessageBox{owner, text, caption, type, dialog.visible});
    return IDOK;
}

void WINAPI InitCommonControls() {}
