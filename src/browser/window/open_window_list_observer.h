#pragma once

#include "engine/base/checked_observer.h"

namespace browser {

class PlatformWindow;

// Hears about the open windows as a whole. Entries in the list's observer list are weak: an observer that is
// destroyed while registered is skipped.
class OpenWindowListObserver : public base::CheckedObserver {
 public:
  // `window` refused to close (a close handler prevented it, or its page cancelled the unload).
  virtual void OnWindowCloseCancelled(PlatformWindow* window) {}
  // The last open window has left the list.
  virtual void OnAllWindowsClosed() {}

 protected:
  ~OpenWindowListObserver() override = default;
};

}  // namespace browser
