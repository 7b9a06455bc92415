#pragma once

// What a widget asks its owner and tells it. The toolkit calls these from the window's procedure, after the
// owner's pre-handler has passed the message on.

#include <string>

#include "engine/win/win_types.h"

namespace views {

class View;

class WidgetDelegate {
 public:
  virtual ~WidgetDelegate() = default;

  // The view the widget shows; may be null.
  virtual View* GetContentsView() { return nullptr; }
  // The title shown in the taskbar and the frame; the widget's window text without an answer.
  virtual std::u16string GetWindowTitle() const { return std::u16string(); }
  // A Windows application command (1 to 53 for the system's codes); true when it was handled, so the
  // default handling is skipped.
  virtual bool ExecuteWindowsCommand(int command) { return false; }

  // Hooks.
  virtual void OnWidgetCloseRequested() {}  // the close button, the system menu, Alt+F4
  virtual void OnWidgetActivationChanged(bool active) {}
  virtual void OnWidgetHidden() {}
  virtual void OnWidgetResized() {}
  virtual void OnWidgetMoved() {}
  virtual void OnWidgetLeftFullscreen() {}
  virtual void OnWidgetAlwaysOnTopChanged() {}
  // The native window is gone; the widget lives on without it.
  virtual void OnWidgetDestroyed() {}
};

// Sees every message of the widget's window before the toolkit does. Answering true handles the message: the
// toolkit then returns `*result` (which stays 0 unless the handler stored something).
class WidgetMessageHandler {
 public:
  virtual ~WidgetMessageHandler() = default;
  virtual bool PreHandleMessage(win::UINT message, win::WPARAM w, win::LPARAM l, win::LRESULT* result) = 0;
};

}  // namespace views
