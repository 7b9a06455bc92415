#pragma once

// A top-level window of the toolkit: a root view that fills the window and holds the contents view.

#include <memory>

#include "engine/ui/gfx/rect.h"

namespace views {

class View;

class Widget {
 public:
  Widget();
  Widget(const Widget&) = delete;
  Widget& operator=(const Widget&) = delete;
  virtual ~Widget();

  // The view that fills the window; it holds the contents view.
  View* GetRootView() const { return root_view_.get(); }
  // Puts `view` (owned by its client, or handed over to the root) into the root view, replacing the previous
  // contents view, and sizes it to the window.
  void SetContentsView(View* view);
  View* GetContentsView() const { return contents_view_; }

  // Where the window is, in screen DIPs.
  virtual gfx::Rect GetWindowBoundsInScreen() const { return window_bounds_; }
  // Moves and sizes the window's views to `bounds`.
  void OnWindowBoundsChanged(const gfx::Rect& bounds);

 private:
  std::unique_ptr<View> root_view_;
  View* contents_view_ = nullptr;
  gfx::Rect window_bounds_;
};

}  // namespace views
