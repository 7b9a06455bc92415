#pragma once

// What a native window tells its observers: every window event the platform code reports. The notifications
// with a prevent flag share one flag among all observers of one walk; the window reads it afterwards and does
// not close, resize, move or show its system menu when an observer set it.

#include <cstdint>
#include <string>

#include "engine/base/checked_observer.h"
#include "engine/ui/gfx/rect.h"
#include "engine/ui/resize_edge.h"

namespace browser {

class PlatformWindowObserver : public base::CheckedObserver {
 public:
  virtual void OnWillClose(bool* prevent) {}
  virtual void OnCloseButtonClicked(bool* prevent) {}
  virtual void OnClosed() {}
  virtual void OnEndSession() {}
  virtual void OnBlur() {}
  virtual void OnFocus() {}
  virtual void OnShow() {}
  virtual void OnHide() {}
  virtual void OnMaximize() {}
  virtual void OnUnmaximize() {}
  virtual void OnMinimize() {}
  virtual void OnRestore() {}
  virtual void OnWillResize(const gfx::Rect& new_bounds, ui::ResizeEdge edge, bool* prevent) {}
  virtual void OnResize() {}
  virtual void OnResized() {}
  virtual void OnWillMove(const gfx::Rect& new_bounds, bool* prevent) {}
  virtual void OnMove() {}
  virtual void OnMoved() {}
  virtual void OnEnterFullScreen() {}
  virtual void OnLeaveFullScreen() {}
  virtual void OnEnterPageFullScreen() {}
  virtual void OnLeavePageFullScreen() {}
  virtual void OnAlwaysOnTopChanged() {}
  virtual void OnSystemContextMenu(int x, int y, bool* prevent) {}
  virtual void OnWindowMessage(uint32_t message, uintptr_t w, intptr_t l) {}
  virtual void OnAppCommand(const std::string& command_name) {}
  virtual void OnControlsOverlayLayout(const gfx::Rect& overlay) {}

 protected:
  ~PlatformWindowObserver() override = default;
};

}  // namespace browser
