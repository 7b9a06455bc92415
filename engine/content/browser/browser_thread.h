#pragma once

// The main process's named threads: UI is the main thread (its loop runs the browser main parts' main
// loop), IO carries the engine's I/O and child-process plumbing. Each is known from the moment the browser
// main runner sets it up until it stops it. Any thread may ask.
//
//   DCHECK_CURRENTLY_ON(content::BrowserThread::UI);   // where a comment would say "UI thread only"

#include "engine/base/logging.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"

namespace content {

class BrowserThread {
 public:
  enum ID { UI, IO, ID_COUNT };

  BrowserThread() = delete;

  // Null while the thread is not set up.
  static scoped_refptr<base::SingleThreadTaskRunner> GetTaskRunnerForThread(ID identifier);
  static bool CurrentlyOn(ID identifier);
  // "UI", "IO".
  static const char* GetThreadName(ID identifier);
  static bool IsThreadInitialized(ID identifier);

  // Makes `runner` the task runner of `identifier` (null forgets it). For the browser main runner, which
  // owns the threads.
  static void SetTaskRunnerForThread(ID identifier, scoped_refptr<base::SingleThreadTaskRunner> runner);
};

}  // namespace content

// Stops the process, in builds that keep DCHECKs, when called off the named thread (or before it is set up).
#define DCHECK_CURRENTLY_ON(thread_identifier)                     \
  DCHECK(::content::BrowserThread::CurrentlyOn(thread_identifier)) \
      << "must run on the " << ::content::BrowserThread::GetThreadName(thread_identifier) << " thread"
