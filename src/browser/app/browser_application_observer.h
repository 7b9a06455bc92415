#pragma once

#include <string>

#include "engine/base/checked_observer.h"
#include "engine/base/values/values.h"

namespace browser {

// Hears the application object's life-cycle notifications. Entries in the application's observer list are
// weak: an observer destroyed while registered is skipped. Where a notification passes `prevent_default`, one
// flag, false at the start, goes to every observer and is read only after all of them have been called.
class BrowserApplicationObserver : public base::CheckedObserver {
 public:
  // A quit was asked for; no window has been asked to close yet.
  virtual void OnBeforeQuit(bool* prevent_default) {}
  // Every window has gone during a quit; the last chance to keep the application running.
  virtual void OnWillQuit(bool* prevent_default) {}
  // The last window has gone while the application is not quitting.
  virtual void OnAllWindowsClosed() {}
  // The application shuts down: the main loop ends after the current task.
  virtual void OnQuit() {}
  // Notifications for platform events that have no source on this platform.
  virtual void OnPreventableTextNotification(bool* prevent_default, const std::string& text) {}
  virtual void OnTextNotification(const std::string& text) {}
  virtual void OnFlagNotification(bool flag) {}
  virtual void OnWillFinishLaunching() {}
  // Each observer gets its own copy of the launch information.
  virtual void OnFinishedLaunching(base::Value::Dict launch_info) {}
  virtual void OnAccessibilitySupportChanged() {}
  virtual void OnBeforeMainLoopRun() {}
  virtual void OnBeforeCreateThreads() {}

 protected:
  ~BrowserApplicationObserver() override = default;
};

}  // namespace browser
