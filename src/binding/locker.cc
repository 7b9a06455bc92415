/*
 * Takes V8's isolate lock only where the process policy calls for it.
 */
#include "src/binding/locker.h"

#include "src/binding/process_policy.h"

namespace binding {

Locker::Locker(v8::Isolate* isolate) {
  if (GetProcessPolicy().isolate_shared_across_threads) locker_.emplace(isolate);
}

Locker::~Locker() = default;

}  // namespace binding
