/*
 * Keeps a tree of views and lays it out. Changes to the children or to a view's size end in
 * Layout(), where the installed layout manager places the children; a child whose size changes
 * lays out its own children, so layout runs down the tree. Changed size preferences travel up
 * instead, through PreferredSizeChanged(), and each ancestor lays out after those above it.
 * Because a layout can re-enter these methods, nested requests are deferred and a replaced manager
 * outlives the calls still running in it.
 */
#include "engine/ui/views/view.h"

#include <algorithm>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/ui/views/layout/layout_manager.h"
#include "engine/ui/views/widget/widget.h"

namespace views {

// Marks a call into the layout manager for as long as it is in scope. Calls can nest, so only the
// outermost one, bringing the count back to 0, destroys the managers replaced meanwhile.
class View::LayoutManagerCall {
 public:
  explicit LayoutManagerCall(const View* view) : view_(view) { ++view_->layout_manager_calls_; }
  LayoutManagerCall(const LayoutManagerCall&) = delete;
  LayoutManagerCall& operator=(const LayoutManagerCall&) = delete;
  ~LayoutManagerCall() {
    if (--view_->layout_manager_calls_ == 0) view_->retired_layout_managers_.clear();
  }

 private:
  const View* view_;
};

View::View() = default;

View::~View() {
  DCHECK_ON_MAIN_THREAD();
  // Observers hear first, while the parent and children are still linked.
  for (ViewObserver& observer : observers_) observer.OnViewIsDeleting(this);
  // No layout runs in a view that is going: its children leave one by one below.
  layout_manager_.reset();
  if (parent_) parent_->RemoveChildView(this);
  // Copied: a deleted child's destructor takes itself out of `children_`.
  const std::vector<View*> children = children_;
  for (View* child : children) {
    // A client-owned child outlives this view, so it is unlinked and its parent pointer cleared
    // rather than deleted.
    if (child->owned_by_client()) {
      DetachChild(child);
    } else {
      delete child;
    }
  }
}

View* View::AddChildViewAt(View* child, size_t index) {
  DCHECK_ON_MAIN_THREAD();
  CHECK(child && child != this) << "a view cannot be its own child";
  // A cycle would make the walks up the parents, as in GetWidget(), endless.
  CHECK(!child->Contains(this)) << "a view cannot be a child of its own descendant";
  if (child->parent_ == this) {
    ReorderChildView(child, index);
    return child;
  }
  if (child->parent_) child->parent_->RemoveChildView(child);
  // An index past the end appends: 9 with three children becomes 3.
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + index, child);
  child->parent_ = this;
  if (GetWidget()) child->PropagateAddedToWidget();
  Layout();
  return child;
}

void View::ReorderChildView(View* child, size_t index) {
  const auto found = std::find(children_.begin(), children_.end(), child);
  if (found == children_.end()) return;
  // The index counts positions with the child already taken out: moving A to 1 in A B C gives B A
  // C.
  children_.erase(found);
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + index, child);
  Layout();
}

void View::RemoveChildView(View* child) {
  DCHECK_ON_MAIN_THREAD();
  if (!child || child->parent_ != this) return;
  DetachChild(child);
  Layout();
}

// Unlinks without a layout, which is left to the caller. The child must be in `children_`, as
// erasing the end iterator is undefined. It is unlinked before its observers hear, so its
// GetWidget() no longer climbs into this tree.
void View::DetachChild(View* child) {
  const bool had_widget = GetWidget() != nullptr;
  children_.erase(std::find(children_.begin(), children_.end(), child));
  child->parent_ = nullptr;
  if (had_widget) child->PropagateRemovedFromWidget();
  for (ViewObserver& observer : observers_) observer.OnChildViewRemoved(this, child);
}

// A view contains itself; null is contained by none.
bool View::Contains(const View* view) const {
  for (const View* ancestor = view; ancestor; ancestor = ancestor->parent_) {
    if (ancestor == this) return true;
  }
  return false;
}

std::optional<size_t> View::GetIndexOf(const View* child) const {
  const auto found = std::find(children_.begin(), children_.end(), child);
  if (found == children_.end()) return std::nullopt;
  return static_cast<size_t>(found - children_.begin());
}

void View::SetBoundsRect(const gfx::Rect& bounds) {
  DCHECK_ON_MAIN_THREAD();
  if (bounds == bounds_) return;
  const bool size_changed = bounds.size() != bounds_.size();
  bounds_ = bounds;
  for (ViewObserver& observer : observers_) observer.OnViewBoundsChanged(this);
  // A mere move needs no layout, since the children's bounds are relative to this view.
  if (size_changed) Layout();
}

gfx::Rect View::GetBoundsInRoot() const {
  gfx::Rect bounds = bounds_;
  for (const View* ancestor = parent_; ancestor; ancestor = ancestor->parent_)
    bounds.Offset(ancestor->bounds_.x(), ancestor->bounds_.y());
  return bounds;
}

void View::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // If the parent's own layout made this change, the request is noted there and leads to another
  // pass.
  if (parent_) parent_->ChildVisibilityChanged();
}

bool View::IsDrawn() const {
  for (const View* view = this; view; view = view->parent_) {
    if (!view->visible_) return false;
  }
  return true;
}

void View::SetInsets(const gfx::Insets& insets) {
  if (insets == insets_) return;
  insets_ = insets;
  // Insets can count in this view's preferred size and in the placing of its children, so both the
  // ancestors and this view lay out.
  PreferredSizeChanged();
  Layout();
}

void View::SetMargins(std::optional<gfx::Insets> margins) {
  if (margins == margins_) return;
  margins_ = margins;
  PreferredSizeChanged();
}

void View::SetFlexBehavior(std::optional<FlexSpecification> flex) {
  if (flex == flex_) return;
  flex_ = flex;
  PreferredSizeChanged();
}

// An explicit size wins over the layout manager's; with neither, the size is empty.
gfx::Size View::GetPreferredSize() const {
  if (preferred_size_) return *preferred_size_;
  if (!layout_manager_) return gfx::Size();
  LayoutManagerCall call(this);
  return layout_manager_->GetPreferredSize();
}

void View::SetPreferredSize(std::optional<gfx::Size> size) {
  if (size == preferred_size_) return;
  preferred_size_ = size;
  PreferredSizeChanged();
}

void View::SetMinimumSize(const gfx::Size& size) {
  if (size == minimum_size_) return;
  minimum_size_ = size;
  PreferredSizeChanged();
}

void View::SetMaximumSize(std::optional<gfx::Size> size) {
  if (size == maximum_size_) return;
  maximum_size_ = size;
  PreferredSizeChanged();
}

void View::PreferredSizeChanged() {
  if (parent_) parent_->ChildPreferredSizeChanged();
}

void View::ChildPreferredSizeChanged() {
  // The ancestors first: a new size from above lays this view out anyway; the layout below covers the rest.
  PreferredSizeChanged();
  Layout();
}

void View::ChildVisibilityChanged() {
  PreferredSizeChanged();
  Layout();
}

LayoutManager* View::SetLayoutManager(std::unique_ptr<LayoutManager> layout_manager) {
  // The old manager goes after the new one is in place: its destruction may not see a half-set view.
  std::unique_ptr<LayoutManager> old = std::exchange(layout_manager_, std::move(layout_manager));
  if (layout_manager_) layout_manager_->Installed(this);
  // While a call is running, the old manager may be the one executing, so it is parked until the
  // outermost LayoutManagerCall ends.
  if (layout_manager_calls_ > 0) {
    retired_layout_managers_.push_back(std::move(old));
  } else {
    old.reset();
  }
  PreferredSizeChanged();
  Layout();
  return layout_manager_.get();
}

void View::Layout() {
  DCHECK_ON_MAIN_THREAD();
  if (!layout_manager_) return;
  // A nested request only sets a flag, which the running loop reads after its pass. If the first
  // pass hides a child, a second follows; a request made during the second is dropped.
  if (laying_out_) {
    layout_requested_during_layout_ = true;
    return;
  }
  laying_out_ = true;
  LayoutManagerCall call(this);
  // One extra pass at most: a layout that asks for itself every time must not loop forever.
  for (int pass = 0; pass < 2; ++pass) {
    layout_requested_during_layout_ = false;
    layout_manager_->Layout();
    // The pass may also have removed the manager, leaving nothing to run again.
    if (!layout_requested_during_layout_ || !layout_manager_) break;
  }
  laying_out_ = false;
}

// Only the root's widget pointer counts, so moving a subtree needs no update in its views.
Widget* View::GetWidget() const {
  const View* root = this;
  while (root->parent_) root = root->parent_;
  return root->widget_;
}

// Takes off the window's origin, then the view's: with the window at (100, 50) and the view at
// (10, 20) in the root, (130, 90) becomes (20, 20). Without a widget only the view's offset is
// taken off.
gfx::Point View::ConvertPointFromScreen(const gfx::Point& point) const {
  gfx::Point converted = point;
  if (const Widget* widget = GetWidget()) {
    const gfx::Rect window = widget->GetWindowBoundsInScreen();
    converted.Offset(-window.x(), -window.y());
  }
  const gfx::Rect in_root = GetBoundsInRoot();
  converted.Offset(-in_root.x(), -in_root.y());
  return converted;
}

void View::PropagateAddedToWidget() {
  for (ViewObserver& observer : observers_) observer.OnViewAddedToWidget(this);
  for (View* child : children_) child->PropagateAddedToWidget();
}

void View::PropagateRemovedFromWidget() {
  for (ViewObserver& observer : observers_) observer.OnViewRemovedFromWidget(this);
  for (View* child : children_) child->PropagateRemovedFromWidget();
}

}  // namespace views
