#pragma once

// A layout as a layout manager proposes it: the host's size and where each child goes.

#include <vector>

#include "engine/ui/gfx/rect.h"
#include "engine/ui/gfx/size.h"
#include "engine/ui/gfx/size_bounds.h"

namespace views {

class View;

struct ChildLayout {
  View* child_view = nullptr;
  bool visible = true;
  gfx::Rect bounds;
  // The room the child was offered; unbounded in both dimensions unless the layout says otherwise.
  gfx::SizeBounds available_size;
};

struct ProposedLayout {
  gfx::Size host_size;
  std::vector<ChildLayout> child_layouts;
};

}  // namespace views
