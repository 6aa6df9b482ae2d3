#include "input.h"

#include "description.h"
#include "processes.h"

namespace {

const DWORD NotchLimitMs = 1000;

// A mouse input that moves the pointer to `point` on the screen.
INPUT MouseMoveTo(POINT point)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(point.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(point.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    return input;
}

void ClickAt(POINT point)
{
    INPUT inputs[3] = {MouseMoveTo(point), MouseMoveTo(point), MouseMoveTo(point)};
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(3, inputs, sizeof inputs[0]);
}

void Wheel(POINT point, int delta)
{
    INPUT inputs[2] = {MouseMoveTo(point), MouseMoveTo(point)};
    inputs[1].mi.mouseData = static_cast<DWORD>(delta);
    inputs[1].mi.dwFlags = MOUSEEVENTF_WHEEL;
    SendInput(2, inputs, sizeof inputs[0]);
}

RECT Union(RECT a, RECT b)
{
    RECT both;
    UnionRect(&both, &a, &b);
    return both;
}

} // namespace

void Press(WORD key)
{
    INPUT inputs[2] = {};
    for (INPUT &input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
    }
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof inputs[0]);
}

void Click(HWND control)
{
    RECT area = WindowArea(control);
    ClickAt(POINT{(area.left + area.right) / 2, (area.top + area.bottom) / 2});
}

void BringToFront(const Installer &installer, HWND window)
{
    if (GetForegroundWindow() != window)
        SetForegroundWindow(window);
    installer.WaitFor([window] { return GetForegroundWindow() == window; });
}

void Pick(const Installer &installer, const Shots &shots, HWND dialog, long entry)
{
    HWND combo = FirstChildOfClass(dialog, L"ComboBox");
    if (combo == NULL) {
        Print(L"  no list");
        return;
    }
    Click(combo);
    HWND list = NULL;
    // The list shows while the installer is still handling the click that
    // opened it; a message sent to the combo box is answered only once it
    // has finished, and the list's place is final.
    if (!installer.WaitFor(
            [&] { return (list = installer.FindVisibleOfClass(L"ComboLBox")) != NULL; }) ||
        !installer.WaitFor(
            [combo] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; })) {
        Print(L"  the list did not open");
        return;
    }
    if (shots.Wanted()) {
        RECT area = Union(WindowArea(dialog), WindowArea(list));
        shots.Save(SettledPicture(list, area), L"dialog-list.bmp");
    }
    long itemHeight = static_cast<long>(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
    RECT client = {};
    GetClientRect(list, &client);
    long shown = itemHeight > 0 ? client.bottom / itemHeight : 0;
    POINT centre = {client.right / 2, client.bottom / 2};
    ClientToScreen(list, &centre);
    // An entry out of sight is scrolled to with the mouse wheel. The wheel
    // arrives as input, after any message sent meanwhile, so each notch is
    // waited for until the list has moved; one that does not move it has
    // reached the list's end.
    long top = static_cast<long>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
    while (entry < top || entry >= top + shown) {
        long before = top;
        Wheel(centre, entry < top ? WHEEL_DELTA : -WHEEL_DELTA);
        if (!installer.WaitFor(
                [&] {
                    top = static_cast<long>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
                    return top != before;
                },
                NotchLimitMs))
            break;
    }
    POINT point = {client.right / 2, (entry - top) * itemHeight + itemHeight / 2};
    ClientToScreen(list, &point);
    ClickAt(point);
    installer.WaitFor([list] { return !IsWindowVisible(list); });
    DescribeSelection(combo);
}
