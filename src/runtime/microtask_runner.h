#pragma once

// Runs the script runtime's pending microtasks and next-tick callbacks after every task of the thread's task
// loop, so that promise reactions settle without waiting for a turn of the script runtime's event loop.

#include <v8.h>

#include "engine/base/task/task_observer.h"

namespace runtime {

class MicrotaskRunner : public base::TaskObserver {
 public:
  explicit MicrotaskRunner(v8::Isolate* isolate);
  MicrotaskRunner(const MicrotaskRunner&) = delete;
  MicrotaskRunner& operator=(const MicrotaskRunner&) = delete;
  ~MicrotaskRunner() override;

  // base::TaskObserver:
  void WillProcessTask() override;
  // Opens and closes a top-level callback scope of the script runtime on the isolate's current context:
  // closing it runs the microtask queue and the callbacks that became due. In a context without a
  // script-runtime environment it runs the microtask queue alone.
  void DidProcessTask() override;

 private:
  v8::Isolate* const isolate_;
};

}  // namespace runtime
