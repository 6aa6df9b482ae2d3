// The Win32 behaviours that the program and its host tests rely on, as
// Windows documents them: one table, run on the host against the stand-in
// and as a Windows program under Wine, where every row must hold alike. Each
// row is one call as the program makes it, in a state the row prepares
// through machine.h, with the outcome the documentation gives: the return
// value, what is written and the size reported, and the last error where a
// failure documents one. Where Windows documents no answer, the row asserts
// none.
//
//   conformance            on the host
//   conformance CODE_PAGE  on Windows, whose ANSI code page CODE_PAGE must
//                          be (1252 or 932); it takes the rows of that code
//                          page (machine.h)
//
// The rows are kept by family of calls, one file each, as the stand-in's
// (rows.h); this runs them in turn.
#include "tests/conformance/rows.h"

int main(int argc, char **argv)
{
    if (!StartRun(argc, argv))
        return 2;
    RunCodePageRows();
    if (RunsRowsFor(0)) {
        RunFileRows();
        RunRegistryRows();
        RunLoaderRows();
        RunDialogRows();
    }
    CleanUp();
    return ReportOutcome();
}
