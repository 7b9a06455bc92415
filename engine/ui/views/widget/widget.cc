#include "engine/ui/views/widget/widget.h"

#include "engine/ui/views/view.h"

namespace views {

Widget::Widget() : root_view_(std::make_unique<View>()) { root_view_->widget_ = this; }

Widget::~Widget() {
  // A contents view that outlives the widget (owned by its client) is told it left it; the root deletes the
  // others with itself.
  if (contents_view_ && contents_view_->owned_by_client()) root_view_->RemoveChildView(contents_view_);
  contents_view_ = nullptr;
  root_view_.reset();
}

void Widget::SetContentsView(View* view) {
  if (view == contents_view_) return;
  if (contents_view_) {
    View* old = contents_view_;
    contents_view_ = nullptr;
    root_view_->RemoveChildView(old);
    if (!old->owned_by_client()) delete old;
  }
  contents_view_ = view;
  if (!view) return;
  root_view_->AddChildView(view);
  view->SetBoundsRect(gfx::Rect(root_view_->size()));
}

void Widget::OnWindowBoundsChanged(const gfx::Rect& bounds) {
  window_bounds_ = bounds;
  root_view_->SetBoundsRect(gfx::Rect(bounds.size()));
  if (contents_view_) contents_view_->SetBoundsRect(gfx::Rect(bounds.size()));
}

}  // namespace views
