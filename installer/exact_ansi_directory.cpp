#include "installer/exact_ansi_directory.h"

#include "platform/win32.h"

namespace {

// The ANSI text of `text` in `ansi`, of `size` bytes, and its length; 0
// where it does not fit or some character has no exact spelling.
size_t ExactAnsi(const wchar_t *text, char *ansi, size_t size)
{
    // A UTF-8 code page spells every character, and Windows refuses the
    // best-fit flag and the used-default flag for it.
    bool utf8 = GetACP() == CP_UTF8;
    BOOL usedDefault = FALSE;
    int written =
        WideCharToMultiByte(CP_ACP, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, text, -1,
                            ansi, static_cast<int>(size), NULL, utf8 ? NULL : &usedDefault);
    return written > 1 && !usedDefault ? static_cast<size_t>(written) - 1 : 0;
}

} // namespace

size_t ExactAnsiDirectory(const wchar_t *directory, char *ansi, size_t size, size_t room)
{
    if (size <= room)
        return 0;
    // The text's own zero takes the first byte of the room.
    size_t textSize = size - room + 1;
    size_t length = ExactAnsi(directory, ansi, textSize);
    if (length != 0)
        return length;
    // Windows keeps short names so that programs limited to ANSI text or to
    // short paths can still name every file; a volume that keeps none gives
    // back the long name, which has failed already.
    wchar_t shortName[MAX_PATH];
    DWORD shortLength = GetShortPathNameW(directory, shortName, MAX_PATH);
    if (shortLength == 0 || shortLength >= MAX_PATH)
        return 0;
    return ExactAnsi(shortName, ansi, textSize);
}
