#pragma once

// Hears a native window leave full screen, whoever ended it (the window's own control, a script's
// setFullScreen(false), the page shown in it). One window at a time; watching another, or none, stops
// watching the first. The watch may outlive its window.
//
//   browser::FullScreenLeaveWatch watch(base::BindRepeating(&Page::OnWindowLeftFullScreen, ...));
//   watch.Watch(window);
//
// Main thread only.

#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "src/browser/window/platform_window.h"
#include "src/browser/window/platform_window_observer.h"

namespace browser {

class FullScreenLeaveWatch : public PlatformWindowObserver {
 public:
  explicit FullScreenLeaveWatch(base::RepeatingClosure on_leave);
  FullScreenLeaveWatch(const FullScreenLeaveWatch&) = delete;
  FullScreenLeaveWatch& operator=(const FullScreenLeaveWatch&) = delete;
  ~FullScreenLeaveWatch() override;

  // Null watches nothing.
  void Watch(PlatformWindow* window);

 private:
  // PlatformWindowObserver:
  void OnLeaveFullScreen() override;

  const base::RepeatingClosure on_leave_;
  base::WeakPtr<PlatformWindow> window_;
};

}  // namespace browser
