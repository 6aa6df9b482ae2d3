#include "log_line.h"

void AppendLogLine(const wchar_t *path, const char *line, size_t length)
{
    // Append access alone makes every write land at the file's end, even
    // when another process wrote there in between.
    HANDLE log = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (log == INVALID_HANDLE_VALUE)
        return;
    DWORD written;
    WriteFile(log, line, static_cast<DWORD>(length), &written, NULL);
    CloseHandle(log);
}
