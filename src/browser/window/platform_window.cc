#include "src/browser/window/platform_window.h"

#include "src/browser/window/open_window_list.h"

namespace browser {

PlatformWindow::PlatformWindow(OpenWindowList* window_list, PlatformWindow* parent)
    : window_list_(window_list), parent_(parent) {
  // Last: the list may hand the window to others at once.
  window_list_->AddWindow(this);
}

PlatformWindow::~PlatformWindow() { NotifyWindowClosed(); }

void PlatformWindow::NotifyWindowClosed() {
  if (closed_) return;
  closed_ = true;
  window_list_->RemoveWindow(this);
}

}  // namespace browser
