#pragma once

// The main process's script side as the tests' main() brings it up, once for the whole test process (the
// script engine cannot be initialised twice): the integration of the main process, its ScriptEnvironment,
// the one-time initialisation and a loaded main-process environment in the process isolate's context.

#include <node.h>

#include <memory>

#include "engine/base/task/single_thread_task_executor.h"
#include "src/runtime/script_environment.h"
#include "src/runtime/script_runtime_integration.h"

namespace runtime {

struct ProcessUnderTest {
  std::unique_ptr<base::SingleThreadTaskExecutor> executor;
  std::unique_ptr<ScriptRuntimeIntegration> integration;
  std::unique_ptr<ScriptEnvironment> script_environment;
  std::shared_ptr<node::Environment> environment;
};

ProcessUnderTest& Process();

}  // namespace runtime
