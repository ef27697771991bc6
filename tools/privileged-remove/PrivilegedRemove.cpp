#include "PrivilegedRemove.h"

#include "Platform/FileManager/FileManager.h"
#include "Platform/Files/FolderDescriptors.h"
#include "Platform/Files/TreeCopy.h"
#include "Platform/Files/TreeRemoval.h"
#include "Platform/Files/TreeVisit.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <charconv>
#include <limits>
#include <optional>
#include <string_view>

namespace privileged {

namespace {

// A user id written as plain decimal digits.
std::optional<uid_t> parseUid(std::string_view text)
{
    unsigned long long value = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || failure != std::errc() || end != text.data() + text.size() ||
        value >= std::numeric_limits<uid_t>::max()) // (uid_t)-1 names nobody
        return std::nullopt;
    return static_cast<uid_t>(value);
}

std::string quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

} // namespace

std::variant<Request, std::string> parseRequest(const std::vector<std::string>& arguments, const char* callerUid)
{
    Request request;
    if (arguments.size() == 2 && arguments[0] == "remove") {
        request.action = Request::Action::remove;
    } else if (arguments.size() == 4 && arguments[0] == "trash") {
        request.action = Request::Action::moveToTrash;
        request.trash = arguments[2];
        if (platform::pathComponents(request.trash).empty())
            return "the Trash \"" + request.trash + "\" is not a plain absolute path";
        const auto owner = parseUid(arguments[3]);
        if (!owner)
            return "\"" + arguments[3] + "\" is not a user id";
        if (callerUid && parseUid(callerUid) != owner)
            return "the Trash's owner is not the user who asked";
        request.owner = *owner;
    } else {
        return "usage: privileged-remove trash <item> <Trash folder> <owner uid> | remove <item>";
    }
    if (callerUid) {
        request.caller = parseUid(callerUid);
        if (!request.caller)
            return "PKEXEC_UID names no user";
    }
    request.item = arguments[1];
    if (platform::pathComponents(request.item).empty())
        return "the item \"" + request.item + "\" is not a plain absolute path";
    return request;
}

std::optional<std::string> ownerProblem(const Request& request)
{
    if (!request.caller)
        return std::nullopt;
    std::error_code error;
    const platform::ItemPlace place = platform::openItemPlace(request.item, error);
    if (!place.folder)
        return std::nullopt;
    std::optional<int> foreignDepth;
    error = platform::visitTree(place.folder.get(), place.name, platform::TreeCopyRules().maximumDepth,
                                [&](const struct stat& entry, int depth) {
                                    if (entry.st_uid == *request.caller || entry.st_uid == 0)
                                        return std::error_code();
                                    foreignDepth = depth;
                                    return std::make_error_code(std::errc::operation_not_permitted);
                                });
    if (foreignDepth)
        return quoted(request.item) +
               (*foreignDepth == 0 ? " belongs to another user" : " holds an item of another user");
    if (error && error != std::errc::no_such_file_or_directory)
        return quoted(request.item) + " could not be looked through: " + error.message();
    return std::nullopt;
}

std::error_code perform(const Request& request)
{
    return request.action == Request::Action::moveToTrash
               ? platform::moveIntoTrash(request.item, request.trash, request.owner)
               : platform::removeForGood(request.item);
}

} // namespace privileged
