#include "PrivilegedRemove.h"

#include "Platform/FileManager/FileManager.h"
#include "Platform/FileManager/RemovalReport.h"
#include "Platform/Files/FolderDescriptors.h"
#include "Platform/Files/RandomName.h"
#include "Platform/Files/TreeCopy.h"
#include "Platform/Files/TreeRemoval.h"
#include "Platform/Files/TreeVisit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <limits>
#include <optional>
#include <string_view>

namespace privileged {

namespace {

std::error_code lastError()
{
    return {errno, std::generic_category()};
}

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

// A folder made beside the item for the time of a request, that only this
// process's user may enter or change: the item is moved into it, and what is
// checked there is what is then removed or moved on. It goes when the request ends.
class HoldingFolder {
public:
    HoldingFolder(int folder, std::error_code& error) : folder_(folder)
    {
        for (int attempt = 0; attempt < 100 && !made_; ++attempt) {
            name_ = ".privileged-remove-" + platform::randomNameSuffix();
            made_ = ::mkdirat(folder_, name_.c_str(), 0700) == 0;
            if (!made_ && errno != EEXIST)
                break;
        }
        if (!made_) {
            error = lastError();
            return;
        }
        held_ = platform::Descriptor(::openat(folder_, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (!held_ || ::fstat(held_.get(), &info) != 0)
            error = lastError();
        else if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) // another's, exchanged in meanwhile
            error = std::make_error_code(std::errc::operation_not_permitted);
        else
            identity_ = platform::ItemIdentity{info.st_dev, info.st_ino};
    }

    HoldingFolder(const HoldingFolder&) = delete;
    HoldingFolder& operator=(const HoldingFolder&) = delete;

    ~HoldingFolder()
    {
        if (identity_ && platform::identityAt(folder_, name_) == identity_)
            ::unlinkat(folder_, name_.c_str(), AT_REMOVEDIR);
    }

    int get() const { return held_.get(); }

    // Moves the entry `name` of the folder in. An item that is a mount point stays.
    std::error_code take(const std::string& name) const
    {
        if (::renameat2(folder_, name.c_str(), held_.get(), name.c_str(), RENAME_NOREPLACE) == 0)
            return {};
        return errno == EBUSY ? make_error_code(platform::TreeRemovalError::mountPoint) : lastError();
    }

    // Puts the entry `name`, where it is still held, back under its own name, or
    // under a private name beside it when another took its own meanwhile: the name
    // it stays under, or none when it is under its own (or gone).
    std::string putBack(const std::string& name) const
    {
        if (::renameat2(held_.get(), name.c_str(), folder_, name.c_str(), RENAME_NOREPLACE) == 0 || errno == ENOENT)
            return {};
        for (int attempt = 0; attempt < 100 && errno == EEXIST; ++attempt) {
            std::string aside = platform::privateNameFor(name);
            if (::renameat2(held_.get(), name.c_str(), folder_, aside.c_str(), RENAME_NOREPLACE) == 0)
                return aside;
        }
        return name_ + "/" + name;
    }

private:
    int folder_;
    std::string name_;
    bool made_ = false;
    platform::Descriptor held_;
    std::optional<platform::ItemIdentity> identity_;
};

// Why a raised request may not act on the entry `name` of the folder: it, or
// anything in it, belongs to a user who is neither the caller nor root, or the tree
// cannot be looked through to the end. Each entry is looked at on its own descriptor.
Outcome ownerProblem(const Request& request, int folder, const std::string& name)
{
    if (!request.caller)
        return {};
    std::optional<int> foreignDepth;
    const auto error = platform::visitTree(folder, name, platform::TreeCopyRules().maximumDepth,
                                           [&](const struct stat& entry, int depth) {
                                               if (entry.st_uid == *request.caller || entry.st_uid == 0)
                                                   return std::error_code();
                                               foreignDepth = depth;
                                               return std::make_error_code(std::errc::operation_not_permitted);
                                           });
    if (foreignDepth)
        return {error, *foreignDepth == 0 ? "belongs to another user" : "holds an item of another user"};
    if (error)
        return {error, "could not be looked through: " + error.message()};
    return {};
}

// Checks the held entry `name`, then acts on it.
Outcome checkAndAct(const Request& request, int held, const std::string& name)
{
    if (request.found && platform::identityAt(held, name) != request.found)
        return {make_error_code(platform::TreeRemovalError::changedSinceFound)};
    if (Outcome refused = ownerProblem(request, held, name); refused.error)
        return refused;
    return {request.action == Request::Action::moveToTrash
                ? platform::moveIntoTrash(held, name, request.trash, request.owner)
                : platform::removeTree(held, name)};
}

} // namespace

std::variant<Request, std::string> parseRequest(const std::vector<std::string>& arguments, const char* callerUid)
{
    Request request;
    std::size_t found = 0; // where the found item's identity is, when it is given
    if ((arguments.size() == 2 || arguments.size() == 3) && arguments[0] == "remove") {
        request.action = Request::Action::remove;
        found = 2;
    } else if ((arguments.size() == 4 || arguments.size() == 5) && arguments[0] == "trash") {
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
        found = 4;
    } else {
        return "usage: privileged-remove trash <item> <Trash folder> <owner uid> [<found item>] | "
               "remove <item> [<found item>]";
    }
    if (found < arguments.size()) {
        request.found = platform::identityFromText(arguments[found]);
        if (!request.found)
            return "\"" + arguments[found] + "\" names no found item";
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

std::string failureLine(const Request& request, const Outcome& outcome)
{
    const std::string what = !outcome.refusal.empty() ? outcome.refusal
                             : request.action == Request::Action::moveToTrash
                                 ? "could not be moved to the Trash: " + outcome.error.message()
                                 : "could not be removed: " + outcome.error.message();
    const std::string stays = outcome.keptAs.empty() ? "" : "; it stays as " + quoted(outcome.keptAs);
    return quoted(request.item) + " " + what + stays;
}

Outcome perform(const Request& request)
{
    std::error_code error;
    const platform::ItemPlace place = platform::openItemPlace(request.item, error);
    if (!place.folder)
        return {error};
    const HoldingFolder held(place.folder.get(), error);
    if (error)
        return {error};
    if (const auto failure = held.take(place.name))
        return {failure};
    Outcome outcome = checkAndAct(request, held.get(), place.name);
    if (outcome.error)
        if (const auto keptAs = held.putBack(place.name); !keptAs.empty())
            outcome.keptAs = platform::besideItem(request.item, keptAs);
    return outcome;
}

} // namespace privileged
