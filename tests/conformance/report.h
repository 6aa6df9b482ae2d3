// How a conformance row tells its outcome: each of its checks compares what
// the call did with what Windows documents, and the row is reported as one
// line when it ends.
#ifndef TELLWICK_CONFORMANCE_REPORT_H
#define TELLWICK_CONFORMANCE_REPORT_H

#include <string>
#include <vector>

class Row {
public:
    // `wineDiffers` names the documentation that Wine is known to contradict
    // in this row; NULL where Wine agrees.
    Row(const char *call, const std::string &name, const char *wineDiffers = NULL);
    ~Row();
    Row(const Row &) = delete;
    Row &operator=(const Row &) = delete;

    void Expect(bool holds, const std::string &what);

    template <typename Value>
    void ExpectEqual(const char *what, const Value &actual, const Value &expected)
    {
        Expect(actual == expected,
               std::string(what) + " " + Show(actual) + ", not " + Show(expected));
    }

    static std::string Show(long long value);
    static std::string Show(const std::string &bytes);
    static std::string Show(const std::wstring &text);

private:
    const char *call;
    std::string name;
    const char *wineDiffers;
    std::vector<std::string> failures;
};

// Prints the rows by call and the outcome; returns the exit status: 1 where
// a row failed other than by a known difference of Wine's.
int ReportOutcome();

#endif
