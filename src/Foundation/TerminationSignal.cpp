/*
 * Turns SIGTERM and SIGHUP into a quit request. The signal handler only writes one byte to a
 * non-blocking pipe. A socket notifier on the pipe's read end then drains it and quits the
 * application from the event loop. quitOnTerminationSignal calls catchTerminationSignals itself,
 * and a byte written before the notifier exists waits in the pipe until the loop runs.
 */
#include "Foundation/TerminationSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// Empties the pipe, so that one signal is one quit request.
void drainSignalPipe()
{
    char bytes[64];
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
}

} // namespace

void catchTerminationSignals()
{
    // A second call finds the read end open and returns at once, so the handlers are installed
    // only once.
    if (signalPipe[0] >= 0 || ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : {SIGTERM, SIGHUP}) // a session stop, or its terminal or display gone
        ::sigaction(signalNumber, &action, nullptr);
}

void quitOnTerminationSignal()
{
    catchTerminationSignals();
    if (signalPipe[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        drainSignalPipe();
        QCoreApplication::quit();
    });
}
