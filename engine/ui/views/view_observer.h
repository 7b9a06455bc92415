#pragma once

// What a view tells its observers. Called synchronously, on the main thread.

#include "engine/base/checked_observer.h"

namespace views {

class View;

class ViewObserver : public base::CheckedObserver {
 public:
  virtual void OnViewBoundsChanged(View* observed_view) {}
  // The view is about to be deleted; it is still whole.
  virtual void OnViewIsDeleting(View* observed_view) {}
  // `child` was taken out of `observed_view`'s children (it may be about to be deleted).
  virtual void OnChildViewRemoved(View* observed_view, View* child) {}
  // The view became, or stopped being, part of a widget's view tree.
  virtual void OnViewAddedToWidget(View* observed_view) {}
  virtual void OnViewRemovedFromWidget(View* observed_view) {}

 protected:
  ~ViewObserver() override = default;
};

}  // namespace views
