#pragma once

// A size in integer units. Width and height are never negative: a negative value given to any setter becomes 0.

#include <algorithm>
#include <iosfwd>
#include <string>

namespace gfx {

class Size {
 public:
  constexpr Size() = default;
  constexpr Size(int width, int height) : width_(std::max(width, 0)), height_(std::max(height, 0)) {}

  constexpr int width() const { return width_; }
  constexpr int height() const { return height_; }
  void set_width(int width) { width_ = std::max(width, 0); }
  void set_height(int height) { height_ = std::max(height, 0); }
  void SetSize(int width, int height) {
    set_width(width);
    set_height(height);
  }

  // Grows (or, with negative amounts, shrinks) the size, saturating at the 32-bit maximum and stopping at 0.
  void Enlarge(int grow_width, int grow_height);

  void SetToMin(const Size& other);
  void SetToMax(const Size& other);

  bool IsEmpty() const { return width_ == 0 || height_ == 0; }
  std::string ToString() const;

  friend bool operator==(const Size&, const Size&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
};

std::ostream& operator<<(std::ostream& out, const Size& size);

}  // namespace gfx
