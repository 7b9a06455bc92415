#pragma once

namespace base {

// From now on a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) prints the signal and a stack trace
// of the faulting thread to the standard error stream before the process dies of it as it would have.
// Returns false when a handler could not be installed.
bool EnableInProcessStackDumping();

}  // namespace base
