/*
 * Keeps one observer registration, on at most one window, and passes its leave-full-screen notice
 * to the callback; the weak pointer lets Watch skip a window already destroyed.
 */
#include "src/browser/window/full_screen_leave_watch.h"

#include <utility>

namespace browser {

FullScreenLeaveWatch::FullScreenLeaveWatch(base::RepeatingClosure on_leave) : on_leave_(std::move(on_leave)) {}

FullScreenLeaveWatch::~FullScreenLeaveWatch() { Watch(nullptr); }

void FullScreenLeaveWatch::Watch(PlatformWindow* window) {
  if (window_) window_->RemoveObserver(this);
  window_.reset();
  if (!window) return;
  window_ = window->GetWeakPtr();
  window->AddObserver(this);
}

void FullScreenLeaveWatch::OnLeaveFullScreen() { on_leave_.Run(); }

}  // namespace browser
