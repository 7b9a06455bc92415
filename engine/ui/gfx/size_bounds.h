#pragma once

// The room a layout may use in each dimension: a bound (a size that is never negative) or no bound at all.
// Arithmetic on an unbounded dimension leaves it unbounded; on a bounded one it saturates and stops at 0.

#include <iosfwd>
#include <optional>
#include <string>

#include "engine/ui/gfx/insets.h"
#include "engine/ui/gfx/size.h"

namespace gfx {

class SizeBound {
 public:
  // Unbounded.
  constexpr SizeBound() = default;
  // Bounded by `bound`, or by 0 when it is negative.
  constexpr SizeBound(int bound) : bound_(bound > 0 ? bound : 0) {}  // NOLINT(google-explicit-constructor)

  constexpr bool is_bounded() const { return bound_.has_value(); }
  // The bound; CHECKs that there is one.
  int value() const;
  // `other` when unbounded, else the smaller of the two.
  constexpr int min_of(int other) const { return bound_ && *bound_ < other ? *bound_ : other; }

  SizeBound& operator+=(int amount);
  SizeBound& operator-=(int amount);

  std::string ToString() const;

  friend bool operator==(const SizeBound&, const SizeBound&) = default;

 private:
  std::optional<int> bound_;
};

class SizeBounds {
 public:
  // Unbounded in both dimensions.
  constexpr SizeBounds() = default;
  constexpr SizeBounds(SizeBound width, SizeBound height) : width_(width), height_(height) {}
  constexpr explicit SizeBounds(const Size& size) : width_(size.width()), height_(size.height()) {}

  constexpr const SizeBound& width() const { return width_; }
  constexpr const SizeBound& height() const { return height_; }
  void set_width(SizeBound width) { width_ = width; }
  void set_height(SizeBound height) { height_ = height; }

  constexpr bool is_fully_bounded() const { return width_.is_bounded() && height_.is_bounded(); }

  // Grows each bounded dimension by the amount (shrinks for a negative one).
  void Enlarge(int width, int height);
  // Takes the room of the insets from each bounded dimension.
  void Inset(const Insets& insets) { Enlarge(-insets.width(), -insets.height()); }

  // Whether `size` fits within the bounded dimensions.
  bool CanFit(const Size& size) const;

  std::string ToString() const;

  friend bool operator==(const SizeBounds&, const SizeBounds&) = default;

 private:
  SizeBound width_;
  SizeBound height_;
};

std::ostream& operator<<(std::ostream& out, const SizeBound& bound);
std::ostream& operator<<(std::ostream& out, const SizeBounds& bounds);

}  // namespace gfx
