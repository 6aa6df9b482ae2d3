#include "tests/host/instaide_double.h"

#include <cstring>
#include <type_traits>

#include "instaide/instaide.h"
#include "tests/win32_stand_in/win32_stand_in_control.h"

InstAideDouble InstAide;

namespace {

int WINAPI DoublePltInstallFile(const char *userName, const char *filePath)
{
    // The post-increment makes the call index zero-based, so call n answers installResults[n] and
    // any call past the list answers 0; with {1}, the first call gives 1 and the second gives 0.
    int call = InstAide.installCalls++;
    int result =
        call < static_cast<int>(InstAide.installResults.size()) ? InstAide.installResults[call] : 0;
    StandIn.events.push_back(std::string("PltInstallFile ") + userName + " | " + filePath + " -> " +
                             std::to_string(result));
    return result;
}

int WINAPI DoublePltGetUserCount()
{
    // countOverridden lets a test report a count that disagrees with the users list.
    int count = InstAide.countOverridden ? InstAide.count : static_cast<int>(InstAide.users.size());
    StandIn.events.push_back("PltGetUserCount -> " + std::to_string(count));
    return count;
}

int WINAPI DoublePltGetUser(int index, char *name, int *size)
{
    // The size is logged as it arrived, before changesSize can alter it.
    StandIn.events.push_back("PltGetUser " + std::to_string(index) + " size " +
                             std::to_string(*size));
    // This comes before the failure check, so even a failing call leaves *size at 1.
    if (InstAide.changesSize)
        *size = 1;
    // A failure at an index wins over an unterminated name at the same index.
    if (index == InstAide.getUserFailsAt)
        return -1;
    if (index == InstAide.unterminatedNameAt) {
        // The caller's buffer must hold at least 256 bytes, none of which is a terminating zero.
        std::memset(name, 'n', 256);
        return 0;
    }
    // at() throws std::out_of_range for an index past the users.
    const std::string &user = InstAide.users.at(index);
    // The copy includes the terminating zero.
    std::memcpy(name, user.c_str(), user.size() + 1);
    return 0;
}

// The double's entries have the call forms the program binds them by, as
// they must: StandInExport would hand on any other without a word.
static_assert(std::is_same<decltype(&DoublePltInstallFile), PltInstallFileEntry>::value, "");
static_assert(std::is_same<decltype(&DoublePltGetUserCount), PltGetUserCountEntry>::value, "");
static_assert(std::is_same<decltype(&DoublePltGetUser), PltGetUserEntry>::value, "");

} // namespace

void ResetInstAide()
{
    // This also zeroes installCalls, so installResults is read from its start again.
    InstAide = InstAideDouble();
}

void PlaceInstAide(const std::string &path, const std::set<std::string> &missing)
{
    StandInLibrary library;
    library.exports["PltInstallFile"] = StandInExport(DoublePltInstallFile);
    library.exports["PltGetUserCount"] = StandInExport(DoublePltGetUserCount);
    library.exports["PltGetUser"] = StandInExport(DoublePltGetUser);
    // Names that are not among the three exports change nothing.
    for (const std::string &name : missing)
        library.exports.erase(name);
    // Any library already registered at this path is replaced.
    StandIn.libraries[path] = library;
}
