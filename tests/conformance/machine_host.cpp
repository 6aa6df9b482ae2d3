// The rows' machine on the host: the stand-in, set up through its control
// structure, a fresh one for every row.
#include "tests/conformance/machine.h"

#include "win32_stand_in_control.h"

// The host run takes no code page argument, so it runs only when started with no arguments at all.
bool StartRun(int argc, char **)
{
    return argc == 1;
}

bool RunsRowsFor(UINT)
{
    return true;
}

UINT BeginRow(UINT codePage)
{
    ResetStandIn();
    if (codePage != 0)
        StandIn.codePage = codePage;
    return CP_ACP;
}

std::wstring Folder()
{
    return L"C:\\TWCONF";
}

std::string AnsiFolder()
{
    return "C:\\TWCONF";
}

// The folder maps to the path the host reports for it: L"C:\\TWCONF\\Long Name" with L"LONGNA~1"
// maps to L"C:\\TWCONF\\LONGNA~1", and with NULL to itself.
void MakeFolder(const std::wstring &path, const wchar_t *hostShortName)
{
    StandIn.folders[path] =
        hostShortName == NULL ? path : path.substr(0, path.rfind(L'\\') + 1) + hostShortName;
}

void MakeFile(const std::string &path, const std::string &bytes)
{
    StandIn.files[path].bytes = bytes;
}

void PlaceLibrary(const std::string &path)
{
    // Indexing the map is enough to make the path's entry.
    StandIn.libraries[path];
}

void HoldOpen(const std::string &path, DWORD access, DWORD share)
{
    // Indexing the map makes the file's entry if the row made no file there.
    StandIn.files[path].heldAccess = access;
    StandIn.files[path].heldShare = share;
}

void SetValue(const char *name, DWORD type, const std::string &bytes)
{
    StandIn.registry[{HKEY_CURRENT_USER, ValueKey}][name] = {type, bytes};
}

std::wstring ModulePath()
{
    return StandIn.modulePath;
}

HINSTANCE ProgramInstance()
{
    return reinterpret_cast<HINSTANCE>(0x400000);
}

bool UnderWine()
{
    return false;
}

void CleanUp() {}
