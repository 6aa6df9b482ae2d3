// Hands every file named in the File Install List, the text file beside the
// program, to the install library for the chosen user.
#include <cstring>

#include "installer/exact_ansi_directory.h"
#include "installer/file_install_list.h"
#include "installer/install_list_cutter.h"
#include "installer/installer.h"
#include "installer/program_directory.h"

namespace {

// Large enough for the longer report around the longest name an entry holds,
// so that the user always sees which file failed.
const size_t MessageSize = sizeof InstallErrorReport - 2 + InstallListEntryMax;
// Reading in blocks keeps a long list from costing a system call per byte.
const DWORD ListBlockSize = 4096;

// The name goes in byte for byte: it is never used as a format, so a per-cent
// sign in it shows as itself.
void ShowRefusalReport(const char *report, const char *name, size_t nameLength)
{
    char message[MessageSize];
    const char *placeholder = std::strstr(report, "%s");
    size_t headLength = placeholder - report;
    const char *tail = placeholder + 2;
    std::memcpy(message, report, headLength);
    std::memcpy(message + headLength, name, nameLength);
    std::strcpy(message + headLength + nameLength, tail);
    ShowFailureReport(message, TellwickInstallationError);
}

} // namespace

void InstallFileInstallList(const char *userName, PltInstallFileEntry pltInstallFile,
                            bool &installSucceeded)
{
    // The program's directory as Windows names it, and as the ANSI text at
    // the front of every full path.
    wchar_t programDirectory[MAX_PATH];
    char path[InstallPathSize];
    size_t directoryLength = 0;
    HANDLE list = INVALID_HANDLE_VALUE;

    // A program path that filled the buffer was cut short, and a cut path
    // could name another folder: nothing is then opened. The program's path
    // is cut down to its directory in place.
    DWORD programPathLength = GetModuleFileNameW(NULL, programDirectory, MAX_PATH);
    if (programPathLength != 0 && programPathLength < MAX_PATH) {
        programDirectory[DirectoryLength(programDirectory)] = L'\0';
        directoryLength =
            ExactAnsiDirectory(programDirectory, path, InstallPathSize, sizeof InstallListName);
        if (directoryLength != 0) {
            std::memcpy(path + directoryLength, InstallListName, sizeof InstallListName);
            list = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        }
    }
    if (list == INVALID_HANDLE_VALUE) {
        installSucceeded = false;
        ShowFailureReport(InstallListNotOpenedReport, TellwickInstallationError);
        return;
    }

    // From here on the path begins with the program's directory, and each
    // entry's name takes the place of what follows it; a name for which that
    // leaves no room goes after the directory's short name, in a path of its
    // own.
    char shortPath[InstallPathSize];
    char block[ListBlockSize];
    ReadInstallList(
        [&](const char *&bytes) -> size_t {
            // A read error ends the list as the file's end does.
            DWORD read = 0;
            bytes = block;
            return ReadFile(list, block, ListBlockSize, &read, NULL) ? read : 0;
        },
        [&](InstallListCutter &cutter) {
            size_t nameLength;
            if (!InstallListFileName(cutter, nameLength))
                return;
            const char *name = cutter.entry;
            char *fullPath = path;
            size_t nameAt = directoryLength;
            if (directoryLength + nameLength >= InstallPathSize) {
                fullPath = shortPath;
                nameAt = ExactAnsiDirectory(programDirectory, shortPath, InstallPathSize,
                                            nameLength + 1);
            }
            const char *report = InstallErrorReport;
            // A full path that would have to be cut could name another file, so
            // it is refused here instead of being handed over.
            if (nameAt != 0) {
                std::memcpy(fullPath + nameAt, name, nameLength + 1);
                int result = pltInstallFile(userName, fullPath);
                if (result == 0)
                    return;
                if (result == PltInstallFileMayBeInstalled)
                    report = MayBeInstalledReport;
            }
            installSucceeded = false;
            ShowRefusalReport(report, name, nameLength);
        });
    CloseHandle(list);
}
