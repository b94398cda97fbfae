#pragma once

namespace platform {

// Work to undo before the process dies of a signal (a copy's unfinished temporary).
// Each function runs inside a signal handler: it may make async-signal-safe calls only.
using FatalCleanup = void (*)();
// Registered once each, for the whole run; a few at most.
void on_fatal_signal(FatalCleanup cleanup);
// Called by the handler of every fatal signal, before the process dies.
void run_fatal_cleanups();

}  // namespace platform
