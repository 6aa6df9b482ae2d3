// A line of the stand-in library's log, which the driver writes into too.
// The names a line holds are written with PutEscaped, so that they read the
// same whatever their code page.
#pragma once

#include <windows.h>

#include <cstddef>

#include "tests/escaped.h"

// Appends the line, ending with its line break, to the log at `path`. The log
// is opened for each line and closed again, because other processes append
// to it too.
void AppendLogLine(const wchar_t *path, const char *line, size_t length);
