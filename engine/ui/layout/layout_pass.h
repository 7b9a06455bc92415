#pragma once

// One run of layout over a tree: its number (which tells a box's remembered results from an earlier run's) and
// its budget of box layouts, which a pathological tree exhausts instead of the renderer's time.

#include <cstdint>

#include "engine/ui/layout/text_layout_cache.h"

namespace layout {

class LayoutPass {
 public:
  static constexpr uint64_t kBudget = 4'000'000;

  // Starts a pass on this thread; passes do not nest. With `text_layouts`, inline content takes its Pango
  // layouts from there and keeps the ones it makes there.
  explicit LayoutPass(TextLayoutCache* text_layouts = nullptr);
  LayoutPass(const LayoutPass&) = delete;
  LayoutPass& operator=(const LayoutPass&) = delete;
  ~LayoutPass();

  // The pass running on this thread (one must be).
  static LayoutPass& Current();

  uint32_t number() const { return number_; }
  // Takes one unit of the budget; false once it is spent.
  bool Spend() { return ++spent_ <= kBudget; }
  bool exhausted() const { return spent_ > kBudget; }
  TextLayoutCache* text_layouts() const { return text_layouts_; }

 private:
  uint32_t number_;
  TextLayoutCache* const text_layouts_;
  uint64_t spent_ = 0;
};

}  // namespace layout
