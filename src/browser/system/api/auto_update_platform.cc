/*
 * Holds two process-wide settings for updates: the delegate, a bare pointer that is not owned
 * here, and the handler that ApplyUpdate runs.
 */
#include "src/browser/system/api/auto_update_platform.h"

#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/main_thread.h"

namespace api {

namespace {

AutoUpdateDelegate* g_delegate = nullptr;

base::OnceClosure& ApplyHandler() {
  static base::NoDestructor<base::OnceClosure> handler;
  return *handler;
}

}  // namespace

// static
void AutoUpdatePlatform::SetDelegate(AutoUpdateDelegate* delegate) {
  DCHECK_ON_MAIN_THREAD();
  g_delegate = delegate;
}

// static
AutoUpdateDelegate* AutoUpdatePlatform::GetDelegate() { return g_delegate; }

// static
void AutoUpdatePlatform::ApplyUpdate() {
  DCHECK_ON_MAIN_THREAD();
  // Moved out of the shared slot before it runs, so a handler may set the next one without
  // destroying itself.
  base::OnceClosure handler = std::move(ApplyHandler());
  if (handler) std::move(handler).Run();
}

// static
void AutoUpdatePlatform::SetApplyUpdateHandler(base::OnceClosure handler) {
  DCHECK_ON_MAIN_THREAD();
  ApplyHandler() = std::move(handler);
}

}  // namespace api
