#pragma once

// A rectangle of a window's contents in a tree of views.
//
// Ownership: a parent owns its children and deletes them with itself, except children marked as owned by their
// client, whose owner deletes them; a removed child is never deleted by the removal (the caller takes it).
//
// Layout is synchronous. A view with a layout manager lays out its children whenever its size, its children, a
// child's preferred size or visibility, or its layout manager change, so the new child bounds can be read as
// soon as the change returns. A view without one leaves its children where they were put.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/observer_list.h"
#include "engine/ui/gfx/insets.h"
#include "engine/ui/gfx/point.h"
#include "engine/ui/gfx/rect.h"
#include "engine/ui/gfx/size.h"
#include "engine/ui/views/layout/flex_behavior.h"
#include "engine/ui/views/view_observer.h"

namespace views {

class LayoutManager;
class Widget;

class View {
 public:
  View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  // Tells the observers, leaves the parent, then deletes the children this view owns.
  virtual ~View();

  // The parent does not delete a view owned by its client.
  void set_owned_by_client() { owned_by_client_ = true; }
  bool owned_by_client() const { return owned_by_client_; }

  // Tree. Adding a view that has another parent moves it (the old parent tells its observers the child was
  // removed); adding a child of this view moves it to `index`. `index` above the child count appends.
  View* AddChildViewAt(View* child, size_t index);
  View* AddChildView(View* child) { return AddChildViewAt(child, children_.size()); }
  // Moves a child to `index` (clamped to the last position).
  void ReorderChildView(View* child, size_t index);
  // Takes `child` out without deleting it; not a child: nothing happens.
  void RemoveChildView(View* child);
  const std::vector<View*>& children() const { return children_; }
  View* parent() const { return parent_; }
  bool Contains(const View* view) const;  // this view or a descendant
  std::optional<size_t> GetIndexOf(const View* child) const;

  // Bounds in the parent's coordinates. A change tells the observers and, when the size changed, lays out.
  void SetBoundsRect(const gfx::Rect& bounds);
  void SetBounds(int x, int y, int width, int height) { SetBoundsRect(gfx::Rect(x, y, width, height)); }
  void SetSize(const gfx::Size& size) { SetBoundsRect(gfx::Rect(bounds_.origin(), size)); }
  const gfx::Rect& bounds() const { return bounds_; }
  gfx::Size size() const { return bounds_.size(); }
  int x() const { return bounds_.x(); }
  int y() const { return bounds_.y(); }
  int width() const { return bounds_.width(); }
  int height() const { return bounds_.height(); }
  // The bounds in the coordinates of the tree's root.
  gfx::Rect GetBoundsInRoot() const;

  // A solid background colour (32-bit ARGB), or none.
  void SetBackgroundColor(std::optional<uint32_t> color) { background_color_ = color; }
  std::optional<uint32_t> background_color() const { return background_color_; }

  // A hidden child takes no room in its parent's layout.
  void SetVisible(bool visible);
  bool GetVisible() const { return visible_; }
  // Visible, and every ancestor too.
  bool IsDrawn() const;

  // The room inside the view's edges that belongs to its border.
  void SetInsets(const gfx::Insets& insets);
  const gfx::Insets& GetInsets() const { return insets_; }

  // The space a layout keeps around this view; none when unset (the layout's default margins then apply).
  void SetMargins(std::optional<gfx::Insets> margins);
  const std::optional<gfx::Insets>& margins() const { return margins_; }

  // How a flex layout may grow and shrink this view; without one it keeps its preferred size.
  void SetFlexBehavior(std::optional<FlexSpecification> flex);
  const std::optional<FlexSpecification>& flex_behavior() const { return flex_; }

  // The size the view asks for: the explicit one when set, else its layout manager's, else 0 x 0.
  gfx::Size GetPreferredSize() const;
  void SetPreferredSize(std::optional<gfx::Size> size);
  // Limits for a flex layout: 0 x 0 and no maximum unless set.
  gfx::Size GetMinimumSize() const { return minimum_size_; }
  void SetMinimumSize(const gfx::Size& size);
  std::optional<gfx::Size> GetMaximumSize() const { return maximum_size_; }
  void SetMaximumSize(std::optional<gfx::Size> size);
  // Tells the ancestors that this view's preferred size may have changed; they lay out again.
  void PreferredSizeChanged();

  // Replaces the layout manager (the old one is deleted, once no layout or size question of this view is
  // running in it) and lays out; null leaves the children in place.
  LayoutManager* SetLayoutManager(std::unique_ptr<LayoutManager> layout_manager);
  LayoutManager* GetLayoutManager() const { return layout_manager_.get(); }
  // Lays out the children now (nothing without a layout manager). A layout requested from inside this view's
  // own layout pass is run once more when the pass ends.
  void Layout();

  // The widget whose view tree holds this view; null when none.
  Widget* GetWidget() const;

  // Converts a point in screen DIPs to this view's coordinates (the widget's window origin is the root's); a
  // view outside a widget takes the root's origin as the screen origin.
  gfx::Point ConvertPointFromScreen(const gfx::Point& point) const;

  void AddObserver(ViewObserver* observer) { observers_.AddObserver(observer); }
  void RemoveObserver(ViewObserver* observer) { observers_.RemoveObserver(observer); }

 private:
  friend class Widget;

  // Counts a layout or preferred-size computation of this view's layout manager while it runs: a manager
  // replaced meanwhile (a script layout can do that) lives on until the last one ends.
  class LayoutManagerCall;

  void ChildPreferredSizeChanged();
  void ChildVisibilityChanged();
  void PropagateAddedToWidget();
  void PropagateRemovedFromWidget();
  // Removes `child` from the children and tells the observers; nothing is deleted.
  void DetachChild(View* child);

  View* parent_ = nullptr;
  std::vector<View*> children_;
  bool owned_by_client_ = false;
  gfx::Rect bounds_;
  std::optional<uint32_t> background_color_;
  bool visible_ = true;
  gfx::Insets insets_;
  std::optional<gfx::Insets> margins_;
  std::optional<FlexSpecification> flex_;
  std::optional<gfx::Size> preferred_size_;
  gfx::Size minimum_size_;
  std::optional<gfx::Size> maximum_size_;
  std::unique_ptr<LayoutManager> layout_manager_;
  bool laying_out_ = false;
  mutable int layout_manager_calls_ = 0;
  mutable std::vector<std::unique_ptr<LayoutManager>> retired_layout_managers_;
  bool layout_requested_during_layout_ = false;
  // Set on the root view of a widget.
  Widget* widget_ = nullptr;
  base::ObserverList<ViewObserver> observers_;
};

}  // namespace views
