#pragma once

// The identity of a wrapped class. Each class has one static WrapperInfo; its address is what the library
// compares when it unwraps a script object and the key under which the class's templates are cached.

#include <cstdint>

namespace gin {

// Who made a wrapper. Only this library makes wrappers today; the field is kept so that a wrapper can be
// told apart from one made by another embedder that shares the isolate.
enum class Embedder : uint16_t { kGin = 1 };

struct WrapperInfo {
  Embedder embedder = Embedder::kGin;
};

// Internal fields of every wrapper: the native object, then the class's WrapperInfo. Having two fields also
// keeps these wrappers apart from the runtime's own single-field wrappers.
enum WrapperFields : int {
  kNativeObjectField = 0,
  kWrapperInfoField = 1,
  kNumberOfWrapperFields = 2,
};

}  // namespace gin
