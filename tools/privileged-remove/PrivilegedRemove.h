#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

// The privileged remover's requests: it moves one item into the user's Trash, or
// removes it for good, with the walks that every removal of the programs uses
// (platform::moveIntoTrash, platform::removeForGood): on folder descriptors opened
// from "/" one component at a time without following links. A path that passes
// through a link, or a Trash that is not a real folder of the user's, fails; nothing
// is written outside the Trash.
namespace privileged {

// What the tool is asked:
//   trash <item> <Trash folder> <the Trash's owner, a user id>
//   remove <item>
struct Request {
    enum class Action { moveToTrash, remove };
    Action action = Action::remove;
    std::string item;
    std::string trash;
    uid_t owner = 0;
    std::optional<uid_t> caller = std::nullopt; // who ran the elevation tool, when it did
};

// The request the arguments (without the program's name) make, or why they make
// none. Paths are absolute, without empty, "." or ".." components, and name
// something below "/". `callerUid` is the user who ran the elevation tool (its
// PKEXEC_UID), when there is one: it must name a user, and the Trash's owner must then
// be that user.
std::variant<Request, std::string> parseRequest(const std::vector<std::string>& arguments,
                                                const char* callerUid = nullptr);

// Why a raised request may not act on its item: it, or anything in it, belongs to
// a user who is neither the caller nor root (no request of the programs names
// another user's file), or the tree cannot be looked through to the end (too deep,
// unreadable). Each entry is looked at on its own descriptor, before anything moves.
// None when it may, when the request is not raised (the kernel judges the user's
// own rights), or when the item is not there (the request then fails on its own).
std::optional<std::string> ownerProblem(const Request& request);

// Runs the request: platform::moveIntoTrash() into the Trash of the request's owner,
// or platform::removeForGood().
std::error_code perform(const Request& request);

} // namespace privileged
