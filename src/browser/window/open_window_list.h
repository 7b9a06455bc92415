#pragma once

// The main process's register of open native windows, in the order they were created. The process's root
// object (BrowserProcessObject) owns the one list and hands it to every window it is about to hold; a window
// adds itself when it is constructed and leaves when it is closed (at the latest when it is destroyed), so the
// list never holds a destroyed window; it owns none of them. The application object asks it to close or
// destroy every window when quitting and learns from it when the last one has gone.
//
// The list outlives its windows and its observers' registrations. Main thread only.

#include <vector>

#include "engine/base/observer_list.h"
#include "src/browser/window/open_window_list_observer.h"

namespace browser {

class PlatformWindow;

class OpenWindowList {
 public:
  using WindowVector = std::vector<PlatformWindow*>;

  OpenWindowList();
  OpenWindowList(const OpenWindowList&) = delete;
  OpenWindowList& operator=(const OpenWindowList&) = delete;
  ~OpenWindowList();

  // A copy: later changes of the list do not touch it.
  WindowVector GetWindows() const { return windows_; }
  bool IsEmpty() const { return windows_.empty(); }

  void AddWindow(PlatformWindow* window);
  // Tells the observers when this removal has emptied the list.
  void RemoveWindow(PlatformWindow* window);
  // Tells the observers that `window` refused to close.
  void WindowCloseCancelled(PlatformWindow* window);

  // Adding an observer that is present already does nothing.
  void AddObserver(OpenWindowListObserver* observer);
  void RemoveObserver(OpenWindowListObserver* observer);

  // Asks every open window to close; each may refuse.
  void CloseAllWindows();
  // Closes every open window at once, without asking.
  void DestroyAllWindows();

 private:
  WindowVector windows_;
  base::ObserverList<OpenWindowListObserver> observers_;
};

}  // namespace browser
