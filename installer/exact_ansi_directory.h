// Windows gives the program the names of folders in UTF-16, while the
// program, CreateFileA, LoadLibraryExA and the install library take ANSI
// text. Where a name holds a character that the ANSI code page lacks,
// Windows' own ANSI form is a "best fit" that may name a look-alike folder,
// or no folder at all; the program never works with that form.
#ifndef TELLWICK_EXACT_ANSI_DIRECTORY_H
#define TELLWICK_EXACT_ANSI_DIRECTORY_H

#include <cstddef>

// Writes into `ansi`, of `size` bytes, the ANSI text that names exactly the
// directory `directory` names, leaving at least `room` bytes after it for
// what is to follow, a terminating zero included: the directory's long name
// where each of its characters has an exact ANSI spelling and it leaves that
// room, otherwise its short (8.3) name on the same terms. Returns the text's
// length; 0 where neither name will do.
size_t ExactAnsiDirectory(const wchar_t *directory, char *ansi, size_t size, size_t room);

#endif
