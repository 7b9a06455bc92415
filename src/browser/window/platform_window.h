#pragma once

// The platform-independent base of the main process's native top-level windows. The platform window class
// derives from it and implements the window operations; the base keeps the state that the platform code and
// the script layer share, and the window's place in the open-window list: a window joins the list it is handed
// (the root object's) as the last step of its construction and leaves it when it is closed, at the latest when
// it is destroyed. The list outlives the window.

#include "engine/base/memory/supports_user_data.h"
#include "engine/base/memory/weak_ptr.h"

namespace browser {

class OpenWindowList;

class PlatformWindow : public base::SupportsUserData {
 public:
  PlatformWindow(const PlatformWindow&) = delete;
  PlatformWindow& operator=(const PlatformWindow&) = delete;
  // Runs the closed notification when the platform code has not run it yet.
  ~PlatformWindow() override;

  // Asks the window to close: its close handlers may refuse.
  virtual void Close() = 0;
  // Closes the window without asking anyone.
  virtual void CloseImmediately() = 0;
  // true: take the focus; false: give it up.
  virtual void Focus(bool focus) = 0;
  virtual bool IsFocused() const = 0;
  virtual bool IsVisible() const = 0;

  // Set once, by the closed notification; never cleared.
  bool IsClosed() const { return closed_; }
  // The parent outlives its children; null for a top-level window without one.
  PlatformWindow* parent() const { return parent_; }

  // The platform code calls this when the native window has been closed. Only the first call counts: it marks
  // the window closed and takes it out of the open-window list.
  void NotifyWindowClosed();

  base::WeakPtr<PlatformWindow> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

 protected:
  PlatformWindow(OpenWindowList* window_list, PlatformWindow* parent);

 private:
  OpenWindowList* const window_list_;
  bool closed_ = false;
  PlatformWindow* parent_;
  base::WeakPtrFactory<PlatformWindow> weak_factory_{this};
};

}  // namespace browser
