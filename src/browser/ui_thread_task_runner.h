#pragma once

// The engine's UI (main) thread's runner, for work that must reach the main thread from wherever it starts;
// before the browser main runner has set the thread up (and in tests) the calling thread's default runner.

#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"

namespace browser {

scoped_refptr<base::SingleThreadTaskRunner> GetUIThreadTaskRunner();

}  // namespace browser
