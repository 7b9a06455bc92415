/*
 * Flattens a box tree into a back-to-front list of paint steps. Context handles a box that stacks
 * its positioned descendants: it gathers them as layers, sorts them by z-index and emits them
 * around the box's flow. Flow and InFlow walk the boxes that are not positioned, going back to
 * Context for a translucent one. A State passed down by value carries the clip and the scroll
 * offsets, and Add copies it into each step.
 */
#include "engine/ui/layout/paint_order.h"

#include <algorithm>
#include <limits>

namespace layout {

namespace {

struct State {
  gfx::RectF clip;
  double scroll_x = 0;
  double scroll_y = 0;
};

bool IsPositioned(const Box& box) { return box.style.position != Position::kStatic; }

bool IsInlineBox(const Box& box) {
  return box.kind == Box::Kind::kElement && box.IsInlineLevel() && box.style.display == Display::kInline;
}

// Rectangles that do not meet give an empty one, not one of negative size: a right edge of 10
// against a left edge of 30 gives width 0.
gfx::RectF Intersect(const gfx::RectF& a, const gfx::RectF& b) {
  const float left = std::max(a.x(), b.x()), top = std::max(a.y(), b.y());
  const float right = std::min(a.right(), b.right()), bottom = std::min(a.bottom(), b.bottom());
  return gfx::RectF(left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top));
}

// What the children of `box` are painted under.
State InsideOf(const Box& box, const State& state) {
  // One axis that is not visible is enough to clip both.
  if (box.style.overflow_x == Overflow::kVisible && box.style.overflow_y == Overflow::kVisible) return state;
  gfx::RectF padding_box = box.PaddingBox();
  // The clip moves by the outer scrolling only, since a box's own scrolling moves its content and
  // not its edges. Under an outer scroll_y of 100, a padding box at y 300 clips from 200; with its
  // own scroll_top of 50, its children are moved up by 150.
  padding_box.Offset(static_cast<float>(-state.scroll_x), static_cast<float>(-state.scroll_y));
  return {Intersect(state.clip, padding_box), state.scroll_x + box.scroll_left, state.scroll_y + box.scroll_top};
}

class OrderBuilder {
 public:
  explicit OrderBuilder(std::vector<PaintStep>& steps) : steps_(steps) {}

  // A box that stacks its positioned descendants: itself, the negative layers, its flow, the others.
  void Context(const Box& box, const State& state) {
    const bool group = box.style.opacity < 1;
    if (group) Add(PaintStep::Kind::kBeginGroup, box, state);
    Add(PaintStep::Kind::kDecorations, box, state);
    struct Layer {
      const Box* box;
      State state;
      int z;
    };
    std::vector<Layer> layers;
    // The positioned descendants that no positioned box between them and `box` holds.
    struct Entry {
      const Box* box;
      State state;
    };
    // An explicit stack, filled in reverse so that boxes pop in tree order; the sort below relies
    // on that order for equal z.
    std::vector<Entry> stack;
    const State inside = InsideOf(box, state);
    for (auto it = box.children.rbegin(); it != box.children.rend(); ++it) stack.push_back({it->get(), inside});
    while (!stack.empty()) {
      const Entry entry = stack.back();
      stack.pop_back();
      if (IsPositioned(*entry.box)) {
        // An automatic z-index sorts as 0. The descent stops here, because the layer's own Context
        // call gathers what is positioned inside it.
        layers.push_back({entry.box, entry.state, entry.box->style.has_z_index ? entry.box->style.z_index : 0});
        continue;
      }
      const State below = InsideOf(*entry.box, entry.state);
      for (auto it = entry.box->children.rbegin(); it != entry.box->children.rend(); ++it) {
        stack.push_back({it->get(), below});
      }
    }
    // Stable, so that layers of equal z keep tree order and the later one is painted on top.
    // Layers of z 2, -1 and 0 come out as -1, the flow, 0, 2.
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.z < b.z; });
    auto layer = layers.begin();
    for (; layer != layers.end() && layer->z < 0; ++layer) Context(*layer->box, layer->state);
    Flow(box, inside);
    for (; layer != layers.end(); ++layer) Context(*layer->box, layer->state);
    if (group) Add(PaintStep::Kind::kEndGroup, box, state);
  }

 private:
  // The children of `box` in the flow, in tree order, positioned ones left to their layer.
  void Flow(const Box& box, const State& state) {
    if (box.lines) {
      // Inline boxes' backgrounds under the text, then the text, then the inline blocks over it.
      std::vector<const Box*> atomics;
      std::vector<const Box*> stack;
      for (auto it = box.children.rbegin(); it != box.children.rend(); ++it) stack.push_back(it->get());
      while (!stack.empty()) {
        const Box* child = stack.back();
        stack.pop_back();
        if (IsPositioned(*child)) continue;
        if (IsInlineBox(*child)) {
          Add(PaintStep::Kind::kDecorations, *child, state);
          for (auto it = child->children.rbegin(); it != child->children.rend(); ++it) stack.push_back(it->get());
        } else if (child->kind == Box::Kind::kElement || child->kind == Box::Kind::kAnonymous) {
          // Held back whole until the lines are out; its children are reached through InFlow, not
          // through this stack.
          atomics.push_back(child);
        } else {
          // Text takes part in hit testing through its own step.
          Add(PaintStep::Kind::kDecorations, *child, state);
        }
      }
      Add(PaintStep::Kind::kLines, box, state);
      for (const Box* atomic : atomics) InFlow(*atomic, state);
      return;
    }
    for (const auto& child : box.children) {
      if (!IsPositioned(*child)) InFlow(*child, state);
    }
  }

  void InFlow(const Box& box, const State& state) {
    if (box.style.opacity < 1) return Context(box, state);
    Add(PaintStep::Kind::kDecorations, box, state);
    // The box's own decorations above use the outer state; only its children come under its clip
    // and scroll offsets.
    Flow(box, InsideOf(box, state));
  }

  void Add(PaintStep::Kind kind, const Box& box, const State& state) {
    steps_.push_back({kind, &box, state.clip, state.scroll_x, state.scroll_y});
  }

  std::vector<PaintStep>& steps_;
};

}  // namespace

std::vector<PaintStep> PaintOrder(const Box& root) {
  std::vector<PaintStep> steps;
  constexpr float kFar = 1e9f;
  // Starting from a huge clip instead of none lets Intersect work without a special case for
  // unclipped content.
  OrderBuilder(steps).Context(root, {gfx::RectF(-kFar, -kFar, 2 * kFar, 2 * kFar)});
  return steps;
}

}  // namespace layout
