#include "engine/base/task/main_thread.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace base {

// On Linux the main thread's id is the process id.
bool IsOnMainThread() { return syscall(SYS_gettid) == getpid(); }

}  // namespace base
