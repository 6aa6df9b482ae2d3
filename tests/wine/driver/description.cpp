/*
 * Describes the installer's dialog and message boxes as transcript lines, reading the windows of
 * another process through window, class, text and combo box calls. DescribeDialog takes a settled
 * picture of the dialog, saves it through Shots, then prints the dialog's styles, each child
 * control, the combo box's entries and selection, the dropped-down list's styles and the focus.
 * Icon controls are identified by cropping their part of that picture and comparing it with icons,
 * not by their text. Every line goes out through Print, which converts it to UTF-8 and writes it
 * to standard output.
 */
#include "description.h"

#include <cwchar>

#include "tests/escaped.h"
#include "installer/program_directory.h"
#include "processes.h"
#include "styles.h"

namespace {

// GWL_STYLE comes back as a signed LONG; the cast keeps high flag bits as an unsigned value.
DWORD StyleOf(HWND window)
{
    return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
}

// Dialog templates keep control ids in 16 bits, where -1 marks a static text.
long ControlId(HWND control)
{
    // The short cast turns 65535 into -1, as the template holds it; ids from 0 to 32767 pass
    // unchanged.
    return static_cast<short>(GetDlgCtrlID(control));
}

// Only direct children, in Z order; an empty vector when there are none.
std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != NULL;
         child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

bool IsIconControl(HWND control)
{
    // SS_TYPEMASK isolates the type field, so other style bits such as alignment do not hide
    // SS_ICON.
    return IsClass(control, L"Static") && (StyleOf(control) & SS_TYPEMASK) == SS_ICON;
}

// The part of a picture of the area that shows the window.
Picture Crop(const Picture &picture, const RECT &area, HWND window)
{
    // The window's screen rectangle is shifted into picture coordinates, then clipped to the
    // picture. With area.left 100 and a window at 120, the crop starts at x 20; without any
    // overlap the result is 0 by 0.
    RECT part = WindowArea(window);
    OffsetRect(&part, -area.left, -area.top);
    RECT whole = {0, 0, picture.width, picture.height};
    IntersectRect(&part, &part, &whole);
    Picture cropped;
    cropped.width = part.right - part.left;
    cropped.height = part.bottom - part.top;
    // Pixels are row-major, so (x, y) sits at y * width + x.
    for (int y = part.top; y < part.bottom; ++y)
        for (int x = part.left; x < part.right; ++x)
            cropped.pixels.push_back(picture.pixels[static_cast<size_t>(y) * picture.width + x]);
    return cropped;
}

BOOL CALLBACK CollectNumberedResource(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR parameter)
{
    // Only groups named by number are kept, since the caller loads each one back with
    // MAKEINTRESOURCEW.
    if (IS_INTRESOURCE(name))
        reinterpret_cast<std::vector<WORD> *>(parameter)->push_back(
            static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
    return TRUE;
}

// "#<number>" for the icon group of the installer's own that the picture
// shows, "unknown" when it shows none of them.
std::wstring ProgramIconShown(HWND control, const Picture &picture)
{
    // Loaded as a data file, so only the resources are mapped and none of the program's code runs.
    HMODULE program = LoadLibraryExW(ProgramOf(control).c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (program == NULL)
        return L"unknown";
    std::vector<WORD> groups;
    EnumResourceNamesW(program, RT_GROUP_ICON, CollectNumberedResource,
                       reinterpret_cast<LONG_PTR>(&groups));
    std::wstring shown = L"unknown";
    // Each group is loaded at the picture's size; when several match, the last one is reported.
    for (WORD group : groups) {
        HICON icon = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(group), IMAGE_ICON,
                                                   picture.width, picture.height, 0));
        if (DifferenceFromIcon(picture, icon) < SameIcon)
            shown = L"#" + Number(group);
        if (icon != NULL)
            DestroyIcon(icon);
    }
    FreeLibrary(program);
    return shown;
}

std::wstring EntryText(HWND combo, LRESULT index)
{
    // Only the W form carries the text across processes.
    LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
    // One extra slot for the terminator; a CB_ERR length still gives a one-element buffer. A
    // copied count outside 1 to length yields an empty text.
    std::vector<wchar_t> text(length > 0 ? length + 1 : 1);
    LRESULT copied =
        SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    return std::wstring(text.data(), copied > 0 && copied <= length ? copied : 0);
}

void DescribeFocus(HWND dialog)
{
    // cbSize must be set before the call; the thread that owns the dialog is asked, so this also
    // works for another process.
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(dialog, NULL), &info) ||
        info.hwndFocus == NULL) {
        Print(L"  focus none");
        return;
    }
    Print(L"  focus " + Number(ControlId(info.hwndFocus)) + L" " + ClassOf(info.hwndFocus) + L" " +
          Quoted(TextOf(info.hwndFocus)));
}

} // namespace

std::string Utf8(const std::wstring &text)
{
    if (text.empty())
        return std::string();
    // The first call, with no buffer, returns the byte count; the second fills it. An empty text
    // returns early, because WideCharToMultiByte rejects a length of zero.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), NULL, 0,
                                   NULL, NULL);
    std::string utf8(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], size,
                        NULL, NULL);
    return utf8;
}

void Print(const std::wstring &line)
{
    // WriteFile writes the bytes exactly as given; its result is not checked.
    std::string bytes = Utf8(line) + "\n";
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, NULL);
}

std::wstring Quoted(const std::wstring &text)
{
    std::wstring quoted = L"\"";
    auto put = [&quoted](wchar_t c) { quoted += c; };
    // Each character PutEscaped produces is appended through put; the quote and the backslash are
    // passed as the characters to escape.
    PutEscaped(text.data(), text.size(), put, "\"\\");
    return quoted + L"\"";
}

std::wstring Number(long value)
{
    return std::to_wstring(value);
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[256];
    // Names longer than the buffer come back cut; a failed call gives an empty text.
    int length = GetClassNameW(window, name, sizeof name / sizeof name[0]);
    return std::wstring(name, length > 0 ? length : 0);
}

std::wstring TextOf(HWND window)
{
    int length = GetWindowTextLengthW(window);
    std::vector<wchar_t> text(length + 1);
    // The count copied may be smaller than the length asked for; zero or failure gives an empty
    // text.
    int copied = GetWindowTextW(window, text.data(), length + 1);
    return std::wstring(text.data(), copied > 0 ? copied : 0);
}

bool IsClass(HWND window, const wchar_t *name)
{
    // Compared without case, so "STATIC" matches "Static".
    return _wcsicmp(ClassOf(window).c_str(), name) == 0;
}

RECT WindowArea(HWND window)
{
    // A failed GetWindowRect leaves an all-zero rectangle.
    RECT area = {};
    GetWindowRect(window, &area);
    return area;
}

HWND FirstChildOfClass(HWND parent, const wchar_t *className)
{
    for (HWND child : Children(parent))
        if (IsClass(child, className))
            return child;
    return NULL;
}

void Shots::Save(const Picture &picture, const std::wstring &name) const
{
    // Without a folder, no picture is written.
    if (folder_.empty())
        return;
    std::wstring path = folder_;
    // "C:\shots" becomes "C:\shots\dialog.bmp"; a folder that already ends in a separator gets
    // none added. A failed save is noted in the transcript, and the run goes on.
    if (!IsPathSeparator(path.back()))
        path += L'\\';
    if (!SaveBmp(picture, path + name))
        Print(L"cannot save " + Quoted(path + name));
}

void DescribeDialog(HWND dialog, const Installer &installer, const Shots &shots)
{
    // The same rectangle is used for the picture and for cropping each icon control, so the crops
    // line up.
    RECT area = WindowArea(dialog);
    Picture picture = SettledPicture(dialog, area);
    shots.Save(picture, L"dialog.bmp");
    Print(L"dialog " + Quoted(TextOf(dialog)));
    Print(L"  style " + StyleNames(DialogClass, StyleOf(dialog), true));
    Print(L"  exstyle " + ExStyleNames(static_cast<DWORD>(GetWindowLongW(dialog, GWL_EXSTYLE))));
    for (HWND control : Children(dialog)) {
        std::wstring className = ClassOf(control);
        // An icon control's text is only the icon's resource number, kept
        // in a form of Wine's own; what it shows tells more.
        std::wstring text = IsIconControl(control)
                                ? L"icon " + ProgramIconShown(control, Crop(picture, area, control))
                                : Quoted(TextOf(control));
        Print(L"  control " + Number(ControlId(control)) + L" " + className + L" " + text + L" " +
              StyleNames(className, StyleOf(control), false) + L" exstyle " +
              ExStyleNames(static_cast<DWORD>(GetWindowLongW(control, GWL_EXSTYLE))));
    }
    // Only the first combo box in Z order is described; CB_ERR from CB_GETCOUNT leaves the loop
    // empty.
    HWND combo = FirstChildOfClass(dialog, L"ComboBox");
    if (combo != NULL) {
        LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
        for (LRESULT index = 0; index < count; ++index)
            Print(L"  item " + Number(index) + L" " + Quoted(EntryText(combo, index)));
        DescribeSelection(combo);
    }
    // The list that drops down is a window of its own, and it, not the
    // combo box, carries the scroll bar that the template asks for.
    HWND list = installer.FindOfClass(L"ComboLBox");
    if (list != NULL)
        Print(L"  list " + StyleNames(L"ComboLBox", StyleOf(list), false) + L" exstyle " +
              ExStyleNames(static_cast<DWORD>(GetWindowLongW(list, GWL_EXSTYLE))));
    DescribeFocus(dialog);
}

void DescribeSelection(HWND combo)
{
    LRESULT selection = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // CB_ERR means nothing is selected.
    if (selection == CB_ERR) {
        Print(L"  selection none");
        return;
    }
    Print(L"  selection " + Number(selection) + L" " + Quoted(EntryText(combo, selection)));
}

HWND DescribeMessageBox(HWND box, const wchar_t *dialogState, const Shots &shots,
                        const std::wstring &pictureName)
{
    RECT area = WindowArea(box);
    Picture picture = SettledPicture(box, area);
    shots.Save(picture, pictureName);

    Print(L"messagebox " + Quoted(TextOf(box)));
    std::wstring icon = L"none";
    std::wstring buttons;
    HWND ok = NULL;
    for (HWND control : Children(box)) {
        // Hidden controls are skipped, so they add no text, icon or button.
        if (!IsWindowVisible(control))
            continue;
        if (IsIconControl(control)) {
            // When several visible icon controls are present, the last one decides the icon.
            icon = StandardIconShown(Crop(picture, area, control));
        } else if (IsClass(control, L"Static")) {
            Print(L"  text " + Quoted(TextOf(control)));
        } else if (IsClass(control, L"Button")) {
            // Each button adds a leading space, so the line is just "  buttons" when there are
            // none.
            buttons += L" " + Quoted(TextOf(control));
            // The last visible button with id IDOK is returned; NULL when none has it.
            if (GetDlgCtrlID(control) == IDOK)
                ok = control;
        }
    }
    Print(L"  icon " + icon);
    Print(L"  buttons" + buttons);
    Print(std::wstring(L"  dialog ") + dialogState);
    return ok;
}
