#include "installer/program_directory.h"

size_t ProgramDirectoryLength(const wchar_t *programPath)
{
    size_t length = 0;
    for (size_t i = 0; programPath[i] != L'\0'; ++i) {
        if (IsPathSeparator(programPath[i]))
            length = i + 1;
    }
    return length;
}
