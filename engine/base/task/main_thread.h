#pragma once

// The process's main thread: the one that entered main(). The process sets itself up on it and runs its main
// loop there; in the main process it is the engine's UI thread. Code whose header says "main thread only"
// states it with a check, which debug and sanitizer builds make:
//
//   void OpenWindowList::AddWindow(PlatformWindow* window) {
//     DCHECK_ON_MAIN_THREAD();
//     ...
//
// A forked child's only thread is its main thread.

#include "engine/base/logging.h"

namespace base {

// Any thread may ask.
bool IsOnMainThread();

}  // namespace base

#define DCHECK_ON_MAIN_THREAD() DCHECK(::base::IsOnMainThread()) << "used off the main thread"
