#pragma once

#include "Platform/Files/ItemIdentity.h"

#include <sys/types.h>

#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

// The privileged remover's requests: it moves one item into the user's Trash, or
// removes it for good, with the walks that every removal of the programs uses
// (platform::moveIntoTrash, platform::removeTree): on folder descriptors opened
// from "/" one component at a time without following links. A path that passes
// through a link, or a Trash that is not a real folder of the user's, fails; nothing
// is written outside the Trash.
namespace privileged {

// What the tool is asked:
//   trash <item> <Trash folder> <the Trash's owner, a user id> [<found item>]
//   remove <item> [<found item>]
// The found item is the identity (platform::identityText()) the item had when the
// program found it.
struct Request {
    enum class Action { moveToTrash, remove };
    Action action = Action::remove;
    std::string item;
    std::string trash;
    uid_t owner = 0;
    std::optional<uid_t> caller = std::nullopt; // who ran the elevation tool, when it did
    std::optional<platform::ItemIdentity> found = std::nullopt;
};

// The request the arguments (without the program's name) make, or why they make
// none. Paths are absolute, without empty, "." or ".." components, and name
// something below "/". `callerUid` is the user who ran the elevation tool (its
// PKEXEC_UID), when there is one: it must name a user, and the Trash's owner must then
// be that user.
std::variant<Request, std::string> parseRequest(const std::vector<std::string>& arguments,
                                                const char* callerUid = nullptr);

// What became of a request: done when `error` is none. A request refused before
// anything of the item was removed has `refusal`, the end of its one line ("belongs
// to another user"); `keptAs` is the path the item stays at when another took its
// name meanwhile.
struct Outcome {
    std::error_code error = {};
    std::string refusal = {};
    std::string keptAs = {};
};

// The one line the tool says of a request that was not done.
std::string failureLine(const Request& request, const Outcome& outcome);

// Runs the request on the very entry it checks. The item is first moved into a
// folder made for the request beside it that only this process's user may enter
// or change (root's, raised), so that no process of the user can exchange it
// between the checks and the action. It is refused, and goes back under its own
// name, when it is not the found item (when one is given: "It changed since it was
// found"), or, raised for a caller, when it or anything in it belongs to a user who
// is neither the caller nor root (no request of the programs names another user's
// file) or cannot be looked through to the end (too deep, unreadable). Then it is
// moved into the Trash of the request's owner (platform::moveIntoTrash()) or
// removed (platform::removeTree()); what is left of an item that failed goes back.
Outcome perform(const Request& request);

} // namespace privileged
