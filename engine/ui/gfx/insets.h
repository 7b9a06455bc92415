#pragma once

// Distances inward from the four edges of a rectangle. The stored values always satisfy: top + bottom and
// left + right fit in a 32-bit integer. Whenever a pair would overflow, the second of the pair (bottom or right)
// is clamped to the largest (or smallest) value that still fits, so width() and height() never overflow.

#include <iosfwd>
#include <string>

namespace gfx {

class Insets {
 public:
  constexpr Insets() = default;
  // The same inset on every edge.
  explicit Insets(int all) { SetTLBR(all, all, all, all); }

  static Insets TLBR(int top, int left, int bottom, int right) {
    Insets insets;
    insets.SetTLBR(top, left, bottom, right);
    return insets;
  }
  // `vertical` on top and bottom, `horizontal` on left and right.
  static Insets VH(int vertical, int horizontal) { return TLBR(vertical, horizontal, vertical, horizontal); }

  constexpr int top() const { return top_; }
  constexpr int left() const { return left_; }
  constexpr int bottom() const { return bottom_; }
  constexpr int right() const { return right_; }

  // left + right and top + bottom: the room the insets take from a rectangle's width and height.
  constexpr int width() const { return left_ + right_; }
  constexpr int height() const { return top_ + bottom_; }

  // Setting top or left re-clamps its partner; setting bottom or right clamps the value itself.
  void set_top(int top);
  void set_left(int left);
  void set_bottom(int bottom);
  void set_right(int right);
  void SetTLBR(int top, int left, int bottom, int right);

  bool IsEmpty() const { return width() == 0 && height() == 0; }

  // Edge by edge, saturating; the result keeps the pair invariant.
  Insets& operator+=(const Insets& other);
  friend Insets operator+(Insets a, const Insets& b) { return a += b; }

  std::string ToString() const;

  friend bool operator==(const Insets&, const Insets&) = default;

 private:
  int top_ = 0;
  int left_ = 0;
  int bottom_ = 0;
  int right_ = 0;
};

std::ostream& operator<<(std::ostream& out, const Insets& insets);

}  // namespace gfx
