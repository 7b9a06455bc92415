#pragma once

// What the embedder hears of each worker's context, on the worker's own thread, in this order: the context
// exists with the worker's members and its script is about to run (WorkerScriptReadyForEvaluation); later,
// once the worker ends (terminate(), close(), its page's context released, the renderer's end), the context is
// about to go and still runs script (WillDestroyWorkerContext). Both come exactly once per worker whose thread
// made its context; a worker terminated before that hears neither.

#include <v8.h>

namespace web {

class WorkerContextClient {
 public:
  virtual ~WorkerContextClient() = default;
  virtual void WorkerScriptReadyForEvaluation(v8::Local<v8::Context> context) {}
  virtual void WillDestroyWorkerContext(v8::Local<v8::Context> context) {}
};

}  // namespace web
