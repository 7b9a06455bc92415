#pragma once

// The base of the objects that place a view's children. A layout manager proposes a layout for the room it is
// given; the view applies it: each listed child of the host gets its visibility and, when visible, its bounds.
// Children not listed stay where they are.

#include "engine/ui/gfx/size.h"
#include "engine/ui/gfx/size_bounds.h"
#include "engine/ui/views/layout/proposed_layout.h"

namespace views {

class View;

class LayoutManager {
 public:
  LayoutManager() = default;
  LayoutManager(const LayoutManager&) = delete;
  LayoutManager& operator=(const LayoutManager&) = delete;
  virtual ~LayoutManager() = default;

  // The layout for a host bounded by `size_bounds` (unbounded dimensions: the host's preferred extent).
  virtual ProposedLayout CalculateProposedLayout(const gfx::SizeBounds& size_bounds) const = 0;

  // The host size of the unbounded layout.
  virtual gfx::Size GetPreferredSize() const;

  // Lays the host's children out for the host's current size.
  void Layout();

  View* host_view() const { return host_; }

 private:
  friend class View;
  void Installed(View* host) { host_ = host; }

  View* host_ = nullptr;
};

}  // namespace views
