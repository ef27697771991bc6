#pragma once

// Catches SIGTERM and SIGHUP from now on, keeping each until quitOnTerminationSignal()
// hands it to the application: a program that may be stopped before its application
// is made (one holding a lock others wait on) calls this first.
void catchTerminationSignals();

// Makes SIGTERM and SIGHUP quit the running application (from its event loop, not from the
// signal handler): its windows close and the loop ends, so the program can stop
// its work and return from main. One caught before this quits it once the loop runs.
// Called once, after the application is made.
void quitOnTerminationSignal();
