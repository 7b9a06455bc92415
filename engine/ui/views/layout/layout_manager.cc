#include "engine/ui/views/layout/layout_manager.h"

#include "engine/ui/views/view.h"

namespace views {

gfx::Size LayoutManager::GetPreferredSize() const { return CalculateProposedLayout(gfx::SizeBounds()).host_size; }

void LayoutManager::Layout() {
  if (!host_) return;
  View* const host = host_;
  const ProposedLayout layout = CalculateProposedLayout(gfx::SizeBounds(host->size()));
  for (const ChildLayout& child_layout : layout.child_layouts) {
    View* child = child_layout.child_view;
    // A proposal may name views that are not (or no longer) children: they are left alone.
    if (!child || child->parent() != host) continue;
    child->SetVisible(child_layout.visible);
    if (child_layout.visible) child->SetBoundsRect(child_layout.bounds);
    // Applying a child may replace this manager (a script layout can do anything): stop then.
    if (host->GetLayoutManager() != this) return;
  }
}

}  // namespace views
