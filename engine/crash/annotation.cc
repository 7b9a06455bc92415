#include "engine/crash/annotation.h"

namespace crash {
namespace {

// Constant-initialised, so a signal handler may read it before anything else has touched the list.
constinit std::atomic<Annotation*> g_first_annotation{nullptr};

}  // namespace

void Annotation::SetSize(uint32_t size) {
  size_.store(size < capacity_ ? size : capacity_, std::memory_order_release);
  if (size && !linked_.exchange(true, std::memory_order_acq_rel)) AnnotationList::Link(this);
}

Annotation* AnnotationList::First() { return g_first_annotation.load(std::memory_order_acquire); }

const Annotation* AnnotationList::FindSet(std::string_view name) {
  for (const Annotation* annotation = First(); annotation; annotation = annotation->next()) {
    if (annotation->is_set() && name == annotation->name()) return annotation;
  }
  return nullptr;
}

void AnnotationList::Link(Annotation* annotation) {
  // A lock-free push: a crash on another thread may walk the list at any moment and must always see a
  // complete chain.
  Annotation* first = g_first_annotation.load(std::memory_order_acquire);
  do {
    annotation->link_.store(first, std::memory_order_release);
  } while (!g_first_annotation.compare_exchange_weak(first, annotation, std::memory_order_acq_rel,
                                                     std::memory_order_acquire));
}

}  // namespace crash
