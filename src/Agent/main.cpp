// The protection agent: a background application without a main window, started by
// launchd through "/usr/bin/open". A second agent of the same user leaves at once.
// So does one whose copy was replaced while it started (the launch that replaces it
// holds the lock meanwhile): the fresh copy is the one to run.
#include "Foundation/InstanceLock.h"
#include "Agent/AppDelegate.h"
#include "Controls/KeyboardFocusRing.h"
#include "Foundation/TerminationSignal.h"
#include "Platform/Dispatch/Dispatch.h"
#include "Platform/Dispatch/QtMainLoop.h"
#include "Platform/Files/WalkStop.h"
#include "Platform/Workspace/ProcessList.h"
#include "Screens/Common/AuthorizationPrompt.h"

#include <QApplication>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Started by its path, the process no longer runs the file at that path.
bool startedFromAReplacedCopy(const char* startedAs)
{
    return startedAs && startedAs[0] == '/' && !platform::runsTheFileAt(startedAs);
}

// Blocks of 128 KB or more (a flood's snapshots) get mappings of their own,
// unmapped when freed, and free memory past 128 KB at a heap's top goes back to
// the system. Left to itself the allocator raises both bounds after the first
// large free, and every flood of startup items then stayed in the agent's heaps.
void keepTheMemoryBoundsFixed()
{
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

} // namespace

int main(int argc, char** argv)
{
    keepTheMemoryBoundsFixed();
    catchTerminationSignals(); // a stop that comes once the lock is held ends the agent cleanly
    const platform::FileLock instance = takeAgentInstanceLock();
    if (!instance.held() || startedFromAReplacedCopy(argv[0]))
        return 0;
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false); // alerts come and go; the agent stays
    controls::showFocusRingOnKeyboardFocus();
    platform::dispatch::adoptMainThread();
    platform::dispatch::attachToQtEventLoop();
    quitOnTerminationSignal();
    installAuthorizationPrompt();
    AppDelegate delegate;
    delegate.startAgent();
    const int status = application.exec();
    delegate.stopAgent();
    // A Delete under way stops at its next entry and puts what is left of the item
    // back under its own name, where the next start alerts it again.
    platform::stopTreeWalks();
    // The records load, the definitions update and the download and crash-report
    // matches may still run on the global queue's detached threads: leave without
    // destroying the process-wide objects they use.
    std::fflush(nullptr);
    std::quick_exit(status);
}
