/*
 * Lays out a whole box tree and answers questions about the result. LayOut first sizes the tree
 * with positions relative to the holding blocks, then walks it to turn them into document
 * coordinates, collecting the out-of-flow boxes on the way. Those are laid out afterwards, each
 * against a containing block that already has its final place. DocumentHeight and HitTest read the
 * document coordinates, so they need a finished LayOut.
 */
#include "engine/ui/layout/layout.h"

#include <algorithm>
#include <vector>

#include "engine/ui/layout/formatting.h"
#include "engine/ui/layout/inline_content.h"
#include "engine/ui/layout/layout_pass.h"
#include "engine/ui/layout/paint_order.h"

namespace layout {

namespace {

struct Origin {
  double x = 0;
  double y = 0;
};

// How far relative positioning moves the box.
Origin RelativeOffset(const Box& box, double containing_width, double containing_height) {
  if (box.style.position != Position::kRelative) return {};
  const auto& inset = box.style.inset;
  Origin offset;
  // Left wins over right and top over bottom: left 10 with right 30 moves the box by 10, while
  // right 30 alone moves it by -30.
  if (!inset[kLeft].is_auto()) {
    offset.x = inset[kLeft].Resolve(containing_width);
  } else if (!inset[kRight].is_auto()) {
    offset.x = -inset[kRight].Resolve(containing_width);
  }
  if (!inset[kTop].is_auto()) {
    // A negative height means it is not known; percentages then count from 0 and do not move the
    // box.
    offset.y = inset[kTop].Resolve(std::max(0.0, containing_height));
  } else if (!inset[kBottom].is_auto()) {
    offset.y = -inset[kBottom].Resolve(std::max(0.0, containing_height));
  }
  return offset;
}

// Turns the relative positions below `top` (whose own x and y are already in document coordinates) into
// document coordinates; the out-of-flow boxes met are left to `out_of_flow`, untouched.
void ToDocumentCoordinates(Box& top, std::vector<Box*>& out_of_flow) {
  struct Entry {
    Box* box;
    // The document position of the box that the entry's relative position counts from.
    Origin base;
  };
  std::vector<Entry> stack;
  // Pushed in reverse so that children come off the stack in document order, which is also the
  // order in which out-of-flow boxes are listed.
  auto push_children = [&](Box& box, Origin block_origin) {
    // Inline-level children count from the block that holds their lines, which their inline parent passes on.
    for (auto it = box.children.rbegin(); it != box.children.rend(); ++it) stack.push_back({it->get(), block_origin});
  };
  if (top.lines) {
    top.lines->x += top.x;
    top.lines->y += top.y;
  }
  push_children(top, {top.x, top.y});
  while (!stack.empty()) {
    const Entry entry = stack.back();
    stack.pop_back();
    Box& box = *entry.box;
    if (box.IsOutOfFlow()) {
      // Only the static position is converted. The subtree is skipped because it has no layout
      // yet; LayOut calls this function again with the box as `top` once it has.
      box.static_x += entry.base.x;
      box.static_y += entry.base.y;
      out_of_flow.push_back(&box);
      continue;
    }
    const Box* parent = box.parent;
    const Origin offset = RelativeOffset(box, parent ? parent->width : 0, -1);
    // These boxes have no single rectangle from line layout, only a fragment for each line they
    // touch.
    const bool fragmented = box.kind == Box::Kind::kText || box.kind == Box::Kind::kLineBreak ||
                            (box.IsInlineLevel() && box.style.display == Display::kInline);
    if (fragmented) {
      for (gfx::RectF& fragment : box.fragments) {
        fragment.Offset(static_cast<float>(entry.base.x + offset.x), static_cast<float>(entry.base.y + offset.y));
      }
      if (!box.fragments.empty()) {
        float left = box.fragments[0].x(), right = box.fragments[0].right();
        float upper = box.fragments[0].y(), lower = box.fragments[0].bottom();
        for (const gfx::RectF& fragment : box.fragments) {
          left = std::min(left, fragment.x());
          right = std::max(right, fragment.right());
          upper = std::min(upper, fragment.y());
          lower = std::max(lower, fragment.bottom());
        }
        // The box becomes the rectangle around its fragments: pieces spanning 10 to 50 and 0 to 30
        // give x 0 and width 50.
        box.x = left;
        box.y = upper;
        box.width = right - left;
        box.height = lower - upper;
      } else {
        box.x = entry.base.x;
        box.y = entry.base.y;
        box.width = box.height = 0;
      }
      // Inline boxes pass the block's origin on to what they hold.
      push_children(box, entry.base);
      continue;
    }
    box.x += entry.base.x + offset.x;
    box.y += entry.base.y + offset.y;
    if (box.lines) {
      box.lines->x += box.x;
      box.lines->y += box.y;
    }
    push_children(box, {box.x, box.y});
  }
}

// The padding box of the nearest positioned ancestor, or the viewport.
gfx::RectF ContainingBlockOf(const Box& box, double viewport_width, double viewport_height) {
  // A fixed box skips its ancestors and is placed against the viewport.
  if (box.style.position != Position::kFixed) {
    for (const Box* ancestor = box.parent; ancestor; ancestor = ancestor->parent) {
      if (ancestor->style.position != Position::kStatic) return ancestor->PaddingBox();
    }
  }
  return gfx::RectF(static_cast<float>(viewport_width), static_cast<float>(viewport_height));
}

void LayOutOutOfFlow(Box& box, double viewport_width, double viewport_height) {
  const gfx::RectF block = ContainingBlockOf(box, viewport_width, viewport_height);
  const auto& inset = box.style.inset;
  // Must come before the forced sizes, which subtract the margins resolved here.
  ResolveEdges(box, block.width());
  Space space{block.width(), block.height()};
  space.shrink_to_fit = true;
  if (box.style.width.is_auto() && !inset[kLeft].is_auto() && !inset[kRight].is_auto()) {
    // Two insets with an auto width stretch the box between them: in a block 400 wide, left 20,
    // right 30 and margins of 5 on both sides leave 340.
    space.forced_width =
        std::max(0.0, block.width() - inset[kLeft].Resolve(block.width()) - inset[kRight].Resolve(block.width()) -
                          box.margin[kLeft] - box.margin[kRight]);
  }
  if (box.style.height.is_auto() && !inset[kTop].is_auto() && !inset[kBottom].is_auto()) {
    space.forced_height =
        std::max(0.0, block.height() - inset[kTop].Resolve(block.height()) - inset[kBottom].Resolve(block.height()) -
                          box.margin[kTop] - box.margin[kBottom]);
  }
  LayOutBlock(box, space);
  // The size has to be known by now, as placing from the right or bottom edge subtracts it. When
  // both insets of an axis are given, left and top decide.
  if (!inset[kLeft].is_auto()) {
    box.x = block.x() + inset[kLeft].Resolve(block.width()) + box.margin[kLeft];
  } else if (!inset[kRight].is_auto()) {
    box.x = block.right() - inset[kRight].Resolve(block.width()) - box.margin[kRight] - box.width;
  } else {
    box.x = box.static_x + box.margin[kLeft];
  }
  if (!inset[kTop].is_auto()) {
    box.y = block.y() + inset[kTop].Resolve(block.height()) + box.margin[kTop];
  } else if (!inset[kBottom].is_auto()) {
    box.y = block.bottom() - inset[kBottom].Resolve(block.height()) - box.margin[kBottom] - box.height;
  } else {
    box.y = box.static_y + box.margin[kTop];
  }
}

}  // namespace

void LayOut(Box& root, double viewport_width, double viewport_height, TextLayoutCache* text_layouts) {
  // MakeLayout finds the cache and the pass number through the current pass, so this object has to
  // live until the last box is laid out.
  LayoutPass pass(text_layouts);
  Space space{viewport_width, viewport_height};
  const BlockMargins margins = LayOutBlock(root, space);
  root.x = root.margin[kLeft];
  root.y = margins.top;
  std::vector<Box*> out_of_flow;
  ToDocumentCoordinates(root, out_of_flow);
  // Each out-of-flow box after the boxes it is placed against; those inside it join the list as they come.
  for (size_t i = 0; i < out_of_flow.size(); ++i) {
    Box& box = *out_of_flow[i];
    LayOutOutOfFlow(box, viewport_width, viewport_height);
    ToDocumentCoordinates(box, out_of_flow);
  }
  // Has to wait for the out-of-flow boxes, whose text uses the cache in the same pass.
  if (text_layouts) text_layouts->DropUnusedBy(pass.number());
}

double DocumentHeight(const Box& root) {
  double bottom = root.y + root.height + root.margin[kBottom];
  std::vector<const Box*> stack{&root};
  while (!stack.empty()) {
    const Box* box = stack.back();
    stack.pop_back();
    // Goes over the whole tree since a descendant may reach below its parent: a root ending at 500
    // with a visible child ending at 700 gives 700.
    bottom = std::max(bottom, box->y + box->height);
    // What a clipping box holds does not reach past it.
    if (box->style.overflow_y != Overflow::kVisible) continue;
    for (const auto& child : box->children) stack.push_back(child.get());
  }
  return bottom;
}

const Box* HitTest(const Box& root, double x, double y) {
  const std::vector<PaintStep> steps = PaintOrder(root);
  // From the last painted to the first, so the box on top is the one found.
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    const Box& box = *it->box;
    const gfx::RectF& clip = it->clip;
    // The clip is compared with the point as given, before scrolling is added. Right and bottom
    // edges are excluded, so boxes that touch do not both claim the shared edge.
    if (it->kind != PaintStep::Kind::kDecorations || !box.style.visible || x < clip.x() || x >= clip.right() ||
        y < clip.y() || y >= clip.bottom()) {
      continue;
    }
    const double local_x = x + it->scroll_x;
    // Boxes keep their unscrolled coordinates: a point at y 50 in content scrolled by 200 is
    // looked up at 250.
    const double local_y = y + it->scroll_y;
    if (box.kind == Box::Kind::kText || (box.IsInlineLevel() && box.style.display == Display::kInline)) {
      // Tested piece by piece, as the rectangle around a wrapped run also covers space beside it
      // that belongs to others.
      for (const gfx::RectF& fragment : box.fragments) {
        if (local_x >= fragment.x() && local_x < fragment.right() && local_y >= fragment.y() &&
            local_y < fragment.bottom()) {
          return box.kind == Box::Kind::kText ? box.parent : &box;
        }
      }
      continue;
    }
    if (box.kind == Box::Kind::kLineBreak) continue;
    if (local_x >= box.x && local_x < box.x + box.width && local_y >= box.y && local_y < box.y + box.height) {
      const Box* element = &box;
      while (element && element->kind == Box::Kind::kAnonymous) element = element->parent;
      return element;
    }
  }
  return nullptr;
}

}  // namespace layout
