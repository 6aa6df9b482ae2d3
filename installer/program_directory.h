// Finds the directory of the program's own file within its full path, with no
// platform call.
#ifndef TELLWICK_PROGRAM_DIRECTORY_H
#define TELLWICK_PROGRAM_DIRECTORY_H

#include <cstddef>

// Windows takes a slash for a backslash between a path's folders.
inline bool IsPathSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// The length of the program's directory at the start of `programPath`:
// everything up to and including the last backslash or slash; 0 where there
// is none. The path is UTF-16, as Windows gives it, where no character's
// second half can be taken for a separator.
size_t ProgramDirectoryLength(const wchar_t *programPath);

#endif
