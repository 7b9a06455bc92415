#pragma once

// The desktop-wide keyboard accelerators of the process: an accelerator registered here reaches its observer
// whenever it is pressed, whichever application has the focus. With no display server to grab keys from, the
// listener is simulated: presses come from the test-build controls (GlobalShortcutListenerTestControls), which
// can also mark accelerators as taken by another application.
//
//   content::GlobalShortcutListener* listener = content::GlobalShortcutListener::GetInstance();
//   if (listener->RegisterAccelerator(accelerator, this)) ...   // OnKeyPressed(accelerator) from now on
//   listener->UnregisterAccelerators(this);                     // before the observer goes
//
// An accelerator has at most one observer: a second registration is refused, even by the same observer. Main
// thread only; presses reach the observer synchronously.

#include <map>
#include <set>

#include "engine/base/memory/no_destructor.h"
#include "engine/ui/accelerators/accelerator.h"

namespace content {

class GlobalShortcutListener {
 public:
  class Observer {
   public:
    virtual void OnKeyPressed(const ui::Accelerator& accelerator) = 0;

   protected:
    virtual ~Observer() = default;
  };

  static GlobalShortcutListener* GetInstance();

  GlobalShortcutListener(const GlobalShortcutListener&) = delete;
  GlobalShortcutListener& operator=(const GlobalShortcutListener&) = delete;

  // False when the accelerator is registered already or taken by another application.
  bool RegisterAccelerator(const ui::Accelerator& accelerator, Observer* observer);
  // Nothing unless `observer` holds the accelerator.
  void UnregisterAccelerator(const ui::Accelerator& accelerator, Observer* observer);
  void UnregisterAccelerators(Observer* observer);

  bool IsRegistered(const ui::Accelerator& accelerator) const { return observers_.contains(accelerator); }

 private:
  friend class GlobalShortcutListenerTestControls;
  template <typename T>
  friend class base::NoDestructor;

  GlobalShortcutListener();
  ~GlobalShortcutListener();

  std::map<ui::Accelerator, Observer*> observers_;
  std::set<ui::Accelerator> taken_elsewhere_;
};

class GlobalShortcutListenerTestControls {
 public:
  GlobalShortcutListenerTestControls() = delete;

  // The user presses the accelerator: its observer hears it; false when none holds it.
  static bool Press(const ui::Accelerator& accelerator);
  // Another application takes the accelerator (or gives it back); registrations made already stay.
  static void SetTakenElsewhere(const ui::Accelerator& accelerator, bool taken);
};

}  // namespace content
