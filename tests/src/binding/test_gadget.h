#pragma once

// A class on the helper library's wrappable base, for tests that need a wrapper that is not one of the
// runtime's own: it counts its deletions.

#include <cstdint>

#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"

namespace binding {

class Gadget : public gin::Wrappable<Gadget> {
 public:
  static inline gin::WrapperInfo kWrapperInfo;

  explicit Gadget(int* deletions) : deletions_(deletions) {}
  ~Gadget() override { ++*deletions_; }

  const char* GetTypeName() override { return "Gadget"; }

  int32_t Twice(int32_t value) const { return value * 2; }

 private:
  int* deletions_;
};

}  // namespace binding
