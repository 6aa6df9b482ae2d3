// Finding the program's directory in its full path.
#include <string>
#include <vector>

#include "installer/program_directory.h"
#include "tests/host/program_test.h"

namespace {

// Each row pairs a program path with the directory prefix expected; name labels the case.
struct Path {
    const char *name;
    std::wstring programPath;
    std::wstring directory;
};

// The expected directory keeps its trailing separator, and both backslash and slash count as
// separators. Without one the length is 0, as for "C:Install.exe", where the colon does not count.
const std::vector<Path> Paths = {
    {"Drive", L"C:\\Program Files\\Tellwick\\Install.exe", L"C:\\Program Files\\Tellwick\\"},
    {"Root", L"C:\\Install.exe", L"C:\\"},
    {"Slashes", L"C:/Palm/Tellwick/Install.exe", L"C:/Palm/Tellwick/"},
    {"MixedSeparators", L"C:\\Palm/Tellwick\\Install.exe", L"C:\\Palm/Tellwick\\"},
    {"NetworkShare", L"\\\\server\\share\\Tellwick\\Install.exe", L"\\\\server\\share\\Tellwick\\"},
    {"LongPathPrefix", L"\\\\?\\C:\\Tellwick\\Install.exe", L"\\\\?\\C:\\Tellwick\\"},
    // Characters whose code has a byte 0x5C are no separators in UTF-16.
    {"CharactersWithByte5C", L"C:\\\x955C\\\x5C95.exe", L"C:\\\x955C\\"},
    {"NoSeparator", L"Install.exe", L""},
    {"DriveWithoutDirectory", L"C:Install.exe", L""},
    {"Empty", L"", L""},
};

class ProgramDirectoryTest : public ::testing::TestWithParam<Path> {};

INSTANTIATE_TABLE(Paths, ProgramDirectoryTest);

TEST_P(ProgramDirectoryTest, EndsAtTheLastSeparator)
{
    // Taking the first length characters must give the expected directory, so for
    // L"C:\\Install.exe" the length is 3.
    size_t length = DirectoryLength(GetParam().programPath.c_str());
    EXPECT_EQ(GetParam().programPath.substr(0, length), GetParam().directory);
}

} // namespace
