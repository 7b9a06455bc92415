#include "src/binding/locker.h"

#include "src/runtime/process_type.h"

namespace binding {

Locker::Locker(v8::Isolate* isolate) {
  if (runtime::IsBrowserProcess()) locker_.emplace(isolate);
}

Locker::~Locker() = default;

}  // namespace binding
