// Runs the installer and works its windows as a person would, writing down
// what a person would see: the user selection dialog once it shows, every
// message box, and the exit code. The transcript goes to stdout in UTF-8.
//
//   driver.exe [--log FILE] [--shots DIR] [--directory DIR] [--temp DIR] INSTALLER_PATH
//              [STEP ...]
//
// The installer starts in its own folder, as a double-click starts it, or in
// the working directory DIR. With --temp its TEMP and TMP name DIR, the
// temporary folder of a user of that name. INSTALLER_PATH may also be a setup that runs the
// installer as its child: the windows worked are those of the process started
// and of every process it starts.
//
// Each step is given to the dialog in turn: enter, escape, ok (click OK),
// cancel (click Cancel), close (the window's close command), or pick:N
// (choose entry N of the list with the mouse; the next step follows at once).
// Every message box is described and dismissed by clicking OK. With --log a
// line "messagebox <caption>" is appended to FILE as each message box
// appears; with --shots pictures of the windows are saved in DIR.
//
// Everything waits at most 20 seconds in all: an installer still running
// then is killed and the transcript ends with "timeout". The exit code is 0
// when the installer ended by itself, 2 on a timeout, 3 when the dialog
// wanted a step that was not given, 1 when the driver could not start.
//
// This file keeps the options and the main loop; processes.cpp finds the
// installer's processes and their windows, description.cpp writes down what
// the windows show, and input.cpp works them.
#include <windows.h>

#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "description.h"
#include "input.h"
#include "installer/program_directory.h"
#include "log_line.h"
#include "processes.h"

namespace {

const int Finished = 0;
const int CannotStart = 1;
const int TimedOut = 2;
const int StepMissing = 3;

struct Options {
    std::wstring log;
    std::wstring shots;
    std::wstring directory;
    std::wstring temp;
    std::wstring installer;
    std::vector<std::wstring> steps;
};

// Appends one line to the library's log, written as the library writes its
// own.
void AppendToLog(const std::wstring &path, const std::wstring &line)
{
    std::string bytes;
    std::string text = Utf8(line);
    PutEscaped(text.data(), text.size(), [&bytes](char c) { bytes += c; });
    bytes += '\n';
    AppendLogLine(path.c_str(), bytes.data(), bytes.size());
}

class Run {
public:
    explicit Run(const Options &options) : options_(options), shots_(options.shots) {}

    int Main();

private:
    bool Start();
    HWND FindDialog() const;
    void HandleMessageBox(HWND box);
    bool GiveSteps(HWND dialog);

    const Options &options_;
    Shots shots_;
    Installer installer_;
    size_t nextStep_ = 0;
    int messageBoxCount_ = 0;
};

bool Run::Start()
{
    std::wstring directory = options_.directory;
    if (directory.empty()) {
        directory = options_.installer;
        directory.erase(DirectoryLength(directory.c_str()));
    }
    // The installer inherits the driver's environment.
    if (!options_.temp.empty() && (!SetEnvironmentVariableW(L"TEMP", options_.temp.c_str()) ||
                                   !SetEnvironmentVariableW(L"TMP", options_.temp.c_str())))
        return false;
    return installer_.Start(options_.installer, directory);
}

// The user selection dialog, shown or not yet.
HWND Run::FindDialog() const
{
    for (HWND window : installer_.Windows())
        if (IsClass(window, DialogClass) && TextOf(window) == DialogCaption)
            return window;
    return NULL;
}

void Run::HandleMessageBox(HWND box)
{
    if (!options_.log.empty())
        AppendToLog(options_.log, L"messagebox " + TextOf(box));
    HWND dialog = FindDialog();
    const wchar_t *dialogState = dialog == NULL            ? L"none"
                                 : IsWindowVisible(dialog) ? L"visible"
                                                           : L"hidden";
    HWND ok = DescribeMessageBox(box, dialogState, shots_,
                                 L"messagebox-" + Number(++messageBoxCount_) + L".bmp");
    if (ok != NULL)
        Click(ok);
    installer_.WaitFor([box] { return !IsWindowVisible(box); });
}

// Gives the dialog its steps up to the first that should end it; false when
// none was left or a step is not known.
bool Run::GiveSteps(HWND dialog)
{
    while (nextStep_ < options_.steps.size()) {
        const std::wstring &step = options_.steps[nextStep_++];
        Print(L"step " + step);
        if (step.compare(0, 5, L"pick:") == 0) {
            Pick(installer_, shots_, dialog, std::wcstol(step.c_str() + 5, NULL, 10));
            continue;
        }
        if (step == L"enter" || step == L"escape") {
            BringToFront(installer_, dialog);
            Press(step == L"enter" ? VK_RETURN : VK_ESCAPE);
        } else if (step == L"ok" || step == L"cancel") {
            HWND button = GetDlgItem(dialog, step == L"ok" ? IDOK : IDCANCEL);
            if (button == NULL) {
                Print(L"  no such button");
                return false;
            }
            Click(button);
        } else if (step == L"close") {
            PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        } else {
            Print(L"  unknown step");
            return false;
        }
        return true;
    }
    Print(L"no step left for the dialog");
    return false;
}

int Run::Main()
{
    if (!Start()) {
        Print(L"cannot start " + Quoted(options_.installer));
        return CannotStart;
    }
    HWND described = NULL;
    std::set<HWND> handledBoxes;
    int result = Finished;
    while (!installer_.Ended()) {
        if (installer_.OutOfTime()) {
            Print(L"timeout");
            result = TimedOut;
            break;
        }
        HWND dialog = NULL;
        HWND box = NULL;
        for (HWND window : installer_.Windows()) {
            if (!IsWindowVisible(window) || !IsClass(window, DialogClass))
                continue;
            if (TextOf(window) == DialogCaption)
                dialog = window;
            else if (handledBoxes.count(window) == 0)
                box = window;
        }
        if (box != NULL) {
            handledBoxes.insert(box);
            HandleMessageBox(box);
        } else if (dialog != NULL && dialog != described) {
            described = dialog;
            DescribeDialog(dialog, installer_, shots_);
            if (!GiveSteps(dialog)) {
                result = StepMissing;
                break;
            }
        } else {
            Sleep(PollMs);
        }
    }
    if (result != Finished) {
        installer_.End();
        return result;
    }
    DWORD exitCode = installer_.ExitCode();
    if (nextStep_ < options_.steps.size()) {
        std::wstring unused;
        for (size_t i = nextStep_; i < options_.steps.size(); ++i)
            unused += L" " + options_.steps[i];
        Print(L"unused steps:" + unused);
    }
    Print(L"exit " + Number(static_cast<long>(exitCode)));
    return Finished;
}

bool ParseOptions(int argc, wchar_t **argv, Options &options)
{
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        std::wstring name = argv[i];
        if (name == L"--log")
            options.log = argv[i + 1];
        else if (name == L"--shots")
            options.shots = argv[i + 1];
        else if (name == L"--directory")
            options.directory = argv[i + 1];
        else if (name == L"--temp")
            options.temp = argv[i + 1];
        else
            break;
    }
    if (i >= argc)
        return false;
    options.installer = argv[i];
    options.steps.assign(argv + i + 1, argv + argc);
    return true;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Print(L"usage: driver.exe [--log FILE] [--shots DIR] [--directory DIR] [--temp DIR] "
              L"INSTALLER_PATH [STEP ...]");
        return CannotStart;
    }
    Run run(options);
    return run.Main();
}
