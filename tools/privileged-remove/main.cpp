// The privileged remover: run through the elevation tool when the user's own rights
// cannot move a found item to the Trash or remove it. Its arguments come from a
// process the user runs, so they are checked as any other input; it writes nothing
// on its standard output (the caller closes it) and says why it failed on its
// standard error. An item of a user other than the caller and root is refused.
// Exit status: 0 done, 1 failed or refused, 2 the arguments make no request.
#include "PrivilegedRemove.h"

#include <cstdlib>
#include <iostream>
#include <variant>

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const char* callerUid = std::getenv("PKEXEC_UID");
    const auto caller = privileged::callerOf(callerUid);
    const auto parsed = privileged::parseRequest(arguments, callerUid);
    if (const auto* problem = std::get_if<std::string>(&parsed); problem || !caller) {
        std::cerr << "privileged-remove: " << (problem ? *problem : "PKEXEC_UID names no user") << std::endl;
        return 2;
    }
    const auto& request = std::get<privileged::Request>(parsed);
    if (const auto problem = privileged::ownerProblem(request, *caller)) {
        std::cerr << "privileged-remove: " << *problem << std::endl;
        return 1;
    }
    if (const auto error = privileged::perform(request)) {
        std::cerr << "privileged-remove: \"" << request.item << "\" could not be "
                  << (request.action == privileged::Request::Action::moveToTrash ? "moved to the Trash"
                                                                                  : "removed")
                  << ": " << error.message() << std::endl;
        return 1;
    }
    return 0;
}
