/*
 * Rows report their own outcomes: each Row gathers what failed through Expect while it lives, and
 * when it is destroyed prints its line and adds to the counts shared in this file, per call and in
 * all. ReportOutcome, called once every row is gone, prints those counts and turns them into the
 * run's exit status. Failures on a row marked as a known Wine difference, run under Wine, are
 * counted apart and do not fail the run.
 */
#include "tests/conformance/report.h"

#include <cstdio>
#include <map>

#include "tests/conformance/machine.h"
#include "tests/escaped.h"

namespace {

std::map<std::string, int> rowsByCall;
int failed = 0;
int wineDifferences = 0;

} // namespace

Row::Row(const char *call, const std::string &name, const char *wineDiffers)
    : call(call), name(name), wineDiffers(wineDiffers)
{
}

// A marked row that fails under Wine counts as a Wine difference, never as failed; a marked row
// that passes under Wine is ok, with a note that its mark may no longer be needed.
Row::~Row()
{
    ++rowsByCall[call];
    std::string outcome = "ok";
    if (!failures.empty() && wineDiffers != NULL && UnderWine()) {
        ++wineDifferences;
        outcome = "known Wine difference (" + std::string(wineDiffers) + ")";
    } else if (!failures.empty()) {
        ++failed;
        outcome = "FAILED";
    } else if (wineDiffers != NULL && UnderWine()) {
        outcome = "ok, though marked as a known Wine difference";
    }
    std::printf("%s %s: %s\n", call, name.c_str(), outcome.c_str());
    for (const std::string &failure : failures)
        std::printf("    %s\n", failure.c_str());
}

void Row::Expect(bool holds, const std::string &what)
{
    if (!holds)
        failures.push_back(what);
}

std::string Row::Show(long long value)
{
    return std::to_string(value);
}

std::string Row::Show(const std::string &bytes)
{
    std::string shown = "\"";
    auto put = [&shown](char c) { shown += c; };
    PutEscaped(bytes.data(), bytes.size(), put, "");
    return shown + "\"";
}

std::string Row::Show(const std::wstring &text)
{
    std::string shown = "L\"";
    for (wchar_t character : text) {
        unsigned value = static_cast<unsigned>(character);
        char escaped[12];
        std::snprintf(escaped, sizeof escaped, value >= 0x20 && value < 0x7F ? "%c" : "\\u%04X",
                      value);
        shown += escaped;
    }
    return shown + "\"";
}

int ReportOutcome()
{
    int rows = 0;
    std::printf("\nRows by call:\n");
    // The map lists the calls in order of their names.
    for (const auto &call : rowsByCall) {
        std::printf("  %-26s %d\n", call.first.c_str(), call.second);
        rows += call.second;
    }
    std::printf("%d rows: %d failed, %d known Wine differences\n", rows, failed, wineDifferences);
    // Only failed rows make the status nonzero; known Wine differences leave it at 0.
    return failed == 0 ? 0 : 1;
}
