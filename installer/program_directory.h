// Finds the directory within a full path, with no platform call: the
// program's own, and in the tests' Windows programs theirs.
#ifndef TELLWICK_PROGRAM_DIRECTORY_H
#define TELLWICK_PROGRAM_DIRECTORY_H

#include <cstddef>

// Windows takes a slash for a backslash between a path's folders.
inline bool IsPathSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// The length of the directory at the start of `path`: everything up to and
// including the last backslash or slash; 0 where there is none. The path is
// UTF-16, as Windows gives it, where no character's second half can be taken
// for a separator.
inline size_t DirectoryLength(const wchar_t *path)
{
    size_t length = 0;
    for (size_t i = 0; path[i] != L'\0'; ++i) {
        if (IsPathSeparator(path[i]))
            length = i + 1;
    }
    return length;
}

#endif
