#include "src/browser/window/open_window_list.h"

#include <algorithm>

#include "engine/base/memory/no_destructor.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/observer_list.h"
#include "src/browser/window/open_window_list_observer.h"
#include "src/browser/window/platform_window.h"

namespace browser {
namespace {

OpenWindowList::WindowVector& Windows() {
  static base::NoDestructor<OpenWindowList::WindowVector> windows;
  return *windows;
}

base::ObserverList<OpenWindowListObserver>& Observers() {
  static base::NoDestructor<base::ObserverList<OpenWindowListObserver>> observers;
  return *observers;
}

// Closing one window may close or destroy others (its children, or whatever its observers do), so the walk
// holds the windows weakly and skips those already closed: no window is asked twice or reached after it died.
template <typename CloseFunction>
void CloseEachWindow(CloseFunction close) {
  std::vector<base::WeakPtr<PlatformWindow>> windows;
  for (PlatformWindow* window : Windows()) windows.push_back(window->GetWeakPtr());
  for (const base::WeakPtr<PlatformWindow>& window : windows) {
    if (window && !window->IsClosed()) close(window.get());
  }
}

}  // namespace

OpenWindowList::WindowVector OpenWindowList::GetWindows() { return Windows(); }

bool OpenWindowList::IsEmpty() { return Windows().empty(); }

void OpenWindowList::AddWindow(PlatformWindow* window) { Windows().push_back(window); }

void OpenWindowList::RemoveWindow(PlatformWindow* window) {
  // Only a removal that empties the list reports it: a window that was not listed (removed twice, or never
  // added) must not make the application believe a second time that its last window has gone.
  if (std::erase(Windows(), window) == 0 || !Windows().empty()) return;
  for (OpenWindowListObserver& observer : Observers()) observer.OnAllWindowsClosed();
}

void OpenWindowList::WindowCloseCancelled(PlatformWindow* window) {
  for (OpenWindowListObserver& observer : Observers()) observer.OnWindowCloseCancelled(window);
}

void OpenWindowList::AddObserver(OpenWindowListObserver* observer) { Observers().AddObserver(observer); }

void OpenWindowList::RemoveObserver(OpenWindowListObserver* observer) { Observers().RemoveObserver(observer); }

void OpenWindowList::CloseAllWindows() {
  CloseEachWindow([](PlatformWindow* window) { window->Close(); });
}

void OpenWindowList::DestroyAllWindows() {
  CloseEachWindow([](PlatformWindow* window) { window->CloseImmediately(); });
}

}  // namespace browser
