#pragma once

#include <system_error>

// The stop of the tree walks (removals and copies) of a process that is ending:
// each walk under way, told at its next entry, ends as a failure that keeps the
// item, a removal putting what is left of it back under its own name.
namespace platform {

// Asks every walk to stop, and returns once none runs; walks started afterwards
// stop at once. For the end of the process.
void stopTreeWalks();

// What a stopped walk fails with: "The program is quitting".
std::error_code walkStopped();

// Whether stopTreeWalks() was called: a walk ends at its next entry.
bool treeWalksStopping();

// A walk under way for as long as it lives: stopTreeWalks() waits for its end.
class TreeWalkUnderWay {
public:
    TreeWalkUnderWay();
    ~TreeWalkUnderWay();
    TreeWalkUnderWay(const TreeWalkUnderWay&) = delete;
    TreeWalkUnderWay& operator=(const TreeWalkUnderWay&) = delete;
};

} // namespace platform
