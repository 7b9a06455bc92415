/*
 * Takes an allocated isolate through heap sizing, initialisation and disposal. The per-isolate
 * data is attached after initialisation and outlives the isolate, so it can notify observers on
 * both sides of the disposal.
 */
#include "engine/gin/isolate_holder.h"

#include <uv.h>

#include "engine/base/logging.h"

namespace gin {

IsolateHolder::IsolateHolder(v8::Isolate* isolate, v8::ArrayBuffer::Allocator* allocator,
                             size_t initial_young_generation_bytes)
    : isolate_(isolate) {
  CHECK(isolate_);
  CHECK(allocator);
  v8::Isolate::CreateParams params;
  params.array_buffer_allocator = allocator;
  // Without limits V8 assumes a small device; size the heap from the memory this process may really use.
  uint64_t memory = uv_get_constrained_memory();
  // Zero means no known limit, and a limit above physical memory is no real bound. A 2 GB limit on
  // a 16 GB machine gives 2 GB; no limit gives 16 GB.
  if (memory == 0 || memory > uv_get_total_memory()) memory = uv_get_total_memory();
  if (memory > 0) params.constraints.ConfigureDefaults(memory, 0);
  if (initial_young_generation_bytes > 0) {
    params.constraints.set_initial_young_generation_size_in_bytes(initial_young_generation_bytes);
  }
  v8::Isolate::Initialize(isolate_, params);
  isolate_data_ = std::make_unique<PerIsolateData>(isolate_);
}

IsolateHolder::~IsolateHolder() {
  {
    v8::Locker locker(isolate_);
    v8::Isolate::Scope isolate_scope(isolate_);
    isolate_data_->NotifyIsolateWillBeDisposed();
  }
  // The scopes above have closed by now, because an isolate must not be disposed while it is
  // entered.
  isolate_->Dispose();
  isolate_data_.reset();
}

}  // namespace gin
