// The machine the conformance rows run on, set up through one small seam:
// folders, files, registry values and, where the host needs telling, short
// names. The host build keeps them in the stand-in's control structure; the
// Windows build makes them with real calls, in a folder of its own under the
// temporary folder and a key of its own under HKEY_CURRENT_USER, and removes
// both when the rows are done.
#ifndef TELLWICK_CONFORMANCE_MACHINE_H
#define TELLWICK_CONFORMANCE_MACHINE_H

#include <string>

#include "platform/win32.h"

// Readies the machine for the rows from the command line (conformance.cpp);
// false where they cannot run.
bool StartRun(int argc, char **argv);

// The key, under HKEY_CURRENT_USER, that holds the rows' registry values.
const char ValueKey[] = "Software\\Tellwick Conformance";

// Whether this run takes the rows for text in `codePage` (1252, 932 or
// 65001), or with 0 the rows that need none. The host takes every row; a
// Windows run takes those of its ANSI code page: 932, or 1252 with the rest.
bool RunsRowsFor(UINT codePage);

// Readies the machine for the next row, whose text is in `codePage` (0 for
// none), and returns the code page its conversions are to name: CP_ACP, as
// the program names it, or CP_UTF8 on a Windows whose ANSI code page is
// another. The host starts each row on a fresh stand-in.
UINT BeginRow(UINT codePage = 0);

// The folder the row makes its folders and files in, a fresh one for each
// row: a full path of ASCII characters whose every name is already short
// (8.3). And the same as ANSI text.
std::wstring Folder();
std::string AnsiFolder();

// Makes the folder `path`. Windows' file system gives it a short name of
// its own; the host is told `hostShortName`, the short name of its last
// part, or keeps none where it is NULL, as a volume that keeps none.
void MakeFolder(const std::wstring &path, const wchar_t *hostShortName = NULL);

// Makes the file `path`, an ANSI path of ASCII characters, holding `bytes`.
void MakeFile(const std::string &path, const std::string &bytes);

// Places at `path`, an ANSI path of ASCII characters, a library that
// exports none of the install library's entries: on Windows a copy of one
// of its own.
void PlaceLibrary(const std::string &path);

// Keeps the file `path` open, as another program would, with `access` and
// `share` as CreateFile takes them, until the next row begins.
void HoldOpen(const std::string &path, DWORD access, DWORD share);

// Stores `bytes` as the value `name` of type `type` in ValueKey, exactly:
// a text stored without its terminating zero stays without it.
void SetValue(const char *name, DWORD type, const std::string &bytes);

// The program's own path, as Windows names it.
std::wstring ModulePath();

// The module whose resources hold the dialog template.
HINSTANCE ProgramInstance();

// Whether the rows run under Wine, whose known differences are reported
// and not failed on.
bool UnderWine();

// Removes what the rows made.
void CleanUp();

#endif
