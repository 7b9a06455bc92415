#include "src/browser/window/open_window_list.h"

#include <algorithm>

#include "engine/base/logging.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/task/main_thread.h"
#include "src/browser/window/open_window_list_observer.h"
#include "src/browser/window/platform_window.h"

namespace browser {
namespace {

// Closing one window may close or destroy others (its children, or whatever its observers do), so the walk
// holds the windows weakly and skips those already closed: no window is asked twice or reached after it died.
template <typename CloseFunction>
void CloseEachWindow(const OpenWindowList::WindowVector& listed, CloseFunction close) {
  std::vector<base::WeakPtr<PlatformWindow>> windows;
  for (PlatformWindow* window : listed) windows.push_back(window->GetWeakPtr());
  for (const base::WeakPtr<PlatformWindow>& window : windows) {
    if (window && !window->IsClosed()) close(window.get());
  }
}

}  // namespace

OpenWindowList::OpenWindowList() = default;

OpenWindowList::~OpenWindowList() {
  // A window still listed would leave the list it holds behind it.
  DCHECK(windows_.empty()) << "the open-window list goes before its windows";
}

void OpenWindowList::AddWindow(PlatformWindow* window) {
  DCHECK_ON_MAIN_THREAD();
  windows_.push_back(window);
}

void OpenWindowList::RemoveWindow(PlatformWindow* window) {
  DCHECK_ON_MAIN_THREAD();
  // Only a removal that empties the list reports it: a window that was not listed (removed twice, or never
  // added) must not make the application believe a second time that its last window has gone.
  if (std::erase(windows_, window) == 0 || !windows_.empty()) return;
  for (OpenWindowListObserver& observer : observers_) observer.OnAllWindowsClosed();
}

void OpenWindowList::WindowCloseCancelled(PlatformWindow* window) {
  DCHECK_ON_MAIN_THREAD();
  for (OpenWindowListObserver& observer : observers_) observer.OnWindowCloseCancelled(window);
}

void OpenWindowList::AddObserver(OpenWindowListObserver* observer) {
  DCHECK_ON_MAIN_THREAD();
  observers_.AddObserver(observer);
}

void OpenWindowList::RemoveObserver(OpenWindowListObserver* observer) {
  DCHECK_ON_MAIN_THREAD();
  observers_.RemoveObserver(observer);
}

void OpenWindowList::CloseAllWindows() {
  DCHECK_ON_MAIN_THREAD();
  CloseEachWindow(windows_, [](PlatformWindow* window) { window->Close(); });
}

void OpenWindowList::DestroyAllWindows() {
  DCHECK_ON_MAIN_THREAD();
  CloseEachWindow(windows_, [](PlatformWindow* window) { window->CloseImmediately(); });
}

}  // namespace browser
