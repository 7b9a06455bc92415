#pragma once

// The main process's register of open native windows, in the order they were created. A window adds itself
// when it is constructed and leaves when it is closed (at the latest when it is destroyed), so the list never
// holds a destroyed window; it owns none of them. The application object asks it to close or destroy every
// window when quitting and learns from it when the last one has gone.
//
// Main thread only.

#include <vector>

namespace browser {

class OpenWindowListObserver;
class PlatformWindow;

class OpenWindowList {
 public:
  using WindowVector = std::vector<PlatformWindow*>;

  OpenWindowList() = delete;

  // A copy: later changes of the list do not touch it.
  static WindowVector GetWindows();
  static bool IsEmpty();

  static void AddWindow(PlatformWindow* window);
  // Tells the observers when this removal has emptied the list.
  static void RemoveWindow(PlatformWindow* window);
  // Tells the observers that `window` refused to close.
  static void WindowCloseCancelled(PlatformWindow* window);

  // Adding an observer that is present already does nothing.
  static void AddObserver(OpenWindowListObserver* observer);
  static void RemoveObserver(OpenWindowListObserver* observer);

  // Asks every open window to close; each may refuse.
  static void CloseAllWindows();
  // Closes every open window at once, without asking.
  static void DestroyAllWindows();
};

}  // namespace browser
