// What the driver writes down of the installer's windows: the transcript's
// lines, in UTF-8 on stdout, and pictures of the windows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "screen.h"
#include "user_selection/user_selection_resources.h"

class Installer;

const wchar_t DialogCaption[] = L"" UserSelectionCaption;
const wchar_t DialogClass[] = L"#32770";

std::string Utf8(const std::wstring &text);

// Writes one line of the transcript.
void Print(const std::wstring &line);

// A text in double quotes, with quotes, backslashes and control characters
// escaped, so that line breaks and spaces in names stay visible.
std::wstring Quoted(const std::wstring &text);

std::wstring Number(long value);

std::wstring ClassOf(HWND window);

// The window's own text. For a window of another process this is read
// without sending it a message, so a busy installer cannot block it.
std::wstring TextOf(HWND window);

bool IsClass(HWND window, const wchar_t *name);

RECT WindowArea(HWND window);

HWND FirstChildOfClass(HWND parent, const wchar_t *className);

// Saves pictures of the windows in the folder that --shots names, and none
// without it.
class Shots {
public:
    explicit Shots(const std::wstring &folder) : folder_(folder) {}
    bool Wanted() const { return !folder_.empty(); }
    void Save(const Picture &picture, const std::wstring &name) const;

private:
    std::wstring folder_;
};

// The dialog with its controls, the entries of its list, the selection and
// the focus.
void DescribeDialog(HWND dialog, const Installer &installer, const Shots &shots);

void DescribeSelection(HWND combo);

// The message box's texts, icon and buttons, and the dialog's state as given;
// returns its OK button, NULL where it shows none.
HWND DescribeMessageBox(HWND box, const wchar_t *dialogState, const Shots &shots,
                        const std::wstring &pictureName);
