#include "src/browser/window/platform_window.h"

#include "src/browser/window/open_window_list.h"

namespace browser {

PlatformWindow::PlatformWindow(PlatformWindow* parent) : parent_(parent) {
  // Last: the list may hand the window to others at once.
  OpenWindowList::AddWindow(this);
}

PlatformWindow::~PlatformWindow() { NotifyWindowClosed(); }

void PlatformWindow::NotifyWindowClosed() {
  if (closed_) return;
  closed_ = true;
  OpenWindowList::RemoveWindow(this);
}

}  // namespace browser
