#include "src/binding/ref_counted_persistent.h"

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"

namespace binding {

void DeleteOnOwningThreadTraits::Destruct(const RefCountedPersistentBase* record) {
  // A task that never runs leaves the record behind on purpose: its thread no longer takes tasks, so its
  // isolate is going away, and disposing the handle here would race with that isolate's own thread.
  bool done = record->owning_thread_.RunOrPost(
      base::BindOnce([](const RefCountedPersistentBase* record) { delete record; }, record));
  LOG_IF(WARNING, !done) << "a script value outlived the thread of its isolate";
}

RefCountedPersistentBase::RefCountedPersistentBase() = default;
RefCountedPersistentBase::~RefCountedPersistentBase() = default;

}  // namespace binding
